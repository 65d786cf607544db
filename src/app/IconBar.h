#pragma once
// The icon bar's rules, apart from its window: the ten icons, the two
// layouts, the background picture's place, and the address of the browser
// pane. Every length is in twips.

#include <QHash>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <array>

namespace IconBar {

struct Icon {
    const char* image;    // the icon's control name, "Image1"
    int label;            // n of its caption label Label1(n)
    const char* caption;  // the label's designed caption
    const char* tooltip;  // the icon's designed tooltip
    const char* opener;   // what it opens, by its Openers name
    const char* picture;  // base name of its pictures under Icons/
    int left, top;        // designed place (vertical layout)
};

// The ten icons, column by column and row by row as designed.
const std::array<Icon, 10>& icons();
const Icon* icon(const QString& image);

constexpr int kIconSize = 1080;
constexpr int kLabelWidth = 1095;
constexpr int kLabelHeight = 255;
constexpr int kWindowWidth = 11340;
constexpr int kWindowHeight = 9960;

// The horizontal row's order, left to right, by image name.
const QStringList& rowOrder();

// Where the window stands in the vertical layout: at the right screen edge,
// as high as the screen less 700.
QRectF verticalWindow(double screenWidth, double screenHeight);

struct Row {
    QRectF window;
    double iconSize = 0;  // s; "Image9" is s + 30 square
    QHash<QString, QRectF> icons;
};
// The horizontal layout on a screen of the given size.
Row horizontal(double screenWidth, double screenHeight);

// Where the background picture goes in a pane: centred at its own size when
// the pane is at least that large, stretched over the pane otherwise. The
// picture's size is its stored size in hundredths of a millimetre, compared
// with the pane's twips as plain numbers.
QRectF backgroundPicture(const QSizeF& pane, const QSizeF& picture);

// The browser pane's address from the text of search.dat: the last item,
// an empty last line counting as an empty item.
QString searchAddress(const QString& text);

// The font family of the window's labels for an interface language.
QString labelFont(const QString& langName);

}  // namespace IconBar
