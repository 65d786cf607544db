#include "data/StatementStop.h"

#include "data/Db.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QSqlDriver>
#include <QVariant>

namespace Db {

void StatementStop::watch(const QSqlDatabase& db)
{
    forget();
    if (!db.isOpen())
        return;
    const QVariant h = db.driver()->handle();
    QMutexLocker lock(&m_lock);
    m_sqlite = sqliteHandle(db);
    if (qstrcmp(h.typeName(), "pg_conn*") == 0 || qstrcmp(h.typeName(), "PGconn*") == 0)
        m_server = PQgetCancel(*static_cast<PGconn* const*>(h.data()));
}

void StatementStop::forget()
{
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
