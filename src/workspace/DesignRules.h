#pragma once
// The arithmetic of design mode, apart from the window: where the eight
// sizing handles sit, which edges a handle drags, how a drag moves or sizes
// the outline, how the pointer is kept inside the window, the smallest field,
// sizing the window by its frame, which box a press on the face picks, the
// start-number check and the layout row a design save writes.

#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVariant>

#include "masters/DesignLimits.h"
#include "workspace/CRect.h"

namespace DesignRules {

// ---- Sizing handles ----
// Edges a handle moves: 0 top-left corner, 1 top middle, 2 top-right,
// 3 right middle, 4 bottom-right, 5 bottom middle, 6 bottom-left, 7 left
// middle.
Qt::Edges handleEdges(int index);
Qt::CursorShape handleCursor(int index);

// The top-left corners (twips) of the eight handles around a field whose
// box is field (twips): each is centred on the outermost pixel of the
// field's edge, or on the middle of an edge. handle is a handle's size in
// twips; tppx and tppy the twips per pixel.
QList<QPointF> handlePlaces(const QRectF& field, const QSizeF& handle, double tppx = 15, double tppy = 15);

// ---- Drags (screen pixels) ----
// The outline of a move: the field keeps its size and its top-left stays at
// offset from the pointer.
CRect moveOutline(const CRect& start, const QPoint& offset, const QPoint& pointer);
// The outline of a resize through handle index: its edges go to the pointer,
// the others stay. Edges may cross.
CRect sizeOutline(const CRect& current, int index, const QPoint& pointer);
// The pointer kept inside the window's outer rectangle (right and bottom
// exclusive, as a confined pointer is).
QPoint clampPointer(const QPoint& pointer, const QRect& outer);

// The smallest field a resize may leave, in twips.
inline constexpr int kMinFieldTwips = DesignLimits::kMinFieldTwips;
// Normalises the outline of a resize through handle index that started from
// start, and widens or heightens it to at least minimum pixels: the edge the
// handle did not move stays where it was.
CRect finishSize(CRect outline, const CRect& start, int index, int minimum);

// ---- The window's sizing frame ----
// The window's new geometry when its frame is dragged by delta at edges, no
// smaller than minimum; the opposite edges stay.
QRect resizeFrame(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum);
// The smallest cheque window, in twips.
inline constexpr double kMinFaceWidth = DesignLimits::kMinFaceWidth;
inline constexpr double kMinFaceHeight = DesignLimits::kMinFaceHeight;

// ---- A press on the face ----
// The first of the boxes (twips, in order) that contains the point (left and
// top inclusive, right and bottom exclusive); -1 when none.
int hitTest(const QList<QRectF>& boxes, const QPointF& twips);

// ---- Leaving design mode ----
// The start cheque number must be exactly six digits.
bool validStartNumber(const QString& text);

// What a design save stores, read off the face (twips).
struct Surface {
    QSizeF cheque;           // the window
    QRectF ref, date, pay, words, amount, words2, logo;
    QPointF stamp;           // left and top of the stamp placeholder
    int cno = 0;             // the start number as typed
};
// The layout row's columns by position. A first save (newRow) also gives
// the five font sizes 12 and an empty bname; a later save leaves them alone.
QMap<int, QVariant> layoutColumns(const Surface& s, bool newRow);

// The font-size column a design box stands for; "" for a box without one.
QString fontColumn(const QString& boxName);

}  // namespace DesignRules
