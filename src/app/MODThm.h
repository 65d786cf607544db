#pragma once
// Colour themes. A theme is a pair of colours: the base (window, frames,
// check boxes, option buttons, a grid's fixed-cell text) and the accent
// (command buttons, the bottom strip, a grid's fixed cells and selection,
// shape borders). Controls are picked by their names, so a control's name
// decides its colour.

#include <QColor>
#include <QString>

class QWidget;

namespace MODThm {

struct Colours {
    QColor base;
    QColor accent;
};

// The pair of a theme name; names compare exactly, and every other name
// (other letter case and "" included) gives the fallback pair.
Colours themeColours(const QString& theme);

// "MS Sans Serif" for the interface languages "Russian", "Arabic", "French"
// and "German", "Arial" for any other.
QString labelFont(const QString& langName);

// Colours the window, its controls and its bottom strip (may be null), and
// sets the font name of its labels, frames and date pickers by gLangName.
void applyTheme(QWidget* window, QWidget* strip, const QString& theme);

// The background colour a control shows (its palette's background role).
QColor backgroundOf(const QWidget* w);

}  // namespace MODThm
