#include "reportguard/judge/ReportTreeJudge.h"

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
    m->size += c.size;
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
    Measure left{0, 0}, right{0, 0};
    if (!copies(f.value(QLatin1String("lexpr")), std::max(1.0, times), scope, depth, &left) ||
        !children(items, scope, depth, &right, false))
        return false;
    m->addParts(left);
    m->addParts(right);
    // x IN (y) is the parser's x = y (below, the equalities).
    if (items.size() == 1 && namesOf(f.value(QLatin1String("name"))).join(QLatin1Char('.')) == QLatin1String("="))
        equality(left, right);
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
    return m;
}

// The copies the planner makes of one level into another are none: the
// text sent plans every derived table and set operation as written (OFFSET
// 0) and every WITH part once (MATERIALIZED), so it pulls no derived table
// up (src/backend/optimizer/prep/prepjointree.c is_simple_subquery,
// is_simple_union_all), pushes no condition into a set operation's arms
// (src/backend/optimizer/path/allpaths.c subquery_push_qual stops at a
// LIMIT or OFFSET), and writes no WITH part into the places that name it
// (src/backend/optimizer/plan/subselect.c SS_process_ctes). A reference to
// a derived column is a name, and its level's own bound holds it.

// src/backend/parser/parse_target.c ExpandColumnRefStar: "*" and "t.*"
// stand for a reference to each column.
bool Judge::starCopies(const QList<Column>& columns)
{
    m_total += double(columns.size()) * m_copies;
    return m_total <= kMaxQuerySize || fail(Reason::QuerySize, QString::number(kMaxQuerySize));
}

bool Judge::counted(const Measure& m, double times)
{
    m_total += m.size * m_copies * times;
    if (m_total > kMaxQuerySize)
        return fail(Reason::QuerySize, QString::number(kMaxQuerySize));
    return true;
}

// The arms of one set operation: a bracketed group's own and a SELECT one.
// An arm that reads a set operation of its own through a derived table or
// WITH part is a level of its own, bounded by the levels (kMaxLevels).
bool Judge::setOperationArms(double left, double right, double* arms)
{
    *arms = std::max(1.0, left) + std::max(1.0, right);
    return *arms <= kMaxSetArms || fail(Reason::SetArms, QString::number(kMaxSetArms));
}

// src/backend/optimizer/prep/prepjointree.c pull_up_sublinks and
// subselect.c convert_ANY_sublink_to_join: x IN (SELECT c ...) in WHERE or
// ON becomes a semi join on x = c: the condition is an equality (below). A
// plain SELECT there is pulled up into the level (its nodes counted with
// the level's, Level::joined); a set operation is planned as written.
void Judge::inJoined(const Measure& tested, const Measure& column, const QString& op, Measure*)
{
    if (op.isEmpty() || op == QLatin1String("="))
        equality(tested, column);
}

// src/backend/optimizer/path/equivclass.c: each side of an equality of WHERE
// or ON is a member of an equivalence class, and the planner derives an
// equality of members (generate_base_implied_equalities_const, and
// create_join_clause for each pair it joins by, kept in ec_derives), each
// written anew with copies of both sides (initsplan.c
// process_implied_equality, build_implied_join_equality). A class has at
// most as many members as the query has equalities and a member is paired
// with each other at most once: each side counts once more for each
// equality of the query. src/backend/optimizer/plan/planner.c
// subquery_planner ("HAVING clauses without aggregates moved to WHERE"): an
// equality of HAVING is one of WHERE's, so it counts as they do (one with an
// aggregate counts so too, crudely).
void Judge::equality(const Measure& left, const Measure& right)
{
    if (m_place != QLatin1String("WHERE") && m_place != QLatin1String("ON") && m_place != QLatin1String("HAVING"))
        return;
    m_equalities += m_copies;
    for (const Measure* side : {&left, &right})
        m_equalSides += side->size * m_copies;
}

bool Judge::impliedEqualities()
{
    m_total += m_equalSides * m_equalities;
    return m_total <= kMaxQuerySize || fail(Reason::QuerySize, QString::number(kMaxQuerySize));
}

// src/backend/optimizer/path/pathkeys.c make_pathkeys_for_sortclauses
// (equivclass.c get_eclass_for_sort_expr): a sort, grouping or DISTINCT key
// that names a result column by its place (ORDER BY 1), or plain DISTINCT,
// is the column's own expression, not a copy of it; written into each arm
// by add_child_rel_equivalences, as the column is counted already where it
// stands (counted, above). Planning such a key over a union costs the
// server less than the column's count, measured.

// src/backend/optimizer/plan/planagg.c preprocess_minmax_aggregates and
// build_minmax_path: a SELECT whose aggregates are all min and max, over one
// table or flattened UNION ALL and not grouped, is copied whole for each
// aggregate (copyObject(root->parse)) and the copy planned, each of its
// conditions written into every arm again. The copy is planned as a query of
// its own (query_planner: each arm a subquery planned anew, the conditions
// pushed into it): measured, planning a copy takes the server as much again
// as writing it, so each copy counts twice.
constexpr double kMinMaxCopyWeight = 2;
bool Judge::minMaxCopies(const QJsonObject& f, double before)
{
    const QJsonArray from = f.value(QLatin1String("fromClause")).toArray();
    if (m_minMax == 0 || from.size() != 1 || nodeOf(from.first()).kind == QLatin1String("JoinExpr") ||
        f.contains(QLatin1String("groupClause")))
        return true;
    m_total += (m_total - before) * m_minMax * kMinMaxCopyWeight;
    return m_total <= kMaxQuerySize || fail(Reason::QuerySize, QString::number(kMaxQuerySize));
}


}  // namespace Reports::tree
