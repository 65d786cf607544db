#pragma once
// Showing that the window's thread waits on the database. While it waits it
// paints nothing and takes no click, so what shows the wait is put up
// before the wait or from inside it: the busy pointer at once for work that
// may wait (an action that goes to the database), and, once a wait the
// thread can see (a lock another desk holds) has lasted about a second, a
// note on the window that says so. Both go when the thread is back in an
// event loop, a message box's included. Off the window's thread nothing
// happens.

#include <QString>
#include <functional>

namespace DeskWait {

// How long a wait goes before the note shows.
constexpr int kNoteAfterMs = 800;

// Work that may wait on the database starts: the busy pointer, at once.
void begin();
// The window's thread has waited ms so far, and waits on: from kNoteAfterMs
// on, the busy pointer and the note.
void waited(qint64 ms);

// Work known to take a while starts (an update of the database's tables):
// the busy pointer and the note with text, at once, until the thread is
// back in an event loop.
void noteNow(const QString& text);

// A box of the work's own shows the wait (a reading's progress with its
// Stop), while up is true.
void showsBox(bool up);

// From any thread: whether the busy pointer, or the note (on a window that
// is shown) or a box, shows a wait now.
bool shown();
bool noteShown();

// The note's text in the interface language (set by the application).
void setNoteText(std::function<QString()> text);

// The window's thread waits, asking again every moment, on what another
// desk holds (the account a Save needs): the note shows at once with a
// Stop, in a window of its own over the window that waits (above any other
// and any modal box, so one click takes it whichever window is active), and
// the events turn for ms at most, so the windows paint; of the user's input
// only the Stop (a click, or Escape) is taken. False once the
// Stop was pressed. pauseEnds takes the note away when the wait is over.
// Off the window's thread the pause sleeps.
bool pause(int ms);
void pauseEnds();
// The Stop's caption, and the note's words beside it (which tell the Stop
// and Escape), in the interface language.
void setStopText(std::function<QString()> text);
void setStopNoteText(std::function<QString()> text);

}  // namespace DeskWait
