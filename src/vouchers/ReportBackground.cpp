#include "vouchers/ReportBackground.h"

#include <QApplication>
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

bool readInBackground(const QString& connection, const QString& sql, const QVariantList& params,
                      QList<QSqlRecord>* rows, QString* error)
{
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("%1.read%2").arg(connection).arg(++serial);
    QueryStop stop;
    std::atomic<bool> done{false};
    bool ok = false;
    QList<QSqlRecord> read;
    QString why;
    QEventLoop loop;
    // The reading's watch, while armed (under watchLock), for a Stop to
    // shorten.
    std::mutex watchLock;
    const Db::ServerWatch* watching = nullptr;
    bool stopAsked = false;
    QThread* thread = QThread::create([&] {
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(connection, name);
            // Its session holds the reading's settings; a server that
            // stopped answering would keep every opening waiting.
            Db::singleSession(name, true);
            if (!db.open()) {
                // A server out of reach is told as every action tells it.
                why = Db::failureMessage(db.driver(), db.lastError());
                if (Db::splitDetail(why).detail.isEmpty())
                    why = QStringLiteral("the report data source \"%1\" cannot be opened: %2").arg(connection, why);
            } else {
                // The whole reading is bounded, whether the server answers
                // or not: a server that stopped answering, where a stop
                // cannot reach it (between statements, or with its cancel
                // unanswered), has the connection closed.
                const Db::ServerWatch watch(db, queryLimits().milliseconds, Db::ServerWatch::Reach::Any);
                {
                    const std::lock_guard<std::mutex> held(watchLock);
                    watching = &watch;
                    if (stopAsked)
                        watch.endWithin(kLetGoMs);
                }
                Refusal refusal;
                ok = readLimited(db, sql, params, &read, &refusal, &stop);
                {
                    const std::lock_guard<std::mutex> held(watchLock);
                    watching = nullptr;
                }
                if (!ok)
                    why = watch.cut() ? Db::withDetail(Db::unreachableText(), refusalText(refusal))
                                      : refusalText(refusal);
            }
            Db::forget(name);
            db.close();
            Db::singleSession(name, false);
        }
        QSqlDatabase::removeDatabase(name);
        done = true;
    });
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
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::unique_ptr<QProgressDialog> progress;
    if (!done && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        progress = std::make_unique<QProgressDialog>(
            reportText("lblReading", "Reading the report's data..."), reportText("cmdStop", "Stop"), 0, 0,
            QApplication::activeWindow());
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        QObject::connect(progress.get(), &QProgressDialog::canceled, progress.get(), [&] {
            stop.request();
            const std::lock_guard<std::mutex> held(watchLock);
            stopAsked = true;
            if (watching)
                watching->endWithin(kLetGoMs);
        });
        progress->show();
        DeskWait::showsBox(true);
    }
    while (!done)
        loop.exec();
    thread->wait();
    delete thread;
    progress.reset();
    DeskWait::showsBox(false);
    *rows = read;
    if (!ok && error)
        *error = why;
    return ok;
}

}  // namespace Reports
