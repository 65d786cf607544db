#include "vouchers/ReportBackground.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <memory>
#include <utility>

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

// The system's bounds on a reader, set before it runs anything: whatever
// the template makes it do, it ends at these.
struct ReaderBounds {
    rlim_t addressSpace = 0;
    rlim_t cpuSeconds = 0;
    bool operator==(const ReaderBounds&) const = default;
};

// A reader the desk started; one still running when it goes is ended.
class ReaderProcess : public QProcess {
public:
    ~ReaderProcess() override
    {
        if (state() != NotRunning) {
            kill();
            waitForFinished();
        }
    }
};

ReaderBounds boundsFor(const QueryLimits& l, bool server)
{
    return {rlim_t(l.addressSpaceMb) * 1024 * 1024, rlim_t((l.milliseconds + marginMs(server)) / 1000 + 2)};
}

// In the reader before it runs: every descriptor but its input, output and
// errors closes at the exec, whatever the desk was handed open (a
// launcher's pipe that waits for the desk's end must not wait for a reader).
// Marked, not closed: the process's own report of a failed exec goes on.
void keepOnlyStandardDescriptors()
{
    if (close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // A system without the call: each descriptor in turn.
    struct rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    const int most = files.rlim_cur == RLIM_INFINITY || files.rlim_cur > (1u << 20) ? (1 << 20) : int(files.rlim_cur);
    for (int fd = STDERR_FILENO + 1; fd < most; ++fd) {
        const int flags = fcntl(fd, F_GETFD);
        if (flags >= 0)
            fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

std::unique_ptr<ReaderProcess> startReader(const ReaderBounds& bounds)
{
    auto reader = std::make_unique<ReaderProcess>();
    reader->setProgram(MainMod::helperProgram(QStringLiteral("quillet-reportread")));
    reader->setProcessEnvironment(readerEnvironment());
    // Its words (a warning of the libraries) go where the desk's go; only
    // its answer is held, and only up to the answer's bound.
    reader->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader->setChildProcessModifier([bounds] {
        const struct rlimit as{bounds.addressSpace, bounds.addressSpace};
        setrlimit(RLIMIT_AS, &as);
        // SIGXCPU at the first, SIGKILL at the second.
        const struct rlimit cpu{bounds.cpuSeconds, bounds.cpuSeconds + 1};
        setrlimit(RLIMIT_CPU, &cpu);
        // A reader ended at its bounds leaves no core file of its memory.
        const struct rlimit core{0, 0};
        setrlimit(RLIMIT_CORE, &core);
        keepOnlyStandardDescriptors();
    });
    reader->start();
    return reader;
}

// A reader started ahead, loaded and waiting on its input (see readyReader).
// It ends by itself should the desk end first: its input closes.
struct Spare {
    QPointer<ReaderProcess> process;
    ReaderBounds bounds;
};

Spare& spare()
{
    static Spare s;
    return s;
}

// Whether the reader's process still lives. A reader ended from outside
// (the system's memory killer, a user) is only seen by the process's state
// at a later turn of the desk's events; the system knows at once. It is
// asked without taking the ended process's status, which stays the desk's.
bool alive(const QProcess& reader)
{
    siginfo_t info{};
    return waitid(P_PID, id_t(reader.processId()), &info, WEXITED | WNOHANG | WNOWAIT | __WALL) == 0 &&
           info.si_pid == 0;
}

// The spare reader when it waits, alive, under the same bounds, else a new one.
std::unique_ptr<ReaderProcess> readerWithin(const ReaderBounds& bounds)
{
    Spare& s = spare();
    std::unique_ptr<ReaderProcess> taken(s.process.data());
    s.process.clear();
    if (taken) {
        taken->setParent(nullptr);
        if (taken->state() == QProcess::NotRunning || !(s.bounds == bounds) || !alive(*taken))
            taken.reset();
    }
    return taken ? std::move(taken) : startReader(bounds);
}

void keepSpare(const ReaderBounds& bounds)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || spare().process)
        return;
    std::unique_ptr<ReaderProcess> reader = startReader(bounds);
    reader->setParent(app);
    spare() = {reader.release(), bounds};
}

// What the reader's answer says, in the interface language.
bool told(ReadingAnswer answer, const QString& connection, QList<QSqlRecord>* rows, QString* error)
{
    QString why;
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

void readyReader(const QString& connection)
{
    const QSqlDatabase source = QSqlDatabase::database(connection, false);
    keepSpare(boundsFor(queryLimits(), source.driverName() == QLatin1String("QPSQL")));
}

bool readerWaiting(int waitMs)
{
    QProcess* reader = spare().process.data();
    if (!reader || !reader->waitForStarted(waitMs))
        return false;
    // Its first bytes say it is loaded.
    if (reader->bytesAvailable() < answerStart().size())
        reader->waitForReadyRead(waitMs);
    return reader->state() == QProcess::Running && reader->bytesAvailable() >= answerStart().size();
}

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

    const ReaderBounds bounds = boundsFor(l, server);
    const std::unique_ptr<ReaderProcess> started = readerWithin(bounds);
    ReaderProcess& reader = *started;
    // The next reading finds a reader loaded and waiting, however this one ends.
    const struct SpareAfter {
        ReaderBounds bounds;
        ~SpareAfter() { keepSpare(bounds); }
    } spareAfter{bounds};
    if (!reader.waitForStarted())
        return fail(refused(Reason::ReadingFailed, {}, reader.errorString()));
    reader.write(encodeRequest(request));
    reader.closeWriteChannel();

    QEventLoop loop;
    // The rows are taken in as their parts come, while the reader reads on.
    AnswerReader answer(bound);
    bool timedOut = false;
    bool stopped = false;
    QObject::connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&reader, &QProcess::readyReadStandardOutput, &loop, [&] {
        if (!answer.feed(reader.readAllStandardOutput()))
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    deadline.start(l.milliseconds + marginMs(server));
    auto running = [&] {
        return reader.state() != QProcess::NotRunning && !answer.refused() && !timedOut && !stopped;
    };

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
    // Stop, the bound and an answer refused (past its bound, malformed) end
    // the reader at once; on the server its session ends with its connection.
    if (reader.state() != QProcess::NotRunning) {
        reader.kill();
        reader.waitForFinished();
    } else {
        answer.feed(reader.readAllStandardOutput());
    }
    progress.reset();
    DeskWait::showsBox(false);

    if (stopped)
        return fail(refused(Reason::Stopped));
    if (answer.pastBound())
        return fail(refused(Reason::TooLarge, QString::number(l.bytes)));
    const Refusal tooLong = refused(Reason::TooLong, QString::number(l.milliseconds / 1000.0));
    if (timedOut)
        return fail(tooLong);
    if (reader.exitStatus() == QProcess::CrashExit)
        return fail(reader.exitCode() == SIGXCPU ? tooLong : refused(Reason::ReadingFailed));
    if (reader.exitCode() == kReadingExitMemory)
        return fail(refused(Reason::ReadingMemory));
    if (reader.exitCode() != 0 || !answer.ended())
        return fail(refused(Reason::ReadingFailed));
    return told(answer.take(), connection, rows, error);
}

}  // namespace Reports
