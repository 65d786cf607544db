#include "vouchers/ReportBackground.h"

#include <sys/resource.h>

#include <csignal>

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QProgressDialog>
#include <QTimer>

#include <memory>

#include "data/Db.h"
#include "data/DbFailure.h"
#include "data/DbHealth.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "reportguard/QueryStop.h"
#include "reportguard/ReadingExchange.h"
#include "reportguard/ReportLimits.h"
#include "ui/DeskWait.h"
#include "vouchers/ReportRefusalText.h"

namespace Reports {

namespace {

// How long past the reading's bound the desk lets the reader tell how its
// reading ended before it ends the reader: a moment on SQLite; on the
// server also the watch's grace, after which a server that stopped
// answering is told as out of reach.
int marginMs(bool server) { return kLetGoMs + (server ? Db::kAnswerGraceMs : 0); }

ReadingRequest requestFor(const QString& connection, const QString& sql, const QVariantList& params)
{
    const QSqlDatabase source = QSqlDatabase::database(connection, false);
    ReadingRequest r;
    r.driver = source.driverName();
    r.database = source.databaseName();
    r.host = source.hostName();
    r.port = source.port();
    r.user = source.userName();
    r.password = source.password();
    r.options = source.connectOptions();
    r.companyKey = gCompKey;
    r.limits = queryLimits();
    r.sql = sql;
    r.params = params;
    return r;
}

// The reader's environment: the desk's, less the server's password should
// the desk's own have one (the reader takes the password from its input).
QProcessEnvironment readerEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSWORD"));
    return env;
}

// What the reader's answer says, in the interface language.
bool told(const ReadingAnswer& answer, const QString& connection, QList<QSqlRecord>* rows, QString* error)
{
    QString why;
    switch (answer.kind) {
    case ReadingAnswer::Kind::Rows:
        *rows = answer.rows;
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
    rows->clear();
    auto fail = [&](const Refusal& why) {
        if (error)
            *error = refusalText(why);
        return false;
    };
    const ReadingRequest request = requestFor(connection, sql, params);
    const QueryLimits& l = request.limits;
    const bool server = request.driver == QLatin1String("QPSQL");
    const qint64 bound = answerBound(l);

    QProcess reader;
    reader.setProgram(MainMod::helperProgram(QStringLiteral("quillet-reportread")));
    reader.setProcessEnvironment(readerEnvironment());
    // Its words (a warning of the libraries) go where the desk's go; only
    // its answer is held, and only up to the answer's bound.
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Set before the reader runs anything: the system ends it at these
    // bounds whatever the template makes it do.
    const rlim_t addressSpace = rlim_t(l.addressSpaceMb) * 1024 * 1024;
    const rlim_t cpuSeconds = rlim_t((l.milliseconds + marginMs(server)) / 1000 + 2);
    reader.setChildProcessModifier([addressSpace, cpuSeconds] {
        const struct rlimit as{addressSpace, addressSpace};
        setrlimit(RLIMIT_AS, &as);
        // SIGXCPU at the first, SIGKILL at the second.
        const struct rlimit cpu{cpuSeconds, cpuSeconds + 1};
        setrlimit(RLIMIT_CPU, &cpu);
    });
    reader.start();
    if (!reader.waitForStarted())
        return fail(refused(Reason::ReadingFailed, {}, reader.errorString()));
    reader.write(encodeRequest(request));
    reader.closeWriteChannel();

    QEventLoop loop;
    QByteArray answer;
    bool tooLarge = false;
    bool timedOut = false;
    bool stopped = false;
    QObject::connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&reader, &QProcess::readyReadStandardOutput, &loop, [&] {
        answer += reader.readAllStandardOutput();
        if (answer.size() > bound && !tooLarge) {
            tooLarge = true;
            answer.clear();
            loop.quit();
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    deadline.start(l.milliseconds + marginMs(server));
    auto running = [&] { return reader.state() != QProcess::NotRunning && !tooLarge && !timedOut && !stopped; };

    // A moment without input (no second click reaches the window that asked),
    // then a modal window that says what goes on and offers to stop.
    QTimer moment;
    moment.setSingleShot(true);
    QObject::connect(&moment, &QTimer::timeout, &loop, &QEventLoop::quit);
    moment.start(400);
    if (running())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::unique_ptr<QProgressDialog> progress;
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
    while (running())
        loop.exec();
    // Stop, the bound and an answer past its bound end the reader at once;
    // on the server its session ends with its connection.
    if (reader.state() != QProcess::NotRunning) {
        reader.kill();
        reader.waitForFinished();
    } else {
        answer += reader.readAllStandardOutput();
        tooLarge = tooLarge || answer.size() > bound;
    }
    progress.reset();
    DeskWait::showsBox(false);

    if (stopped)
        return fail(refused(Reason::Stopped));
    if (tooLarge)
        return fail(refused(Reason::TooLarge, QString::number(l.bytes)));
    const Refusal tooLong = refused(Reason::TooLong, QString::number(l.milliseconds / 1000.0));
    if (timedOut)
        return fail(tooLong);
    if (reader.exitStatus() == QProcess::CrashExit)
        return fail(reader.exitCode() == SIGXCPU ? tooLong : refused(Reason::ReadingFailed));
    if (reader.exitCode() == kReadingExitMemory)
        return fail(refused(Reason::ReadingMemory));
    ReadingAnswer read;
    if (reader.exitCode() != 0 || !decodeAnswer(answer, &read))
        return fail(refused(Reason::ReadingFailed));
    answer.clear();
    return told(read, connection, rows, error);
}

}  // namespace Reports
