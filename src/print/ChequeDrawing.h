#pragma once
// One drawing routine for the cheque on the page and on the screen: a list of
// named text and picture items, each at its twips place, drawn with a
// QPainter whose coordinates are twips (the caller scales: resolution / 1440
// on paper, 1 / 15 on the screen).

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <optional>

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

// The width (twips) of text in the field's twips font.
double textAdvance(const FaceField& field, const QString& text);

// The smallest size a text is shrunk to so that it stays in its box.
constexpr double kSmallestPointSize = 6.0;

// The size (points) the field's one-line text is drawn at: its own when it
// fits its box's width, else the largest smaller size, in steps of a
// twentieth of a point, that fits, down to kSmallestPointSize. Nothing when
// it does not fit even then.
std::optional<double> fittedPointSize(const FaceField& field);
// Gives the field the size it is drawn at (the smallest when nothing fits).
void fitToBox(FaceField& field);

// Draws the items in order, each shifted by offset (twips). A text is drawn
// when it is visible and not empty, its top at the box's top, in the size
// that fits its box's width (never cut: a text too wide even then runs on);
// a picture when it holds one, scaled to its box. Every text is laid out
// left to right with its box's alignment taken literally, whatever the
// device: a right-to-left phrase keeps the stars or blanks put before it on
// its left, on paper as on the screen.
void drawItems(QPainter& painter, const ChequeItems& items, QPointF offset, TextPlacement placement);

ChequeItem* findItem(ChequeItems& items, const QString& name);
const ChequeItem* findItem(const ChequeItems& items, const QString& name);

// Screen pixels and twips: 15 twips to the pixel.
constexpr int kTwipsPerPixel = 15;
inline int toPixels(double twips) { return int(twips / kTwipsPerPixel + (twips < 0 ? -0.5 : 0.5)); }

}  // namespace PrintEngine
