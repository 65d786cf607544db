#pragma once
// The windows that drive the program once the splash has gone.

namespace MainWindows {

// Shows the icon bar window and, owned by it, the cheque window.
void showAfterSplash();

}  // namespace MainWindows
