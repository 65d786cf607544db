#include "kit/ShellLink.h"

namespace ShellLink {
namespace {
Hooks& hooks()
{
    static Hooks h;
    return h;
}
}  // namespace

void install(Hooks h) { hooks() = std::move(h); }

QWidget* iconBar() { return hooks().iconBar ? hooks().iconBar() : nullptr; }
QRect iconArea() { return hooks().iconArea ? hooks().iconArea() : QRect(); }
bool unloadIconBar() { return hooks().unloadIconBar ? hooks().unloadIconBar() : false; }
void endProgram()
{
    if (hooks().endProgram)
        hooks().endProgram();
}
void rememberPassword(const QString& password)
{
    if (hooks().rememberPassword)
        hooks().rememberPassword(password);
}

}  // namespace ShellLink
