/*
 * Removes the symbol and separators from figures before handing the rest to the Runtime parsers,
 * and builds the formats through Runtime's formatters. rightAligned needs only the caller's
 * measure function.
 */
#include "workspace/AmountFigures.h"

#include "runtime/Numbers.h"

namespace AmountFigures {
namespace {

QString withoutSymbol(QString text, const QString& symbol)
{
    if (!symbol.isEmpty())
        text.remove(symbol);
    return text;
}

}  // namespace

std::optional<Runtime::Currency> readBack(const QString& figures, const QString& symbol)
{
    QString text = withoutSymbol(figures, symbol);
    text.remove(QLatin1Char(','));
    text.remove(QLatin1Char(' '));
    if (text.isEmpty())
        return std::nullopt;
    return Runtime::Currency::fromText(text);
}

double leadingAmount(const QString& figures, const QString& symbol)
{
    QString text = withoutSymbol(figures, symbol);
    text.remove(QLatin1Char(','));
    return Runtime::leadingNumber(text);
}

bool onePoint(const QString& text, const QString& symbol)
{
    return withoutSymbol(text, symbol).count(QLatin1Char('.')) <= 1;
}

QString plain(Runtime::Currency amount, int decimals) { return Runtime::plainAmount(amount, decimals); }

// The point and decimals are cut from the end: "1234.50" with 2 decimals is 7 - 2 - 1 = 4
// characters, giving "1234".
QString wholePart(const QString& plain, int decimals) { return plain.left(plain.size() - decimals - 1); }

QString decimalPart(const QString& plain, int decimals) { return plain.right(decimals); }

QString figures(Runtime::Currency amount, const QString& symbol, int decimals)
{
    return symbol + Runtime::groupedAmount(amount, decimals);
}

QString closed(const QString& figures, const QString& symbol)
{
    QString text = figures;
    // ".00" is tried first; "#1,234.000" does not end with ".00", so it falls through, loses four
    // characters and becomes "#1,234#".
    if (text.endsWith(QLatin1String(".00")))
        text.chop(3);
    else if (text.endsWith(QLatin1String(".000")))
        text.chop(4);
    return text + symbol;
}

Aligned rightAligned(const QString& figures, const MainMod::TextMeasure& measure, double boxWidth)
{
    QString s = figures;
    s.replace(QLatin1Char('.'), QStringLiteral(" .      "));
    // A measure that never grows would pad for ever; a box is never wider
    // than a few thousand blanks.
    for (int guard = 0; guard < 10000 && measure(s) + 200 < boxWidth; ++guard)
        s.prepend(QLatin1Char(' '));
    Aligned out;
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        out.text = s;
        // The measured prefix includes the left padding and the point itself, so the separator
        // starts just right of the point.
        out.separatorLeft = int(Runtime::roundHalfEven(measure(s.left(point + 1))));
    } else {
        // Padding is dropped too, so pointless figures come back unpadded.
        s.remove(QLatin1Char(' '));
        out.text = s;
    }
    return out;
}

}  // namespace AmountFigures
