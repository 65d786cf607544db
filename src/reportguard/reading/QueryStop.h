#pragma once
// Stopping a report template's reading: on request (Stop) and at its time
// limit, while the statement runs. On a server a stop opens no connection
// (a server that stopped answering would hold it too): the reading's own
// connection is let go, and the server ends the work of a client it finds
// gone (watchClient).

#include <QDeadlineTimer>
#include <QSqlDatabase>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace Reports {

// Stops a statement running on another thread: sqlite3_interrupt on SQLite;
// on PostgreSQL the connection is let go (its socket shut), so the reading
// fails at once whether or not the server answers. The reading thread arms
// it with its connection; request() may come from any thread, before or
// during the run.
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
    // Stops what runs now, if anything: SQLite's statement; a server
    // connection is let go, and is unusable afterwards.
    void interrupt();
    // Whether the armed connection is a server's.
    bool onServer() const;

private:
    struct Impl;
    Impl* d;
};

// How long a server is given past the deadline to end the statement by its
// own bound (statement_timeout) before the connection is let go.
constexpr int kLetGoMs = 1000;

// How often the server looks whether the reading's client is still there
// while it works: a reading let go ends on the server within that.
constexpr int kClientCheckMs = 500;

// Has the server look after the reading's client while it works (for the
// session; servers before client_connection_check_interval do without).
// The server keeps the interval its session's first statement armed until
// that runs out, so the report connection carries kClientCheckMs in its
// options from the start (modReport::createDsn); this sets it for a
// connection made otherwise. False with the database's reason.
bool watchClient(const QSqlDatabase& db, QString* error);

// Stops the statement at its deadline, or when a stop is asked for, while it
// runs, not only between the engine's steps. On SQLite it repeats the
// interrupt until the reading ends, so a statement that was only starting is
// stopped too. On a server a stop lets the connection go at once; the
// deadline, which the server's own bound meets first, a second later.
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
