// The reading's bounds: values, rows and texts of any size, chains of
// thousands, numbers grown by division, what the server holds in memory and
// what the reader's process and the desk may grow to, each stopped or
// refused within its limit.

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <iostream>

#include <sqlite3.h>

#include "LargeValues.h"
#include "ProcessMemory.h"
#include "ReportFixture.h"
#include "reportguard/reading/ReadingExchange.h"
#include "reportguard/ReportLimits.h"
#include "reportguard/plan/ReportPlan.h"
#include "reportguard/reading/ReportSqlite.h"
#include "register/RegisterModel.h"
#include "register/RegisterViews.h"
#include "vouchers/ReadingWait.h"
#include "vouchers/modReport.h"

using namespace ReportFixture;
using LargeValues::doubled;
using Reports::Reason;

namespace {

class ReportLimitsTest : public ReportTest {};

// Whichever bound a reading met: the program does not order them (on a busy
// machine the time limit may come before the size it would have met).
bool bounded(const Reports::Refusal& r)
{
    return r.reason == Reason::TooLarge || r.reason == Reason::ValueTooLarge || r.reason == Reason::PlanTooLarge ||
           r.reason == Reason::TooLong || r.reason == Reason::TooMany || r.reason == Reason::Growth ||
           r.reason == Reason::LongText || r.reason == Reason::Nesting || r.reason == Reason::ExpressionSize ||
           r.reason == Reason::QuerySize;
}

// Values and rows of any size, and one call that runs long on them, are
// stopped inside the limits on both engines: each is refused by one of the
// bounds, the process grows by far less than the values asked for, and the
// reading ends, well short of the hours the work would take. (How soon is
// measured by bench_report_refusals.)
TEST_P(ReportLimitsTest, ValuesOfAnySizeAreStoppedWithinTheLimits)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    const Reports::QueryLimits kept = Reports::queryLimits();
    Reports::setQueryLimits({10000, 3000});
    for (const LargeValues::Query& c : LargeValues::queries(pg)) {
        SCOPED_TRACE(c.what);
        QElapsedTimer took;
        took.start();
        Reports::Refusal why;
        const long grown = residentGrowthKb([&] { why = judged(c.sql); });
        EXPECT_LT(took.elapsed(), kHangCeilingMs);
        EXPECT_LT(grown, 100 * 1024);
        // (The long call is refused by name on the server, before it runs.)
        EXPECT_TRUE(bounded(why) || (!pg && why.reason == Reason::Database) || (pg && why.reason == Reason::Call))
            << told(why);
    }
    // A text joined over rows is refused by name.
    const Reports::Refusal joined =
        judged(pg ? QStringLiteral("SELECT string_agg(party, ',') AS party FROM tblPV a, tblPV b")
                  : QStringLiteral("SELECT group_concat(a.party) AS party FROM tblPV a, tblPV b"));
    EXPECT_EQ(joined.reason, Reason::Call) << told(joined);
    if (pg) {
        // Past the template check, on the report connection itself: the
        // server's text of a hundred MB (half a million rows of 200
        // characters joined) never reaches the process.
        const QString rows = QStringLiteral("(%1) x, %2").arg(doubled('x', 100, 1), crossedLines(6));
        QList<QSqlRecord> read;
        Reports::Refusal error;
        QElapsedTimer took;
        took.start();
        const long grown = residentGrowthKb([&] {
            EXPECT_FALSE(Reports::readLimited(QSqlDatabase::database(Db::kReport),
                                              QStringLiteral("SELECT string_agg(x.v, ',') AS party FROM %1").arg(rows),
                                              {}, &read, &error));
        });
        EXPECT_LT(took.elapsed(), kHangCeilingMs);
        EXPECT_LT(grown, 100 * 1024);
        EXPECT_TRUE(bounded(error) || error.reason == Reason::Call) << told(error);
    }
    // Many small values add up to the same bound.
    Reports::setQueryLimits({10000, 5000, 100});
    EXPECT_TRUE(refusal(QStringLiteral("SELECT v.party FROM tblPV v JOIN tblPVDet d ON d.pvauto = v.chkAutokey "
                                       "JOIN tblPVDet e ON e.pvauto = v.chkAutokey"))
                    .contains(QLatin1String("more than 100 bytes")));
    Reports::setQueryLimits(kept);
    // The next reading works.
    DialogSeam::clear();
    EXPECT_TRUE(modReport::openReport(rpt(QStringLiteral("rptPV1.rpx")), QString(), {kCheque}))
        << DialogSeam::messages().join('|').toStdString();
}

// A template whose text would make the grammar's tree thousands of links
// deep (or long) is refused by the bound it passes, through the reading's
// own background path on both engines; the desk goes on and the next
// template reads.
TEST_P(ReportLimitsTest, AChainOfThousandsIsRefusedByItsBoundAndTheDeskGoesOn)
{
    const struct {
        const char* what;
        QString head, term, joiner, tail;
        Reason reason;
        int bound;
    } chains[] = {
        {"+", QStringLiteral("SELECT "), QStringLiteral("1"), QStringLiteral(" + "), QStringLiteral(" AS party"),
         Reason::Chain, Reports::kMaxChain},
        {"||", QStringLiteral("SELECT "), QStringLiteral("'a'"), QStringLiteral(" || "), QStringLiteral(" AS party"),
         Reason::Chain, Reports::kMaxChain},
        {"AND", QStringLiteral("SELECT party FROM tblPV WHERE "), QStringLiteral("true"), QStringLiteral(" AND "),
         QString(), Reason::Chain, Reports::kMaxChain},
        {"OR", QStringLiteral("SELECT party FROM tblPV WHERE "), QStringLiteral("false"), QStringLiteral(" OR "),
         QString(), Reason::Chain, Reports::kMaxChain},
        {"IN", QStringLiteral("SELECT party FROM tblPV WHERE cno IN ("), QStringLiteral("'1'"), QStringLiteral(", "),
         QStringLiteral(")"), Reason::ListItems, Reports::kMaxListItems},
        {"ISNULL", QStringLiteral("SELECT 1"), QString(), QStringLiteral(" ISNULL"), QStringLiteral(" AS party"),
         Reason::Chain, Reports::kMaxChain},
        {"NOTNULL", QStringLiteral("SELECT party FROM tblPV WHERE party"), QString(), QStringLiteral(" NOTNULL"),
         QString(), Reason::Chain, Reports::kMaxChain},
    };
    QList<std::pair<QString, Reports::Refusal>> cases;
    // A chain past the length a query may have is refused for its length,
    // before anything reads it.
    const Reports::Refusal tooLong = Reports::refused(Reason::TemplateLength, QString::number(Reports::kMaxQueryBytes));
    for (const auto& c : chains)
        for (const int links : {5000, 20000}) {
            const QString sql = c.head + QStringList(links + 1, c.term).join(c.joiner) + c.tail;
            cases.append({sql, sql.toUtf8().size() > Reports::kMaxQueryBytes
                                   ? tooLong
                                   : Reports::refused(c.reason, QString::number(c.bound))});
        }
    // Large but within the chains: the words and marks in all; and a text
    // as long as a template file may be.
    cases.append({QStringLiteral("SELECT %1 AS party")
                      .arg(QStringList(60, QStringLiteral("greatest(%1)").arg(QStringList(400, QStringLiteral("1")).join(",")))
                               .join(QLatin1String(" + "))),
                  Reports::refused(Reason::Tokens, QString::number(Reports::kMaxTokens))});
    cases.append({QStringLiteral("SELECT '%1' AS party").arg(QString(int(Reports::kMaxTemplateBytes) - 200, QLatin1Char('x'))),
                  tooLong});
    for (const auto& [sql, expected] : cases) {
        SCOPED_TRACE(sql.left(60).toStdString());
        QList<QSqlRecord> rows;
        QString error;
        // (How long each takes is measured by bench_report_refusals; the
        // reading's own time limit keeps this from hanging.)
        EXPECT_FALSE(Reports::readInBackground(Db::kReport, sql, {}, &rows, &error));
        EXPECT_EQ(error, Reports::refusalText(expected));
    }
    // A template file of such a query is refused when it opens, in the same words.
    const QString longest = QStringLiteral("SELECT %1 AS party").arg(QStringList(20001, QStringLiteral("1")).join(" + "));
    const QString said = refusal(longest);
    EXPECT_TRUE(said.contains(Reports::refusalText(tooLong)))
        << said.toStdString();
    DialogSeam::clear();
    EXPECT_TRUE(modReport::openReport(rpt(QStringLiteral("rptPV1.rpx")), QString(), {kCheque}))
        << DialogSeam::messages().join('|').toStdString();
}

// Casts to numeric nested in scalar subqueries, three levels of six, in the
// spelling both engines read.
QString nestedCasts()
{
    QString value = QStringLiteral("amt");
    for (int level = 0; level < 3; ++level) {
        for (int cast = 0; cast < 6; ++cast)
            value = QStringLiteral("CAST(%1 AS %2)").arg(value, cast % 2 ? QStringLiteral("numeric") : QStringLiteral("decimal"));
        value = QStringLiteral("(SELECT %1 FROM tblChequeDet c%2 WHERE c%2.party = 'N')").arg(value).arg(level);
    }
    return QStringLiteral("SELECT %1 AS amt").arg(value);
}

// Eight WITH parts, each dividing the last's value (a scalar subquery, one
// part to the expression's size) 250 times, and its products in forty
// columns: a number of 60,000 digits, were it computed, and products the
// server would work on long after Stop, looking at no cancel.
QString dividedParts()
{
    QStringList parts = {QStringLiteral("w0 AS (SELECT CAST(amt AS numeric) AS v FROM tblChequeDet WHERE party = 'N')")};
    for (int i = 1; i <= 8; ++i)
        parts << QStringLiteral("w%1 AS (SELECT (SELECT v FROM w%2)%3 AS v)")
                     .arg(i)
                     .arg(i - 1)
                     .arg(QStringLiteral(" / 1e29").repeated(250));
    // The last value again as a scalar subquery: each product names it as one part.
    parts << QStringLiteral("w AS (SELECT (SELECT v FROM w8) AS v)");
    QStringList products;
    for (int i = 0; i < 40; ++i)
        products << QStringLiteral("w.v * w.v * w.v AS p%1").arg(i);
    return QStringLiteral("WITH %1 SELECT %2 FROM w").arg(parts.join(QLatin1String(", ")), products.join(QLatin1String(", ")));
}

// Nested casts read, and a number grown by division and products is refused
// before any engine computes it, on both engines: each reading ends within
// its bound, the desk's process grows by little, and on the server no
// process of the reading passes 300 MB or works 3 s after it ended.
TEST_P(ReportLimitsTest, NestedCastsAndDividedNumbersEndWithinTheirBoundsAndMemory)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    QString error;
    ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("INSERT INTO tblChequeDet (compAutokey, party, amt) VALUES (1, 'N', 500.25)"),
                         {}, &error))
        << error.toStdString();
    const auto readEach = [&](const QSqlDatabase& db) {
        for (const auto& [sql, refusal] : {std::pair{nestedCasts(), Reason::None}, std::pair{dividedParts(), Reason::NumberSize}}) {
            SCOPED_TRACE(sql.left(80).toStdString());
            QList<QSqlRecord> rows;
            Reports::Refusal why;
            QElapsedTimer took;
            took.start();
            const long grown = residentGrowthKb([&] { Reports::readLimited(db, sql, {}, &rows, &why); });
            EXPECT_LT(took.elapsed(), kHangCeilingMs);
            EXPECT_LT(grown, 100 * 1024);
            EXPECT_EQ(why.reason, refusal) << told(why);
            if (refusal == Reason::None) {
                ASSERT_EQ(rows.size(), 1);
                EXPECT_EQ(rows.first().value(0).toString(), QStringLiteral("500.25"));
            } else {
                EXPECT_EQ(why.value, QStringLiteral("/"));
                EXPECT_EQ(Reports::refusalText(why).toStdString(),
                          "the query computes with \"/\" a number that may have more than 100 places on either side of "
                          "the decimal point, more than a reading computes; round it (round(x, 2)) or cast it to "
                          "numeric(p,s) first");
            }
            if (pg)
                EXPECT_TRUE(QTest::qWaitFor([] { return endlessRunning() == 0; }, 3000)) << "no process works 3 s after";
        }
    };
    if (!pg) {
        readEach(QSqlDatabase::database(Db::kReport));
        return;
    }
    ServerLogins logins;
    logins.eachWithinMemory([&](QSqlDatabase& db, const QString&) { readEach(db); });
    logins.drop();
}

// A subquery compared by hashing its rows holds them all in the server's
// memory, which no setting bounds: refused with every login, naming what
// the template wrote and the form that reads instead; that form reads, and
// no server process grows past a few hundred MB. Each table of the cross
// join is estimated at about one row (a condition whose selectivity the
// server cannot know) while it gives all three, so the server would keep
// the subquery's 6,561 rows in one table. EXISTS and IN elsewhere than a
// condition of WHERE (among the columns, in a CASE, an OR or HAVING) read,
// or are told to read as a join, never as EXISTS.
TEST_P(ReportLimitsTest, OnTheServerASubqueryHeldWholeInMemoryIsRefusedNamingWhatReadsInstead)
{
    if (Schema::engineOf(Db::main()) != Schema::Engine::PostgreSQL)
        GTEST_SKIP() << "the server's";
    ServerLogins logins;
    QStringList tables, conditions;
    for (int i = 0; i < 8; ++i) {
        tables << QStringLiteral("tblPVDet t%1").arg(i);
        conditions << QStringLiteral("t%1.billno || '' = t%1.billno AND t%1.descr || '' = t%1.descr").arg(i);
    }
    const QString from = QStringLiteral("FROM %1 WHERE %2").arg(tables.join(", "), conditions.join(" AND "));
    const QString crossed = QStringLiteral("SELECT t0.billno || t7.descr %1").arg(from);
    const QString matched = QStringLiteral("SELECT 1 %1 AND t0.billno || t7.descr = p.party").arg(from);
    const struct {
        QString sql;
        Reason reason;
        const char* wrote;
    } hashed[] = {
        {QStringLiteral("SELECT p.party FROM tblPV p WHERE p.party NOT IN (%1)").arg(crossed), Reason::HashedSubquery,
         "WHERE ... NOT IN (SELECT ...)"},
        {QStringLiteral("SELECT p.party FROM tblPV p WHERE p.party = ANY (%1) OR p.pvno = 'none'").arg(crossed),
         Reason::HashedSubqueryJoin, "OR ... = ANY (SELECT ...)"},
        {QStringLiteral("SELECT p.party IN (%1) AS party FROM tblPV p").arg(crossed), Reason::HashedSubqueryJoin,
         "SELECT ... IN (SELECT ...)"},
    };
    // Read, or told truly.
    const struct {
        QString sql;
        const char* wrote;
    } elsewhere[] = {
        {QStringLiteral("SELECT EXISTS (%1) AS party FROM tblPV p").arg(matched), "SELECT ... EXISTS (SELECT ...)"},
        {QStringLiteral("SELECT NOT EXISTS (%1) AS party FROM tblPV p").arg(matched), "SELECT ... NOT EXISTS (SELECT ...)"},
        {QStringLiteral("SELECT CASE WHEN EXISTS (%1) THEN 'y' END AS party FROM tblPV p").arg(matched),
         "CASE ... EXISTS (SELECT ...)"},
        {QStringLiteral("SELECT p.party FROM tblPV p WHERE EXISTS (%1) OR p.pvno = 'none'").arg(matched),
         "OR ... EXISTS (SELECT ...)"},
        {QStringLiteral("SELECT p.party FROM tblPV p GROUP BY p.party HAVING p.party IN (%1)").arg(crossed),
         "HAVING ... IN (SELECT ...)"},
        {QStringLiteral("SELECT CASE WHEN p.party IN (%1) THEN 'y' END AS party FROM tblPV p").arg(crossed),
         "CASE ... IN (SELECT ...)"},
    };
    EXPECT_EQ(Reports::refusalText(Reports::refused(Reason::HashedSubqueryJoin, QStringLiteral("CASE ... EXISTS (SELECT ...)")))
                  .toStdString(),
              "the query writes CASE ... EXISTS (SELECT ...), which the server would answer by holding the subquery's "
              "rows whole in memory; read the subquery with a join instead (LEFT JOIN (SELECT DISTINCT ...) s ON ..., "
              "then s's column IS NOT NULL where EXISTS or IN stood, IS NULL for NOT)");
    const QString instead = QStringLiteral("SELECT p.party FROM tblPV p WHERE NOT EXISTS (%1)").arg(matched);
    const QString joined = QStringLiteral("SELECT CASE WHEN s.x IS NOT NULL THEN 'y' END AS party FROM tblPV p LEFT JOIN "
                                          "(SELECT DISTINCT t0.billno || t7.descr AS x %1) s ON s.x = p.party")
                               .arg(from);
    int refusedCount = 0;
    logins.eachWithinMemory([&](QSqlDatabase& db, const QString&) {
        for (const auto& h : hashed) {
            SCOPED_TRACE(h.sql.left(60).toStdString());
            QList<QSqlRecord> rows;
            Reports::Refusal why;
            EXPECT_FALSE(Reports::readLimited(db, h.sql, {}, &rows, &why));
            EXPECT_EQ(why.reason, h.reason) << told(why);
            EXPECT_EQ(why.value.toStdString(), h.wrote);
        }
        for (const auto& e : elsewhere) {
            SCOPED_TRACE(e.sql.left(60).toStdString());
            QList<QSqlRecord> rows;
            Reports::Refusal why;
            if (Reports::readLimited(db, e.sql, {}, &rows, &why)) {
                EXPECT_FALSE(rows.isEmpty());
                continue;
            }
            ++refusedCount;
            EXPECT_EQ(why.reason, Reason::HashedSubqueryJoin) << told(why);
            EXPECT_EQ(why.value.toStdString(), e.wrote);
            EXPECT_FALSE(Reports::refusalText(why).contains(QLatin1String("with NOT EXISTS"))) << told(why);
        }
        for (const QString& sql : {instead, joined}) {
            SCOPED_TRACE(sql.left(60).toStdString());
            QList<QSqlRecord> rows;
            Reports::Refusal why;
            EXPECT_TRUE(Reports::readLimited(db, sql, {}, &rows, &why)) << told(why);
            EXPECT_FALSE(rows.isEmpty());
        }
    });
    std::cout << refusedCount << " of " << std::size(elsewhere) * 3 << " readings of EXISTS or IN elsewhere were refused\n";
}

// A table the planner sizes by its estimates, held whole in the server's
// memory: a join whose one side is estimated at a row (conditions whose
// selectivity the server cannot know) while it gives twenty million, every
// one on the same key, so no split into batches helps. Over 200,000 cheques,
// with every login, no server process passes 300 MB: the reading runs
// without such a table until its time limit, or is refused naming it.
TEST_P(ReportLimitsTest, OnTheServerAJoinOnOneKeyStaysWithinTheServersMemory)
{
    if (Schema::engineOf(Db::main()) != Schema::Engine::PostgreSQL)
        GTEST_SKIP() << "the server's";
    QString error;
    ASSERT_TRUE(Db::exec(Db::main(),
                         QStringLiteral("INSERT INTO tblChequeDet (compAutokey, party, cdate, amt) SELECT 1, "
                                        "'Party ' || (g % 500), DATE '2024-01-01' + g % 300, g FROM "
                                        "generate_series(1, 200000) g"),
                         {}, &error))
        << error.toStdString();
    ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("ANALYZE tblChequeDet"), {}, &error)) << error.toStdString();
    ServerLogins logins;
    const QString always = QStringLiteral("lower(%1.party) = lower(%1.party || '') AND upper(%1.party) = "
                                          "upper(%1.party || '')");
    const QString skewed =
        QStringLiteral("SELECT count(*) AS party FROM tblChequeDet a, (SELECT x.CAutokey * 0 + y.CAutokey * 0 AS k "
                       "FROM tblChequeDet x, tblChequeDet y WHERE %1 AND lower(x.party) = lower('' || x.party) AND "
                       "y.CAutokey <= 100) b WHERE a.CAutokey * 0 = b.k")
            .arg(always.arg(QLatin1Char('x')));
    const Reports::QueryLimits kept = Reports::queryLimits();
    Reports::setQueryLimits({10000, 12000});
    logins.eachWithinMemory([&](QSqlDatabase& db, const QString&) {
        QList<QSqlRecord> rows;
        Reports::Refusal why;
        EXPECT_FALSE(Reports::readLimited(db, skewed, {}, &rows, &why));
        // (Or by the superuser's limit of temporary files, where it sorts.)
        EXPECT_TRUE(why.reason == Reason::TooLong || why.reason == Reason::HashedJoin || why.reason == Reason::TempFiles)
            << told(why);
    });
    Reports::setQueryLimits(kept);
}

// Sorts stacked in one plan, each within its own share of memory: four
// UNION ALL parts of forty windows, each with an ordering of its own, over
// 1,400 rows of 1,000-character text (each sort alone fits a step's most, so
// nothing would go to disk, yet all are held until the statement ends).
// The reading holds them within its budget (the sorts go to temporary
// files), with every login on the server and on the desk, or is refused
// with a sentence that says so; a plan of more such steps than the budget
// shares is refused by their count.
TEST_P(ReportLimitsTest, StackedSortsStayWithinTheReadingsMemory)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    QString error;
    ASSERT_TRUE(Db::exec(Db::main(),
                         QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 1400) "
                                        "INSERT INTO tblPV (pvno, descr, party, compAutokey, chkAutokey) SELECT 'S' || n, "
                                        "? || n, 'P' || n, 1, 1000 + n FROM g"),
                         {QString(1000, QLatin1Char('d'))}, &error))
        << error.toStdString();
    const auto stacked = [](int arms, int windows) {
        QStringList parts;
        for (int a = 0; a < arms; ++a) {
            QStringList each;
            for (int w = 0; w < windows; ++w)
                each << QStringLiteral("count(*) OVER (ORDER BY descr || '%1-%2')").arg(a).arg(w);
            parts << QStringLiteral("SELECT %1 AS n FROM tblPV").arg(each.join(QLatin1String(" + ")));
        }
        return QStringLiteral("SELECT max(n) AS party FROM (%1) u").arg(parts.join(QLatin1String(" UNION ALL ")));
    };
    const QString four = stacked(4, 40);
    // Each window counts every row (the fixture's voucher besides).
    const qlonglong counted = 40 * Db::scalar(Db::main(), QStringLiteral("SELECT count(*) FROM tblPV")).toLongLong();
    // More steps than the budget shares: DISTINCT aggregates, each sorting
    // its own values.
    QStringList distinct;
    for (int c = 0; c < 100; ++c) {
        QStringList terms;
        for (int t = 0; t < 11; ++t)
            terms << QStringLiteral("count(DISTINCT substr(descr, %1))").arg(c * 11 + t + 1);
        distinct << QStringLiteral("%1 AS n%2").arg(terms.join(QLatin1String(" + "))).arg(c);
    }
    const QString manySteps = QStringLiteral("SELECT %1 FROM tblPV").arg(distinct.join(QLatin1String(", ")));
    const auto held = [](const Reports::Refusal& why) {
        return why.isNone() || why.reason == Reason::TempFiles || why.reason == Reason::Memory ||
               why.reason == Reason::TooLong;
    };
    const Reports::QueryLimits kept = Reports::queryLimits();
    Reports::setQueryLimits({10000, 60000});
    if (!pg) {
        QList<QSqlRecord> rows;
        Reports::Refusal why;
        const long grown = residentGrowthKb(
            [&] { Reports::readLimited(QSqlDatabase::database(Db::kReport), four, {}, &rows, &why); });
        std::cout << "the desk grew by " << grown / 1024 << " MB: " << told(why) << "\n";
        EXPECT_LT(grown, 300 * 1024);
        EXPECT_TRUE(held(why)) << told(why);
        if (why.isNone())
            EXPECT_EQ(rows.value(0).value(0).toLongLong(), counted);
        Reports::setQueryLimits(kept);
        // A reading holding all the engine's memory it may while the window's
        // thread reads the register: the bound is the reading connection's
        // own, and the register reads.
        ASSERT_TRUE(Db::exec(Db::main(),
                             QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 400) "
                                            "INSERT INTO tblChequeDet (compAutokey, AccAutokey, userAutokey, party, amt, cno, "
                                            "odate, cdate) SELECT 1, 1, (SELECT min(UserAutokey) FROM tblLogin), ? || n, "
                                            "n, n, '2024-03-01T09:00:00.000', '2024-03-15' FROM g"),
                             {QString(300, QLatin1Char('a'))}, &error))
            << error.toStdString();
        Register::Filters all;
        all.from = QDate(2000, 1, 1);
        all.to = QDate(2100, 1, 1);
        {
            QSqlDatabase reading = QSqlDatabase::cloneDatabase(Db::kReport, QStringLiteral("near_bound"));
            ASSERT_TRUE(reading.open());
            {
                const Reports::SqliteGuard guard(reading, QString());
                ASSERT_TRUE(guard.failure.isEmpty()) << guard.failure.toStdString();
                QList<void*> held;
                qint64 holding = 0;
                for (const qint64 piece : {qint64(64 * 1024), qint64(1024)})
                    while (holding < Reports::kSqliteReadingHardMb * 1024 * 1024) {
                        void* p = sqlite3_malloc64(sqlite3_uint64(piece));
                        if (!p)
                            break;
                        held << p;
                        holding += piece;
                    }
                Register::RegisterModel model;
                EXPECT_TRUE(model.refresh(Register::build(Register::View::Interval, all, 1, 0)));
                EXPECT_TRUE(model.fetchAll());
                EXPECT_GT(model.gridRows(), 400);
                for (void* p : held)
                    sqlite3_free(p);
            }
            reading.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("near_bound"));
        return;
    }
    // The count of the steps, as the plan shows them: a DISTINCT aggregate
    // wherever a step shows it (its columns, its filter, a key above it, a
    // sub-plan's columns), aggregates alike in one step once, and an
    // incremental sort as two.
    const QJsonDocument shown = QJsonDocument::fromJson(R"json([{"Plan": {"Node Type": "Incremental Sort",
        "Sort Key": ["(count(DISTINCT a))"], "Presorted Key": ["b"], "Plans": [{"Node Type": "Aggregate",
        "Output": ["count(DISTINCT a)", "b"],
        "Filter": "((count(DISTINCT a) + count(DISTINCT (a || ')(DISTINCT x'))) > sum(DISTINCT c) FILTER (WHERE (c > 0)) + sum(DISTINCT c))",
        "Group Key": ["b"], "Plans": [
        {"Node Type": "Seq Scan", "Filter": "(d = 'count(DISTINCT e)'::text)"},
        {"Node Type": "Result", "Parent Relationship": "SubPlan", "Output": ["(count(DISTINCT f) + 1)"]}]}]}}])json");
    EXPECT_EQ(Reports::memorySteps(shown.array()), 2 + 1 + 1 + 4 + 1);
    EXPECT_EQ(Reports::stepMemoryKb(1), Reports::kStepMemoryMaxKb);
    EXPECT_EQ(Reports::stepMemoryKb(Reports::kMaxMemorySteps), Reports::kStepMemoryMinKb);
    EXPECT_EQ(Reports::stepMemoryKb(Reports::kMaxMemorySteps + 1), 0);
    // A hundred and forty DISTINCT aggregates, each sorting values of its
    // own, over 26,000 cheques: standing only in HAVING, in ORDER BY, in a
    // window's ordering (a sort key), in its PARTITION BY and in a subquery.
    ASSERT_TRUE(Db::exec(Db::main(),
                         QStringLiteral("INSERT INTO tblChequeDet (compAutokey, AccAutokey, party, amt, cno, ref) "
                                        "SELECT 1, 1, 'P' || n, n, n, 'R' || n FROM generate_series(1, 26000) n"),
                         {}, &error))
        << error.toStdString();
    // (In sums of twenty, each within the growth of one expression.)
    QStringList sums;
    for (int s = 0; s < 7; ++s) {
        QStringList aggregates;
        for (int i = 0; i < 20; ++i)
            aggregates << QStringLiteral("count(DISTINCT rpad(ref, 60, 'k%1'))").arg(s * 20 + i);
        sums << aggregates.join(QLatin1String(" + "));
    }
    const QString keys = sums.join(QLatin1String(", "));
    const QStringList distinctForms = {
        QStringLiteral("SELECT count(*) AS party FROM tblChequeDet HAVING %1 > 0")
            .arg(sums.join(QLatin1String(" > 0 AND "))),
        QStringLiteral("SELECT count(*) AS party FROM tblChequeDet ORDER BY %1").arg(keys),
        QStringLiteral("SELECT count(*) AS party, row_number() OVER (ORDER BY %1) AS r FROM tblChequeDet").arg(keys),
        QStringLiteral("SELECT count(*) AS party, rank() OVER (PARTITION BY %1) AS r FROM tblChequeDet").arg(keys),
        // (Aggregates of the outer rows written in a subquery: the plan
        // shows them only among the sub-plan's columns.)
        QStringLiteral("SELECT (SELECT %1 > 0) AS party FROM tblChequeDet").arg(sums.join(QLatin1String(" > 0 AND "))),
    };
    ServerLogins logins;
    logins.eachWithinMemory([&](QSqlDatabase& db, const QString& login) {
        QList<QSqlRecord> rows;
        Reports::Refusal why;
        for (const QString& sql : distinctForms) {
            SCOPED_TRACE(sql.left(90).toStdString());
            why = {};
            Reports::readLimited(db, sql, {}, &rows, &why);
            std::cout << sql.left(50).toStdString() << " as " << login.toStdString() << ": " << told(why) << "\n";
            EXPECT_TRUE(held(why)) << told(why);
        }
        why = {};
        Reports::readLimited(db, four, {}, &rows, &why);
        std::cout << "four stacked parts as " << login.toStdString() << ": " << told(why) << "\n";
        EXPECT_TRUE(held(why)) << told(why);
        if (why.isNone())
            EXPECT_EQ(rows.value(0).value(0).toLongLong(), counted);
        // Past the count the budget shares: refused before anything runs.
        EXPECT_FALSE(Reports::readLimited(db, manySteps, {}, &rows, &why));
        EXPECT_EQ(why.reason, Reason::MemorySteps) << told(why);
        EXPECT_EQ(why.value, QString::number(Reports::kMaxMemorySteps));
    });
    Reports::setQueryLimits(kept);
}

// Templates that make an engine grow without bound before a row comes: on
// SQLite derived tables nested seven deep with each column named ten times
// (the engine copies each into every place that names it while it prepares
// the statement); on the server casts to numeric nested in scalar subqueries,
// three levels of six casts (what is judged and rewritten grows with each).
QString growingTemplate(bool server)
{
    if (server) {
        QString q = QStringLiteral("party");
        for (int level = 0; level < 3; ++level) {
            for (int cast = 0; cast < 6; ++cast)
                q = QStringLiteral("CAST(%1 AS numeric)").arg(q);
            q = QStringLiteral("(SELECT %1 FROM tblPV)").arg(q);
        }
        return QStringLiteral("SELECT %1 AS party").arg(q);
    }
    // Nothing joined or computed: SQLite copies each derived column into
    // its every use while it prepares.
    QString q = QStringLiteral("SELECT length(party) AS a FROM tblPV");
    for (int level = 0; level < 6; ++level)
        q = QStringLiteral("SELECT %1 AS a FROM (%2) AS t%3")
                .arg(QStringLiteral("coalesce(%1)").arg(QStringList(10, QStringLiteral("a")).join(QLatin1String(", "))), q)
                .arg(level);
    return QStringLiteral("SELECT a AS party FROM (%1) AS t").arg(q);
}

// Whatever a template makes an engine do, only the reading's process grows:
// the desk's memory grows by less than 100 MB, the reading ends within its
// bound with its sentence (the process's memory bound reached, or a bound
// of the reading), and Stop pressed during it frees the window within 2 s.
TEST_P(ReportLimitsTest, ATemplateThatGrowsAnEngineWithoutBoundLeavesTheDesksMemory)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    const Reports::QueryLimits kept = Reports::queryLimits();
    const QString sql = growingTemplate(pg);
    const QString failed = Reports::refusalText(Reports::refused(Reason::ReadingFailed));
    {
        Reports::setQueryLimits({10000, 10000});
        QList<QSqlRecord> rows;
        QString error;
        QElapsedTimer took;
        took.start();
        const long grown = residentGrowthKb([&] { EXPECT_FALSE(Reports::readInBackground(Db::kReport, sql, {}, &rows, &error)); });
        EXPECT_LT(grown, 100 * 1024);
        EXPECT_LT(took.elapsed(), kHangCeilingMs);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_NE(error, failed) << error.toStdString();
    }
    {
        Reports::setQueryLimits({10000, 60000});
        StoppedReading r;
        const long grown = residentGrowthKb([&] { r = readAndStop(sql); });
        EXPECT_LT(grown, 100 * 1024);
        // A template the guard refuses ends before there is a Stop to press.
        if (r.afterStopMs < 0) {
            EXPECT_NE(r.error, failed) << r.error.toStdString();
            EXPECT_FALSE(r.error.isEmpty());
        } else {
            EXPECT_LT(r.afterStopMs, 2000);
            EXPECT_EQ(r.error, QStringLiteral("the reading was stopped"));
        }
    }
    Reports::setQueryLimits(kept);
}

// A reading whose process reaches the memory the system lets it have is
// told in one sentence, and the desk goes on: here a row of 100 values of
// 64,000 characters (within the other bounds; the reader holds it as the
// engine gives it, as text and as it goes over) with a bound on its address
// space a little above what the process takes before it reads.
TEST_P(ReportLimitsTest, AReaderEndedByItsMemoryBoundIsToldInItsSentence)
{
    const Reports::QueryLimits kept = Reports::queryLimits();
    Reports::setQueryLimits({10000, 120000, 1024 * 1024 * 1024, 160});
    QList<QSqlRecord> rows;
    QString error;
    EXPECT_TRUE(Reports::readInBackground(Db::kReport, QStringLiteral("SELECT party FROM tblPV"), {}, &rows, &error))
        << "an ordinary reading fits within the bound: " << error.toStdString();
    // (On the server the value is made once, below the row: the plan stays small.)
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    const QString value = doubled('x', 1000, 6) + (pg ? QStringLiteral(" OFFSET 0") : QString());
    EXPECT_FALSE(Reports::readInBackground(Db::kReport, LargeValues::wide(100, value), {}, &rows, &error));
    EXPECT_EQ(error, QStringLiteral("the report needed more memory than a reading may take")) << error.toStdString();
    Reports::setQueryLimits(kept);
    DialogSeam::clear();
    EXPECT_TRUE(modReport::openReport(rpt(QStringLiteral("rptPV1.rpx")), QString(), {kCheque}))
        << DialogSeam::messages().join('|').toStdString();
}

// Each value counts its own cost toward the reading's bytes, a NULL and an
// empty text too, and a text as it goes to the desk (two bytes a UTF-16
// unit): a wide answer of NULLs or empty texts past the bytes is refused
// with the size sentence, one at the bound keeps the desk's copy small, and
// texts of characters that take three bytes in UTF-8 and one unit as sent
// are read while they fit as sent.
TEST_P(ReportLimitsTest, WideNullsAndEmptyTextsCountTheirCostInTheDesksMemory)
{
    const Reports::QueryLimits kept = Reports::queryLimits();
    const Reports::QueryLimits limits{10000, 60000, 4 * 1024 * 1024};
    Reports::setQueryLimits(limits);
    const QString tooLarge =
        Reports::refusalText(Reports::refused(Reason::TooLarge, QString::number(limits.bytes)));
    // 10,000 rows of the voucher's lines crossed.
    const QString rowsFrom = QStringLiteral(" FROM %1 LIMIT 10000").arg(crossedLines(5));
    const struct {
        const char* value;
        int columns;
        bool fits;  // 26 values a row at 16 bytes each fit 4 MB over 10,000 rows
    } cases[] = {{"NULL", 200, false}, {"''", 200, false}, {"NULL", 26, true}, {"''", 26, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " x " + std::to_string(c.columns));
        QStringList columns;
        for (int i = 0; i < c.columns; ++i)
            columns << QStringLiteral("%1 AS c%2").arg(QLatin1String(c.value)).arg(i);
        QList<QSqlRecord> rows;
        QString error;
        bool read = false;
        const long grown = residentGrowthKb([&] {
            read = Reports::readInBackground(Db::kReport, QStringLiteral("SELECT ") + columns.join(QLatin1String(", ")) + rowsFrom,
                                             {}, &rows, &error);
        });
        EXPECT_LT(grown, 64 * 1024);
        if (c.fits) {
            EXPECT_TRUE(read) << error.toStdString();
            EXPECT_EQ(rows.size(), 10000);
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(error, tooLarge);
        }
        rows.clear();
    }
    // 81 rows of 300 euro signs: 49,896 bytes as sent, 72,900 in UTF-8.
    Reports::setQueryLimits({10000, limits.milliseconds, 60000});
    QList<QSqlRecord> rows;
    QString error;
    const QString euros(300, QChar(0x20AC));
    EXPECT_TRUE(Reports::readInBackground(Db::kReport, QStringLiteral("SELECT '%1' AS party FROM %2").arg(euros, crossedLines(2)),
                                          {}, &rows, &error))
        << error.toStdString();
    ASSERT_EQ(rows.size(), 81);
    EXPECT_EQ(rows.first().value(0).toString(), euros);
    Reports::setQueryLimits(kept);
}

QUILLET_ENGINES(ReportLimitsTest);

}  // namespace
