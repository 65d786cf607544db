#pragma once
// Stops the statement running on a connection from another thread: SQLite's
// interrupt on the embedded database, a cancel request to the server (over a
// connection of its own, as the server's protocol wants) on PostgreSQL. The
// statement then fails as cancelled; nothing else on the connection changes.
// A stop while nothing runs does nothing on either engine.

#include <QMutex>
#include <QSqlDatabase>

struct sqlite3;
struct pg_cancel;

namespace Db {

class StatementStop {
public:
    StatementStop() = default;
    ~StatementStop() { forget(); }
    StatementStop(const StatementStop&) = delete;
    StatementStop& operator=(const StatementStop&) = delete;

    // The connection whose statements stop() stops; call on the
    // connection's own thread once it is open.
    void watch(const QSqlDatabase& db);
    // Before the connection closes (its thread).
    void forget();
    // From any thread.
    void stop();

private:
    QMutex m_lock;
    sqlite3* m_sqlite = nullptr;
    pg_cancel* m_server = nullptr;
};

// The server's answer for a statement a cancel request stopped.
bool wasCancelled(const QString& nativeErrorCode);

}  // namespace Db
