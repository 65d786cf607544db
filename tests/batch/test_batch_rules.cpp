// The batch rules on their own: generation and its instalment arithmetic,
// the input boxes, validity, editing, renumbering and the paste.

#include <gtest/gtest.h>

#include "../workspace/EntryFixture.h"
#include "BatchColumns.h"
#include "batch/BatchRules.h"
#include "runtime/Numbers.h"

using namespace Batch;

namespace {

// The fixed day that every Generate and paste here takes as today; it comes back in the Entered
// column as 01-03-2024, day first.
const QDate kToday(2024, 3, 1);

// Fixes everything but total, count and decimals: start 000050, first date 31-08-2024, interval 2.
// The cases therefore differ only in the instalment arithmetic.
Generate sample(const QString& total, const QString& count, int decimals = 2)
{
    Generate g;
    g.payee = "ACME";
    g.total = total;
    g.count = count;
    g.start = "000050";
    g.reference = "R1";
    g.bank = "HSB-001";
    g.firstDate = QDate(2024, 8, 31);
    g.interval = "2";
    g.today = kToday;
    g.decimals = decimals;
    return g;
}

// Each case is traced by the loop below. 10000.00 over 12 at two places gives eleven shares of
// 833.33, which sum to 9166.63, so the last row is 10000.00 - 9166.63 = 833.37. 1000 over 6 gives
// five shares of 166.67, which sum to 833.35, so the last row is 166.65. With 100.005 at two
// places, the total is read as 100.01 first, then split into 33.34, 33.34 and 33.33. For 0.06 over
// 12, eleven shares of 0.01 would leave -0.05, so the case expects shares of 0.00 and the whole
// 0.06 on the last row.
TEST(BatchGenerate, TheLastRowTakesTheRemainderSoTheRowsAddUpToTheTotal)
{
    const struct {
        const char* total;
        const char* count;
        int decimals;
        const char* share;  // every row but the last
        const char* last;
    } cases[] = {
        {"10000.00", "12", 2, "833.33", "833.37"},  {"10000.00", "12", 3, "833.333", "833.337"},
        {"100.00", "3", 2, "33.33", "33.34"},       {"100.00", "3", 3, "33.333", "33.334"},
        {"1000.000", "7", 2, "142.86", "142.84"},   {"1000.000", "7", 3, "142.857", "142.858"},
        {"1000", "3", 2, "333.33", "333.34"},       {"1000", "6", 2, "166.67", "166.65"},
        {"0.05", "2", 2, "0.03", "0.02"},           {"0.01", "3", 2, "0.00", "0.01"},
        {"-100", "3", 2, "-33.33", "-33.34"},       {"0.06", "12", 2, "0.00", "0.06"},  // never a negative last row
        {"100.005", "3", 2, "33.34", "33.33"},  // the total first at the account's decimals
        {"1000", "2.5", 2, "500.00", "500.00"},  // split over the rows there are
        {"1000", "1", 3, "", "1000.000"},
    };
    // Every row but the last must equal the share. The last must equal the expected remainder, and
    // the rows must sum to the total rounded at the case's decimals.
    for (const auto& c : cases) {
        const Rows rows = generate(sample(c.total, c.count, c.decimals));
        const QStringList amounts = columnOf(rows, Amount);
        ASSERT_FALSE(amounts.isEmpty()) << c.total;
        for (int i = 0; i + 1 < amounts.size(); ++i)
            EXPECT_EQ(amounts[i], c.share) << c.total << " / " << c.count << " at " << c.decimals;
        EXPECT_EQ(amounts.last(), c.last) << c.total << " / " << c.count << " at " << c.decimals;
        // total() gives an empty result when any amount is not a number (the "abc" row below). It
        // gives a default Currency for an empty list.
        const auto sum = total(rows);
        ASSERT_TRUE(sum);
        EXPECT_EQ(Runtime::plainAmount(*sum, c.decimals),
                  Runtime::plainAmount(*Runtime::Currency::fromText(QString::fromLatin1(c.total)), c.decimals))
            << c.total << " / " << c.count;
    }
    EXPECT_FALSE(total({Row{"1", "", "", "", "", "", "", "abc", ""}}));
    EXPECT_EQ(total({}), Runtime::Currency());
}

// Each date is counted from the first date, not from the row before. After 28-02-2025 the next
// date is 30-04-2025, not 28-04. Every row also carries today's date, a serial from 1 and a cheque
// number from the start.
TEST(BatchGenerate, DatesCountFromTheFirstAndAShorterMonthTakesItsLastDay)
{
    const Rows rows = generate(sample("1000", "6"));
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(columnOf(rows, Amount), QStringList(5, "166.67") << "166.65");
    EXPECT_EQ(columnOf(rows, ChequeDate), (QStringList{"31-08-2024", "31-10-2024", "31-12-2024", "28-02-2025",
                                                     "30-04-2025", "30-06-2025"}));
    EXPECT_EQ(columnOf(rows, Serial), (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(columnOf(rows, Cno), (QStringList{"000050", "000051", "000052", "000053", "000054", "000055"}));
    EXPECT_EQ(columnOf(rows, Entered), QStringList(6, "01-03-2024"));
    EXPECT_EQ(rows[0], (Row{"1", "01-03-2024", "ACME", "31-08-2024", "HSB-001", "000050", "R1", "166.67", ""}));

    Generate monthly = sample("40", "4");
    // 2000 is a leap year, so one month after 31-01-2000 is 29-02-2000.
    monthly.firstDate = QDate(2000, 1, 31);
    monthly.interval = "1";
    EXPECT_EQ(columnOf(generate(monthly), ChequeDate),
              (QStringList{"31-01-2000", "29-02-2000", "31-03-2000", "30-04-2000"}));
}

// A count of 2.5 rounds to 2 and 3.5 rounds to 4. Zero and negative counts give no rows. An
// unreadable count, or one as large as 40000, gives a single row.
TEST(BatchGenerate, CountsRoundHalfToEvenAndNoneBelowOne)
{
    const struct {
        const char* count;
        int rows;
    } cases[] = {{"2.5", 2}, {"3.5", 4}, {"0", 0}, {"-3", 0}, {"40000", 1}, {"x", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(generate(sample("100", c.count)).size(), c.rows) << c.count;
}

// Numbers are padded to six digits only while they are shorter, so 999999 is followed by 1000000.
TEST(BatchGenerate, NumbersPastSixDigitsKeepEveryDigit)
{
    Generate g = sample("30", "3");
    g.start = "999999";
    EXPECT_EQ(columnOf(generate(g), Cno), (QStringList{"999999", "1000000", "1000001"}));
}

// countLeft sets the interval only for counts that divide twelve months evenly: 2→6, 3→4, 4→3,
// 6→2, 12→1. Any other count leaves the interval alone. An empty, unreadable or too large count
// resets the text to 1. totalLeft drops the thousands separator and rounds at the account's
// decimals; "abc" becomes zero. A start that is empty or not all digits needs the first free
// number.
TEST(BatchBoxes, CountIntervalTotalAndStartRules)
{
    const struct {
        const char* count;
        const char* text;
        int interval;  // 0: left as it was
    } counts[] = {{"2", "2", 6}, {"3", "3", 4}, {"4", "4", 3}, {"6", "6", 2}, {"12", "12", 1},
                  {"5", "5", 0}, {"x", "1", 0}, {"70000", "1", 0}, {"", "1", 0}};
    for (const auto& c : counts) {
        const CountRule rule = countLeft(c.count);
        EXPECT_EQ(rule.countText, c.text) << c.count;
        EXPECT_EQ(rule.interval.value_or(0), c.interval) << c.count;
    }
    EXPECT_EQ(intervalChanged(""), "1");
    EXPECT_EQ(intervalChanged("a"), "1");
    EXPECT_EQ(intervalChanged("2"), "2");
    EXPECT_EQ(interval("2.5"), 2);
    EXPECT_EQ(interval("3.5"), 4);
    EXPECT_EQ(interval("99999"), 1);
    EXPECT_EQ(totalLeft("1,234.5", 2), "1234.50");
    EXPECT_EQ(totalLeft("12.3456", 3), "12.346");
    EXPECT_EQ(totalLeft("abc", 3), "0.000");
    EXPECT_TRUE(needsFirstFree("12a"));
    EXPECT_TRUE(needsFirstFree(""));
    EXPECT_FALSE(needsFirstFree("12"));
}

// Presets are looked up by exact, case-sensitive name. "Custom" has no preset.
TEST(BatchBoxes, Presets)
{
    EXPECT_EQ(preset("Monthly")->count, 12);
    EXPECT_EQ(preset("Monthly")->interval, 1);
    EXPECT_EQ(preset("Quarterly")->count, 4);
    EXPECT_EQ(preset("Quarterly")->interval, 3);
    EXPECT_EQ(preset("Half Yearly")->count, 2);
    EXPECT_EQ(preset("Half Yearly")->interval, 6);
    EXPECT_FALSE(preset("Custom"));
    EXPECT_FALSE(preset("monthly"));
}

// An empty list is valid. A single row with a non-number amount, or with an unreadable or empty
// cheque date, makes the whole list invalid. firstNotPositive gives the 1-based position of the
// first zero or negative amount, and 0 when there is none.
TEST(BatchValid, AmountsMustBeNumbersAndChequeDatesDates)
{
    const Row good{"1", "01-03-2024", "A", "31-08-2024", "B", "000001", "", "10.00", ""};
    Row badAmount = good, badDate = good, emptyDate = good;
    badAmount[Amount] = "abc";
    badDate[ChequeDate] = "abc";
    emptyDate[ChequeDate] = "";
    const struct {
        Rows rows;
        bool valid;
    } cases[] = {{{}, true}, {{good, good}, true}, {{good, badAmount}, false}, {{good, badDate}, false},
                 {{emptyDate}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(checkValid(c.rows), c.valid) << c.rows.size();

    Row zero = good, negative = good;
    zero[Amount] = "0.00";
    negative[Amount] = "-5";
    EXPECT_EQ(firstNotPositive({good, zero}), 2);
    EXPECT_EQ(firstNotPositive({negative}), 1);
    EXPECT_EQ(firstNotPositive({good, good}), 0);
}

// Only payee, cheque date, cheque number and amount change; serial, bank, reference and the last
// column stay. The amount is rounded at the decimals passed, so 12.3456 becomes 12.346 at 3 and
// 12.35 at 2. cnoLeft pads digits to six and turns anything else into 000000.
TEST(BatchEdit, TheEditorWritesFourColumnsInTheAccountsFormat)
{
    const Row before{"1", "01-03-2024", "A", "31-08-2024", "B", "000001", "R", "10.00", "S"};
    Row row = before;
    editRow(row, "NEW", "12.3456", QDate(2025, 1, 2), "000123", 3);
    EXPECT_EQ(row, (Row{"1", "01-03-2024", "NEW", "02-01-2025", "B", "000123", "R", "12.346", "S"}));
    editRow(row, "", "12.3456", QDate(2025, 1, 2), "000123", 2);
    EXPECT_EQ(row[Amount], "12.35");
    EXPECT_EQ(row[Payee], "");
    editRow(row, "X", "abc", QDate(2025, 1, 2), "7", 3);
    EXPECT_EQ(row[Amount], "0.00");
    EXPECT_EQ(cnoLeft("123"), "000123");
    EXPECT_EQ(cnoLeft("12a"), "000000");
}

// The serials 1 and 3 become 1 and 2, and the cheque numbers run from the start. The result
// matches what generate gives for the same start and count.
TEST(BatchEdit, RenumberingStartsAtTheStartingNumberAsGenerateDoes)
{
    Rows rows{emptyRow(), emptyRow()};
    rows[0][Serial] = "1";
    rows[1][Serial] = "3";
    renumber(rows, "000050");
    EXPECT_EQ(columnOf(rows, Serial), (QStringList{"1", "2"}));
    EXPECT_EQ(columnOf(rows, Cno), (QStringList{"000050", "000051"}));
    Generate g;
    g.count = "2";
    g.start = "000050";
    EXPECT_EQ(columnOf(generate(g), Cno), columnOf(rows, Cno));
}

// A blank row takes the next number from the start that no row carries,
// typed above it or below; typed rows keep theirs.
TEST(BatchEdit, BlankRowsTakeTheNextNumbersNoRowCarries)
{
    const struct {
        QStringList numbers;  // "" for a blank row
        QStringList numbered;
    } cases[] = {
        {{"", "", ""}, {"000050", "000051", "000052"}},
        {{"", "000051", ""}, {"000050", "000051", "000052"}},
        {{"", "", "000050"}, {"000051", "000052", "000050"}},
        {{"000052", "", "", "51"}, {"000052", "000050", "000053", "51"}},
        {{"000700", ""}, {"000700", "000050"}},
    };
    // In the fourth case, 000050 is free, "51" is read as the number 51, and 000052 is typed, so
    // the second blank row gets 000053. The typed "51" keeps its text. A far-off 000700 does not
    // move the numbering away from 000050.
    for (const auto& c : cases) {
        Rows rows;
        for (const QString& n : c.numbers) {
            rows << emptyRow();
            rows.last()[Cno] = n;
        }
        numberBlank(rows, "000050");
        EXPECT_EQ(columnOf(rows, Cno), c.numbered) << c.numbers.join(',').toStdString();
    }
}

// The fields of a line are, in order, payee, cheque date, cheque number, reference and amount.
// Each row also gets a serial, today as its entered date and the given bank. A line with no date
// field, like "C", keeps an empty date. The final "D" line has no line end and gives no row, just
// as "only one line" gives none.
TEST(BatchPaste, LinesOfTabbedFieldsWithEitherLineEnd)
{
    for (const QString eol : {"\r\n", "\n"}) {
        const QString text = "B\t25-01-2025\t7\tX\t12.5" + eol + "C" + eol + eol + "E\t\t\t\tabc" + eol +
                             "D\t01-02-2025";
        const Pasted p = paste(text, kToday, "HSB-001", 2);
        EXPECT_TRUE(p.refused.isEmpty());
        const Rows& rows = p.rows;
        ASSERT_EQ(rows.size(), 4);
        EXPECT_EQ(rows[0], (Row{"1", "01-03-2024", "B", "25-01-2025", "HSB-001", "7", "X", "12.50", ""}));
        EXPECT_EQ(rows[1], (Row{"2", "01-03-2024", "C", "", "HSB-001", "", "", "", ""}));
        EXPECT_EQ(rows[2], (Row{"3", "01-03-2024", "", "", "HSB-001", "", "", "", ""}));
        // An empty date field gives today; an amount that is no number stays for the checks to refuse.
        EXPECT_EQ(rows[3], (Row{"4", "01-03-2024", "E", "01-03-2024", "HSB-001", "", "", "abc", ""}));
    }
    // Amounts are written at the account's decimals without separators. 99.990 passes at two
    // places because only a trailing zero is dropped.
    EXPECT_EQ(paste("A\t\t1\tR\t1.5\r\n", kToday, "", 3).rows[0][Amount], "1.500");
    EXPECT_EQ(paste("A\t\t1\tR\t1,234.5670\r\n", kToday, "", 3).rows[0][Amount], "1234.567");
    EXPECT_EQ(paste("A\t\t1\tR\t99.990\r\n", kToday, "", 2).rows[0][Amount], "99.99");
    EXPECT_TRUE(paste("", kToday, "", 2).rows.isEmpty());
    EXPECT_TRUE(paste("only one line", kToday, "", 2).rows.isEmpty());
}

// refused lists the 1-based numbers of the offending lines, and any refusal leaves rows empty.
// 99.999 is refused at two places but accepted at three. 31-02-2025 is not a real date, so its
// line is refused.
TEST(BatchPaste, LinesWithAnUnreadableDateOrTooManyDecimalsRefuseTheWholePaste)
{
    const struct {
        const char* text;
        int decimals;
        QList<int> refused;
    } cases[] = {
        {"A\tnot a date\t1\tR\t10\r\n", 2, {1}},
        {"A\t25-01-2025\t1\tR\t99.999\r\n", 2, {1}},
        {"A\t25-01-2025\t1\tR\t99.999\r\n", 3, {}},
        {"A\t25-01-2025\t1\tR\t1.2345\r\n", 3, {1}},
        {"A\t25-01-2025\t1\tR\t0.00001\r\n", 3, {1}},  // past a currency number's four places
        {"A\t25-01-2025\t1\tR\t5\r\nB\t31-02-2025\t2\tR\t5\r\nC\t25-01-2025\t3\tR\t5.001\r\n", 2, {2, 3}},
    };
    for (const auto& c : cases) {
        const Pasted p = paste(c.text, kToday, "HSB-001", c.decimals);
        EXPECT_EQ(p.refused, c.refused) << c.text;
        EXPECT_EQ(p.rows.isEmpty(), !c.refused.isEmpty()) << c.text;
    }
}

// The first free number reads the register of the face's account.
class BatchNumbers : public EntryFixture::EntryFace {};

// With no account or an unknown one, the answer is 000001. Otherwise the cheque added last by key
// counts: 12 after 40 gives 000013. The account name matches in any case.
TEST_P(BatchNumbers, TheFirstFreeNumberFollowsTheNewestIssuedChequeByKey)
{
    EXPECT_EQ(firstFree(""), "000001");
    EXPECT_EQ(firstFree("NONE-1"), "000001");
    const int acc = account("HSB-001");
    EXPECT_EQ(firstFree("HSB-001"), "000001");
    addCheque(acc, 40, 10);
    addCheque(acc, 12, 10);            // newest by key, not the largest number
    addCheque(acc, 90, 0, 5);          // a received cheque does not count
    EXPECT_EQ(firstFree("HSB-001"), "000013");
    EXPECT_EQ(firstFree("hsb-001"), "000013");
    addCheque(acc, 999999, 10);
    EXPECT_EQ(firstFree("HSB-001"), "1000000");
    // A read that fails gives no number, never 000001, and says why.
    ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblChequeDet RENAME TO tblChequeAway"));
    QString why;
    EXPECT_EQ(firstFree("HSB-001", &why), "");
    EXPECT_FALSE(why.isEmpty());
    // The register table gets its name back so the rest of the test and later ones can read it.
    ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblChequeAway RENAME TO tblChequeDet"));
}

QUILLET_ENGINES(BatchNumbers);

}  // namespace
