#pragma once
// The arithmetic of the cheque face, kept apart from the window so that it
// can be checked directly. All places and sizes are twips of the face.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

#include "workspace/ChequeLayout.h"

namespace FaceRules {

// A box whose four parts are applied one by one: a part that could not be
// read (or a negative size) leaves that part of current as it is.
QRectF applyBox(const QRectF& current, const ChequeLayout::Box& box);

// The style rule of tblBankSettings.style for the words lines, the payee and
// the date; the window's own font changes only its weight, and only for
// "Normal" and "Bold". The comparison is exact: any other text (the empty
// one, "bold") gives bold italic.
struct FieldStyle {
    bool bold = true;
    bool italic = true;
    std::optional<bool> windowBold;
};
FieldStyle styleRule(const QString& style);

// A caption label of width labelWidth beside field: it ends where the field
// begins, stands 100 twips lower than the field's top and is as high as the
// field less shorter.
QRectF captionBox(const QRectF& field, double labelWidth, double shorter = 0);

// The second payee line: gap twips below the payee box, 400 twips further
// left, as wide and as high as the box.
QRectF secondPayeeLine(const QRectF& payee, int gap);

// The decimal separator of right-aligned figures: 40 twips wide, as tall as
// the amount box, 800 twips left of its right edge.
QRectF separatorLine(const QRectF& amount);

// The header strip above the window: 1200 twips high, 20 narrower.
inline constexpr double kStripHeight = 1200;
QRectF headerStrip(const QRectF& window);

// The room the design rulers take left of and above the window, twips.
inline constexpr double kRulerRoom = 400;
// Where the cheque window stands, in screen pixels: with the header strip
// above it and the rulers' room at its left, all on the available area and
// clear of keepClear (the icon bar's icons). Centred on the area, or, given
// at, as near that place as the rest allows.
QRect windowPlace(const QSize& window, const QRect& available, const QRect& keepClear,
                  std::optional<QPoint> at = std::nullopt);

// Which crossing stamp the setting Settings\apy asks for.
enum class Stamp { Unchanged, NoneTicked, AccountPayee, NonNegotiable };
Stamp stampFor(const QString& apy);

// The account's logo file under the data folder.
QString logoFile(const QString& dataPath, int accKey);

// A design's start cheque number as shown: six digits, leading zeros.
QString chequeNumber(double cno);

}  // namespace FaceRules
