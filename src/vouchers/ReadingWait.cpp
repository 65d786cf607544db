/*
 * Runs a report query in a separate reader process and waits for it on a local event loop, so
 * timers and painting go on meanwhile. readInBackground starts a ReaderReading and runs a
 * QEventLoop until the reading signals, its deadline timer fires or the user presses Stop. It then
 * collects the answer with finish(), and told turns that answer into rows or into a sentence in
 * error. For the first 400 ms user input is held back; after that, where a QApplication exists, an
 * application-modal box with a Stop button shows, and DeskWait is told so until the wait ends.
 */
#include "vouchers/ReadingWait.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <memory>
#include <utility>

#include "data/Db.h"
#include "data/DbFailure.h"
#include "ui/DeskWait.h"
#include "vouchers/ReportRefusalText.h"

namespace Reports {

namespace {

// What the reader's answer says, in the interface language.
bool told(ReadingAnswer answer, const QString& connection, QList<QSqlRecord>* rows, QString* error)
{
    QString why;
    // Only Rows succeeds, moving the records out. Every other kind builds a sentence in why and
    // returns false; error is left untouched when it is null.
    switch (answer.kind) {
    case ReadingAnswer::Kind::Rows:
        *rows = std::move(answer.rows);
        return true;
    case ReadingAnswer::Kind::Refused:
        why = refusalText(answer.refusal);
        break;
    case ReadingAnswer::Kind::Unreachable:
        // A server out of reach is told as every action tells it.
        why = Db::withDetail(Db::unreachableText(),
                             answer.detail.isEmpty() ? refusalText(answer.refusal) : answer.detail);
        break;
    case ReadingAnswer::Kind::NotOpened:
        // When splitDetail finds no detail in the reader's text, the connection's name is put in
        // front so the sentence says which source failed. Otherwise the text already carries its
        // detail and passes on unchanged.
        why = Db::splitDetail(answer.detail).detail.isEmpty()
                  ? QStringLiteral("the report data source \"%1\" cannot be opened: %2").arg(connection, answer.detail)
                  : answer.detail;
        break;
    }
    if (error)
        *error = why;
    return false;
}

}  // namespace

bool readInBackground(const QString& connection, const QString& sql, const QVariantList& params,
                      QList<QSqlRecord>* rows, QString* error)
{
    // rows is cleared first, so any failure below leaves it empty rather than holding an earlier
    // read.
    rows->clear();
    auto fail = [&](const Refusal& why) {
        if (error)
            *error = refusalText(why);
        return false;
    };
    ReaderReading reading(connection, sql, params);
    Refusal notStarted;
    if (!reading.start(&notStarted))
        return fail(notStarted);

    QEventLoop loop;
    bool timedOut = false;
    bool stopped = false;
    reading.watch(&loop, [&loop] { loop.quit(); });
    QTimer deadline;
    deadline.setSingleShot(true);
    // The deadline comes from the reading itself; timedOut is handed to finish() below.
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    deadline.start(reading.deadlineMs());
    // Each time the loop quits, this is checked again: waiting goes on only while the reading is
    // still running and neither the deadline nor Stop has ended it.
    auto running = [&] { return reading.reading() && !timedOut && !stopped; };

    // A moment without input (no second click reaches the window that asked),
    // then a modal window that says what goes on and offers to stop.
    QTimer moment;
    moment.setSingleShot(true);
    QObject::connect(&moment, &QTimer::timeout, &loop, &QEventLoop::quit);
    moment.start(400);
    if (running())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::unique_ptr<QProgressDialog> progress;
    // Without a QApplication there is no box, and the wait below simply goes on without one.
    if (running() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        progress = std::make_unique<QProgressDialog>(
            reportText("lblReading", "Reading the report's data..."), reportText("cmdStop", "Stop"), 0, 0,
            QApplication::activeWindow());
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        QObject::connect(progress.get(), &QProgressDialog::canceled, progress.get(), [&] {
            stopped = true;
            loop.quit();
        });
        progress->show();
        DeskWait::showsBox(true);
    }
    // A quit from the watch callback or the short timer ends exec, but the loop is re-entered
    // until running() turns false.
    while (running())
        loop.exec();
    ReadingAnswer answer = reading.finish(timedOut);
    progress.reset();
    DeskWait::showsBox(false);
    // A Stop takes precedence over whatever answer finish() returned.
    if (stopped)
        return fail(refused(Reason::Stopped));
    return told(std::move(answer), connection, rows, error);
}

}  // namespace Reports
