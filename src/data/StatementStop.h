#pragma once
// Stops the statement running on a connection from another thread: SQLite's
// interrupt on the embedded database, a cancel request to the server (over a
// connection of its own, as the server's protocol wants) on PostgreSQL. The
// statement then fails as cancelled; nothing else on the connection changes.
// A stop while nothing runs does nothing on either engine. A connection that
// the data layer closes and opens again (Db::reopen) is followed: the stop
// then reaches the new session, not the one that went.
//
// A stop never waits on the server: the cancel request goes from a thread of
// its own (the request opens a connection and waits for the server's
// answer, which a server whose processes do not run never gives). When the
// server has not taken it within kCancelAnswerMs, the watched connection's
// socket is shut, as for any call the server leaves unanswered: the
// statement fails at once as on a lost connection, and the next one opens
// the connection again.

#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <memory>

struct sqlite3;

namespace Db {

// How long a cancel request may go unanswered before the connection is let go.
constexpr int kCancelAnswerMs = 5000;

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
    // From any thread; returns at once.
    void stop();
    // After db was closed and opened again on its thread: the stop watching
    // it (if any) takes its new session.
    static void reopened(const QSqlDatabase& db);
    // Before db is closed to be opened again (its thread): its session's
    // socket is no longer to be shut by a cancel still under way.
    static void closing(const QSqlDatabase& db);
    // One server session, shared with the cancels under way for it.
    struct Session;

private:
    // The open connection's handles, under m_lock.
    void take(const QSqlDatabase& db);
    QMutex m_lock;
    QString m_name;  // the connection watched
    sqlite3* m_sqlite = nullptr;
    std::shared_ptr<Session> m_server;
};

// The server's answer for a statement a cancel request stopped.
bool wasCancelled(const QString& nativeErrorCode);

}  // namespace Db
