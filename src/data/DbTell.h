#pragma once
// What the data layer tells the user, and the sign that the window's thread
// waits on the database, through hooks the program's start sets
// (Module1::installHooks): the layer itself shows no window. A hook not set
// does nothing.

#include <QString>
#include <functional>

namespace Db {

// A message for the user (a box with OK): "Database Updated", a failure.
void tell(const QString& text);
void setTellHook(std::function<void(const QString& text)> hook);

// Work that may wait on the database starts (the busy pointer, at once), and
// the window's thread has waited ms so far on a lock another desk holds.
void waitBegins();
void waited(qint64 ms);
void setWaitHooks(std::function<void()> begins, std::function<void(qint64 ms)> waited);

// Work known to hold the database a while starts (an update of its tables,
// once it holds the schema lock): the busy pointer and a note saying so, at
// once, until the window's thread is back in an event loop.
void updating();
void setUpdatingHook(std::function<void()> hook);

// The window's thread is about to wait on what it cannot watch meanwhile
// (another desk's schema lock, a server being connected again): the busy
// pointer and the waiting note, drawn before the wait begins, until the
// thread is back in an event loop.
void longWait();
void setLongWaitHook(std::function<void()> hook);

// The window's thread waits for a lock another desk holds by asking for it
// again every moment, never inside a statement that waits on the server:
// between two asks pauseForLock turns the window's events for ms at most
// (it paints; of the user's input only the note's Stop is taken), with the
// note and its Stop up. False once the user pressed Stop: the wait ends at
// once. lockWaitEnds takes the note away. Without a hook the pause sleeps.
bool pauseForLock(int ms);
void lockWaitEnds();
void setLockPauseHooks(std::function<bool(int ms)> pause, std::function<void()> ends);

}  // namespace Db
