#include "data/SchemaSetup.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

#include "data/Db.h"
#include "data/DbFailure.h"
#include "data/DbHealth.h"
#include "data/DbTell.h"
#include "data/Password.h"
#include "data/ReportRole.h"
#include "data/unsure/WriteKey.h"
#include "runtime/modReg.h"

namespace Schema {
namespace {

// The server-wide lock taken while the schema is made.
constexpr qint64 kSchemaLock = 0x5175696c6c6574;

// How long a desk's start waits for another desk that holds it.
constexpr int kSchemaLockWaitMs = 10000;

// Whether the index "name ON table (...)" is still to be made by this
// login: it is not there, and the login may alter the table. A login that
// may not make it does not try: the refusal would stand in the server's log
// at every start. A lookup that fails makes nothing; only speed depends on
// indexes.
bool indexToMake(const QSqlDatabase& db, const QString& ix)
{
    const QString name = ix.section(QLatin1Char(' '), 0, 0);
    const QString table = ix.section(QLatin1Char(' '), 2, 2);
    const bool missing =
        engineOf(db) == Engine::PostgreSQL
            ? Db::scalar(db,
                         QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM pg_class i"
                                        " WHERE i.relnamespace = t.relnamespace AND i.relname = lower(?))"
                                        " FROM pg_class t WHERE t.oid = to_regclass(?)"),
                         {name, table}, false)
                  .toBool()
            : Db::scalar(db, QStringLiteral("SELECT COUNT(*) = 0 FROM sqlite_master WHERE lower(name) = lower(?)"),
                         {name}, false)
                  .toBool();
    return missing && mayAlter(db, table).value_or(false);
}

}  // namespace

std::optional<bool> tableStands(const QSqlDatabase& db, const QString& table, QString* error)
{
    // The name as a statement finds it: on the server through the login's
    // search path, whatever schema holds the tables (as the columns' and
    // the indexes' lookups find them).
    const QString sql =
        engineOf(db) == Engine::PostgreSQL
            ? QStringLiteral("SELECT count(*) FROM pg_class WHERE oid = to_regclass(?) AND relkind IN ('r', 'p')")
            : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)");
    const Db::Snapshot rs = Db::Snapshot::open(db, sql, {table});
    if (!rs.ok() || rs.isEmpty()) {
        if (error)
            *error = rs.error();
        return std::nullopt;
    }
    return rs.value(0).toInt() > 0;
}

bool hasTable(const QSqlDatabase& db, const QString& table) { return tableStands(db, table).value_or(false); }

std::optional<QStringList> missingColumns(const QSqlDatabase& db, const QString& table, const QStringList& columns,
                                          QString* error)
{
    const QString sql = engineOf(db) == Engine::PostgreSQL
                            ? QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(?)"
                                             " AND attnum > 0 AND NOT attisdropped")
                            : QStringLiteral("SELECT name FROM pragma_table_info(?)");
    Db::Snapshot rs = Db::Snapshot::open(db, sql, {table});
    if (!rs.ok()) {
        if (error)
            *error = rs.error();
        return std::nullopt;
    }
    QStringList there;
    for (; !rs.eof(); rs.moveNext())
        there << rs.text(0);
    QStringList missing;
    for (const QString& c : columns)
        if (!there.contains(c, Qt::CaseInsensitive))
            missing << c;
    return missing;
}

std::optional<bool> mayAlter(const QSqlDatabase& db, const QString& table)
{
    if (engineOf(db) != Engine::PostgreSQL)
        return true;
    const QVariant owns = Db::scalar(
        db, QStringLiteral("SELECT pg_has_role(relowner, 'USAGE') FROM pg_class WHERE oid = to_regclass(?)"), {table});
    if (!owns.isValid() || owns.isNull())
        return std::nullopt;
    return owns.toBool();
}

bool addFirstUser(QSqlDatabase db, int compKey, QString* error)
{
    const QString pass = modReg::getSetting(QStringLiteral("Quillet"), QStringLiteral("Security"),
                                            QStringLiteral("firstPassword"));
    Db::Row row{{QStringLiteral("compAutokey"), compKey},
                {QStringLiteral("username1"), QStringLiteral("Admin")},
                {QStringLiteral("password1"), Password::hash(pass)},
                {QStringLiteral("usertype"), QStringLiteral("Admin")},
                {QStringLiteral("active"), QStringLiteral("Yes")},
                {QStringLiteral("lastlogin"), QDate::currentDate()}};
    return Db::insert(db, QStringLiteral("tblLogin"), row, error) > 0;
}

namespace {

// One statement of a table's making, DDL unprepared (the server prepares
// only queries and row changes), under the desk's watch.
bool ddl(const QSqlDatabase& db, const QString& sql, QSqlError* failure, bool* cut)
{
    const Db::ServerWatch watch(db);
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    *failure = q.lastError();
    *cut = watch.cut();
    return false;
}

// The rights the server's catalogue gives on the register (tblChequeDet),
// as the statements that give them on table; and the register's owner,
// quoted, where it is another than table's ("" when the same). A right is
// one of the table rights the server knows, its grantee quoted by the
// server: nothing read is run otherwise.
struct Rights {
    QString owner;
    QStringList grants;
};
std::optional<Rights> registerRights(const QSqlDatabase& db, const QString& table, QString* error)
{
    static const QStringList known = {QStringLiteral("SELECT"),     QStringLiteral("INSERT"),
                                      QStringLiteral("UPDATE"),     QStringLiteral("DELETE"),
                                      QStringLiteral("TRUNCATE"),   QStringLiteral("REFERENCES"),
                                      QStringLiteral("TRIGGER"),    QStringLiteral("MAINTAIN")};
    Rights out;
    const Db::Snapshot owner = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT CASE WHEN r.relowner <> t.relowner THEN quote_ident(pg_get_userbyid(r.relowner)) "
                       "ELSE '' END FROM pg_class r, pg_class t WHERE r.oid = to_regclass(?) AND t.oid = to_regclass(?)"),
        {QStringLiteral("tblChequeDet"), table});
    if (!owner.ok()) {
        *error = owner.error();
        return std::nullopt;
    }
    if (owner.isEmpty())
        return out;  // no register yet: a new database, whose tables are all the login's
    out.owner = owner.text(0);
    Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE quote_ident(pg_get_userbyid(a.grantee)) END, "
                       "a.privilege_type, a.is_grantable FROM pg_class c CROSS JOIN LATERAL aclexplode(c.relacl) a "
                       "WHERE c.oid = to_regclass(?) AND a.grantee <> c.relowner"),
        {QStringLiteral("tblChequeDet")});
    if (!rs.ok()) {
        *error = rs.error();
        return std::nullopt;
    }
    for (; !rs.eof(); rs.moveNext())
        if (known.contains(rs.text(1)))
            out.grants << QStringLiteral("GRANT %1 ON %2 TO %3%4")
                              .arg(rs.text(1), table, rs.text(0),
                                   rs.value(2).toBool() ? QStringLiteral(" WITH GRANT OPTION") : QString());
    return out;
}

}  // namespace

bool makeTable(const QSqlDatabase& db, const Table& t, QSqlError* failure, bool* cut)
{
    *cut = false;
    const bool pg = engineOf(db) == Engine::PostgreSQL;
    if (!ddl(db, createStatement(t, engineOf(db)), failure, cut))
        return false;
    if (pg) {
        // Rights a server may hand every role by default stay off the
        // program's tables: only the login reads them (the report role
        // reads the company's views alone).
        if (!ddl(db, QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(t.name), failure, cut))
            return false;
        // A table added to a database in use is the register's owner's and
        // carries the register's rights: every login that could save
        // before can save after.
        QString why;
        const std::optional<Rights> rights = registerRights(db, t.name, &why);
        if (!rights) {
            *failure = QSqlError(QString(), why, QSqlError::StatementError);
            return false;
        }
        if (!rights->owner.isEmpty() &&
            !ddl(db, QStringLiteral("ALTER TABLE %1 OWNER TO %2").arg(t.name, rights->owner), failure, cut))
            return false;
        for (const QString& grant : rights->grants)
            if (!ddl(db, grant, failure, cut))
                return false;
    }
    if (t.name.compare(QLatin1String("tblDbMark"), Qt::CaseInsensitive) != 0)
        return true;
    // Every login reads the mark, which tells nothing of the register.
    if (pg && !ddl(db, QStringLiteral("GRANT SELECT ON tblDbMark TO PUBLIC"), failure, cut))
        return false;
    QString why;
    if (!Db::exec(db, QStringLiteral("INSERT INTO tblDbMark (mark) VALUES (?)"), {Db::newWriteKey()}, &why)) {
        *failure = QSqlError(QString(), why, QSqlError::StatementError);
        return false;
    }
    return true;
}

static bool ensureTables(QSqlDatabase db, const std::vector<Table>& tables, bool* wasEmpty,
                         QString* error)
{
    const Engine e = engineOf(db);
    *wasEmpty = true;
    for (const auto& t : tables)
        if (hasTable(db, t.name))
            *wasEmpty = false;
    // A login that may not make the tables later versions add leaves them
    // to the start's checks, which tell it which update waits for an owner.
    const bool plainLogin = !*wasEmpty && e == Engine::PostgreSQL &&
                            mayAlter(db, QStringLiteral("tblChequeDet")) == std::optional<bool>(false);
    for (const auto& t : tables) {
        if (hasTable(db, t.name) || (plainLogin && updatesCreate(t.name)))
            continue;
        QSqlError failure;
        bool cut = false;
        if (!makeTable(db, t, &failure, &cut)) {
            if (error)
                *error = failure.text();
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
    if (busy)
        *busy = false;
    if (engineOf(db) != Engine::PostgreSQL)
        return true;
    if (!Db::exec(db, QStringLiteral("SELECT set_config('lock_timeout', ?, true)"),
                  {QString::number(kSchemaLockWaitMs)}, error))
        return false;
    // Taken at once when no desk holds it. Otherwise the window's thread,
    // which paints nothing while it waits, shows the wait first.
    const QVariant had = Db::scalar(db, QStringLiteral("SELECT pg_try_advisory_xact_lock(?)"), {kSchemaLock},
                                    QVariant(), error);
    if (!had.isValid())
        return false;
    if (had.toBool())
        return true;
    Db::longWait();
    const Db::ServerWatch watch(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"))) {
        q.addBindValue(kSchemaLock);
        if (q.exec())
            return true;
    }
    // lock_not_available: the wait ran out.
    if (busy)
        *busy = q.lastError().nativeErrorCode() == QLatin1String("55P03");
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
    if (!lockSchema(db, error, busy))
        return false;
    bool wasEmpty = false;
    if (!ensureTables(db, mainTables(), &wasEmpty, error))
        return false;
    if (wasEmpty) {
        Db::Row comp{{QStringLiteral("compCode"), 12222},
                     {QStringLiteral("displayname"), QStringLiteral("Default Company")},
                     {QStringLiteral("address"), QString()},
                     {QStringLiteral("phone"), QString()},
                     {QStringLiteral("email"), QString()},
                     {QStringLiteral("cname"), QString()},
                     {QStringLiteral("cphone"), QString()},
                     {QStringLiteral("active"), QStringLiteral("1")}};
        const int compKey = Db::insert(db, QStringLiteral("tblCompMain"), comp, error);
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
        if (Db::insert(db, QStringLiteral("tblBankSettings"), tpl, error) != 1)
            return false;
        if (engineOf(db) == Engine::PostgreSQL) {
            // The explicit key 1 did not move the identity's sequence.
            const Db::ServerWatch watch(db);
            QSqlQuery q(db);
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
        if (!indexToMake(db, ix))
            continue;
        const Db::ServerWatch watch(db);
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + ix);
    }
    return true;
}

bool ensureImages(QSqlDatabase db, QString* error)
{
    Db::Transaction tx(db);
    if (!tx.ok())
        return tx.commit(error);
    bool wasEmpty = false;
    if (!ensureTables(db, imageTables(), &wasEmpty, error))
        return false;
    return tx.commit(error);
}

}  // namespace Schema
