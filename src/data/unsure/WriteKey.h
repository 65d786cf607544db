#pragma once
// The key of a write a user may repeat: a random 128-bit text stored, in
// the write's own transaction, in a table whose key it is (tblWriteKey).
// The engine stores a key once, so a second write of the same work is
// refused whatever the desk remembers, and whether a write whose answer was
// lost was stored is the engine's own answer about its key.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace Db {

// 32 hexadecimal digits from the system's random source.
QString newWriteKey();

// Stores key inside the caller's open transaction. False with refused set
// when the table holds it already (that work was stored); false with error
// when the statement failed. A commit of the same key still on its way is
// waited for, within the statement's bound.
bool storeWriteKey(const QSqlDatabase& db, const QString& key, bool* refused, QString* error = nullptr);

enum class KeyAnswer { Stored, NotStored, Unknown };
// Whether a write under key was stored: the key stored in a transaction of
// its own that is rolled back. Refused: stored; stored: not stored; a
// commit of it still on its way is waited for a few seconds and then is
// Unknown ("cannot tell yet"), as is a database that does not answer (why).
KeyAnswer askWriteKey(const QSqlDatabase& db, const QString& key, QString* why);

// Removes keys made more than 30 days before today but those still kept
// (no kept write can ask about the rest). False with error when it failed.
bool purgeWriteKeys(const QSqlDatabase& db, const QStringList& kept, QString* error = nullptr);

}  // namespace Db
