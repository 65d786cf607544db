#pragma once
// Type-ahead for editable combo boxes: each typed character is matched
// against the box's own list (first item that begins with the typed text,
// letter case ignored), the item is shown and its completed tail selected so
// that the next key replaces it.

#include <QList>
#include <QRect>
#include <QStringList>
#include <functional>
#include <optional>

class QComboBox;
class QKeyEvent;

namespace Autocomplete {

// The key code a key press stands for: the character's code for a printable
// key, 8 for Backspace, 13 for Enter, 27 for Escape, 1 to 26 for Ctrl with a
// letter (copy, cut, paste ...); -1 for keys that type nothing (arrows,
// Delete, Tab, function keys), which completion leaves alone.
int keyCode(const QKeyEvent* event);

// Handles one key code for box and returns the code to pass on: 0 swallows
// the key, 13 passes Enter on to the caller. Without a box or edit part the
// key is passed on unchanged.
int completeCombo(QComboBox* box, int key);

// Opens the box's list. The list opens below its box, clear of the other
// controls of its window (see clearOf): the user typed and did not ask for
// it, and a click meant for the next box must land there, not choose an item.
void showDrop(QComboBox* box);

// Where a list placed at list goes so that it covers none of controls: moved
// right past the ones it covers, or else left past them, staying within
// the screen's width; list itself when neither fits.
QRect clearOf(const QRect& list, const QList<QRect>& controls, const QRect& screen);

// Puts box under type-ahead: the box and its open list hand every key
// press to completeCombo and drop the keys it swallows. Enter reaches the
// edit part (returnPressed) with the list closed. Leaving the box with the
// list open works as with it closed: Tab and Shift+Tab close the list and
// move the focus on, and a click on another control closes the list and
// reaches that control. Ctrl+A selects the whole text. Also turns off the
// box's own completion and its adding of typed text to the list.
void attach(QComboBox* box);

// What a list of shared records holds now (payees, accounts): other desks
// add to them while this one runs. Nothing when the read failed.
using Reader = std::function<std::optional<QStringList>()>;

// attach, and the box's list is read again (names) when its window becomes
// active and when the list opens; a list that differs is replaced, the text
// in the box stays. A failed read keeps the list as it is.
void attach(QComboBox* box, Reader names);

// Replaces the box's list with names, the text in the box (and what of it
// is selected) kept; nothing changes when the list is the same.
void refill(QComboBox* box, const QStringList& names);

}  // namespace Autocomplete
