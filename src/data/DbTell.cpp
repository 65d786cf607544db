#include "data/DbTell.h"

namespace Db {
namespace {

struct Hooks {
    std::function<void(const QString&)> tell;
    std::function<void()> waitBegins;
    std::function<void(qint64)> waited;
    std::function<void()> updating;
    std::function<void()> longWait;
};

Hooks& hooks()
{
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

}  // namespace Db
