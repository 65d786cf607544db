/*
 * Describes the program's tables as lists of columns, turns them into CREATE TABLE text for SQLite
 * or PostgreSQL, and creates any that are missing at start. ensureMain works inside one
 * transaction: it takes the server-wide schema lock, creates the absent main tables, and seeds a
 * default company, its Admin login and the print-settings template row only when none of the main
 * tables existed. After the commit it sets up the report role and the indexes, and neither step
 * can fail the start. The catalogue vectors are built once and handed out by reference, so the
 * pointers findTable returns stay valid for the whole run.
 */
#include "data/Schema.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

#include "data/Db.h"
#include "data/DbFailure.h"
#include "data/DbHealth.h"
#include "data/Password.h"
#include "data/ReportRole.h"
#include "ui/modReg.h"

namespace Schema {
namespace {

// The server-wide lock taken while the schema is made.
constexpr qint64 kSchemaLock = 0x5175696c6c6574;
// How long a desk's start waits for another desk that holds it.
constexpr int kSchemaLockWaitMs = 10000;

// A length of 0 means none, so typeName gives a Text column TEXT rather than VARCHAR(n).
Column C(const char* n, Type t, int len = 0) { return {QString::fromLatin1(n), t, len}; }

// The twips of a layout, in their fixed order after bdautokey and AccAutokey.
std::vector<Column> layoutColumns()
{
    // Gives 40 columns in a fixed sequence: 22 Single sizes, picture, 4 Single sizes, 5 Number
    // font sizes, cno, 6 Single values and bname. tblBankDetails and tblPBankDet each append them
    // after their own two leading columns, for 42 columns apiece.
    std::vector<Column> c;
    for (const char* n : {"chqWidth", "chqHeight", "refWidth", "refHeight", "refLeft", "refTop",
                          "dateWidth", "dateHeight", "dateLeft", "dateTop", "payWidth", "payHeight",
                          "payLeft", "payTop", "wordsWidth", "wordsHeight", "wordsLeft", "wordsTop",
                          "amountWidth", "amountHeight", "amountLeft", "amountTop"})
        c.push_back(C(n, Type::Single));
    c.push_back(C("picture", Type::Text, 50));
    for (const char* n : {"words2Width", "words2Height", "words2Left", "words2Top"})
        c.push_back(C(n, Type::Single));
    for (const char* n : {"fontDate", "fontPay", "fontfigurs", "fontAmount", "fontRef"})
        c.push_back(C(n, Type::Number));
    c.push_back(C("cno", Type::Int32));
    for (const char* n : {"apl", "apt", "lgl", "lgt", "lgw", "lgh"})
        c.push_back(C(n, Type::Single));
    c.push_back(C("bname", Type::Text, 255));
    return c;
}

std::vector<Column> settingsBaseColumns()
{
    // Eleven text columns shared by two tables: tblBankSettings adds five more for 18 in all, and
    // tblPBankSettings adds none for 13.
    return {C("font", Type::Text, 255), C("style", Type::Text, 50), C("printer", Type::Text, 255),
            C("orient", Type::Text, 50), C("spare", Type::Text, 255), C("decname", Type::Text, 50),
            C("logo", Type::Text, 50), C("align", Type::Text, 50), C("lng", Type::Text, 50),
            C("ar", Type::Text, 50), C("arr", Type::Text, 50)};
}

std::vector<Table> buildMain()
{
    std::vector<Table> t;
    t.push_back({QStringLiteral("tblCompMain"),
                 {C("compAutokey", Type::Counter), C("compCode", Type::Int32),
                  C("displayname", Type::Text, 255), C("address", Type::LongText),
                  C("phone", Type::Text, 255), C("email", Type::Text, 255), C("cname", Type::Text, 255),
                  C("cphone", Type::Text, 255), C("active", Type::Text, 50)}});
    t.push_back({QStringLiteral("tblLogin"),
                 {C("UserAutokey", Type::Counter), C("compAutokey", Type::Int32),
                  C("username1", Type::Text, 255), C("password1", Type::Text, 255),
                  C("usertype", Type::Text, 50), C("active", Type::Text, 50),
                  C("lastlogin", Type::Date)}});
    t.push_back({QStringLiteral("tblAccount"),
                 {C("AccAutokey", Type::Counter), C("compAutokey", Type::Int32),
                  C("bankCode", Type::Text, 255), C("Bank", Type::Text, 255), C("AccNo", Type::Text, 255),
                  C("AccBank", Type::Text, 255), C("active", Type::Text, 50),
                  C("userAutokey", Type::Int32), C("odate", Type::DateTime)}});
    {
        Table d{QStringLiteral("tblBankDetails"), {C("bdautokey", Type::Counter), C("AccAutokey", Type::Int32)}};
        for (auto& c : layoutColumns())
            d.columns.push_back(c);
        t.push_back(d);
    }
    {
        Table s{QStringLiteral("tblBankSettings"), {C("BSAutokey", Type::Counter), C("AccAutokey", Type::Int32)}};
        for (auto& c : settingsBaseColumns())
            s.columns.push_back(c);
        for (const char* n : {"symbol", "curname", "block", "ar1", "ar2"})
            s.columns.push_back(C(n, Type::Text, 50));
        t.push_back(s);
    }
    t.push_back({QStringLiteral("tblChequeDet"),
                 {C("CAutokey", Type::Counter), C("AccAutokey", Type::Int32), C("compAutokey", Type::Int32),
                  C("party", Type::Text, 255), C("odate", Type::DateTime), C("cdate", Type::Date),
                  C("amt", Type::Double), C("bank", Type::Text, 255), C("ref", Type::Text, 255),
                  C("spare", Type::Int32), C("cno", Type::Int32), C("userAutokey", Type::Int32),
                  C("amtRec", Type::Double), C("status", Type::Text, 50), C("sec", Type::Text, 50),
                  C("towords", Type::Text, 250)}});
    t.push_back({QStringLiteral("tblPartyName"),
                 {C("partyAutokey", Type::Counter), C("compAutokey", Type::Int32),
                  C("partyname", Type::Text, 255), C("active", Type::Text, 50)}});
    t.push_back({QStringLiteral("tblbatchmain"),
                 {C("batchAutokey", Type::Counter), C("compAutokey", Type::Int32),
                  C("batchname", Type::Text, 255), C("partyname", Type::Text, 255)}});
    // Each prefix yields a voucher header table, e.g. "pv" gives tblPV with pvAutokey and pvno;
    // the table name carries the prefix in upper case, while the column names keep it in lower
    // case.
    for (const char* v : {"pv", "rv"}) {
        const QString p = QString::fromLatin1(v);
        t.push_back({QStringLiteral("tbl%1").arg(p.toUpper()),
                     {{p + QStringLiteral("Autokey"), Type::Counter},
                      {p + QStringLiteral("no"), Type::Text, 50},
                      C("bank", Type::Text, 255), C("descr", Type::LongText), C("cno", Type::Text, 50),
                      C("amt", Type::Text, 50), C("party", Type::Text, 255), C("ref", Type::Text, 255),
                      C("cdate", Type::Date), C("vdate", Type::Date), C("chkAutokey", Type::Int32),
                      C("compAutokey", Type::Int32)}});
    }
    // The detail tables put their Counter column last, so Table::key returns pvkey or rvkey for
    // tblPVDet and tblRVDet, while pvauto and rvauto are plain integer columns.
    for (const char* v : {"pv", "rv"}) {
        const QString p = QString::fromLatin1(v);
        t.push_back({QStringLiteral("tbl%1Det").arg(p.toUpper()),
                     {{p + QStringLiteral("auto"), Type::Int32}, C("billno", Type::Text, 50),
                      C("billdate", Type::Text, 50), C("descr", Type::LongText), C("amount", Type::Double),
                      {p + QStringLiteral("key"), Type::Counter}}});
    }
    // The predefined template library.
    t.push_back({QStringLiteral("tblPrinter"),
                 {C("PSAuotkey", Type::Counter), C("series", Type::Text, 255), C("descr", Type::Text, 255)}});
    {
        Table d{QStringLiteral("tblPBankDet"),
                {C("PDAutokey", Type::Counter), C("PSAutokey", Type::Int32), C("bankname", Type::Text, 255)}};
        for (auto& c : layoutColumns())
            d.columns.push_back(c);
        t.push_back(d);
    }
    {
        Table s{QStringLiteral("tblPBankSettings"), {C("PBSAutokey", Type::Counter), C("PDAutokey", Type::Int32)}};
        for (auto& c : settingsBaseColumns())
            s.columns.push_back(c);
        t.push_back(s);
    }
    return t;
}

QString typeName(const Column& c, Engine e)
{
    const bool pg = e == Engine::PostgreSQL;
    switch (c.type) {
    case Type::Counter:
        // GENERATED BY DEFAULT, unlike ALWAYS, still accepts an explicitly given key; ensureMain
        // relies on this when it stores the template row with key 1.
        return pg ? QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                  : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case Type::Int32:
    case Type::Int16:
        return QStringLiteral("INTEGER");
    case Type::Number:
    case Type::Double:
        return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    case Type::Single:
        return pg ? QStringLiteral("REAL") : QStringLiteral("REAL");
    case Type::Text:
        return c.length > 0 ? QStringLiteral("VARCHAR(%1)").arg(c.length) : QStringLiteral("TEXT");
    case Type::LongText:
        return QStringLiteral("TEXT");
    case Type::Date:
        return QStringLiteral("DATE");
    case Type::DateTime:
        return pg ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATETIME");
    case Type::Bytes:
        return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    }
    // Reached only for a Type value outside the cases above, which falls back to unbounded text.
    return QStringLiteral("TEXT");
}

}  // namespace

QString Table::key() const
{
    // The first Counter column is the key; a table without one gives an empty name.
    for (const auto& c : columns)
        if (c.type == Type::Counter)
            return c.name;
    return QString();
}

QStringList Table::columnNames() const
{
    QStringList out;
    for (const auto& c : columns)
        out << c.name;
    return out;
}

Engine engineOf(const QSqlDatabase& db)
{
    // Any driver other than QPSQL, including an unknown one, is treated as SQLite.
    return db.driverName() == QLatin1String("QPSQL") ? Engine::PostgreSQL : Engine::SQLite;
}

const std::vector<Table>& mainTables()
{
    // Built on the first call and kept until the program ends, so the returned references and
    // findTable's pointers stay valid.
    static const std::vector<Table> t = buildMain();
    return t;
}

const std::vector<Table>& imageTables()
{
    static const std::vector<Table> t = {
        {QStringLiteral("tblimg"),
         {C("imgAutokey", Type::Counter), C("bankautokey", Type::Int32), C("img", Type::Bytes)}}};
    return t;
}

QStringList indexes()
{
    // Each entry is the text that follows CREATE INDEX IF NOT EXISTS in ensureMain: the index
    // name, ON, the table and its columns. The last entry indexes an expression rather than a
    // plain column.
    return {QStringLiteral("ix_chequedet_odate ON tblChequeDet (compAutokey, odate, CAutokey)"),
            QStringLiteral("ix_chequedet_cdate ON tblChequeDet (compAutokey, cdate, CAutokey)"),
            QStringLiteral("ix_chequedet_cno ON tblChequeDet (compAutokey, cno)"),
            QStringLiteral("ix_chequedet_odate_sums ON tblChequeDet"
                           " (compAutokey, odate, cdate, userAutokey, AccAutokey, amt, amtRec)"),
            QStringLiteral("ix_chequedet_cdate_sums ON tblChequeDet"
                           " (compAutokey, cdate, userAutokey, AccAutokey, amt, amtRec)"),
            QStringLiteral("ix_face_cdate ON tblChequeDet (AccAutokey, cdate, amt, amtRec)"),
            QStringLiteral("ix_face_lastcno ON tblChequeDet (AccAutokey, amtRec, CAutokey)"),
            QStringLiteral("ix_face_cno ON tblChequeDet (AccAutokey, cno)"),
            QStringLiteral("ix_face_party ON tblPartyName (lower(trim(partyname)))")};
}

const QStringList& updatedColumns(const QString& table)
{
    static const QStringList none;
    // The register list holds the last three columns of tblChequeDet, and the settings list holds
    // exactly the five columns that tblBankSettings adds beyond the shared settings base.
    static const QStringList register_ = {QStringLiteral("status"), QStringLiteral("sec"), QStringLiteral("towords")};
    static const QStringList settings = {QStringLiteral("symbol"), QStringLiteral("curname"), QStringLiteral("block"),
                                         QStringLiteral("ar1"), QStringLiteral("ar2")};
    // Table names match case-insensitively; any other table gets the shared empty list, never a
    // null.
    if (table.compare(QLatin1String("tblChequeDet"), Qt::CaseInsensitive) == 0)
        return register_;
    if (table.compare(QLatin1String("tblBankSettings"), Qt::CaseInsensitive) == 0)
        return settings;
    return none;
}

bool updatesCreate(const QString& table)
{
    // True only for the two voucher detail tables, in any letter case.
    return table.compare(QLatin1String("tblPVDet"), Qt::CaseInsensitive) == 0 ||
           table.compare(QLatin1String("tblRVDet"), Qt::CaseInsensitive) == 0;
}

const Table* findTable(const QString& name)
{
    // Main tables are searched before image tables, and the first case-insensitive name match
    // wins; nullptr means the name is in neither list.
    for (const auto* list : {&mainTables(), &imageTables()})
        for (const auto& t : *list)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
    return nullptr;
}

QString createStatement(const Table& t, Engine e)
{
    QStringList cols;
    // Names go out unquoted, so PostgreSQL folds them to lower case: tblBankSettings is stored as
    // tblbanksettings and BSAutokey as bsautokey, the spellings the setval in ensureMain has to
    // use.
    for (const auto& c : t.columns)
        cols << c.name + QLatin1Char(' ') + typeName(c, e);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, cols.join(QStringLiteral(", ")));
}

bool hasTable(const QSqlDatabase& db, const QString& table)
{
    QStringList tables;
    {
        const Db::ServerWatch watch(db);
        tables = db.tables();
    }
    // Compared without case because a PostgreSQL server reports the folded lower-case names of
    // tables created from the mixed-case names here.
    for (const QString& t : tables)
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool addFirstUser(QSqlDatabase db, int compKey, QString* error)
{
    // The first Admin's password comes from the stored Security setting and is written to tblLogin
    // as its Password::hash.
    const QString pass = modReg::getSetting(QStringLiteral("Quillet"), QStringLiteral("Security"),
                                            QStringLiteral("firstPassword"));
    Db::Row row{{QStringLiteral("compAutokey"), compKey},
                {QStringLiteral("username1"), QStringLiteral("Admin")},
                {QStringLiteral("password1"), Password::hash(pass)},
                {QStringLiteral("usertype"), QStringLiteral("Admin")},
                {QStringLiteral("active"), QStringLiteral("Yes")},
                {QStringLiteral("lastlogin"), QDate::currentDate()}};
    // Success means the insert handed back a key above zero.
    return Db::insert(db, QStringLiteral("tblLogin"), row, error) > 0;
}

static bool ensureTables(QSqlDatabase db, const std::vector<Table>& tables, bool* wasEmpty,
                         QString* error)
{
    const Engine e = engineOf(db);
    *wasEmpty = true;
    for (const auto& t : tables)
        if (hasTable(db, t.name))
            *wasEmpty = false;
    // Only missing tables are created, in catalogue order, and the first failure stops the loop
    // with the driver's message in error.
    for (const auto& t : tables) {
        if (hasTable(db, t.name))
            continue;
        QSqlQuery q(db);
        bool made = false;
        {
            const Db::ServerWatch watch(db);
            made = q.exec(createStatement(t, e));
        }
        // Rights a server may hand every role by default stay off the
        // program's tables: only the login reads them (the report role
        // reads the company's views alone).
        if (made && e == Engine::PostgreSQL) {
            const Db::ServerWatch watch(db);
            // A failed REVOKE counts as a failed creation, so the start stops rather than leave a
            // table with the rights PUBLIC holds by default.
            made = q.exec(QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(t.name));
        }
        if (!made) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

// The server's schema lock, for the rest of the transaction. Another desk
// making or updating the tables is waited for at most kSchemaLockWaitMs:
// then busy is set and nothing is done. The wait bound stays for the rest
// of the transaction, which takes no other lock that another desk holds.
bool lockSchema(const QSqlDatabase& db, QString* error, bool* busy)
{
    // busy is cleared first, so afterwards it is true only when the lock wait ran out.
    if (busy)
        *busy = false;
    // On SQLite nothing is locked here and the call succeeds.
    if (engineOf(db) != Engine::PostgreSQL)
        return true;
    // With true as its third argument, set_config keeps the timeout local to the current
    // transaction, so the bound ends with it; the value reaches the server as the text "10000" and
    // is read in milliseconds.
    if (!Db::exec(db, QStringLiteral("SELECT set_config('lock_timeout', ?, true)"),
                  {QString::number(kSchemaLockWaitMs)}, error))
        return false;
    const Db::ServerWatch watch(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // pg_advisory_xact_lock is held until the transaction ends, so ensureMain's commit releases it
    // and no explicit unlock is needed.
    if (q.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"))) {
        q.addBindValue(kSchemaLock);
        if (q.exec())
            return true;
    }
    // lock_not_available: the wait ran out.
    if (busy)
        *busy = q.lastError().nativeErrorCode() == QLatin1String("55P03");
    // Any failure, whether the wait timed out or not, gets a message built from the driver and the
    // query's error.
    if (error)
        *error = Db::failureMessage(q.driver(), Db::boundFailure(db, q.lastError(), watch.cut()));
    return false;
}

bool ensureMain(QSqlDatabase db, QString* error, bool* busy)
{
    if (busy)
        *busy = false;
    // Two first starts at once: the second waits for the first (SQLite's
    // write lock, a lock of its own on the server), then finds its tables.
    Db::Transaction tx(db);
    if (!tx.ok())
        return tx.commit(error);
    // The lock is taken after the transaction opens because a transaction-level lock taken outside
    // one would be released as soon as its own statement finished.
    if (!lockSchema(db, error, busy))
        return false;
    bool wasEmpty = false;
    if (!ensureTables(db, mainTables(), &wasEmpty, error))
        return false;
    if (wasEmpty) {
        // Seeding happens only when ensureTables found no main table, and any failure below
        // returns before the commit.
        Db::Row comp{{QStringLiteral("compCode"), 12222},
                     {QStringLiteral("displayname"), QStringLiteral("Default Company")},
                     {QStringLiteral("address"), QString()},
                     {QStringLiteral("phone"), QString()},
                     {QStringLiteral("email"), QString()},
                     {QStringLiteral("cname"), QString()},
                     {QStringLiteral("cphone"), QString()},
                     {QStringLiteral("active"), QStringLiteral("1")}};
        const int compKey = Db::insert(db, QStringLiteral("tblCompMain"), comp, error);
        // A company key of 0 or less means the insert failed; otherwise the Admin login is tied to
        // that key.
        if (compKey <= 0 || !addFirstUser(db, compKey, error))
            return false;
        // The print-settings template row, copied for every new design. Its
        // empty texts are stored as "" (a null QString would bind NULL).
        const QString none = QStringLiteral("");
        Db::Row tpl{{QStringLiteral("BSAutokey"), 1},
                    {QStringLiteral("AccAutokey"), 0},
                    {QStringLiteral("font"), QStringLiteral("Arial")},
                    {QStringLiteral("style"), QStringLiteral("Bold")},
                    {QStringLiteral("printer"), none},
                    {QStringLiteral("orient"), QStringLiteral("dd-MM-yyyy")},
                    {QStringLiteral("spare"), none},
                    {QStringLiteral("decname"), QStringLiteral("Cents")},
                    {QStringLiteral("logo"), QStringLiteral("No")},
                    {QStringLiteral("align"), QStringLiteral("Left")},
                    {QStringLiteral("lng"), QStringLiteral("E")},
                    {QStringLiteral("ar"), QStringLiteral("100")},
                    {QStringLiteral("arr"), none},
                    {QStringLiteral("symbol"), QStringLiteral("#")},
                    {QStringLiteral("curname"), none},
                    {QStringLiteral("block"), QStringLiteral("0")},
                    {QStringLiteral("ar1"), none},
                    {QStringLiteral("ar2"), none}};
        // Db::insert returns the row's key, so anything other than the explicit 1 counts as
        // failure.
        if (Db::insert(db, QStringLiteral("tblBankSettings"), tpl, error) != 1)
            return false;
        if (engineOf(db) == Engine::PostgreSQL) {
            // The explicit key 1 did not move the identity's sequence.
            const Db::ServerWatch watch(db);
            QSqlQuery q(db);
            // Without this step the identity would next generate 1 and the next new design's
            // insert would collide with the template row; after setval to the MAX, here 1, the
            // next generated key is 2.
            if (!q.exec(QStringLiteral(
                    "SELECT setval(pg_get_serial_sequence('tblbanksettings', 'bsautokey'), "
                    "(SELECT MAX(BSAutokey) FROM tblBankSettings))"))) {
                if (error)
                    *error = q.lastError().text();
                return false;
            }
        }
    }
    if (!tx.commit(error))
        return false;
    // Runs after the commit and its result is ignored, so a login that cannot create or use the
    // role still opens the database.
    Reports::ensureReportRole(db);
    // The register's views select by company and a date, ordered by that date
    // and the key, or by company and cheque number; their sums (brought
    // forward, totals, the row count) read only the two "sums" indexes, which
    // hold every column those statements touch. The cheque face and the
    // batch runs ask per keystroke or per cheque for an account's amounts by
    // cheque date (the running total, read from the index alone), its last
    // issued number, whether a number is in use, and whether a payee is
    // known. Only speed depends on these, so a database where they cannot be
    // made still opens.
    for (const QString& ix : indexes()) {
        const Db::ServerWatch watch(db);
        QSqlQuery q(db);
        // IF NOT EXISTS turns a repeat start into a no-op for indexes already made, and a failure
        // of any one statement is ignored.
        q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + ix);
    }
    return true;
}

QString quotedName(QString name)
{
    // Embedded double quotes are doubled, so a"b becomes "a""b". The parameter is taken by value,
    // so replace edits only the copy.
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

bool ensureImages(QSqlDatabase db, QString* error)
{
    // Unlike ensureMain, this takes no schema lock and seeds nothing, and whether the tables were
    // empty is not used.
    Db::Transaction tx(db);
    if (!tx.ok())
        return tx.commit(error);
    bool wasEmpty = false;
    if (!ensureTables(db, imageTables(), &wasEmpty, error))
        return false;
    return tx.commit(error);
}

}  // namespace Schema
