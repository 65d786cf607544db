#pragma once
// What a reader sees of a window's controls: captions their controls cut,
// and controls that cover one another or run past the edge of what holds
// them (a button under a frame takes no clicks; a caption under a box or
// beyond the window's edge cannot be read).

#include <QString>
#include <QStringList>

class QWidget;

namespace WindowGeometry {

// What a caption shows: blanks at its end take no visible room, and a single
// "&" marks the access key.
QString shown(const QString& caption);

// "window.control: "text" needs n, has m" for every shown caption that is cut.
QStringList cutCaptions(QWidget* window);

// "window: A [x,y wxh] covers B [...]" for every two shown controls of one
// holder (the window, a frame, a bar, a tab page) whose places overlap (a
// caption by where its text stands), and "window: A [...] runs past the edge
// of B" for a control partly outside its holder. Not counted: controls that
// let the mouse through (drawn overlays), labels without caption (bars and
// lines drawn behind controls), controls put wholly out of sight, and the
// window's designed backdrops named in backdrops.
QStringList overlaps(QWidget* window, const QStringList& backdrops = {});

}  // namespace WindowGeometry
