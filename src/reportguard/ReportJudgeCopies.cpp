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
    m->addArms(c);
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
        m_total += (c.measure.size + c.measure.nested) * m_copies * (1 + c.measure.armCopies());
    return m_total <= kMaxQuerySize || fail(Reason::QuerySize, QString::number(kMaxQuerySize));
}

// src/backend/optimizer/plan/subselect.c SS_process_ctes (inline_cte): a
// WITH part's query is written into the place that names it (when named
// once, or NOT MATERIALIZED); counted at each place, its tables and parts.
bool Judge::withPartCopied(const WithFrame& frame, const QString& name, int* tables)
{
    *tables = frame.tables.value(name);
    m_total += frame.sizes.value(name) * m_copies;
    // Its equalities too, pulled up with it (equality, below).
    m_equalities += frame.equalities.value(name) * m_copies;
    m_equalSides += frame.equalSides.value(name) * m_copies;
    return m_total <= kMaxQuerySize || fail(Reason::QuerySize, QString::number(kMaxQuerySize));
}

// The planner's copies by the set operations a value names (Measure::arms).
//
// src/backend/optimizer/prep/prepjointree.c pull_up_simple_union_all (and
// is_simple_union_all, bracketed groups too): a derived table or WITH part
// that is a UNION ALL of simple arms becomes one append relation, each arm a
// child of it, nested ones flattened into it; src/backend/optimizer/path/
// allpaths.c set_append_rel_size then writes each restriction and join
// condition on it into every child (apply_child_basequals,
// adjust_appendrel_attrs), and equivclass.c add_child_rel_equivalences each
// sort, grouping and window key and each side of an equality. Any other set
// operation is planned as a subquery (set_subquery_pathlist), and a
// condition on it is pushed into each arm (subquery_push_qual). So every
// expression naming such a column counts once where it stands and once for
// each arm.
bool Judge::counted(const Measure& m, double times)
{
    m_total += (m.size + m.copied) * m_copies * times * (1 + m.armCopies());
    if (m_total > kMaxQuerySize)
        return fail(Reason::QuerySize, QString::number(kMaxQuerySize));
    return true;
}

// The arms of one set operation: a bracketed group's own, a SELECT one and
// the arms of the set operations its columns name (pulled up into it, each
// a child of its own that the condition is written into again), which makes
// the product through nested set operations. Bounded: each is a factor of
// every condition above.
bool Judge::setOperationArms(const QList<Column>& left, const QList<Column>& right, double* arms)
{
    const auto armsOf = [](const QList<Column>& arm) {
        double inner = 0;
        for (const Column& c : arm) {
            if (c.measure.leaves > 0)
                return c.measure.leaves;
            inner = std::max(inner, c.measure.armCopies());
        }
        return 1 + inner;
    };
    *arms = armsOf(left) + armsOf(right);
    return *arms <= kMaxSetArms || fail(Reason::SetArms, QString::number(kMaxSetArms));
}

// Each place a set operation is read is an append relation of its own: a
// join of a WITH part with itself writes a condition into the arms of both.
void Judge::placeArms(QList<Column>* columns, bool again)
{
    const int own = ++m_armKeys;
    QHash<int, int> keys;
    for (Column& c : *columns) {
        Measure& m = c.measure;
        if (m.leaves > 0) {
            m.arms = {{own, m.leaves}};
            m.leaves = 0;
        } else if (again) {
            QHash<int, double> placed;
            for (auto it = m.arms.begin(); it != m.arms.end(); ++it) {
                if (!keys.contains(it.key()))
                    keys.insert(it.key(), ++m_armKeys);
                placed.insert(keys.value(it.key()), it.value());
            }
            m.arms = placed;
        }
    }
}

// src/backend/optimizer/prep/prepjointree.c pull_up_sublinks and
// subselect.c convert_ANY_sublink_to_join: x IN (SELECT c ...) in WHERE or
// ON becomes a semi join on x = c, its subquery pulled up like a derived
// table: the condition is an equality (below), written into each arm of
// the set operations c comes of.
void Judge::inJoined(const Measure& tested, const Measure& column, const QString& op, Measure* m)
{
    m->copied += (tested.size + tested.copied) * std::max(column.leaves, column.armCopies());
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
        m_equalSides += (side->size + side->copied) * m_copies * (1 + side->armCopies());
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
