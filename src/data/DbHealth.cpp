#include "data/DbHealth.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QSqlRecord>
#include <QUrl>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include "data/DbConnections.h"
#include "data/DbFailure.h"
#include "data/DbTell.h"
#include "data/SchemaCatalogue.h"
#include "data/StatementStop.h"

namespace Db {

// A call under watch: its connection's socket and deadline.
struct ServerWatch::Armed {
    QString name;  // the connection's
    int socket = -1;
    QDeadlineTimer deadline;
    bool cut = false;  // under the watcher's lock
    int loopLevel = 0;  // the calling thread's event loop when the call began
};

namespace {

// How long a call whose answer has arrived is given to read it.
constexpr int kAnswerReadMs = 1000;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool isPostgres(const QSqlDatabase& db) { return Schema::engineOf(db) == Schema::Engine::PostgreSQL; }

// The connections lost, and not yet opened again.
struct Lost {
    QMutex mutex;
    QSet<QString> names;
    QSet<QString> givenUp;  // left a call unanswered in the work under way
    QSet<QString> heldToStartEnd;  // given up in the start, kept until it ends
    QSet<QString> single;  // never opened again (singleSession)
    int starts = 0;  // StartWork under way (the window's thread)
};

Lost& lostOnes()
{
    static Lost* l = new Lost;
    return *l;
}

// The window's connection keeps the desk's bound; the register's threads
// and the report reading keep their own.
bool bounded(const QSqlDatabase& db) { return db.connectionName() == kMain && isPostgres(db); }

// The socket of an open server connection, -1 for none.
int socketOf(const QSqlDatabase& db)
{
    const QVariant h = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    if (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0)
        return -1;
    PGconn* server = *static_cast<PGconn* const*>(h.data());
    return server ? PQsocket(server) : -1;
}

// The work under way has ended when the window's thread is back in the
// event loop the work began in (a modal window's, or the program's), not in
// a message box's inside that work.
// Work begun outside any loop (level 0) meets its first loop in its own
// message boxes: during the start that is not its end.
void endGivingUp(const QString& name, int level)
{
    if (QThread::currentThread()->loopLevel() > std::max(level, 1)) {
        QTimer::singleShot(100, QCoreApplication::instance(), [name, level] { endGivingUp(name, level); });
        return;
    }
    Lost& l = lostOnes();
    QMutexLocker lock(&l.mutex);
    if (level == 0 && l.starts > 0)
        l.heldToStartEnd.insert(name);
    else
        l.givenUp.remove(name);
}

// A server that left a call unanswered is not asked again in the work under
// way: each reopening would wait out its connect timeout, and the work would
// take as many bounds as it has statements. The next action asks again.
// level: the event loop the calling thread was in (the watch runs apart).
void giveUpForNow(const QString& name, int level)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    {
        Lost& l = lostOnes();
        QMutexLocker lock(&l.mutex);
        l.givenUp.insert(name);
    }
    QMetaObject::invokeMethod(app, [name, level] { endGivingUp(name, level); }, Qt::QueuedConnection);
}

// Whether an answer waits on the socket, not yet read by the call: the
// server has answered, and the call is about to end.
bool answerWaiting(int socket)
{
    pollfd p{socket, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// One thread keeps watch over every armed call. It starts with the first
// call on a server and lives as long as the process.
struct Watcher {
    std::mutex lock;
    std::condition_variable wake;
    std::list<std::shared_ptr<ServerWatch::Armed>> armed;
    bool running = false;

    void watch()
    {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            if (armed.empty()) {
                wake.wait(held);
                continue;
            }
            auto first = armed.begin();
            for (auto it = armed.begin(); it != armed.end(); ++it)
                if ((*it)->deadline < (*first)->deadline)
                    first = it;
            const qint64 left = (*first)->deadline.remainingTime();
            if (left > 0) {
                wake.wait_for(held, std::chrono::milliseconds(left));
                continue;
            }
            // Under the lock the call's end takes too: a call that has
            // ended is no longer armed, and its socket is left alone. One
            // whose answer has come is given a moment to read it.
            if (answerWaiting((*first)->socket)) {
                (*first)->deadline.setRemainingTime(kAnswerReadMs);
                continue;
            }
            ::shutdown((*first)->socket, SHUT_RDWR);
            (*first)->cut = true;
            giveUpForNow((*first)->name, (*first)->loopLevel);
            armed.erase(first);
        }
    }
};

Watcher& watcher()
{
    static Watcher* w = new Watcher;
    return *w;
}

QString noAnswerText(int boundMs = kStatementMs)
{
    return QStringLiteral("The server gave no answer within %1 seconds; the connection to it was closed.")
        .arg((boundMs + kAnswerGraceMs) / 1000);
}

enum class Health { Works, Reopened, Lost };

bool isSingleSession(const QString& name)
{
    Lost& l = lostOnes();
    QMutexLocker lock(&l.mutex);
    return l.single.contains(name);
}

// Whether a PostgreSQL connection that was open still answers; one that does
// not (a server restart; the driver may have closed it on seeing that) is
// opened again, and so is one that a failed reopening left closed. One that
// was closed on purpose stays closed. Not inside a transaction: that is lost
// with its connection and must be reported, not repeated in part.
Health recheck(const QSqlDatabase& db, bool wasOpen, bool inTransaction, QString* error)
{
    if (!isPostgres(db) || inTransaction || Db::inTransaction(db))
        return Health::Works;
    const QString name = db.connectionName();
    if (givenUp(name, error) || isSingleSession(name)) {
        markLost(name, true);
        return Health::Lost;
    }
    if (db.isOpen()) {
        const ServerWatch watch(db);
        QSqlQuery probe(db);
        if (probe.exec(QStringLiteral("SELECT 1")))
            return Health::Works;
        if (watch.cut()) {
            // A server that does not answer would keep a reopening waiting
            // too: the next action tries that.
            markLost(name, true);
            setError(error, noAnswerText());
            return Health::Lost;
        }
    } else if (!wasOpen && !markLost(name, std::nullopt)) {
        return Health::Works;  // the caller reports that it is closed
    }
    const bool reopened = reopen(db, error);
    markLost(name, !reopened);
    return reopened ? Health::Reopened : Health::Lost;
}

}  // namespace

ServerWatch::ServerWatch(const QSqlDatabase& db, int boundMs, Reach reach)
{
    if (reach == Reach::Window ? !bounded(db) : !isPostgres(db))
        return;
    // Whatever the window's thread asks the server may keep it waiting,
    // unpainted: the busy pointer says so from the start.
    if (reach == Reach::Window)
        Db::waitBegins();
    const int socket = socketOf(db);
    if (socket < 0)
        return;
    m_armed = std::make_shared<Armed>();
    m_armed->name = db.connectionName();
    m_armed->socket = socket;
    m_armed->loopLevel = QThread::currentThread()->loopLevel();
    m_armed->deadline.setRemainingTime(qint64(boundMs) + kAnswerGraceMs);
    Watcher& w = watcher();
    std::lock_guard<std::mutex> held(w.lock);
    if (!w.running) {
        std::thread([&w] { w.watch(); }).detach();
        w.running = true;
    }
    w.armed.push_back(m_armed);
    if (w.armed.size() == 1)
        w.wake.notify_one();
}

ServerWatch::~ServerWatch()
{
    if (!m_armed)
        return;
    Watcher& w = watcher();
    std::lock_guard<std::mutex> held(w.lock);
    w.armed.remove(m_armed);
}

void ServerWatch::endWithin(int ms) const
{
    if (!m_armed)
        return;
    Watcher& w = watcher();
    std::lock_guard<std::mutex> held(w.lock);
    if (m_armed->deadline.remainingTime() > ms)
        m_armed->deadline.setRemainingTime(ms);
    w.wake.notify_one();
}

bool ServerWatch::cut() const
{
    if (!m_armed)
        return false;
    std::lock_guard<std::mutex> held(watcher().lock);
    return m_armed->cut;
}

QSqlError boundFailure(const QSqlDatabase& db, const QSqlError& failure, bool cut, int boundMs)
{
    if (cut)
        return QSqlError(noAnswerText(boundMs), failure.text(), QSqlError::ConnectionError);
    // The bound the window's connection set for the server (57014, as a
    // statement stopped on purpose: none is, on that connection).
    if (bounded(db) && failure.nativeErrorCode() == QLatin1String("57014")) {
        // An update of the tables holds them for the whole of its work: the
        // server answered, and the statement was only waiting on that desk.
        if (updatingElsewhere(db))
            return QSqlError(QString(), withDetail(updatingElsewhereText(), failure.text()),
                             QSqlError::StatementError, failure.nativeErrorCode());
        return QSqlError(failure.driverText(), failure.databaseText(), QSqlError::ConnectionError,
                         failure.nativeErrorCode());
    }
    return failure;
}

bool updatingElsewhere(const QSqlDatabase& db, qint64 lock)
{
    if (!isPostgres(db))
        return false;
    const QString name = db.connectionName() + QStringLiteral(" updating probe");
    bool found = false;
    {
        QSqlDatabase probe = QSqlDatabase::cloneDatabase(db, name);
        // A server that answered a moment ago: a short bound of its own.
        probe.setConnectOptions(serverOptions({QStringLiteral("statement_timeout=5000")}));
        if (probe.open()) {
            // A lock on one bigint key stands in pg_locks as its high and
            // low halves.
            QSqlQuery q(probe);
            found = q.prepare(QStringLiteral(
                        "SELECT 1 FROM pg_locks l JOIN pg_database d ON d.oid = l.database "
                        "WHERE d.datname = current_database() AND l.locktype = 'advisory' AND l.granted "
                        "AND l.objsubid = 1 AND CAST(l.classid AS bigint) = ? AND CAST(l.objid AS bigint) = ? "
                        "LIMIT 1")) &&
                    (q.addBindValue(lock >> 32), q.addBindValue(lock & 0xffffffff), q.exec()) &&
                    q.next();
        }
        probe.close();
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

bool markLost(const QString& connectionName, std::optional<bool> lost)
{
    Lost& l = lostOnes();
    QMutexLocker lock(&l.mutex);
    if (lost.has_value()) {
        if (*lost)
            l.names.insert(connectionName);
        else
            l.names.remove(connectionName);
    }
    return l.names.contains(connectionName);
}

void noteFailure(const QSqlDatabase& db, bool wasOpen)
{
    if (wasOpen && isPostgres(db))
        markLost(db.connectionName(), true);
}

bool reopenLost(const QSqlDatabase& db, bool wasOpen, bool inTransaction, const QSqlError& failure, bool isRead,
                QString* reopenError)
{
    if (recheck(db, wasOpen, inTransaction, reopenError) != Health::Reopened)
        return false;
    // A statement on a connection that was closed never reached a server.
    return isRead || !wasOpen || failure.nativeErrorCode().startsWith(QLatin1String("57P")) ||
           failure.text().contains(QLatin1String("no connection to the server"));
}

QString serverOptions(const QStringList& settings)
{
    // The server's own bounds on the session, so that one whose desk went
    // away (a cable pulled, a machine frozen) ends, and its locks go: a
    // transaction left idle past the longest the desk holds one open; a
    // silent network found by the server's keepalives (30 s idle, three
    // probes 10 s apart) or by data it sent left unacknowledged for 60 s;
    // a running statement whose desk is gone, checked every 10 s.
    QStringList server = {QStringLiteral("idle_in_transaction_session_timeout=%1").arg(kIdleInTransactionMs),
                          QStringLiteral("tcp_keepalives_idle=30"),
                          QStringLiteral("tcp_keepalives_interval=10"),
                          QStringLiteral("tcp_keepalives_count=3"),
                          QStringLiteral("tcp_user_timeout=60000"),
                          QStringLiteral("client_connection_check_interval=10000")};
    server += settings;
    for (QString& s : server)
        s.prepend(QStringLiteral("-c "));
    return QStringLiteral("connect_timeout=10;keepalives=1;keepalives_idle=5;keepalives_interval=2;keepalives_count=3;"
                          "tcp_user_timeout=10000;options='%1'")
        .arg(server.join(QLatin1Char(' ')));
}

bool isLost(const QString& connectionName) { return markLost(connectionName, std::nullopt); }

void singleSession(const QString& connectionName, bool on)
{
    Lost& l = lostOnes();
    QMutexLocker lock(&l.mutex);
    if (on)
        l.single.insert(connectionName);
    else
        l.single.remove(connectionName);
}

bool givenUp(const QString& connectionName, QString* why)
{
    Lost& l = lostOnes();
    QMutexLocker lock(&l.mutex);
    if (!l.givenUp.contains(connectionName))
        return false;
    setError(why, noAnswerText());
    return true;
}

bool openingUnanswered(const QString& connectionName, const QString& driverText)
{
    for (const char* words : {"timeout expired", "timed out", "No route to host", "Network is unreachable"}) {
        if (driverText.contains(QLatin1String(words), Qt::CaseInsensitive)) {
            giveUpForNow(connectionName, QThread::currentThread()->loopLevel());
            return true;
        }
    }
    return false;
}

StartWork::StartWork()
{
    Lost& l = lostOnes();
    QMutexLocker lock(&l.mutex);
    ++l.starts;
}

StartWork::~StartWork()
{
    Lost& l = lostOnes();
    QMutexLocker lock(&l.mutex);
    if (--l.starts > 0)
        return;
    for (const QString& name : std::as_const(l.heldToStartEnd))
        l.givenUp.remove(name);
    l.heldToStartEnd.clear();
}

void closeLost(const QString& connectionName)
{
    forget(connectionName);
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::database(connectionName, false).close();
    markLost(connectionName, true);
}

bool ensureOpen(const QSqlDatabase& db, QString* error)
{
    if (!db.isOpen()) {
        setError(error, QStringLiteral("The database is not open."));
        return false;
    }
    return recheck(db, true, false, error) != Health::Lost;
}

bool reopen(QSqlDatabase db, QString* error)
{
    forget(db.connectionName());
    StatementStop::closing(db);
    db.close();
    // The window waits, unpainted, as long as the server takes to answer.
    const bool window = bounded(db);
    if (window)
        longWait();
    if (!db.open()) {
        setError(error, db.lastError().text());
        if (window)
            openingUnanswered(db.connectionName(), db.lastError().text());
        return false;
    }
    StatementStop::reopened(db);
    return keepBound(db, error);
}

bool keepBound(const QSqlDatabase& db, QString* error)
{
    if (!bounded(db))
        return true;
    {
        const ServerWatch watch(db);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SET statement_timeout = %1").arg(kStatementMs))) {
            setError(error, watch.cut() ? noAnswerText() : q.lastError().text());
            return false;
        }
    }
    // The database this session writes to is known before any write: a
    // write whose answer is lost later records it whatever became of the
    // connection meanwhile.
    identityOf(db, nullptr);
    return true;
}

namespace {
// The identities read, by connection, for the session they were read on.
struct Identities {
    QMutex mutex;
    QHash<QString, QPair<quintptr, QString>> read;
};

Identities& identities()
{
    static Identities* i = new Identities;
    return *i;
}

quintptr sessionOf(const QSqlDatabase& db)
{
    const QVariant h = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    return h.isValid() && h.constData() ? reinterpret_cast<quintptr>(*static_cast<void* const*>(h.constData())) : 0;
}

// One row of a statement that takes no values, under the desk's watch.
std::optional<QSqlRecord> rowOf(const QSqlDatabase& db, const QString& sql, QString* error)
{
    const ServerWatch watch(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.exec(sql) && q.next())
        return q.record();
    setError(error, watch.cut() ? noAnswerText()
                    : q.lastError().isValid() ? q.lastError().text()
                                              : QStringLiteral("The database's identity could not be read."));
    return std::nullopt;
}
}  // namespace

void forgetIdentity(const QString& connectionName)
{
    QMutexLocker lock(&identities().mutex);
    identities().read.remove(connectionName);
}

QString identityOf(const QSqlDatabase& db, QString* error, bool readNow)
{
    const quintptr session = sessionOf(db);
    Identities& ids = identities();
    {
        QMutexLocker lock(&ids.mutex);
        const auto it = ids.read.constFind(db.connectionName());
        if (it != ids.read.constEnd() && it->first == session && session)
            return it->second;
    }
    if (!readNow || !session) {
        setError(error, QStringLiteral("The database's identity is not read on this connection."));
        return QString();
    }
    // What may be read, asked first: a statement on a missing table or a
    // function the login may not call would stand as an error.
    const std::optional<QSqlRecord> can = rowOf(
        db,
        QStringLiteral("SELECT current_database(), to_regclass('tbldbmark') IS NOT NULL, "
                       "has_function_privilege('pg_catalog.pg_control_system()', 'EXECUTE')"),
        error);
    if (!can)
        return QString();
    const bool marked = can->value(1).toBool(), system = can->value(2).toBool();
    // The name percent-encoded, so that a blank in it parts nothing.
    QString id = QStringLiteral("database ") +
                 QString::fromLatin1(QUrl::toPercentEncoding(can->value(0).toString()));
    if (marked || system) {
        const std::optional<QSqlRecord> parts = rowOf(
            db,
            QStringLiteral("SELECT %1, %2")
                .arg(marked ? QStringLiteral("(SELECT min(mark) FROM tblDbMark)") : QStringLiteral("NULL"),
                     system ? QStringLiteral("(SELECT CAST(system_identifier AS text) FROM pg_control_system())")
                            : QStringLiteral("NULL")),
            error);
        if (!parts)
            return QString();
        if (!parts->value(0).toString().isEmpty())
            id += QStringLiteral(" mark ") + QString::fromLatin1(QUrl::toPercentEncoding(parts->value(0).toString()));
        if (!parts->value(1).toString().isEmpty())
            id += QStringLiteral(" system ") + parts->value(1).toString();
    }
    // Kept once whole: a database without its mark yet (its update to come)
    // is read again at the next write.
    if (id.contains(QLatin1String(" mark "))) {
        QMutexLocker lock(&ids.mutex);
        ids.read.insert(db.connectionName(), {session, id});
    }
    return id;
}

}  // namespace Db
