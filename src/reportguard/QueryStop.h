#pragma once
// Stopping a report template's reading: on request (Stop) and at its time
// limit, while the statement runs, and letting go of a server connection a
// stop has not ended.

#include <QDeadlineTimer>
#include <QSqlDatabase>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace Reports {

// Stops a statement running on another thread: sqlite3_interrupt on SQLite,
// the server's cancel on PostgreSQL. The reading thread arms it with its
// connection; request() may come from any thread, before or during the run.
class QueryStop {
public:
    QueryStop();
    ~QueryStop();
    QueryStop(const QueryStop&) = delete;
    QueryStop& operator=(const QueryStop&) = delete;

    void request();
    bool requested() const;

    void arm(const QSqlDatabase& db);  // the reading thread, before its statement
    void disarm();
    void interrupt();  // stops what runs now, if anything
    // When a stop has not ended the statement (the server is inside one
    // long call, which looks at no cancel): the connection is let go, so the
    // reading fails at once, and the server process behind it is ended. The
    // connection is unusable afterwards. Nothing on SQLite.
    void letGo();

private:
    struct Impl;
    Impl* d;
};

// How long a stopped statement may go on before its connection is let go.
constexpr int kLetGoMs = 1000;

// Stops the statement at its deadline, or when a stop is asked for, while it
// runs, not only between the engine's steps. It repeats the stop until the
// reading ends, so a statement that was only starting is stopped too; a
// statement the stops have not ended within a second is let go.
class Watchdog {
public:
    Watchdog(QueryStop* stop, QDeadlineTimer deadline);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

}  // namespace Reports
