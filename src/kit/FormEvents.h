#pragma once
// A window's "activate" moment, as the windows' handlers expect it: once the
// window has been shown (after the events already queued), and again each
// time the user comes back to it from another window of the program. Not
// when a message box, input box or file dialog over it closes, nor when the
// user comes back from another program.

#include <functional>

class QWidget;

namespace FormEvents {

void onActivate(QWidget* window, std::function<void()> activate);

}  // namespace FormEvents
