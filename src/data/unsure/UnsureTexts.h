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
QString storedOnceText(const QString& described);
void setUnsureTexts(std::function<QString(const char* key, const char* english)> text);

QString foundStoredText(const QString& described);
QString foundNotStoredText(const QString& described);
QString foundLostText(const QString& described);
QString foundTooOldText(const QString& described);
QString keptFileUnreadableText(const QString& why);
// One sentence naming every write still unknown ("" when none).
QString exitText(const QStringList& names);

}  // namespace Db
