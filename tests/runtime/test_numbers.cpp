/*
 * Pins down the runtime's number handling: pattern formatting and its rounding, integer
 * conversion, plain and grouped amounts, reading numbers from text, and the fixed-point Currency
 * type holding ten-thousandths in a 64-bit integer. Formatting rounds half away from zero, while
 * integer conversion and Currency round half to even, so the two rules are tested apart. One test
 * swaps the C numeric locale to check that neither output nor parsing follows it.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "runtime/Currency.h"
#include "Printing.h"
#include "runtime/Numbers.h"

using namespace Runtime;

TEST(Rounding, FormattingRoundsHalfAwayFromZero)
{
    // As doubles, 1.005 and 2.675 lie just below the tie, so their expected texts show that
    // rounding works on the decimal digits. 999.995 carries into a new integer digit, and -0.004
    // loses its minus sign.
    const struct {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {
        {0.125, "0.00", "0.13"},     {-0.125, "0.00", "-0.13"},  {2.5, "0", "3"},
        {-2.5, "0", "-3"},           {1.005, "0.00", "1.01"},    {2.675, "0.00", "2.68"},
        {999.995, "0.00", "1000.00"}, {0.0005, "0.000", "0.001"}, {-0.004, "0.00", "0.00"},
        {1234.5, "0.00", "1234.50"}, {0.5, "0.000", "0.500"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(c.value, QString::fromLatin1(c.pattern)), c.text)
            << c.value << " " << c.pattern;
    EXPECT_DOUBLE_EQ(roundHalfAway(2.5), 3.0);
    // The optional second argument is the number of decimals: -1.005 at 2 becomes -1.01.
    EXPECT_DOUBLE_EQ(roundHalfAway(-1.005, 2), -1.01);
}

TEST(Rounding, ConversionToIntegerRoundsHalfToEven)
{
    // Ties go to the even neighbour on both signs: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    // 1e15 + 0.5 is still exact in a double, so it is a true tie and stays at the even 1e15.
    const struct {
        double value;
        qint64 whole;
    } cases[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},   {3.5, 4},  {-2.5, -2}, {-3.5, -4},
                 {2.49, 2}, {2.51, 3},  {-0.4, 0},  {7.0, 7},  {1e15 + 0.5, 1000000000000000}};
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfEven(c.value), c.whole) << c.value;
    // NaN converts to 0 rather than failing.
    EXPECT_EQ(roundHalfEven(std::nan("")), 0);
    // Scaled on the decimal digits: 1.015 is a tie in hundredths, the binary
    // product 101.49999... is not.
    EXPECT_EQ(scaledHalfEven(1.015, 2), 102);
    // 1.025 is a tie in hundredths too, and 102 is the even neighbour of 102.5.
    EXPECT_EQ(scaledHalfEven(1.025, 2), 102);
    // 22.22 scales to exactly 2222 even though its binary product with 100 is not a whole number.
    EXPECT_EQ(scaledHalfEven(22.22, 2), 2222);
    // A value that cannot be scaled gives no result at all.
    EXPECT_FALSE(scaledHalfEven(INFINITY, 2).has_value());
}

TEST(NumberPatterns, DocumentedPatterns)
{
    // Zeros set a minimum digit count, never a maximum: 1234567 keeps all seven digits under
    // 000000. A # drops a leading zero, as .50 shows.
    const struct {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {
        {1234.5, "0,000.00", "1,234.50"},
        {12345678, "0,000.000", "12,345,678.000"},
        {5, "0,000.00", "0,005.00"},  // the grouped pattern pads to four digits
        {123, "000000", "000123"},
        {1234567, "000000", "1234567"},
        {41, "00000", "00041"},
        {100000, "00000", "100000"},
        {1.25, "000000000000.000", "000000000001.250"},
        {0.5, "#.00", ".50"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {-1234.5, "0,000.00", "-1,234.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(c.value, QString::fromLatin1(c.pattern)), c.text) << c.pattern;
    // A pattern with a character it does not know, or an infinite value, formats to an empty text.
    EXPECT_EQ(formatNumber(1.0, u"0.0x"), "");
    EXPECT_EQ(formatNumber(INFINITY, u"0.00"), "");
    // The largest Currency, raw at the int64 maximum, formats exactly to all four decimals, which
    // a double could not hold.
    EXPECT_EQ(formatNumber(Currency::fromRaw(9223372036854775807LL), u"0,000.0000"),
              "922,337,203,685,477.5807");
}

TEST(NumberPatterns, AmountsAndFigures)
{
    // amountDecimals gives 3 for the text 1000, and 2 for 100 or for an empty text.
    EXPECT_EQ(amountDecimals("1000"), 3);
    EXPECT_EQ(amountDecimals("100"), 2);
    EXPECT_EQ(amountDecimals(""), 2);
    EXPECT_EQ(plainAmount(1234.5, 2), "1234.50");
    EXPECT_EQ(plainAmount(0.5, 3), "0.500");
    EXPECT_EQ(groupedAmount(999.99, 2), "999.99");
    EXPECT_EQ(groupedAmount(1000.0, 2), "1,000.00");
    EXPECT_EQ(groupedAmount(999.995, 3), "999.995");
    EXPECT_EQ(groupedAmount(1000.0, 3), "1,000.000");
    // Rounding to two decimals carries 999.995 up to 1000, so the result gains a group separator.
    EXPECT_EQ(groupedAmount(999.995, 2), "1,000.00");
    EXPECT_EQ(groupedAmount(0.5, 2), "0.50");
    // Currency values are accepted here as well as doubles.
    EXPECT_EQ(groupedAmount(*Currency::fromText(u"12345678"), 3), "12,345,678.000");
    EXPECT_EQ(groupedAmount(*Currency::fromText(u"999.99"), 2), "999.99");
}

// A double written plainly at 15 significant digits: no exponent, no
// binary noise, no trailing zeros.
TEST(NumberPatterns, PlainNumbers)
{
    // 0.1 + 0.2 is 0.30000000000000004 as a double, and cutting to 15 significant digits gives
    // 0.3. 123456789.12345678 keeps nine integer and six decimal digits, rounded up at the last.
    const struct {
        double value;
        const char* text;
    } cases[] = {{1000000.0, "1000000"}, {0.1 + 0.2, "0.3"},        {1234.5, "1234.5"},
                 {-0.0, "0"},            {-2.5e-5, "-0.000025"},    {1e20, "100000000000000000000"},
                 {123456789.12345678, "123456789.123457"}, {2.0 / 3.0, "0.666666666666667"}};
    for (const auto& c : cases)
        EXPECT_EQ(plainNumber(c.value), c.text) << c.value;
}

TEST(NumberPatterns, IndependentOfTheMachineLocale)
{
    // The current numeric locale is saved for the restore at the end. EXPECT rather than ASSERT
    // lets the test reach that restore even after a failure.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    // German and French both use a comma as decimal separator. With neither installed the locale
    // is unchanged and the test skips.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale installed";
    EXPECT_EQ(formatNumber(1234.5, u"0,000.00"), "1,234.50");
    // Under a comma-decimal locale the comma still groups digits and the point still marks
    // decimals.
    EXPECT_EQ(toNumber(u"1,234.5"), 1234.5);
    EXPECT_DOUBLE_EQ(leadingNumber(u"12.5abc"), 12.5);
    std::setlocale(LC_NUMERIC, old.c_str());
}

TEST(ReadingNumbers, WholeText)
{
    const struct {
        const char* text;
        double value;
    } numbers[] = {{"12", 12},        {" 12.50 ", 12.5}, {"-5", -5},         {"+5", 5},
                   {"1,234.5", 1234.5}, {".5", 0.5},     {"1.", 1},          {"1e3", 1000},
                   {"2.5E-1", 0.25},  {"007", 7},        {"1e-400", 0}};
    // ASSERT before dereferencing, so a refused text stops the loop instead of reading an empty
    // optional.
    for (const auto& c : numbers) {
        ASSERT_TRUE(toNumber(QString::fromLatin1(c.text)).has_value()) << c.text;
        EXPECT_DOUBLE_EQ(*toNumber(QString::fromLatin1(c.text)), c.value) << c.text;
    }
    // An exponent that overflows (1e400) is refused, while one that underflows (1e-400) reads as
    // 0. A comma may group digits but cannot start the number.
    for (const char* text : {"", " ", "abc", "12abc", "1.2.3", ",5", "-", ".", "1e", "#12",
                             "12 34", "1e400", "--1"})
        EXPECT_FALSE(isNumber(QString::fromLatin1(text))) << text;
}

TEST(ReadingNumbers, NumberAtTheStart)
{
    // leadingNumber reads the number at the start, ignores the rest and gives 0 when there is
    // none. Spaces between digits are skipped (1 234 is 1234), a comma ends the number (1,234 is
    // 1), and a dangling e is dropped.
    const struct {
        const char* text;
        double value;
    } cases[] = {{"12abc", 12}, {"abc", 0},      {"", 0},         {"  -3.5x", -3.5},
                 {"1 234", 1234}, {"00041", 41}, {"123.", 123},   {"12e", 12},
                 {"1e3x", 1000}, {"1,234", 1},   {".5.5", 0.5},   {"-", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(CurrencyNumber, ExactFromTextAndDouble)
{
    // raw is the amount in ten-thousandths: 1234.5 becomes 12345000.
    EXPECT_EQ(Currency::fromText(u"1234.5")->raw(), 12345000);
    EXPECT_EQ(Currency::fromText(u"0.00005")->raw(), 0);   // tie to even
    // 0.00015 is 1.5 ten-thousandths, which rounds to the even 2.
    EXPECT_EQ(Currency::fromText(u"0.00015")->raw(), 2);
    // wholePart truncates toward zero: -12.75 gives -12.
    EXPECT_EQ(Currency::fromText(u"-12.75")->wholePart(), -12);
    EXPECT_EQ(Currency::fromText(u"922337203685477.5807")->raw(), 9223372036854775807LL);
    // One past the largest whole part is refused rather than wrapped.
    EXPECT_FALSE(Currency::fromText(u"922337203685478").has_value());
    EXPECT_FALSE(Currency::fromText(u"12x").has_value());
    EXPECT_EQ(Currency::fromDouble(22.22)->raw(), 222200);
    // 1e16 is beyond the range, so fromDouble gives nothing.
    EXPECT_FALSE(Currency::fromDouble(1e16).has_value());
    EXPECT_EQ(Currency::fromWhole(Currency::MaxWhole)->wholePart(), Currency::MaxWhole);
    EXPECT_FALSE(Currency::fromWhole(Currency::MaxWhole + 1).has_value());
}

TEST(CurrencyNumber, ExactAmountsKeepNoMoreDecimalsThanTheirAccount)
{
    // Decimals beyond the account's count are accepted only as trailing zeros: 99.990 at 2 is
    // kept, 99.999 at 2 is refused, and 0.0050 at 3 gives 50. Grouping commas and exponents are
    // read as well.
    const struct {
        const char* text;
        int decimals;
        std::optional<qint64> raw;  // nothing: refused
    } cases[] = {{"99.99", 2, 999900},     {"99.990", 2, 999900}, {"99.999", 2, {}},     {"99.999", 3, 999990},
                 {"0.005", 2, {}},         {"0.0050", 3, 50},     {"1.2345", 3, {}},     {"0.00001", 3, {}},
                 {"1,234.5", 2, 12345000}, {"-3.25", 2, -32500},  {"1e2", 2, 1000000},   {"abc", 2, {}},
                 {"", 2, {}}};
    for (const auto& c : cases) {
        const auto v = exactAmount(QString::fromLatin1(c.text), c.decimals);
        EXPECT_EQ(v ? std::optional(v->raw()) : std::nullopt, c.raw) << c.text << " at " << c.decimals;
    }
}

TEST(CurrencyNumber, ShortestText)
{
    const struct {
        qint64 raw;
        const char* text;
    } cases[] = {{125000, "12.5"}, {120000, "12"},  {30050, "3.005"}, {-2500, "-0.25"},
                 {0, "0"},          {1, "0.0001"}, {121250, "12.125"}};
    // toString drops trailing zeros, and the point too when nothing is left after it: raw 120000
    // is 12 and raw 1 is 0.0001.
    for (const auto& c : cases)
        EXPECT_EQ(Currency::fromRaw(c.raw).toString(), c.text) << c.raw;
}
