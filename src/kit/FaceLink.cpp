/*
 * Forwards each request to the hooks the cheque window installed, kept in one static set; install
 * replaces the whole set and uninstall empties it, after which calls do nothing and give empty
 * values, except entryMayGo, which gives true.
 */
#include "kit/FaceLink.h"

#include "kit/Hook.h"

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

int accountKey() { return Hook::run(hooks().accountKey); }
QString accountName() { return Hook::run(hooks().accountName); }
void refreshAccountMenu() { Hook::run(hooks().refreshAccountMenu); }
void reloadAccount() { Hook::run(hooks().reloadAccount); }
void reloadAccountOf(int accKey)
{
    // Zero names no account, so nothing reloads; otherwise the face reloads only while it shows
    // accKey.
    if (accKey != 0 && accKey == accountKey())
        reloadAccount();
}
void selectAccount(const QString& name) { Hook::run(hooks().selectAccount, name); }
bool inDesignMode() { return Hook::run(hooks().inDesignMode); }
void refreshPayees() { Hook::run(hooks().refreshPayees); }
void batchWritten() { Hook::run(hooks().batchWritten); }
void databaseReplaced() { Hook::run(hooks().databaseReplaced); }
bool entryMayGo() { return !hooks().entryMayGo || hooks().entryMayGo(); }

}  // namespace FaceLink
