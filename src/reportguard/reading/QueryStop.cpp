/*
 * Stops a report reading that runs on another thread. QueryStop keeps the armed server
 * connection's socket under a mutex; interrupt shuts that socket once, or stops the SQLite
 * statement when no socket is armed. Watchdog runs a thread that, once a stop is requested or the
 * deadline passes, calls interrupt every 50 ms until it is destroyed. watchClient has the server
 * look for a client that is gone. Arm before the statement and disarm after it.
 */
#include "reportguard/reading/QueryStop.h"

#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>
#include <sys/socket.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "data/Db.h"
#include "data/StatementStop.h"

namespace Reports {

struct QueryStop::Impl {
    Db::StatementStop statement;  // SQLite's
    std::atomic<bool> requested{false};
    std::mutex lock;
    int serverSocket = -1;  // the reading's server connection, while armed
    bool letGo = false;     // its socket was shut
};

namespace {
// Yields the libpq connection only when the driver's handle is named as a PGconn pointer, and null
// for a closed database or any other driver.
PGconn* serverOf(const QSqlDatabase& db)
{
    const QVariant h = db.isOpen() ? db.driver()->handle() : QVariant();
    if (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(h.data());
}
}  // namespace

bool watchClient(const QSqlDatabase& db, QString* error)
{
    QString why;
    // Reading from pg_settings yields no row on a server without the setting, so set_config is not
    // called and nothing fails; false keeps the value for the whole session.
    Db::scalar(db,
               QStringLiteral("SELECT set_config(name, ?, false) FROM pg_settings WHERE name = "
                              "'client_connection_check_interval'"),
               {QString::number(kClientCheckMs)}, QVariant(), &why);
    if (error)
        *error = why;
    return why.isEmpty();
}

QueryStop::QueryStop() : d(new Impl) {}

QueryStop::~QueryStop()
{
    disarm();
    delete d;
}

void QueryStop::request()
{
    d->requested = true;
    interrupt();
}

bool QueryStop::requested() const { return d->requested; }

void QueryStop::arm(const QSqlDatabase& db)
{
    // Taken on the reading's thread while no call runs on the connection:
    // the socket stays the connection's until disarm.
    PGconn* server = serverOf(db);
    if (!server)
        d->statement.watch(db);
    std::lock_guard<std::mutex> lock(d->lock);
    // Set under the lock, because interrupt reads it from the watchdog's thread.
    d->serverSocket = server ? PQsocket(server) : -1;
    d->letGo = false;
}

void QueryStop::disarm()
{
    d->statement.forget();
    std::lock_guard<std::mutex> lock(d->lock);
    d->serverSocket = -1;
}

bool QueryStop::onServer() const
{
    std::lock_guard<std::mutex> lock(d->lock);
    return d->serverSocket >= 0;
}

void QueryStop::interrupt()
{
    {
        std::lock_guard<std::mutex> lock(d->lock);
        if (d->serverSocket >= 0) {
            // The reading's wait for the server ends at once, as on a lost
            // connection; the server sees its client gone (watchClient).
            if (!d->letGo)
                ::shutdown(d->serverSocket, SHUT_RDWR);
            d->letGo = true;
            return;
        }
    }
    d->statement.stop();
}

Watchdog::Watchdog(QueryStop* stop, QDeadlineTimer deadline)
{
    m_thread = std::thread([this, stop, deadline] {
        std::unique_lock<std::mutex> lock(m_lock);
        // A deadline 30 s away lets the connection go at 31 s.
        const QDeadlineTimer letGo(deadline.remainingTime() + kLetGoMs);
        while (!m_done) {
            if (stop->requested() || deadline.hasExpired()) {
                lock.unlock();
                // At the deadline alone, a server connection is spared until letGo, so that
                // statement_timeout can end the statement first.
                if (stop->requested() || !stop->onServer() || letGo.hasExpired())
                    stop->interrupt();
                lock.lock();
                m_wake.wait_for(lock, std::chrono::milliseconds(50));
            } else {
                // Waits between 1 and 50 ms; with 200 ms left it waits 50.
                const auto left = std::chrono::milliseconds(qBound(qint64(1), deadline.remainingTime(), qint64(50)));
                m_wake.wait_for(lock, left);
            }
        }
    });
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_done = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

}  // namespace Reports
