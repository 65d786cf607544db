#pragma once
// The server's plan of a report template's query, judged before anything
// runs: what it reads and what it calls, as the server resolved them.

#include <QDeadlineTimer>
#include <QJsonValue>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include "reportguard/ReportRefusal.h"

namespace Reports {

class CompanyScope;

// The largest plan the server gives for judging: constants are worked out
// while planning and can be of any size.
constexpr int kMaxPlanBytes = 2 * 1024 * 1024;

// The temporary function that gives the plan of the prepared statement, and
// its drop; the company's scope makes and drops it with its views.
QString planFunctionStatement();
QString dropPlanFunctionStatement();
// The domain each cast to numeric without places goes through on the server
// (kNumberDomain), and its drop.
QString numberDomainStatement();
QString dropNumberDomainStatement();

// On the server the query is planned with the reading's own `values` (the
// plan judged is the plan run: a value that would fold a part away under a
// null shows that part's joins and calls) and `last` for the one after them
// (the rows' limit of limitedQuery, which the reading gives too), and the
// relations of
// that plan, as the server resolved every name and view, must be the reads
// the company's views make. Nothing runs.
// The plan is made first to count the steps that keep rows in memory (a
// sort, a window, a grouping, a set operation...; `extraSteps` more that the
// reading wraps around the query), then again under the memory each step may
// hold of the reading's budget until its count fits its share; `workMemKb`
// gives that share for the reading. That last plan is the one judged and run.
bool checkServerPlan(const QSqlDatabase& db, const QString& sql, const QVariantList& values, qint64 last, const CompanyScope& scope,
                     const QDeadlineTimer& deadline, int extraSteps, qint64* workMemKb, Refusal* error);

// How many times a plan is made, each under the share its last one allows,
// before a plan whose steps keep growing is refused.
constexpr int kMaxPlanRounds = 4;

// The steps of a plan (the server's EXPLAIN in JSON) that may each hold up to
// work_mem: sorts, windows, groupings, hashes, materialized and memoized
// rows, set operations, the rows of a WITH part, bitmaps, an incremental sort
// as two, and each DISTINCT aggregate's own sort wherever its step shows it.
int memorySteps(const QJsonValue& plan);

// What each step may hold of the reading's budget for `steps` steps, in kB;
// 0 when even the least would pass it.
qint64 stepMemoryKb(int steps);

}  // namespace Reports
