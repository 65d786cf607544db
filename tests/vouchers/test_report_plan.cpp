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
#include "reportguard/ReportTree.h"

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

INSTANTIATE_TEST_SUITE_P(Engines, ReportPlanTest, ::testing::Values(TestSupport::Engine::PostgreSQL),
                         [](const auto& info) { return std::string(TestSupport::engineName(info.param)); });

}  // namespace
