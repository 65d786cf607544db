// The register's reading threads stop the statement they are running when a
// newer read (a refresh) or the closing of the connections comes, on either
// engine: neither waits for a long read to run out.

#include <sqlite3.h>

#include <QObject>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <atomic>

#include "RegisterFixture.h"
#include "data/MainMod.h"
#include "register/RegisterSums.h"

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
    // said so, on the server its session is active in it.
    bool endlessReadRuns()
    {
        if (GetParam() == TestSupport::Engine::SQLite)
            return g_running.load();
        return Db::scalar(Db::main(),
                          QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = 'active'"
                                         " AND query = 'SELECT pg_sleep(60)'"))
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

QUILLET_ENGINES(ReadThreads);
