// A report template's reading in a process of its own: the desk starts it
// under the system's bounds on address space and CPU time, hands it the
// request on standard input (the connection, its password among it, never
// in the arguments or the environment) and reads the answer from standard
// output. Whatever the template makes the engines or the guard do, only this
// process grows, and the desk ends it at Stop or at the reading's bound.
// The desk's side of it is ReaderHost beside this file; what the two hand
// each other, reportguard/reading/ReadingExchange.h.
//
// Usage: quillet-reportread (no arguments). It may be started ahead of its
// reading: it tells it is loaded by the answer's first bytes, then waits on
// its input.
// Exit 0 with an answer; kReadingExitMemory when memory ran out;
// kReadingExitRequest when the request could not be read.

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>

#include <cstdio>
#include <exception>
#include <new>

#include "data/Db.h"
#include "data/DbFailure.h"
#include "data/DbHealth.h"
#include "data/Globals.h"
#include "reportguard/reading/ReadingExchange.h"
#include "reportguard/reading/ReportReading.h"

namespace {

using namespace Reports;

const QString kConnection = QStringLiteral("reading");

// The request is the template's query, its values and the connection: far
// below this.
constexpr qint64 kMostRequestBytes = 16 * 1024 * 1024;

[[noreturn]] void outOfMemory() { _exit(kReadingExitMemory); }

// Whether the system refused an allocation: the libraries go on past a
// refused allocation (Qt's containers do not look), and the process ends on
// the null they write to, which is then told as the memory bound reached.
volatile sig_atomic_t allocationRefused = 0;

void endedBySignal(int sig)
{
    if (allocationRefused)
        _exit(kReadingExitMemory);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

// Every allocation of the process, its libraries' too, comes through these.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

static void* noted(void* p, bool asked)
{
    if (!p && asked)
        allocationRefused = 1;
    return p;
}
void* malloc(size_t n) { return noted(__libc_malloc(n), n > 0); }
void* calloc(size_t n, size_t size) { return noted(__libc_calloc(n, size), n > 0 && size > 0); }
void* realloc(void* p, size_t n) { return noted(__libc_realloc(p, n), n > 0); }
void* memalign(size_t alignment, size_t n) { return noted(__libc_memalign(alignment, n), n > 0); }
void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }
int posix_memalign(void** out, size_t alignment, size_t n)
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = memalign(alignment, n);
    if (!p && n > 0)
        return ENOMEM;
    *out = p;
    return 0;
}
}

namespace {

QByteArray readRequest()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    QByteArray bytes;
    while (bytes.size() <= kMostRequestBytes) {
        const QByteArray part = in.read(64 * 1024);
        if (part.isEmpty())
            break;
        bytes += part;
    }
    return bytes.size() <= kMostRequestBytes ? bytes : QByteArray();
}

// The whole of `bytes` to the desk, however the pipe takes it.
bool writeAll(const QByteArray& bytes)
{
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        left -= n;
    }
    return true;
}

// How the reading ended; its rows went to `sink` as they were read.
ReadingAnswer read(const ReadingRequest& r, RowSink& sink)
{
    ReadingAnswer answer;
    QSqlDatabase db = QSqlDatabase::addDatabase(r.driver, kConnection);
    db.setDatabaseName(r.database);
    const bool server = r.driver == QLatin1String("QPSQL");
    if (server) {
        db.setHostName(r.host);
        if (r.port > 0)
            db.setPort(r.port);
        db.setUserName(r.user);
        db.setPassword(r.password);
        db.setConnectOptions(r.options);
    } else {
        // Whatever the desk's connection is, the reading's never writes.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    }
    // A failure is final: the reading's settings go with its session.
    Db::singleSession(kConnection, true);
    if (!db.open()) {
        const QSqlError error = db.lastError();
        answer.detail = Db::failureMessage(db.driver(), error);
        answer.kind = Db::connectionLost(db.driver(), error) ? ReadingAnswer::Kind::Unreachable
                                                             : ReadingAnswer::Kind::NotOpened;
        if (answer.kind == ReadingAnswer::Kind::Unreachable)
            answer.detail = error.text().trimmed();
        return answer;
    }
    // The whole reading is bounded, whether the server answers or not: a
    // server that stopped answering has the connection closed.
    const Db::ServerWatch watch(db, r.limits.milliseconds, Db::ServerWatch::Reach::Any);
    if (readLimited(db, r.sql, r.params, sink, &answer.refusal)) {
        answer.kind = ReadingAnswer::Kind::Rows;
        return answer;
    }
    answer.kind = watch.cut() ? ReadingAnswer::Kind::Unreachable : ReadingAnswer::Kind::Refused;
    // The desk tells a server out of reach in its own sentence: the detail
    // is the driver's words, not the sentence the failure already carries.
    if (answer.kind == ReadingAnswer::Kind::Unreachable && answer.refusal.reason == Reason::Database) {
        const Db::Told told = Db::splitDetail(answer.refusal.value);
        answer.detail = told.detail.isEmpty() ? told.text : told.detail;
    }
    return answer;
}

}  // namespace

int main(int argc, char** argv)
{
    // One heap for every thread: the system counts each further heap's
    // reservation (64 MB) against the address space, used or not.
    mallopt(M_ARENA_MAX, 1);
    for (const int sig : {SIGSEGV, SIGBUS, SIGABRT})
        std::signal(sig, endedBySignal);
    std::set_new_handler(outOfMemory);
    std::set_terminate([] {
        // Qt's allocations throw where the language's own call the handler.
        if (const std::exception_ptr e = std::current_exception()) {
            try {
                std::rethrow_exception(e);
            } catch (const std::bad_alloc&) {
                outOfMemory();
            } catch (...) {
            }
        }
        std::abort();
    });
    QCoreApplication app(argc, argv);
    // Loaded: the desk may hand over a reading. The answer's parts go over
    // in fewer turns of the desk's events.
    fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1024 * 1024);
    if (!writeAll(answerStart()))
        _exit(1);
    ReadingRequest request;
    if (!decodeRequest(readRequest(), &request))
        return kReadingExitRequest;
    gCompKey = request.companyKey;
    setQueryLimits(request.limits);
    AnswerWriter writer(answerBound(request.limits), writeAll);
    ReadingAnswer answer;
    // Room for the grammar's recursion well past the text's bounds.
    QThread* reading = QThread::create([&] { answer = read(request, writer); });
    reading->setStackSize(64 * 1024 * 1024);
    reading->start();
    if (!reading->isRunning() && !reading->isFinished())
        outOfMemory();
    reading->wait();
    if (writer.failed())
        _exit(1);  // the desk no longer reads
    // A library that told a refused allocation as its own failure (the
    // server's client: "out of memory for query result") failed by the bound.
    if (allocationRefused && answer.kind != ReadingAnswer::Kind::Rows)
        outOfMemory();
    if (writer.pastBound()) {
        answer = ReadingAnswer();
        answer.refusal = refused(Reason::TooLarge, QString::number(request.limits.bytes));
    }
    if (!writer.end(answer))
        _exit(1);
    // Nothing is left to do: the rows and the connection go with the process.
    _exit(0);
}
