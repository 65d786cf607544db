#pragma once
// One drawing routine for the cheque on the page and on the screen: a list of
// named text and picture items, each at its twips place, drawn with a
// QPainter whose coordinates are twips (the caller scales: resolution / 1440
// on paper, 1 / 15 on the screen).

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>

#include "print/FaceSnapshot.h"

class QPainter;

namespace PrintEngine {

struct ChequeItem {
    enum class Kind { Text, Picture };
    QString name;
    Kind kind = Kind::Text;
    FaceField field;  // text, place, font, alignment, visibility
    QColor colour = Qt::black;
    QImage picture;   // pictures only; null draws nothing
};
using ChequeItems = QList<ChequeItem>;

// Where a text starts within its box.
enum class TextPlacement {
    InBox,   // as a window shows it: aligned within the box's width
    AtLeft,  // from the box's left edge whatever its alignment
};

// The field's font with its size in twips (20 to the point), for a painter
// that measures in twips.
QFont twipsFont(const FaceField& field);

// Draws the items in order, each shifted by offset (twips). A text is drawn
// when it is visible and not empty, its top at the box's top, never cut at
// the box's edges; a picture when it holds one, scaled to its box.
void drawItems(QPainter& painter, const ChequeItems& items, QPointF offset, TextPlacement placement);

ChequeItem* findItem(ChequeItems& items, const QString& name);
const ChequeItem* findItem(const ChequeItems& items, const QString& name);

// Screen pixels and twips: 15 twips to the pixel.
constexpr int kTwipsPerPixel = 15;
inline int toPixels(double twips) { return int(twips / kTwipsPerPixel + (twips < 0 ? -0.5 : 0.5)); }

}  // namespace PrintEngine
