#include "data/StatementStop.h"

#include "data/Db.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QHash>
#include <QSqlDriver>
#include <QVariant>

namespace Db {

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
    const QVariant h = db.isOpen() ? db.driver()->handle() : QVariant();
    QMutexLocker lock(&m_lock);
    if (m_server)
        PQfreeCancel(m_server);
    m_server = nullptr;
    m_sqlite = sqliteHandle(db);
    if (qstrcmp(h.typeName(), "pg_conn*") == 0 || qstrcmp(h.typeName(), "PGconn*") == 0)
        m_server = PQgetCancel(*static_cast<PGconn* const*>(h.data()));
}

void StatementStop::reopened(const QSqlDatabase& db)
{
    Watching& w = watching();
    QMutexLocker registry(&w.lock);
    if (StatementStop* stop = w.stops.value(db.connectionName()))
        stop->take(db);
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
    if (m_server)
        PQfreeCancel(m_server);
    m_server = nullptr;
}

void StatementStop::stop()
{
    QMutexLocker lock(&m_lock);
    if (m_sqlite)
        sqlite3_interrupt(m_sqlite);
    if (m_server) {
        // Waits only for the server to take the request, not for the
        // statement to end.
        char why[256];
        PQcancel(m_server, why, sizeof why);
    }
}

bool wasCancelled(const QString& nativeErrorCode) { return nativeErrorCode == QLatin1String("57014"); }

}  // namespace Db
