#include "vouchers/ReportBackground.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QSqlError>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

#include "data/Db.h"
#include "data/DbFailure.h"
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
    QThread* thread = QThread::create([&] {
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(connection, name);
            if (!db.open()) {
                // A server out of reach is told as every action tells it.
                why = Db::failureMessage(db.driver(), db.lastError());
                if (Db::splitDetail(why).detail.isEmpty())
                    why = QStringLiteral("the report data source \"%1\" cannot be opened: %2").arg(connection, why);
            } else {
                Refusal refusal;
                ok = readLimited(db, sql, params, &read, &refusal, &stop);
                if (!ok)
                    why = refusalText(refusal);
            }
            Db::forget(name);
            db.close();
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
        QObject::connect(progress.get(), &QProgressDialog::canceled, progress.get(), [&stop] { stop.request(); });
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
