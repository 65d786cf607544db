/*
 * Writes and reads numbers through Decimal, so that rounding and patterns act on decimal digits.
 * Doubles enter at their 15 significant digits and Currency values as their raw integer at four
 * places. Both go through format, which parses the pattern, rounds half away from zero, pads and
 * groups the integer digits, and appends the fraction. The amount helpers build that pattern from
 * a count of decimals. toNumber and exactAmount check text against Decimal::parse before
 * converting it, while leadingNumber scans a looser grammar of its own.
 */
#include "runtime/Numbers.h"

#include <cmath>
#include <limits>

#include "runtime/Decimal.h"

namespace Runtime {

using detail::Decimal;
using detail::Rounding;

namespace {

struct Pattern {
    int minIntegerDigits = 0;
    bool grouped = false;
    int decimals = 0;
};

// The pattern is split at its first '.'. A second '.' lands in the fraction and fails there,
// because only '0' is allowed after the point. "#,##0.00" gives one required integer digit,
// grouping and two decimals.
std::optional<Pattern> parsePattern(QStringView pattern)
{
    Pattern p;
    const qsizetype point = pattern.indexOf(u'.');
    const QStringView integer = point < 0 ? pattern : pattern.left(point);
    const QStringView fraction = point < 0 ? QStringView() : pattern.mid(point + 1);
    if (integer.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    for (QChar c : integer) {
        if (c == u'0')
            ++p.minIntegerDigits;
        else if (c == u',')
            p.grouped = true;
        else if (c != u'#')
            return std::nullopt;
    }
    for (QChar c : fraction) {
        if (c != u'0')
            return std::nullopt;
        ++p.decimals;
    }
    return p;
}

QString format(std::optional<Decimal> d, QStringView patternText)
{
    const auto pattern = parsePattern(patternText);
    if (!d || !pattern)
        return {};
    d->roundTo(pattern->decimals, Rounding::HalfAwayFromZero);
    QByteArray integer = d->integerDigits();
    // With no required integer digit, an integer part of 0 is written as nothing: "#.00" writes
    // 0.5 as ".50".
    if (integer == "0" && pattern->minIntegerDigits == 0)
        integer.clear();
    if (integer.size() < pattern->minIntegerDigits)
        integer.prepend(QByteArray(pattern->minIntegerDigits - integer.size(), '0'));
    if (pattern->grouped) {
        // Commas go in from the right every three digits, never before the first: "1234567"
        // becomes "1,234,567". Padding comes first, so "0,000" writes 5 as "0,005".
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, ',');
    }
    // Rounding has already run, so -0.001 written with "0.00" is empty digits and gets no sign.
    QByteArray text = d->negative && !d->isZero() ? "-" : "";
    text += integer;
    if (pattern->decimals > 0)
        text += '.' + d->fractionDigits();
    return QString::fromLatin1(text);
}

QString amountPattern(int decimals, bool grouped)
{
    // A negative decimals count is treated as 0.
    const QString fraction(qMax(decimals, 0), u'0');
    QString p = grouped ? QStringLiteral("0,000") : QStringLiteral("0");
    return fraction.isEmpty() ? p : p + u'.' + fraction;
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

double roundHalfAway(double value, int decimals)
{
    auto d = Decimal::fromDouble(value);
    if (!d)
        return value;
    d->roundTo(qMax(decimals, 0), Rounding::HalfAwayFromZero);
    QByteArray text = d->negative ? "-" : "";
    // The final '0' keeps the text a valid number even with no fraction digits: 2.5 at 0 places
    // reads "3.0".
    text += d->integerDigits() + '.' + d->fractionDigits() + '0';
    return text.toDouble();
}

qint64 roundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double limit = 9223372036854775807.0;  // 2^63 as a double
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    const double below = std::floor(value);
    const double diff = value - below;
    double result = below;
    // A nonzero fmod means below is odd, so an exact half goes up to the even neighbour. 3.5 has
    // floor 3, which is odd, so the result is 4. -2.5 has floor -3, fmod -1, so the result is -2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(below, 2.0) != 0.0))
        result = below + 1.0;
    return static_cast<qint64>(result);
}

std::optional<qint64> scaledHalfEven(double value, int decimals)
{
    auto d = Decimal::fromDouble(value);
    if (!d)
        return std::nullopt;
    d->roundTo(qMax(decimals, 0), Rounding::HalfToEven);
    // Nothing when the rounded digits do not fit a qint64.
    return d->unscaled();
}

QString formatNumber(double value, QStringView pattern)
{
    return format(Decimal::fromDouble(value), pattern);
}

QString formatNumber(Currency value, QStringView pattern)
{
    // The raw integer is read as a number with four decimal places.
    return format(Decimal::fromScaled(value.raw(), 4), pattern);
}

int amountDecimals(const QString& divisor)
{
    // Any divisor other than "1000", the empty one included, gives 2.
    return divisor == QLatin1String("1000") ? 3 : 2;
}

QString plainAmount(double value, int decimals)
{
    return formatNumber(value, amountPattern(decimals, false));
}

QString plainNumber(double value)
{
    const auto d = Decimal::fromDouble(value);
    if (!d)
        return QString::number(value);
    QByteArray text = d->negative ? "-" : "";
    text += d->integerDigits();
    if (d->scale > 0)
        text += '.' + d->fractionDigits();
    return QString::fromLatin1(text);
}

std::optional<Currency> roundedAmount(double value, int decimals)
{
    const qint64 unit = decimals == 3 ? 1000 : 100;
    const double x = value * double(unit);
    // Fast and exact while the scaled amount is far from a half: 15 digits
    // of a value below 1e9 units cannot carry it across one.
    if (std::isfinite(x) && std::fabs(x) < 1e9) {
        const double frac = std::fabs(x - std::trunc(x));
        // Within 1e-3 of a half, the double's binary error could decide the side. Those cases take
        // the decimal path through plainAmount's text.
        if (std::fabs(frac - 0.5) > 1e-3)
            return Currency::fromRaw(qint64(std::round(x)) * (Currency::Scale / unit));
    }
    return Currency::fromText(plainAmount(value, decimals));
}

QString plainAmount(Currency value, int decimals)
{
    return formatNumber(value, amountPattern(decimals, false));
}

std::optional<Currency> exactAmount(QStringView text, int decimals)
{
    const auto d = Decimal::parse(text);
    if (!d)
        return std::nullopt;
    // The places beyond `decimals` are the unscaled digits' last ones.
    const qsizetype extra = qMin<qsizetype>(qMax(0, d->scale - decimals), d->digits.size());
    for (qsizetype i = d->digits.size() - extra; i < d->digits.size(); ++i)
        if (d->digits[i] != '0')
            return std::nullopt;
    return Currency::fromText(text);
}

QString groupedAmount(double value, int decimals)
{
    // Decided on the rounded amount, so 999.995 with two decimals is 1,000.00.
    const bool grouped = std::fabs(roundHalfAway(value, decimals)) >= 1000.0;
    return formatNumber(value, amountPattern(decimals, grouped));
}

QString groupedAmount(Currency value, int decimals)
{
    const QString plain = plainAmount(value, decimals);
    // Grouping is decided on the text already written, so it follows the rounded amount.
    const bool grouped = std::fabs(plain.toDouble()) >= 1000.0;
    return grouped ? formatNumber(value, amountPattern(decimals, true)) : plain;
}

std::optional<double> toNumber(QStringView text)
{
    if (!Decimal::parse(text))
        return std::nullopt;
    QString plain = text.trimmed().toString();
    plain.remove(u',');
    bool ok = false;
    const double v = plain.toDouble(&ok);  // C locale, whatever the machine's
    if (!ok && (std::isinf(v) || v != 0.0))
        return std::nullopt;  // beyond the range of a double
    return ok ? v : 0.0;  // below its smallest value: 0
}

bool isNumber(QStringView text)
{
    return toNumber(text).has_value();
}

double leadingNumber(QStringView text)
{
    QByteArray number;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && isBlank(text[i]))
            ++i;
    };
    auto takeDigits = [&] {
        int count = 0;
        // Blanks are skipped before and after every digit, so "- 1 234" reads -1234.
        for (skipBlanks(); i < n && isDigit(text[i]); skipBlanks()) {
            number.append(char(text[i].unicode()));
            ++count;
            ++i;
        }
        return count;
    };
    skipBlanks();
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        number.append(char(text[i].unicode()));
        ++i;
    }
    int digits = takeDigits();
    if (i < n && text[i] == u'.') {
        number.append('.');
        ++i;
        digits += takeDigits();
    }
    // Text with no digits at all, such as "-" or ".", gives 0 before any exponent is looked at.
    if (digits == 0)
        return 0.0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        // Only an exponent with digits counts; "12e" is 12.
        const qsizetype mark = i;
        const qsizetype kept = number.size();
        number.append('e');
        ++i;
        skipBlanks();
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            number.append(char(text[i].unicode()));
            ++i;
        }
        if (takeDigits() == 0) {
            // Drops the 'e' and any sign already appended, so the number converts as if it had no
            // exponent.
            number.truncate(kept);
            i = mark;
        }
    }
    bool ok = false;
    const double v = number.toDouble(&ok);
    // Beyond a double the conversion gives an infinity, below its smallest
    // value 0; both are the nearest reading there is.
    return ok || std::isinf(v) ? v : 0.0;
}

}  // namespace Runtime
