// The cheque-with-voucher rules: the cheque, its voucher and its bill lines
// stored together, refused as a whole, rewritten and loaded back.

#include "Relay.h"
#include "VoucherDb.h"
#include "data/unsure/UnsureTexts.h"
#include "runtime/ErrorDetail.h"
#include "vouchers/ChequeVoucher.h"
#include "words/conWords.h"

using namespace ChequeVoucher;
using VoucherRecords::Line;

// One company-1 account with divisor "100", an entry builder, a single-row reader and a combined
// count of the three tables a save writes.
class ChequeVoucherTest : public VoucherDb {
protected:
    void SetUp() override
    {
        VoucherDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        acc = addAccount(1, "100");  // "HSB-1"
    }
    static Entry entry()
    {
        Entry e;
        e.voucherNo = QStringLiteral("00001");
        e.voucherDate = QDate(2025, 3, 6);
        e.chequeNo = QStringLiteral("000058");
        e.chequeDate = QDate(2025, 3, 7);
        e.bank = QStringLiteral("hsb-1");
        e.payee = QStringLiteral("ALPHA");
        e.being = QStringLiteral("RENT MARCH");
        // The third line is empty on purpose; the amount is the lines' total at "0.00": 100 + 25.5
        // gives "125.50".
        e.lines = {{"B1", "05-03-2025", "Rent", "100"}, {"B2", "", "Fee", "25.5"}, {}};
        e.amount = total(e.lines, QStringLiteral("0.00"));
        return e;
    }
    // Binds the one key, and returns every column of the first row, or an empty list when the
    // query fails or finds no row.
    static QVariantList row(const QString& sql, int key)
    {
        const Db::Snapshot rs = Db::Snapshot::open(Db::main(), sql, {key});
        EXPECT_TRUE(rs.ok()) << rs.error().toStdString();
        QVariantList out;
        if (rs.ok() && !rs.isEmpty())
            for (int i = 0; i < rs.columnCount(); ++i)
                out << rs.value(i);
        return out;
    }
    int rows() const
    {
        // Packs the counts as cheques×100 + vouchers×10 + lines, so one cheque, one voucher and
        // two lines read 112; this holds only while each count stays below 10.
        return count("SELECT count(*) FROM tblChequeDet") * 100 + count("SELECT count(*) FROM tblPV") * 10 +
               count("SELECT count(*) FROM tblPVDet");
    }
    int acc = 0;
};

TEST_P(ChequeVoucherTest, AFirstSaveStoresChequeVoucherAndEveryLine)
{
    // Company 1, user key 7, user type "Admin" and key 0, which makes a new cheque.
    const Outcome o = save(Db::main(), 1, 7, QStringLiteral("Admin"), 0, entry());
    ASSERT_EQ(o.result, Result::Saved) << o.detail.toStdString();
    const QVariantList c = row(QStringLiteral("SELECT AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref,"
                                              " cno, userAutokey, amtRec, status, sec, towords"
                                              " FROM tblChequeDet WHERE CAutokey = ?"),
                               o.key);
    ASSERT_EQ(c.size(), 14);
    EXPECT_EQ(c[0].toInt(), acc);
    EXPECT_EQ(c[1].toInt(), 1);
    EXPECT_EQ(c[2].toString(), "ALPHA");
    // odate is the day of the save, not the entry's voucher date.
    EXPECT_EQ(c[3].toDate(), QDate::currentDate());
    EXPECT_EQ(c[4].toDate(), QDate(2025, 3, 7));
    EXPECT_DOUBLE_EQ(c[5].toDouble(), 125.5);
    EXPECT_EQ(c[6].toString(), "hsb-1");
    EXPECT_EQ(c[7].toString(), "RENT MARCH");
    EXPECT_EQ(c[8].toInt(), 58);
    EXPECT_EQ(c[9].toInt(), 7);
    EXPECT_DOUBLE_EQ(c[10].toDouble(), 0);
    EXPECT_EQ(c[11].toString(), "Prepared");
    EXPECT_EQ(c[12].toString(), "0");
    EXPECT_TRUE(c[13].toString().isEmpty());

    const QVariantList v = row(QStringLiteral("SELECT pvno, bank, descr, cno, amt, party, ref, cdate, vdate,"
                                              " compAutokey FROM tblPV WHERE chkAutokey = ?"),
                               o.key);
    ASSERT_EQ(v.size(), 10);
    EXPECT_EQ(v[0].toString(), "00001");
    EXPECT_EQ(v[1].toString(), "hsb-1");
    EXPECT_EQ(v[2].toString(), "RENT MARCH");
    // The voucher's amount is stored as three-decimal text, even though the entry carries
    // "125.50".
    EXPECT_EQ(v[4].toString(), "125.500");
    EXPECT_EQ(v[6].toString(), "RENT MARCH");
    EXPECT_EQ(v[8].toDate(), QDate(2025, 3, 6));
    EXPECT_EQ(v[9].toInt(), 1);
    // Read back at "1000", the line amounts show three decimals, and only the two filled lines
    // exist.
    EXPECT_EQ(VoucherRecords::lines(Db::main(), VoucherRecords::Kind::Payment, 1, o.key, "1000"),
              (QList<Line>{{"B1", "05-03-2025", "Rent", "100.000"}, {"B2", "", "Fee", "25.500"}}))
        << "the blank third line is not kept";

    // A second save rewrites the same rows; the loaded entry shows them back.
    Entry again = entry();
    // Keeps only the first line, so the amount becomes 100.
    again.lines = again.lines.mid(0, 1);
    again.amount = QStringLiteral("100.00");
    ASSERT_EQ(save(Db::main(), 1, 7, QStringLiteral("Admin"), o.key, again).result, Result::Saved);
    // 111 means one cheque, one voucher and one line: the rewrite replaces the two lines rather
    // than adding to them.
    EXPECT_EQ(rows(), 111);
    EXPECT_EQ(row(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), o.key).value(0), "Prepared");
    const auto loaded = load(Db::main(), 1, o.key);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->amount, "100.000");
    EXPECT_EQ(loaded->chequeNo, "000058");
    EXPECT_EQ(loaded->voucherNo, "00001");
    EXPECT_EQ(loaded->lines.size(), 1);
}

TEST_P(ChequeVoucherTest, RefusalsAndFailuresStoreNothing)
{
    struct Case {
        const char* name;
        std::function<void(Entry&)> change;
        Result result;
    };
    // Each case changes a fresh entry. Zero rows afterwards shows that neither a refusal nor a
    // failed line leaves the cheque or its voucher behind.
    const std::vector<Case> cases{
        {"no payee", [](Entry& e) { e.payee = "  "; }, Result::NoBankOrPayee},
        {"no bank", [](Entry& e) { e.bank.clear(); }, Result::NoBankOrPayee},
        {"no voucher number", [](Entry& e) { e.voucherNo = " "; }, Result::NoVoucherNo},
        {"unknown bank", [](Entry& e) { e.bank = "NOT AN ACCOUNT"; }, Result::UnknownBank},
        {"bill amount no number", [](Entry& e) { e.lines[1].amount = "abc"; }, Result::BadBillAmount},
        {"a line that cannot be stored", [](Entry& e) { e.lines[2].billNo = QString(51, 'x'); }, Result::Failed},
    };
    for (const Case& c : cases) {
        Entry e = entry();
        c.change(e);
        EXPECT_EQ(save(Db::main(), 1, 7, QStringLiteral("Admin"), 0, e).result, c.result) << c.name;
        EXPECT_EQ(rows(), 0) << c.name;
    }
    // An account of another company is no account here.
    const int other = addAccount(2, "100");  // "HSB-2"
    Entry e = entry();
    e.bank = QStringLiteral("HSB-2");
    // "HSB-2" belongs to company 2, so a company-1 save does not find it.
    EXPECT_EQ(save(Db::main(), 1, 7, QStringLiteral("Admin"), 0, e).result, Result::UnknownBank);
    EXPECT_GT(other, 0);

    // A cheque number the account has recorded stores nothing, and offers
    // the next free one; kept knowingly, the duplicate voucher number rolls
    // the new cheque back too.
    ASSERT_EQ(save(Db::main(), 1, 7, QStringLiteral("Admin"), 0, entry()).result, Result::Saved);
    // The same entry again reuses cheque 58 on the account; the save is refused, 59 is offered,
    // and the 112 rows of the first save stay.
    const Outcome taken = save(Db::main(), 1, 7, QStringLiteral("Admin"), 0, entry());
    EXPECT_EQ(taken.result, Result::NumberTaken);
    EXPECT_EQ(taken.offered, 59);
    EXPECT_EQ(rows(), 112);
    // The final true keeps the taken number; the repeated voucher number "00001" then refuses the
    // save, and the cheque goes too.
    EXPECT_EQ(save(Db::main(), 1, 7, QStringLiteral("Admin"), 0, entry(), true).result, Result::Duplicate);
    EXPECT_EQ(rows(), 112);
}

TEST_P(ChequeVoucherTest, RewritesKeepStatusAndRefuseUsersAndOtherCompanies)
{
    const int key = save(Db::main(), 1, 7, QStringLiteral("Admin"), 0, entry()).key;
    ASSERT_GT(key, 0);
    Entry changed = entry();
    changed.payee = QStringLiteral("BETA");
    changed.lines[1].amount = QStringLiteral("abc");  // a rewrite stores it as 0
    // User key 8 as "User" may not rewrite, and the stored payee stays "ALPHA".
    EXPECT_EQ(save(Db::main(), 1, 8, QStringLiteral("User"), key, changed).result, Result::Denied);
    EXPECT_EQ(row(QStringLiteral("SELECT party FROM tblChequeDet WHERE CAutokey = ?"), key).value(0), "ALPHA");
    // Company 2 cannot find company 1's cheque by its key.
    EXPECT_EQ(save(Db::main(), 2, 7, QStringLiteral("Admin"), key, changed).result, Result::NotFound);

    // Marks the cheque printed directly, so the next check shows that a rewrite keeps the status
    // instead of resetting it to "Prepared".
    ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("UPDATE tblChequeDet SET status = 'Printed' WHERE CAutokey = ?"),
                         {key}));
    ASSERT_EQ(save(Db::main(), 1, 7, QStringLiteral("Admin"), key, changed).result, Result::Saved);
    EXPECT_EQ(row(QStringLiteral("SELECT status, party FROM tblChequeDet WHERE CAutokey = ?"), key),
              (QVariantList{"Printed", "BETA"}));
    // The "abc" that a first save refuses is stored on a rewrite as 0, read back as "0.000".
    EXPECT_EQ(VoucherRecords::lines(Db::main(), VoucherRecords::Kind::Payment, 1, key, "1000").at(1).amount, "0.000");
    EXPECT_FALSE(load(Db::main(), 2, key));
}

TEST_P(ChequeVoucherTest, ChequeNumbersFollowTheAccountAndTotalsReadWholeAmounts)
{
    // nextChequeNo takes no company argument, so the global company key is set first.
    gCompKey = 1;
    EXPECT_EQ(nextChequeNo(QStringLiteral("HSB-1")), "000001");
    Entry e = entry();
    e.chequeNo = QStringLiteral("57");
    ASSERT_EQ(save(Db::main(), 1, 7, QStringLiteral("Admin"), 0, e).result, Result::Saved);
    // After 57 is stored the next number is 58, padded to six digits; the lower-case name still
    // finds the account.
    EXPECT_EQ(nextChequeNo(QStringLiteral("hsb-1")), "000058");
    EXPECT_EQ(nextChequeNo(QStringLiteral("NONE")), "000001");
    // A read that fails gives no number, never 000001, and says why.
    ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblChequeDet RENAME TO tblChequeAway"));
    QString why;
    EXPECT_EQ(nextChequeNo(QStringLiteral("HSB-1"), &why), "");
    EXPECT_FALSE(why.isEmpty());
    ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblChequeAway RENAME TO tblChequeDet"));

    // Divisor "1000" gives three decimals; an empty divisor falls back to two.
    EXPECT_EQ(amountFormat("1000"), "0.000");
    EXPECT_EQ(amountFormat(""), "0.00");
    const QList<Line> lines{{"", "", "", "1,500.00"}, {"", "", "", "abc"}, {"", "", "", "2.5"}, {}};
    // "1,500.00" reads as 1500, while "abc" and the empty line count as 0: 1500 + 2.5 = 1502.5 at
    // either format.
    EXPECT_EQ(total(lines, "0.00"), "1502.50");
    EXPECT_EQ(total(lines, "0.000"), "1502.500");
}

TEST_P(ChequeVoucherTest, LoadingAChequeWithoutVoucherTakesTheChequesValues)
{
    // A cheque with no voucher row: the loaded entry takes its number, amount and account name,
    // and has no lines.
    const int c = addCheque(1, acc, 1500);
    const auto e = load(Db::main(), 1, c);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->chequeNo, "000123");
    EXPECT_EQ(e->amount, "1500.000");
    EXPECT_EQ(e->bank, "HSB-1");
    EXPECT_EQ(e->voucherNo, "00001");
    EXPECT_TRUE(e->lines.isEmpty());
    // A key with no cheque gives an empty result.
    EXPECT_FALSE(load(Db::main(), 1, c + 100));
}

// The answer to a new cheque's commit is lost and the server cannot be
// asked at once: the save says so and the window keeps it; its next save
// asks first and goes on with the key stored, never asking about the
// cheque's own number: one cheque, one voucher, its lines once.
TEST_P(ChequeVoucherTest, ASaveWhoseCommitWentUnansweredIsStoredOnce)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    // Shared by every saveAsking below, as one window's would be.
    Db::UnsureWrite unsure;  // the window's
    int asked = 0;
    // Counts the calls and answers nothing; every check below expects it is never called.
    const NumberedCheque::Ask ask = [&](qint64, qint64) -> std::optional<bool> {
        ++asked;
        return std::nullopt;
    };
    Entry e = entry();
    relay->cutAfterNextCommit();
    relay->refuse(true);
    // Cut after the commit with reconnection refused, the save cannot learn the outcome and
    // reports it as unknown.
    const Outcome cut = saveAsking(Db::main(), 1, 7, QStringLiteral("Admin"), 0, e, ask, &unsure);
    EXPECT_EQ(cut.result, Result::Failed);
    EXPECT_EQ(Db::splitDetail(cut.detail).text, Db::unknownText()) << cut.detail.toStdString();
    relay->refuse(false);
    // The same UnsureWrite lets this save find the first write stored: it saves without asking,
    // and the row count still shows a single cheque.
    const Outcome again = saveAsking(Db::main(), 1, 7, QStringLiteral("Admin"), 0, e, ask, &unsure);
    ASSERT_EQ(again.result, Result::Saved) << again.detail.toStdString();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(rows(), 112) << "one cheque, its voucher and its two lines";
    EXPECT_EQ(row(QStringLiteral("SELECT cno FROM tblChequeDet WHERE CAutokey = ?"), again.key).value(0).toInt(), 58);

    // Cut before the server had it: not stored, said so; saved again.
    e.chequeNo = QStringLiteral("000059");
    e.voucherNo = QStringLiteral("00002");
    // Cut before the commit this time: reported as not stored, rows stay 112, and a plain retry
    // then brings them to 224.
    relay->cutBeforeNextCommit();
    const Outcome lost = saveAsking(Db::main(), 1, 7, QStringLiteral("Admin"), 0, e, ask, &unsure);
    EXPECT_EQ(lost.result, Result::Failed);
    EXPECT_EQ(Db::splitDetail(lost.detail).text, Db::notStoredText()) << lost.detail.toStdString();
    EXPECT_EQ(rows(), 112);
    EXPECT_EQ(saveAsking(Db::main(), 1, 7, QStringLiteral("Admin"), 0, e, ask, &unsure).result, Result::Saved);
    EXPECT_EQ(rows(), 224);
    EXPECT_EQ(asked, 0);
}

QUILLET_ENGINES(ChequeVoucherTest);

TEST(ChequeVoucherPaste, SpreadsheetLinesBecomeBillLines)
{
    // A fixed day stands in for pasted dates that cannot be read.
    const QDate today(2025, 3, 9);
    // "foo" becomes the given day 09-03-2025, and the amounts gain three decimals.
    EXPECT_EQ(pasteLines("B1\t05-03-2025\tRent\t100\r\nB2\tfoo\tFee\t25.5\r\n", today),
              (QList<Line>{{"B1", "05-03-2025", "Rent", "100.000"}, {"B2", "09-03-2025", "Fee", "25.500"}}));
    // LF alone ends a line too; the piece after the last line end is not read.
    EXPECT_EQ(pasteLines("B1\t\t\tabc\nB2\t1-1-2025\tx\t1,500.00", today),
              (QList<Line>{{"B1", "09-03-2025", "", "abc"}}));
    // A single field fills only the bill number.
    EXPECT_EQ(pasteLines("B1\n", today), (QList<Line>{{"B1", "", "", ""}}));
    // An empty paste still gives one empty line.
    EXPECT_EQ(pasteLines("", today), QList<Line>{Line{}});
    EXPECT_EQ(total(pasteLines("A\t\t\t1,500.00\n", today), "0.00"), "1500.00");
}

TEST(ChequeVoucherPrint, FiguresWordsAndTemplateValues)
{
    // Figures and the words' fraction at the account's decimals.
    const struct {
        const char* amount;
        const char* divisor;
        const char* figures;
        const char* words;
    } cases[] = {
        {"5", "100", "5.00", " Five  00/100 Only"},
        {"12345.5", "100", "12,345.50", " Twelve Thousand Three Hundred Forty Five  50/100 Only"},
        {"999.99", "100", "999.99", " Nine Hundred Ninety Nine  99/100 Only"},
        {"999.995", "100", "1,000.00", " One Thousand  00/100 Only"},
        {"1234.567", "100", "1,234.57", " One Thousand Two Hundred Thirty Four  57/100 Only"},
        {"-1234.5", "100", "-1234.50", " One Thousand Two Hundred Thirty Four  50/100 Only"},
        {"300.625", "1000", "300.625", " Three Hundred  625/1000 Only"},
        {"999.9995", "1000", "1,000.000", " One Thousand  000/1000 Only"},
        {"1234.5", "1000", "1,234.500", " One Thousand Two Hundred Thirty Four  500/1000 Only"},
        {"0.005", "1000", "0.005", " Zero  005/1000 Only"},
        {"0.00", "", "0.00", " Zero  00/100 Only"},
    };
    // Figures group thousands except for the negative case; the words' fraction is written as
    // digits over the divisor. "999.995" at 100 rounds to 1,000.00 and the words follow the
    // rounded amount; an empty divisor is read as 100.
    for (const auto& c : cases) {
        EXPECT_EQ(voucherFigures(c.amount, c.divisor), c.figures) << c.amount << " / " << c.divisor;
        EXPECT_EQ(voucherWords("E", c.amount, c.divisor), c.words) << c.amount << " / " << c.divisor;
    }
    // Style "A" gives conWords' Indian words, with no "/100" fraction.
    EXPECT_EQ(voucherWords("A", "101", "100"),
              conWords::getIndianWords(*Runtime::Currency::fromText(u"101")).text);
    EXPECT_FALSE(voucherWords("A", "101", "100").contains("/100"));

    // The values are the key, "E", the amount rounded half to even (2.5 → 2, 3.5 → 4) and the flag
    // as 0 or 1.
    EXPECT_EQ(templateValues(40000, "2.5", false), (QVariantList{40000, "E", 2.0, 0}));
    EXPECT_EQ(templateValues(1, "3.5", true), (QVariantList{1, "E", 4.0, 1}));
    // 0.50 rounds down to 0, and 1234.50 to 1234 below.
    EXPECT_EQ(templateValues(1, "0.50", false).at(2).toDouble(), 0.0);
    EXPECT_EQ(templateValues(1, "1234.50", false).at(2).toDouble(), 1234.0);
}
