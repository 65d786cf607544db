// The plan the server runs for a report is the plan the guard judged: the
// statement sent wraps the judged text (its rows counted and bounded) and
// keeps it apart, so each of its expressions is planned and run once a row.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>

#include "VoucherFixture.h"
#include "data/Db.h"
#include "reportguard/plan/ReportPlan.h"
#include "reportguard/reading/ReportReading.h"
#include "reportguard/judge/ReportTree.h"
#include "vouchers/ReportRefusalText.h"

namespace {

class ReportPlanTest : public VoucherFixture {};

// A plan's shape: each step's kind, what it reads and what it stands for to
// its parent, its steps below in order; costs and rows aside.
QString shapeOf(const QJsonObject& step, bool top = true)
{
    QStringList below;
    for (const QJsonValue& child : step.value(QLatin1String("Plans")).toArray())
        below << shapeOf(child.toObject(), false);
    return QStringLiteral("<%1 %2 %3 %4 [%5]>")
        .arg(step.value(QLatin1String("Node Type")).toString(), step.value(QLatin1String("Relation Name")).toString(),
             top ? QString() : step.value(QLatin1String("Parent Relationship")).toString(),
             step.value(QLatin1String("Subplan Name")).toString(), below.join(QLatin1Char(' ')));
}

QJsonObject planOf(const QString& sql, bool analyze)
{
    QString error;
    const QVariant json = Db::scalar(
        Db::main(), QStringLiteral("EXPLAIN (%1FORMAT JSON) ").arg(analyze ? QStringLiteral("ANALYZE, ") : QString()) + sql,
        {}, QVariant(), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return QJsonDocument::fromJson(json.toByteArray()).array().at(0).toObject().value(QLatin1String("Plan")).toObject();
}

// A statement of a template without values, the values the reading gives
// after the template's own (the rows' limit, the bytes') written in.
QString withLimits(QString sql)
{
    for (const char* limit : {"1001", "4000000"})
        if (sql.contains(QLatin1Char('?')))
            sql.replace(sql.indexOf(QLatin1Char('?')), 1, QLatin1String(limit));
    return sql;
}

// A scalar subquery at the top of a template: planned once and run once for
// each voucher in the statement sent, in the very plan the check judged.
TEST_P(ReportPlanTest, TheStatementSentRunsThePlanJudged)
{
    for (int cheque = 6; cheque < 9; ++cheque)
        addVoucher(cheque, QStringLiteral("000%1").arg(cheque), QStringLiteral("BETA"), 2);
    const int vouchers = Db::scalar(Db::main(), QStringLiteral("SELECT count(*) FROM tblPV")).toInt();
    ASSERT_GT(vouchers, 1);
    for (const char* sql :
         {"SELECT v.party, (SELECT max(d.amount) FROM tblPVDet d WHERE d.pvauto = v.chkAutokey) AS most FROM tblPV v",
          "SELECT v.party, (SELECT count(*) FROM tblPVDet d WHERE d.pvauto = v.chkAutokey) + 1 AS lines FROM tblPV v "
          "WHERE v.party <> 'x' ORDER BY v.party"}) {
        SCOPED_TRACE(sql);
        Reports::JudgedQuery tree;
        Reports::Refusal why;
        ASSERT_TRUE(Reports::judgeTree(QString::fromLatin1(sql), Reports::Grammar::PostgreSQL, &tree, &why));
        ASSERT_TRUE(tree.values.isEmpty());
        // Every subplan of the plan, and every run of one.
        int subplans = 0, loops = 0;
        const std::function<void(const QJsonObject&)> count = [&](const QJsonObject& step) {
            if (step.contains(QLatin1String("Subplan Name"))) {
                ++subplans;
                loops += step.value(QLatin1String("Actual Loops")).toInt();
            }
            for (const QJsonValue& child : step.value(QLatin1String("Plans")).toArray())
                count(child.toObject());
        };
        const QString sent = withLimits(Reports::sentStatement(tree.text));
        count(planOf(sent, true));
        EXPECT_EQ(subplans, 1);
        EXPECT_EQ(loops, vouchers);
        // The plan the check judges stands whole in the plan of the
        // statement sent.
        const QString alone = shapeOf(planOf(withLimits(Reports::limitedQuery(tree.text)), false));
        const QJsonObject whole = planOf(sent, false);
        const std::function<bool(const QJsonObject&)> holds = [&](const QJsonObject& step) {
            const QJsonArray below = step.value(QLatin1String("Plans")).toArray();
            return shapeOf(step) == alone ||
                   std::any_of(below.begin(), below.end(), [&](const QJsonValue& c) { return holds(c.toObject()); });
        };
        EXPECT_TRUE(holds(whole)) << shapeOf(whole).toStdString() << "\n" << alone.toStdString();
    }
}

// Every kind of step in a plan, at any depth.
QStringList stepsOf(const QJsonObject& step)
{
    QStringList steps{step.value(QLatin1String("Node Type")).toString()};
    if (step.contains(QLatin1String("One-Time Filter")))
        steps << QStringLiteral("One-Time Filter");
    for (const QJsonValue& child : step.value(QLatin1String("Plans")).toArray())
        steps << stepsOf(child.toObject());
    return steps;
}

// A template whose rows a value chooses is planned with the reading's values:
// under nulls its condition folds to false and hides its joins and
// subqueries, which the reading runs all the same.
TEST_P(ReportPlanTest, ThePlanCheckedIsPlannedWithTheReadingsValues)
{
    // The plan function of the reading, on a statement prepared by hand:
    // a date, a number and a count, each made from its text as the reading's
    // own statement makes it, and the rows' limit.
    const QSqlDatabase db = Db::main();
    {
        Db::Transaction tx(db);
        ASSERT_TRUE(Db::exec(db, Reports::planFunctionStatement()));
        ASSERT_TRUE(Db::exec(db, QStringLiteral(
                                     "PREPARE quillet_report_plan AS SELECT * FROM (SELECT v.party, d.billno FROM tblPV v "
                                     "JOIN tblPVDet d ON d.pvauto = v.chkAutokey WHERE v.vdate >= $1 AND d.amount > $2 "
                                     "AND length(d.billno) < $3) q OFFSET 0 LIMIT $4")));
        const auto plan = [&](const QString& values) {
            QString error;
            const QVariant json = Db::scalar(db, QStringLiteral("SELECT pg_temp.quillet_plan(?, ?)"),
                                             {values, 1 << 20}, QVariant(), &error);
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            return stepsOf(QJsonDocument::fromJson(json.toByteArray()).array().at(0).toObject().value(
                QLatin1String("Plan")).toObject());
        };
        const QStringList withValues = plan(QStringLiteral("[\"2000-01-01\", \"0.5\", \"100\", \"1001\"]"));
        const QStringList withNulls = plan(QStringLiteral("[null, null, null, \"1001\"]"));
        // The reading's own statement, its values written as it writes them.
        const QStringList read = stepsOf(QJsonDocument::fromJson(
                                             Db::scalar(db, QStringLiteral("EXPLAIN (FORMAT JSON) EXECUTE "
                                                                           "quillet_report_plan('2000-01-01', 0.5, 100, 1001)"))
                                                 .toByteArray())
                                             .array()
                                             .at(0)
                                             .toObject()
                                             .value(QLatin1String("Plan"))
                                             .toObject());
        EXPECT_EQ(withValues, read) << withNulls.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(withValues.contains(QStringLiteral("One-Time Filter"))) << withValues.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(withValues.filter(QStringLiteral("Join")).size() + withValues.count(QStringLiteral("Nested Loop")) > 0)
            << withValues.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(withNulls.contains(QStringLiteral("One-Time Filter"))) << withNulls.join(QLatin1Char(' ')).toStdString();
        Db::exec(db, QStringLiteral("DEALLOCATE quillet_report_plan"));
        Db::exec(db, Reports::dropPlanFunctionStatement());
    }
    // What the hidden part holds is judged: a subquery the server would
    // hash, which a null in the value hid, is refused.
    QList<QSqlRecord> rows;
    Reports::Refusal why;
    EXPECT_FALSE(Reports::readLimited(QSqlDatabase::database(Db::kReport),
                                      QStringLiteral("SELECT p.party FROM tblPV p WHERE CAST(? AS date) IS NOT NULL AND p.party NOT IN "
                                                     "(SELECT d.billno || d.descr FROM tblPVDet d)"),
                                      {QStringLiteral("2000-01-01")}, &rows, &why));
    EXPECT_EQ(why.reason, Reports::Reason::HashedSubquery) << Reports::refusalText(why).toStdString();
}

// A number for a whole number's place is made that type as the reading's
// statement makes it, in the plan checked as in the reading: a decimal is
// rounded, not refused as a text the type cannot read.
TEST_P(ReportPlanTest, ANumberIsMadeItsPlacesTypeAsTheReadingMakesIt)
{
    const int key = Db::scalar(Db::main(), QStringLiteral("SELECT min(chkAutokey) FROM tblPV")).toInt();
    ASSERT_GT(key, 0);
    for (const QVariant& value : {QVariant(key - 0.4), QVariant(key + 0.3), QVariant(qlonglong(key)), QVariant(QString::number(key))}) {
        SCOPED_TRACE(value.toString().toStdString());
        QList<QSqlRecord> rows;
        Reports::Refusal why;
        EXPECT_TRUE(Reports::readLimited(QSqlDatabase::database(Db::kReport),
                                         QStringLiteral("SELECT p.chkAutokey FROM tblPV p WHERE p.chkAutokey = ?"), {value},
                                         &rows, &why))
            << Reports::refusalText(why).toStdString();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.at(0).value(0).toInt(), key);
    }
}

// A condition written above a derived table stays above it: the server is
// told to plan the derived table as written and filters its rows.
TEST_P(ReportPlanTest, AConditionAboveADerivedTableStaysAboveIt)
{
    Reports::JudgedQuery tree;
    Reports::Refusal why;
    ASSERT_TRUE(Reports::judgeTree(QStringLiteral("SELECT u.party FROM (SELECT party, amt FROM tblPV) u "
                                                  "WHERE u.party LIKE 'ALPHA%'"),
                                   Reports::Grammar::PostgreSQL, &tree, &why));
    QJsonObject filtered;
    const std::function<void(const QJsonObject&)> find = [&](const QJsonObject& step) {
        if (step.value(QLatin1String("Node Type")).toString() == QLatin1String("Subquery Scan") &&
            step.value(QLatin1String("Alias")).toString() == QLatin1String("u"))
            filtered = step;
        for (const QJsonValue& child : step.value(QLatin1String("Plans")).toArray())
            find(child.toObject());
    };
    find(planOf(withLimits(Reports::limitedQuery(tree.text)), false));
    ASSERT_FALSE(filtered.isEmpty()) << tree.text.toStdString();
    EXPECT_TRUE(filtered.value(QLatin1String("Filter")).toString().contains(QLatin1String("ALPHA")));
    const QJsonObject scan = filtered.value(QLatin1String("Plans")).toArray().at(0).toObject();
    EXPECT_FALSE(scan.contains(QLatin1String("Filter"))) << scan.value(QLatin1String("Filter")).toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportPlanTest, ::testing::Values(TestSupport::Engine::PostgreSQL),
                         [](const auto& info) { return std::string(TestSupport::engineName(info.param)); });

}  // namespace
