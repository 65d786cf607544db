#pragma once
// The server's plan of a report template's query, judged before anything
// runs: what it reads and what it calls, as the server resolved them.

#include <QSqlDatabase>
#include <QString>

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

// On the server the query is planned (a generic plan, so no value given at
// run time can reach a relation the plan did not show) and the relations of
// that plan, as the server resolved every name and view, must be the reads
// the company's views make. Nothing runs.
bool checkServerPlan(const QSqlDatabase& db, const QString& sql, int params, const CompanyScope& scope,
                     qint64 milliseconds, Refusal* error);

}  // namespace Reports
