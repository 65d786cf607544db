#pragma once
// What the user is told of the writes kept from an earlier run and of those
// named at Exit (the other sentences of an unsure write are declared in
// data/UnsureWrite.h): in the interface language when a hook supplies it.

#include <QString>
#include <QStringList>

namespace Db {

QString foundStoredText(const QString& described);
QString foundNotStoredText(const QString& described);
QString foundLostText(const QString& described);
// One sentence naming every write still unknown ("" when none).
QString exitText(const QStringList& names);

}  // namespace Db
