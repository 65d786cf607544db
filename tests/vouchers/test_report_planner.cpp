// Templates the server's planner would write again and again: a condition
// above a set operation of many arms, which it writes into every arm. Read
// on the server, each is refused before anything runs or read with its
// server process within a few hundred MB, and what an office writes over a
// union still reads.

#include <QElapsedTimer>
#include <QSqlError>
#include <QTest>
#include <QSqlRecord>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

#include "ProcessMemory.h"
#include "ReportFixture.h"
#include "VoucherFixture.h"
#include "reportguard/reading/ReportReading.h"
#include "reportguard/text/ReportTreeTypes.h"
#include "vouchers/ReportRefusalText.h"

using Reports::Reason;

namespace {

// What a reading may take of the server process that runs it, and past
// what the process is ended (the test's own server), should the guard let
// one through.
constexpr long kServerMostKb = 300 * 1024;
constexpr long kEndKb = 1024 * 1024;

// The highest peak mark of a server process while a body runs, sampled
// from a thread; a process past kEndKb is ended.
long serverPeakKb(int pid, const std::function<void()>& body)
{
    std::atomic<bool> done = false;
    std::atomic<long> peak = -1;
    std::thread watch([&] {
        bool ended = false;
        for (bool last = false; !last;) {
            last = done;
            const QString p = QString::number(pid);
            peak = std::max(peak.load(), processKb(p, "VmHWM"));
            if (!ended && processKb(p, "VmRSS") > kEndKb) {
                // A backend in the planner looks at no terminate; the
                // server then restarts its sessions.
                ::kill(pid, SIGKILL);
                ended = true;
            }
            if (!last)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    body();
    done = true;
    watch.join();
    return peak;
}

// A derived table `alias` of `arms` constant rows in bracketed groups of
// `group`: x the row's number, and unless `bare`, m a month's name as an
// office's list has it.
QString arms(int arms, int group, const QString& alias, bool bare = false)
{
    QStringList groups;
    for (int g = 0; g < arms; g += group) {
        QStringList rows;
        for (int i = g; i < std::min(arms, g + group); ++i)
            rows << (bare ? QStringLiteral("SELECT %1 x") : QStringLiteral("SELECT %1 AS x, 'M%1' AS m")).arg(i);
        groups << QStringLiteral("(%1)").arg(rows.join(QLatin1String(" UNION ALL ")));
    }
    return QStringLiteral("(%1) %2").arg(groups.join(QLatin1String(" UNION ALL ")), alias);
}

QString names(const QString& name, int n) { return QStringList(n, name).join(QLatin1String(", ")); }

// One derived table of `count` arms joined `joins` times ON GREATEST of
// `width` names of its x.
QString joinedOnGreatest(int count, int group, int joins, int width)
{
    QString sql = QStringLiteral("SELECT u.x AS party FROM %1").arg(arms(count, group, QStringLiteral("u"), true));
    for (int j = 0; j < joins; ++j)
        sql += QStringLiteral(" JOIN tblPV v%1 ON greatest(%2) >= %3")
                   .arg(j)
                   .arg(names(QStringLiteral("x"), width))
                   .arg(j - 10);
    return sql;
}

// `tables` derived tables of `count` arms each under one WHERE of
// `references` names of their columns.
QString manyUnderOneWhere(int tables, int count, int references)
{
    QStringList from, refs;
    for (int t = 0; t < tables; ++t)
        from << arms(count, count, QStringLiteral("u%1").arg(t));
    for (int r = 0; r < references; ++r)
        refs << QStringLiteral("u%1.x").arg(r % tables);
    return QStringLiteral("SELECT u0.m AS party FROM %1 WHERE greatest(%2) < 0").arg(from.join(QLatin1String(", ")),
                                                                                    refs.join(QLatin1String(", ")));
}

// One derived table of `count` arms under `conditions` conditions of
// `width` names each.
QString conditionsAbove(int count, int conditions, int width)
{
    QStringList where;
    for (int c = 0; c < conditions; ++c)
        where << QStringLiteral("greatest(%1) >= %2").arg(names(QStringLiteral("u.x"), width)).arg(c - 1000);
    return QStringLiteral("SELECT u.m AS party FROM %1 WHERE %2")
        .arg(arms(count, 25, QStringLiteral("u")), where.join(QLatin1String(" AND ")));
}

class ReportPlannerTest : public VoucherFixture {};

}  // namespace

// The two templates that took a server process past a gigabyte in its plan
// (a derived table of 1,500 arms joined six times on a GREATEST of 900
// names; five derived tables of 299 arms under one WHERE of 240 names) are
// refused by their arms and levels; planned as written, their like within
// those bounds reads, and so
// does an office's union: the server process stays below 300 MB.
TEST_P(ReportPlannerTest, OnTheServerAConditionAboveManyArmsIsRefusedOrReadWithinMemory)
{
    if (Schema::engineOf(Db::main()) != Schema::Engine::PostgreSQL)
        GTEST_SKIP() << "the server's planner";
    const struct {
        const char* what;
        QString sql;
        Reason reason;
    } refusals[] = {
        {"1,500 arms joined six times", joinedOnGreatest(1500, 250, 6, 900), Reason::SetArms},
        {"five derived tables of 299 arms", manyUnderOneWhere(5, 299, 240), Reason::SetArms},
        {"five derived tables of 100 arms", manyUnderOneWhere(5, 100, 240), Reason::Levels},
    };
    const struct {
        const char* what;
        QString sql;
        int rows;
    } reads[] = {
        {"100 arms under the largest condition taken", conditionsAbove(100, 1, 150), 100},
        {"100 arms joined twice", joinedOnGreatest(100, 25, 2, 40), 100},
        // Each level planned as written: no condition is written into an arm.
        {"100 arms joined six times", joinedOnGreatest(100, 25, 6, 900), 100},
        {"100 arms under eight conditions", conditionsAbove(100, 8, 110), 100},
        {"an office's union",
         QStringLiteral("SELECT u.party FROM (SELECT party, amt FROM tblPV UNION ALL SELECT party, amt FROM tblRV) u "
                        "WHERE u.amt IS NOT NULL AND u.party LIKE 'ALPHA%' ORDER BY u.party"),
         2},
        {"three dozen months",
         QStringLiteral("SELECT u.m AS party FROM tblPV v JOIN %1 ON u.x = date_part('month', v.vdate) ORDER BY u.x")
             .arg(arms(36, 36, QStringLiteral("u"))),
         1},
    };
    QSqlDatabase db = QSqlDatabase::database(Db::kReport);
    ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
    const int pid = peakReset(db);
    ASSERT_GT(pid, 0) << "the peak mark is reset";
    const long peak = serverPeakKb(pid, [&] {
        for (const auto& c : refusals) {
            SCOPED_TRACE(c.what);
            QList<QSqlRecord> rows;
            Reports::Refusal why;
            EXPECT_FALSE(Reports::readLimited(db, c.sql, {}, &rows, &why));
            EXPECT_EQ(why.reason, c.reason) << Reports::refusalText(why).toStdString();
        }
        for (const auto& c : reads) {
            SCOPED_TRACE(c.what);
            QList<QSqlRecord> rows;
            Reports::Refusal why;
            EXPECT_TRUE(Reports::readLimited(db, c.sql, {}, &rows, &why)) << Reports::refusalText(why).toStdString();
            EXPECT_EQ(rows.size(), c.rows);
        }
    });
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, kServerMostKb);
    // The bound's sentence names it and tells what to write instead.
    const QString told = Reports::refusalText({Reason::SetArms, QString::number(Reports::kMaxSetArms), {}});
    EXPECT_TRUE(told.contains(QLatin1String("100")) && told.contains(QLatin1String("CASE"))) << told.toStdString();
}

namespace {

// `outer` arms under one WHERE of `references` names of their one column,
// each arm reading a derived table of `inner` arms over a WITH part that
// its column does not name: the planner, let copy, writes the WHERE into
// every one of outer × inner leaves.
QString unionsThroughDerivedTables(int outer, int inner, int references)
{
    QStringList arms;
    for (int i = 0; i < outer; ++i) {
        QStringList leaves;
        for (int k = 0; k < inner; ++k)
            leaves << QStringLiteral("SELECT c + %1 AS c FROM w").arg(k);
        arms << QStringLiteral("SELECT CAST(CURRENT_DATE - %1 AS text) AS c FROM (%2) v")
                    .arg(i)
                    .arg(leaves.join(QLatin1String(" UNION ALL ")));
    }
    return QStringLiteral("WITH w AS (SELECT 1 AS c) SELECT u.c AS party FROM (%1) u WHERE greatest(%2) IS NOT NULL")
        .arg(arms.join(QLatin1String(" UNION ALL ")), names(QStringLiteral("u.c"), references));
}

// How long the server process `pid` works on after the reading ended: until
// pg_stat_activity shows it idle or gone. -1 past the ceiling.
double secondsWorkingOn(int pid)
{
    QElapsedTimer since;
    since.start();
    while (Db::scalar(Db::main(),
                      QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ? AND state = 'active'"), {pid})
               .toInt() > 0) {
        if (since.hasExpired(20000))
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return since.elapsed() / 1000.0;
}

}  // namespace

// Arms counted by what a column names are not what the server copies: with
// every level fenced, a WHERE above fifteen arms that each read a union of
// 99 arms (and twice that) is read or refused within memory, and after a
// refusal at the deadline or a Stop the server process works no more.
TEST_P(ReportPlannerTest, OnTheServerNestedUnionsUnderOneWhereAreReadOrRefusedWithinMemory)
{
    if (Schema::engineOf(Db::main()) != Schema::Engine::PostgreSQL)
        GTEST_SKIP() << "the server's planner";
    const struct {
        const char* what;
        QString sql;
        int rows;
    } shapes[] = {
        {"15 arms of 99 under 100 names", unionsThroughDerivedTables(15, 99, 100), 15},
        {"30 arms of 99 under 200 names", unionsThroughDerivedTables(30, 99, 200), 30},
    };
    for (const auto& c : shapes) {
        SCOPED_TRACE(c.what);
        QSqlDatabase db = QSqlDatabase::database(Db::kReport);
        ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
        const int pid = peakReset(db);
        ASSERT_GT(pid, 0) << "the peak mark is reset";
        bool read = false;
        Reports::Refusal why;
        QList<QSqlRecord> rows;
        const long peak = serverPeakKb(pid, [&] { read = Reports::readLimited(db, c.sql, {}, &rows, &why); });
        const double after = secondsWorkingOn(pid);
        std::cout << c.what << " (" << c.sql.size() / 1024 << " KB): "
                  << (read ? "read" : Reports::refusalText(why).toStdString()) << "; server process peak "
                  << peak / 1024 << " MB, working " << after << " s after\n";
        if (read)
            EXPECT_EQ(rows.size(), c.rows);
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, kServerMostKb);
        EXPECT_GE(after, 0);
    }
    // A reading refused at its deadline, and one stopped, on a connection
    // of their own: the server process ends its work.
    const QString endless = QStringLiteral("SELECT count(*) AS party FROM %1").arg(ReportFixture::crossedLines(10));
    const Reports::QueryLimits kept = Reports::queryLimits();
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "at the deadline");
        Reports::setQueryLimits({10000, stopped ? 120000 : 2000});
        const QString name = QStringLiteral("ended");
        // The connection is the reading thread's own, kept open until its
        // server process was watched.
        std::atomic<int> pid = 0;
        std::atomic<bool> watched = false;
        Reports::QueryStop stop;
        Reports::Refusal why;
        std::thread reading([&] {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(Db::kReport, name);
            if (db.open()) {
                pid = Db::scalar(db, QStringLiteral("SELECT pg_backend_pid()")).toInt();
                QList<QSqlRecord> rows;
                Reports::readLimited(db, endless, {}, &rows, &why, &stop);
            }
            pid = pid > 0 ? -pid : -1;
            while (!watched)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            db.close();
        });
        if (stopped) {
            EXPECT_TRUE(QTest::qWaitFor([] { return ReportFixture::endlessRunning() > 0; }, 60000));
            stop.request();
        }
        // The reading ended (its mark negative) before its process is watched.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pid < 0; }, 180000));
        const double after = pid < -1 ? secondsWorkingOn(-pid) : -1;
        watched = true;
        reading.join();
        EXPECT_EQ(why.reason, stopped ? Reason::Stopped : Reason::TooLong) << Reports::refusalText(why).toStdString();
        std::cout << (stopped ? "stopped" : "refused at the deadline") << ": the server process worked " << after
                  << " s after\n";
        EXPECT_GE(after, 0);
        QSqlDatabase::removeDatabase(name);
    }
    Reports::setQueryLimits(kept);
}

QUILLET_ENGINES(ReportPlannerTest);
