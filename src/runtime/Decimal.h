#pragma once
// Internal to runtime/: a number as decimal digits, so that rounding and
// patterns work on the digits a person reads rather than on binary fractions.

#include <QByteArray>
#include <QStringView>
#include <QtGlobal>
#include <optional>

namespace Runtime::detail {

enum class Rounding { HalfAwayFromZero, HalfToEven };

struct Decimal {
    bool negative = false;
    QByteArray digits;  // the unscaled integer, no leading zeros; empty for 0
    int scale = 0;      // value = digits x 10^-scale; never below 0

    // A double at its 15 significant digits; nothing when not finite.
    static std::optional<Decimal> fromDouble(double value);
    // Exactly value x 10^-scale.
    static Decimal fromScaled(qint64 unscaled, int scale);
    // The whole-text number grammar (see Runtime::toNumber).
    static std::optional<Decimal> parse(QStringView text);

    bool isZero() const { return digits.isEmpty(); }
    // Brings the number to exactly `decimals` places.
    void roundTo(int decimals, Rounding rule);
    // The unscaled integer (digits as a number); nothing on overflow.
    std::optional<qint64> unscaled() const;
    // Integer digits ("0" when none) and exactly `scale` fraction digits.
    QByteArray integerDigits() const;
    QByteArray fractionDigits() const;

private:
    void normalise();
};

}  // namespace Runtime::detail
