#pragma once
// Where the program puts its windows: fully on the screen area windows may
// take (the screen less its panels and docks), clear of what must stay in
// sight, and dialogs in front of the window that opened them. Places are
// screen pixels.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace WindowPlace {

// w's screen (the primary one when w has none), whole.
QRect screen(const QWidget* w = nullptr);
// The area windows may take on it.
QRect available(const QWidget* w = nullptr);
// Tests pretend the screen is whole and its available area is area; empty
// rectangles end that.
void setScreenForTests(const QRect& whole, const QRect& area);

// rect moved to lie inside area; when it is wider or higher than area, its
// left or top edge stays in sight.
QRect inside(const QRect& rect, const QRect& area);
// The same, and first cut to area's size where it is larger.
QRect fit(const QRect& rect, const QRect& area);
// The factor (at most 1) that shrinks size to fit in room; 1 when it fits
// or room is empty.
double scaleToFit(const QSize& size, const QSize& room);
// The place nearest to preferred for a rectangle of its size that lies in
// area and does not cover keepClear; when there is none, inside(preferred).
QRect clearOf(const QRect& preferred, const QRect& area, const QRect& keepClear);

// The frame the desktop gives the program's windows, as last seen on one of
// them. A window the desktop has not framed yet (it frames a window some time
// after it is shown) is placed as if it had this frame, and placed once more
// when its own frame is known.
QMargins usualFrame();
void setUsualFrame(const QMargins& frame);
// w's frame: its own once the desktop has framed it, else usualFrame();
// none for a window that takes no frame (frameless, a pop-up).
QMargins frameOf(const QWidget* w);

// Centres a window, frame included, on its available area.
void centre(QWidget* w);
// Puts a window's frame onto its available area, cutting its size when
// resizable is true and it is larger.
void fitWindow(QWidget* w, bool resizable = false);
// The windows owned by owner that are shown stand in front of it.
void raiseOwned(QWidget* owner);
// Minimizing a modeless window owned by owner leaves owner where it is: the
// desktop takes a dialog's parent away with the dialog, so owner's modeless
// windows are shown as no dialog's parent's. Modal ones keep their tie.
void minimizeOwnedAlone(QWidget* owner);

}  // namespace WindowPlace
