#include "data/SchemaUpdates.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <iterator>

#include "data/Db.h"
#include "data/DbHealth.h"
#include "data/MainMod.h"
#include "data/Schema.h"
#include "ui/Dialogs.h"

namespace {

const QString kUpdated = QStringLiteral("Database Updated");

// Adds the columns of table that the database lacks, with the types of the
// schema, in the schema's order (they follow the columns already there). True
// when at least one was added.
bool addColumns(const QString& table, const QStringList& columns)
{
    QSqlDatabase db = Db::main();
    const Schema::Table* t = Schema::findTable(table);
    if (!t || !db.isOpen())
        return false;
    // The columns as the engine reports them for a query (names folded to
    // lower case on PostgreSQL, so compared without regard to case).
    const Db::Snapshot probe = Db::Snapshot::open(db, QStringLiteral("select * from %1 where 1 = 0").arg(t->name));
    if (!probe.ok())
        return false;
    Db::Transaction tx(db);
    int added = 0;
    for (const auto& c : t->columns) {
        if (!columns.contains(c.name, Qt::CaseInsensitive) || probe.columnIndex(c.name) >= 0)
            continue;
        // Every column the additions bring is a text of a given length.
        const QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 VARCHAR(%3)")
                                .arg(t->name, c.name)
                                .arg(c.length > 0 ? c.length : 50);
        // DDL runs unprepared: PostgreSQL prepares only queries and row changes.
        const Db::ServerWatch watch(db);
        if (!QSqlQuery(db).exec(sql))
            return false;
        ++added;
    }
    return added > 0 && tx.commit();
}

}  // namespace

namespace SchemaUpdates {

void check(int n)
{
    struct Check {
        const char* query;
        void (*addition)();
    };
    // "where 1 = 0": the query only has to run, its rows are not wanted.
    static const Check checks[] = {
        {"select status from tblChequeDet where 1 = 0", MainMod::addStatusCol},
        {"select sec from tblChequeDet where 1 = 0", MainMod::addSecCol},
        {"select symbol, curname, block from tblBankSettings where 1 = 0", MainMod::addSymbolCols},
        {"select * from tblPVDet where 1 = 0", MainMod::createVoucherTables},
        {"select ar1, ar2 from tblBankSettings where 1 = 0", MainMod::addArCols},
        {"select towords from tblChequeDet where 1 = 0", MainMod::addToWordsCol},
    };
    if (n < 1 || n > int(std::size(checks)))
        return;
    const Check& c = checks[n - 1];
    if (!Db::Snapshot::open(Db::main(), QString::fromLatin1(c.query)).ok())
        c.addition();
}

}  // namespace SchemaUpdates

namespace MainMod {

void addStatusCol()
{
    if (!addColumns(QStringLiteral("tblChequeDet"), {QStringLiteral("status")}))
        return;
    MsgBox(kUpdated);
    fillStatus();
}

void addSecCol()
{
    if (!addColumns(QStringLiteral("tblChequeDet"), {QStringLiteral("sec")}))
        return;
    MsgBox(kUpdated);
    fillSec();
}

void addSymbolCols()
{
    if (addColumns(QStringLiteral("tblBankSettings"),
                   {QStringLiteral("symbol"), QStringLiteral("curname"), QStringLiteral("block")}))
        MsgBox(kUpdated);
}

void addArCols()
{
    if (addColumns(QStringLiteral("tblBankSettings"), {QStringLiteral("ar1"), QStringLiteral("ar2")}))
        MsgBox(kUpdated);
}

void addToWordsCol()
{
    if (addColumns(QStringLiteral("tblChequeDet"), {QStringLiteral("towords")}))
        MsgBox(kUpdated);
}

void createVoucherTables()
{
    QSqlDatabase db = Db::main();
    QString failure;
    int created = 0;
    for (const QString& name : {QStringLiteral("tblPVDet"), QStringLiteral("tblRVDet")}) {
        // The second is attempted even when the first failed.
        if (db.isOpen() && Schema::hasTable(db, name))
            continue;
        const Schema::Table* t = Schema::findTable(name);
        QSqlQuery q(db);
        bool made = false;
        {
            const Db::ServerWatch watch(db);
            made = q.exec(Schema::createStatement(*t, Schema::engineOf(db)));
        }
        if (made) {
            ++created;
            // As every table the program makes: no right for every role.
            const Db::ServerWatch watch(db);
            if (Schema::engineOf(db) == Schema::Engine::PostgreSQL)
                QSqlQuery(db).exec(QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(t->name));
        }
        else if (!db.isOpen())
            failure = QStringLiteral("The database is not open.");
        else
            failure = q.lastError().text();
    }
    if (!failure.isEmpty())
        MsgBox(failure);
    else if (created > 0)
        MsgBox(kUpdated);
}

void fillStatus()
{
    connectDb();
    // A received cheque (amtRec not 0) is "Received"; an empty amount counts as 0.
    Db::exec(Db::main(),
             QStringLiteral("UPDATE tblChequeDet SET status = CASE WHEN COALESCE(amtRec, 0) <> 0 "
                            "THEN ? ELSE ? END"),
             {QStringLiteral("Received"), QStringLiteral("Printed")});
}

void fillSec()
{
    connectDb();
    Db::exec(Db::main(), QStringLiteral("UPDATE tblChequeDet SET sec = ?"), {QStringLiteral("0")});
}

}  // namespace MainMod
