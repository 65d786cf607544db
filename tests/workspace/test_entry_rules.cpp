// The plain rules of cheque entry: amount formats, cheque numbers, dates.

#include <gtest/gtest.h>

#include "FaceFixture.h"
#include "workspace/AmountFigures.h"
#include "workspace/EntryRules.h"

namespace {

using Runtime::Currency;

Currency amount(const char* text) { return *Currency::fromText(QString::fromLatin1(text)); }

TEST(AmountFormats, FiguresGroupFromOneThousandOnTheRoundedAmount)
{
    const struct {
        const char* amount;
        int decimals;
        const char* symbol;
        const char* figures;
    } cases[] = {
        {"999.99", 2, "#", "#999.99"},
        {"1000", 2, "#", "#1,000.00"},
        {"0", 2, "#", "#0.00"},
        {"0.5", 2, "", "0.50"},
        {"999.995", 2, "#", "#1,000.00"},  // rounds up into the grouped form
        {"999.995", 3, "#", "#999.995"},
        {"1000", 3, "#", "#1,000.000"},
        {"12345678", 3, "#", "#12,345,678.000"},
        {"1234.5", 2, "AED", "AED1,234.50"},
    };
    for (const auto& c : cases) {
        const QString plain = AmountFigures::plain(amount(c.amount), c.decimals);
        const Currency rounded = *Currency::fromText(plain);
        EXPECT_EQ(AmountFigures::figures(rounded, c.symbol, c.decimals), c.figures) << c.amount;
    }
    EXPECT_EQ(AmountFigures::plain(amount("1234.5"), 3), "1234.500");
    EXPECT_EQ(AmountFigures::wholePart("1234.500", 3), "1234");
    EXPECT_EQ(AmountFigures::decimalPart("1234.50", 2), "50");
}

TEST(AmountFormats, ClosedFiguresDropZeroDecimalsAndCloseWithTheSymbol)
{
    EXPECT_EQ(AmountFigures::closed("#1,234.00", "#"), "#1,234#");
    EXPECT_EQ(AmountFigures::closed("#1,234.50", "#"), "#1,234.50#");
    EXPECT_EQ(AmountFigures::closed("#1,234.500", "#"), "#1,234.500#");
    EXPECT_EQ(AmountFigures::closed("#1,234.000", "#"), "#1,234#");
    EXPECT_EQ(AmountFigures::closed("1,234.00", ""), "1,234");
}

TEST(AmountFormats, EveryFormatReadsBackToItsAmount)
{
    const struct {
        const char* figures;
        const char* symbol;
        std::optional<double> amount;
    } cases[] = {
        {"#1,234#", "#", 1234},
        {"   #1,234 .      50", "#", 1234.5},
        {"#1234.50", "#", 1234.5},
        {"AED1,234.500AED", "AED", 1234.5},
        {"  12  ", "#", 12},
        {"12abc", "#", std::nullopt},
        {"#", "#", std::nullopt},
        {"", "#", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto read = AmountFigures::readBack(c.figures, c.symbol);
        ASSERT_EQ(read.has_value(), c.amount.has_value()) << c.figures;
        if (c.amount)
            EXPECT_EQ(read->toDouble(), *c.amount) << c.figures;
    }
    // The running total takes the number at the start.
    EXPECT_EQ(AmountFigures::leadingAmount("#1,234.50", "#"), 1234.5);
    EXPECT_EQ(AmountFigures::leadingAmount("   #1,234 .      50", "#"), 1234.5);
    EXPECT_EQ(AmountFigures::leadingAmount("abc", "#"), 0);
}

TEST(AmountFormats, RightAlignmentPadsToWithin200TwipsAndMarksThePoint)
{
    const MainMod::TextMeasure stub = [](const QString& s) { return 100.0 * s.size(); };
    // "#1,234 .      50" is 16 characters: 1600 + 200 < 2100 until three
    // blanks stand in front.
    const auto a = AmountFigures::rightAligned("#1,234.50", stub, 2100);
    EXPECT_EQ(a.text, "   #1,234 .      50");
    ASSERT_TRUE(a.separatorLeft);
    EXPECT_EQ(*a.separatorLeft, 1100);  // right of "   #1,234 ."

    const auto closedFigures = AmountFigures::rightAligned("#1,234#", stub, 2100);
    EXPECT_EQ(closedFigures.text, "#1,234#");
    EXPECT_FALSE(closedFigures.separatorLeft);

    // A box too narrow for the figures leaves them unpadded.
    EXPECT_EQ(AmountFigures::rightAligned("#1.50", stub, 500).text, "#1 .      50");
}

TEST(ChequeNumberRules, SixDigitsAndTheFallbackOfTheBox)
{
    EXPECT_EQ(ChequeNumbers::format(45), "000045");
    EXPECT_EQ(ChequeNumbers::format(1), "000001");
    EXPECT_EQ(ChequeNumbers::format(999999), "999999");
    EXPECT_EQ(ChequeNumbers::format(1000000), "1000000");

    EXPECT_EQ(ChequeNumbers::afterChange("000123", 124), "000123");
    EXPECT_EQ(ChequeNumbers::afterChange("00012a", 124), "124");
    EXPECT_EQ(ChequeNumbers::afterChange("", 124), "124");
    EXPECT_EQ(ChequeNumbers::afterChange("", 0), "0");
}

TEST(EntryDateRules, UpTo250DaysAheadPassesAndThePastAsks)
{
    const QDate today(2024, 2, 28);  // a leap year: day counts, not months
    EXPECT_EQ(EntryDates::check(today, today), EntryDates::Check::Fine);
    EXPECT_EQ(EntryDates::check(today.addDays(250), today), EntryDates::Check::Fine);
    EXPECT_EQ(EntryDates::check(today.addDays(251), today), EntryDates::Check::FarAhead);
    EXPECT_EQ(EntryDates::check(today.addDays(-1), today), EntryDates::Check::Past);
    EXPECT_EQ(EntryDates::check(EntryDates::securityDate(), today), EntryDates::Check::Past);
}

TEST(EntryRunningTotal, LabelTextUsesTheFixedDatePatternAndTwoDecimals)
{
    EXPECT_EQ(RunningTotal::text(QDate(2024, 3, 5), 1234.5), "Total Amount On 05-03-2024 1234.50");
    EXPECT_EQ(RunningTotal::text(QDate(2024, 3, 5), -3000), "Total Amount On 05-03-2024 -3000.00");
}

}  // namespace
