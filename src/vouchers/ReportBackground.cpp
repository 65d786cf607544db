#include "vouchers/ReportBackground.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QThread>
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

// How a reader is started: the system's bounds on it are set before it runs
// anything, so a reader started for other bounds is no use.
struct ReaderSettings {
    QString program;
    QProcessEnvironment environment;
    rlim_t addressSpace = 0;
    rlim_t cpuSeconds = 0;
    bool operator==(const ReaderSettings& o) const
    {
        return program == o.program && environment == o.environment && addressSpace == o.addressSpace &&
               cpuSeconds == o.cpuSeconds;
    }
};

ReaderSettings readerSettings(const QueryLimits& l, bool server)
{
    ReaderSettings s;
    s.program = MainMod::helperProgram(QStringLiteral("quillet-reportread"));
    s.environment = readerEnvironment();
    s.addressSpace = rlim_t(l.addressSpaceMb) * 1024 * 1024;
    s.cpuSeconds = rlim_t((l.milliseconds + marginMs(server)) / 1000 + 2);
    return s;
}

std::unique_ptr<QProcess> startReader(const ReaderSettings& s)
{
    auto reader = std::make_unique<QProcess>();
    reader->setProgram(s.program);
    reader->setProcessEnvironment(s.environment);
    // Its words (a warning of the libraries) go where the desk's go; only
    // its answer is held, and only up to the answer's bound.
    reader->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const rlim_t addressSpace = s.addressSpace;
    const rlim_t cpuSeconds = s.cpuSeconds;
    const pid_t desk = getpid();
    reader->setChildProcessModifier([addressSpace, cpuSeconds, desk] {
        // Set before the reader runs anything: the system ends it at these
        // bounds whatever the template makes it do.
        const struct rlimit as{addressSpace, addressSpace};
        setrlimit(RLIMIT_AS, &as);
        // SIGXCPU at the first, SIGKILL at the second.
        const struct rlimit cpu{cpuSeconds, cpuSeconds + 1};
        setrlimit(RLIMIT_CPU, &cpu);
        // A reader never outlives the desk, however the desk ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != desk)
            _exit(1);
    });
    reader->start();
    return reader;
}

// The reader started ahead of the next reading, loaded and waiting on its
// input, so that a reading does not wait for a process to start. It belongs
// to the application, which ends it when it goes.
QPointer<QProcess> spare;
ReaderSettings spareSettings;

bool onDesksThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void dropSpare()
{
    if (!spare)
        return;
    // It has read nothing: it ends here.
    spare->kill();
    spare->waitForFinished();
    delete spare.data();
    spare = nullptr;
}

void prepareSpare(const ReaderSettings& s)
{
    if (!onDesksThread())
        return;
    dropSpare();
    std::unique_ptr<QProcess> reader = startReader(s);
    if (!reader->waitForStarted())
        return;
    reader->setParent(QCoreApplication::instance());
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, reader.get(), &dropSpare);
    spare = reader.release();
    spareSettings = s;
}

// The spare when it waits with these settings, else a reader started now; a
// spare that ended or was started otherwise is let go.
std::unique_ptr<QProcess> takeReader(const ReaderSettings& s)
{
    if (spare && onDesksThread()) {
        std::unique_ptr<QProcess> taken(spare.data());
        spare = nullptr;
        taken->setParent(nullptr);
        if (spareSettings == s && !taken->waitForFinished(0) && taken->state() == QProcess::Running)
            return taken;
        taken->kill();
        taken->waitForFinished();
    }
    return startReader(s);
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

    const ReaderSettings settings = readerSettings(l, server);
    const std::unique_ptr<QProcess> taken = takeReader(settings);
    QProcess& reader = *taken;
    // The next reading's reader starts once this one is done, whatever way.
    const auto next = qScopeGuard([&] { prepareSpare(settings); });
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

void prepareReader(const QString& connection)
{
    const bool server = QSqlDatabase::database(connection, false).driverName() == QLatin1String("QPSQL");
    prepareSpare(readerSettings(queryLimits(), server));
}

qint64 spareReaderPid()
{
    return spare && spare->state() == QProcess::Running ? spare->processId() : 0;
}

}  // namespace Reports
