#pragma once
// The data layer's transactions (data/Db.h includes this): a write
// transaction that commits whole or leaves nothing, what became of a commit
// whose answer never came, and many rows into one table in one transaction.

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>

namespace Schema {
struct Table;
struct Column;
}  // namespace Schema

namespace Db {

// A commit sent whose answer never came (the connection was cut meanwhile):
// the server may have made it. transaction: the server's id of it.
struct UnsureCommit {
    qint64 transaction = 0;
    // The desk gave up on a server that did not answer at all (its watch
    // shut the connection): asking it at once would wait as long again.
    bool unanswered = false;
    // The server it was sent to (serverIdentity): an id is never asked of
    // another server, where it names another transaction.
    QString server;
};
// Lost: the server can no longer tell (the id is too old or not yet given
// there, as after a restore): it never will. Elsewhere: the server is
// another one than the write was sent to, which may tell it on its own.
enum class CommitOutcome { Committed, RolledBack, Unknown, Lost, Elsewhere };
// Whether the server made the commit. Certain only once the transaction has
// ended on the server: ask holding a lock it held (it kept the lock to its
// end) or after it ends (one still running is waited for a few seconds);
// Unknown, with the reason, while it runs on or when it cannot be asked.
CommitOutcome commitOutcome(const QSqlDatabase& db, const UnsureCommit& commit, QString* error = nullptr);

// What tells this server and database from any other: the cluster's
// system identifier where the login may read it, else the address and port
// it came to, each with the database. Neither the timeline (a promoted
// standby or a recovered copy starts a new one, keeping every commit) nor
// the start time parts a server: a copy restored from a backup counts as
// the same, and what it answers is believed only with the write's rows
// (UnsureWrite). Each function is asked first whether the login may call
// it; what it may not is left out. Read once per connection, before a write
// transaction begins; "" with the reason when it cannot be read.
QString serverIdentity(const QSqlDatabase& db, QString* error = nullptr);
// A kept identity as serverIdentity reads it now (an earlier version also
// kept the timeline and start time).
QString sameServer(const QString& kept);

// A write transaction that rolls back unless committed. Nested ones join the
// outer transaction. On SQLite it starts with BEGIN IMMEDIATE, so it waits
// (busy timeout) for another writer instead of failing later. When it cannot
// start, ok() is false and every statement on the connection fails until it
// ends: nothing is written outside it.
// A ReadOnly transaction is READ ONLY on the server (plain BEGIN on SQLite)
// and is meant to be rolled back: what its statements set for the session
// goes with it.
class Transaction {
public:
    enum class Mode { Write, ReadOnly };
    explicit Transaction(QSqlDatabase db, Mode mode = Mode::Write);
    ~Transaction();
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    bool commit(QString* error = nullptr);
    // After a failed commit of a write on the server: set when the
    // connection was lost before the answer came, so that what the
    // transaction wrote may be stored all the same; a caller that would
    // write it again asks commitOutcome() first.
    std::optional<UnsureCommit> unsure() const { return m_unsure; }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    void end();
    void rollback();
    QSqlDatabase m_db;
    QString m_error;
    quint64 m_generation = 0;
    bool m_outer = false;
    bool m_write = true;
    bool m_done = false;
    std::optional<UnsureCommit> m_unsure;
};

// Many rows into one table: one statement text, prepared once, all in one
// transaction. A failed row fails the batch: nothing of it is kept.
class BatchInsert {
public:
    BatchInsert(const QSqlDatabase& db, const QString& table, const QStringList& columns);
    // Values in the order of the columns.
    bool add(const QVariantList& values);
    bool commit(QString* error = nullptr);
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    QSqlDatabase m_db;
    Transaction m_tx;
    std::shared_ptr<QSqlQuery> m_q;
    QString m_error;
    int m_columns = 0;
    // Each column looked up once, for the length check of every row.
    QList<const Schema::Column*> m_checked;
    // The table, when each row's new key is to be checked (SQLite).
    const Schema::Table* m_keyed = nullptr;
};

}  // namespace Db
