#pragma once
// Numbers as every window writes and reads them, independent of the machine's
// locale: "." is the decimal point and "," the thousands separator, always.
//
// Two rounding rules, used where the same rule applies everywhere:
//  - formatting (a number written through a pattern such as "0.00") rounds a
//    half away from zero: 0.125 -> "0.13", -2.5 -> "-3";
//  - converting to a whole number (counts, twips, pixels) rounds a half to
//    the even neighbour: 2.5 -> 2, 3.5 -> 4.
// A double is taken at its 15 significant digits before rounding, so a value
// typed as 1.005 formats as 1.01 although its binary form lies just below.

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

#include "runtime/Currency.h"

namespace Runtime {

// Formatting rule: value rounded to `decimals` places, a half away from zero.
double roundHalfAway(double value, int decimals = 0);

// Conversion rule: value to the nearest whole number, a half to the even one.
// Values beyond the 64-bit range are clamped to it; NaN gives 0.
qint64 roundHalfEven(double value);

// value x 10^decimals brought to a whole number, a half to the even one,
// computed on the decimal digits (15 significant) rather than the binary
// product: 1.015 with 2 gives 102. Nothing when not finite or out of range.
std::optional<qint64> scaledHalfEven(double value, int decimals);

// Writes a number through a pattern of '0' (a digit always written), '#' (a
// digit written when needed), ',' anywhere in the integer part (group the
// integer digits by three with ",") and one '.' followed by '0's (exactly
// that many decimals). The number of '0's before the point is the least
// number of integer digits: "000000" writes 12 as 000012 and 1234567 as
// 1234567; "0,000.00" writes 5 as 0,005.00. A negative number gets "-" unless
// it rounds to zero. Rounds by the formatting rule. Empty for a value that is
// not finite or a pattern it does not understand.
QString formatNumber(double value, QStringView pattern);
QString formatNumber(Currency value, QStringView pattern);

// Decimals of an account's amounts from its divisor: 3 for "1000", else 2.
int amountDecimals(const QString& divisor);

// A plain amount: "0.00" or "0.000" (1234.50, 0.500).
QString plainAmount(double value, int decimals);
QString plainAmount(Currency value, int decimals);

// A number in plain notation at its 15 significant digits, with no
// trailing zeros: 1000000 (not 1e+06), 0.3 for 0.1 + 0.2, 0.0001. A value
// that is not finite as QString::number writes it.
QString plainNumber(double value);

// An amount rounded to its decimals by the formatting rule (what
// plainAmount writes), as a currency number; nothing when not finite or out
// of range. Sums that must equal the rows as shown add these.
std::optional<Currency> roundedAmount(double value, int decimals);

// Figures: grouped with "," when the amount is 1000 or more ("0,000.00"),
// plain below (999.99, 1,000.00; 12,345,678.000).
QString groupedAmount(double value, int decimals);
QString groupedAmount(Currency value, int decimals);

// The amount a text stands for when it reads as a number (toNumber's
// grammar) with no more than `decimals` places besides trailing zeros:
// "99.990" is an amount of two decimals, "99.999" is not. Nothing otherwise,
// so a caller never rounds away what was written.
std::optional<Currency> exactAmount(QStringView text, int decimals);

// The whole text as a number: blanks around it, a leading sign, digits with
// "," between integer digits, one ".", an exponent (1e3). Nothing for any
// other text, the empty text included.
std::optional<double> toNumber(QStringView text);
bool isNumber(QStringView text);

// The number at the start of the text, 0 when it begins with none: leading
// blanks, a sign, digits, one "." and digits, an exponent; blanks, tabs and
// line ends inside are skipped ("1 234" is 1234); reading stops at the first
// other character ("12abc" is 12, "abc" is 0).
double leadingNumber(QStringView text);

}  // namespace Runtime
