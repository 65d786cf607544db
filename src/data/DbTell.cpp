/*
 * Each notification passes straight to a hook held in one function-local static Hooks, and a hook
 * left unset makes its call do nothing. The one exception is pauseForLock, which sleeps instead
 * and reports no Stop. The setters move the given functions in, replacing the earlier ones. The
 * wait pair and the lock-pause pair are each set together.
 */
#include "data/DbTell.h"

#include <QThread>

namespace Db {
namespace {

struct Hooks {
    std::function<void(const QString&)> tell;
    std::function<void()> waitBegins;
    std::function<void(qint64)> waited;
    std::function<void()> updating;
    std::function<void()> longWait;
    std::function<bool(int)> pauseForLock;
    std::function<void()> lockWaitEnds;
};

Hooks& hooks()
{
    // Built on first use by any setter or notifier, so a call made before the start installs hooks
    // finds them empty rather than uninitialised.
    static Hooks h;
    return h;
}

}  // namespace

void tell(const QString& text)
{
    if (hooks().tell)
        hooks().tell(text);
}

void setTellHook(std::function<void(const QString&)> hook) { hooks().tell = std::move(hook); }

void waitBegins()
{
    if (hooks().waitBegins)
        hooks().waitBegins();
}

void waited(qint64 ms)
{
    if (hooks().waited)
        hooks().waited(ms);
}

void setWaitHooks(std::function<void()> begins, std::function<void(qint64)> waited)
{
    hooks().waitBegins = std::move(begins);
    hooks().waited = std::move(waited);
}

void updating()
{
    if (hooks().updating)
        hooks().updating();
}

void setUpdatingHook(std::function<void()> hook) { hooks().updating = std::move(hook); }

void longWait()
{
    if (hooks().longWait)
        hooks().longWait();
}

void setLongWaitHook(std::function<void()> hook) { hooks().longWait = std::move(hook); }

bool pauseForLock(int ms)
{
    if (hooks().pauseForLock)
        return hooks().pauseForLock(ms);
    // With no hook the whole ms is slept with nothing painted. The answer is always true, since no
    // Stop can be pressed.
    QThread::msleep(ulong(ms));
    return true;
}

void lockWaitEnds()
{
    if (hooks().lockWaitEnds)
        hooks().lockWaitEnds();
}

// Both are replaced at once: passing empty functions clears the pair, and the pause falls back to
// sleeping.
void setLockPauseHooks(std::function<bool(int)> pause, std::function<void()> ends)
{
    hooks().pauseForLock = std::move(pause);
    hooks().lockWaitEnds = std::move(ends);
}

}  // namespace Db
