#pragma once
// What the display server shows, read over a connection of the caller's own,
// so a thread may look at the screen while the window's thread is held in a
// statement and turns no event.

#include <QByteArray>
#include <QImage>

namespace ScreenGrab {

// The whole screen of display (":N") as the X server has it now; a null
// image when it cannot be read.
QImage screen(const QByteArray& display);

}  // namespace ScreenGrab
