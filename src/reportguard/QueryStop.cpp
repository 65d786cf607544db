#include "reportguard/QueryStop.h"

#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>
#include <sys/socket.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "data/StatementStop.h"

namespace Reports {

struct QueryStop::Impl {
    Db::StatementStop statement;
    std::atomic<bool> requested{false};
    std::mutex lock;
    PGconn* server = nullptr;  // the reading's server connection, while armed
};

namespace {
// Ends a server process by its number over a connection of its own, made
// with the reading connection's own settings: the login may end its own
// processes, whatever role the reading had switched to.
void endServerProcess(const std::vector<std::pair<std::string, std::string>>& settings, int pid)
{
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : settings) {
        keys.push_back(k.c_str());
        values.push_back(v.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (PQstatus(conn) == CONNECTION_OK) {
        const QByteArray number = QByteArray::number(pid);
        const char* param = number.constData();
        PQclear(PQexecParams(conn, "SELECT pg_terminate_backend($1::integer)", 1, nullptr, &param, nullptr, nullptr, 0));
    }
    PQfinish(conn);
}
}  // namespace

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
    d->statement.watch(db);
    const QVariant h = db.isOpen() ? db.driver()->handle() : QVariant();
    std::lock_guard<std::mutex> lock(d->lock);
    d->server = (qstrcmp(h.typeName(), "pg_conn*") == 0 || qstrcmp(h.typeName(), "PGconn*") == 0)
                    ? *static_cast<PGconn* const*>(h.data())
                    : nullptr;
}

void QueryStop::disarm()
{
    d->statement.forget();
    std::lock_guard<std::mutex> lock(d->lock);
    d->server = nullptr;
}

void QueryStop::letGo()
{
    std::vector<std::pair<std::string, std::string>> settings;
    int pid = 0;
    {
        // Armed, the connection and its socket stay as they are: the reading
        // thread disarms before it closes anything.
        std::lock_guard<std::mutex> lock(d->lock);
        if (!d->server)
            return;
        pid = PQbackendPID(d->server);
        if (PQconninfoOption* options = PQconninfo(d->server)) {
            for (PQconninfoOption* o = options; o->keyword; ++o)
                if (o->val && *o->val && qstrcmp(o->keyword, "connect_timeout") != 0)
                    settings.emplace_back(o->keyword, o->val);
            PQconninfoFree(options);
        }
        settings.emplace_back("connect_timeout", "5");
        // The reading's wait for the server ends at once, as a lost
        // connection; the socket itself is closed by its own thread.
        ::shutdown(PQsocket(d->server), SHUT_RDWR);
    }
    // On a thread of its own: a server that stopped answering keeps the
    // request waiting out its connect timeout, and the reading is over.
    if (pid > 0)
        std::thread(endServerProcess, std::move(settings), pid).detach();
}

void QueryStop::interrupt() { d->statement.stop(); }

Watchdog::Watchdog(QueryStop* stop, QDeadlineTimer deadline)
{
    m_thread = std::thread([this, stop, deadline] {
        std::unique_lock<std::mutex> lock(m_lock);
        QDeadlineTimer letGo = QDeadlineTimer::Forever;
        bool gone = false;
        while (!m_done) {
            if (stop->requested() || deadline.hasExpired()) {
                if (letGo.isForever())
                    letGo.setRemainingTime(kLetGoMs);
                lock.unlock();
                if (letGo.hasExpired() && !gone) {
                    gone = true;
                    stop->letGo();
                } else {
                    stop->interrupt();
                }
                lock.lock();
                m_wake.wait_for(lock, std::chrono::milliseconds(100));
            } else {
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
