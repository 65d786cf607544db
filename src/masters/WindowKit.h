#pragma once
// Small helpers the master-data windows share: places in twips (the truth;
// 15 twips to a screen pixel), their fonts, and unloading a window from
// inside one of its own handlers.

class QFont;
class QWidget;

namespace WindowKit {

int px(int twips);

// Puts w at left, top with the given size, all in twips.
void place(QWidget* w, int left, int top, int width, int height);

// Tahoma at a size in points.
QFont tahoma(double points, bool bold = false);

// Forgets the window in the registry of open windows at once and closes it;
// it is destroyed when the handler that unloads it has returned.
void unloadSelf(QWidget* w);

}  // namespace WindowKit
