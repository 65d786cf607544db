// The register's reading threads stop the statement they are running when a
// newer read (a refresh) or the closing of the connections comes, on either
// engine: neither waits for a long read to run out.

#include <sqlite3.h>

#include <QObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <memory>
#include <optional>

#include "RegisterFixture.h"
#include "data/MainMod.h"
#include "register/RegisterSums.h"
#include "register/RegisterViews.h"

using namespace Register;

namespace {

std::atomic<bool> g_running{false};

void markRunning(sqlite3_context* ctx, int, sqlite3_value**)
{
    g_running = true;
    sqlite3_result_int(ctx, 1);
}

}  // namespace

class ReadThreads : public RegisterDb {
protected:
    // A read that runs until it is stopped (on the server, a minute), and
    // tells when it is under way.
    ReadThread::Job endlessRead(QString* error)
    {
        g_running = false;
        return [this, error](const QSqlDatabase& db, const QString&, const std::function<bool()>&) {
            QString sql = QStringLiteral("SELECT pg_sleep(60)");
            if (GetParam() == TestSupport::Engine::SQLite) {
                const QVariant h = db.driver()->handle();
                sqlite3_create_function(*static_cast<sqlite3* const*>(h.data()), "mark_running", 0, SQLITE_UTF8,
                                        nullptr, markRunning, nullptr, nullptr);
                sql = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT mark_running() UNION ALL SELECT x + 1 FROM c)"
                                     " SELECT count(*) FROM c");
            }
            QSqlQuery q(db);
            if (!q.exec(sql) || q.next())
                *error = q.lastError().isValid() ? q.lastError().text() : QStringLiteral("ran out");
            return std::function<void()>([this] { ++staleAnswers; });
        };
    }
    // The endless read is running its statement: on SQLite the statement
    // said so, on the server its session is active in it (in this program's
    // database: other programs sleep on the same server).
    bool endlessReadRuns()
    {
        if (GetParam() == TestSupport::Engine::SQLite)
            return g_running.load();
        return Db::scalar(Db::main(),
                          QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = 'active'"
                                         " AND datname = current_database() AND query = 'SELECT pg_sleep(60)'"))
                   .toInt() == 1;
    }
    bool stoppedAsCancelled(const QString& error)
    {
        return GetParam() == TestSupport::Engine::SQLite ? error.contains(QLatin1String("interrupt"))
                                                         : error.contains(QLatin1String("cancel"));
    }
    QObject receiver;
    int staleAnswers = 0;
};

TEST_P(ReadThreads, ANewerReadAndTheClosingStopTheLongReadRunning)
{
    ReadThread& thread = blockThread();
    QString first;
    thread.start(&receiver, endlessRead(&first));
    ASSERT_TRUE(QTest::qWaitFor([this] { return endlessReadRuns(); }, 20000));

    // A refresh: the newer read is answered at once, the long one stopped.
    bool answered = false;
    thread.start(&receiver, [&](const QSqlDatabase& db, const QString&, const std::function<bool()>&) {
        QSqlQuery q(db);
        const bool ok = q.exec(QStringLiteral("SELECT 1")) && q.next();
        return std::function<void()>([&answered, ok] { answered = ok; });
    });
    ASSERT_TRUE(QTest::qWaitFor([&answered] { return answered; }, 20000));
    EXPECT_TRUE(stoppedAsCancelled(first)) << first.toStdString();
    EXPECT_EQ(staleAnswers, 0);

    // The closing of the connections, with a long read running: it returns
    // once the read is stopped, and the read's answer never arrives.
    QString second;
    thread.start(&receiver, endlessRead(&second));
    ASSERT_TRUE(QTest::qWaitFor([this] { return endlessReadRuns(); }, 20000));
    MainMod::closeAll();
    EXPECT_TRUE(stoppedAsCancelled(second)) << second.toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(staleAnswers, 0);
}

// The sums' connection reopened after the server ended its session: a refresh
// (or a window's closing) and the closing of the connections still stop the
// statement it runs then, on its new session. The statement waits on a lock
// another session holds, which only its stop ends.
TEST_P(ReadThreads, TheSumsStatementIsStoppedAfterItsConnectionWasReopened)
{
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "a server's session";
    const ListQuery query = build(View::Interval, Filters(), 1, 0);
    auto answered = std::make_shared<std::optional<bool>>();
    auto startSums = [&] {
        answered->reset();
        SumsThread::instance().start(query, Decimals(), &receiver,
                                     [answered](bool ok, const Sums&, const QString&) { *answered = ok; });
    };
    auto others = [](const QString& where) {
        return Db::scalar(Db::main(),
                          "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                          " AND pid <> pg_backend_pid() AND " +
                              where)
            .toInt();
    };
    auto waiting = [&] { return others("wait_event_type = 'Lock'"); };

    startSums();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered->has_value(); }, 20000));
    ASSERT_TRUE(**answered);
    // The server ends the sums' session: the next sums find it gone and reopen.
    ASSERT_TRUE(Db::exec(Db::main(), "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                     " WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return others("true") == 0; }, 20000));

    // Another session holds the register's table until told, or a minute.
    QSemaphore locked, release;
    std::atomic<bool> releasedByTime{false};
    QThread* holder = QThread::create([&] {
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(Db::kMain, "lock-holder");
            QSqlQuery q(db);
            const bool ok = db.open() && q.exec("BEGIN") && q.exec("LOCK TABLE tblChequeDet IN ACCESS EXCLUSIVE MODE");
            locked.release();
            if (ok && !release.tryAcquire(1, 60000))
                releasedByTime = true;
            q.exec("ROLLBACK");
            db.close();
        }
        QSqlDatabase::removeDatabase("lock-holder");
    });
    holder->start();
    const auto done = qScopeGuard([&] {
        release.release();
        holder->wait();
        delete holder;
    });
    locked.acquire();
    ASSERT_EQ(others("state = 'idle in transaction'"), 1) << "the lock is held";

    // A refresh's stop (a window's closing cancels alike).
    startSums();
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting() == 1; }, 20000));
    SumsThread::instance().cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return waiting() == 0; }, 15000)) << "the statement still waits";
    // The closing of the connections returns once the statement is stopped.
    startSums();
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting() == 1; }, 20000));
    MainMod::closeAll();
    EXPECT_FALSE(releasedByTime) << "the closing waited for the lock to go";
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered->has_value()) << "a stopped job answers nothing";
}

QUILLET_ENGINES(ReadThreads);
