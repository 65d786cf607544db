#include "data/StatementStop.h"

#include "data/DbConnections.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/socket.h>

#include <QHash>
#include <QSqlDriver>
#include <QVariant>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace Db {

struct StatementStop::Session {
    ~Session()
    {
        if (cancel)
            PQfreeCancel(cancel);
    }
    pg_cancel* cancel = nullptr;  // made on the connection's thread, freed with the last owner
    std::mutex lock;
    std::condition_variable answered;
    int socket = -1;        // the session's socket; -1 once it is closed or left
    bool underWay = false;  // a cancel request has not had its answer yet
    bool again = false;     // a stop came meanwhile: the request went before it
};

namespace {

// The stop that watches each connection, by connection name. Taken before a
// stop's own lock, never after it.
struct Watching {
    QMutex lock;
    QHash<QString, StatementStop*> stops;
};

Watching& watching()
{
    static Watching* w = new Watching;
    return *w;
}

PGconn* serverOf(const QSqlDatabase& db)
{
    const QVariant h = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    if (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(h.data());
}

// The session's socket is no longer its own to shut.
void leave(const std::shared_ptr<StatementStop::Session>& s)
{
    if (!s)
        return;
    std::lock_guard<std::mutex> held(s->lock);
    s->socket = -1;
}

// The cancel request, from threads of their own that hold nothing but the
// session, so either may outlive the stop and its connection: one sends it
// and waits as long as the server keeps it (once more when another stop
// came meanwhile, for a statement the first request may have gone before);
// the other lets the connection go when no answer came in time.
void sendCancel(const std::shared_ptr<StatementStop::Session>& s)
{
    std::thread([s] {
        for (;;) {
            char why[256];
            PQcancel(s->cancel, why, sizeof why);
            std::lock_guard<std::mutex> held(s->lock);
            if (s->again) {
                s->again = false;
                continue;
            }
            s->underWay = false;
            s->answered.notify_all();
            return;
        }
    }).detach();
    std::thread([s] {
        std::unique_lock<std::mutex> held(s->lock);
        if (s->answered.wait_for(held, std::chrono::milliseconds(kCancelAnswerMs), [&] { return !s->underWay; }))
            return;
        // The server takes no cancel: it runs nothing. The statement is
        // given up as one the server leaves unanswered.
        if (s->socket >= 0)
            ::shutdown(s->socket, SHUT_RDWR);
    }).detach();
}

}  // namespace

void StatementStop::watch(const QSqlDatabase& db)
{
    forget();
    if (!db.isOpen())
        return;
    Watching& w = watching();
    QMutexLocker registry(&w.lock);
    w.stops.insert(db.connectionName(), this);
    m_name = db.connectionName();
    take(db);
}

void StatementStop::take(const QSqlDatabase& db)
{
    std::shared_ptr<Session> server;
    if (PGconn* conn = serverOf(db)) {
        server = std::make_shared<Session>();
        server->cancel = PQgetCancel(conn);
        server->socket = PQsocket(conn);
    }
    QMutexLocker lock(&m_lock);
    leave(m_server);
    m_server = server && server->cancel ? server : nullptr;
    m_sqlite = sqliteHandle(db);
}

void StatementStop::reopened(const QSqlDatabase& db)
{
    Watching& w = watching();
    QMutexLocker registry(&w.lock);
    if (StatementStop* stop = w.stops.value(db.connectionName()))
        stop->take(db);
}

void StatementStop::closing(const QSqlDatabase& db)
{
    Watching& w = watching();
    QMutexLocker registry(&w.lock);
    if (StatementStop* stop = w.stops.value(db.connectionName())) {
        QMutexLocker lock(&stop->m_lock);
        leave(stop->m_server);
        stop->m_server.reset();
        stop->m_sqlite = nullptr;
    }
}

void StatementStop::forget()
{
    {
        Watching& w = watching();
        QMutexLocker registry(&w.lock);
        if (!m_name.isEmpty() && w.stops.value(m_name) == this)
            w.stops.remove(m_name);
        m_name.clear();
    }
    QMutexLocker lock(&m_lock);
    m_sqlite = nullptr;
    leave(m_server);
    m_server.reset();
}

void StatementStop::stop()
{
    QMutexLocker lock(&m_lock);
    if (m_sqlite)
        sqlite3_interrupt(m_sqlite);
    if (!m_server)
        return;
    {
        // One request under way at a time: its thread sends one more.
        std::lock_guard<std::mutex> held(m_server->lock);
        if (m_server->underWay) {
            m_server->again = true;
            return;
        }
        m_server->underWay = true;
    }
    sendCancel(m_server);
}

bool wasCancelled(const QString& nativeErrorCode) { return nativeErrorCode == QLatin1String("57014"); }

}  // namespace Db
