// The sentences that tell the user of a write whose commit went unanswered.

#include "data/UnsureTexts.h"

namespace Db {

namespace {
// The hook is a function-local static, so it exists the first time any text is asked for, whatever
// order other statics start in; setUnsureTexts replaces it, and every later call to text() sees
// the new one.
std::function<QString(const char*, const char*)>& textHook()
{
    static std::function<QString(const char*, const char*)> hook;
    return hook;
}

QString text(const char* key, const char* english)
{
    // An empty hook, or a hook that returns an empty string for the key, leaves the English in
    // place: a hook with no translation for "lblUnsure" still yields the English sentence.
    const QString fromHook = textHook() ? textHook()(key, english) : QString();
    return fromHook.isEmpty() ? QString::fromUtf8(english) : fromHook;
}


// A button's caption as the user reads it.
QString plain(QString button) { return button.remove(QLatin1Char('&')); }
}  // namespace

QString notStoredText(const QString& button)
{
    // %1 is the button's caption with every '&' removed, so a button "&Save" is named "Save" in
    // the sentence.
    return text("lblNotStored", "The connection to the database server was lost while it stored this, and the "
                                "server did not store it: press %1 again to store it.")
        .arg(plain(button));
}

QString unknownText(const QString& button)
{
    return text("lblUnsure", "The connection to the database server was lost while it stored this, so it may have "
                             "been stored; the server cannot tell yet, and the next %1 asks it first and never "
                             "stores it twice.")
        .arg(plain(button));
}

QString storedBeforeText(const QString& described)
{
    // described goes in as given: it names the write, not a button, so no '&' is removed from it.
    return text("lblStoredBefore", "%1 was stored before the connection was lost; your changes are not saved.")
        .arg(described);
}

QString lostText(const QString& button)
{
    return text("lblUnsureLost", "The connection to the database server was lost while it stored this, so it may "
                                 "have been stored, and the server can no longer tell: look for it in the register, "
                                 "and press %1 again only if it is not there.")
        .arg(plain(button));
}

QString closedUnknownText()
{
    // This sentence takes no argument, since it names neither a button nor a write.
    return text("lblUnsureClosed", "What you last saved in this window may have been stored, which the server could "
                                   "not tell yet: look for it in the register before you enter it again.");
}

QString rowsMissingText(const QString& button)
{
    return text("lblUnsureMissing", "What was sent before the connection was lost is not in the register, so it was "
                                    "not stored: press %1 again to store it.")
        .arg(plain(button));
}

QString storedOnceText(const QString& described)
{
    return text("lblStoredOnce", "%1 was stored before the connection was lost; it is not stored again.")
        .arg(described);
}

// Only texts built after this call use the new hook; strings returned earlier keep the language
// they had.
void setUnsureTexts(std::function<QString(const char*, const char*)> hook) { textHook() = std::move(hook); }

QString foundStoredText(const QString& described)
{
    return text("lblUnsureFoundStored", "%1, which the server could not tell when Quillet last ended, was stored.")
        .arg(described);
}

QString foundNotStoredText(const QString& described)
{
    return text("lblUnsureFoundNotStored", "%1, which the server could not tell when Quillet last ended, was not "
                                           "stored: enter it again.")
        .arg(described);
}

QString foundLostText(const QString& described)
{
    return text("lblUnsureFoundLost", "%1, which the server could not tell when Quillet last ended, may have been "
                                      "stored, and the server can no longer tell: look for it in the register.")
        .arg(described);
}

// An empty list gives an empty string and one name fills %1; with more names, the opening sentence
// comes first, then each name on its own line, so two names give three lines.
QString exitText(const QStringList& names)
{
    if (names.isEmpty())
        return QString();
    if (names.size() == 1)
        return text("lblUnsureExit", "%1 may have been stored, which the server could not tell yet: look for it in "
                                     "the register before you enter it again; the next start asks the server.")
            .arg(names.first());
    // The names are joined after text() returns, so the hook only ever sees the key and its
    // English, never the names.
    return text("lblUnsureExitMany", "These may have been stored, which the server could not tell yet: look for "
                                     "them in the register before you enter them again; the next start asks the "
                                     "server.")
           + QLatin1Char('\n') + names.join(QLatin1Char('\n'));
}


}  // namespace Db
