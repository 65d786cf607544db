#include "print/PrintFace.h"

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

void clearEntry()
{
    if (hooks().clearEntry)
        hooks().clearEntry();
}
void focusPayee()
{
    if (hooks().focusPayee)
        hooks().focusPayee();
}
void clearSecondPayee()
{
    if (hooks().clearSecondPayee)
        hooks().clearSecondPayee();
}
void popupMenu(const QPoint& globalPos)
{
    if (hooks().popupMenu)
        hooks().popupMenu(globalPos);
}
QWidget* owner() { return hooks().owner ? hooks().owner() : nullptr; }

}  // namespace PrintFace
