#pragma once
// A currency number: a fixed-point amount with four decimal places, held as a
// signed 64-bit count of ten-thousandths. Exact, so an amount read from text
// keeps every digit the user typed (no binary fraction noise), and its whole
// part reaches 922,337,203,685,477.

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

namespace Runtime {

class Currency {
public:
    static constexpr qint64 Scale = 10000;
    // Largest whole part a currency number holds.
    static constexpr qint64 MaxWhole = 922337203685477LL;

    constexpr Currency() = default;

    // From a count of ten-thousandths.
    static constexpr Currency fromRaw(qint64 tenThousandths)
    {
        Currency c;
        c.m_raw = tenThousandths;
        return c;
    }
    // From a whole number; nothing when it is beyond MaxWhole either way.
    static std::optional<Currency> fromWhole(qint64 whole);
    // From a double, taken at its 15 significant digits and brought to four
    // decimals with a half going to the even neighbour; nothing when it is not
    // finite or out of range.
    static std::optional<Currency> fromDouble(double value);
    // From text in the number grammar of Runtime::toNumber (blanks around, a
    // sign, "," between integer digits, "." as decimal point, an exponent),
    // read exactly; more than four decimals go to the even neighbour. Nothing
    // when the text is not a number or is out of range.
    static std::optional<Currency> fromText(QStringView text);

    constexpr qint64 raw() const { return m_raw; }
    // The whole part, decimals cut off (towards zero): 12.75 -> 12, -1.5 -> -1.
    constexpr qint64 wholePart() const { return m_raw / Scale; }
    // The decimals as ten-thousandths, with the sign of the amount.
    constexpr qint64 fractionPart() const { return m_raw % Scale; }
    double toDouble() const { return static_cast<double>(m_raw) / Scale; }

    // Shortest decimal form with "." as decimal point: 12.5, 12, 3.005, -0.25.
    QString toString() const;

    friend constexpr bool operator==(Currency a, Currency b) { return a.m_raw == b.m_raw; }
    friend constexpr auto operator<=>(Currency a, Currency b) { return a.m_raw <=> b.m_raw; }

private:
    qint64 m_raw = 0;
};

}  // namespace Runtime
