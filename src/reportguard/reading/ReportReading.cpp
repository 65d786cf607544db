#include "reportguard/reading/ReportReading.h"

#include <QDeadlineTimer>
#include <QSqlField>
#include <QVarLengthArray>

#include <optional>

#include "data/Db.h"
#include "data/Globals.h"
#include "data/SchemaCatalogue.h"
#include "reportguard/reading/QueryStop.h"
#include "reportguard/plan/ReportPlan.h"
#include "reportguard/plan/ReportPlanJudge.h"
#include "reportguard/ReportScope.h"
#include "reportguard/reading/ReportSqlite.h"
#include "reportguard/judge/ReportTree.h"

namespace Reports {

namespace {

QueryLimits& limits()
{
    static QueryLimits l;
    return l;
}

// The marker of the server's refusal of a result past the byte limit.


// The server counts a row's text in UTF-8, where a character may take three
// bytes that goes to the desk in two and a number its every digit: its bound
// on the rows' bytes (sentStatement) is a backstop some times the reading's
// own, which counts each value as the desk holds it (bytesOf).
constexpr qint64 kServerCountTimes = 4;

// The server's own refusals of a value it cannot hold: out of memory, a
// program limit, an allocation past its largest (a doubled text, say).
bool serverTooLarge(const QString& error)
{
    return error.contains(QLatin1String("(53200)")) || error.contains(QLatin1String("(54000)")) ||
           error.contains(QLatin1String("memory alloc request size"));
}

// A text value is as long as it is written (a quoted text of the query).
qint64 textLength(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString().size();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray().size();
    return 0;
}

// A value as the desk will hold it: its own cost, and a text's characters
// as they are sent.
qint64 bytesOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        return kValueBytes + v.toString().size() * qint64(sizeof(QChar));
    case QMetaType::QByteArray:
        return kValueBytes + v.toByteArray().size();
    default:
        return kValueBytes;
    }
}

}  // namespace

QueryLimits queryLimits() { return limits(); }
void setQueryLimits(const QueryLimits& l) { limits() = l; }

bool readLimited(const QSqlDatabase& db, const QString& sql, const QVariantList& params, QList<QSqlRecord>* rows,
                 Refusal* error, QueryStop* stop)
{
    rows->clear();
    RowList list(rows);
    if (readLimited(db, sql, params, list, error, stop))
        return true;
    rows->clear();
    return false;
}

bool readLimited(const QSqlDatabase& db, const QString& sql, const QVariantList& params, RowSink& sink,
                 Refusal* error, QueryStop* stop)
{
    const QueryLimits l = limits();
    auto fail = [&](const Refusal& why) {
        if (error)
            *error = why;
        return false;
    };
    const bool server = Schema::engineOf(db) == Schema::Engine::PostgreSQL;
    // However it was checked before: the tree of the query is judged before
    // any engine sees it, and on the server the engine is sent the text of
    // the judged tree, with the values in the order that text takes them.
    JudgedQuery tree;
    Refusal shape;
    if (!judgeTree(sql, server ? Grammar::PostgreSQL : Grammar::SQLite, &tree, &shape))
        return fail(shape);
    // Each value counts as a quoted text of its length does, before
    // anything runs; one that makes a LIKE pattern within the pattern's bound.
    // A value that reads as a number is held to a number's places wherever
    // the query puts it: the server makes a number of a value by its place.
    for (int i = 0; i < params.size(); ++i) {
        if (textLength(params.at(i)) > kMaxQueryText)
            return fail(refused(Reason::LongValue, QString::number(i + 1)));
        if (!withinNumberPlaces(params.at(i).toString()))
            return fail(refused(isEndlessNumber(params.at(i).toString()) ? Reason::NotANumberValue : Reason::NumberValue,
                                QString::number(i + 1)));
    }
    for (const PatternParts& p : tree.patterns) {
        qint64 bytes = p.bytes;
        for (int i : p.values)
            bytes += params.value(i).toString().toUtf8().size();
        if (bytes > kMaxServerPatternBytes)
            return fail(refused(Reason::Pattern, QString::number(kMaxServerPatternBytes)));
    }
    QVariantList values;
    for (int i : tree.values)
        values << params.value(i);
    QString why;
    // Every statement of the reading runs within its deadline, from the
    // views' first on.
    QueryStop own;
    QueryStop* stopper = stop ? stop : &own;
    const QDeadlineTimer deadline(std::chrono::milliseconds(l.milliseconds));
    // A failure after a stop or past the deadline is told as such; a wait
    // on another session's lock as that, whenever it ended.
    auto failStopped = [&](const Refusal& why) {
        if (stopper->requested())
            return fail(refused(Reason::Stopped));
        if (deadline.hasExpired() && why.reason != Reason::Locked)
            return fail(refused(Reason::TooLong, QString::number(l.milliseconds / 1000.0)));
        return fail(why);
    };
    // A stop lets the connection go: the server ends the work of a client it
    // finds gone.
    if (server && !watchClient(db, &why))
        return fail(refused(Reason::Database, why));
    // On the server with the function that gives the plan (it takes numbers
    // only and plans the one statement the check prepared), and the domain
    // that bounds a cast to numeric.
    std::optional<CompanyScope> scoped;
    {
        stopper->arm(db);
        const Watchdog watchdog(stopper, deadline);
        scoped.emplace(db, gCompKey, deadline, QStringList{planFunctionStatement(), numberDomainStatement()},
                       QStringList{dropPlanFunctionStatement(), dropNumberDomainStatement()});
        stopper->disarm();
    }
    const CompanyScope& scope = *scoped;
    if (!scope.failure().isNone())
        return failStopped(scope.failure());
    // Planning may take long too (a call on constants is made then): the
    // time limit and Stop hold for it as for the reading.
    qint64 workMemKb = kStepMemoryMaxKb;
    if (server) {
        stopper->arm(db);
        bool planned = false;
        Refusal judged;
        {
            const Watchdog watchdog(stopper, deadline);
            // (The reading's bound on bytes sums them in a window of its own.)
            // The text as the reading runs it (limitedQuery), with the rows' limit the reading gives.
            planned = checkServerPlan(db, limitedQuery(tree.text), values, qint64(l.rows) + 1, scope,
                                      deadline, 1, &workMemKb, &judged);
        }
        stopper->disarm();
        // A subquery the server would hash is told as the template wrote it.
        if (judged.reason == Reason::HashedSubquery)
            judged = refused(tree.hashableElsewhere || tree.hashable.isEmpty() ? Reason::HashedSubqueryJoin
                                                                               : Reason::HashedSubquery,
                             tree.hashable.isEmpty() ? QStringLiteral("... (SELECT ...)") : tree.hashable.join(QLatin1String("; ")));
        if (!planned)
            return failStopped(judged);
    }
    // Its own read-only transaction, always rolled back: on the server a
    // setting the query might change for the session goes with it.
    Db::Transaction tx(db, Db::Transaction::Mode::ReadOnly);
    if (!tx.ok())
        return fail(refused(Reason::Database, tx.error()));
    if (server && !asReportReading(db, scope, deadline, workMemKb, &why))
        return failStopped(refused(Reason::Database, why));
    QString readError;
    Refusal refusal;
    qint64 bytes = 0;
    bool tooMany = false;
    bool tooLarge = false;
    bool valueTooLarge = false;
    bool outOfMemory = false;
    bool pastAddressSpace = false;
    {
        // The guards end before the transaction does: its end is never
        // interrupted or judged.
        const SqliteGuard guard(db, scope.alias);
        if (!guard.failure.isEmpty())
            return fail(refused(Reason::Database, guard.failure));
        stopper->arm(db);
        const Watchdog watchdog(stopper, deadline);
        if (!server) {
            const SqliteRead read = readSqlite(Db::sqliteHandle(db), tree.text, values, l, sink,
                                               tree.judged ? &tree.dateMade : nullptr);
            readError = read.error;
            tooMany = read.tooMany;
            tooLarge = read.tooLarge;
            valueTooLarge = read.valueTooLarge;
            // The engine's own bound on the reading, else the process's:
            // an allocation the system refused.
            outOfMemory = guard.pastMemory();
            pastAddressSpace = read.outOfMemory && !outOfMemory;
        } else {
            Db::Stream q(db, sentStatement(tree.text), QVariantList(values) << qint64(l.rows) + 1 << kServerCountTimes * l.bytes);
            // The column's type and scale go with the values.
            const int columns = q.columnCount() - 1;
            QSqlRecord shape;
            for (int c = 0; c < columns; ++c)
                shape.append(q.column(c));
            sink.columns(shape);
            QVarLengthArray<QVariant, 16> row(qMax(columns, 0));
            int count = 0;
            while (!tooLarge && q.next()) {
                if (count++ >= l.rows) {
                    tooMany = true;
                    break;
                }
                for (int c = 0; c < columns; ++c) {
                    row[c] = q.value(c);
                    bytes += bytesOf(row[c]);
                }
                tooLarge = bytes > l.bytes || !sink.row(row.data());
            }
            readError = q.error();
            tooLarge = tooLarge || readError.contains(QLatin1String(kSentTooLarge)) || serverTooLarge(readError);
            q.close();
        }
        refusal = guard.refusal();
        stopper->disarm();
    }
    if (tooMany)
        return fail(refused(Reason::TooMany, QString::number(l.rows)));
    if (tooLarge)
        return fail(refused(Reason::TooLarge, QString::number(l.bytes)));
    if (valueTooLarge)
        return fail(refused(Reason::ValueTooLarge, QString::number(kMaxValueBytes)));
    if (outOfMemory)
        return fail(refused(Reason::Memory, QString::number(kSqliteReadingHardMb)));
    if (pastAddressSpace)
        return fail(refused(Reason::ReadingMemory));
    if (!refusal.isNone())
        return fail(refusal);
    if (!readError.isEmpty())
        return failStopped(fromDatabase(readError));
    return true;
}

}  // namespace Reports
