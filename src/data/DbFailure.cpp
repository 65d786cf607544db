#include "data/DbFailure.h"

#include <QSqlDriver>
#include <QSqlError>

namespace Db {
namespace {

std::function<QString()>& unreachableHook()
{
    static std::function<QString()> hook;
    return hook;
}

}  // namespace

QString unreachableText()
{
    const QString fromHook = unreachableHook() ? unreachableHook()() : QString();
    return fromHook.isEmpty()
               ? QStringLiteral("The database server cannot be reached. Check the network or the server, then try again.")
               : fromHook;
}

void setUnreachableText(std::function<QString()> text) { unreachableHook() = std::move(text); }

bool connectionLost(const QSqlDriver* drv, const QSqlError& error)
{
    if (!drv || drv->dbmsType() != QSqlDriver::PostgreSQL)
        return false;
    if (!drv->isOpen() || error.type() == QSqlError::ConnectionError)
        return true;
    const QString code = error.nativeErrorCode();
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P")))
        return true;
    const QString text = error.text();
    for (const char* words : {"server closed the connection", "no connection to the server",
                              "terminating connection", "could not connect to server",
                              "connection to server"})
        if (text.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    return false;
}

QString failureMessage(const QSqlDriver* drv, const QSqlError& error, const QString& fallback)
{
    const QString reason = error.text().trimmed().isEmpty() ? fallback : error.text().trimmed();
    if (connectionLost(drv, error))
        return withDetail(unreachableText(), reason);
    return reason;
}

}  // namespace Db
