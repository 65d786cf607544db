#pragma once
// Mouse and keys as a user gives them. On the display server of the test run
// (the "*RealDisplay*" tests' own CTest entry) they go through the X server
// (xdotool), so its grabs apply: an open list holds the pointer and the
// keyboard. Offscreen they go to the window's QWindow, through Qt's routing.

#include <QPoint>
#include <QString>
#include <functional>

class QComboBox;
class QWidget;

namespace DisplayInput {

// True on a real display server.
bool real();
// True in the display entry when no display server could be had.
bool missing();

// Clicks w with the left button at at (its centre when null), through the
// window that holds it.
void click(QWidget* w, QPoint at = QPoint());
// Clicks w where place() says (w's coordinates), once ready() holds with
// the pointer there: what the click acts on is then in place (a list's
// current row is the item under the pointer, which the list makes current
// as the pointer moves over it). place() is read again while waiting: a
// window still being placed or sized takes the pointer along. False, with a
// failure added, when it never is ready within ms.
bool clickWhen(QWidget* w, const std::function<QPoint()>& place, const std::function<bool()>& ready,
               int ms = 30000);
// The halves of a slow click on w: the button goes down, and later up where
// the pointer stands.
void press(QWidget* w, QPoint at = QPoint());
void release(QWidget* w, QPoint at = QPoint());

// Types text (plain characters) into the window's focus.
void type(QWidget* window, const QString& text);
// One key with modifiers to the window's focus, Qt's way of naming it
// ("Ctrl+A", "Shift+Tab", "Tab").
void key(QWidget* window, const QString& keys);

// The box's list is open and on the screen (its window exposed): from then
// on it holds the pointer.
bool listShown(const QComboBox* box);

// Runs the events until cond holds; false when it never does in ms.
bool waitFor(const std::function<bool()>& cond, int ms = 10000);

}  // namespace DisplayInput

// Skips a test of the display entry that has no display server.
#define QUILLET_DISPLAY_OR_SKIP()    \
    if (DisplayInput::missing())      \
    GTEST_SKIP() << "no display server (QUILLET_TEST_DISPLAY unset or not reachable)"
