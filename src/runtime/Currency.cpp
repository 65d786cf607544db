/*
 * Turns doubles and text into four-place fixed-point amounts through Decimal, rounding half to
 * even, and writes an amount back as its shortest decimal text. When `unscaled()` yields nothing,
 * no amount results.
 */
#include "runtime/Currency.h"

#include "runtime/Decimal.h"

namespace Runtime {

using detail::Decimal;
using detail::Rounding;

namespace {

std::optional<Currency> fromDecimal(Decimal d)
{
    d.roundTo(4, Rounding::HalfToEven);
    const auto raw = d.unscaled();
    if (!raw)
        return std::nullopt;
    return Currency::fromRaw(*raw);
}

}  // namespace

std::optional<Currency> Currency::fromWhole(qint64 whole)
{
    // Bounding the whole part keeps the multiplication in range: 922337203685477 × 10000 =
    // 9223372036854770000, just under the qint64 maximum.
    if (whole > MaxWhole || whole < -MaxWhole)
        return std::nullopt;
    return fromRaw(whole * Scale);
}

std::optional<Currency> Currency::fromDouble(double value)
{
    const auto d = Decimal::fromDouble(value);
    return d ? fromDecimal(*d) : std::nullopt;
}

std::optional<Currency> Currency::fromText(QStringView text)
{
    const auto d = Decimal::parse(text);
    return d ? fromDecimal(*d) : std::nullopt;
}

QString Currency::toString() const
{
    const Decimal d = Decimal::fromScaled(m_raw, 4);
    QByteArray frac = d.fractionDigits();
    // Trailing zeros of the decimals go, and the point with them when none are left: 12.5000
    // becomes "12.5", 12.0000 becomes "12".
    while (frac.endsWith('0'))
        frac.chop(1);
    QByteArray text = d.negative ? "-" : "";
    text += d.integerDigits();
    if (!frac.isEmpty())
        text += '.' + frac;
    return QString::fromLatin1(text);
}

}  // namespace Runtime
