#pragma once
// A write a user may repeat (a Save) whose commit may have gone unanswered:
// the connection was cut after the server received the commit and before its
// answer came, so the write may be stored all the same. Whoever repeats the
// write keeps one. Such a write is asked about as soon as the server answers
// again, before the user is told; while that cannot be told, it is kept and
// the next attempt asks first, so the write is never stored twice.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "data/DbTransaction.h"

namespace Db {

class UnsureWrite {
public:
    enum class Outcome { Stored, NotStored, Unknown };
    // Takes again, inside the transaction that asks, a lock the write held
    // to its end (the account's number lock): the answer then waits for a
    // write still ending on the server.
    using Hold = std::function<bool(QString* error)>;

    // Whether a write is kept whose outcome is not known yet.
    bool pending() const { return m_commit.has_value(); }
    std::optional<UnsureCommit> commit() const { return m_commit; }
    void keep(const UnsureCommit& commit) { m_commit = commit; }
    void forget();

    // After tx's commit failed: when its answer was lost, the write is kept
    // and asked about at once (settle). NotStored when the commit failed
    // otherwise. error holds what the user is told (empty once Stored).
    Outcome failed(const QSqlDatabase& db, const Transaction& tx, QString* error = nullptr, const Hold& hold = {});
    // Asks the server about the write kept: Stored or NotStored forget it,
    // Unknown keeps it, with the reason in error. Nothing kept: NotStored,
    // nothing asked, error untouched.
    Outcome settle(const QSqlDatabase& db, QString* error = nullptr, const Hold& hold = {});

    // What the write stored (a new row's key), set by the write before its
    // commit: the caller goes on with it once the write is found Stored.
    QVariant stored;

private:
    std::optional<UnsureCommit> m_commit;
};

// What the user is told of a write whose commit went unanswered: not stored
// (it may be saved again), or not known yet (the next attempt asks first).
// In the interface language when a hook supplies it (Module1::installHooks):
// it is given the text's key ("lblNotStored", "lblUnsure") and its English.
QString notStoredText();
QString unknownText();
void setUnsureTexts(std::function<QString(const char* key, const char* english)> text);

}  // namespace Db
