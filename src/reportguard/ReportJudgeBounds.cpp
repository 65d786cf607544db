#include "reportguard/ReportTreeJudge.h"

#include <QJsonArray>

#include <algorithm>

#include "reportguard/ReportLimits.h"
#include "reportguard/ReportQueryCheck.h"

namespace Reports::tree {

// Each expression measured: nesting, size and growth within bounds.

// One expression: measured, and bounded on its own and in the query's total.
bool Judge::measured(const QJsonValue& v, const Scope& scope, int depth, Measure* m)
{
    if (!expr(v, scope, depth, m))
        return false;
    if (m->size > kMaxExpressionSize)
        return fail(Reason::ExpressionSize, QString::number(kMaxExpressionSize));
    if (m->growth > kMaxValueGrowth)
        return fail(Reason::Growth, QString::number(kMaxValueGrowth));
    return counted(*m, 1);
}

bool Judge::measuredList(const QJsonValue& list, const Scope& scope, int depth)
{
    for (const QJsonValue& e : list.toArray()) {
        Measure m;
        if (!measured(e, scope, depth, &m))
            return false;
    }
    return true;
}

// One more table read: within the bounds of its FROM and of the query.
bool Judge::countTables(int* inFrom, int tables)
{
    ++*inFrom;
    m_tables += int(std::min(tables * m_copies, double(kMaxTables + 1)));
    if (*inFrom > kMaxFromTables)
        return fail(Reason::FromTables, QString::number(kMaxFromTables));
    if (m_tables > kMaxTables)
        return fail(Reason::AllTables, QString::number(kMaxTables));
    return true;
}

}  // namespace Reports::tree
