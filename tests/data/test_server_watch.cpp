// A database server gone silent on the network (a cable, a sleeping laptop's
// Wi-Fi): every connection to it keeps watch (keepalives and a user timeout),
// so the action waiting on it ends with the message every action gives for a
// server out of reach, within about 20 seconds, and the next action after the
// server is back works.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QSqlQuery>
#include <QEventLoop>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <atomic>
#include <optional>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "Relay.h"
#include "TestSupport.h"
#include "app/Module1.h"
#include "data/Db.h"
#include "data/DbConnections.h"
#include "data/DbFailure.h"
#include "data/DbHealth.h"
#include "data/DbTell.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "data/SchemaCatalogue.h"
#include "register/RegisterSums.h"
#include "register/RegisterViews.h"
#include "vouchers/modReport.h"

namespace {

class ServerWatch : public TestSupport::EngineTest {};
QUILLET_ENGINES(ServerWatch);

struct Watch {
    int keepalive = -1, idle = -1, interval = -1, count = -1, userTimeout = -1;
    bool operator==(const Watch&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Watch& w)
{
    return os << "keepalive " << w.keepalive << " idle " << w.idle << " interval " << w.interval << " count "
              << w.count << " user timeout " << w.userTimeout;
}

// What the system has set on each TCP connection this process holds to port.
std::vector<Watch> connectionsTo(int port)
{
    std::vector<Watch> out;
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System)) {
        const int fd = entry.toInt();
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        int type = 0;
        socklen_t tlen = sizeof type;
        if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &tlen) != 0 || type != SOCK_STREAM ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 || peer.sin_family != AF_INET ||
            ntohs(peer.sin_port) != port)
            continue;
        Watch w;
        auto get = [fd](int level, int name, int* value) {
            socklen_t l = sizeof *value;
            getsockopt(fd, level, name, value, &l);
        };
        get(SOL_SOCKET, SO_KEEPALIVE, &w.keepalive);
        get(IPPROTO_TCP, TCP_KEEPIDLE, &w.idle);
        get(IPPROTO_TCP, TCP_KEEPINTVL, &w.interval);
        get(IPPROTO_TCP, TCP_KEEPCNT, &w.count);
        get(IPPROTO_TCP, TCP_USER_TIMEOUT, &w.userTimeout);
        out.push_back(w);
    }
    return out;
}

}  // namespace

// The window's connection, the register's two reading threads' and the
// report source as a reading opens it (the desk registers the source but
// holds no session of it).
TEST_P(ServerWatch, EveryServerConnectionKeepsWatchOnTheServer)
{
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "a server's connections";
    QObject receiver;
    bool sums = false, block = false;
    Register::SumsThread::instance().start(Register::build(Register::View::Interval, Register::Filters(), 1, 0),
                                           Register::Decimals(), &receiver,
                                           [&](bool ok, const Register::Sums&, const QString&) { sums = ok; });
    // The server's own bounds on the session, as the session reads them.
    const QString bounds = QStringLiteral(
        "SELECT concat_ws(' ', current_setting('idle_in_transaction_session_timeout'), "
        "current_setting('tcp_keepalives_idle'), current_setting('tcp_keepalives_interval'), "
        "current_setting('tcp_keepalives_count'), current_setting('tcp_user_timeout'), "
        "current_setting('client_connection_check_interval'))");
    const QString wantedBounds = QStringLiteral("1min 30 10 3 60000 10s");
    QString blockBounds;
    Register::blockThread().start(&receiver, [&](const QSqlDatabase& db, const QString&, const std::function<bool()>&) {
        const bool ok = Db::scalar(db, QStringLiteral("SELECT 1")).toInt() == 1;
        const QString read = Db::scalar(db, bounds).toString();
        return std::function<void()>([&block, &blockBounds, ok, read] {
            block = ok;
            blockBounds = read;
        });
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sums && block; }, 20000));
    modReport::createDsn(4, Db::kReport, QString(), QString(), QString());
    ASSERT_TRUE(QSqlDatabase::contains(Db::kReport));
    EXPECT_FALSE(QSqlDatabase::database(Db::kReport, false).isOpen());
    const QString name = QStringLiteral("report-clone");
    {
        QSqlDatabase clone = QSqlDatabase::cloneDatabase(Db::kReport, name);
        ASSERT_TRUE(clone.open());

        const std::vector<Watch> watches = connectionsTo(TestSupport::pgHost().section(':', 1).toInt());
        EXPECT_EQ(watches.size(), 4u) << "the main, sums, blocks and reading connections";
        const Watch wanted{1, 5, 2, 3, 10000};
        for (const Watch& w : watches)
            EXPECT_EQ(w, wanted);
        EXPECT_EQ(blockBounds.toStdString(), wantedBounds.toStdString());
        EXPECT_EQ(Db::scalar(Db::main(), bounds).toString().toStdString(), wantedBounds.toStdString());
        // A report reading's session looks after its client more often, from
        // its first statement.
        EXPECT_EQ(Db::scalar(clone, bounds).toString().toStdString(), "1min 30 10 3 60000 500ms");
        clone.close();
    }
    QSqlDatabase::removeDatabase(name);
    MainMod::closeAll();
    // A stop's cancel request goes on a short connection of its own, from a
    // thread of its own: it may still be on its way.
    EXPECT_TRUE(QTest::qWaitFor([] { return connectionsTo(TestSupport::pgHost().section(':', 1).toInt()).empty(); },
                                20000))
        << "every one closes";
}

// A desk whose network goes silent in the middle of a write, without a
// word (a cable pulled, a machine frozen): its server session stays idle in
// the write's transaction, holding the account's numbering lock, and every
// packet it would send waits. The server ends that session by its own
// bound, within 90 s, and another desk then takes the lock.
TEST_P(ServerWatch, ATransactionLeftOpenByADeskGoneSilentEndsOnTheServerAndFreesItsLock)
{
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "a server's sessions";
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    const int pid = Db::scalar(Db::main(), "SELECT pg_backend_pid()").toInt();
    const QString other = QStringLiteral("other-desk");
    {
        std::optional<Db::Transaction> tx;
        tx.emplace(Db::main());
        ASSERT_TRUE(tx->ok());
        ASSERT_TRUE(Db::exec(Db::main(), "SELECT pg_advisory_xact_lock(CAST(? AS integer), CAST(? AS integer))",
                             {7, 8}));
        relay->freeze(true);
        QElapsedTimer clock;
        clock.start();
        // Another desk, straight to the server.
        QSqlDatabase desk = QSqlDatabase::cloneDatabase(Db::main(), other);
        desk.setHostName(TestSupport::pgHost().section(':', 0, 0));
        desk.setPort(TestSupport::pgHost().section(':', 1).toInt());
        ASSERT_TRUE(desk.open());
        const auto gone = [&] {
            return Db::scalar(desk, "SELECT count(*) FROM pg_stat_activity WHERE pid = ?", {pid}, -1).toInt() == 0;
        };
        // The ceiling only ends a session that is never ended.
        EXPECT_TRUE(QTest::qWaitFor(gone, 150000)) << "the silent desk's session still stands";
        EXPECT_LT(clock.elapsed(), 90000);
        EXPECT_TRUE(Db::scalar(desk, "SELECT pg_try_advisory_lock(7, 8)").toBool()) << "its lock is free";
        Db::exec(desk, "SELECT pg_advisory_unlock(7, 8)");
        desk.close();
        // The silent desk's own side goes at once.
        relay->dropCarried();
        relay->freeze(false);
        tx.reset();
    }
    QSqlDatabase::removeDatabase(other);
}

// Carries TCP connections on 127.0.0.1 to the server's local socket, in a
// network of the process's own, where the loopback can be made to drop every
// packet: the server then seems gone silent on the network.
using TestSupport::Relay;

// Runs SilentServerChild in a network of its own (unshare), where only this
// test's packets are dropped; needs root and the ip command.
TEST_P(ServerWatch, AServerGoneSilentIsMetWithinAboutTwentySecondsAndTheNextActionWorks)
{
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "a server's connections";
    if (geteuid() != 0 || QStandardPaths::findExecutable("unshare").isEmpty() ||
        QStandardPaths::findExecutable("ip", {"/usr/sbin", "/sbin"}).isEmpty())
        GTEST_SKIP() << "dropping a connection's packets needs root, unshare and ip";
    const QString dir = Db::scalar(Db::main(), "SHOW unix_socket_directories").toString().section(',', 0, 0).trimmed();
    ASSERT_FALSE(dir.isEmpty());
    const QString serverSocket = QDir(dir).filePath(".s.PGSQL." + TestSupport::pgHost().section(':', 1));
    MainMod::closeAll();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLET_SILENT_SERVER", serverSocket);
    env.insert("QUILLET_SILENT_DB", gSqlDb);
    env.insert("PATH", env.value("PATH") + ":/usr/sbin:/sbin");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("unshare", {"-n", QCoreApplication::applicationFilePath(), "--gtest_filter=SilentServerChild.*"});
    ASSERT_TRUE(child.waitForStarted());
    // Each silence takes about 20 s to meet; the ceiling only ends a hang.
    const bool ended = child.waitForFinished(300000);
    const QString out = QString::fromLocal8Bit(child.readAll());
    if (!ended)
        child.kill();
    ASSERT_TRUE(ended) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    for (const QString& line : out.split('\n'))
        if (line.startsWith("silent "))
            RecordProperty(line.section(':', 0, 0).toStdString(), line.section(':', 1).trimmed().toStdString());
}

TEST(SilentServerChild, MeetsASilentServerAndWorksOnceItAnswers)
{
    const QString serverSocket = QString::fromLocal8Bit(qgetenv("QUILLET_SILENT_SERVER"));
    if (serverSocket.isEmpty())
        GTEST_SKIP() << "run by AServerGoneSilentIsMetWithinAboutTwentySecondsAndTheNextActionWorks";
    ASSERT_EQ(std::system("ip link set lo up"), 0);
    TestSupport::TempHome home;
    Relay relay(serverSocket);
    ASSERT_GT(relay.port(), 0);
    gSqlHost = QStringLiteral("127.0.0.1:%1").arg(relay.port());
    gSqlDb = QString::fromLocal8Bit(qgetenv("QUILLET_SILENT_DB"));
    gSqlUser = "postgres";
    ASSERT_TRUE(MainMod::connectDb(true));
    ASSERT_EQ(Db::scalar(Db::main(), "SELECT 1").toInt(), 1);

    // What an action meets, how long it took, and that the next one works.
    const auto met = [&](const char* what, const QString& sql, const QString& next) {
        QString error;
        QElapsedTimer clock;
        clock.start();
        const QVariant v = Db::scalar(Db::main(), sql, {}, QVariant(), &error);
        const qint64 ms = clock.elapsed();
        ASSERT_FALSE(error.isEmpty()) << what << ": " << v.toString().toStdString();
        std::printf("silent %s: %lld ms\n", what, static_cast<long long>(ms));
        std::fflush(stdout);
        EXPECT_EQ(Db::splitDetail(error).text, Db::unreachableText()) << what << ": " << error.toStdString();
        // About 20 s: 10 without an answer, 10 for the reopening tried. The
        // system alone would wait a quarter of an hour.
        EXPECT_LT(ms, 45000) << what;
        ASSERT_TRUE(Relay::dropAll(false));
        // The next action comes through the event loop: the work that met
        // the silence has ended.
        QCoreApplication::processEvents();
        error.clear();
        EXPECT_EQ(Db::scalar(Db::main(), next, {}, QVariant(), &error).toString(), next.section(' ', 1)) << what;
        EXPECT_TRUE(error.isEmpty()) << what << ": " << error.toStdString();
    };
    // Silent before the statement goes: it is never acknowledged.
    ASSERT_TRUE(Relay::dropAll(true));
    met("before the statement", "SELECT 1", "SELECT 2");
    // Silent while a statement runs: keepalives find no one.
    relay.silenceAfterNextRequest();
    met("during the statement", "SELECT pg_sleep(60)", "SELECT 3");
    EXPECT_TRUE(relay.silenced);
    MainMod::closeAll();
}

// A server whose port takes connections and answers none: the action that
// finds the connection lost tries one opening, with the waiting note put up
// before it, tells the server out of reach, and tries no other in the rest
// of its statements nor in a renewal of the connection; the next action
// asks once again.
TEST_P(ServerWatch, AServerTakingConnectionsAndAnsweringNoneIsTriedOncePerAction)
{
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "a server's connections";
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    std::vector<int> heldAtNote;
    Db::setLongWaitHook([&] { heldAtNote.push_back(relay->held); });
    relay->silence(true);
    relay->dropCarried();
    const auto action = [&] {
        QCoreApplication::processEvents();  // the work before has ended
        EXPECT_FALSE(MainMod::connectDb());
        // A window the same work opens renews the connection: told out of
        // reach at once.
        EXPECT_FALSE(MainMod::connectDb());
        EXPECT_EQ(MainMod::lastFailure().kind, MainMod::Failure::Kind::Server);
        EXPECT_TRUE(MainMod::lastFailure().unreachable);
        for (const char* sql : {"SELECT 1", "SELECT 2"}) {
            QString error;
            EXPECT_FALSE(Db::scalar(Db::main(), sql, {}, QVariant(), &error).isValid());
            EXPECT_EQ(Db::splitDetail(error).text, Db::unreachableText()) << error.toStdString();
        }
    };
    action();
    EXPECT_EQ(relay->held, 1) << "one opening in the action";
    EXPECT_EQ(heldAtNote, std::vector<int>{0}) << "the note is up before it";
    action();
    EXPECT_EQ(relay->held, 2) << "the next action asks once again";
    EXPECT_EQ(heldAtNote, (std::vector<int>{0, 1}));
    Module1::installHooks();
    relay->silence(false);
    QCoreApplication::processEvents();
    ASSERT_TRUE(TestSupport::connectThrough(*relay));
}

// Work begun before any event loop runs (the start, the login window's
// making): a statement given up in it leaves the server given up through
// the first message box inside that work and the turns of events it makes,
// until the work ends; the next statement then asks the server again.
TEST_P(ServerWatch, AServerGivenUpBeforeTheEventLoopStaysGivenUpUntilThatWorkEnds)
{
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded database has no server to give up";
    {
        const Db::StartWork start;
        {
            // A short bound of its own: the server, asleep, answers nothing.
            const Db::ServerWatch watch(Db::main(), 200);
            QSqlQuery q(Db::main());
            EXPECT_FALSE(q.exec("SELECT pg_sleep(20)"));
            EXPECT_TRUE(watch.cut());
            Db::noteFailure(Db::main(), true);
        }
        ASSERT_TRUE(Db::givenUp(Db::kMain));
        // The box's loop takes what was posted meanwhile, before it closes.
        QMessageBox box(QMessageBox::Warning, QString(), "The server cannot be reached.");
        QTimer::singleShot(0, &box, [&box] {
            QCoreApplication::sendPostedEvents();
            box.done(0);
        });
        box.exec();
        EXPECT_TRUE(Db::givenUp(Db::kMain)) << "the first message box ended nothing";
        QCoreApplication::processEvents();
        EXPECT_TRUE(Db::givenUp(Db::kMain)) << "nor a turn of events inside the work";
    }
    EXPECT_FALSE(Db::givenUp(Db::kMain));
    QString error;
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT 3", {}, QVariant(), &error).toInt(), 3) << error.toStdString();
}

namespace {

// Stops every process of the shared test server: runs alone (the
// "_restart" entry), on the server only.
class ServerRestartStopped : public TestSupport::EngineTest {};
INSTANTIATE_TEST_SUITE_P(Engines, ServerRestartStopped, ::testing::Values(TestSupport::Engine::PostgreSQL),
                         [](const auto& info) { return std::string(TestSupport::engineName(info.param)); });

}  // namespace

// A server whose processes do not run answers nothing, though its system
// acknowledges every packet: the desk gives the statement up past its bound
// with the message for a server out of reach, and the next statement after
// the server runs again opens the connection anew.
TEST_P(ServerRestartStopped, AStatementOnAStoppedServerEndsWithinItsBoundAndTheNextOneWorks)
{
    QUILLET_NEEDS_PG_CONTROL();
    const int postmaster = TestSupport::serverPostmaster();
    if (postmaster == 0)
        GTEST_SKIP() << "the test server's processes cannot be signalled";
    QString error;
    {
        TestSupport::ServerPaused paused(postmaster);
        ASSERT_TRUE(paused.stop());
        QElapsedTimer clock;
        clock.start();
        const QVariant v = Db::scalar(Db::main(), "SELECT 2", {}, QVariant(), &error);
        const qint64 ms = clock.elapsed();
        RecordProperty("stopped_ms", std::to_string(ms));
        EXPECT_FALSE(v.isValid());
        EXPECT_EQ(Db::splitDetail(error).text, Db::unreachableText()) << error.toStdString();
        EXPECT_LT(ms, 45000) << "the bound is about 35 s";
    }
    // The next action comes through the event loop: the work that met the
    // stopped server has ended.
    QCoreApplication::processEvents();
    error.clear();
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT 3", {}, QVariant(), &error).toInt(), 3) << error.toStdString();
    // The connection opened again keeps the server's own bound.
    EXPECT_EQ(Db::scalar(Db::main(), "SHOW statement_timeout").toString(), "30s");
}

// A statement given up inside a modal window's own event loop (the program's
// loop beneath it): once the thread is back in that modal loop the work has
// ended, and the next statement asks the server again while the window stays
// open.
TEST_P(ServerRestartStopped, AStatementGivenUpInAModalWindowLeavesTheNextOneInThatWindowWorking)
{
    QUILLET_NEEDS_PG_CONTROL();
    const int postmaster = TestSupport::serverPostmaster();
    if (postmaster == 0)
        GTEST_SKIP() << "the test server's processes cannot be signalled";
    QString first, second;
    QVariant answer;
    bool stopped = false, waitedOut = false, openAtTheEnd = false;
    QEventLoop program;
    QTimer::singleShot(0, &program, [&] {
        QDialog window;
        QTimer::singleShot(0, &window, [&] {
            {
                TestSupport::ServerPaused paused(postmaster);
                stopped = paused.stop();
                Db::scalar(Db::main(), "SELECT 2", {}, QVariant(), &first);
            }
            // Back in the window's loop, the mark goes; a generous ceiling
            // only against a hang.
            auto* poll = new QTimer(&window);
            QElapsedTimer ceiling;
            ceiling.start();
            QObject::connect(poll, &QTimer::timeout, &window, [&, poll, ceiling] {
                waitedOut = ceiling.elapsed() > 60000;
                if (Db::givenUp(Db::kMain) && !waitedOut)
                    return;
                poll->stop();
                answer = Db::scalar(Db::main(), "SELECT 3", {}, QVariant(), &second);
                openAtTheEnd = window.isVisible();
                window.done(0);
            });
            poll->start(50);
        });
        window.exec();
        program.quit();
    });
    program.exec();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(Db::splitDetail(first).text, Db::unreachableText()) << first.toStdString();
    EXPECT_FALSE(waitedOut) << "the mark stayed while the window was open";
    EXPECT_EQ(answer.toInt(), 3) << second.toStdString();
    EXPECT_TRUE(openAtTheEnd);
}
