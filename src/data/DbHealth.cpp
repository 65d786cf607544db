#include "data/DbHealth.h"

#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include "data/Db.h"
#include "data/Schema.h"
#include "data/StatementStop.h"

namespace Db {
namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool isPostgres(const QSqlDatabase& db) { return Schema::engineOf(db) == Schema::Engine::PostgreSQL; }

// The connections lost, and not yet opened again.
struct Lost {
    QMutex mutex;
    QSet<QString> names;
};

Lost& lostOnes()
{
    static Lost* l = new Lost;
    return *l;
}

enum class Health { Works, Reopened, Lost };

// Whether a PostgreSQL connection that was open still answers; one that does
// not (a server restart; the driver may have closed it on seeing that) is
// opened again, and so is one that a failed reopening left closed. One that
// was closed on purpose stays closed. Not inside a transaction: that is lost
// with its connection and must be reported, not repeated in part.
Health recheck(const QSqlDatabase& db, bool wasOpen, bool inTransaction, QString* error)
{
    if (!isPostgres(db) || inTransaction || Db::inTransaction(db))
        return Health::Works;
    const QString name = db.connectionName();
    if (db.isOpen()) {
        QSqlQuery probe(db);
        if (probe.exec(QStringLiteral("SELECT 1")))
            return Health::Works;
    } else if (!wasOpen && !markLost(name, std::nullopt)) {
        return Health::Works;  // the caller reports that it is closed
    }
    const bool reopened = reopen(db, error);
    markLost(name, !reopened);
    return reopened ? Health::Reopened : Health::Lost;
}

}  // namespace

bool markLost(const QString& connectionName, std::optional<bool> lost)
{
    Lost& l = lostOnes();
    QMutexLocker lock(&l.mutex);
    if (lost.has_value()) {
        if (*lost)
            l.names.insert(connectionName);
        else
            l.names.remove(connectionName);
    }
    return l.names.contains(connectionName);
}

void noteFailure(const QSqlDatabase& db, bool wasOpen)
{
    if (wasOpen && isPostgres(db))
        markLost(db.connectionName(), true);
}

bool reopenLost(const QSqlDatabase& db, bool wasOpen, bool inTransaction, const QSqlError& failure, bool isRead,
                QString* reopenError)
{
    if (recheck(db, wasOpen, inTransaction, reopenError) != Health::Reopened)
        return false;
    // A statement on a connection that was closed never reached a server.
    return isRead || !wasOpen || failure.nativeErrorCode().startsWith(QLatin1String("57P")) ||
           failure.text().contains(QLatin1String("no connection to the server"));
}

QString serverOptions(const QString& extra)
{
    QString options = QStringLiteral(
        "connect_timeout=10;keepalives=1;keepalives_idle=5;keepalives_interval=2;keepalives_count=3;"
        "tcp_user_timeout=10000");
    if (!extra.isEmpty())
        options += QLatin1Char(';') + extra;
    return options;
}

bool isLost(const QString& connectionName) { return markLost(connectionName, std::nullopt); }

void closeLost(const QString& connectionName)
{
    forget(connectionName);
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::database(connectionName, false).close();
    markLost(connectionName, true);
}

bool ensureOpen(const QSqlDatabase& db, QString* error)
{
    if (!db.isOpen()) {
        setError(error, QStringLiteral("The database is not open."));
        return false;
    }
    return recheck(db, true, false, error) != Health::Lost;
}

bool reopen(QSqlDatabase db, QString* error)
{
    forget(db.connectionName());
    db.close();
    if (!db.open()) {
        setError(error, db.lastError().text());
        return false;
    }
    StatementStop::reopened(db);
    return true;
}

}  // namespace Db
