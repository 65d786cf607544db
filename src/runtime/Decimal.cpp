/*
 * Keeps a number as a sign, a string of ASCII digits and a scale, and rounds it by working on
 * those digits rather than on a binary value. Values come in from a double's 15 significant
 * digits, from a scaled integer or from text. Every builder ends in normalise, which strips
 * leading zeros and clears the sign, so digits is empty exactly when the value is zero. roundTo
 * cuts the digits at the wanted scale; integerDigits and fractionDigits read the result back for
 * writing, and unscaled hands it on as a 64-bit integer.
 */
#include "runtime/Decimal.h"

#include <QString>
#include <cmath>

namespace Runtime::detail {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Adds one to a string of decimal digits ("199" -> "200", "9" -> "10").
void increment(QByteArray& digits)
{
    // Walks from the last digit: each 9 becomes 0 and carries, and the first digit that is not 9
    // takes the carry and ends the walk.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    // Reached only when every digit was 9: "99" has become "00" and now reads "100".
    digits.prepend('1');
}

}  // namespace

// Only leading zeros go; trailing zeros are kept because they belong to the scale. "-0.00" ends as
// empty digits at scale 2, not negative.
void Decimal::normalise()
{
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    digits.remove(0, lead);
    if (digits.isEmpty())
        negative = false;
}

std::optional<Decimal> Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    Decimal d;
    d.negative = std::signbit(value);
    // "d.dddddddddddddde+XX": 15 significant digits, C locale always.
    const QByteArray text = QByteArray::number(std::fabs(value), 'e', 14);
    const qsizetype e = text.indexOf('e');
    QByteArray mantissa = text.left(e);
    mantissa.remove(1, 1);  // the point
    // 1234.5 gives "1.23450000000000e+03": mantissa "123450000000000", exponent 3, scale 11. The
    // chopping below then drops ten zeros, leaving "12345" at scale 1.
    const int exponent = text.mid(e + 1).toInt();
    int scale = 14 - exponent;
    // 1e20 has exponent 20, so the scale would be -6: six zeros are appended instead, keeping the
    // scale at 0 as the struct requires.
    if (scale < 0) {
        mantissa.append(QByteArray(-scale, '0'));
        scale = 0;
    }
    // Trailing zeros are dropped only while they are fraction digits.
    while (scale > 0 && mantissa.endsWith('0')) {
        mantissa.chop(1);
        --scale;
    }
    d.digits = mantissa;
    d.scale = scale;
    // For 0 and -0 the chopping leaves "0" at scale 0, which normalise empties and unsigns.
    d.normalise();
    return d;
}

Decimal Decimal::fromScaled(qint64 unscaled, int scale)
{
    Decimal d;
    d.negative = unscaled < 0;
    // Through the unsigned magnitude so that the lowest value survives.
    const quint64 magnitude =
        unscaled < 0 ? quint64(0) - static_cast<quint64>(unscaled) : static_cast<quint64>(unscaled);
    // Trailing zeros stay: 12500 at scale 4 keeps digits "12500" and scale 4.
    d.digits = QByteArray::number(magnitude);
    d.scale = scale;
    d.normalise();
    return d;
}

std::optional<Decimal> Decimal::parse(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    Decimal d;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        d.negative = text[i] == u'-';
        ++i;
    }
    int mantissaDigits = 0;
    // Integer digits; "," only between or after digits.
    while (i < n && (isDigit(text[i]) || (text[i] == u',' && mantissaDigits > 0))) {
        if (text[i] != u',') {
            d.digits.append(char(text[i].unicode()));
            ++mantissaDigits;
        }
        ++i;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i])) {
            d.digits.append(char(text[i].unicode()));
            ++d.scale;
            ++mantissaDigits;
            ++i;
        }
    }
    // A lone sign, a lone "." or an empty text is rejected; ".5" and "5." both pass.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negExp = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            negExp = text[i] == u'-';
            ++i;
        }
        int exponent = 0;
        int expDigits = 0;
        while (i < n && isDigit(text[i])) {
            // Far beyond any amount either way; the cap keeps the digits short.
            exponent = qMin(exponent * 10 + (text[i].unicode() - u'0'), 400);
            ++expDigits;
            ++i;
        }
        if (expDigits == 0)
            return std::nullopt;
        // The exponent moves the point: "1.5e3" holds "15" at scale 1, reaches scale -2 here, and
        // ends as "1500" at scale 0.
        d.scale += negExp ? exponent : -exponent;
        if (d.scale < 0) {
            d.digits.append(QByteArray(-d.scale, '0'));
            d.scale = 0;
        }
    }
    // Any character left over, trailing letters included, rejects the whole text.
    if (i != n)
        return std::nullopt;
    d.normalise();
    return d;
}

void Decimal::roundTo(int decimals, Rounding rule)
{
    // With nothing to drop, zeros are appended so the scale becomes exactly decimals; zero stays
    // empty.
    if (scale <= decimals) {
        if (!digits.isEmpty())
            digits.append(QByteArray(decimals - scale, '0'));
        scale = decimals;
        return;
    }
    const qsizetype drop = scale - decimals;
    QByteArray kept, rest;
    // Every digit lies past the cut. 0.004 ("4", scale 3) taken to one place leaves kept empty and
    // rest "04".
    if (drop >= digits.size()) {
        rest = QByteArray(drop - digits.size(), '0') + digits;
    } else {
        kept = digits.left(digits.size() - drop);
        rest = digits.right(drop);
    }
    bool up = false;
    if (!rest.isEmpty()) {
        const char first = rest[0];
        bool beyondHalf = false;
        for (qsizetype k = 1; k < rest.size(); ++k)
            beyondHalf = beyondHalf || rest[k] != '0';
        // Above a half always goes up. An exact half goes up under HalfAwayFromZero; under
        // HalfToEven it goes up only when the last kept digit is odd, so 2.5 stays 2 and 3.5
        // becomes 4.
        if (first > '5' || (first == '5' && beyondHalf)) {
            up = true;
        } else if (first == '5') {
            up = rule == Rounding::HalfAwayFromZero ||
                 (!kept.isEmpty() && ((kept.back() - '0') % 2 == 1));
        }
    }
    if (up) {
        if (kept.isEmpty())
            kept = "0";
        increment(kept);
    }
    digits = kept;
    scale = decimals;
    normalise();
}

std::optional<qint64> Decimal::unscaled() const
{
    // More than 19 digits cannot fit in a qint64. Nineteen digits may still overflow, and
    // toLongLong reports that through ok.
    if (digits.size() > 19)
        return std::nullopt;
    bool ok = false;
    const qint64 v = digits.isEmpty() ? 0 : digits.toLongLong(&ok);
    if (!digits.isEmpty() && !ok)
        return std::nullopt;
    return negative ? -v : v;
}

QByteArray Decimal::integerDigits() const
{
    // When every digit is a fraction digit, as with "5" at scale 2 (0.05), the integer part is
    // "0".
    if (digits.size() <= scale)
        return "0";
    return digits.left(digits.size() - scale);
}

QByteArray Decimal::fractionDigits() const
{
    if (scale == 0)
        return {};
    if (digits.size() >= scale)
        return digits.right(scale);
    // Pads with leading zeros: "5" at scale 2 gives "05".
    return QByteArray(scale - digits.size(), '0') + digits;
}

}  // namespace Runtime::detail
