#pragma once
// Colour themes. A theme is a pair of colours: the base (window, frames,
// check boxes, option buttons, a grid's fixed-cell text) and the accent
// (command buttons, the bottom strip, a grid's fixed cells and selection,
// shape borders). Controls are picked by their names, so a control's name
// decides its colour.

#include <QColor>
#include <QPalette>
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

// Relative luminance (0 black .. 1 white) and the contrast ratio of two
// colours (1 .. 21) as the common accessibility guidelines define them; text
// reads where the ratio is at least kReadable.
double luminance(const QColor& c);
double contrast(const QColor& a, const QColor& b);
constexpr double kReadable = 4.5;

// Black or white, whichever reads better on the background.
QColor inkOn(const QColor& background);

// The colour of a disabled control's text: its ink taken halfway to its
// background, so it reads as greyed out on any theme.
QColor disabledInk(const QColor& ink, const QColor& background);

// Sets the text colour of every state but the disabled one, which gets
// disabledInk of it.
void setInk(QPalette& palette, QPalette::ColorRole role, const QColor& ink, const QColor& background);

}  // namespace MODThm
