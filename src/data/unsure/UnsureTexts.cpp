// The sentences that tell the user of a write whose commit went unanswered.

#include "data/unsure/UnsureTexts.h"

namespace Db {

namespace {
// A function-local static, so the hook exists at its first use. It stays empty until
// setUnsureTexts installs one.
std::function<QString(const char*, const char*)>& textHook()
{
    static std::function<QString(const char*, const char*)> hook;
    return hook;
}

// The hook is asked with the key and the English text. An unset hook, or one returning "", falls
// back to the English, so no sentence comes out blank.
QString text(const char* key, const char* english)
{
    const QString fromHook = textHook() ? textHook()(key, english) : QString();
    return fromHook.isEmpty() ? QString::fromUtf8(english) : fromHook;
}


// A button's caption as the user reads it.
QString plain(QString button) { return button.remove(QLatin1Char('&')); }
}  // namespace

// %1 gets the button's caption without its '&' marks, so "&Save" reads "Save".
QString notStoredText(const QString& button)
{
    return text("lblNotStored", "The connection to the database server was lost while it stored this, and the "
                                "server did not store it: press %1 again to store it.")
        .arg(plain(button));
}

// unknownTold() uses this sentence and appends notKeptText when the kept file does not hold the
// write.
QString unknownText(const QString& button)
{
    return text("lblUnsure", "The connection to the database server was lost while it stored this, so it may have "
                             "been stored; the server cannot tell yet, and the next %1 asks it first and never "
                             "stores it twice.")
        .arg(plain(button));
}

// %1 is the write's description, as describedOf() gives it, "A write" when it has none.
QString storedBeforeText(const QString& described)
{
    return text("lblStoredBefore", "%1 was stored before the connection was lost; your changes are not saved.")
        .arg(described);
}

QString closedUnknownText()
{
    return text("lblUnsureClosed", "What you last saved in this window may have been stored, which the server could "
                                   "not tell yet: Quillet asks it at the next Save or start and tells you then.");
}

// The not-kept sentence follows after one blank and fills its own three placeholders.
QString closedNotKeptText(const QString& described, const QString& why, const QString& where)
{
    return text("lblUnsureClosedNotKept", "What you last saved in this window may have been stored, which the server "
                                          "could not tell yet: Quillet asks it at the next Save and tells you then.") +
           QLatin1Char(' ') + notKeptText(described, why, where);
}

// Same single-placeholder form as storedBeforeText, with the description in %1.
QString storedOnceText(const QString& described)
{
    return text("lblStoredOnce", "%1 was stored before the connection was lost; it is not stored again.")
        .arg(described);
}

QString correctedOverText(const QString& described)
{
    return text("lblCorrectedOver", "%1 was stored before the connection was lost; your correction is saved over it.")
        .arg(described);
}

// Installing an empty function brings back the English for every text.
void setUnsureTexts(std::function<QString(const char*, const char*)> hook) { textHook() = std::move(hook); }

QString foundStoredText(const QString& described)
{
    // Queued by settled() for an orphan found stored and given to the user once through the
    // teller.
    return text("lblUnsureFoundStored", "%1, which the server could not tell before, was stored.")
        .arg(described);
}

QString foundNotStoredText(const QString& described)
{
    return text("lblUnsureFoundNotStored", "%1, which the server could not tell before, was not stored: enter it "
                                           "again.")
        .arg(described);
}

// The record's prefix picks where the user can look, and the prefixes are tried in order. "tblPV
// 3" and "tblRV 3" both give the voucher text, and an unknown or empty record gives the register.
QString seenText(const QString& record)
{
    if (record.startsWith(QLatin1String("member ")))
        return text("lblSeenMembers", "Create Batch, among the batch's members");
    if (record.startsWith(QLatin1String("upgrade payees ")))
        return text("lblSeenPayees", "the payee list");
    if (record.startsWith(QLatin1String("tblPV ")) || record.startsWith(QLatin1String("tblRV ")))
        return text("lblSeenVouchers", "the register, on its cheque's voucher");
    return text("lblSeenRegister", "the register");
}

QString foundLostText(const QString& described)
{
    // Used by restoreKept() for each keyless entry, which has no key to ask by.
    return text("lblUnsureFoundLost", "%1, which the server could not tell when Quillet last ended, may have been "
                                      "stored, and an earlier version kept nothing to ask it by: look for it in the "
                                      "register.")
        .arg(described);
}

QString foundTooOldText(const QString& described, const QString& where)
{
    // arg(described, where) fills both placeholders in one pass, so a "%" inside the description
    // is not taken as a placeholder.
    return text("lblUnsureTooOld", "%1, which the server could not tell before, was sent too long ago to be told "
                                   "any more: look for it in %2.")
        .arg(described, where);
}

QString keptFileUnreadableText(const QString& why)
{
    // %1 is either the parse reason from keptFromJson or the reason the caller gave restoreKept().
    return text("lblUnsureFileUnreadable", "What Quillet kept of writes the server could not tell could not be read "
                                           "(%1): look in the register, and in Create Batch among the batches' "
                                           "members, for what you saved last before it ended.")
        .arg(why);
}

QString foundUndatedText(const QString& described, const QString& where)
{
    return text("lblUnsureUndated", "%1, which the server could not tell before, may not have been stored: look for "
                                    "it in %2.")
        .arg(described, where);
}

QString notKeptText(const QString& described, const QString& why, const QString& where)
{
    // The placeholders appear as %2, %3, %1 in the sentence. Multi-argument arg() fills them by
    // number, so the description lands last.
    return text("lblUnsureNotKept", "It could not be kept for the next start (%2): if Quillet ends before the server "
                                    "tells it, look for it in %3: %1.")
        .arg(described, why, where);
}

QString lookInText(const QString& described, const QString& where)
{
    // Used by exitUnknownText() for each write the kept file could not take.
    return text("lblUnsureLookIn", "%1 (look for it in %2)").arg(described, where);
}

QString exitText(const QStringList& names, const QStringList& notKept, const QString& why)
{
    // Each non-empty group becomes one paragraph, and the paragraphs are joined by a blank line.
    // With both lists empty the result is "".
    QStringList parts;
    // One name is written into the sentence. Two names A and B give the general sentence followed
    // by "\nA\nB".
    if (names.size() == 1)
        parts << text("lblUnsureExit", "%1 may have been stored, which the server could not tell yet: the next start "
                                       "asks the server and tells you.")
                     .arg(names.first());
    else if (!names.isEmpty())
        parts << text("lblUnsureExitMany", "These may have been stored, which the server could not tell yet: the next "
                                           "start asks the server and tells you.") +
                     QLatin1Char('\n') + names.join(QLatin1Char('\n'));
    // Writes the kept file lacks get their own paragraph, with why in %1 and one entry per line.
    if (!notKept.isEmpty())
        parts << text("lblUnsureExitNotKept", "These may have been stored, which the server could not tell yet, and "
                                              "could not be kept for the next start (%1):")
                         .arg(why) +
                     QLatin1Char('\n') + notKept.join(QLatin1Char('\n'));
    return parts.join(QStringLiteral("\n\n"));
}


}  // namespace Db
