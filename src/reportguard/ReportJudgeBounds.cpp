#include "reportguard/ReportTreeJudge.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "reportguard/ReportLimits.h"
#include "reportguard/ReportPlanJudge.h"
#include "reportguard/ReportQueryCheck.h"
#include "reportguard/ReportScope.h"
#include "reportguard/ReportTree.h"

namespace Reports {

// A text as the server's number inputs read it, blanks about it aside: the
// numeric input's digits, point and exponent (the exponent read by the C
// library, after blanks and with a sign), the floating-point input's
// hexadecimal, infinity and NaN (the C library's too).
bool isEndlessNumber(const QString& number)
{
    static const QRegularExpression endless(QStringLiteral("^[+-]?(inf|infinity|nan(\\(\\w*\\))?)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return endless.match(number.trimmed()).hasMatch();
}

bool withinNumberPlaces(const QString& number)
{
    const QString n = number.trimmed();
    if (isEndlessNumber(n))
        return false;
    // Places of the highest and lowest digit, in the number's own base.
    qint64 highest = 0, lowest = 0;
    double decimalsPerDigit = 1;
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?(\\d*)(?:\\.(\\d*))?(?:[eE]\\s*([+-]?)0*(\\d+))?$"));
    static const QRegularExpression hexadecimal(
        QStringLiteral("^[+-]?0[xX]([0-9a-fA-F]*)(?:\\.([0-9a-fA-F]*))?(?:[pP]([+-]?)0*(\\d+))?$"));
    QRegularExpressionMatch m = decimal.match(n);
    if (!m.hasMatch()) {
        m = hexadecimal.match(n);
        decimalsPerDigit = std::log10(16.0);
    }
    const QString whole = m.captured(1);
    const QString fraction = m.captured(2);
    if (!m.hasMatch() || (whole.isEmpty() && fraction.isEmpty()))
        return true;  // not a number: the engine says what it is
    const QString digits = whole + fraction;
    qsizetype first = 0;
    while (first < digits.size() && digits.at(first) == QLatin1Char('0'))
        ++first;
    if (first == digits.size())
        return true;  // zero, however written
    if (m.captured(4).size() > 6)
        return false;
    const qint64 exponent = (m.captured(3) == QLatin1String("-") ? -1 : 1) * m.captured(4).toLongLong();
    // A hexadecimal number's exponent counts binary places.
    const double exponentDigits = decimalsPerDigit == 1 ? double(exponent) : exponent / 4.0;
    highest = whole.size() - 1 - first;
    lowest = -fraction.size();
    return (highest + exponentDigits) * decimalsPerDigit < kMaxNumberPlaces &&
           (lowest + exponentDigits) * decimalsPerDigit >= -kMaxNumberPlaces;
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
        m->madeText = m->madeText || c.madeText;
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
    m_negated = false;
    if (!child(f, "testexpr", scope, depth, m))
        return false;
    QList<Column> out;
    if (!select(f.value(QLatin1String("subselect")), depth + 1, &scope, &out))
        return false;
    const bool value = type == QLatin1String("EXPR_SUBLINK") && !out.isEmpty();
    m->growth = value ? out.first().measure.growth : 1;
    m->madeText = value && out.first().measure.madeText;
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
        // A number written, or a quoted text that reads as one: the server
        // makes it a number wherever a number may stand (GREATEST, CASE, a
        // UNION's other side, a list), so each is held to a number's places.
        QString number = f.value(QLatin1String("fval")).toObject().value(QLatin1String("fval")).toString();
        if (number.isEmpty())
            number = constantText(f);
        if (!withinNumberPlaces(number))
            return fail(isEndlessNumber(number) ? Reason::NotANumber : Reason::Number, shownNumber(number));
        if (constantText(f).size() > kMaxQueryText)
            return fail(Reason::LongText, QString::number(kMaxQueryText));
        return true;
    }
    if (n.kind == QLatin1String("ParamRef"))
        return onlyFields(f, {"number"});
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
        return ok;
    }
    if (n.kind == QLatin1String("NullTest") || n.kind == QLatin1String("BooleanTest"))
        return onlyFields(f, {"arg", "nulltesttype", "argisrow", "booltesttype"}) &&
               child(f, "arg", scope, depth, m) && (m->growth = 1, m->madeText = false, true);
    if (n.kind == QLatin1String("CaseExpr")) {
        const QString place = m_place;
        m_place = QStringLiteral("CASE");
        const auto whens = [&] {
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
