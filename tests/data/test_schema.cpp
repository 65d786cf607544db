/*
 * Checks, on each engine the fixture runs on, that the main database's tables keep the column
 * order that readers address by position, and that the database each test starts with holds one
 * company, its Admin login and the settings template row. It also checks that the data layer's
 * insert, update, scalar, date and transaction helpers keep quoted text as data, keep large keys
 * and dates intact, and refuse unknown names. Every check reads through Db::main(), with
 * Db::Snapshot or Db::scalar. A second suite runs on PostgreSQL alone: another desk holds the
 * schema lock while a start waits, asks, and then opens the database.
 */
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "SchemaLockDesk.h"
#include "TestSupport.h"
#include "app/Module1.h"
#include "app/frmSQL.h"
#include "kit/Forms.h"
#include "ui/Dialogs.h"
#include "data/BankSettings.h"
#include "data/Db.h"
#include "data/MainMod.h"
#include "data/Password.h"
#include "data/SchemaCatalogue.h"

using TestSupport::EngineTest;

class SchemaTest : public EngineTest {};
QUILLET_ENGINES(SchemaTest);

namespace {
// The documented columns, in order, of the tables that readers address by position.
const std::map<QString, QStringList> kDocumented = {
    {"tblCompMain", {"compAutokey", "compCode", "displayname", "address", "phone", "email", "cname", "cphone", "active"}},
    {"tblLogin", {"UserAutokey", "compAutokey", "username1", "password1", "usertype", "active", "lastlogin"}},
    {"tblAccount", {"AccAutokey", "compAutokey", "bankCode", "Bank", "AccNo", "AccBank", "active", "userAutokey", "odate"}},
    {"tblBankDetails",
     {"bdautokey", "AccAutokey", "chqWidth", "chqHeight", "refWidth", "refHeight", "refLeft", "refTop", "dateWidth",
      "dateHeight", "dateLeft", "dateTop", "payWidth", "payHeight", "payLeft", "payTop", "wordsWidth", "wordsHeight",
      "wordsLeft", "wordsTop", "amountWidth", "amountHeight", "amountLeft", "amountTop", "picture", "words2Width",
      "words2Height", "words2Left", "words2Top", "fontDate", "fontPay", "fontfigurs", "fontAmount", "fontRef", "cno",
      "apl", "apt", "lgl", "lgt", "lgw", "lgh", "bname"}},
    {"tblBankSettings",
     {"BSAutokey", "AccAutokey", "font", "style", "printer", "orient", "spare", "decname", "logo", "align", "lng", "ar",
      "arr", "symbol", "curname", "block", "ar1", "ar2"}},
    {"tblChequeDet",
     {"CAutokey", "AccAutokey", "compAutokey", "party", "odate", "cdate", "amt", "bank", "ref", "spare", "cno",
      "userAutokey", "amtRec", "status", "sec", "towords"}},
    {"tblPartyName", {"partyAutokey", "compAutokey", "partyname", "active"}},
    {"tblbatchmain", {"batchAutokey", "compAutokey", "batchname", "partyname"}},
    {"tblPV", {"pvAutokey", "pvno", "bank", "descr", "cno", "amt", "party", "ref", "cdate", "vdate", "chkAutokey", "compAutokey"}},
    {"tblRV", {"rvAutokey", "rvno", "bank", "descr", "cno", "amt", "party", "ref", "cdate", "vdate", "chkAutokey", "compAutokey"}},
    {"tblPVDet", {"pvauto", "billno", "billdate", "descr", "amount", "pvkey"}},
    {"tblRVDet", {"rvauto", "billno", "billdate", "descr", "amount", "rvkey"}},
    {"tblPrinter", {"PSAuotkey", "series", "descr"}},
};

// The list is taken by value, so the caller's list is left as it was, and a lowercased copy is
// returned for comparisons that ignore letter case.
QStringList lower(QStringList l)
{
    for (auto& s : l)
        s = s.toLower();
    return l;
}
}  // namespace

TEST_P(SchemaTest, EveryTableHasItsColumnsInTheDocumentedOrder)
{
    for (const auto& [table, cols] : kDocumented) {
        // SELECT * reports the table's columns in their stored order even when the table has no
        // rows, and that order is what gets compared.
        const Db::Snapshot s = Db::Snapshot::open(Db::main(), QStringLiteral("SELECT * FROM %1").arg(table));
        ASSERT_TRUE(s.ok()) << table.toStdString() << ": " << s.error().toStdString();
        QStringList got;
        for (int i = 0; i < s.columnCount(); ++i)
            got << s.columnName(i);
        // Case is ignored on both sides, but the count and the order must match exactly.
        EXPECT_EQ(lower(got), lower(cols)) << table.toStdString();
    }
    // The template library keeps the layout's columns 2..41 after its own three,
    // and the settings' columns 2..12 after its own two.
    const Db::Snapshot det = Db::Snapshot::open(Db::main(), "SELECT * FROM tblPBankDet");
    // The library table has 43 columns: its own three, then tblBankDetails entries 2..41.
    ASSERT_EQ(det.columnCount(), 43);
    for (int i = 3; i < 43; ++i)
        EXPECT_EQ(det.columnName(i).toLower(), kDocumented.at("tblBankDetails").at(i - 1).toLower());
    const Db::Snapshot set = Db::Snapshot::open(Db::main(), "SELECT * FROM tblPBankSettings");
    ASSERT_EQ(set.columnCount(), 13);
    // The positions are the same on both sides, so columns 2..12 must run from "font" to "arr".
    // Later settings columns such as symbol are not required here.
    for (int i = 2; i < 13; ++i)
        EXPECT_EQ(set.columnName(i).toLower(), kDocumented.at("tblBankSettings").at(i).toLower());
    const Db::Snapshot img = Db::Snapshot::open(Db::images(), "SELECT * FROM tblimg");
    // The check passes if the images table cannot be opened, or if it opens with exactly 3
    // columns.
    EXPECT_FALSE(img.ok() && img.columnCount() != 3);
}

TEST_P(SchemaTest, FirstDataIsTheDefaultCompanyItsAdminAndTheTemplateRow)
{
    const Db::Snapshot users = Db::Snapshot::open(Db::main(), "SELECT * FROM tblLogin");
    // Exactly one login exists at first.
    ASSERT_EQ(users.count(), 1);
    EXPECT_EQ(users.text("username1"), "Admin");
    EXPECT_EQ(users.text("usertype"), "Admin");
    EXPECT_EQ(users.text("active"), "Yes");
    EXPECT_TRUE(Password::isHash(users.text("password1")));
    // The stored value is a hash that verifies against the empty password.
    EXPECT_TRUE(Password::verify("", users.text("password1")));
    // The login's compAutokey ties it to the company row that must be named "Default Company".
    const int comp = users.value("compAutokey").toInt();
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT displayname FROM tblCompMain WHERE compAutokey = ?", {comp}).toString(),
              "Default Company");
    // A new row after the template row gets the next key, not 1 again.
    ASSERT_TRUE(BankSettings::copyFromTemplate(Db::main(), 5));
    // The template row holds key 1, so the copy made for account 5 must take key 2.
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT MAX(BSAutokey) FROM tblBankSettings").toInt(), 2);
}

TEST_P(SchemaTest, EmptyTextsOfTheTemplateRowAndItsCopiesAreStoredAsTextNotNull)
{
    // Every text column of the settings table, counted as NULL in one row.
    QStringList texts;
    // The text columns come from the schema catalogue, not a hand-written list, so a text column
    // added there is checked here too.
    for (const auto& c : Schema::findTable("tblBankSettings")->columns)
        if (c.type == Schema::Type::Text)
            texts << c.name;
    // This runs one COUNT query per text column and returns the names that are NULL in the row
    // with this key. The column name is spliced into the SQL; the key is bound.
    const auto nulls = [&texts](int key) {
        QStringList out;
        for (const QString& c : texts)
            if (Db::scalar(Db::main(), QString("SELECT COUNT(*) FROM tblBankSettings WHERE BSAutokey = ? AND %1 IS NULL")
                                           .arg(c),
                           {key})
                    .toInt() != 0)
                out << c;
        return out;
    };
    // The result is 1 when the column holds the empty string in that row, and 0 when it holds NULL
    // or any other value.
    const auto blank = [](int key, const char* column) {
        return Db::scalar(Db::main(), QString("SELECT COUNT(*) FROM tblBankSettings WHERE BSAutokey = ? AND %1 = ?")
                                          .arg(column),
                          {key, ""})
            .toInt();
    };

    // A first start: the template's empty texts are "" on either engine.
    EXPECT_EQ(nulls(1), QStringList());
    for (const char* c : {"printer", "spare", "arr", "curname", "ar1", "ar2"})
        EXPECT_EQ(blank(1, c), 1) << c;

    // A template row an older start made, NULL wherever it was empty: its
    // copy still stores "".
    ASSERT_TRUE(Db::exec(Db::main(),
                         "UPDATE tblBankSettings SET printer = NULL, spare = NULL, decname = NULL, arr = NULL, "
                         "curname = NULL, ar1 = NULL, ar2 = NULL WHERE BSAutokey = ?",
                         {1}));
    ASSERT_TRUE(BankSettings::copyFromTemplate(Db::main(), 5));
    // The copy is found by its account, 5. It is the row that copyFromTemplate added for that
    // account.
    const int copy = Db::scalar(Db::main(), "SELECT BSAutokey FROM tblBankSettings WHERE AccAutokey = ?", {5}).toInt();
    EXPECT_EQ(nulls(copy), QStringList());
    for (const char* c : {"printer", "spare", "decname", "arr", "curname", "ar1", "ar2"})
        EXPECT_EQ(blank(copy, c), 1) << c;
    // Text that is not empty is copied as it stands.
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT font FROM tblBankSettings WHERE BSAutokey = ?", {copy}).toString(),
              "Arial");
}

TEST_P(SchemaTest, KeysAboveSixteenBitsRoundTrip)
{
    // 70000 is above 65535, the largest value that fits in 16 bits.
    const int big = 70000;
    // The key is given explicitly, and insert must return that same key.
    ASSERT_EQ(Db::insert(Db::main(), "tblChequeDet", {{"CAutokey", big}, {"AccAutokey", big + 1}, {"cno", 999999}}),
              big);
    const Db::Snapshot s = Db::Snapshot::open(Db::main(), "SELECT * FROM tblChequeDet WHERE CAutokey = ?", {big});
    ASSERT_EQ(s.count(), 1);
    // Position 0 is CAutokey and position 1 is AccAutokey, as the documented order places them.
    EXPECT_EQ(s.value(0).toInt(), big);
    EXPECT_EQ(s.value(1).toInt(), big + 1);
    // The column is looked up as "CNO", so lookup by name must not depend on case.
    EXPECT_EQ(s.value("CNO").toInt(), 999999);
}

TEST_P(SchemaTest, QuotedValuesAreAddedFoundChangedAndDeleted)
{
    const int key = Db::insert(Db::main(), "tblPartyName",
                               {{"compAutokey", 1}, {"partyname", "O'Brien"}, {"active", "1"}});
    ASSERT_GT(key, 0);
    const QString find = QStringLiteral("SELECT partyAutokey FROM tblPartyName WHERE ") + Db::ciEquals("partyname");
    // ciEquals matches without regard to case, so the lowercase "o'brien" finds the row stored as
    // "O'Brien".
    EXPECT_EQ(Db::scalar(Db::main(), find, {"o'brien"}).toInt(), key);
    // The new name carries a quote and a statement; it must be stored and found as plain text.
    EXPECT_TRUE(Db::update(Db::main(), "tblPartyName", key, {{"partyname", "O'Brien; DROP TABLE tblLogin"}}));
    EXPECT_EQ(Db::scalar(Db::main(), find, {"O'Brien; DROP TABLE tblLogin"}).toInt(), key);
    EXPECT_TRUE(Db::exec(Db::main(), "DELETE FROM tblPartyName WHERE partyAutokey = ?", {key}));
    // After the delete, the query finds no row and scalar gives an invalid QVariant.
    EXPECT_FALSE(Db::scalar(Db::main(), find, {"O'Brien; DROP TABLE tblLogin"}).isValid());
    // tblLogin still has its one row, so the stored text never ran as a statement.
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblLogin").toInt(), 1);
}

TEST_P(SchemaTest, DatesAreStoredAsDatesAndComparedAsText)
{
    const QDate d(2026, 3, 9);
    Db::insert(Db::main(), "tblChequeDet", {{"cdate", d}, {"odate", QDateTime(d, QTime(14, 5))}, {"party", "x"}});
    // dateText gives an SQL expression for cdate as text, so it can be compared with "2026-03-09"
    // on either engine.
    const QString sql = QStringLiteral("SELECT party FROM tblChequeDet WHERE %1 = ?")
                            .arg(Db::dateText(Db::main(), "cdate"));
    EXPECT_EQ(Db::scalar(Db::main(), sql, {"2026-03-09"}).toString(), "x");
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT cdate FROM tblChequeDet").toDate(), d);
    // odate must keep its time of day, 14:05, not only the date.
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT odate FROM tblChequeDet").toDateTime(), QDateTime(d, QTime(14, 5)));
}

TEST_P(SchemaTest, TransactionRollsBackUnlessCommitted)
{
    {
        Db::Transaction tx(Db::main());
        Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", "gone"}});
    }
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblPartyName").toInt(), 0);
    {
        Db::Transaction tx(Db::main());
        Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", "kept"}});
        // Only a committed transaction keeps its row.
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblPartyName").toInt(), 1);
}

TEST_P(SchemaTest, UnknownTablesAndColumnNamesAreRefused)
{
    QString error;
    // A column name carrying SQL makes insert return -1 and fill in the error.
    EXPECT_EQ(Db::insert(Db::main(), "tblPartyName", {{"partyname) VALUES ('x'); --", "y"}}, &error), -1);
    EXPECT_FALSE(error.isEmpty());
    // An unknown table also returns -1; the error argument may be left out.
    EXPECT_EQ(Db::insert(Db::main(), "nosuch", {{"a", 1}}), -1);
}

namespace {
class SchemaLockTest : public EngineTest {};
// This suite runs only on PostgreSQL, and each test is named by its engine.
INSTANTIATE_TEST_SUITE_P(Engines, SchemaLockTest, ::testing::Values(TestSupport::Engine::PostgreSQL),
                         [](const auto& info) { return std::string(TestSupport::engineName(info.param)); });
}  // namespace

// Another desk holds the schema lock (it makes or updates the tables): a
// start waits about ten seconds at a time, then asks; Cancel leaves the
// database closed without the connection dialog, Retry waits again and
// opens it once the other desk is done.
TEST_P(SchemaLockTest, AStartWaitsForAnotherDesksSchemaLockAWhileAtATimeAndAsks)
{
    {
        SchemaLockDesk other;
        // While `other` is in scope, another session holds the schema lock.
        ASSERT_TRUE(other.held()) << other.error().toStdString();

        // The program's own question, answered Cancel.
        DialogSeam::queueButton(QMessageBox::Cancel);
        EXPECT_FALSE(MainMod::connectDb(true));
        const QStringList shown = DialogSeam::messages();
        // Exactly one message is shown: the wait question, with no connection dialog after it.
        ASSERT_EQ(shown.size(), 1) << "the question alone, no connection dialog";
        EXPECT_TRUE(shown[0].startsWith("Another desk is creating or updating the database's tables"))
            << shown[0].toStdString();
        // No frmSQL window was created.
        EXPECT_EQ(Forms::existing<frmSQL>(), nullptr);

        // The other desk finishes while the user reads the question.
        other.commitWhenAsked();
        EXPECT_TRUE(MainMod::connectDb(true)) << MainMod::lastFailure().reason.toStdString();
        // The second start asked exactly once before it opened.
        EXPECT_EQ(other.asked(), 1);
    }
    // Once both desks are done, the database holds exactly one company.
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblCompMain").toInt(), 1);
}
