/*
 * Builds the fixed column lists of every table of the main and picture databases and turns each
 * into a CREATE TABLE statement for SQLite or PostgreSQL. mainTables and imageTables build their
 * lists once on first call, so the Table pointers and references handed out by findTable and the
 * other lookups stay valid for the program's life. The index list, the columns added by the
 * start-up updates, and the tables those updates create are kept here as fixed lists, which the
 * setup code checks against a live database.
 */
#include "data/SchemaCatalogue.h"

namespace Schema {
namespace {

// Turns a Latin-1 column name, type and optional length into a Column; the length defaults to 0,
// which leaves a text's length open.
Column C(const char* n, Type t, int len = 0) { return {QString::fromLatin1(n), t, len}; }

// The twips of a layout, in their fixed order after bdautokey and AccAutokey.
std::vector<Column> layoutColumns()
{
    // 40 columns in all: 22 Singles, picture, 4 Singles, 5 Numbers, cno, 6 Singles, bname.
    // tblBankDetails and tblPBankDet both append this list after their two keys, so a change here
    // moves the positions in both.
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
    // The 11 texts shared by tblBankSettings and tblPBankSettings. Only tblBankSettings then
    // appends symbol through ar2, which must match, in order, the list updatedColumns gives for
    // it.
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
    // status, sec and towords must stay the last three columns in this order, as updatedColumns
    // lists them for older databases.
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
    // Builds tblPV and tblRV from one column list, with the key named pvAutokey or rvAutokey and
    // the number column pvno or rvno.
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
    for (const char* v : {"pv", "rv"}) {
        const QString p = QString::fromLatin1(v);
        // tblPVDet and tblRVDet put their Counter last (pvkey, rvkey), so key() still finds it by
        // type, not by position.
        t.push_back({QStringLiteral("tbl%1Det").arg(p.toUpper()),
                     {{p + QStringLiteral("auto"), Type::Int32}, C("billno", Type::Text, 50),
                      C("billdate", Type::Text, 50), C("descr", Type::LongText), C("amount", Type::Double),
                      {p + QStringLiteral("key"), Type::Counter}}});
    }
    // The key of each write a user may repeat, stored in the write's own
    // transaction: a second write under one key is refused by the engine,
    // and whether a write whose answer was lost was stored is read from it.
    t.push_back({QStringLiteral("tblWriteKey"), {C("wkey", Type::Key, 32), C("made", Type::Date)}});
    // The database's own mark, one random text made with the database: a
    // write key is asked only of the database that holds the mark (and the
    // name) the write was sent to, never of a copy or of another database.
    t.push_back({QStringLiteral("tblDbMark"), {C("mark", Type::Key, 32)}});
    // The predefined template library.
    t.push_back({QStringLiteral("tblPrinter"),
                 {C("PSAuotkey", Type::Counter), C("series", Type::Text, 255), C("descr", Type::Text, 255)}});
    {
        // The template-library copy of the layout: the same 40 layout columns after its own key
        // and its link to the template series.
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
    // Only Counter, Number, Double, DateTime and Bytes differ between the two engines; the other
    // types map to one name on both.
    const bool pg = e == Engine::PostgreSQL;
    switch (c.type) {
    case Type::Counter:
        // On PostgreSQL BY DEFAULT lets an insert supply its own key, as the template row with key
        // 1 does, after which the sequence must be moved on by hand.
        return pg ? QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                  : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case Type::Key:
        // Uses the column's length, so C("wkey", Type::Key, 32) gives VARCHAR(32) NOT NULL PRIMARY
        // KEY.
        return QStringLiteral("VARCHAR(%1) NOT NULL PRIMARY KEY").arg(c.length);
    case Type::Int32:
    case Type::Int16:
        return QStringLiteral("INTEGER");
    case Type::Number:
    case Type::Double:
        return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    case Type::Single:
        return pg ? QStringLiteral("REAL") : QStringLiteral("REAL");
    case Type::Text:
        // A length of 0 gives open TEXT; C("picture", Type::Text, 50) gives VARCHAR(50).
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
    // Only reached with a value outside the enum, which is then created as TEXT.
    return QStringLiteral("TEXT");
}

}  // namespace

QString Table::key() const
{
    // Returns the first Counter column wherever it stands; tblWriteKey and tblDbMark have none
    // (their key is of type Key), so they give "".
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
    // Any driver other than QPSQL is treated as SQLite.
    return db.driverName() == QLatin1String("QPSQL") ? Engine::PostgreSQL : Engine::SQLite;
}

const std::vector<Table>& mainTables()
{
    // Built on the first call only; function-local static initialisation is done once even when
    // threads race.
    static const std::vector<Table> t = buildMain();
    return t;
}

const std::vector<Table>& imageTables()
{
    // The picture database holds only tblimg, whose pictures are Bytes columns (BYTEA or BLOB).
    static const std::vector<Table> t = {
        {QStringLiteral("tblimg"),
         {C("imgAutokey", Type::Counter), C("bankautokey", Type::Int32), C("img", Type::Bytes)}}};
    return t;
}

QStringList indexes()
{
    // The index name is the first word and the table the third, which is how the setup code splits
    // each entry. The last entry indexes an expression, lower(trim(partyname)), not a column.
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
    // Returned by reference, so each list is a static that outlives the call; any other table gets
    // the empty list.
    static const QStringList none;
    static const QStringList register_ = {QStringLiteral("status"), QStringLiteral("sec"), QStringLiteral("towords")};
    static const QStringList settings = {QStringLiteral("symbol"), QStringLiteral("curname"), QStringLiteral("block"),
                                         QStringLiteral("ar1"), QStringLiteral("ar2")};
    // Compared without regard to case, so "tblchequedet" also gets the register's three columns.
    if (table.compare(QLatin1String("tblChequeDet"), Qt::CaseInsensitive) == 0)
        return register_;
    if (table.compare(QLatin1String("tblBankSettings"), Qt::CaseInsensitive) == 0)
        return settings;
    return none;
}

const QStringList& tablesAddedByUpdates()
{
    // The four tables that start-up updates may add to an older database.
    static const QStringList t = {QStringLiteral("tblPVDet"), QStringLiteral("tblRVDet"), QStringLiteral("tblWriteKey"),
                                  QStringLiteral("tblDbMark")};
    return t;
}

bool updatesCreate(const QString& table) { return tablesAddedByUpdates().contains(table, Qt::CaseInsensitive); }

const Table* findTable(const QString& name)
{
    // Searches the main tables before the picture table and returns the first case-insensitive
    // match, or nullptr when neither has the name.
    for (const auto* list : {&mainTables(), &imageTables()})
        for (const auto& t : *list)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
    return nullptr;
}

QString createStatement(const Table& t, Engine e)
{
    // Names are written unquoted, so PostgreSQL folds them to lower case. Example, tblimg on
    // SQLite: CREATE TABLE tblimg (imgAutokey INTEGER PRIMARY KEY AUTOINCREMENT, bankautokey
    // INTEGER, img BLOB).
    QStringList cols;
    for (const auto& c : t.columns)
        cols << c.name + QLatin1Char(' ') + typeName(c, e);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, cols.join(QStringLiteral(", ")));
}

QString quotedName(QString name)
{
    // The name arrives by value, so replace changes only the copy; a"b becomes "a""b" in its
    // quotes.
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

}  // namespace Schema
