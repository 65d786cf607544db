// Voucher numbers, storing a voucher with its bill lines, deleting it, and
// the sub-unit divisor of the cheque's account.

#include "Relay.h"
#include "VoucherDb.h"
#include "data/unsure/UnsureTexts.h"
#include "runtime/ErrorDetail.h"
#include "vouchers/VoucherRecords.h"

using namespace VoucherRecords;

// The helpers build a voucher with fixed fields and read back company 1's stored lines.
class VoucherRecordsTest : public VoucherDb {
protected:
    // The cheque date, 15 March, comes one day before the voucher date, so a swap of the two would
    // show.
    static Voucher voucher(const QString& no = QStringLiteral("00001"), const QString& amount = QStringLiteral("100"))
    {
        Voucher v;
        v.number = no;
        v.bank = QStringLiteral("HSBC");
        v.chequeNo = QStringLiteral("000123");
        v.amount = amount;
        v.party = QStringLiteral("ALPHA");
        v.being = QStringLiteral("RENT");
        v.chequeDate = QDate(2024, 3, 15);
        v.voucherDate = QDate(2024, 3, 16);
        return v;
    }
    // Each read is for company 1, and any error text fails the calling test.
    static QList<Line> stored(Kind k, int cheque, const QString& divisor = QStringLiteral("100"))
    {
        QString error;
        const QList<Line> l = lines(Db::main(), k, 1, cheque, divisor, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return l;
    }
};

// The next number is the highest stored value for that company and kind, plus one. It is padded to
// five digits: 00003 and 00002 give 00004. Company 2's 00010 and the receipt's 00007 do not affect
// company 1's payments.
TEST_P(VoucherRecordsTest, NumbersFollowTheCompanysHighestValuePerKind)
{
    const QString pv = QStringLiteral("tblPV"), rv = QStringLiteral("tblRV");
    const QString pvno = QStringLiteral("pvno"), rvno = QStringLiteral("rvno");
    EXPECT_EQ(nextNumber(Db::main(), Kind::Payment, 1), "00001");
    addNumber(pv, pvno, 1, QStringLiteral("00003"));
    addNumber(pv, pvno, 1, QStringLiteral("00002"));
    addNumber(pv, pvno, 2, QStringLiteral("00010"));
    addNumber(rv, rvno, 1, QStringLiteral("00007"));
    EXPECT_EQ(nextNumber(Db::main(), Kind::Payment, 1), "00004");
    EXPECT_EQ(nextNumber(Db::main(), Kind::Receipt, 1), "00008");
    EXPECT_EQ(nextNumber(Db::main(), Kind::Receipt, 2), "00001");
    // By value, not text order; a text without a leading number counts 0.
    addNumber(pv, pvno, 3, QStringLiteral("99999"));
    addNumber(pv, pvno, 3, QStringLiteral("100000"));
    // 100000 is above 99999 by value, though lower by text, so the next is 100001 at six digits.
    EXPECT_EQ(nextNumber(Db::main(), Kind::Payment, 3), "100001");
    addNumber(pv, pvno, 4, QStringLiteral("X12"));
    EXPECT_EQ(nextNumber(Db::main(), Kind::Payment, 4), "00001");
}

TEST_P(VoucherRecordsTest, ADuplicateNumberOfTheSameKindAndCompanyIsRefused)
{
    const int acc = addAccount(1, "100");
    const int a = addCheque(1, acc, 100), b = addCheque(1, acc, 200);
    ASSERT_EQ(save(Db::main(), Kind::Payment, 1, a, voucher("00004"), {}, "100").result, Result::Saved);
    // "4" and "00004" are the same number by value, so another cheque's payment cannot take it.
    EXPECT_EQ(save(Db::main(), Kind::Payment, 1, b, voucher("4"), {}, "100").result, Result::Duplicate);
    // The voucher itself may keep its number; the other kind has its own.
    EXPECT_EQ(save(Db::main(), Kind::Payment, 1, a, voucher("00004"), {}, "100").result, Result::Saved);
    EXPECT_EQ(save(Db::main(), Kind::Receipt, 1, b, voucher("00004"), {}, "100").result, Result::Saved);
    // The re-save on cheque a rewrote its row, so there is still one payment row.
    EXPECT_EQ(count("SELECT count(*) FROM tblPV"), 1);
}

// Blank lines (no text, an amount blank or 0) are kept by neither kind.
TEST_P(VoucherRecordsTest, PaymentKeepsEveryLineReceiptOnlyThoseWithAnAmount)
{
    const int acc = addAccount(1, "100");
    const int c = addCheque(1, acc, 100, 100);
    // The lines stored are the first, the third and the last. The third has no numeric amount and
    // is stored as 0.00. The fourth has only a space and 0.000, so it counts as blank. The last is
    // kept because of its description "Free".
    const QList<Line> grid{{"B1", "01-03-2024", "Paper", "100"}, {},         {"B3", "", "Ink", "abc"},
                           {"", "", " ", "0.000"},               {"", "", "Free", "0"}};
    ASSERT_EQ(save(Db::main(), Kind::Payment, 1, c, voucher(), grid, "100").result, Result::Saved);
    EXPECT_EQ(stored(Kind::Payment, c), (QList<Line>{{"B1", "01-03-2024", "Paper", "100.00"},
                                                     {"B3", "", "Ink", "0.00"},
                                                     {"", "", "Free", "0.00"}}));
    // Saving again leaves exactly the grid's lines.
    ASSERT_EQ(save(Db::main(), Kind::Payment, 1, c, voucher(), grid.mid(0, 1), "100").result, Result::Saved);
    EXPECT_EQ(stored(Kind::Payment, c).size(), 1);

    // A receipt drops R2 for its empty amount and drops the all-blank zero line.
    const QList<Line> receipt{{"R1", "", "", "12.5"}, {"R2", "", "no amount", ""}, {"", "", "", "0"}};
    ASSERT_EQ(save(Db::main(), Kind::Receipt, 1, c, voucher(), receipt, "100").result, Result::Saved);
    EXPECT_EQ(stored(Kind::Receipt, c), (QList<Line>{{"R1", "", "", "12.50"}}));
    // A receipt line or amount that is no number stores nothing and is named.
    const Outcome bad = save(Db::main(), Kind::Receipt, 1, c, voucher(), {{"R1", "", "", "5"}, {"R2", "", "", "abc"}}, "100");
    EXPECT_EQ(bad.result, Result::BadAmount);
    EXPECT_EQ(bad.detail, "abc");
    EXPECT_EQ(bad.line, 2);
    const Outcome badAmount = save(Db::main(), Kind::Receipt, 1, c, voucher("00001", "x1"), {}, "100");
    EXPECT_EQ(badAmount.result, Result::BadAmount);
    EXPECT_EQ(badAmount.line, 0);
    // Neither refused save changed the stored receipt line.
    EXPECT_EQ(stored(Kind::Receipt, c), (QList<Line>{{"R1", "", "", "12.50"}}));
}

// "1,234.567" over divisor 100 is stored as 1234.57, dropping the comma. "1234.567" over 1000
// keeps all three decimals.
TEST_P(VoucherRecordsTest, ARewriteChangesColumnsOneToNineAndTheAmountKeepsTheAccountsDecimals)
{
    const int two = addCheque(1, addAccount(1, "100"), 1234.567);
    const int three = addCheque(1, addAccount(1, "1000"), 1234.567);
    ASSERT_EQ(save(Db::main(), Kind::Payment, 1, two, voucher("00001", "1,234.567"), {}, "100").result, Result::Saved);
    ASSERT_EQ(save(Db::main(), Kind::Payment, 1, three, voucher("00002", "1234.567"), {}, "1000").result,
              Result::Saved);
    EXPECT_EQ(find(Db::main(), Kind::Payment, 1, two)->amount, "1234.57");
    EXPECT_EQ(find(Db::main(), Kind::Payment, 1, three)->amount, "1234.567");

    // count returns the query's single value, here the row's key rather than a count.
    const int key = count("SELECT pvAutokey FROM tblPV WHERE chkAutokey = ?", {two});
    Voucher v = voucher("00009", "5");
    v.party = QStringLiteral("BETA");
    v.description = QStringLiteral("changed");
    v.voucherDate = QDate(2024, 4, 1);
    ASSERT_EQ(save(Db::main(), Kind::Payment, 1, two, v, {}, "100").result, Result::Saved);
    const auto back = find(Db::main(), Kind::Payment, 1, two);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->number, "00009");
    EXPECT_EQ(back->party, "BETA");
    EXPECT_EQ(back->description, "changed");
    EXPECT_EQ(back->amount, "5.00");
    EXPECT_EQ(back->chequeDate, QDate(2024, 3, 15));
    EXPECT_EQ(back->voucherDate, QDate(2024, 4, 1));
    EXPECT_EQ(count("SELECT count(*) FROM tblPV WHERE pvAutokey = ? AND chkAutokey = ? AND compAutokey = 1",
                    {key, two}),
              1);
    // The rewrite kept its key, cheque and company, and added no row.
    EXPECT_EQ(count("SELECT count(*) FROM tblPV"), 2);
}

TEST_P(VoucherRecordsTest, AFailingLineLeavesTheVoucherAndItsOldLinesAsTheyWere)
{
    const int c = addCheque(1, addAccount(1, "100"), 100);
    const QList<Line> old{{"B1", "", "", "1"}, {"B2", "", "", "2"}};
    ASSERT_EQ(save(Db::main(), Kind::Payment, 1, c, voucher("00001"), old, "100").result, Result::Saved);
    // The 51-character bill number makes the second line fail after the first line was handled.
    const QList<Line> broken{{"N1", "", "", "5"}, {QString(51, QLatin1Char('x')), "", "", "6"}};
    const Outcome o = save(Db::main(), Kind::Payment, 1, c, voucher("00005"), broken, "100");
    EXPECT_EQ(o.result, Result::Failed);
    EXPECT_EQ(o.line, 2);
    EXPECT_FALSE(o.detail.isEmpty());
    // The whole save is undone: the number stays 00001 and the old two lines remain.
    EXPECT_EQ(find(Db::main(), Kind::Payment, 1, c)->number, "00001");
    EXPECT_EQ(stored(Kind::Payment, c), (QList<Line>{{"B1", "", "", "1.00"}, {"B2", "", "", "2.00"}}));
}

TEST_P(VoucherRecordsTest, DeleteRemovesTheRowAndLeavesTheLines)
{
    const int c = addCheque(1, addAccount(1, "100"), 100);
    ASSERT_EQ(save(Db::main(), Kind::Payment, 1, c, voucher(), {{"B1", "", "", "1"}}, "100").result, Result::Saved);
    // Deleting removes the voucher row, but its bill lines stay in place.
    EXPECT_EQ(remove(Db::main(), Kind::Payment, 1, c), Result::Deleted);
    EXPECT_FALSE(find(Db::main(), Kind::Payment, 1, c));
    EXPECT_EQ(stored(Kind::Payment, c).size(), 1);
    // A second delete finds nothing to remove.
    EXPECT_EQ(remove(Db::main(), Kind::Payment, 1, c), Result::NotFound);
}

TEST_P(VoucherRecordsTest, AnotherCompanysChequeIsNeitherFoundNorWritten)
{
    const int acc = addAccount(2, "1000");
    const int c = addCheque(2, acc, 100);
    ASSERT_TRUE(save(Db::main(), Kind::Payment, 2, c, voucher(), {{"B1", "", "", "1"}}, "100").result ==
                Result::Saved);
    EXPECT_FALSE(cheque(Db::main(), 1, c));
    EXPECT_FALSE(find(Db::main(), Kind::Payment, 1, c));
    EXPECT_TRUE(stored(Kind::Payment, c).isEmpty());
    // Company 2's cheque, seen from company 1, gives the default "100", not its account's "1000".
    EXPECT_EQ(subUnit(Db::main(), 1, c), "100");
    EXPECT_EQ(save(Db::main(), Kind::Payment, 1, c, voucher("00007"), {}, "100").result, Result::NotFound);
    EXPECT_EQ(remove(Db::main(), Kind::Payment, 1, c), Result::NotFound);
    // Company 2's own voucher and line are untouched by company 1's refused calls.
    EXPECT_EQ(find(Db::main(), Kind::Payment, 2, c)->number, "00001");
    EXPECT_EQ(lines(Db::main(), Kind::Payment, 2, c, "100").size(), 1);
}

TEST_P(VoucherRecordsTest, TheDivisorIsTheChequesOwnAccountsBeforeAnyVoucherIsStored)
{
    EXPECT_EQ(subUnit(Db::main(), 1, addCheque(1, addAccount(1, "1000"), 1)), "1000");
    EXPECT_EQ(subUnit(Db::main(), 1, addCheque(1, addAccount(1, "100"), 1)), "100");
    // An account with an empty sub-unit gives "100".
    EXPECT_EQ(subUnit(Db::main(), 1, addCheque(1, addAccount(1, ""), 1)), "100");
}

// The answer to a voucher's commit is lost and the server cannot be asked
// at once: the save says so and the window keeps it; its next save asks
// first, and the voucher and its lines are there once.
TEST_P(VoucherRecordsTest, ASaveWhoseCommitWentUnansweredIsAskedAboutBeforeTheNext)
{
    QUILLET_SERVER_ONLY();
    const int c = addCheque(1, addAccount(1, "100"), 100, 100);
    const QList<Line> grid{{"B1", "", "Paper", "100"}};
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    for (const Kind k : {Kind::Payment, Kind::Receipt}) {
        SCOPED_TRACE(tables(k).voucher.toStdString());
        // The same UnsureWrite carries across both saves, as a window keeps it.
        Db::UnsureWrite unsure;  // the window's
        // The link is cut after the commit and the reconnect is refused, so the outcome cannot be
        // asked. The save reports the unknown text and keeps it pending.
        relay->cutAfterNextCommit();
        relay->refuse(true);
        const Outcome cut = save(Db::main(), k, 1, c, voucher(), grid, "100", &unsure);
        EXPECT_EQ(cut.result, Result::Failed);
        EXPECT_EQ(Db::splitDetail(cut.detail).text, Db::unknownText()) << cut.detail.toStdString();
        EXPECT_TRUE(unsure.pending());
        relay->refuse(false);
        // Once the server answers again, the save first settles the pending write, then saves.
        // This leaves one voucher row and one line.
        EXPECT_EQ(save(Db::main(), k, 1, c, voucher(), grid, "100", &unsure).result, Result::Saved);
        EXPECT_FALSE(unsure.pending());
        EXPECT_EQ(count("SELECT count(*) FROM " + tables(k).voucher), 1);
        EXPECT_EQ(stored(k, c).size(), 1);

        // Cut before the server had it: not stored, said so; saved again.
        relay->cutBeforeNextCommit();
        const Outcome lost = save(Db::main(), k, 1, c, voucher("00002"), grid, "100", &unsure);
        EXPECT_EQ(lost.result, Result::Failed);
        EXPECT_EQ(Db::splitDetail(lost.detail).text, Db::notStoredText()) << lost.detail.toStdString();
        EXPECT_EQ(find(Db::main(), k, 1, c)->number, "00001");
        EXPECT_EQ(save(Db::main(), k, 1, c, voucher("00002"), grid, "100", &unsure).result, Result::Saved);
        EXPECT_EQ(find(Db::main(), k, 1, c)->number, "00002");
    }
    // Each kind makes two cuts, one after a commit and one before, for four in all.
    EXPECT_EQ(relay->cuts, 4);
}

QUILLET_ENGINES(VoucherRecordsTest);
