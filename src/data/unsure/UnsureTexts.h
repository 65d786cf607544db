#pragma once
// What the user is told of a write whose commit went unanswered: not stored
// (press the button again), may have been stored (the next press asks
// first), stored before with other values (your changes are not saved), or
// a window closed while it was unknown. In the interface language when a hook supplies it
// (Module1::installHooks): it is given the text's key and its English.

#include <QString>
#include <QStringList>
#include <functional>

namespace Db {

QString notStoredText(const QString& button = QStringLiteral("Save"));
QString unknownText(const QString& button = QStringLiteral("Save"));
QString storedBeforeText(const QString& described);
QString closedUnknownText();
// The same, for a write the kept file could not take (why), naming it.
QString closedNotKeptText(const QString& described, const QString& why, const QString& where);
QString storedOnceText(const QString& described);
// A work stored before the connection was lost, whose correction was then
// saved over it (a voucher: its cheque's one).
QString correctedOverText(const QString& described);
void setUnsureTexts(std::function<QString(const char* key, const char* english)> text);

QString foundStoredText(const QString& described);
QString foundNotStoredText(const QString& described);
QString foundLostText(const QString& described);
// Where a work of that record can be seen, for a user sent to look for it.
QString seenText(const QString& record);
QString foundTooOldText(const QString& described, const QString& where);
// An earlier version's write, kept without the day it was sent, found not
// stored: its age is not known, so nothing is claimed of it.
QString foundUndatedText(const QString& described, const QString& where);
// A write whose outcome is unknown that the kept file could not take (why):
// the next start will not know of it.
QString notKeptText(const QString& described, const QString& why, const QString& where);
// One write of many, named with where it can be seen.
QString lookInText(const QString& described, const QString& where);
QString keptFileUnreadableText(const QString& why);
// One sentence naming every write still unknown ("" when none): those the
// next start asks about, and those the kept file could not take (why),
// each with where it can be seen.
QString exitText(const QStringList& names, const QStringList& notKept = {}, const QString& why = {});

}  // namespace Db
