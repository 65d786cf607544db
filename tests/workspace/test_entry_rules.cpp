// The plain rules of cheque entry: amount formats, cheque numbers, dates.

#include <gtest/gtest.h>

#include "FaceFixture.h"
#include "data/Db.h"
#include "data/MainMod.h"
#include "data/RegisterChanges.h"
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

TEST(ChequeNumberRules, SixDigits)
{
    EXPECT_EQ(ChequeNumbers::format(45), "000045");
    EXPECT_EQ(ChequeNumbers::format(1), "000001");
    EXPECT_EQ(ChequeNumbers::format(999999), "999999");
    EXPECT_EQ(ChequeNumbers::format(1000000), "1000000");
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

TEST(EntryRunningTotal, LabelTextUsesTheFixedDatePatternAndTheAccountsDecimals)
{
    EXPECT_EQ(RunningTotal::text(QDate(2024, 3, 5), amount("1234.5"), 2), "Total Amount On 05-03-2024 1234.50");
    EXPECT_EQ(RunningTotal::text(QDate(2024, 3, 5), amount("-3000"), 2), "Total Amount On 05-03-2024 -3000.00");
    EXPECT_EQ(RunningTotal::text(QDate(2024, 3, 5), amount("99999.999"), 3),
              "Total Amount On 05-03-2024 99999.999");
    EXPECT_EQ(RunningTotal::text(QDate(2024, 3, 5), amount("-0.5"), 3), "Total Amount On 05-03-2024 -0.500");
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

    RunningTotal::KeptBalance keptBalance;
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
        const Currency typed = *Currency::fromDouble(c.amount);
        const auto total = RunningTotal::dayTotal(Db::main(), acc, c.date, typed, 2);
        const auto balance = RunningTotal::balance(Db::main(), acc, c.date, typed, 2);
        const auto kept = keptBalance.balance(Db::main(), acc, c.date, typed, 2);
        ASSERT_TRUE(total && balance && kept) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(total->toDouble(), c.total) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(balance->toDouble(), c.balance) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(*kept, *balance) << c.date.toString(Qt::ISODate).toStdString();
    }
}

// The kept part before the day is read again only when this program writes
// a row that may count in it: of the account (or any account) and dated
// before the day (or on a date not told); a closed main connection counts as
// such a write. Sums of many amounts of three decimals add up exactly.
TEST_P(RunningTotalDays, KeptBalanceReadsAgainOnlyForWritesThatCountInIt)
{
    const int acc = FaceFixture::addAccount(1, "ACC-1");
    const QDate day(2024, 3, 15);
    for (int i = 0; i < 300; ++i)
        cheque(acc, day.addDays(-1 - i % 50), 0.001 * (i % 7) + 10.105, i % 3 ? 0 : 33.333);
    RunningTotal::KeptBalance kept;
    const auto keptNow = [&] { return kept.balance(Db::main(), acc, day, Currency(), 3); };
    const auto whole = [&] { return RunningTotal::balance(Db::main(), acc, day, Currency(), 3); };
    ASSERT_TRUE(keptNow());
    EXPECT_EQ(*keptNow(), *whole());

    // Written behind its back (another desk): the kept part stays as read.
    const Currency before = *keptNow();
    cheque(acc, day.addDays(-3), 1000);
    EXPECT_EQ(*keptNow(), before);

    const struct {
        int acc;
        QDate date;
        bool readAgain;
    } writes[] = {
        {acc + 1, day.addDays(-1), false},  // another account
        {acc, day, false},                  // on the day: read with the day
        {acc, day.addDays(5), false},
        {acc, day.addDays(-1), true},
        {0, day.addDays(3), false},
        {0, QDate(), true},
        {acc, QDate(), true},
    };
    for (const auto& w : writes) {
        cheque(acc, day.addDays(-2), 1);  // another desk's row, seen only when read again
        const Currency was = *keptNow();
        kept.written(w.acc, w.date);
        EXPECT_EQ(*keptNow() != was, w.readAgain) << w.acc << " " << w.date.toString(Qt::ISODate).toStdString();
        if (w.readAgain)
            EXPECT_EQ(*keptNow(), *whole());
    }

    // Through the program's own signal: a closed main connection.
    cheque(acc, day.addDays(-2), 1);
    QObject watcher;
    QObject::connect(&RegisterChanges::instance(), &RegisterChanges::changed, &watcher,
                     [&](int a, const QDate& d) { kept.written(a, d); });
    ASSERT_TRUE(MainMod::connectDb(true));
    EXPECT_EQ(*keptNow(), *whole());
}

// Stored values that are no amount count nothing in the day's total, the
// balance and the kept balance, as their rows show nothing in the register;
// every other row counts as the register rounds it to the account's decimals.
TEST_P(RunningTotalDays, OddStoredAmountsCountNothingAndRowsCountAsTheRegisterShowsThem)
{
    const int acc = FaceFixture::addAccount(1, "ACC-1");
    const QDate day(2024, 3, 15);
    const bool pg = Db::main().driverName() == QLatin1String("QPSQL");
    const double inf = std::numeric_limits<double>::infinity();
    for (const double odd : {inf, -inf, std::numeric_limits<double>::quiet_NaN(), 1e15, -1e15}) {
        cheque(acc, day, odd);
        cheque(acc, day.addDays(-1), 0, odd);
    }
    cheque(acc, day, 1.0);
    cheque(acc, day, 0.0049);  // shown 0.005 at three decimals, 0.00 at two
    if (!pg) {
        // An older embedded database may hold a text the column kept as it was.
        const QString insert = QStringLiteral(
            "INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, cdate, amt, amtRec, cno, status, sec)"
            " VALUES (?, 1, 'P', ?, ?, ?, 1, 'Printed', '0')");
        ASSERT_TRUE(Db::exec(Db::main(), insert, {acc, day, QStringLiteral("12.5abc"), 0.0}));
        ASSERT_TRUE(Db::exec(Db::main(), insert, {acc, day.addDays(-1), 0.0, QStringLiteral("7x")}));
        ASSERT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet WHERE typeof(amt) = 'text'").toInt(), 1);
    }
    for (const int decimals : {2, 3}) {
        const Currency typed = amount("0.5");
        const auto total = RunningTotal::dayTotal(Db::main(), acc, day, typed, decimals);
        const auto balance = RunningTotal::balance(Db::main(), acc, day, typed, decimals);
        RunningTotal::KeptBalance kept;
        const auto keptNow = kept.balance(Db::main(), acc, day, typed, decimals);
        ASSERT_TRUE(total && balance && keptNow) << decimals;
        EXPECT_EQ(*total, amount(decimals == 3 ? "1.505" : "1.5")) << decimals;
        EXPECT_EQ(*balance, amount(decimals == 3 ? "-1.505" : "-1.5")) << decimals;
        EXPECT_EQ(*keptNow, *balance) << decimals;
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
