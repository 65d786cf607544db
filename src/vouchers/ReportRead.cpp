/*
 * Reads a report template's query on a worker thread while the calling thread keeps its event loop
 * turning, and puts a refusal from readLimited into a sentence in the interface language.
 * readInBackground clones the named connection under a fresh name and runs readLimited on that
 * clone inside the thread. Meanwhile a local QEventLoop spins until the thread sets its done flag.
 * After a short wait that holds back user input, a GUI application shows a modal progress dialog,
 * and its Stop asks the shared QueryStop to end the reading. The thread hands the rows, the
 * outcome and the failure text back through locals captured by reference, and these are read only
 * after the thread has been waited for.
 */
#include "vouchers/ReportRead.h"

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
#include "vouchers/VoucherText.h"
#include "ui/DeskWait.h"

namespace Reports {

namespace {

QString text(const char* key, const char* english)
{
    return VoucherText::message(QStringLiteral("modReport"), QString::fromLatin1(key), QString::fromLatin1(english));
}

}  // namespace

// Reasons that carry a limit, a name or a command put r.value into their sentence's %1, and Denied
// adds r.detail through Db::withDetail. Database gives the engine's own text as it stands, and so
// does any reason without a case, through the return after the switch.
QString refusalText(const Refusal& r)
{
    switch (r.reason) {
    case Reason::None:
        return {};
    case Reason::NotSelect:
        return text("lblNotSelect", "the query is not a SELECT");
    case Reason::BackslashOrDollar:
        return text("lblEscapes", "the query holds a backslash or a dollar sign");
    case Reason::UnclosedQuote:
        return text("lblUnclosed", "the query has an unclosed quote");
    case Reason::Comment:
        return text("lblComment", "the query holds a comment");
    case Reason::SecondStatement:
        return text("lblStatements", "the query holds more than one statement");
    case Reason::UnnamedPlaceholder:
        return text("lblUnnamed", "the query has a placeholder without a name");
    case Reason::QuotedCall:
        return text("lblQuotedCall", "the query calls a function by a quoted name");
    case Reason::Call:
        return text("lblCall", "the query calls \"%1\", which a template may not call").arg(r.value);
    case Reason::QuotingDiffers:
        return text("lblQuoting", "the query quotes in a way the database engines read differently");
    case Reason::Recursive:
        return text("lblRecursive", "the query is recursive, which a template may not be");
    case Reason::LongText:
        return text("lblLongText", "the query holds a text longer than %1 characters").arg(r.value);
    case Reason::Growth:
        return text("lblGrowth", "the query joins values into one more than %1 times over").arg(r.value);
    case Reason::Pattern:
        return text("lblPattern", "a LIKE or match pattern of the query is not a text of at most %1 bytes").arg(r.value);
    case Reason::WholeRow:
        return text("lblWholeRow", "the query makes a whole row into one value");
    case Reason::Table:
        return text("lblTable", "the query reads \"%1\", which a template may not read").arg(r.value);
    case Reason::TooMany:
        return text("lblTooMany", "the query gives more than %1 rows").arg(r.value);
    case Reason::TooLarge:
        return text("lblTooLarge", "the query gives more than %1 bytes").arg(r.value);
    case Reason::ValueTooLarge:
        return text("lblValueTooLarge", "a value of the query is larger than %1 bytes").arg(r.value);
    case Reason::PlanTooLarge:
        return text("lblPlanTooLarge", "the query's plan is larger than %1 bytes").arg(r.value);
    case Reason::TooManyColumns:
        return text("lblTooManyColumns", "the query gives rows of more than %1 columns").arg(r.value);
    case Reason::TooLong:
        return text("lblTooLong", "the query ran longer than %1 seconds").arg(r.value);
    case Reason::Stopped:
        return text("lblStopped", "the reading was stopped");
    case Reason::NoRole:
        return text("lblNoRole", "the database server has no report role that this login may use. The server's "
                                 "administrator runs: %1")
            .arg(r.value);
    case Reason::NoPlan:
        return text("lblNoPlan", "the server gave no plan for the query");
    case Reason::Denied:
        return Db::withDetail(text("lblDenied", "the database server does not let the report read what the query "
                                                "asks for"),
                              r.detail);
    case Reason::Database:
        return r.value;
    }
    return r.value;
}

bool readInBackground(const QString& connection, const QString& sql, const QVariantList& params,
                      QList<QSqlRecord>* rows, QString* error)
{
    // Gives each reading a connection name of its own across calls. For example, connection "main"
    // gives "main.read1", then "main.read2". The atomic increment keeps two calls from taking the
    // same number.
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("%1.read%2").arg(connection).arg(++serial);
    QueryStop stop;
    // Set by the thread as its last step. The waits below run until it is true, and ok, read and
    // why are read only after that.
    std::atomic<bool> done{false};
    bool ok = false;
    QList<QSqlRecord> read;
    QString why;
    QEventLoop loop;
    // The lambda captures every local by reference, so this function must not return while the
    // thread runs. The wait further down ensures it does not.
    QThread* thread = QThread::create([&] {
        {
            // A Qt SQL connection is used only on the thread that made it, so the thread opens its
            // own clone instead of using the named connection.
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
        // The inner braces end db before removeDatabase, because Qt keeps a connection that a live
        // QSqlDatabase still refers to.
        QSqlDatabase::removeDatabase(name);
        done = true;
    });
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    // A moment without input (no second click reaches the window that asked),
    // then a modal window that says what goes on and offers to stop.
    QTimer moment;
    moment.setSingleShot(true);
    QObject::connect(&moment, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A reading that ends within 400 ms ends this wait early and never shows the dialog.
    moment.start(400);
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::unique_ptr<QProgressDialog> progress;
    // The dialog needs a QApplication. Under a bare QCoreApplication, the reading is waited for
    // with no window. A range of 0 to 0 makes the bar a busy indicator.
    if (!done && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        progress = std::make_unique<QProgressDialog>(
            text("lblReading", "Reading the report's data..."), text("cmdStop", "Stop"), 0, 0,
            QApplication::activeWindow());
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        // Stop only asks the reading to end. The loop below still waits for done, so the dialog
        // stays up until the thread has closed and removed its clone.
        QObject::connect(progress.get(), &QProgressDialog::canceled, progress.get(), [&stop] { stop.request(); });
        progress->show();
        DeskWait::showsBox(true);
    }
    // Each exec ends on the thread's finished signal. Repeating until done keeps any other quit
    // from ending the wait early.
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
