#include "print/PrintFace.h"

namespace PrintFace {
namespace {
Hooks& hooks()
{
    static Hooks h;
    return h;
}

// Runs a hook when the cheque window has installed it.
template <class Fn, class... Args>
auto run(const Fn& fn, Args&&... args)
{
    using Result = decltype(fn(std::forward<Args>(args)...));
    return fn ? fn(std::forward<Args>(args)...) : Result();
}
}  // namespace

void install(Hooks h) { hooks() = std::move(h); }
void uninstall() { hooks() = Hooks(); }

void clearEntry() { run(hooks().clearEntry); }
void focusPayee() { run(hooks().focusPayee); }
void clearSecondPayee() { run(hooks().clearSecondPayee); }
void popupMenu(const QPoint& globalPos) { run(hooks().popupMenu, globalPos); }
QWidget* owner() { return run(hooks().owner); }
void keepUnrecorded(const PrintEngine::FaceSnapshot& face) { run(hooks().keepUnrecorded, face); }

}  // namespace PrintFace
