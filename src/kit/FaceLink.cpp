#include "kit/FaceLink.h"

namespace FaceLink {
namespace {
Hooks& hooks()
{
    static Hooks h;
    return h;
}
}  // namespace

void install(Hooks h) { hooks() = std::move(h); }
void uninstall() { hooks() = Hooks(); }

int accountKey() { return hooks().accountKey ? hooks().accountKey() : 0; }
QString accountName() { return hooks().accountName ? hooks().accountName() : QString(); }
void refreshAccountMenu()
{
    if (hooks().refreshAccountMenu)
        hooks().refreshAccountMenu();
}
void reloadAccount()
{
    if (hooks().reloadAccount)
        hooks().reloadAccount();
}
void selectAccount(const QString& name)
{
    if (hooks().selectAccount)
        hooks().selectAccount(name);
}
bool inDesignMode() { return hooks().inDesignMode ? hooks().inDesignMode() : false; }
void refreshPayees()
{
    if (hooks().refreshPayees)
        hooks().refreshPayees();
}

}  // namespace FaceLink
