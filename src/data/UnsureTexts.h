#pragma once
// What the user is told of a write whose commit went unanswered, in the
// interface language when a hook supplies it (Module1::installHooks): it is
// given the text's key and its English. data/UnsureWrite.h declares the
// sentences its windows use as well.

#include <QString>
#include <QStringList>
#include <functional>

namespace Db {

QString notStoredText(const QString& button);
QString unknownText(const QString& button);
QString storedBeforeText(const QString& described);
QString lostText(const QString& button);
QString closedUnknownText();
QString rowsMissingText(const QString& button);
QString storedOnceText(const QString& described);
void setUnsureTexts(std::function<QString(const char* key, const char* english)> text);

QString foundStoredText(const QString& described);
QString foundNotStoredText(const QString& described);
QString foundLostText(const QString& described);
// One sentence naming every write still unknown ("" when none).
QString exitText(const QStringList& names);

}  // namespace Db
