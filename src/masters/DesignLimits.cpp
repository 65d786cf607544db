#include "masters/DesignLimits.h"

#include <cmath>

namespace DesignLimits {
namespace {

// The range a design column's value must lie in, as design mode keeps it.
struct Range {
    double low, high;
    bool whole = false;
};

Range rangeOf(const QString& column)
{
    const QString c = column.toLower();
    if (c == QLatin1String("chqwidth"))
        return {kMinFaceWidth, kMaxPageTwips};
    if (c == QLatin1String("chqheight"))
        return {kMinFaceHeight, kMaxPageTwips};
    if (c.endsWith(QLatin1String("width")) || c.endsWith(QLatin1String("height")) || c == QLatin1String("lgw") ||
        c == QLatin1String("lgh"))
        return {double(kMinFieldTwips), kMaxPageTwips};
    if (c.startsWith(QLatin1String("font")))
        return {double(kMinFontSize), double(kMaxFontSize), true};
    if (c == QLatin1String("cno"))
        return {0, double(kMaxStartNumber), true};
    // Places: the lefts and tops of the fields, the stamp and the logo.
    return {-kMaxPageTwips, kMaxPageTwips};
}

}  // namespace

bool fits(const QVariant& v, const Schema::Column& c)
{
    if (c.type == Schema::Type::Text || c.type == Schema::Type::LongText || v.isNull())
        return true;
    const Range r = rangeOf(c.name);
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) && d >= r.low && d <= r.high && (!r.whole || d == std::floor(d));
}

}  // namespace DesignLimits
