#include "reportguard/ReportTreeJudge.h"

#include <QJsonArray>

#include <algorithm>

#include "reportguard/ReportLimits.h"

namespace Reports::tree {

// Every place the server writes an expression again, its parser or its
// planner, each beside the server's source it follows: each copy is
// analysed, planned and run again, so each counts where it is written.

// The mechanism: an expression the server writes `times` times over is
// judged with m_copies multiplied, so that every part and subquery in it,
// and every table it reads, counts so often in the query's total.
bool Judge::copies(const QJsonValue& v, double times, const Scope& scope, int depth, Measure* m)
{
    const double copies = m_copies;
    m_copies *= times;
    Measure c;
    const bool ok = expr(v, scope, depth, &c);
    m_copies = copies;
    if (!ok)
        return false;
    c.size *= times;
    c.nested *= times;
    c.copied *= times;
    m->size += c.size;
    m->nested += c.nested;
    m->copied += c.copied;
    m->growth = std::max(m->growth, c.growth);
    m->madeText = m->madeText || c.madeText;
    m->either(c);
    return true;
}

// src/backend/parser/parse_expr.c transformAExprBetween: x BETWEEN a AND b
// is written x >= a AND x <= b, and SYMMETRIC as that OR x >= b AND x <= a:
// its left side twice or four times, its bounds once or twice.
bool Judge::between(const QJsonObject& f, const QJsonArray& bounds, bool symmetric, const Scope& scope, int depth,
                    Measure* m)
{
    if (!copies(f.value(QLatin1String("lexpr")), symmetric ? 4 : 2, scope, depth, m))
        return false;
    for (const QJsonValue& b : bounds)
        if (!copies(b, symmetric ? 2 : 1, scope, depth, m))
            return false;
    m->size += symmetric ? 6 : 2;
    m->growth = 1, m->madeText = false, m->number = Measure::Number::None;
    return true;
}

// src/backend/parser/parse_expr.c transformAExprIn: the constants of an IN
// list make one comparison with an array; every other item a comparison of
// its own with a copy of the left side.
bool Judge::inList(const QJsonObject& f, const QJsonArray& items, const Scope& scope, int depth, Measure* m)
{
    const auto constant = [](QJsonValue v) {
        while (nodeOf(v).kind == QLatin1String("TypeCast"))
            v = nodeOf(v).fields.value(QLatin1String("arg"));
        return nodeOf(v).kind == QLatin1String("A_Const") || nodeOf(v).kind == QLatin1String("ParamRef");
    };
    const qsizetype constants = std::count_if(items.begin(), items.end(), constant);
    const double times = double(items.size() - constants) + (constants > 0 ? 1 : 0);
    if (!copies(f.value(QLatin1String("lexpr")), std::max(1.0, times), scope, depth, m) ||
        !children(items, scope, depth, m, false))
        return false;
    m->size += times;
    m->growth = 1, m->madeText = false, m->number = Measure::Number::None;
    return true;
}

// src/backend/parser/parse_clause.c buildMergedJoinVar: a USING or NATURAL
// column of two sides made one (on a FULL JOIN a COALESCE of both, the
// first that is not NULL).
Measure Judge::usingColumn(const Measure& a, const Measure& b)
{
    Measure m = a;
    m.widen(b);
    m.size = a.size + b.size + 1;
    m.nested = a.nested + b.nested;
    m.copied = a.copied + b.copied;
    return m;
}

// src/backend/optimizer/prep/prepjointree.c pull_up_simple_subquery
// (pullup_replace_vars_callback): a derived table pulled up has each
// reference to its column replaced by the column's expression, the
// subqueries in it included, which are planned again at each.
Measure Judge::referenced(const Measure& column)
{
    Measure m = column;
    m.copied = column.nested;
    return m;
}

// src/backend/parser/parse_target.c ExpandColumnRefStar: "*" and "t.*"
// stand for a reference to each column, which the planner's pull-up
// (above) writes as the column's expression, subqueries and all.
bool Judge::starCopies(const QList<Column>& columns)
{
    for (const Column& c : columns)
        m_total += (c.measure.size + c.measure.nested) * m_copies;
    return m_total <= kMaxQuerySize || fail(Reason::QuerySize, QString::number(kMaxQuerySize));
}

// src/backend/optimizer/plan/subselect.c SS_process_ctes (inline_cte): a
// WITH part's query is written into the place that names it (when named
// once, or NOT MATERIALIZED); counted at each place, its tables and parts.
bool Judge::withPartCopied(const WithFrame& frame, const QString& name, int* tables)
{
    *tables = frame.tables.value(name);
    m_total += frame.sizes.value(name) * m_copies;
    return m_total <= kMaxQuerySize || fail(Reason::QuerySize, QString::number(kMaxQuerySize));
}

}  // namespace Reports::tree
