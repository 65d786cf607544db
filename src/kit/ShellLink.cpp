/*
 * Forwards calls from windows to the shell routines held in one process-wide Hooks set, which
 * install replaces as a whole.
 */
#include "kit/ShellLink.h"

#include "kit/Hook.h"

namespace ShellLink {
namespace {
Hooks& hooks()
{
    static Hooks h;
    return h;
}
}  // namespace

void install(Hooks h) { hooks() = std::move(h); }

QWidget* iconBar() { return Hook::run(hooks().iconBar); }
QRect iconArea() { return Hook::run(hooks().iconArea); }
bool unloadIconBar() { return Hook::run(hooks().unloadIconBar); }
void endProgram() { Hook::run(hooks().endProgram); }
void rememberPassword(const QString& password) { Hook::run(hooks().rememberPassword, password); }
// With no hook installed the answer is true, so the program may end.
bool otherWindowsMayEnd() { return !hooks().otherWindowsMayEnd || hooks().otherWindowsMayEnd(); }

}  // namespace ShellLink
