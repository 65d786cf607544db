#pragma once
// Stops the statement running on a connection from another thread: SQLite's
// interrupt on the embedded database, a cancel request to the server (over a
// connection of its own, as the server's protocol wants) on PostgreSQL. The
// statement then fails as cancelled; nothing else on the connection changes.
// A stop while nothing runs does nothing on either engine. A connection that
// the data layer closes and opens again (Db::reopen) is followed: the stop
// then reaches the new session, not the one that went.

#include <QMutex>
#include <QSqlDatabase>
#include <QString>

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
    // After db was closed and opened again on its thread: the stop watching
    // it (if any) takes its new session.
    static void reopened(const QSqlDatabase& db);

private:
    // The open connection's handles, under m_lock.
    void take(const QSqlDatabase& db);
    QMutex m_lock;
    QString m_name;  // the connection watched
    sqlite3* m_sqlite = nullptr;
    pg_cancel* m_server = nullptr;
};

// The server's answer for a statement a cancel request stopped.
bool wasCancelled(const QString& nativeErrorCode);

}  // namespace Db
