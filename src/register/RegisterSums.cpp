#include "register/RegisterSums.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>

#include "data/Db.h"
#include "data/MainMod.h"

namespace Register {

namespace {

const QString kConnection = QStringLiteral("registerSums");

// What the sums' connection copies of the main one.
struct Params {
    QString driver, database, host, user, password, options;
    int port = -1;
    bool operator==(const Params&) const = default;
};

Params paramsOf(const QSqlDatabase& db)
{
    return {db.driverName(), db.databaseName(), db.hostName(), db.userName(), db.password(), db.connectOptions(),
            db.port()};
}

}  // namespace

struct SumsThread::Impl {
    QThread* thread = nullptr;
    QObject* worker = nullptr;  // lives in thread
    QObject* relay = nullptr;   // lives in the window's thread
    std::atomic<quint64> current{0};
    QMutex handleLock;          // the handle below, while it may be interrupted
    sqlite3* handle = nullptr;
    Params open;                // the worker's connection (its thread only)

    // In the worker's thread.
    QSqlDatabase connection(const Params& p, QString* error)
    {
        if (QSqlDatabase::contains(kConnection)) {
            QSqlDatabase db = QSqlDatabase::database(kConnection, false);
            if (db.isOpen() && open == p)
                return db;
        }
        {
            QMutexLocker lock(&handleLock);
            handle = nullptr;
        }
        if (QSqlDatabase::contains(kConnection))
            QSqlDatabase::removeDatabase(kConnection);
        QSqlDatabase db = QSqlDatabase::addDatabase(p.driver, kConnection);
        db.setDatabaseName(p.database);
        db.setHostName(p.host);
        db.setPort(p.port);
        db.setUserName(p.user);
        db.setPassword(p.password);
        db.setConnectOptions(p.options);
        if (!db.open()) {
            *error = db.lastError().text();
            return QSqlDatabase();
        }
        Db::addFunctions(db);
        open = p;
        const QVariant h = db.driver()->handle();
        if (qstrcmp(h.typeName(), "sqlite3*") == 0) {
            QMutexLocker lock(&handleLock);
            handle = *static_cast<sqlite3* const*>(h.data());
        }
        return db;
    }

    void run(quint64 gen, const Params& p, const ListQuery& q, const Decimals& decimals,
             const QPointer<QObject>& receiver, const Done& done)
    {
        const auto stale = [this, gen] { return current.load() != gen; };
        if (stale())
            return;
        QString error;
        Sums sums;
        bool ok = false;
        QSqlDatabase db = connection(p, &error);
        if (db.isValid()) {
            bool retried = false;
            const SumsReader read = [&](const Statement& s, QVariantList* row, QString* why) {
                for (;;) {
                    QSqlQuery query(db);
                    query.setForwardOnly(true);
                    bool ran = query.prepare(s.sql);
                    for (int i = 0; ran && i < s.params.size(); ++i)
                        query.bindValue(i, s.params.at(i));
                    ran = ran && query.exec();
                    if (ran) {
                        row->clear();
                        if (query.next())
                            for (int c = 0; c < query.record().count(); ++c)
                                *row << query.value(c);
                        ran = !query.lastError().isValid();
                    }
                    if (ran)
                        return true;
                    *why = query.lastError().text();
                    // A server connection lost since the last job: once more on a new one.
                    if (retried || db.driverName() != QLatin1String("QPSQL"))
                        return false;
                    retried = true;
                    db.close();
                    if (!db.open())
                        return false;
                }
            };
            ok = computeSums(db, q, decimals, read, &sums, &error, stale);
        }
        if (stale())
            return;
        QMetaObject::invokeMethod(
            relay,
            [this, gen, receiver, done, ok, sums, error] {
                if (receiver && current.load() == gen)
                    done(ok, sums, error);
            },
            Qt::QueuedConnection);
    }

    // In the worker's thread: the connection closed and forgotten.
    void release()
    {
        {
            QMutexLocker lock(&handleLock);
            handle = nullptr;
        }
        if (QSqlDatabase::contains(kConnection)) {
            QSqlDatabase::database(kConnection, false).close();
            QSqlDatabase::removeDatabase(kConnection);
        }
        open = Params();
    }

    void interrupt()
    {
        QMutexLocker lock(&handleLock);
        if (handle)
            sqlite3_interrupt(handle);
    }
};

SumsThread::SumsThread() : d(new Impl)
{
    d->relay = new QObject;
    d->thread = new QThread;
    d->thread->setObjectName(QStringLiteral("registerSums"));
    d->worker = new QObject;
    d->worker->moveToThread(d->thread);
    d->thread->start();
    // Closing the program's connections (its end, a test's) stops the job
    // running and closes this thread's connection too, before anyone may
    // remove it from under the thread.
    MainMod::addCloser([this] { stop(false); });
    // Ends with the program's event loop (its connection closed first); the
    // thread and its connection are never destroyed while it might run. A
    // closing after that finds the thread ended and has nothing to wait for.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, d->relay, [this] { stop(true); });
}

void SumsThread::stop(bool end)
{
    cancel();
    if (!d->thread->isRunning())
        return;
    QMetaObject::invokeMethod(d->worker, [this] { d->release(); }, Qt::BlockingQueuedConnection);
    if (end) {
        d->thread->quit();
        d->thread->wait();
    }
}

SumsThread& SumsThread::instance()
{
    static SumsThread* one = new SumsThread;
    return *one;
}

void SumsThread::start(const ListQuery& query, const Decimals& decimals, QObject* receiver, Done done)
{
    const quint64 gen = ++d->current;
    d->interrupt();
    const Params p = paramsOf(Db::main());
    const QPointer<QObject> to(receiver);
    QMetaObject::invokeMethod(
        d->worker, [this, gen, p, query, decimals, to, done] { d->run(gen, p, query, decimals, to, done); },
        Qt::QueuedConnection);
}

void SumsThread::cancel()
{
    ++d->current;
    d->interrupt();
}

}  // namespace Register
