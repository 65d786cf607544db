#pragma once
// The paper feed (setting Settings\Orintation): page orientation and where on
// the sheet the cheque lands.

#include <QPageLayout>
#include <QPointF>
#include <QSize>
#include <QString>

namespace PrintEngine {

enum class FeedMode {
    Portrait,           // top-left corner of a portrait page
    LandscapeCenter,    // printCentre: right edge, centred, raised by 100 twips
    ExLandscapeCenter,  // PrintExLand: left edge, centred
    Landscape,          // PrintLand: bottom-left corner
    ExLandscape,        // PrintExLandx: top-right corner
    VistaLandscape,     // PrintELand2: bottom-left corner
};

// The stored text, compared exactly. "" counts as Portrait (the caller warns
// first); any other unknown text prints as "Landscape Center".
FeedMode feedModeFromText(const QString& text);
QString feedModeText(FeedMode mode);

QPageLayout::Orientation orientationOf(FeedMode mode);

// Where the top-left corner of the cheque goes on the page, in twips, for a
// page of page twips (as oriented) and a cheque of form twips. Neither
// rounded nor clamped: a cheque larger than the page gives negative offsets.
QPointF offsetOf(FeedMode mode, QSize page, QSize form);

}  // namespace PrintEngine
