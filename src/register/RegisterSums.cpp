#include "register/RegisterSums.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>

#include "data/Db.h"
#include "data/MainMod.h"
#include "data/DbFailure.h"
#include "data/StatementStop.h"

namespace Register {

namespace {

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

struct ReadThread::Impl {
    QString name;
    QThread* thread = nullptr;
    QObject* worker = nullptr;  // lives in thread
    QObject* relay = nullptr;   // lives in the window's thread
    std::atomic<quint64> current{0};
    Db::StatementStop stopper;  // the worker connection's running statement
    Params open;                // the worker's connection (its thread only)

    // In the worker's thread.
    QSqlDatabase connection(const Params& p, QString* error)
    {
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen() && open == p)
                return db;
        }
        stopper.forget();
        if (QSqlDatabase::contains(name))
            QSqlDatabase::removeDatabase(name);
        QSqlDatabase db = QSqlDatabase::addDatabase(p.driver, name);
        db.setDatabaseName(p.database);
        db.setHostName(p.host);
        db.setPort(p.port);
        db.setUserName(p.user);
        db.setPassword(p.password);
        db.setConnectOptions(p.options);
        if (!db.open()) {
            // A server out of reach is told as every action tells it.
            *error = Db::failureMessage(db.driver(), db.lastError());
            return QSqlDatabase();
        }
        Db::addFunctions(db);
        open = p;
        stopper.watch(db);
        return db;
    }

    void run(quint64 gen, const Params& p, const QPointer<QObject>& receiver, const Job& job)
    {
        const std::function<bool()> stale = [this, gen] { return current.load() != gen; };
        if (stale())
            return;
        QString error;
        const QSqlDatabase db = connection(p, &error);
        std::function<void()> done = job(db, error, stale);
        if (stale() || !done)
            return;
        QMetaObject::invokeMethod(
            relay,
            [this, gen, receiver, done] {
                if (receiver && current.load() == gen)
                    done();
            },
            Qt::QueuedConnection);
    }

    // In the worker's thread: the connection closed and forgotten.
    void release()
    {
        stopper.forget();
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        open = Params();
    }

    void interrupt() { stopper.stop(); }
};

ReadThread::ReadThread(const QString& connectionName) : d(new Impl)
{
    d->name = connectionName;
    d->relay = new QObject;
    d->thread = new QThread;
    d->thread->setObjectName(connectionName);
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

void ReadThread::stop(bool end)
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

void ReadThread::start(QObject* receiver, Job job)
{
    const quint64 gen = ++d->current;
    d->interrupt();
    const Params p = paramsOf(Db::main());
    const QPointer<QObject> to(receiver);
    QMetaObject::invokeMethod(
        d->worker, [this, gen, p, to, job] { d->run(gen, p, to, job); }, Qt::QueuedConnection);
}

void ReadThread::cancel()
{
    ++d->current;
    d->interrupt();
}

void ReadThread::waitForJobs()
{
    // Jobs run in the order they came: one more, doing nothing, ends last.
    if (d->thread->isRunning())
        QMetaObject::invokeMethod(d->worker, [] {}, Qt::BlockingQueuedConnection);
}

ReadThread& blockThread()
{
    static ReadThread* one = new ReadThread(QStringLiteral("registerBlocks"));
    return *one;
}

SumsThread::SumsThread() : m_thread(QStringLiteral("registerSums")) {}

SumsThread& SumsThread::instance()
{
    static SumsThread* one = new SumsThread;
    return *one;
}

void SumsThread::start(const ListQuery& query, const Decimals& decimals, QObject* receiver, Done done)
{
    m_thread.start(receiver, [query, decimals, done](const QSqlDatabase& conn, const QString& openError,
                                                     const std::function<bool()>& stale) -> std::function<void()> {
        QString error = openError;
        Sums sums;
        bool ok = false;
        if (conn.isValid()) {
            QSqlDatabase db = conn;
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
                    *why = Db::failureMessage(db.driver(), query.lastError());
                    // A server connection lost since the last job (or a stop
                    // meant for the job before): once more on a new one.
                    if (retried || stale() || db.driverName() != QLatin1String("QPSQL"))
                        return false;
                    retried = true;
                    // Reopened through the data layer, so that a refresh or a
                    // closing stops the statement on the new session too.
                    if (!Db::reopen(db) || stale())
                        return false;
                }
            };
            ok = computeSums(db, query, decimals, read, &sums, &error, stale);
        }
        return [done, ok, sums, error] { done(ok, sums, error); };
    });
}

void SumsThread::cancel() { m_thread.cancel(); }

}  // namespace Register
