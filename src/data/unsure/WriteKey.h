#pragma once
// The key of a write a user may repeat: a random 128-bit text stored, in
// the write's own transaction, in a table whose key it is (tblWriteKey).
// The engine stores a key once, so a second write of the same work is
// refused whatever the desk remembers, and whether a write whose answer was
// lost was stored is the engine's own answer about its key.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace Db {

// 32 hexadecimal digits from the system's random source.
QString newWriteKey();
// 32 hexadecimal digits that name a work by what it is (its source, its
// target and what it copies): the same work gives the same key, in any
// window or run.
QString namedWriteKey(const QStringList& work);

// How many days a key is kept: past any question a desk may still ask of
// a write (a desk closed for months, a clock far out).
constexpr int kWriteKeyDays = 400;

// Stores key inside the caller's open transaction, dated by the server's
// day (made, when asked). False with refused set when the table holds it
// already (that work was stored); false with error when the statement
// failed. A commit of the same key still on its way is waited for, within
// the statement's bound.
bool storeWriteKey(const QSqlDatabase& db, const QString& key, bool* refused, QString* error = nullptr,
                   QDate* made = nullptr);

// Forgotten: not there, and the write was sent so long ago (made: the
// server's day its key was stored under, invalid when not known, as for a
// write an earlier version kept; none for a write sent just now) that its
// key may have gone after its days: it cannot be told any more.
enum class KeyAnswer { Stored, NotStored, Unknown, Forgotten };
// Whether a write under key was stored: the key stored in a transaction of
// its own that is rolled back. Refused: stored; stored: not stored (or
// Forgotten); a commit of it still on its way is waited for a few seconds
// and then is Unknown ("cannot tell yet"), as is a database that does not
// answer (why).
KeyAnswer askWriteKey(const QSqlDatabase& db, const QString& key, QString* why,
                      const std::optional<QDate>& made = std::nullopt);

// Removes keys made kWriteKeyDays or more before the server's day but those
// still kept (no kept write can ask about the rest). A login that may not
// remove them removes nothing (skipped set). False with error when it failed.
bool purgeWriteKeys(const QSqlDatabase& db, const QStringList& kept, QString* error = nullptr,
                    bool* skipped = nullptr);

}  // namespace Db
