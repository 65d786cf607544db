#pragma once
// Places and sizes are kept in twips (1440 to the inch); the screen shows 15
// twips per pixel. Conversions round to the nearest pixel.

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QtMath>

namespace Twips {

inline constexpr double kPerPixel = 15.0;
inline constexpr double kPerInch = 1440.0;
inline constexpr double kPerPoint = 20.0;

inline int toPixels(double twips) { return qRound(twips / kPerPixel); }
inline double fromPixels(double pixels) { return pixels * kPerPixel; }

inline QRect toPixels(const QRectF& twips)
{
    return QRect(toPixels(twips.left()), toPixels(twips.top()), toPixels(twips.width()),
                 toPixels(twips.height()));
}

inline QRectF fromPixels(const QRect& px)
{
    return QRectF(fromPixels(px.left()), fromPixels(px.top()), fromPixels(px.width()),
                  fromPixels(px.height()));
}

}  // namespace Twips
