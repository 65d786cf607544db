#include "reportread/ReaderHost.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QSqlDatabase>

#include <utility>

#include "data/DbHealth.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "reportguard/reading/QueryStop.h"

namespace Reports {

namespace {

bool onServer(const QString& driver) { return driver == QLatin1String("QPSQL"); }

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

}  // namespace

// A reader the desk started; one still running when it goes is ended.
class ReaderProcess : public QProcess {
public:
    explicit ReaderProcess(const ReaderBounds& bounds)
    {
        setProgram(MainMod::helperProgram(QStringLiteral("quillet-reportread")));
        setProcessEnvironment(readerEnvironment());
        // Its words (a warning of the libraries) go where the desk's go; only
        // its answer is held, and only up to the answer's bound.
        setProcessChannelMode(QProcess::ForwardedErrorChannel);
        setChildProcessModifier([bounds] {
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
        start();
    }
    ~ReaderProcess() override
    {
        if (state() != NotRunning) {
            kill();
            waitForFinished();
        }
    }

    // Whether the process still lives. A reader ended from outside (the
    // system's memory killer, a user) shows in state() only at a later turn
    // of the desk's events; the system knows at once. It is asked without
    // taking the ended process's status, which stays QProcess's to take.
    bool alive() const
    {
        siginfo_t info{};
        return state() != NotRunning &&
               waitid(P_PID, id_t(processId()), &info, WEXITED | WNOHANG | WNOWAIT | __WALL) == 0 &&
               info.si_pid == 0;
    }
};

namespace {

// The reader started ahead, loaded and waiting on its input for the next
// reading, and the bounds it was started under. It ends by itself should
// the desk end first: its input closes.
struct Spare {
    QPointer<ReaderProcess> process;
    ReaderBounds bounds;
};

Spare& spare()
{
    static Spare s;
    return s;
}

// The spare reader when it waits, alive, under the same bounds, else a new one.
std::unique_ptr<ReaderProcess> readerWithin(const ReaderBounds& bounds)
{
    Spare& s = spare();
    std::unique_ptr<ReaderProcess> taken(s.process.data());
    s.process.clear();
    if (taken) {
        taken->setParent(nullptr);
        if (!(s.bounds == bounds) || !taken->alive())
            taken.reset();
    }
    return taken ? std::move(taken) : std::make_unique<ReaderProcess>(bounds);
}

void keepSpare(const ReaderBounds& bounds)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || spare().process)
        return;
    auto reader = std::make_unique<ReaderProcess>(bounds);
    reader->setParent(app);
    spare() = {reader.release(), bounds};
}

ReadingAnswer refusedAnswer(const Refusal& why)
{
    ReadingAnswer a;
    a.kind = ReadingAnswer::Kind::Refused;
    a.refusal = why;
    return a;
}

}  // namespace

ReaderReading::ReaderReading(const QString& connection, const QString& sql, const QVariantList& params)
    : request_(requestFor(connection, sql, params)), answer_(answerBound(request_.limits))
{
}

ReaderReading::~ReaderReading()
{
    reader_.reset();
    keepSpare(boundsFor(request_.limits, onServer(request_.driver)));
}

bool ReaderReading::start(Refusal* why)
{
    reader_ = readerWithin(boundsFor(request_.limits, onServer(request_.driver)));
    if (!reader_->waitForStarted()) {
        *why = refused(Reason::ReadingFailed, {}, reader_->errorString());
        return false;
    }
    reader_->write(encodeRequest(request_));
    reader_->closeWriteChannel();
    return true;
}

void ReaderReading::watch(QObject* context, std::function<void()> changed)
{
    QObject::connect(reader_.get(), &QProcess::finished, context, changed);
    QObject::connect(reader_.get(), &QProcess::readyReadStandardOutput, context, [this, changed] {
        if (!answer_.feed(reader_->readAllStandardOutput()))
            changed();
    });
}

bool ReaderReading::reading() const { return reader_->state() != QProcess::NotRunning && !answer_.refused(); }

int ReaderReading::deadlineMs() const
{
    return request_.limits.milliseconds + marginMs(onServer(request_.driver));
}

ReadingAnswer ReaderReading::finish(bool timedOut)
{
    if (reader_->state() != QProcess::NotRunning) {
        reader_->kill();
        reader_->waitForFinished();
    } else {
        answer_.feed(reader_->readAllStandardOutput());
    }
    const QueryLimits& l = request_.limits;
    if (answer_.pastBound())
        return refusedAnswer(refused(Reason::TooLarge, QString::number(l.bytes)));
    const Refusal tooLong = refused(Reason::TooLong, QString::number(l.milliseconds / 1000.0));
    if (timedOut)
        return refusedAnswer(tooLong);
    if (reader_->exitStatus() == QProcess::CrashExit)
        return refusedAnswer(reader_->exitCode() == SIGXCPU ? tooLong : refused(Reason::ReadingFailed));
    if (reader_->exitCode() == kReadingExitMemory)
        return refusedAnswer(refused(Reason::ReadingMemory));
    if (reader_->exitCode() != 0 || !answer_.ended())
        return refusedAnswer(refused(Reason::ReadingFailed));
    return answer_.take();
}

void readyReader(const QString& connection)
{
    keepSpare(boundsFor(queryLimits(), onServer(QSqlDatabase::database(connection, false).driverName())));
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

}  // namespace Reports
