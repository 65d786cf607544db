// Templates the server's planner would write again and again: a condition
// above a set operation of many arms, which it writes into every arm. Read
// on the server, each is refused before anything runs or read with its
// server process within a few hundred MB, and what an office writes over a
// union still reads.

#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "ProcessMemory.h"
#include "VoucherFixture.h"
#include "reportguard/ReportReading.h"
#include "reportguard/ReportTreeTypes.h"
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
// names; five derived tables of 299 arms under one WHERE of 240 names) and
// their like within the arms' bound are refused by what they make the
// planner write; the largest of their kind the guard takes reads, and so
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
        {"100 arms joined six times", joinedOnGreatest(100, 25, 6, 900), Reason::QuerySize},
        {"five derived tables of 100 arms", manyUnderOneWhere(5, 100, 240), Reason::Levels},
        {"100 arms under eight conditions", conditionsAbove(100, 8, 110), Reason::QuerySize},
    };
    const struct {
        const char* what;
        QString sql;
        int rows;
    } reads[] = {
        {"100 arms under the largest condition taken", conditionsAbove(100, 1, 150), 100},
        {"100 arms joined twice", joinedOnGreatest(100, 25, 2, 40), 100},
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

QUILLET_ENGINES(ReportPlannerTest);
