#pragma once
// The data layer's transactions (data/Db.h includes this): a write
// transaction that commits whole or leaves nothing, what became of a commit
// whose answer never came, and many rows into one table in one transaction.

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

namespace Schema {
struct Table;
struct Column;
}  // namespace Schema

namespace Db {

// A commit sent whose answer never came (the connection was cut meanwhile):
// the server may have made it. What it wrote is known by the write key it
// stored in the same transaction (data/unsure/WriteKey.h).
struct UnsureCommit {
    QString key;
    // The database it was sent to (databaseIdentity): a key is asked only there.
    QString database;
    // The server's date the key was stored under (its age decides whether
    // the key can still be asked); invalid when not known.
    QDate made;
    // The desk gave up on a server that did not answer at all (its watch
    // shut the connection): asking it at once would wait as long again.
    bool unanswered = false;
};

// What tells this database from another: on the server its name and its
// own mark (tblDbMark: a random text made once with the database, which a
// recovered copy and a dump restored keep; a copy under another name has
// another name), and where the login may read it the cluster's system
// identifier; on SQLite its file. Read as the window's connection opens
// (and by a write on any other before its transaction begins, where its
// failure fails nothing); "" with the reason when it cannot be read.
QString databaseIdentity(const QSqlDatabase& db, QString* error = nullptr);
// Whether a kept identity names the database now read: the same name and
// mark; an identity an earlier version kept, without a mark, by its name
// and the system identifier where both sides read one.
bool sameDatabase(const QString& kept, const QString& here);

// Whether a write's transaction is open on any connection now, from any
// thread. Nothing may wait for a person while one is: its locks stay held
// (another desk's Save waits on them) and the server ends a session left
// idle in a transaction (kIdleInTransactionMs), losing the write.
bool writeOpen();
// Whether one is open on the calling thread: work beneath the caller, which
// cannot end while the caller waits.
bool writeOpenHere();
// Runs then once no write's transaction is open: at once when none is,
// else on the thread that ends the last one, as it ends (committed or
// rolled back). For what must not happen inside one (a box that waits for
// a person): then should only post it to the window's thread.
void afterWrites(std::function<void()> then);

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
    // The write key stored in this transaction (UnsureWrite::sign), and the
    // server's date it was stored under.
    void setKey(const QString& key, const QDate& made = QDate())
    {
        m_key = key;
        m_made = made;
    }
    // After a failed commit of a signed write on the server: set when the
    // connection was lost before the answer came, so that what the
    // transaction wrote may be stored all the same; its key tells.
    std::optional<UnsureCommit> unsure() const { return m_unsure; }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    void end();
    void rollback();
    // Counted in writeOpen() from a BEGIN that worked to its end.
    bool m_counted = false;
    QSqlDatabase m_db;
    QString m_error;
    quint64 m_generation = 0;
    bool m_outer = false;
    bool m_write = true;
    bool m_done = false;
    QString m_key;
    QDate m_made;
    QString m_database;  // databaseIdentity, as the write's transaction began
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
