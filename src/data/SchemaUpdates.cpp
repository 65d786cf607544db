#include "data/SchemaUpdates.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>

#include "data/Db.h"
#include "data/DbConnections.h"
#include "data/DbFailure.h"
#include "data/DbHealth.h"
#include "data/DbTell.h"
#include "data/MainMod.h"
#include "data/SchemaSetup.h"

namespace {

const QString kUpdated = QStringLiteral("Database Updated");

// A fill's bound per row of the register, on top of the window's: many
// times what a server takes, so only a server that stopped meets it.
constexpr qint64 kFillMsPerRow = 1;

// The rows a new column is filled for: those it leaves empty, so that a
// row another desk stored since keeps its value.
struct Fill {
    QString column;
    QString sql;  // an UPDATE of the rows "WHERE <column> IS NULL"
    QVariantList params;
};

std::optional<Fill> fillOf(const QString& column)
{
    if (column.compare(QLatin1String("status"), Qt::CaseInsensitive) == 0)
        // A received cheque (amtRec not 0) is "Received"; an empty amount counts as 0.
        return Fill{column,
                    QStringLiteral("UPDATE tblChequeDet SET status = CASE WHEN COALESCE(amtRec, 0) <> 0 "
                                   "THEN ? ELSE ? END WHERE status IS NULL"),
                    {QStringLiteral("Received"), QStringLiteral("Printed")}};
    if (column.compare(QLatin1String("sec"), Qt::CaseInsensitive) == 0)
        return Fill{column, QStringLiteral("UPDATE tblChequeDet SET sec = ? WHERE sec IS NULL"), {QStringLiteral("0")}};
    return std::nullopt;
}

// Whether the register has rows and the column is empty in every one: a
// column an earlier version added and never filled (it said "Database
// Updated" before its fill, which the user could cut short).
bool leftEmpty(const QSqlDatabase& db, const QString& column)
{
    QString why;
    const QVariant v = Db::scalar(db,
                                  QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM tblChequeDet) AND NOT EXISTS "
                                                 "(SELECT 1 FROM tblChequeDet WHERE %1 IS NOT NULL) THEN 1 ELSE 0 END")
                                      .arg(column),
                                  {}, QVariant(), &why);
    return why.isEmpty() && v.toInt() == 1;
}

// How long a fill of the register may run: past the window's bound on a
// large register, yet bounded, so that a server that stops answering during
// it is given up as any other. From the rows it may touch.
int fillBoundMs(const QSqlDatabase& db, QString* error)
{
    QString why;
    const QVariant rows = Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tblChequeDet"), {}, QVariant(), &why);
    if (!why.isEmpty()) {
        *error = why;
        return -1;
    }
    return int(qMin<qint64>(Db::kStatementMs + rows.toLongLong() * kFillMsPerRow, 1000 * 60 * 60 * 24));
}

// lock_not_available: a table the update needs was held by another
// session (a desk reading or writing it) past the schema lock's wait, which
// bounds every lock the update's transaction waits on.
bool lockNotHad(const QSqlError& e) { return e.nativeErrorCode() == QLatin1String("55P03"); }

// The fill runs with its own bound, the server's for the rest of this
// transaction and the desk's watch over the statement. held: its rows were
// held by another session past the wait.
bool fillRows(const QSqlDatabase& db, const Fill& fill, QString* error, bool* held)
{
    int boundMs = Db::kStatementMs;
    if (Schema::engineOf(db) == Schema::Engine::PostgreSQL &&
        ((boundMs = fillBoundMs(db, error)) < 0 ||
         !Db::exec(db, QStringLiteral("SELECT set_config('statement_timeout', ?, true)"), {QString::number(boundMs)},
                   error)))
        return false;
    const Db::ServerWatch watch(db, boundMs);
    QSqlQuery q(db);
    bool ran = q.prepare(fill.sql);
    for (int i = 0; ran && i < fill.params.size(); ++i)
        q.bindValue(i, fill.params.at(i));
    ran = ran && q.exec();
    if (!ran) {
        Db::noteFailure(db, true);
        *held = lockNotHad(q.lastError());
        *error = Db::failureMessage(q.driver(), Db::boundFailure(db, q.lastError(), watch.cut(), boundMs));
    }
    return ran;
}

// GaveUp: the user stopped waiting for another desk's schema lock, or for a
// table another session held (told).
enum class Update { Nothing, Updated, Failed, GaveUp };

// One update, whole, in one transaction under the schema lock: what another
// desk did meanwhile is seen once the lock is held. make adds what is
// missing (true when it added anything); then every column of fills that is
// new, or was left empty, is filled. Committed before the caller says
// "Database Updated": a desk that starts meanwhile waits for the lock as a
// start does (asking whether to wait on, told that this desk updates the
// database), then finds the work done. busy: the lock was not had; held:
// a table was held by another session past the wait (what was done is
// rolled back). make's error is the user's message (a stall told as the
// server out of reach, as any statement tells it).
using Make = std::function<std::optional<bool>(const QSqlDatabase&, QString* error, bool* held)>;
Update updateOnce(const QSqlDatabase& db, const Make& make, const QStringList& fills, QString* error, bool* busy,
                  bool* held)
{
    Db::Transaction tx(db);
    if (!tx.ok()) {
        *error = tx.error();
        return Update::Failed;
    }
    if (!Schema::lockSchema(db, error, busy) || !SchemaUpdates::markUpdating(db, error))
        return Update::Failed;
    Db::updating();
    const std::optional<bool> made = make(db, error, held);
    if (!made)
        return Update::Failed;
    // Asked once the columns are there: a statement on a missing one
    // would end the server's transaction.
    QStringList empty = *made ? fills : QStringList();
    for (const QString& c : fills)
        if (!*made && leftEmpty(db, c))
            empty << c;
    for (const QString& c : empty) {
        const std::optional<Fill> f = fillOf(c);
        if (f && !fillRows(db, *f, error, held))
            return Update::Failed;
    }
    if (!tx.commit(error))
        return Update::Failed;
    return *made ? Update::Updated : Update::Nothing;
}

// wait: the start's update (before the login window), or one after it.
Update update(const Make& make, const QStringList& fills, QString* error, MainMod::SchemaWait wait)
{
    QSqlDatabase db = Db::main();
    if (!db.isOpen()) {
        *error = QStringLiteral("The database is not open.");
        return Update::Failed;
    }
    for (;;) {
        bool busy = false, held = false;
        const Update done = updateOnce(db, make, fills, error, &busy, &held);
        if (!busy && !held)
            return done;
        // Asked once the transaction has ended: the question reads who
        // holds the lock, and this desk holds nothing meanwhile.
        if (!(busy ? MainMod::waitForSchemaAgain(wait) : MainMod::waitForRegisterAgain(wait)))
            return Update::GaveUp;
    }
}

// Whether the update failed on a server out of reach: told, once; the
// checks after it find the server given up and say nothing. A server the
// desk's watch gave up in this work is out of reach whatever the failed
// statement said.
bool unreachable(const QString& error)
{
    return Db::splitDetail(error).text == Db::unreachableText() || Db::givenUp(Db::kMain);
}

// The one message for a server out of reach, the failure's words under it.
QString unreachableMessage(const QString& error)
{
    return Db::splitDetail(error).text == Db::unreachableText() ? error : Db::withDetail(Db::unreachableText(), error);
}

// A failed DDL statement of an update, as the user is told it.
// cut: the desk's watch shut the connection meanwhile.
QString ddlFailure(const QSqlDatabase& db, const QSqlError& failure, bool cut, bool* held)
{
    *held = lockNotHad(failure);
    return Db::failureMessage(db.driver(), Db::boundFailure(db, failure, cut));
}

// Adds the columns of table that the database lacks, with the types of the
// schema, in the schema's order (they follow the columns already there).
// True when one was added; nothing with the reason on a failure.
std::optional<bool> addMissing(const QSqlDatabase& db, const QString& table, const QStringList& columns,
                               QString* error, bool* held)
{
    const Schema::Table* t = Schema::findTable(table);
    if (!t)
        return std::nullopt;
    QString why;
    const std::optional<QStringList> missing = Schema::missingColumns(db, t->name, columns, &why);
    if (!missing) {
        *error = why;
        return std::nullopt;
    }
    bool added = false;
    for (const auto& c : t->columns) {
        if (!missing->contains(c.name, Qt::CaseInsensitive))
            continue;
        // Every column the additions bring is a text of a given length.
        const QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 VARCHAR(%3)")
                                .arg(t->name, c.name)
                                .arg(c.length > 0 ? c.length : 50);
        // DDL runs unprepared: PostgreSQL prepares only queries and row changes.
        const Db::ServerWatch watch(db);
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            *error = ddlFailure(db, q.lastError(), watch.cut(), held);
            return std::nullopt;
        }
        added = true;
    }
    return added;
}

// Whether the work goes on after an update: not once the user gave the
// start's update up, nor once the start met a server out of reach (told
// once: what follows would only tell it again).
bool goesOn(Update done, const QString& error, MainMod::SchemaWait wait)
{
    const bool stopped = done == Update::GaveUp || (done == Update::Failed && unreachable(error));
    return !stopped || wait != MainMod::SchemaWait::Start;
}

// The columns' update: "Database Updated" once they were added; a failure
// says nothing.
bool addColumns(const QString& table, const QStringList& columns, const QStringList& fills,
                MainMod::SchemaWait wait)
{
    QString error;
    const auto make = [&](const QSqlDatabase& db, QString* e, bool* held) {
        return addMissing(db, table, columns, e, held);
    };
    const Update done = update(make, fills, &error, wait);
    if (done == Update::Updated)
        Db::tell(kUpdated);
    else if (done == Update::Failed && unreachable(error))
        Db::tell(unreachableMessage(error));
    return goesOn(done, error, wait);
}

// One of the start-up checks: the table it alters (the first it makes) and
// the columns it adds (none: it makes the tables later versions add).
struct Check {
    QString table;
    QStringList columns;
    bool (*addition)(MainMod::SchemaWait);
    QString filled;  // a column an earlier version may have left empty
};

// What the database lacks of what the check adds ("table.column", or a
// table), read from the catalogue; nothing when it cannot be read.
std::optional<QStringList> lacking(const QSqlDatabase& db, const Check& c)
{
    QStringList pieces;
    if (c.columns.isEmpty()) {
        for (const QString& t : Schema::tablesAddedByUpdates()) {
            const std::optional<bool> stands = Schema::tableStands(db, t);
            if (!stands)
                return std::nullopt;
            if (!*stands)
                pieces << t;
        }
        return pieces;
    }
    const std::optional<QStringList> missing = Schema::missingColumns(db, c.table, c.columns);
    if (!missing)
        return std::nullopt;
    for (const QString& column : *missing)
        pieces << c.table + QLatin1Char('.') + column;
    return pieces;
}

// Whether this login may make the check's addition: new tables belong with
// the register, whose owner makes them. Nothing when it cannot be told.
std::optional<bool> mayMake(const QSqlDatabase& db, const Check& c)
{
    return Schema::mayAlter(db, c.columns.isEmpty() ? QStringLiteral("tblChequeDet") : c.table);
}

// A login that may not alter the tables leaves their update to one that
// owns them: it is told which update waits (or that another desk is making
// it now, in its update's transaction) and, asked to, waits for a desk
// making it (the schema lock) before it looks again. False when the user gave it up (Cancel closes the program: every
// addition is something a window of the desk writes), or the server stopped
// answering (told).
bool waitedForOwner(const QSqlDatabase& db, const QStringList& what)
{
    const bool elsewhere = SchemaUpdates::anotherDeskUpdating(db);
    if (!MainMod::waitForOwnersUpdate(elsewhere, what.join(QLatin1String(", "))))
        return false;
    QString error;
    bool busy = false;
    Db::Transaction tx(db);
    if (tx.ok() && !Schema::lockSchema(db, &error, &busy) && !busy && unreachable(error)) {
        Db::tell(unreachableMessage(error));
        return false;
    }
    return true;
}

// The rights on the write keys' table every Save needs that this login
// lacks, as the statement that gives them ("" when it has them, off the
// server, or while the table is still to be made); nothing when it cannot
// be read.
std::optional<QString> keyGrantLacking(const QSqlDatabase& db)
{
    if (Schema::engineOf(db) != Schema::Engine::PostgreSQL)
        return QString();
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT NOT (has_table_privilege(t, 'SELECT') AND has_table_privilege(t, 'INSERT')), "
                       "quote_ident(current_user) FROM (SELECT CAST(to_regclass(?) AS oid) AS t) k WHERE t IS NOT NULL"),
        {QStringLiteral("tblWriteKey")});
    if (!rs.ok())
        return std::nullopt;
    if (rs.isEmpty() || !rs.value(0).toBool())
        return QString();
    return QStringLiteral("GRANT SELECT, INSERT, DELETE ON tblWriteKey TO %1").arg(rs.text(1));
}

// A login without the rights every Save needs on the write keys' table
// is told at the start, naming the grant, never at a Save: false when the
// user closed the program.
bool keyGrantGiven(const QSqlDatabase& db)
{
    for (;;) {
        const QString grant = keyGrantLacking(db).value_or(QString());
        if (grant.isEmpty())
            return true;
        if (!MainMod::waitForGrant(grant))
            return false;
    }
}

const Check& checkOf(int n);
constexpr int kChecks = 6;

// What the checks lack that this login may not add, from check n on.
QStringList ownersPieces(const QSqlDatabase& db, int n)
{
    QStringList what;
    for (int i = n; i <= kChecks; ++i) {
        const std::optional<QStringList> pieces = lacking(db, checkOf(i));
        if (pieces && !pieces->isEmpty() && mayMake(db, checkOf(i)) == false)
            what << *pieces;
    }
    return what;
}

const Check& checkOf(int n)
{
    static const Check checks[kChecks] = {
        {QStringLiteral("tblChequeDet"), {QStringLiteral("status")}, MainMod::addStatusCol, QStringLiteral("status")},
        {QStringLiteral("tblChequeDet"), {QStringLiteral("sec")}, MainMod::addSecCol, QStringLiteral("sec")},
        {QStringLiteral("tblBankSettings"),
         {QStringLiteral("symbol"), QStringLiteral("curname"), QStringLiteral("block")},
         MainMod::addSymbolCols,
         {}},
        {QStringLiteral("tblPVDet"), {}, MainMod::createAddedTables, {}},
        {QStringLiteral("tblBankSettings"), {QStringLiteral("ar1"), QStringLiteral("ar2")}, MainMod::addArCols, {}},
        {QStringLiteral("tblChequeDet"), {QStringLiteral("towords")}, MainMod::addToWordsCol, {}},
    };
    return checks[n - 1];
}

}  // namespace

namespace SchemaUpdates {

bool check(int n, MainMod::SchemaWait wait)
{
    if (n < 1 || n > kChecks)
        return true;
    const Check& c = checkOf(n);
    const QSqlDatabase db = Db::main();
    const bool start = n == 1 && wait == MainMod::SchemaWait::Start;
    for (;;) {
        const std::optional<QStringList> missing = lacking(db, c);
        // A server given up in this work was told already.
        if (!missing && Db::givenUp(Db::kMain))
            return wait != MainMod::SchemaWait::Start;
        // A login that may not make an update waits for one that may: at
        // the start for every update, so that it never reaches a window
        // whose Save needs what is missing. A login whose rights cannot be
        // read goes on to the update, which says why it failed.
        QStringList owners;
        if (start)
            owners = ownersPieces(db, 1);
        else if (missing && !missing->isEmpty() && mayMake(db, c) == false)
            owners = *missing;
        if (!owners.isEmpty()) {
            if (!waitedForOwner(db, owners))
                return false;
            continue;
        }
        if (start && !keyGrantGiven(db))
            return false;
        if (!missing || !missing->isEmpty() || (!c.filled.isEmpty() && leftEmpty(db, c.filled)))
            return c.addition(wait);
        return true;
    }
}

bool markUpdating(const QSqlDatabase& db, QString* error)
{
    return Schema::engineOf(db) != Schema::Engine::PostgreSQL ||
           Db::exec(db, QStringLiteral("SELECT pg_advisory_xact_lock_shared(?)"), {Db::kUpdatingLock}, error);
}

bool anotherDeskUpdating(const QSqlDatabase& db) { return Db::updatingElsewhere(db); }

}  // namespace SchemaUpdates

namespace MainMod {

bool addStatusCol(SchemaWait wait)
{
    return addColumns(QStringLiteral("tblChequeDet"), {QStringLiteral("status")}, {QStringLiteral("status")}, wait);
}

bool addSecCol(SchemaWait wait)
{
    return addColumns(QStringLiteral("tblChequeDet"), {QStringLiteral("sec")}, {QStringLiteral("sec")}, wait);
}

bool addSymbolCols(SchemaWait wait)
{
    return addColumns(QStringLiteral("tblBankSettings"),
                      {QStringLiteral("symbol"), QStringLiteral("curname"), QStringLiteral("block")}, {}, wait);
}

bool addArCols(SchemaWait wait)
{
    return addColumns(QStringLiteral("tblBankSettings"), {QStringLiteral("ar1"), QStringLiteral("ar2")}, {}, wait);
}

bool addToWordsCol(SchemaWait wait)
{
    return addColumns(QStringLiteral("tblChequeDet"), {QStringLiteral("towords")}, {}, wait);
}

bool createAddedTables(SchemaWait wait)
{
    QString error;
    const auto make = [](const QSqlDatabase& db, QString* e, bool* held) -> std::optional<bool> {
        bool created = false;
        for (const QString& name : Schema::tablesAddedByUpdates()) {
            // Looked for under the lock: another desk may have made it.
            if (Schema::hasTable(db, name))
                continue;
            // With the register's owner and rights, in this transaction.
            QSqlError failure;
            bool cut = false;
            if (!Schema::makeTable(db, *Schema::findTable(name), &failure, &cut)) {
                *e = ddlFailure(db, failure, cut, held);
                return std::nullopt;
            }
            created = true;
        }
        return created;
    };
    const Update done = update(make, {}, &error, wait);
    switch (done) {
    case Update::Updated:
        Db::tell(kUpdated);
        break;
    case Update::Failed:
        Db::tell(unreachable(error) ? unreachableMessage(error) : error);
        break;
    case Update::Nothing:
    case Update::GaveUp:
        break;
    }
    return goesOn(done, error, wait);
}

void fillStatus()
{
    QString error;
    update([](const QSqlDatabase&, QString*, bool*) { return std::optional<bool>(true); }, {QStringLiteral("status")},
           &error, SchemaWait::Update);
}

void fillSec()
{
    QString error;
    update([](const QSqlDatabase&, QString*, bool*) { return std::optional<bool>(true); }, {QStringLiteral("sec")},
           &error, SchemaWait::Update);
}

}  // namespace MainMod
