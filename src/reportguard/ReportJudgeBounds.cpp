#include "reportguard/ReportTreeJudge.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

#include "reportguard/ReportLimits.h"
#include "reportguard/ReportPlanJudge.h"
#include "reportguard/ReportQueryCheck.h"
#include "reportguard/ReportScope.h"
#include "reportguard/ReportTree.h"

namespace Reports {

bool withinNumberPlaces(const QString& number)
{
    static const QRegularExpression written(
        QStringLiteral("^\\s*[+-]?(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?)0*(\\d+))?\\s*$"));
    const QRegularExpressionMatch m = written.match(number);
    const QString whole = m.captured(1);
    const QString fraction = m.captured(2);
    if (!m.hasMatch() || (whole.isEmpty() && fraction.isEmpty()))
        return true;
    const QString digits = whole + fraction;
    qsizetype first = 0;
    while (first < digits.size() && digits.at(first) == QLatin1Char('0'))
        ++first;
    if (first == digits.size())
        return true;  // zero, however written
    if (m.captured(4).size() > 6)
        return false;
    const qint64 exponent = (m.captured(3) == QLatin1String("-") ? -1 : 1) * m.captured(4).toLongLong();
    const qint64 highest = whole.size() - 1 - first + exponent;
    const qint64 lowest = exponent - fraction.size();
    return highest < kMaxNumberPlaces && lowest >= -kMaxNumberPlaces;
}

QString shownNumber(const QString& number)
{
    const QString n = number.trimmed();
    return n.size() > 40 ? n.left(30) + QStringLiteral("...") + n.right(6) : n;
}

namespace tree {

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
    m_total += m->size;
    if (m_total > kMaxQuerySize)
        return fail(Reason::QuerySize, QString::number(kMaxQuerySize));
    return true;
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

bool Judge::children(const QJsonValue& list, const Scope& scope, int depth, Measure* m, bool sum)
{
    for (const QJsonValue& e : list.toArray()) {
        Measure c;
        if (!expr(e, scope, depth, &c))
            return false;
        m->size += c.size;
        m->growth = sum ? m->growth + c.growth : std::max(m->growth, c.growth);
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
    if (type != QLatin1String("EXISTS_SUBLINK") && type != QLatin1String("ANY_SUBLINK") &&
        type != QLatin1String("ALL_SUBLINK") && type != QLatin1String("EXPR_SUBLINK"))
        return part(type);
    const QString op = namesOf(f.value(QLatin1String("operName"))).join(QLatin1Char('.'));
    static const QSet<QString> comparing = {
        QString(), QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
        QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="),
    };
    if (!comparing.contains(op))
        return fail(Reason::Operator, op);
    if (!child(f, "testexpr", scope, depth, m))
        return false;
    QList<Column> out;
    if (!select(f.value(QLatin1String("subselect")), depth + 1, &scope, &out))
        return false;
    m->growth = type == QLatin1String("EXPR_SUBLINK") && !out.isEmpty() ? out.first().measure.growth : 1;
    return true;
}

bool Judge::expr(const QJsonValue& v, const Scope& scope, int depth, Measure* m)
{
    const Node n = nodeOf(v);
    const QJsonObject& f = n.fields;
    *m = Measure();
    if (n.kind == QLatin1String("ColumnRef")) {
        const QStringList names = namesOf(f.value(QLatin1String("fields")));
        if (names.contains(QLatin1String("*")))
            return fail(Reason::WholeRow);
        if (names.size() > 2)
            return fail(Reason::Table, names.mid(0, names.size() - 1).join(QLatin1Char('.')));
        // A table's name alone stands for its whole row.
        if (!column(names, scope, m) && names.size() == 1 && isSource(names.first(), scope))
            return fail(Reason::WholeRow);
        return true;
    }
    if (n.kind == QLatin1String("A_Const")) {
        if (f.contains(QLatin1String("bsval")))
            return fail(Reason::Cast, QStringLiteral("bit"));
        const QString number = f.value(QLatin1String("fval")).toObject().value(QLatin1String("fval")).toString();
        if (!withinNumberPlaces(number))
            return fail(Reason::Number, shownNumber(number));
        if (constantText(f).size() > kMaxQueryText)
            return fail(Reason::LongText, QString::number(kMaxQueryText));
        return true;
    }
    if (n.kind == QLatin1String("ParamRef"))
        return onlyFields(f, {"number"});
    if (n.kind == QLatin1String("A_Expr"))
        return operation(f, scope, depth, m);
    if (n.kind == QLatin1String("BoolExpr"))
        return onlyFields(f, {"boolop", "args"}) && children(f.value(QLatin1String("args")), scope, depth, m, false);
    if (n.kind == QLatin1String("NullTest") || n.kind == QLatin1String("BooleanTest"))
        return onlyFields(f, {"arg", "nulltesttype", "argisrow", "booltesttype"}) &&
               child(f, "arg", scope, depth, m) && (m->growth = 1, true);
    if (n.kind == QLatin1String("CaseExpr")) {
        if (!onlyFields(f, {"arg", "args", "defresult"}) || !child(f, "arg", scope, depth, m))
            return false;
        for (const QJsonValue& w : f.value(QLatin1String("args")).toArray()) {
            const Node when = nodeOf(w);
            if (when.kind != QLatin1String("CaseWhen") || !onlyFields(when.fields, {"expr", "result"}))
                return when.kind != QLatin1String("CaseWhen") ? part(when.kind) : false;
            if (!child(when.fields, "expr", scope, depth, m) || !child(when.fields, "result", scope, depth, m))
                return false;
        }
        return child(f, "defresult", scope, depth, m);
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
    return part(n.kind.isEmpty() ? QStringLiteral("an empty part") : n.kind);
}

// One more table read: within the bounds of its FROM and of the query.
bool Judge::countTables(int* inFrom, int tables)
{
    ++*inFrom;
    m_tables += tables;
    if (*inFrom > kMaxFromTables)
        return fail(Reason::FromTables, QString::number(kMaxFromTables));
    if (m_tables > kMaxTables)
        return fail(Reason::AllTables, QString::number(kMaxTables));
    return true;
}

}  // namespace tree
}  // namespace Reports
