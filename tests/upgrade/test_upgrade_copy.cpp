// The upgrade's copies on both engines: designs over the older layouts,
// cheques column by column, payees.

#include <gtest/gtest.h>

#include "UpgradeFixture.h"
#include "data/unsure/WriteKey.h"
#include "data/unsure/Written.h"
#include "upgrade/UpgradeCopy.h"

using namespace UpgradeCopy;

namespace {

// Every row of table for one account. The table name is pasted into the SQL with arg, so only
// fixed table names belong there; accKey goes in as a bound value.
Db::Snapshot rowOf(const char* table, int accKey)
{
    return Db::Snapshot::open(Db::main(), QStringLiteral("SELECT * FROM %1 WHERE AccAutokey = ?").arg(table), {accKey});
}

// Opens an older database and records why as a non-fatal failure; the null result still goes back,
// and each caller asserts on it before use.
std::unique_ptr<OldDatabase> openOld(const QString& path)
{
    QString why;
    auto db = OldDatabase::open(path, &why);
    EXPECT_TRUE(db) << why.toStdString();
    return db;
}

// Stores the work's one key, as the previous build's copy did: named by
// what was copied and where, every row's values in it, and no key per row.
void storeWholeSetKey(const QString& kind, const QString& target, const QList<QVariantList>& rows)
{
    // The key's work list is "upgrade", the kind, the target, then one line per row with its
    // values joined by tabs; a null becomes a marker character of its own, so a null and an empty
    // text give different lines.
    QStringList work{"upgrade", kind, target};
    for (const QVariantList& row : rows) {
        QStringList values;
        for (const QVariant& v : row)
            values << (v.isNull() ? QStringLiteral("\x01") : v.toString());
        work << values.join('\t');
    }
    // The key goes in by a transaction of its own that is committed, so the copy under test finds
    // it stored before it starts.
    Db::Transaction tx(Db::main());
    bool refused = false;
    QString why;
    // refused is passed as storeWriteKey asks but not checked; only the call's result and the
    // commit must succeed.
    ASSERT_TRUE(Db::storeWriteKey(Db::main(), Db::namedWriteKey(work), &refused, &why)) << why.toStdString();
    ASSERT_TRUE(tx.commit(&why)) << why.toStdString();
}

// The register as the previous build's Copy Data left it: the older rows
// inserted into the account as that build inserted them, under the whole
// set's key.
void copiedByThePreviousBuild(const QList<GridLine>& lines, int compKey, int accKey, const QString& accName)
{
    // Older row positions as this helper reads them: party 1, odate 2, cdate 3 taken as a date,
    // amount 4, ref 6, number 8 with a null number stored as 0; bank is the account's name and
    // amtRec 0.
    QList<QVariantList> rows;
    for (const GridLine& line : lines) {
        const QVariantList& old = line.row;
        ASSERT_GT(Db::insert(Db::main(), "tblChequeDet",
                             {{"AccAutokey", accKey}, {"compAutokey", compKey}, {"party", old.value(1)},
                              {"odate", old.value(2)}, {"cdate", old.value(3).toDate()}, {"amt", old.value(4)},
                              {"bank", accName}, {"ref", old.value(6)}, {"cno", old.value(8).isNull() ? 0 : old.value(8)},
                              {"userAutokey", 1}, {"amtRec", 0.0}}),
                  0);
        // rows keeps the older rows in the order inserted, the order their lines enter the key.
        rows << old;
    }
    // The target is the company and account keys joined by a space, e.g. company 11 and account 5
    // give "11 5".
    storeWholeSetKey("cheques", QStringLiteral("%1 %2").arg(compKey).arg(accKey), rows);
}

}  // namespace

// Each TEST_P of this fixture runs once per engine that QUILLET_ENGINES names, and GetParam()
// gives that engine.
class DesignCopy : public UpgradeFixture {};
QUILLET_ENGINES(DesignCopy);

TEST_P(DesignCopy, OlderLayoutsAddedAndOverwritten)
{
    struct Case {
        int n;           // columns of details
        int m;           // columns of Settings
        bool settingsRow;  // Settings holds the design's row
        bool overwrite;  // the account has a design already
    };
    // Each case pairs a details layout of 36, 40, 41 or 44 columns with a Settings layout of 7, 12
    // or 13, with or without the design's Settings row and with or without a design already on the
    // account.
    const Case cases[] = {
        {36, 7, true, false},  {36, 7, true, true},   {40, 12, true, false}, {40, 12, true, true},
        {41, 12, true, false}, {41, 12, true, true},  {41, 12, false, false}, {41, 12, false, true},
        {36, 7, false, true},  {44, 13, true, true},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "details " << c.n << ", Settings " << c.m << (c.settingsRow ? "" : " (no row)")
                                        << (c.overwrite ? ", overwriting" : ", adding"));
        // A fresh account per case, ACC-1 to ACC-10, so no case finds another case's design rows.
        const QString accName = QStringLiteral("ACC-%1").arg(++i);
        const int acc = addAccount(accName, "1");
        int designKey = 0, settingsKey = 0;
        if (c.overwrite) {
            // The design kept beforehand holds "Keep" and $ values, which show below which fields
            // the copy overwrites and which survive.
            designKey = Db::insert(Db::main(), "tblBankDetails",
                                   {{"AccAutokey", acc}, {"chqWidth", 1}, {"lgl", 5}, {"bname", "Keep"}});
            settingsKey = Db::insert(Db::main(), "tblBankSettings",
                                     {{"AccAutokey", acc}, {"font", "Keep"}, {"logo", "Keep"}, {"symbol", "$"}});
            ASSERT_GT(designKey, 0);
            ASSERT_GT(settingsKey, 0);
        }
        // Two details rows carry the design's name, besides one row of another name.
        QStringList sql = detailsTable(c.n, {"Other", "Old Bank", "Old Bank"});
        // The Settings row's name differs from the asked name only in case; without it, Settings
        // holds only another name's row.
        sql << settingsTable(c.m, c.settingsRow ? QStringList{"old bank"} : QStringList{"Other"});
        auto old = openOld(oldDb(sql, QStringLiteral("old%1.db").arg(i)));
        ASSERT_TRUE(old);

        QString why;
        // The name as the list shows it, compared without regard to case.
        const DesignResult r = copyDesign(Db::main(), old.get(), "OLD BANK", acc, accName, &why);
        // Updated when the account held a design, Added otherwise; why is printed if the result
        // differs.
        EXPECT_EQ(r, c.overwrite ? DesignResult::Updated : DesignResult::Added) << why.toStdString();

        const auto d = rowOf("tblBankDetails", acc);
        ASSERT_EQ(d.count(), 1);
        // oldValue is the fixture's value for a details position; position 1 lands in chqWidth.
        EXPECT_DOUBLE_EQ(d.value("chqWidth").toDouble(), oldValue(1));
        EXPECT_EQ(d.value("picture").toString(), "Yes");
        EXPECT_DOUBLE_EQ(d.value(34).toDouble(), 1033);  // cno
        EXPECT_DOUBLE_EQ(d.value("apt").toDouble(), 1035);
        // Details with fewer than 40 columns give 200 for lgl and lgh, even over a kept 5; wider
        // layouts copy the older values.
        EXPECT_DOUBLE_EQ(d.value("lgl").toDouble(), c.n < 40 ? 200 : 1036);
        EXPECT_DOUBLE_EQ(d.value("lgh").toDouble(), c.n < 40 ? 200 : 1039);
        // The bank name: under 40 columns the account's own name, at exactly 40 the kept name or
        // an empty one, at 41 or more the older row's "Old Name"; e.g. {40, 12, true, true}
        // expects "Keep".
        const QString bname = c.n < 40 ? accName : c.n == 40 ? (c.overwrite ? "Keep" : "") : "Old Name";
        EXPECT_EQ(d.value("bname").toString(), bname);

        const auto s = rowOf("tblBankSettings", acc);
        ASSERT_EQ(s.count(), 1);
        // Without the older Settings row a settings row is still written, holding the kept or
        // empty font.
        if (c.settingsRow) {
            EXPECT_EQ(s.value("font").toString(), "s1");
            EXPECT_EQ(s.value("decname").toString(), "s6");
        } else {
            EXPECT_EQ(s.value("font").toString(), c.overwrite ? "Keep" : "");
        }
        // Settings narrower than 12 columns fill positions 8 to 12 with None, Left, E and two
        // empty texts; with 12 or more and a row, position k takes the older "s(k-1)", e.g.
        // position 8 takes "s7".
        if (c.m < 12) {
            const QStringList fixed{"None", "Left", "E", "", ""};
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(s.value(8 + k).toString(), fixed[k]) << "settings position " << 8 + k;
        } else if (c.settingsRow) {
            for (int k = 8; k <= 12; ++k)
                EXPECT_EQ(s.value(k).toString(), QStringLiteral("s%1").arg(k - 1));
        } else {
            EXPECT_EQ(s.value("logo").toString(), c.overwrite ? "Keep" : "");
        }
        // Overwriting keeps both rows' keys, so the rows are updated in place, and keeps the $
        // symbol that no older layout carries; a newly added row has an empty symbol.
        if (c.overwrite) {
            EXPECT_EQ(d.value(0).toInt(), designKey);
            EXPECT_EQ(s.value(0).toInt(), settingsKey);
            EXPECT_EQ(s.value("symbol").toString(), "$");
        } else {
            EXPECT_EQ(s.value("symbol").toString(), "");
        }
        EXPECT_EQ(d.value("AccAutokey").toInt(), acc);
        EXPECT_EQ(s.value("AccAutokey").toInt(), acc);
    }
}

TEST_P(DesignCopy, MissingOlderRowWritesNothing)
{
    // The older design's name holds a quote, and the file has no design named "Nobody".
    auto old = openOld(oldDb(detailsTable(41, {"Bank's Design"}) + settingsTable(12, {"Bank's Design"})));
    ASSERT_TRUE(old);
    // An unknown name and a null older database both give NoOldDesign and write to neither table.
    EXPECT_EQ(copyDesign(Db::main(), old.get(), "Nobody", acc1, "SBI-100"), DesignResult::NoOldDesign);
    EXPECT_EQ(copyDesign(Db::main(), nullptr, "Bank's Design", acc1, "SBI-100"), DesignResult::NoOldDesign);
    EXPECT_EQ(rowOf("tblBankDetails", acc1).count(), 0);
    EXPECT_EQ(rowOf("tblBankSettings", acc1).count(), 0);
    // A name holding a quote is found.
    EXPECT_EQ(copyDesign(Db::main(), old.get(), "Bank's Design", acc1, "SBI-100"), DesignResult::Added);
}

TEST(DesignMapping, TemplateOffsetShiftsEveryPosition)
{
    const QVariantList row{"n", 1, 2, 3};
    // An offset of 2 moves each older value two positions on: the 1 at position 1 lands at 3, the
    // 3 at position 3 lands at 5. Position 38 gets 200, 42 gets the template name "T", and nothing
    // is set at 43.
    const auto m = mapOldRow(Layout::Design, &row, 36, 2, "T");
    EXPECT_EQ(m.value(3), 1);
    EXPECT_EQ(m.value(5), 3);
    EXPECT_EQ(m.value(38), 200);
    EXPECT_EQ(m.value(42), "T");
    EXPECT_FALSE(m.contains(43));
}

class ChequeCopy : public UpgradeFixture {};
QUILLET_ENGINES(ChequeCopy);

TEST_P(ChequeCopy, EachColumnAsTheOldRowHoldsIt)
{
    // Four older rows; the first three name the bank in three letter cases, the fourth names
    // "Another", so three lines are expected.
    auto old = openOld(oldDb(detTable({
        "1, 'O''Brien', '1899-12-25T10:30:00', '2024-02-29T00:00:00', 1500.125, 'Old Bank', 'rent', 'x', 123, 'e'",
        "2, 'No Number', '2024-01-01T00:00:00', '2024-01-02T00:00:00', NULL, 'old bank', NULL, NULL, NULL, NULL",
        "3, 'Bad Values', 'not a date', '2024-01-02T00:00:00', 'abc', 'OLD BANK', 'r', NULL, '000045', NULL",
        "4, 'Elsewhere', '2024-01-01T00:00:00', '2024-01-01T00:00:00', 1, 'Another', NULL, NULL, 9, NULL",
    })));
    ASSERT_TRUE(old);
    QList<GridLine> lines;
    ASSERT_TRUE(oldCheques(*old, "Old Bank", &lines));
    ASSERT_EQ(lines.size(), 3);
    gDateFmt = "dd-MM-yyyy";
    // The number shows padded to six digits, 123 as "000123", and the amount with two decimals,
    // 1500.125 as "1500.13"; odate keeps its time, cdate shows the date alone.
    EXPECT_EQ(lines[0].cells, QStringList({"1", "1", "O'Brien", "25-12-1899 10:30:00", "29-02-2024", "Old Bank",
                                           "000123", "1500.13", "rent"}));
    // A null number and a null amount show as empty cells.
    EXPECT_EQ(lines[1].cells.mid(6, 2), QStringList({"", ""}));
    EXPECT_EQ(lines[2].cells.mid(1, 1), QStringList({"3"}));

    // The target is company 1, acc1, the account name written to bank, and user 7, as the stored
    // row's checks below show.
    const Target to{1, acc1, "SBI-100", 7};
    Copied copied;
    QString why;
    ASSERT_EQ(copyCheques(Db::main(), lines, to, &copied, &why), CopyResult::Copied)
        << why.toStdString();
    EXPECT_EQ(copied.added, 3);
    EXPECT_EQ(copied.before, 0);
    const auto s = Db::Snapshot::open(Db::main(), "SELECT * FROM tblChequeDet ORDER BY CAutokey");
    ASSERT_EQ(s.count(), 3);
    EXPECT_EQ(s.at(0, "party").toString(), "O'Brien");
    EXPECT_EQ(s.at(0, "odate").toDateTime(), QDateTime(QDate(1899, 12, 25), QTime(10, 30)));
    EXPECT_EQ(s.at(0, "cdate").toDate(), QDate(2024, 2, 29));
    // The stored amount keeps its full 1500.125 though the grid shows 1500.13.
    EXPECT_DOUBLE_EQ(s.at(0, "amt").toDouble(), 1500.125);
    // bank takes the target account's name, not the older bank text.
    EXPECT_EQ(s.at(0, "bank").toString(), "SBI-100");
    EXPECT_EQ(s.at(0, "ref").toString(), "rent");
    EXPECT_EQ(s.at(0, "cno").toInt(), 123);
    EXPECT_EQ(s.at(0, "AccAutokey").toInt(), acc1);
    EXPECT_EQ(s.at(0, "compAutokey").toInt(), 1);
    EXPECT_EQ(s.at(0, "userAutokey").toInt(), 7);
    EXPECT_EQ(s.at(0, "amtRec").toDouble(), 0.0);
    // Columns the older row gives no value for stay null.
    for (const char* unset : {"spare", "status", "sec", "towords"})
        EXPECT_TRUE(s.at(0, unset).isNull()) << unset;
    // An empty number is 0, an empty amount stays unwritten.
    EXPECT_EQ(s.at(1, "cno").toInt(), 0);
    EXPECT_FALSE(s.at(1, "cno").isNull());
    EXPECT_TRUE(s.at(1, "amt").isNull());
    EXPECT_TRUE(s.at(1, "ref").isNull());
    // Values their columns cannot take stay unwritten; the row is stored.
    EXPECT_TRUE(s.at(2, "odate").isNull());
    EXPECT_TRUE(s.at(2, "amt").isNull());
    // '000045' is stored as 45, while 'not a date' and 'abc' leave odate and amt null.
    EXPECT_EQ(s.at(2, "cno").toInt(), 45);

    // An older row goes into a company once: copied again, into the account
    // or another of the company, some or all of the rows, nothing is added.
    // The same rows into another company are rows of their own.
    struct Again {
        const char* what;
        QList<GridLine> lines;
        Target to;
        int added;
    };
    // Within company 1 nothing is added again, whether the lines are all of them, a part, or aimed
    // at acc2; company 2 takes all three as rows of its own.
    const QList<Again> again{
        {"the same rows", lines, to, 0},
        {"some of them", lines.mid(1), to, 0},
        {"into another account", lines, Target{1, acc2, "HDFC-200", 7}, 0},
        {"into another company", lines, Target{2, acc2, "HDFC-200", 7}, 3},
    };
    // total counts the register's rows: 3 from the first copy, then 3 + 0 + 0 + 0 + 3 = 6 at the
    // end.
    int total = 3;
    for (const Again& a : again) {
        SCOPED_TRACE(a.what);
        ASSERT_EQ(copyCheques(Db::main(), a.lines, a.to, &copied), CopyResult::Copied);
        EXPECT_EQ(copied.added, a.added);
        // before is the lines not added, e.g. "some of them" passes two lines, adds none and
        // counts 2 before.
        EXPECT_EQ(copied.before, int(a.lines.size()) - a.added);
        total += a.added;
        EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet").toInt(), total);
    }
}

// The older database gained a cheque and a payee after a copy: the next
// copy, the file opened again by another spelling of its path, adds those
// alone and counts the rest as copied before.
TEST_P(ChequeCopy, ACopyAfterTheOlderDatabaseGainedRowsAddsOnlyThem)
{
    QStringList sql = detTable({"1, 'First', NULL, NULL, 1, 'B', NULL, NULL, 11, NULL",
                                "2, 'Second', NULL, NULL, 2, 'B', NULL, NULL, 12, NULL"});
    sql << "CREATE TABLE company (partyname TEXT)" << "INSERT INTO company VALUES ('Ann')"
        << "INSERT INTO company VALUES ('Bob')";
    const QString path = oldDb(sql);
    const Target to{1, acc1, "SBI-100", 1};
    // Opens the older file by the path given, then copies its "B" cheques and company 1's payees,
    // in that order.
    const auto copyBoth = [&](const QString& opened, Copied* cheques, Copied* payees) {
        auto old = openOld(opened);
        ASSERT_TRUE(old);
        QList<GridLine> lines;
        ASSERT_TRUE(oldCheques(*old, "B", &lines));
        ASSERT_EQ(copyCheques(Db::main(), lines, to, cheques), CopyResult::Copied);
        ASSERT_EQ(copyPayees(Db::main(), *old, 1, payees), CopyResult::Copied);
    };
    Copied cheques, payees;
    copyBoth(path, &cheques, &payees);
    EXPECT_EQ(cheques.added, 2);
    EXPECT_EQ(payees.added, 2);

    // build runs more statements on the same file: a third cheque and two more payee names.
    OldDbFixture::build(path, {"INSERT INTO det VALUES (3, 'Third', NULL, NULL, 3, 'B', NULL, NULL, 13, NULL)",
                               "INSERT INTO company VALUES (' bob ')", "INSERT INTO company VALUES ('Cyd')"});
    // "/./" spells the same file another way; what was copied from it is recognised all the same.
    copyBoth(dir.path() + "/./" + QFileInfo(path).fileName(), &cheques, &payees);
    EXPECT_EQ(cheques.added, 1);
    EXPECT_EQ(cheques.before, 2);
    EXPECT_EQ(payees.added, 1) << "Bob is Bob whatever its spaces and case";
    EXPECT_EQ(payees.before, 2);
    const auto s = Db::Snapshot::open(Db::main(), "SELECT party, cno FROM tblChequeDet ORDER BY CAutokey");
    ASSERT_EQ(s.count(), 3);
    EXPECT_EQ(s.at(2, 0).toString(), "Third");
    EXPECT_EQ(s.at(2, 1).toInt(), 13);
    const auto p = Db::Snapshot::open(Db::main(), "SELECT partyname FROM tblPartyName ORDER BY partyAutokey");
    ASSERT_EQ(p.count(), 3);
    EXPECT_EQ(p.at(2, 0).toString(), "Cyd");
}

// The older file fetched again to another place (a stick, another folder):
// its rows are the rows copied from it before, whatever path they are read
// from.
TEST_P(ChequeCopy, TheSameOlderFileAtAnotherPathCopiesNothingAgain)
{
    // The same two cheques and one payee are read first from the file made and then from a copy of
    // it at another path.
    QStringList sql = detTable({"1, 'First', NULL, '2024-01-02T00:00:00', 1, 'B', NULL, NULL, 11, NULL",
                                "2, 'Second', NULL, NULL, 2.5, 'B', NULL, NULL, 12, NULL"});
    sql << "CREATE TABLE company (partyname TEXT)" << "INSERT INTO company VALUES ('Ann')";
    const QString path = oldDb(sql);
    QTemporaryDir stick;
    const QString there = stick.filePath("fetched again.db");
    ASSERT_TRUE(QFile::copy(path, there));
    const Target to{1, acc1, "SBI-100", 1};
    const struct {
        QString opened;
        int cheques, payees;  // added
    } copies[] = {{path, 2, 1}, {there, 0, 0}};
    // The first copy adds 2 cheques and 1 payee; the copy read from the other path adds none and
    // counts all as before, so the totals stay 2 and 1.
    for (const auto& c : copies) {
        SCOPED_TRACE(c.opened.toStdString());
        auto old = openOld(c.opened);
        ASSERT_TRUE(old);
        QList<GridLine> lines;
        ASSERT_TRUE(oldCheques(*old, "B", &lines));
        Copied cheques, payees;
        ASSERT_EQ(copyCheques(Db::main(), lines, to, &cheques), CopyResult::Copied);
        ASSERT_EQ(copyPayees(Db::main(), *old, 1, &payees), CopyResult::Copied);
        EXPECT_EQ(cheques.added, c.cheques);
        EXPECT_EQ(cheques.before, 2 - c.cheques);
        EXPECT_EQ(payees.added, c.payees);
        EXPECT_EQ(payees.before, 1 - c.payees);
    }
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet").toInt(), 2);
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblPartyName").toInt(), 1);
}

// A cheque the account holds already (its number, date, amount and payee)
// is not copied again, with or without a key of its own: rows the previous
// build copied under one key for the whole set, none per row, are found by
// what they are. Rows alike in the older file are as many cheques: each is
// copied once, and the account holding fewer alike gets the rest.
TEST_P(ChequeCopy, AChequeTheAccountHoldsIsNotCopiedAgain)
{
    // a and b are plain cheques; bAlike differs from b only in odate, ref and the payee's case and
    // trailing space, and shares its number, cheque date and amount, so the register takes it for
    // b.
    const QString a = "1, 'Ann', '2024-01-05T10:00:00', '2024-01-06T00:00:00', 100.5, 'B', 'r', NULL, 11, NULL";
    const QString b = "2, 'Bob', NULL, '2024-01-07T00:00:00', 200, 'B', NULL, NULL, 12, NULL";
    // Another older row alike in what the register compares.
    const QString bAlike = "3, 'BOB ', '2024-02-01T00:00:00', '2024-01-07T00:00:00', 200, 'B', 'x', NULL, 12, NULL";
    // Twice in the older file, every value alike, no key of its own.
    const QString c = "NULL, 'Cyd', NULL, NULL, 300, 'B', NULL, NULL, NULL, NULL";
    const struct {
        const char* what;
        QStringList older;
        int before;          // the first rows, copied by the previous build
        bool otherAccount;   // into another account of the company
        int added;
    } cases[] = {
        {"every row copied by the previous build", {a, b, bAlike, c, c}, 5, false, 0},
        {"the older file gained rows since", {a, b, c}, 1, false, 2},
        {"two identical rows, one copied before", {c, c}, 1, false, 1},
        {"two alike rows, one copied before", {b, bAlike}, 1, false, 1},
        {"two identical rows, none copied before", {c, c}, 0, false, 2},
        {"two alike rows, none copied before", {b, bAlike}, 0, false, 2},
        {"copied into another account", {a, b}, 2, true, 2},
    };
    // E.g. "the older file gained rows since" has a copied before, so b and c are added; "copied
    // into another account" puts a and b into Other, yet acc still gets both, as the match by
    // content is made within the account.
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A company and account of its own per case.
        const int comp = 10 + ++i;
        const QString accName = QStringLiteral("ACC-%1").arg(i);
        const int acc = addAccount(accName, "1", comp);
        auto old = openOld(oldDb(detTable(c.older), QStringLiteral("old%1.db").arg(i)));
        ASSERT_TRUE(old);
        QList<GridLine> lines;
        ASSERT_TRUE(oldCheques(*old, "B", &lines));
        ASSERT_EQ(lines.size(), c.older.size());
        // The first c.before lines go in as the previous build stored them, into acc or into a new
        // "Other" account of the same company.
        if (c.before > 0)
            copiedByThePreviousBuild(lines.mid(0, c.before), comp, c.otherAccount ? addAccount("Other", "1", comp) : acc,
                                     accName);
        const Target to{comp, acc, accName, 1};
        const auto held = [&] {
            return Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet WHERE AccAutokey = ?", {acc}).toInt();
        };
        // heldBefore includes those rows, so held() must grow by exactly c.added.
        const int heldBefore = held();
        Copied copied;
        QString why;
        ASSERT_EQ(copyCheques(Db::main(), lines, to, &copied, &why), CopyResult::Copied)
            << why.toStdString();
        EXPECT_EQ(copied.added, c.added);
        EXPECT_EQ(copied.before, int(lines.size()) - c.added);
        EXPECT_EQ(held(), heldBefore + c.added);
        // Copied again, every row is there.
        ASSERT_EQ(copyCheques(Db::main(), lines, to, &copied), CopyResult::Copied);
        EXPECT_EQ(copied.added, 0);
        EXPECT_EQ(copied.before, int(lines.size()));
        EXPECT_EQ(held(), heldBefore + c.added);
    }
}

// A key counts a row as copied only while the register holds it: rows
// copied into the wrong account (or into their own, to be redone) and
// deleted from the register are copied again, every one, and counted as
// copied; so are payee names deleted from the list. Rows still held in
// another account of the company stay copied before.
TEST_P(ChequeCopy, RowsDeletedAfterTheirCopyAreCopiedAgain)
{
    // Rows 2 and 3 are identical, so the cases also cover two equal cheques.
    QStringList sql = detTable({"1, 'Ann', NULL, '2024-01-06T00:00:00', 100.5, 'B', NULL, NULL, 11, NULL",
                                "2, 'Bob', NULL, '2024-01-07T00:00:00', 200, 'B', NULL, NULL, 12, NULL",
                                "3, 'Bob', NULL, '2024-01-07T00:00:00', 200, 'B', NULL, NULL, 12, NULL"});
    sql << "CREATE TABLE company (partyname TEXT)" << "INSERT INTO company VALUES ('Ann')";
    auto old = openOld(oldDb(sql));
    ASSERT_TRUE(old);
    QList<GridLine> lines;
    ASSERT_TRUE(oldCheques(*old, "B", &lines));
    ASSERT_EQ(lines.size(), 3);
    // Both targets are in company 1: wrong is acc2 with HDFC-200, right is acc1 with SBI-100.
    const Target wrong{1, acc2, "HDFC-200", 1}, right{1, acc1, "SBI-100", 1};
    const auto held = [](int acc) {
        return Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet WHERE AccAutokey = ?", {acc}).toInt();
    };
    const auto deleteFrom = [](int acc) {
        ASSERT_TRUE(Db::exec(Db::main(), "DELETE FROM tblChequeDet WHERE AccAutokey = ?", {acc}));
    };
    const struct {
        const char* what;
        Target first;
        bool deleted;  // the first copy's rows deleted from the register
        int added;     // by the copy into the right account
    } cases[] = {
        {"copied into the wrong account, deleted there", wrong, true, 3},
        {"copied into its own account, deleted to be redone", right, true, 3},
        {"copied into the wrong account, still there", wrong, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both accounts are emptied per case while keys stored by earlier cases remain, so later
        // cases also check that a key counts only a row the register still holds.
        deleteFrom(acc1);
        deleteFrom(acc2);
        Copied copied;
        QString why;
        ASSERT_EQ(copyCheques(Db::main(), lines, c.first, &copied, &why), CopyResult::Copied) << why.toStdString();
        if (c.deleted)
            deleteFrom(c.first.accKey);
        ASSERT_EQ(copyCheques(Db::main(), lines, right, &copied, &why), CopyResult::Copied) << why.toStdString();
        EXPECT_EQ(copied.added, c.added);
        EXPECT_EQ(copied.before, 3 - c.added);
        // For these cases this comes to c.added, since no case leaves the first copy's rows in
        // acc1.
        EXPECT_EQ(held(acc1), c.added + (c.first.accKey == acc1 && !c.deleted ? 3 : 0));
        // Once there, copied before.
        ASSERT_EQ(copyCheques(Db::main(), lines, right, &copied, &why), CopyResult::Copied) << why.toStdString();
        EXPECT_EQ(copied.added, 0);
        EXPECT_EQ(copied.before, 3);
    }
    // The one payee name is copied, the company's list emptied, and the next copy adds the name
    // again with none counted before.
    Copied payees;
    ASSERT_EQ(copyPayees(Db::main(), *old, 1, &payees), CopyResult::Copied);
    ASSERT_TRUE(Db::exec(Db::main(), "DELETE FROM tblPartyName WHERE compAutokey = 1"));
    ASSERT_EQ(copyPayees(Db::main(), *old, 1, &payees), CopyResult::Copied);
    EXPECT_EQ(payees.added, 1);
    EXPECT_EQ(payees.before, 0);
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblPartyName").toInt(), 1);
}

// Payee names the previous build copied under its whole set's key are in
// the payee list: only names the list lacks are added.
TEST_P(ChequeCopy, PayeesThePreviousBuildCopiedAreNotCopiedAgain)
{
    const QString path = oldDb({"CREATE TABLE company (partyname TEXT)", "INSERT INTO company VALUES ('Ann')",
                                "INSERT INTO company VALUES ('Bob')"});
    // Ann and Bob are put in the payee list and the whole-set key stored, as the previous build
    // left them.
    for (const char* name : {"Ann", "Bob"})
        ASSERT_GT(Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", name}, {"active", "1"}}), 0);
    storeWholeSetKey("payees", "1", {{"Ann"}, {"Bob"}});
    // The file then holds Ann, Bob, " bob " and Cyd; " bob " is Bob once spaces and case are set
    // aside, so Ann and Bob count before and only Cyd is added.
    OldDbFixture::build(path, {"INSERT INTO company VALUES (' bob ')", "INSERT INTO company VALUES ('Cyd')"});
    auto old = openOld(path);
    ASSERT_TRUE(old);
    Copied copied;
    ASSERT_EQ(copyPayees(Db::main(), *old, 1, &copied), CopyResult::Copied);
    EXPECT_EQ(copied.added, 1);
    EXPECT_EQ(copied.before, 2);
    const auto p = Db::Snapshot::open(Db::main(), "SELECT partyname FROM tblPartyName ORDER BY partyAutokey");
    ASSERT_EQ(p.count(), 3);
    EXPECT_EQ(p.at(2, 0).toString(), "Cyd");
}

TEST_P(ChequeCopy, RegisterGridListsTheAccountsChequesReceivedToo)
{
    // Two acc2 cheques: one paid of 1500, and one received of 250 with an amount of 0.
    for (auto [amt, rec] : {std::pair{1500.0, 0.0}, std::pair{0.0, 250.0}})
        ASSERT_GT(Db::insert(Db::main(), "tblChequeDet",
                             {{"AccAutokey", acc2}, {"compAutokey", 1}, {"party", "P"}, {"amt", amt}, {"amtRec", rec},
                              {"cno", 123}, {"cdate", QDate(2024, 5, 6)}, {"bank", "HDFC-200"}}),
                  0);
    QList<GridLine> lines;
    ASSERT_TRUE(registerCheques(Db::main(), 1, acc2, &lines));
    ASSERT_EQ(lines.size(), 2);
    // From the second cell: "1", the payee, an empty odate, the cheque date, the bank, the padded
    // number, the amount with two decimals, then an empty cell.
    EXPECT_EQ(lines[0].cells.mid(1), QStringList({"1", "P", "", "06-05-2024", "HDFC-200", "000123", "1500.00", ""}));
    // The received cheque is listed too, its amount shown as 0.00.
    EXPECT_EQ(lines[1].cells[7], "0.00");
    ASSERT_TRUE(registerCheques(Db::main(), 1, acc1, &lines));
    // acc1 has no cheques, and lines comes back empty rather than keeping the previous two.
    EXPECT_TRUE(lines.isEmpty());
}

TEST_P(ChequeCopy, PayeesOfTheLoginsCompany)
{
    auto old = openOld(oldDb({"CREATE TABLE company (partyname TEXT, other TEXT)",
                              "INSERT INTO company VALUES ('Ann''s Shop', 'x')", "INSERT INTO company VALUES (' Bob  ', NULL)"}));
    ASSERT_TRUE(old);
    Copied copied;
    // Company 3 gets both names, read from partyname alone; the other column plays no part.
    EXPECT_EQ(copyPayees(Db::main(), *old, 3, &copied), CopyResult::Copied);
    EXPECT_EQ(copied.added, 2);
    const auto s = Db::Snapshot::open(Db::main(),
                                      "SELECT partyname, active FROM tblPartyName WHERE compAutokey = 3 ORDER BY partyAutokey");
    ASSERT_EQ(s.count(), 2);
    EXPECT_EQ(s.at(0, 0).toString(), "Ann's Shop");
    EXPECT_EQ(s.at(1, 0).toString(), "Bob");  // stored trimmed
    // Copied names are stored as active, "1".
    EXPECT_EQ(s.at(0, 1).toString(), "1");

    auto noCompany = openOld(oldDb({"CREATE TABLE det (x TEXT)"}, "nocompany.db"));
    ASSERT_TRUE(noCompany);
    // A file without a company table gives NoTable; the Copied pointer may be left out.
    EXPECT_EQ(copyPayees(Db::main(), *noCompany, 3), CopyResult::NoTable);
}

TEST_P(ChequeCopy, RefusedRowRollsTheWholeCopyBack)
{
    // Other engines skip this test, with the reason shown.
    if (GetParam() != TestSupport::Engine::SQLite)
        GTEST_SKIP() << "the refusing trigger is written for SQLite";
    // The trigger aborts any insert whose party is Bad, the second of the two rows.
    ASSERT_TRUE(Db::exec(Db::main(), "CREATE TRIGGER refuse BEFORE INSERT ON tblChequeDet WHEN NEW.party = 'Bad' "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    auto old = openOld(oldDb(detTable({"1, 'Good', NULL, NULL, 1, 'B', NULL, NULL, 1, NULL",
                                       "2, 'Bad', NULL, NULL, 2, 'B', NULL, NULL, 2, NULL"})));
    ASSERT_TRUE(old);
    QList<GridLine> lines;
    ASSERT_TRUE(oldCheques(*old, "B", &lines));
    QString why;
    // With no Copied pointer given, the result is Failed, why holds the trigger's message, and the
    // Good row inserted first is rolled back too.
    EXPECT_EQ(copyCheques(Db::main(), lines, Target{1, acc1, "SBI-100", 1}, nullptr, &why),
              CopyResult::Failed);
    EXPECT_TRUE(why.contains("refused")) << why.toStdString();
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet").toInt(), 0);
    // Nor does it leave the rows marked copied.
    ASSERT_TRUE(Db::exec(Db::main(), "DROP TRIGGER refuse"));
    Copied copied;
    EXPECT_EQ(copyCheques(Db::main(), lines, Target{1, acc1, "SBI-100", 1}, &copied),
              CopyResult::Copied);
    EXPECT_EQ(copied.added, 2);
}

TEST_P(DesignCopy, ADesignBeyondDesignModesLimitsIsRefusedByName)
{
    const struct {
        const char* change;  // to the older row
        const char* named;   // the value the refusal names
    } cases[] = {
        {"c1 = -5, c2 = 40", "chqWidth -5"},
        {"c2 = 40", "chqHeight 40"},
        {"c3 = 100", "refWidth 100"},
        {"c28 = 200", "fontDate 200"},
        {"c33 = 1234567", "cno 1234567"},
        {"c34 = 99999", "apl 99999"},
    };
    // Each case puts one or two older values past their limits; why is exactly the field's name
    // and value, e.g. "chqWidth -5", and with chqWidth and chqHeight both out, chqWidth is the one
    // named.
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        QStringList sql = detailsTable(41, {"Strip"});
        // The UPDATE has no WHERE, so it changes every details row; the file holds only Strip's.
        sql << QString("UPDATE details SET %1").arg(c.change) << settingsTable(12, {"Strip"});
        auto old = openOld(oldDb(sql, QString("old%1.db").arg(++i)));
        ASSERT_TRUE(old);
        QString why;
        EXPECT_EQ(copyDesign(Db::main(), old.get(), "Strip", acc1, "SBI-100", &why), DesignResult::OutOfLimits);
        EXPECT_EQ(why, c.named);
        // A refused design is written to neither table.
        EXPECT_EQ(rowOf("tblBankDetails", acc1).count(), 0);
        EXPECT_EQ(rowOf("tblBankSettings", acc1).count(), 0);
    }
}

TEST_P(DesignCopy, TheOlderSettingsLayoutsEmptyTextsAreStoredAsText)
{
    auto old = openOld(oldDb(detailsTable(36, {"Old Bank"}) + settingsTable(7, {"Old Bank"})));
    ASSERT_TRUE(old);
    ASSERT_EQ(copyDesign(Db::main(), old.get(), "Old Bank", acc1, "SBI-100"), DesignResult::Added);
    // "" is bound for both ar and arr, so a NULL in either would not match and the count would be
    // 0.
    const auto n = Db::Snapshot::open(
        Db::main(), "SELECT COUNT(*) FROM tblBankSettings WHERE AccAutokey = ? AND ar = ? AND arr = ?", {acc1, "", ""});
    EXPECT_EQ(n.value(0).toInt(), 1) << "\"\" on both engines, not NULL";
}
