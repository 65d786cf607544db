/*
 * Turns a failed statement's QSqlError into the message a user sees, and keeps the sentences used
 * for the database layer's known failures. Each sentence is read through a replaceable hook and
 * falls back to built-in English. failureMessage is the path through: it takes the driver's
 * reason, and when connectionLost (PostgreSQL) or lockedOut (SQLite) recognises the failure, it
 * puts the matching sentence first and attaches the reason as detail.
 */
#include "data/DbFailure.h"

#include <QSqlDriver>
#include <QSqlError>

namespace Db {
namespace {

// Each hook is a function-local static, so it is built on first use and lasts for the process; its
// setter replaces it, and an empty hook means the English sentence is used.
std::function<QString()>& unreachableHook()
{
    static std::function<QString()> hook;
    return hook;
}

std::function<QString()>& lockedHook()
{
    static std::function<QString()> hook;
    return hook;
}

std::function<QString()>& updatingElsewhereHook()
{
    static std::function<QString()> hook;
    return hook;
}

std::function<QString()>& accountBusyHook()
{
    static std::function<QString()> hook;
    return hook;
}

std::function<QString()>& receivedBusyHook()
{
    static std::function<QString()> hook;
    return hook;
}

std::function<QString()>& lockWaitStoppedHook()
{
    static std::function<QString()> hook;
    return hook;
}

// A hook that returns an empty string also gives the English sentence, so an interface language
// may leave a sentence untranslated.
QString hooked(const std::function<QString()>& hook, const QString& english)
{
    const QString fromHook = hook ? hook() : QString();
    return fromHook.isEmpty() ? english : fromHook;
}

// SQLite's busy or locked result (its primary code in the low byte of an
// extended one), after the busy handler gave up waiting.
bool lockedOut(const QSqlDriver* drv, const QSqlError& error)
{
    // Only SQLite's lock failures are recognised here; for any other engine the caller keeps the
    // driver's reason.
    if (!drv || drv->dbmsType() != QSqlDriver::SQLite)
        return false;
    bool number = false;
    const int code = error.nativeErrorCode().toInt(&number);
    // The mask keeps the primary code under an extended one: for example 261 & 0xff is 5, so it
    // counts as busy.
    if (number && ((code & 0xff) == 5 || (code & 0xff) == 6))
        return true;
    // When the native code is not a number, the driver's own wording is the only sign of a lock
    // left.
    return error.databaseText().contains(QLatin1String("database is locked"), Qt::CaseInsensitive);
}

}  // namespace

QString unreachableText()
{
    return hooked(unreachableHook(),
                  QStringLiteral("The database server cannot be reached. Check the network or the server, then try again."));
}

void setUnreachableText(std::function<QString()> text) { unreachableHook() = std::move(text); }

QString lockedText()
{
    return hooked(lockedHook(), QStringLiteral("Another program is using the database; Save again in a moment."));
}

void setLockedText(std::function<QString()> text) { lockedHook() = std::move(text); }

QString updatingElsewhereText()
{
    return hooked(updatingElsewhereHook(),
                  QStringLiteral("Another desk is updating the database; try again once it has finished."));
}

void setUpdatingElsewhereText(std::function<QString()> text) { updatingElsewhereHook() = std::move(text); }

QString accountBusyText()
{
    return hooked(accountBusyHook(), QStringLiteral("Another desk is saving on this account and has not finished; "
                                                    "nothing was stored. Save again in a moment."));
}

void setAccountBusyText(std::function<QString()> text) { accountBusyHook() = std::move(text); }

QString receivedBusyText()
{
    return hooked(receivedBusyHook(), QStringLiteral("Another desk is storing a received cheque of this number and has "
                                                     "not finished; nothing was stored. Save again in a moment."));
}

void setReceivedBusyText(std::function<QString()> text) { receivedBusyHook() = std::move(text); }

QString lockWaitStoppedText()
{
    return hooked(lockWaitStoppedHook(),
                  QStringLiteral("The wait for the other desk was stopped; nothing was stored."));
}

void setLockWaitStoppedText(std::function<QString()> text) { lockWaitStoppedHook() = std::move(text); }

// Only the sentence part is compared, so any detail attached to the failure does not stop the
// match.
bool lockWaitStopped(const QString& error) { return splitDetail(error).text == lockWaitStoppedText(); }

bool connectionLost(const QSqlDriver* drv, const QSqlError& error)
{
    if (!drv || drv->dbmsType() != QSqlDriver::PostgreSQL)
        return false;
    // A closed driver or a ConnectionError counts as lost whatever the code says.
    if (!drv->isOpen() || error.type() == QSqlError::ConnectionError)
        return true;
    const QString code = error.nativeErrorCode();
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P")))
        return true;
    const QString text = error.text();
    // These words catch libpq failures that came without a SQLSTATE code.
    for (const char* words : {"server closed the connection", "no connection to the server",
                              "terminating connection", "could not connect to server",
                              "connection to server"})
        if (text.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    return false;
}

QString failureMessage(const QSqlDriver* drv, const QSqlError& error, const QString& fallback)
{
    // Whitespace-only driver text counts as none, so the fallback is used.
    const QString reason = error.text().trimmed().isEmpty() ? fallback : error.text().trimmed();
    if (connectionLost(drv, error))
        return withDetail(unreachableText(), reason);
    if (lockedOut(drv, error))
        return withDetail(lockedText(), reason);
    // Failures that are neither lost nor locked keep the database's reason unchanged, with no
    // sentence added.
    return reason;
}

}  // namespace Db
