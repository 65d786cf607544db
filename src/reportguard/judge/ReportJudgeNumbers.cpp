#include "reportguard/judge/ReportTreeJudge.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "reportguard/ReportLimits.h"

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

// The numbers a query computes, as the server's arithmetic makes them.

// A constant: a number written, or a quoted text that reads as one, is held
// to a number's places and measured as the server's input makes it.
bool Judge::constant(const QJsonObject& f, Measure* m)
{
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

// The number the cast gives: to numeric without places one of a number's
// places on either side at most (the bound on the server), with places
// as they say, a whole number or a float as its type holds.
void Judge::castNumber(const QString& to, const QStringList& lengths, Measure* m)
{
    m->places = 0;
    if (to == QLatin1String("numeric")) {
        m->number = Measure::Number::Exact;
        const int precision = lengths.isEmpty() ? 2 * kMaxNumberPlaces : lengths.first().toInt();
        m->places = lengths.isEmpty() ? kMaxNumberPlaces : lengths.size() > 1 ? lengths.at(1).toInt() : 0;
        m->whole = std::max(1, precision - m->places);
    } else if (to == QLatin1String("int4") || to == QLatin1String("int8") || to == QLatin1String("int2")) {
        m->number = Measure::Number::Whole;
        m->whole = to == QLatin1String("int8") ? 19 : 10;
    } else {
        m->number = to == QLatin1String("float4") || to == QLatin1String("float8") ? Measure::Number::Float
                                                                                  : Measure::Number::None;
    }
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
    // A rounding to places written gives a number of those places, whatever
    // its operand's (a whole number is made numeric for it): round(x, 30)
    // of a whole number has 30 places.
    const bool scaled = (name == QLatin1String("round") || name == QLatin1String("trunc")) && args.size() > 1;
    // A float stays one; a whole number's sum, rounding and remainder stay
    // whole; the rest as the server's numeric functions give them.
    if (m->number == Number::Float || m->number == Number::None ||
        (m->number == Number::Whole && name != QLatin1String("avg") && !scaled))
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
        exact(m, whole + 1, std::max(written, 0));
    else if (name == QLatin1String("ceil") || name == QLatin1String("ceiling") || name == QLatin1String("floor"))
        exact(m, whole + 1, 0);
    else if (name == QLatin1String("sign"))
        exact(m, 1, 0);
    return withinComputedPlaces(*m, name);
}

bool Judge::computedNumber(const Measure& m, const QString& made)
{
    return !m.madeText || fail(Reason::ComputedNumber, made);
}

}  // namespace tree
}  // namespace Reports
