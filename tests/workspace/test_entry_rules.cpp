// The plain rules of cheque entry: amount formats, cheque numbers, dates.

#include <gtest/gtest.h>

#include "FaceFixture.h"
#include "data/Db.h"
#include "data/MainMod.h"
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

// The running total takes the cheque dates as a range on the column itself:
// a row stored with a time of day (older data on the embedded database keeps
// one; the server's date column drops it) counts on its own day up to that
// day's last second and never on the next; other accounts and received
// amounts stay out of the day's total.
class RunningTotalDays : public FaceFixture::FaceTest {
protected:
    static void cheque(int acc, const QVariant& cdate, double amt, double amtRec = 0)
    {
        ASSERT_GT(Db::insert(Db::main(), "tblChequeDet",
                             {{"AccAutokey", acc}, {"compAutokey", 1}, {"party", "P"}, {"cdate", cdate},
                              {"amt", amt}, {"amtRec", amtRec}, {"cno", 1}, {"status", "Printed"}, {"sec", "0"}}),
                  0);
    }
};

TEST_P(RunningTotalDays, DayAndBalanceKeepEachRowOnItsOwnDay)
{
    const int acc = FaceFixture::addAccount(1, "ACC-1");
    const int other = FaceFixture::addAccount(1, "ACC-2");
    const QDate day(2024, 3, 15);
    cheque(acc, EntryDates::securityDate(), 7);
    cheque(acc, day.addDays(-1), 10);
    cheque(acc, QStringLiteral("2024-03-15 00:00:00"), 100);
    cheque(acc, QStringLiteral("2024-03-15 23:59:59"), 200);
    cheque(acc, day, 0, 1000);
    cheque(acc, QStringLiteral("2024-03-16 00:00:00"), 400);
    cheque(other, day, 5000, 9000);

    const struct {
        QDate date;
        double amount;
        double total, balance;
    } cases[] = {
        {EntryDates::securityDate(), 0, 7, -7},
        {day.addDays(-1), 0, 10, -17},
        {day, 1.5, 301.5, 1000 - 317 - 1.5},
        {day.addDays(1), 0, 400, 1000 - 717},
        {day.addDays(2), 25, 25, 1000 - 717 - 25},
    };
    for (const auto& c : cases) {
        const auto total = RunningTotal::dayTotal(Db::main(), acc, c.date, c.amount);
        const auto balance = RunningTotal::balance(Db::main(), acc, c.date, c.amount);
        ASSERT_TRUE(total && balance) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_DOUBLE_EQ(*total, c.total) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_DOUBLE_EQ(*balance, c.balance) << c.date.toString(Qt::ISODate).toStdString();
    }
}

TEST_P(RunningTotalDays, TheFacesIndexesAreMadeInExistingDatabasesToo)
{
    auto indexes = [] {
        const bool pg = Db::main().driverName() == QLatin1String("QPSQL");
        const Db::Snapshot rs = Db::Snapshot::open(
            Db::main(), pg ? QStringLiteral("SELECT indexname FROM pg_indexes")
                           : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
        QStringList names;
        for (int i = 0; i < rs.count(); ++i)
            names << rs.at(i, 0).toString().toLower();
        return names;
    };
    for (const char* ix : {"ix_face_cdate", "ix_face_lastcno", "ix_face_cno", "ix_face_party"})
        EXPECT_TRUE(indexes().contains(QLatin1String(ix))) << ix;
    ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("DROP INDEX ix_face_cdate")));
    ASSERT_FALSE(indexes().contains(QStringLiteral("ix_face_cdate")));
    ASSERT_TRUE(MainMod::connectDb(true));
    EXPECT_TRUE(indexes().contains(QStringLiteral("ix_face_cdate")));
}

QUILLET_ENGINES(RunningTotalDays);

}  // namespace
