/*
 * Holds one process-wide Hooks value that install replaces and uninstall resets to
 * default-constructed hooks. Each forwarding function passes its hook and arguments to Hook::run.
 */
#include "print/PrintFace.h"

#include "kit/Hook.h"

namespace PrintFace {
namespace {
Hooks& hooks()
{
    static Hooks h;
    return h;
}
}  // namespace

void install(Hooks h) { hooks() = std::move(h); }
void uninstall() { hooks() = Hooks(); }

void clearEntry() { Hook::run(hooks().clearEntry); }
void focusPayee() { Hook::run(hooks().focusPayee); }
void clearSecondPayee() { Hook::run(hooks().clearSecondPayee); }
void popupMenu(const QPoint& globalPos) { Hook::run(hooks().popupMenu, globalPos); }
QWidget* owner() { return Hook::run(hooks().owner); }
void keepUnrecorded(const PrintEngine::FaceSnapshot& face) { Hook::run(hooks().keepUnrecorded, face); }

}  // namespace PrintFace
