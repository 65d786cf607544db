/*
 * Reads the amount from the figures text by removing the symbol, spaces and commas before parsing.
 * An empty result gives 0, and unreadable text gives nothing.
 */
#include "print/FaceSnapshot.h"

namespace PrintEngine {

std::optional<double> amountFromFigures(const QString& figures, const QString& symbol)
{
    QString plain = figures;
    if (!symbol.isEmpty())
        plain.remove(symbol);
    plain.remove(QLatin1Char(' '));
    plain.remove(QLatin1Char(','));
    if (plain.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

}  // namespace PrintEngine
