#include "vouchers/ReportBackground.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QSqlError>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>

#include "data/Db.h"
#include "data/DbFailure.h"
#include "data/DbHealth.h"
#include "reportguard/QueryStop.h"
#include "reportguard/ReportLimits.h"
#include "ui/DeskWait.h"
#include "vouchers/ReportRefusalText.h"

namespace Reports {

namespace {

// How long the window waits for a stopped reading to end before it lets
// the reading's thread end by itself (a server that stopped answering may
// keep even the opening of its connection waiting).
constexpr int kStoppedWithinMs = 1500;

// What the reading's thread and the window share; the thread holds it too,
// so a reading the window no longer waits for ends on it alone.
struct Shared {
    QueryStop stop;
    std::atomic<bool> done{false};
    bool ok = false;
    QList<QSqlRecord> read;
    QString why;
    // The reading's watch, while armed (under watchLock), for a Stop to end.
    std::mutex watchLock;
    const Db::ServerWatch* watching = nullptr;
    bool stopAsked = false;

    // Stop: the reading's own connection is let go at once, whatever the
    // server does; nothing new is asked of the server.
    void requestStop()
    {
        stop.request();
        const std::lock_guard<std::mutex> held(watchLock);
        stopAsked = true;
        if (watching)
            watching->endWithin(0);
    }
};

void readOn(const std::shared_ptr<Shared>& s, const QString& connection, const QString& name, const QString& sql,
            const QVariantList& params)
{
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(connection, name);
        // Its session holds the reading's settings; a server that
        // stopped answering would keep every opening waiting.
        Db::singleSession(name, true);
        if (!db.open()) {
            // A server out of reach is told as every action tells it.
            s->why = Db::failureMessage(db.driver(), db.lastError());
            if (Db::splitDetail(s->why).detail.isEmpty())
                s->why = QStringLiteral("the report data source \"%1\" cannot be opened: %2").arg(connection, s->why);
        } else if (!s->stop.requested()) {
            // The whole reading is bounded, whether the server answers
            // or not: a server that stopped answering, where a stop
            // cannot reach it (between statements), has the connection
            // closed.
            const Db::ServerWatch watch(db, queryLimits().milliseconds, Db::ServerWatch::Reach::Any);
            {
                const std::lock_guard<std::mutex> held(s->watchLock);
                s->watching = &watch;
                if (s->stopAsked)
                    watch.endWithin(0);
            }
            Refusal refusal;
            s->ok = readLimited(db, sql, params, &s->read, &refusal, &s->stop);
            {
                const std::lock_guard<std::mutex> held(s->watchLock);
                s->watching = nullptr;
            }
            if (!s->ok)
                s->why = watch.cut() && !s->stop.requested()
                             ? Db::withDetail(Db::unreachableText(), refusalText(refusal))
                             : refusalText(refusal);
        }
        Db::forget(name);
        db.close();
        Db::singleSession(name, false);
    }
    QSqlDatabase::removeDatabase(name);
    s->done = true;
}

}  // namespace

bool readInBackground(const QString& connection, const QString& sql, const QVariantList& params,
                      QList<QSqlRecord>* rows, QString* error)
{
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("%1.read%2").arg(connection).arg(++serial);
    auto shared = std::make_shared<Shared>();
    QEventLoop loop;
    QThread* thread = QThread::create(readOn, shared, connection, name, sql, params);
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // Room for the parser library's recursion well past the text's bounds.
    thread->setStackSize(64 * 1024 * 1024);
    thread->start();
    // A moment without input (no second click reaches the window that asked),
    // then a modal window that says what goes on and offers to stop.
    QTimer moment;
    moment.setSingleShot(true);
    QObject::connect(&moment, &QTimer::timeout, &loop, &QEventLoop::quit);
    moment.start(400);
    if (!shared->done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::unique_ptr<QProgressDialog> progress;
    QElapsedTimer sinceStop;
    if (!shared->done && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        progress = std::make_unique<QProgressDialog>(
            reportText("lblReading", "Reading the report's data..."), reportText("cmdStop", "Stop"), 0, 0,
            QApplication::activeWindow());
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        QObject::connect(progress.get(), &QProgressDialog::canceled, progress.get(), [&] {
            shared->requestStop();
            sinceStop.start();
            // The box is gone: no input reaches the windows until the
            // reading has ended.
            loop.quit();
        });
        progress->show();
        DeskWait::showsBox(true);
    }
    // After Stop the window waits a moment at most, and takes no input.
    QTimer stopped;
    QObject::connect(&stopped, &QTimer::timeout, &loop, &QEventLoop::quit);
    while (!shared->done) {
        if (sinceStop.isValid() && sinceStop.elapsed() >= kStoppedWithinMs)
            break;
        if (sinceStop.isValid() && !stopped.isActive())
            stopped.start(int(kStoppedWithinMs - sinceStop.elapsed()));
        loop.exec(sinceStop.isValid() ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
    }
    progress.reset();
    DeskWait::showsBox(false);
    const bool stopAsked = sinceStop.isValid();
    if (!shared->done) {
        // The thread ends by itself; it is deleted then, or now if it
        // has ended meanwhile (a deletion pending with it goes too).
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        if (thread->isFinished())
            delete thread;
    } else {
        thread->wait();
        delete thread;
    }
    // A reading stopped is told as stopped, however its end came.
    if (stopAsked && !(shared->done && shared->ok)) {
        if (error)
            *error = refusalText(refused(Reason::Stopped));
        return false;
    }
    *rows = shared->read;
    if (!shared->ok && error)
        *error = shared->why;
    return shared->ok;
}

}  // namespace Reports
