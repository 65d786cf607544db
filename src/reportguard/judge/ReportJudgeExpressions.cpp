#include "reportguard/judge/ReportTreeJudge.h"

#include <QJsonArray>

#include <algorithm>

#include "reportguard/judge/ReportTreeForms.h"

namespace Reports::tree {

// An expression judged by its kind of node: each kind to its own judge, and
// the measures of its operands brought together.

bool Judge::children(const QJsonValue& list, const Scope& scope, int depth, Measure* m, bool sum)
{
    for (const QJsonValue& e : list.toArray()) {
        Measure c;
        if (!expr(e, scope, depth, &c))
            return false;
        m->size += c.size;
        m->growth = sum ? m->growth + c.growth : std::max(m->growth, c.growth);
        m->madeText = m->madeText || c.madeText;
        m->either(c);
    }
    return true;
}

bool Judge::child(const QJsonObject& f, const char* field, const Scope& scope, int depth, Measure* m, bool sum)
{
    if (!f.contains(QLatin1String(field)))
        return true;
    return children(QJsonArray{f.value(QLatin1String(field))}, scope, depth, m, sum);
}

bool Judge::sublink(const QJsonObject& f, const Scope& scope, int depth, Measure* m)
{
    if (!onlyFields(f, {"subLinkType", "testexpr", "operName", "subselect"}))
        return false;
    const QString type = f.value(QLatin1String("subLinkType")).toString();
    if (type == QLatin1String("ARRAY_SUBLINK"))
        return fail(Reason::Call, QStringLiteral("array"));
    if (!takesForm(m_grammar, QStringLiteral("SubLink:") + type))
        return part(type);
    // A comparison with the subquery's rows: an operator the list takes that compares.
    const QString op = namesOf(f.value(QLatin1String("operName"))).join(QLatin1Char('.'));
    static const QSet<QString> comparing = {
        QString(), QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
        QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="),
    };
    if (!comparing.contains(op) || (!op.isEmpty() && !takesForm(m_grammar, QStringLiteral("A_Expr:") + op)))
        return fail(Reason::Operator, op);
    // EXISTS, IN and ANY stand for a join (a semi or anti join) only as a
    // condition of WHERE or ON that NOT, OR and CASE stand apart from;
    // elsewhere, and NOT IN or ALL anywhere, the server may compare by
    // hashing the subquery's rows, which it holds whole in memory.
    const bool exists = type == QLatin1String("EXISTS_SUBLINK");
    const bool any = type == QLatin1String("ANY_SUBLINK");
    const bool condition = m_place == QLatin1String("WHERE") || m_place == QLatin1String("ON");
    if ((exists || any || type == QLatin1String("ALL_SUBLINK")) && !(condition && (exists || (any && !m_negated)))) {
        const QString no = m_negated ? QStringLiteral("NOT ") : QString();
        const QString form = exists ? no + QStringLiteral("EXISTS")
                             : any && op.isEmpty() ? no + QStringLiteral("IN")
                                                   : no + op + (any ? QStringLiteral(" ANY") : QStringLiteral(" ALL"));
        hashable << QStringLiteral("%1 ... %2 (SELECT ...)").arg(m_place, form);
        hashableElsewhere = hashableElsewhere || !condition;
    }
    const bool joined = any && !m_negated;
    m_negated = false;
    // src/backend/optimizer/plan/subselect.c convert_ANY_sublink_to_join and
    // convert_EXISTS_sublink_to_join: such a subquery becomes a join of the
    // level it stands in, its nodes among that level's.
    const bool pulledUp = condition && (exists || joined);
    Measure tested{0, 0};
    if (!child(f, "testexpr", scope, depth, &tested))
        return false;
    m->addParts(tested);
    QList<Column> out;
    m_joinNext = pulledUp;
    if (!select(f.value(QLatin1String("subselect")), depth + 1, &scope, &out))
        return false;
    if (joined && !out.isEmpty())
        inJoined(tested, out.first().measure, op, m);
    const bool value = type == QLatin1String("EXPR_SUBLINK") && !out.isEmpty();
    if (value)
        m_subqueryNames.insert(f.value(QLatin1String("location")).toInt(), out.first().name);
    m->growth = value ? out.first().measure.growth : 1;
    m->madeText = value && out.first().measure.madeText;
    // A subquery's value is its column's number, however the subquery made it.
    m->number = Measure::Number::None;
    if (value)
        m->either(out.first().measure);
    return true;
}

bool Judge::expr(const QJsonValue& v, const Scope& scope, int depth, Measure* m)
{
    const Node n = nodeOf(v);
    const QJsonObject& f = n.fields;
    *m = Measure();
    addBytes(printedBytes(n));
    // The kinds refused by what they would do, then every kind not on the list.
    if (n.kind == QLatin1String("A_Indirection")) {
        // (x).name calls the function "name" on x.
        for (const QJsonValue& i : f.value(QLatin1String("indirection")).toArray())
            if (nodeOf(i).kind == QLatin1String("String"))
                return fail(Reason::Call, stringOf(i));
            else if (nodeOf(i).kind == QLatin1String("A_Star"))
                return fail(Reason::WholeRow);
        return part(QStringLiteral("A_Indices"));
    }
    if (n.kind == QLatin1String("A_ArrayExpr"))
        return fail(Reason::Call, QStringLiteral("array"));
    if (n.kind == QLatin1String("RowExpr"))
        return fail(Reason::Call, QStringLiteral("row"));
    if (n.kind.isEmpty() || !takesForm(m_grammar, n.kind))
        return part(n.kind.isEmpty() ? QStringLiteral("an empty part") : n.kind);
    if (n.kind == QLatin1String("ColumnRef")) {
        const QStringList names = namesOf(f.value(QLatin1String("fields")));
        if (names.contains(QLatin1String("*")))
            return fail(Reason::WholeRow);
        if (names.size() > 2)
            return fail(Reason::Table, names.mid(0, names.size() - 1).join(QLatin1Char('.')));
        return column(names, scope, m);
    }
    if (n.kind == QLatin1String("A_Const"))
        return constant(f, m);
    if (n.kind == QLatin1String("ParamRef")) {
        // A value is held to a number's places when the reading takes it.
        m->number = Measure::Number::Exact;
        m->whole = m->places = kMaxNumberPlaces;
        return onlyFields(f, {"number"});
    }
    if (n.kind == QLatin1String("A_Expr"))
        return operation(f, scope, depth, m);
    if (n.kind == QLatin1String("BoolExpr")) {
        const QString op = f.value(QLatin1String("boolop")).toString();
        const QJsonArray args = f.value(QLatin1String("args")).toArray();
        const QString place = m_place;
        if (op == QLatin1String("OR_EXPR"))
            m_place = QStringLiteral("OR");
        else if (op == QLatin1String("NOT_EXPR") && args.size() == 1 && nodeOf(args.first()).kind == QLatin1String("SubLink"))
            m_negated = true;
        else if (op == QLatin1String("NOT_EXPR"))
            m_place = QStringLiteral("NOT");
        const bool ok = onlyFields(f, {"boolop", "args"}) && children(args, scope, depth, m, false);
        m_place = place;
        m_negated = false;
        m->madeText = false;
        m->number = Measure::Number::None;
        return ok;
    }
    if (n.kind == QLatin1String("NullTest") || n.kind == QLatin1String("BooleanTest"))
        return onlyFields(f, {"arg", "nulltesttype", "argisrow", "booltesttype"}) &&
               child(f, "arg", scope, depth, m) &&
               (m->growth = 1, m->madeText = false, m->number = Measure::Number::None, true);
    if (n.kind == QLatin1String("CaseExpr")) {
        const QString place = m_place;
        m_place = QStringLiteral("CASE");
        // A CASE gives one of its results: its operand and conditions count
        // only their parts (the server evaluates the operand once).
        const auto whens = [&] {
            Measure tested{0, 0};
            if (!onlyFields(f, {"arg", "args", "defresult"}) || !child(f, "arg", scope, depth, &tested))
                return false;
            for (const QJsonValue& w : f.value(QLatin1String("args")).toArray()) {
                const Node when = nodeOf(w);
                if (when.kind != QLatin1String("CaseWhen") || !onlyFields(when.fields, {"expr", "result"}))
                    return when.kind != QLatin1String("CaseWhen") ? part(when.kind) : false;
                if (!child(when.fields, "expr", scope, depth, &tested) ||
                    !child(when.fields, "result", scope, depth, m))
                    return false;
            }
            m->addParts(tested);
            return child(f, "defresult", scope, depth, m);
        };
        const bool ok = whens();
        m_place = place;
        return ok;
    }
    if (n.kind == QLatin1String("CoalesceExpr"))
        return onlyFields(f, {"args"}) && children(f.value(QLatin1String("args")), scope, depth, m, false);
    if (n.kind == QLatin1String("MinMaxExpr"))
        return onlyFields(f, {"op", "args"}) && children(f.value(QLatin1String("args")), scope, depth, m, false);
    if (n.kind == QLatin1String("SubLink"))
        return sublink(f, scope, depth, m);
    if (n.kind == QLatin1String("FuncCall"))
        return call(f, scope, depth, m);
    if (n.kind == QLatin1String("TypeCast"))
        return cast(f, scope, depth, m);
    if (n.kind == QLatin1String("SQLValueFunction"))
        return valueFunction(f);
    return part(n.kind);
}

}  // namespace Reports::tree
