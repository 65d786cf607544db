#pragma once
// The amount formats of the cheque face. A plain amount has "." as decimal
// point, no grouping, no symbol and two decimals (three when the account's
// divisor is "1000"). Cheque figures are the account's symbol followed by the
// amount, grouped by "," from 1000 up. Closed figures carry the symbol on
// both sides and drop decimals that are all zero; right-aligned figures
// write the point as " .      " and are padded with blanks on the left.
// Whoever reads figures back removes the symbol, every "," and every blank.

#include <QString>
#include <optional>

#include "data/WrapText.h"
#include "runtime/Currency.h"

namespace AmountFigures {

// The amount that figures in any of the formats stand for: the symbol (when
// not empty), every "," and every blank removed, the rest read as a number.
// Nothing when the rest is empty or not a number.
std::optional<Runtime::Currency> readBack(const QString& figures, const QString& symbol);

// The amount as the running total reads it: symbol and "," removed, then the
// number at the start of the text (blanks inside skipped); 0 when none.
double leadingAmount(const QString& figures, const QString& symbol);

// Whether the amount box may hold text: one decimal point at most, the
// symbol's own points not counted ("250.751234.567" is no amount).
bool onePoint(const QString& text, const QString& symbol);

// "1234.50" or "1234.500"; a half rounds away from zero.
QString plain(Runtime::Currency amount, int decimals);

// The plain amount without its decimals and point ("1234" from "1234.50"),
// and its decimals alone ("50").
QString wholePart(const QString& plain, int decimals);
QString decimalPart(const QString& plain, int decimals);

// symbol + amount, grouped when the rounded amount is 1000 or more:
// "#999.99", "#1,000.00", "#12,345,678.000".
QString figures(Runtime::Currency amount, const QString& symbol, int decimals);

// Closed figures: a trailing ".00" or ".000" dropped, then the symbol
// appended ("#1,234.00" -> "#1,234#", "#1,234.50" -> "#1,234.50#").
QString closed(const QString& figures, const QString& symbol);

// Right alignment in a box boxWidth twips wide: every "." written as
// " .      ", blanks put in front until the text reaches to within 200 twips
// of the box's right side. separatorLeft is where the thin line right of the
// point starts, from the box's left edge, in whole twips. Figures without a
// point (closed figures that lost their decimals) lose every blank instead
// and have no separator.
struct Aligned {
    QString text;
    std::optional<int> separatorLeft;
};
Aligned rightAligned(const QString& figures, const MainMod::TextMeasure& measure, double boxWidth);

}  // namespace AmountFigures
