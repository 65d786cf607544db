// Storing batch rows in the register in one go, the saved batches of payees
// and the manual grid's rules, on both engines where rows are stored.

#include <gtest/gtest.h>

#include "BatchFixture.h"
#include "Relay.h"
#include "runtime/ErrorDetail.h"
#include "BatchColumns.h"
#include "batch/BatchStore.h"
#include "workspace/EntryRules.h"

#include <QThread>
#include <iostream>

#include "data/Globals.h"
#include "data/Lookups.h"
#include "data/MainMod.h"
#include "data/unsure/UnsureTexts.h"
#include <memory>

using namespace BatchStore;
using Batch::Row;
using Batch::Rows;
using BatchFixture::Reader;
using EntryFixture::ChequeRow;

namespace {

Rows threeRows()
{
    Rows rows;
    for (int i = 0; i < 3; ++i)
        rows << Row{QString::number(i + 1), "01-03-2024", QString("Payee %1").arg(i), QString("%1-04-2024").arg(10 + i),
                    "IGNORED", QString("0000%1").arg(50 + i), "R", "333.33", ""};
    return rows;
}

class BatchStoreTest : public TestSupport::EngineTest {};

// Rows that differ in their cheque numbers alone.
Rows numbered(const QList<int>& cnos)
{
    Rows rows;
    for (int n : cnos)
        rows << Row{"1", "01-03-2024", "Payee", "10-04-2024", "", Batch::chequeNo(n), "R", "10.00", ""};
    return rows;
}

QList<ChequeRow> stored() { return Reader::cheques(); }

const Target kTarget{7, "HSB-001", 1, 3};

TEST_P(BatchStoreTest, IssuedAndReceivedRowsCarryTheGridsTextsTheAccountAndTheLogin)
{
    ASSERT_TRUE(store(Db::main(), threeRows(), Kind::Issued, kTarget).ok);
    QList<ChequeRow> rows = stored();
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const ChequeRow& c = rows[i];
        EXPECT_EQ(c.accKey, 7);
        EXPECT_EQ(c.compKey, 1);
        EXPECT_EQ(c.userKey, 3);
        EXPECT_EQ(c.bank, "HSB-001");
        EXPECT_EQ(c.party, QString("Payee %1").arg(i));
        EXPECT_EQ(c.odate, "2024-03-01");
        EXPECT_EQ(c.cdate, QString("2024-04-%1").arg(10 + i));
        EXPECT_EQ(c.cno, 50 + i);
        EXPECT_DOUBLE_EQ(c.amt, 333.33);
        EXPECT_DOUBLE_EQ(c.amtRec, 0);
        EXPECT_EQ(c.status, "Printed");
        EXPECT_EQ(c.sec, "0");
        EXPECT_EQ(c.ref, "R");
    }
    ASSERT_TRUE(store(Db::main(), threeRows(), Kind::Received, kTarget).ok);
    rows = stored();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_DOUBLE_EQ(rows[3].amt, 0);
    EXPECT_DOUBLE_EQ(rows[3].amtRec, 333.33);
    EXPECT_EQ(rows[3].status, "Received");
}

TEST_P(BatchStoreTest, ARowThatCannotBeReadOrAFailingWriteStoresNothing)
{
    const struct {
        int column;
        const char* text;
    } unreadable[] = {{Batch::ChequeDate, "abc"}, {Batch::Cno, "12a"}, {Batch::Cno, "12.5"},
                      {Batch::Amount, "x"},       {Batch::Entered, ""},  {Batch::ChequeDate, "31-02-2024"}};
    for (const auto& u : unreadable) {
        Rows rows = threeRows();
        rows[1][u.column] = u.text;
        const Outcome o = store(Db::main(), rows, Kind::Issued, kTarget);
        EXPECT_FALSE(o.ok) << u.text;
        EXPECT_EQ(o.badRow, 2) << u.text;
    }
    // The third row's payee is longer than the column takes: the write fails.
    Rows rows = threeRows();
    rows[2][Batch::Payee] = QString(300, 'x');
    const Outcome o = store(Db::main(), rows, Kind::Issued, kTarget);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.badRow, 0);
    EXPECT_FALSE(o.error.isEmpty());
    EXPECT_TRUE(stored().isEmpty());
}

// No store keeps a cheque for nothing: rows of amount 0 or below are named
// and nothing of the batch is stored, issued or received.
TEST_P(BatchStoreTest, RowsOfAmountZeroOrBelowAreNamedAndNothingIsStored)
{
    const struct {
        QStringList amounts;
        QList<int> refused;
    } cases[] = {{{"0.00", "333.33", "333.33"}, {1}},
                 {{"333.33", "-0.01", "0"}, {2, 3}},
                 {{"-500", "-0.001", "0.000"}, {1, 2, 3}}};
    for (const auto& c : cases)
        for (const Kind kind : {Kind::Issued, Kind::Received}) {
            SCOPED_TRACE(c.amounts.join(' ').toStdString());
            Rows rows = threeRows();
            for (int i = 0; i < 3; ++i)
                rows[i][Batch::Amount] = c.amounts[i];
            const Outcome o = store(Db::main(), rows, kind, kTarget);
            EXPECT_FALSE(o.ok);
            EXPECT_EQ(o.notPositive, c.refused);
            EXPECT_TRUE(stored().isEmpty());
        }
    // The smallest amount of the account's decimals is a cheque.
    Rows rows = threeRows();
    rows[0][Batch::Amount] = "0.01";
    EXPECT_TRUE(store(Db::main(), rows, Kind::Issued, kTarget).ok);
    EXPECT_EQ(stored().size(), 3);
}

TEST_P(BatchStoreTest, BatchNamesAreUpperCaseComparedWithoutCaseAndKeptPerCompany)
{
    const auto db = Db::main();
    EXPECT_EQ(add(db, 1, "rent", "Zed"), Added::Added);
    EXPECT_EQ(add(db, 1, "Rent", "O'Brien"), Added::Added);
    EXPECT_EQ(add(db, 1, "RENT", "o'brien"), Added::Duplicate);
    EXPECT_EQ(add(db, 1, "", "X"), Added::Empty);
    EXPECT_EQ(add(db, 1, "rent", ""), Added::Empty);
    EXPECT_EQ(add(db, 2, "RENT", "Other"), Added::Added);
    EXPECT_EQ(add(db, 1, "o'neil's", "Ann"), Added::Added);

    EXPECT_EQ(names(db, 1), (QStringList{"O'NEIL'S", "RENT"}));
    EXPECT_EQ(names(db, 2), QStringList{"RENT"});
    EXPECT_EQ(members(db, 1, "rent"), (QStringList{"Zed", "O'Brien"}));  // the order they were added
    EXPECT_EQ(members(db, 2, "rent"), QStringList{"Other"});
    EXPECT_EQ(members(db, 1, "o'neil's"), QStringList{"Ann"});

    // Nothing selected removes nothing; another company's member stays.
    EXPECT_TRUE(remove(db, 1, "RENT", ""));
    EXPECT_EQ(members(db, 1, "RENT").size(), 2);
    EXPECT_TRUE(remove(db, 1, "RENT", "O'Brien"));
    EXPECT_TRUE(remove(db, 1, "RENT", "Other"));
    EXPECT_EQ(members(db, 1, "RENT"), QStringList{"Zed"});
    EXPECT_EQ(members(db, 2, "RENT"), QStringList{"Other"});
}

// The account's numbers are checked in the store's transaction: an issued
// batch holding any number the account has recorded stores nothing and
// offers the first start from which all its numbers are free. Received
// cheques carry the drawers' numbers: they neither take nor are refused one.
TEST_P(BatchStoreTest, AnIssuedBatchWithATakenNumberStoresNothingAndOffersAFreeStart)
{
    ASSERT_TRUE(store(Db::main(), numbered({50, 51, 52, 55}), Kind::Issued, kTarget).ok);
    ASSERT_TRUE(store(Db::main(), numbered({53, 60}), Kind::Received, kTarget).ok);
    const struct {
        QList<int> batch;
        QList<qint64> taken;
        qint64 offered;
    } cases[] = {
        {{49, 50, 51}, {50, 51}, 56},  // 53-54 leave no room for three
        {{55}, {55}, 56},
        {{52, 49}, {52}, 53},          // from the batch's lowest number
    };
    for (const auto& c : cases) {
        const Outcome o = store(Db::main(), numbered(c.batch), Kind::Issued, kTarget);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.taken, c.taken);
        EXPECT_EQ(o.offered, c.offered);
        EXPECT_EQ(stored().size(), 6);
    }
    // Another account's numbers and received ones play no part.
    EXPECT_TRUE(store(Db::main(), numbered({50}), Kind::Issued, {8, "OTHER", 1, 3}).ok);
    EXPECT_TRUE(store(Db::main(), numbered({53, 54, 60}), Kind::Issued, kTarget).ok);
    EXPECT_TRUE(store(Db::main(), numbered({50, 51}), Kind::Received, kTarget).ok);
    EXPECT_EQ(stored().size(), 12);
}

// One leaf, one number: an issued batch whose rows share a number stores
// nothing and names the rows, as does an issued row numbered 000000 (which
// no leaf carries). Received rows carry the drawers' numbers: rows sharing
// one are named for the user's question and nothing is stored; chosen to
// be stored, every row is; a received row numbered 0 keeps the drawer's.
TEST_P(BatchStoreTest, RowsSharingANumberOrAnIssuedRowWithoutOneStoreNothing)
{
    using Shared = Numbers::Shared;
    const struct {
        QList<int> batch;
        Kind kind;
        QList<Shared> shared;
        QList<int> unnumbered;
    } cases[] = {
        {{60, 60}, Kind::Issued, {Shared{60, {1, 2}}}, {}},
        {{60, 61, 60}, Kind::Received, {Shared{60, {1, 3}}}, {}},
        {{63, 62, 63, 62, 62}, Kind::Issued, {Shared{63, {1, 3}}, Shared{62, {2, 4, 5}}}, {}},
        {{63, 62, 63, 62, 62}, Kind::Received, {Shared{63, {1, 3}}, Shared{62, {2, 4, 5}}}, {}},
        {{70, 0, 71, 0}, Kind::Issued, {}, {2, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.batch.size());
        const Outcome o = store(Db::main(), numbered(c.batch), c.kind, kTarget);
        EXPECT_FALSE(o.ok);
        const QList<Shared>& shared = c.kind == Kind::Issued ? o.numbers.shared : o.sharing;
        EXPECT_TRUE((c.kind == Kind::Issued ? o.sharing : o.numbers.shared).isEmpty());
        ASSERT_EQ(shared.size(), c.shared.size());
        for (int i = 0; i < c.shared.size(); ++i) {
            EXPECT_EQ(shared[i].number, c.shared[i].number);
            EXPECT_EQ(shared[i].rows, c.shared[i].rows);
        }
        EXPECT_EQ(o.numbers.unnumbered, c.unnumbered);
        EXPECT_TRUE(stored().isEmpty());
    }
    EXPECT_TRUE(store(Db::main(), numbered({0, 0}), Kind::Received, kTarget).ok);
    EXPECT_TRUE(store(Db::main(), numbered({60, 61, 60}), Kind::Received, kTarget, {}, nullptr, true).ok);
    EXPECT_EQ(stored().size(), 5);
}

// A received row is asked about where the register's received cheque of
// its number could be its payment: the same drawer (as the register
// compares names) or the same amount, the two dated within six months of
// each other. Another drawer for another amount, or a cheque dated further
// away, is not asked about and the row is stored.
TEST_P(BatchStoreTest, AReceivedRowIsAskedOnlyWhereTheRegistersChequeCouldBeItsPayment)
{
    const int held = Db::insert(Db::main(), "tblChequeDet",
                                {{"AccAutokey", 8}, {"compAutokey", 1}, {"party", "Zulu Traders"},
                                 {"odate", QDate(2024, 4, 1)}, {"cdate", QDate(2024, 4, 10)}, {"amt", 0.0},
                                 {"amtRec", 500.0}, {"cno", 80}, {"userAutokey", 1}, {"status", "Received"},
                                 {"bank", "XYZ-002"}});
    ASSERT_GT(held, 0);
    const struct {
        const char* what;
        QString drawer, amount, date;
        bool asked;
    } cases[] = {
        {"the same drawer", " zulu TRADERS ", "10.00", "10-04-2024", true},
        {"the same amount", "Payee", "500.00", "10-04-2024", true},
        {"the same drawer six months on", "Zulu Traders", "10.00", "10-10-2024", true},
        {"the same amount six months before", "Payee", "500.00", "10-10-2023", true},
        {"another drawer and amount", "Payee", "10.00", "10-04-2024", false},
        {"the same cheque more than six months on", "Zulu Traders", "500.00", "11-10-2024", false},
        {"the same cheque more than six months before", "Zulu Traders", "500.00", "09-10-2023", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rows rows = numbered({80, 81});
        rows[0][Batch::Payee] = c.drawer;
        rows[0][Batch::Amount] = c.amount;
        rows[0][Batch::ChequeDate] = c.date;
        const Outcome o = store(Db::main(), rows, Kind::Received, kTarget);
        EXPECT_EQ(o.ok, !c.asked);
        EXPECT_EQ(o.receivedBefore,
                  c.asked ? QStringList{"The received cheque 000080 from Zulu Traders for 500.00 dated 10-04-2024 in "
                                        "XYZ-002"}
                          : QStringList{});
        EXPECT_EQ(stored().size(), c.asked ? 1 : 3);
        // The next case meets the register's cheque alone.
        ASSERT_TRUE(Db::exec(Db::main(), "DELETE FROM tblChequeDet WHERE CAutokey <> ?", {held}));
    }
}

// The answer to a store's commit is lost and the server cannot be asked at
// once: the store says so and the window keeps it; its next store asks
// first: issued or received, every row is there once (an issued batch is
// not offered a free run for its own numbers); received rows found stored
// are asked about in another window too. Cut before the server had it,
// nothing is stored and the store says so.
TEST_P(BatchStoreTest, AStoreWhoseCommitWentUnansweredIsStoredOnce)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    int from = 100;
    for (const Kind k : {Kind::Issued, Kind::Received}) {
        SCOPED_TRACE(k == Kind::Issued ? "issued" : "received");
        const qsizetype before = stored().size();
        const Rows rows = numbered({from, from + 1, from + 2});
        from += 10;
        Db::UnsureWrite unsure;  // the window's
        relay->cutAfterNextCommit();
        relay->refuse(true);
        const Outcome cut = store(Db::main(), rows, k, kTarget, {}, &unsure);
        EXPECT_FALSE(cut.ok);
        EXPECT_EQ(Db::splitDetail(cut.error).text, Db::unknownText()) << cut.error.toStdString();
        relay->refuse(false);
        const Outcome again = store(Db::main(), rows, k, kTarget, {}, &unsure);
        EXPECT_TRUE(again.ok) << again.error.toStdString();
        EXPECT_TRUE(again.taken.isEmpty());
        EXPECT_EQ(stored().size(), before + 3);
        if (k == Kind::Received) {
            // The window closed, another opened: the rows found stored are
            // the data layer's, so the same rows sent again are asked about.
            Db::UnsureWrite other;
            const Outcome asked = store(Db::main(), rows, k, kTarget, {}, &other);
            EXPECT_FALSE(asked.ok);
            EXPECT_EQ(asked.storedBefore, (QList<qint64>{from - 10, from - 9, from - 8}));
            EXPECT_EQ(stored().size(), before + 3) << "nothing stored without the answer";
            EXPECT_TRUE(store(Db::main(), rows, k, kTarget, {}, &other, /*storeAgain=*/true).ok);
            EXPECT_EQ(stored().size(), before + 6) << "the user chose to store them again";
        }

        const qsizetype held = stored().size();
        relay->cutBeforeNextCommit();
        const Rows next = numbered({from, from + 1});
        from += 10;
        const Outcome lost = store(Db::main(), next, k, kTarget, {}, &unsure);
        EXPECT_FALSE(lost.ok);
        EXPECT_EQ(Db::splitDetail(lost.error).text, Db::notStoredText()) << lost.error.toStdString();
        EXPECT_EQ(stored().size(), held);
        EXPECT_TRUE(store(Db::main(), next, k, kTarget, {}, &unsure).ok);
        EXPECT_EQ(stored().size(), held + 2);
    }
}

// A store of either kind holds the account's number lock to its end: the
// lock under which a store cut off is asked about waits for it. A received
// store holds its numbers in the company too, each once: another desk's
// store of one of them, into any account, waits for it.
TEST_P(BatchStoreTest, AStoreOfEitherKindHoldsTheAccountsNumberLock)
{
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "the server's lock; SQLite's write transaction takes the whole database";
    int from = 300;
    for (const Kind k : {Kind::Issued, Kind::Received}) {
        SCOPED_TRACE(k == Kind::Issued ? "issued" : "received");
        int held = -1, numbers = -1;
        const auto locks = [](const char* which, const QVariantList& values) {
            return Db::scalar(Db::main(),
                              QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted "
                                             "AND pid = pg_backend_pid() AND ") + QLatin1String(which),
                              values)
                .toInt();
        };
        const Progress progress = [&](int written, int total) {
            if (written == total) {  // before the commit, inside the store's transaction
                held = locks("objid = ? AND objsubid = 2", {kTarget.accountKey});
                // One key each, in a class of its own: its sign bit set.
                numbers = locks("objsubid = 1 AND CAST(classid AS bigint) >= 2147483648", {});
            }
            return true;
        };
        ASSERT_TRUE(store(Db::main(), numbered({from, from + 1}), k, kTarget, progress).ok);
        from += 10;
        EXPECT_EQ(held, 1);
        EXPECT_EQ(numbers, k == Kind::Received ? 2 : 0);
    }
}

// The saved batches: an add whose answer was lost and that could not be
// asked about is asked about by the next change; the member is there once,
// and its own row is no duplicate.
TEST_P(BatchStoreTest, ASavedBatchChangeWhoseCommitWentUnansweredIsStoredOnce)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    const QSqlDatabase db = Db::main();
    Db::UnsureWrite unsure;  // the window's
    QString error;
    relay->cutAfterNextCommit();
    relay->refuse(true);
    EXPECT_EQ(add(db, 1, "rent", "Zed", &error, &unsure), Added::Failed);
    EXPECT_EQ(Db::splitDetail(error).text, Db::unknownText()) << error.toStdString();
    relay->refuse(false);
    EXPECT_EQ(add(db, 1, "rent", "Zed", &error, &unsure), Added::Added) << error.toStdString();
    EXPECT_EQ(members(db, 1, "RENT"), QStringList{"Zed"});

    relay->cutAfterNextCommit();
    EXPECT_TRUE(remove(db, 1, "rent", "Zed", &error, &unsure)) << "found removed at once: " << error.toStdString();
    EXPECT_TRUE(members(db, 1, "RENT").isEmpty());
    EXPECT_EQ(relay->cuts, 2);
}

constexpr int kBatches = 20;
constexpr int kBatchRows = 20;

// Two programs store 20 batches of 20 issued cheques each on one account at
// the same moment, each numbering its batch from "the last number plus one"
// as the batch windows do, and starting again from the offered number when
// refused.
TEST_P(BatchStoreTest, TwoDesksStoringBatchesAtOnceNeverShareANumber)
{
    gCompKey = 1;
    const int acc = Db::insert(Db::main(), "tblAccount", {{"compAutokey", 1}, {"AccBank", "ACC-1"}});
    ASSERT_GT(acc, 0);
    const auto race = TestSupport::raceDesks(GetParam(), acc, "BatchDesk.*", "refused");
    ASSERT_EQ(race.stored.size(), 2 * kBatches * kBatchRows);
    TestSupport::expectEachNumberOnce(acc, race.stored, 2 * kBatches * kBatchRows);
    std::cout << "batches refused and stored again after a race: " << race.other << "\n";
}

QUILLET_ENGINES(BatchStoreTest);

// One desk of the race above.
TEST(BatchDesk, StoresItsBatches)
{
    const int acc = TestSupport::joinRace();
    if (acc == 0)
        GTEST_SKIP() << "run by TwoDesksStoringBatchesAtOnceNeverShareANumber";
    for (int b = 0; b < kBatches; ++b) {
        QString error;
        qint64 start = MainMod::getLastCno(acc, &error) + 1;
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        for (;;) {
            Rows rows;
            for (int i = 0; i < kBatchRows; ++i)
                rows << Row{QString::number(i + 1), "01-03-2024", "Desk", "10-04-2024", "", Batch::chequeNo(start + i),
                            "R", "10.00", ""};
            const Outcome o = store(Db::main(), rows, Kind::Issued, {acc, "ACC-1", 1, 1});
            if (o.ok) {
                for (int i = 0; i < kBatchRows; ++i)
                    std::cout << "stored " << start + i << "\n";
                std::cout << std::flush;
                break;
            }
            ASSERT_FALSE(o.taken.isEmpty()) << o.error.toStdString();
            ASSERT_GT(o.offered, start);
            std::cout << "refused\n";
            start = o.offered;
        }
    }
    MainMod::closeAll();
}

TEST(BatchModeRows, OneRowPerMemberTheTotalDividedByTheMembersNumbersFromTheStart)
{
    Batch::Generate g;
    g.total = "1000";
    g.count = "12";  // the hidden count box does not count
    g.start = "000200";
    g.reference = "R";
    g.bank = "HSB-001";
    g.firstDate = QDate(2024, 1, 31);
    g.interval = "1";
    g.today = QDate(2024, 3, 1);
    const Rows rows = batchRows({"B", "A", "C"}, g);
    EXPECT_EQ(columnOf(rows, Batch::Payee), (QStringList{"B", "A", "C"}));
    EXPECT_EQ(columnOf(rows, Batch::Cno), (QStringList{"000200", "000201", "000202"}));
    EXPECT_EQ(columnOf(rows, Batch::Amount), (QStringList{"333.33", "333.33", "333.34"}));
    EXPECT_EQ(columnOf(rows, Batch::ChequeDate), (QStringList{"31-01-2024", "29-02-2024", "31-03-2024"}));
    EXPECT_TRUE(batchRows({}, g).isEmpty());
}

TEST(ManualGrid, EditsFormatNumbersAndLeaveOtherTexts)
{
    const struct {
        const char *amount, *cno, *amountAfter, *cnoAfter;
        int decimals;
    } cases[] = {{"1500", "57", "1500.00", "000057", 2},
                 {"12.345", "7", "12.345", "000007", 3},
                 {"abc", "x1", "abc", "x1", 2},
                 {"", "", "", "", 2}};
    for (const auto& c : cases) {
        Row r = Batch::emptyRow();
        r[Batch::Amount] = c.amount;
        r[Batch::Cno] = c.cno;
        Manual::editEnded(r, c.decimals);
        EXPECT_EQ(r[Batch::Amount], c.amountAfter);
        EXPECT_EQ(r[Batch::Cno], c.cnoAfter);
    }
}

TEST(ManualGrid, RowCheckNeedsAmountDateAndPayee)
{
    Row good{"1", "01-03-2024", "ACME", "01-04-2024", "B", "000001", "", "10.00", ""};
    EXPECT_TRUE(Manual::checkValid({good}));
    EXPECT_TRUE(Manual::checkValid({}));
    EXPECT_FALSE(Manual::checkValid({Batch::emptyRow()}));
    for (int c : {int(Batch::Amount), int(Batch::ChequeDate), int(Batch::Payee)}) {
        Row bad = good;
        bad[c] = "";
        EXPECT_FALSE(Manual::checkValid({good, bad})) << c;
    }
}

TEST(ManualGrid, DatesStepFromTheRowBefore)
{
    Rows rows(4, Batch::emptyRow());
    Manual::setDates(rows, QDate(2025, 1, 1), 30, false);
    EXPECT_EQ(columnOf(rows, Batch::ChequeDate), (QStringList{"01-01-2025", "31-01-2025", "02-03-2025", "01-04-2025"}));
    rows.resize(3);
    Manual::setDates(rows, QDate(2024, 1, 31), 1, true);
    EXPECT_EQ(columnOf(rows, Batch::ChequeDate), (QStringList{"31-01-2024", "29-02-2024", "29-03-2024"}));
}

TEST(ManualGrid, FillPutsTheWholeAmountInEveryRowInTheAccountsDecimals)
{
    const Rows rows = Manual::fill({"A", "B"}, "000070", "R", "12.345", "HSB-001", QDate(2024, 3, 1), 3);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (Row{"1", "01-03-2024", "A", "", "HSB-001", "000070", "R", "12.345", ""}));
    EXPECT_EQ(columnOf(rows, Batch::Amount), QStringList(2, "12.345"));
    // From the starting number itself: the box holds the first free number.
    EXPECT_EQ(columnOf(rows, Batch::Cno), (QStringList{"000070", "000071"}));
}

// Runs alone (see tests/CMakeLists.txt): the server restarts while a large
// "Just Add To PDC" stores. The store keeps all its rows or none, and the
// next store, a streamed read of the register and a Save all work.
class ServerRestartStore : public BatchStoreTest {};

TEST_P(ServerRestartStore, AStoreCutByARestartKeepsNothingAndTheNextActionsWork)
{
    QUILLET_NEEDS_PG_CONTROL();
    TestSupport::PgKeptUp up;
    Rows many;
    for (int i = 0; i < 5000; ++i)
        many << Row{QString::number(i + 1), "01-03-2024", "Payee", "10-04-2024", "", QString::number(i + 1001), "R",
                    "10.00", ""};  // numbers clear of the next store's
    const auto count = [] { return Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet").toInt(); };
    // The restart comes while the rows go to the server: once some are sent.
    bool restarted = false;
    const Outcome cut = store(Db::main(), many, Kind::Issued, kTarget, [&](int written, int) {
        if (written >= 1000 && !restarted)
            restarted = TestSupport::pgCtl("-w -m fast restart");
        return true;
    });
    ASSERT_TRUE(restarted);
    EXPECT_FALSE(cut.ok) << "the store went on past the restart";
    EXPECT_FALSE(cut.error.isEmpty());
    EXPECT_EQ(count(), 0);
    const int before = count();

    const Outcome next = store(Db::main(), threeRows(), Kind::Issued, kTarget);
    EXPECT_TRUE(next.ok) << next.error.toStdString();
    Db::Stream read(Db::main(), "SELECT cno FROM tblChequeDet WHERE AccAutokey = ? ORDER BY CAutokey", {7});
    int rows = 0;
    while (read.next())
        ++rows;
    EXPECT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(rows, before + 3);
    PreparedCheque::Cheque saved;
    saved.accKey = 7;
    saved.compKey = 1;
    saved.party = "After";
    saved.cno = 999;
    QString error;
    EXPECT_EQ(PreparedCheque::save(Db::main(), saved, &error).outcome, NumberedCheque::Outcome::Stored)
        << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerRestartStore, ::testing::Values(TestSupport::Engine::PostgreSQL),
                         [](const auto& info) { return std::string(TestSupport::engineName(info.param)); });

}  // namespace
