#include "reportguard/ReportTreeJudge.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "data/SchemaCatalogue.h"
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

namespace {

// The digits a number written has before and after its decimal point, as
// the server's numeric input makes it (1e5 has six before, 1.50 two after).
// False for a text that is no number in digits.
bool figuresOf(const QString& number, int* whole, int* places)
{
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?(\\d*)(?:\\.(\\d*))?(?:[eE]\\s*([+-]?\\d{1,6}))?$"));
    const QRegularExpressionMatch m = decimal.match(number.trimmed());
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return false;
    const int exponent = m.captured(3).toInt();
    *whole = std::max<int>(1, int(m.captured(1).size()) + exponent);
    *places = std::max<int>(0, int(m.captured(2).size()) - exponent);
    return true;
}

void exact(Measure* m, int whole, int places)
{
    m->number = Measure::Number::Exact;
    m->whole = whole;
    m->places = places;
}

// The digits a whole number's type holds (bigint's, a column's integer's).
constexpr int kWholeDigits = 19;
constexpr int kIntegerDigits = 10;
// What a sum's rows may add before its point.
constexpr int kSumDigits = 12;

// The most places the server's numeric division gives (its scale of a
// quotient): 16 significant digits after the quotient's first, which lies,
// in groups of four digits, at most as far below the point as the
// dividend's smallest first digit (by its places) and the divisor's largest
// (by its whole digits) put it.
int divisionPlaces(int dividendPlaces, int divisorWhole)
{
    const int groupsBelow = (dividendPlaces + 3) / 4 + std::max(0, divisorWhole - 1) / 4 + 1;
    return 16 + 4 * groupsBelow;
}

}  // namespace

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

bool Judge::counted(const Measure& m, double times)
{
    // Written once where it stands, and again into each arm of a set
    // operation whose column it names.
    m_total += (m.size + m.copied) * m_copies * times * (1 + m.armCopies());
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
        m->nested += c.nested;
        m->copied += c.copied;
        m->growth = sum ? m->growth + c.growth : std::max(m->growth, c.growth);
        m->madeText = m->madeText || c.madeText;
        m->either(c);
        m->addArms(c);
    }
    return true;
}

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
    const bool joined = any && !m_negated;
    m_negated = false;
    Measure tested{0, 0};
    if (!child(f, "testexpr", scope, depth, &tested))
        return false;
    m->addParts(tested);
    QList<Column> out;
    const double total = m_total;
    if (!select(f.value(QLatin1String("subselect")), depth + 1, &scope, &out))
        return false;
    if (joined && !out.isEmpty()) {
        // x IN (SELECT ...) made a join: x = the column, an equality whose
        // sides the planner may pair, and written into each arm of the set
        // operations the column comes of (prepjointree.c
        // pull_up_sublinks, subselect.c convert_ANY_sublink_to_join).
        const Measure& column = out.first().measure;
        m->copied += (tested.size + tested.copied) * std::max(column.leaves, column.armCopies());
        if (op.isEmpty() || op == QLatin1String("="))
            equality(tested, column);
    }
    // The subquery's parts, each copy's: a derived column that holds it
    // copies them into each place that names it.
    m->nested += (m_total - total) / m_copies;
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
    if (n.kind == QLatin1String("ColumnRef")) {
        const QStringList names = namesOf(f.value(QLatin1String("fields")));
        if (names.contains(QLatin1String("*")))
            return fail(Reason::WholeRow);
        if (names.size() > 2)
            return fail(Reason::Table, names.mid(0, names.size() - 1).join(QLatin1Char('.')));
        return column(names, scope, m);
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
        // A whole number is its type's; a number with a point or exponent,
        // or a quoted text read as one, is as long as it is written.
        if (f.contains(QLatin1String("ival"))) {
            m->number = Measure::Number::Whole;
            m->whole = int(QString::number(f.value(QLatin1String("ival")).toObject().value(QLatin1String("ival"))
                                               .toInt()).size());
        } else if (int whole = 0, places = 0; figuresOf(number, &whole, &places)) {
            exact(m, whole, places);
        }
        return true;
    }
    if (n.kind == QLatin1String("ParamRef")) {
        // A value is held to a number's places when the reading takes it.
        exact(m, kMaxNumberPlaces, kMaxNumberPlaces);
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

bool Judge::withinComputedPlaces(const Measure& m, const QString& made)
{
    if (m.number != Measure::Number::Exact || (m.whole <= kMaxComputedPlaces && m.places <= kMaxComputedPlaces))
        return true;
    return fail(Reason::NumberSize, made);
}

bool Judge::arithmetic(const QString& op, const Measure* left, const Measure& right, Measure* m)
{
    using Number = Measure::Number;
    const Measure l = left ? *left : right;
    const Number kind = std::min(l.number, right.number) == Number::None ? Number::None
                                                                          : std::max(l.number, right.number);
    m->number = kind;
    m->whole = kind == Number::Whole ? kWholeDigits : 0;
    m->places = 0;
    if (kind != Number::Exact)
        return true;
    // The server's numeric arithmetic: a sum one digit longer than its
    // longer side, a product as long as both, a remainder no longer than
    // either; a quotient as divisionPlaces says, and as many whole digits
    // as the dividend's and the divisor's places.
    const int wl = l.whole, pl = l.places, wr = right.whole, pr = right.places;
    if (!left)
        exact(m, wr, pr);
    else if (op == QLatin1String("+") || op == QLatin1String("-"))
        exact(m, std::max(wl, wr) + 1, std::max(pl, pr));
    else if (op == QLatin1String("*"))
        exact(m, wl + wr, pl + pr);
    else if (op == QLatin1String("/"))
        exact(m, wl + pr + 1, std::max({pl, pr, divisionPlaces(pl, wr)}));
    else
        exact(m, std::min(wl, wr), std::max(pl, pr));
    return withinComputedPlaces(*m, op);
}

bool Judge::callNumber(const QString& name, const QJsonArray& args, Measure* m)
{
    using Number = Measure::Number;
    static const QSet<QString> counting = {
        QStringLiteral("count"),  QStringLiteral("row_number"), QStringLiteral("rank"),
        QStringLiteral("dense_rank"), QStringLiteral("length"), QStringLiteral("char_length"),
        QStringLiteral("instr"),
    };
    static const QSet<QString> passing = {
        QStringLiteral("coalesce"), QStringLiteral("ifnull"), QStringLiteral("iif"), QStringLiteral("greatest"),
        QStringLiteral("least"),    QStringLiteral("nullif"), QStringLiteral("max"), QStringLiteral("min"),
        QStringLiteral("lag"),      QStringLiteral("lead"),   QStringLiteral("abs"),
    };
    static const QSet<QString> numeric = {
        QStringLiteral("sum"),  QStringLiteral("avg"),     QStringLiteral("round"), QStringLiteral("trunc"),
        QStringLiteral("ceil"), QStringLiteral("ceiling"), QStringLiteral("floor"), QStringLiteral("sign"),
        QStringLiteral("mod"),
    };
    if (counting.contains(name)) {
        m->number = Number::Whole;
        m->whole = kWholeDigits;
        m->places = 0;
        return true;
    }
    if (name == QLatin1String("date_part") || name == QLatin1String("julianday") || name == QLatin1String("total")) {
        m->number = Number::Float;
        return true;
    }
    if (name == QLatin1String("extract")) {
        exact(m, kWholeDigits, 6);  // a timestamp's seconds to the microsecond
        return true;
    }
    if (passing.contains(name))
        return true;
    if (!numeric.contains(name)) {
        m->number = Number::None;
        return true;
    }
    // A float stays one; a whole number's sum, rounding and remainder stay
    // whole; the rest as the server's numeric functions give them.
    if (m->number == Number::Float || m->number == Number::None ||
        (m->number == Number::Whole && name != QLatin1String("avg")))
        return true;
    const int whole = m->whole;
    const int places = m->number == Number::Exact ? m->places : 0;
    const int written = args.size() > 1 ? nodeOf(args.at(1)).fields.value(QLatin1String("ival")).toObject()
                                              .value(QLatin1String("ival")).toInt()
                                        : 0;
    if (name == QLatin1String("sum"))
        exact(m, whole + kSumDigits, places);
    else if (name == QLatin1String("avg"))
        exact(m, whole, std::max(places, divisionPlaces(places, kWholeDigits)));  // the sum by the count
    else if (name == QLatin1String("round") || name == QLatin1String("trunc"))
        exact(m, whole + 1, std::clamp(written, 0, places));
    else if (name == QLatin1String("ceil") || name == QLatin1String("ceiling") || name == QLatin1String("floor"))
        exact(m, whole + 1, 0);
    else if (name == QLatin1String("sign"))
        exact(m, 1, 0);
    return withinComputedPlaces(*m, name);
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

}  // namespace tree
}  // namespace Reports
