#pragma once
// No box waits for the user while a write's transaction is open: its locks
// would stay held while the user reads (another desk's Save waits on them),
// and the server ends a session left idle in one, losing the write. Every
// box of the program (ui/Dialogs.h) passes this gate first, and while a
// write of the window's thread is open the events turned inside it (a
// store's progress, the waiting note) take no user input but for the work's
// own Stop, and a window's own modal dialog run by exec is cancelled as it
// shows (in a debug build the program stops). The data layer stands above
// this one: the program's start tells the gate about writes
// (Module1::installHooks); until then none is open.

#include <QString>
#include <functional>
#include <source_location>

class QWidget;

namespace BoxGate {

// Where a write's transaction is open now: on the calling thread (beneath
// the caller, so it cannot end while the caller waits), on another only, or
// nowhere.
enum class Writes { None, Here, Elsewhere };
// now: where one is open; after: runs its function once none is
// (Db::afterWrites), from whichever thread ends the last.
void setWriteHooks(std::function<Writes()> now, std::function<void(std::function<void()>)> after);

// Asked by every box before it shows; what: the box, for the one who reads
// why the program stopped. True: show it now (a write open on another
// thread has been waited out, the events turning without user input). False
// when a write of the calling thread is open: a box told (Ok alone) goes to
// showOutsideWrites, a question takes the answer that keeps everything as it
// is. In a debug build that never returns: the program stops at once,
// naming the box and where it was asked, for such a caller is a fault.
bool mayShow(const QString& what, const std::source_location& where);

// Runs show on the window's thread once no write's transaction is open: from
// the next turn of its events, or after the last open one ends.
void showOutsideWrites(std::function<void()> show);

// A write's transaction is open on the calling thread, beneath the caller.
bool writeOpenHere();

// A write of the window's thread waits on another desk (the wait's note
// with its Stop stands) from waitBegins until waitEnds. Meanwhile the work
// is not progressing: a progress box of its own that would show (its own
// show timer) is held back until the wait ends, and never stands modal
// over the note's Stop.
void waitBegins();
void waitEnds();

// The widget (and what it holds) takes the user's input even while the
// events turn inside a write: the work's own Stop.
void takesInputInsideWrites(QWidget* w);

// While one lives the gate lets every box through, as if no write were
// open: for a test that brings about there what no user can, to see that
// the program's other defences hold.
class LetThrough {
public:
    LetThrough();
    ~LetThrough();
    LetThrough(const LetThrough&) = delete;
    LetThrough& operator=(const LetThrough&) = delete;
};

}  // namespace BoxGate
