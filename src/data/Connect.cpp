#include "data/Connect.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include "data/Db.h"
#include "data/DbFailure.h"
#include "data/DbTell.h"
#include "data/Globals.h"
#include "data/SchemaSetup.h"

namespace MainMod {
namespace {

std::function<void(const Failure&)>& failedHandler()
{
    static std::function<void(const Failure&)> h;
    return h;
}

std::function<bool(SchemaWait)>& schemaBusyHandler()
{
    static std::function<bool(SchemaWait)> h;
    return h;
}

std::function<bool(SchemaWait)>& registerBusyHandler()
{
    static std::function<bool(SchemaWait)> h;
    return h;
}

std::function<bool(bool, const QString&)>& ownersUpdateHandler()
{
    static std::function<bool(bool, const QString&)> h;
    return h;
}

std::function<bool(const QString&)>& grantHandler()
{
    static std::function<bool(const QString&)> h;
    return h;
}

Failure& lastFailed()
{
    static Failure f;
    return f;
}

// How long a statement waits for another desk's write lock.
constexpr int kLockWaitMs = 5000;

// Waits out another desk's lock as the busy timeout would, and lets the
// window show that it waits (the window's thread paints nothing meanwhile).
int waitOutLock(void*, int count)
{
    thread_local QElapsedTimer clock;
    if (count == 0)
        clock.start();
    const qint64 waited = clock.elapsed();
    if (waited >= kLockWaitMs)
        return 0;
    Db::waited(waited);
    sqlite3_sleep(count < 10 ? 5 : 25);
    return 1;
}

bool openSqlite(QSqlDatabase& db, const QString& file, QString* error)
{
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // In place of the option's busy timeout (which clones of it keep).
    if (sqlite3* handle = Db::sqliteHandle(db))
        sqlite3_busy_handler(handle, waitOutLock, nullptr);
    Db::addFunctions(db);
    return true;
}

}  // namespace

bool claimDataFolder()
{
    // Held until the process ends. A lock left by a process that has ended is
    // taken over, so a crash never keeps the folder taken.
    static std::unique_ptr<QLockFile> held;
    Failure why;
    const QString file = getDbPath(&why);
    if (file.isEmpty()) {
        lastFailed() = why;
        return false;
    }
    const QString dir = QFileInfo(file).absolutePath();
    const QString lockPath = QDir(dir).filePath(QStringLiteral("Quillet.lock"));
    if (held && held->fileName() == lockPath && held->isLocked())
        return true;
    auto lock = std::make_unique<QLockFile>(lockPath);
    // A running instance keeps its lock however long it runs.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        lastFailed() = {lock->error() == QLockFile::LockFailedError ? Failure::Kind::Running
                                                                    : Failure::Kind::Locked,
                        dir, QString()};
        return false;
    }
    held = std::move(lock);
    return true;
}

Failure lastFailure()
{
    return lastFailed();
}

bool connectDb(bool renew)
{
    Db::waitBegins();
    QString error;
    // A server that cannot be reached leaves the connection marked lost, so
    // the next statement opens it again once the server is back. When it
    // was lost mid-work (it was open, or an earlier opening failed), the
    // failure is the action's to report (Db::failureMessage): the settings
    // dialog of the handler is for a connection not tried yet, or renewed.
    bool midWork = false;
    {
        // An open server connection may have been lost (a server restart):
        // it is trusted only when it answers, or once it is open again.
        QSqlDatabase existing = QSqlDatabase::database(Db::kMain, false);
        if (existing.isValid() && existing.isOpen() && !renew) {
            if (Db::ensureOpen(existing, &error))
                return true;
            // ensureOpen tried opening it again; that failed too.
            if (Db::isLost(Db::kMain)) {
                lastFailed() = {Failure::Kind::Server, gSqlHost, error};
                return false;
            }
        }
        midWork = !renew && existing.isValid() && Db::isLost(Db::kMain);
        // A server that answered nothing in this work is not waited for again.
        if (midWork && Db::givenUp(Db::kMain, &error)) {
            lastFailed() = {Failure::Kind::Server, gSqlHost, error, true};
            return false;
        }
    }
    if (QSqlDatabase::contains(Db::kMain)) {
        Db::close(Db::kMain);
        QSqlDatabase::removeDatabase(Db::kMain);
    }
    bool ok = false;
    Failure failure;
    if (gSqlHost.isEmpty()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Db::kMain);
        const QString file = getDbPath(&failure);
        ok = !file.isEmpty() && openSqlite(db, file, &error);
        if (!file.isEmpty())
            failure = {Failure::Kind::Embedded, file, QString()};
    } else {
        failure = {Failure::Kind::Server, gSqlHost, QString()};
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), Db::kMain);
        // Values go to the driver as fields, never inside a connection string.
        QString host = gSqlHost;
        const int colon = host.lastIndexOf(QLatin1Char(':'));
        if (colon > 0 && !host.contains(QLatin1Char(']'), Qt::CaseInsensitive) &&
            host.count(QLatin1Char(':')) == 1) {
            db.setPort(host.mid(colon + 1).toInt());
            host = host.left(colon);
        }
        db.setHostName(host);
        db.setDatabaseName(gSqlDb);
        if (authMode() == QLatin1String("SQL Authentication")) {
            db.setUserName(gSqlUser);
            db.setPassword(gSqlPass);
        }
        db.setConnectOptions(Db::serverOptions());
        // Opening a server lost may wait out its whole connect timeout.
        if (midWork)
            Db::longWait();
        ok = db.open();
        if (!ok) {
            error = db.lastError().text();
            failure.unreachable = Db::openingUnanswered(Db::kMain, error);
        } else if (!(ok = Db::keepBound(db, &error))) {
            // The server took the connection and answers nothing.
            failure.unreachable = true;
        }
    }
    // Another desk making or updating the tables is waited for a while at a
    // time; the user says whether to wait once more.
    bool busy = false;
    if (ok) {
        while (!(ok = Schema::ensureMain(Db::main(), &error, &busy)) && busy && schemaBusyHandler() &&
               schemaBusyHandler()(SchemaWait::Start))
            ;
    }
    if (!ok) {
        failure.reason = error;
        failure.gaveUp = busy && schemaBusyHandler();
        if (failure.kind == Failure::Kind::Server && !failure.unreachable)
            failure.unreachable = Db::splitDetail(error).text == Db::unreachableText();
        lastFailed() = failure;
        const bool server = failure.kind == Failure::Kind::Server;
        if (server)
            Db::closeLost(Db::kMain);
        else
            Db::close(Db::kMain);
        // A wait the user gave up on was told already.
        if (!(midWork && server) && !failure.gaveUp && failedHandler())
            failedHandler()(failure);
    } else {
        lastFailed() = Failure();
    }
    return ok;
}

void openImgDb()
{
    {
        QSqlDatabase existing = QSqlDatabase::database(Db::kImages, false);
        if (existing.isValid() && existing.isOpen())
            return;
    }
    if (QSqlDatabase::contains(Db::kImages)) {
        Db::forget(Db::kImages);
        QSqlDatabase::removeDatabase(Db::kImages);
    }
    QString error;
    Failure failure;
    const QString main = getDbPath(&failure);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Db::kImages);
    // No data folder, no picture database: nothing is created elsewhere.
    bool ok = !main.isEmpty();
    if (ok)
        ok = openSqlite(db, QDir(QFileInfo(main).absolutePath()).filePath(QStringLiteral("imData.db")), &error);
    else
        error = failure.place;
    if (ok)
        ok = Schema::ensureImages(db, &error);
    if (!ok) {
        db.close();
        Db::tell(QStringLiteral("Image File Not Found") + QString(15, QLatin1Char(' ')) + error);
    }
}

namespace {
std::vector<std::function<void()>>& closers()
{
    static std::vector<std::function<void()>> c;
    return c;
}
}  // namespace

void addCloser(std::function<void()> closer) { closers().push_back(std::move(closer)); }

void closeAll()
{
    for (const auto& close : closers())
        close();
    for (const QString& name : {Db::kMain, Db::kImages, Db::kReport})
        Db::close(name);
}

void setConnectFailedHandler(std::function<void(const Failure&)> handler)
{
    failedHandler() = std::move(handler);
}

void setSchemaBusyHandler(std::function<bool(SchemaWait)> handler) { schemaBusyHandler() = std::move(handler); }

bool waitForSchemaAgain(SchemaWait wait) { return schemaBusyHandler() && schemaBusyHandler()(wait); }

void setRegisterBusyHandler(std::function<bool(SchemaWait)> handler) { registerBusyHandler() = std::move(handler); }

bool waitForRegisterAgain(SchemaWait wait) { return registerBusyHandler() && registerBusyHandler()(wait); }

void setOwnersUpdateHandler(std::function<bool(bool, const QString&)> handler)
{
    ownersUpdateHandler() = std::move(handler);
}

bool waitForOwnersUpdate(bool elsewhere, const QString& what)
{
    return ownersUpdateHandler() && ownersUpdateHandler()(elsewhere, what);
}

void setGrantHandler(std::function<bool(const QString&)> handler) { grantHandler() = std::move(handler); }

bool waitForGrant(const QString& grant) { return grantHandler() && grantHandler()(grant); }

}  // namespace MainMod
