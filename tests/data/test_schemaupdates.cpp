// The start-up schema checks on both engines: a complete database shows
// nothing; a missing piece is added once, with one "Database Updated", and
// the next start finds it.

#include <QSqlDatabase>
#include <QSqlQuery>

#include "TestSupport.h"
#include "data/Db.h"
#include "data/Schema.h"
#include "data/SchemaUpdates.h"
#include "ui/Dialogs.h"
#include "vouchers/modReport.h"

using TestSupport::EngineTest;

namespace {

class SchemaUpdatesTest : public EngineTest {
protected:
    // Every check, as a start runs them.
    QStringList start()
    {
        DialogSeam::clear();
        for (int n = 1; n <= 6; ++n)
            SchemaUpdates::check(n);
        return DialogSeam::messages();
    }
    void drop(const char* table, const char* column)
    {
        ASSERT_TRUE(QSqlQuery(Db::main()).exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column)))
            << table << "." << column;
    }
    bool has(const char* table, const char* column)
    {
        return Db::Snapshot::open(Db::main(), QStringLiteral("select %1 from %2").arg(column, table)).ok();
    }
    int addCheque(double amt, double amtRec)
    {
        return Db::insert(Db::main(), "tblChequeDet",
                          {{"compAutokey", 1}, {"party", "P"}, {"amt", amt}, {"amtRec", amtRec}});
    }
};

}  // namespace

TEST_P(SchemaUpdatesTest, ACompleteDatabaseShowsNothing)
{
    EXPECT_EQ(start(), QStringList());
}

TEST_P(SchemaUpdatesTest, AMissingWordsColumnIsAddedOnce)
{
    drop("tblChequeDet", "towords");
    EXPECT_EQ(start(), QStringList{"Database Updated"});
    EXPECT_TRUE(has("tblChequeDet", "towords"));
    ASSERT_GT(Db::insert(Db::main(), "tblChequeDet", {{"towords", QString(250, QLatin1Char('w'))}}), 0);
    EXPECT_EQ(start(), QStringList()) << "the next start shows nothing";
}

TEST_P(SchemaUpdatesTest, ANewStatusColumnIsFilledFromTheAmounts)
{
    const int issued = addCheque(100, 0);
    const int received = addCheque(0, 250);
    const int empty = Db::insert(Db::main(), "tblChequeDet", {{"party", "no amounts"}});
    drop("tblChequeDet", "status");
    drop("tblChequeDet", "sec");
    EXPECT_EQ(start(), (QStringList{"Database Updated", "Database Updated"}));
    const struct {
        int key;
        const char* status;
    } cases[] = {{issued, "Printed"}, {received, "Received"}, {empty, "Printed"}};
    for (const auto& c : cases) {
        Db::Snapshot rs = Db::Snapshot::open(Db::main(), "select status, sec from tblChequeDet where CAutokey = ?",
                                             {c.key});
        EXPECT_EQ(rs.text(0), c.status) << c.key;
        EXPECT_EQ(rs.text(1), "0") << c.key;
    }
    EXPECT_EQ(start(), QStringList());
}

TEST_P(SchemaUpdatesTest, OnlyTheMissingSettingsColumnsAreAdded)
{
    drop("tblBankSettings", "block");
    drop("tblBankSettings", "ar2");
    EXPECT_EQ(start(), (QStringList{"Database Updated", "Database Updated"}));
    for (const char* c : {"symbol", "curname", "block", "ar1", "ar2"})
        EXPECT_TRUE(has("tblBankSettings", c)) << c;
    EXPECT_EQ(start(), QStringList());
}

TEST_P(SchemaUpdatesTest, MissingBillLineTablesAreCreated)
{
    ASSERT_TRUE(QSqlQuery(Db::main()).exec("DROP TABLE tblPVDet"));
    ASSERT_TRUE(QSqlQuery(Db::main()).exec("DROP TABLE tblRVDet"));
    EXPECT_EQ(start(), QStringList{"Database Updated"});
    EXPECT_TRUE(Schema::hasTable(Db::main(), "tblPVDet"));
    EXPECT_TRUE(Schema::hasTable(Db::main(), "tblRVDet"));
    EXPECT_GT(Db::insert(Db::main(), "tblRVDet", {{"rvauto", 1}, {"billno", "B1"}, {"amount", 2.5}}), 0);
    EXPECT_EQ(start(), QStringList());
}

TEST_P(SchemaUpdatesTest, ChecksOnAClosedConnectionChangeNothingSilently)
{
    Db::main().close();
    DialogSeam::clear();
    for (int n : {1, 2, 3, 5, 6})
        SchemaUpdates::check(n);
    EXPECT_EQ(DialogSeam::messages(), QStringList());
    // The bill-line tables report why they could not be made.
    SchemaUpdates::check(4);
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_NE(DialogSeam::messages()[0], "Database Updated");
}

TEST_P(SchemaUpdatesTest, TheReportSourceReadsTheMainDatabaseOnly)
{
    EXPECT_EQ(modReport::createDsn(4, Db::kReport, QString(), "admin", QString()), 0);
    // Registered afresh at every start.
    EXPECT_EQ(modReport::createDsn(4, Db::kReport, QString(), "admin", QString()), 0);
    QSqlDatabase report = QSqlDatabase::database(Db::kReport);
    ASSERT_TRUE(report.isOpen());
    const int key = addCheque(10, 0);
    QSqlQuery q(report);
    ASSERT_TRUE(q.exec(QStringLiteral("select amt from tblChequeDet where CAutokey = %1").arg(key)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDouble(), 10.0);
    EXPECT_FALSE(QSqlQuery(report).exec("delete from tblChequeDet"));
    EXPECT_EQ(Db::scalar(Db::main(), "select count(*) from tblChequeDet").toInt(), 1);
}

QUILLET_ENGINES(SchemaUpdatesTest);
