/*
 * Free functions for the cheque face's geometry and settings lookups. They share no state and can
 * be called in any order. Rectangles stay in twips until windowPlace, which converts the ruler
 * room and strip height to pixels, grows the window into one block with that room above and to the
 * left, lets WindowPlace::clearOf settle the block, then shifts back by the room.
 */
#include "workspace/FaceRules.h"

#include "runtime/Twips.h"
#include "ui/WindowPlace.h"

#include <QDir>
#include <QtMath>

namespace FaceRules {

QRectF applyBox(const QRectF& current, const ChequeLayout::Box& box)
{
    QRectF r = current;
    // A missing or negative width or height keeps current's. Left and top only move the box, so a
    // box giving only left keeps its size.
    if (box.width && *box.width >= 0)
        r.setWidth(*box.width);
    if (box.height && *box.height >= 0)
        r.setHeight(*box.height);
    if (box.left)
        r.moveLeft(*box.left);
    if (box.top)
        r.moveTop(*box.top);
    return r;
}

FieldStyle styleRule(const QString& style)
{
    if (style == QLatin1String("Normal"))
        return {false, false, false};
    if (style == QLatin1String("Bold"))
        return {true, false, true};
    if (style == QLatin1String("Italic"))
        return {false, true, std::nullopt};
    return {true, true, std::nullopt};
}

QRectF captionBox(const QRectF& field, double labelWidth, double shorter)
{
    return QRectF(field.left() - labelWidth, field.top() + 100, labelWidth, field.height() - shorter);
}

QRectF secondPayeeLine(const QRectF& payee, int gap)
{
    return QRectF(payee.left() - 400, payee.top() + payee.height() + gap, payee.width(), payee.height());
}

QRectF separatorLine(const QRectF& amount)
{
    return QRectF(amount.left() + amount.width() - 800, amount.top(), 40, amount.height());
}

QRectF headerStrip(const QRectF& window)
{
    return QRectF(window.left(), window.top() - kStripHeight, window.width() - 20, kStripHeight);
}

QRect windowPlace(const QSize& window, const QRect& available, const QRect& keepClear, std::optional<QPoint> at)
{
    const QPoint room(Twips::toPixels(kRulerRoom), Twips::toPixels(kStripHeight));
    // Centring example: an area at left 0 that is 1000 pixels wide and a window 600 pixels wide
    // put the corner at x 200.
    const QPoint corner = at.value_or(available.topLeft() + QPoint((available.width() - window.width()) / 2,
                                                                   (available.height() - window.height()) / 2));
    // Because the block reaches room.x to the left and room.y above the corner, the rulers and the
    // header strip are kept on the area and clear of keepClear along with the window.
    const QRect block(corner - room, window + QSize(room.x(), room.y()));
    return QRect(WindowPlace::clearOf(block, available, keepClear).topLeft() + room, window);
}

Stamp stampFor(const QString& apy)
{
    if (apy == QLatin1String("B"))
        return Stamp::AccountPayee;
    if (apy == QLatin1String("C"))
        return Stamp::NonNegotiable;
    if (apy == QLatin1String("A"))
        return Stamp::NoneTicked;
    return Stamp::Unchanged;
}

QString logoFile(const QString& dataPath, int accKey)
{
    return QDir(dataPath).filePath(QStringLiteral("Files/Logo/%1.jpg").arg(accKey));
}

QString chequeNumber(double cno)
{
    // qRound64 rounds halves away from zero, so 12.5 shows as 000013. The width of 6 is only a
    // minimum, so longer numbers keep every digit.
    return QStringLiteral("%1").arg(qRound64(cno), 6, 10, QLatin1Char('0'));
}

}  // namespace FaceRules
