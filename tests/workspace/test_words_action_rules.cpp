// The words text of a cheque and its split over the two words lines.

#include <gtest/gtest.h>

#include "FaceFixture.h"
#include "workspace/ChequeWords.h"

namespace {

using Runtime::Currency;

// Parses decimal text into a Currency and dereferences the result with no check, so every literal
// passed here must be one that fromText accepts.
Currency amount(const char* text) { return *Currency::fromText(QString::fromLatin1(text)); }

// The leading and trailing spaces belong to the expected text, so each row appends its ending
// directly, as in kWords1234 + "Only *******".
const QString kWords1234 = " One Thousand Two Hundred Thirty Four ";

// Rows pin the English ending rules. With divisor 100, "Automatic" and "00/100" both give "Fils".
// An empty decName leaves a gap between "Fifty" and "Only". Divisor 1000 reads .5 as Five Hundred
// and drops the space before the stars. Caps also upper-cases the currency name, which goes before
// the words.
TEST(ChequeWordsText, EnglishEndingsMinorUnitsCapitalsAndCurrencyName)
{
    const struct {
        const char* amount;
        const char* divisor;
        const char* decName;
        bool caps;
        const char* currency;
        QString text;
    } cases[] = {
        {"1234", "100", "Automatic", false, "", kWords1234 + "Only *******"},
        {"1234.5", "100", "Automatic", false, "", kWords1234 + "and  Fifty Fils Only *******"},
        {"1234.5", "100", "00/100", false, "", kWords1234 + "and  Fifty Fils Only *******"},
        {"1234.5", "100", "Cents", false, "", kWords1234 + "and  Fifty Cents Only *******"},
        {"1234.5", "100", "", false, "", kWords1234 + "and  Fifty  Only *******"},
        {"1234.05", "100", "Cents", false, "", kWords1234 + "and  Five Cents Only *******"},
        {"1234.5", "1000", "Automatic", false, "", kWords1234 + "and  Five Hundred Fils Only*******"},
        {"1234.5", "100", "Automatic", true, "",
         " ONE THOUSAND TWO HUNDRED THIRTY FOUR AND  FIFTY FILS ONLY *******"},
        {"1234", "100", "Automatic", false, "Dirham", "Dirham" + kWords1234 + "Only *******"},
        {"1234", "100", "Automatic", true, "Dirham",
         "DIRHAM ONE THOUSAND TWO HUNDRED THIRTY FOUR ONLY *******"},
        {"0", "100", "Automatic", false, "", " Zero Only *******"},
    };
    // Each row starts from fresh Settings, so only the four fields set here differ from the
    // defaults.
    for (const auto& c : cases) {
        ChequeWords::Settings s;
        s.divisor = c.divisor;
        s.decName = c.decName;
        s.caps = c.caps;
        s.currencyName = c.currency;
        // compose returns both the text and an inRange flag, and every row here expects the amount
        // to be in range.
        const AmountWords w = ChequeWords::compose(amount(c.amount), s);
        EXPECT_TRUE(w.inRange) << c.amount;
        EXPECT_EQ(w.text, c.text) << c.amount << " " << c.divisor << " " << c.decName;
    }
}

// Rows for French, German and Spanish end in " -cents/divisor": 1234.5 with divisor 1000 gives
// -500/1000, and a whole amount gives no fraction. Russian instead writes the kopecks as digits
// after the currency word, and has fewer stars when there is a fraction.
TEST(ChequeWordsText, OtherLanguagesWriteTheirDecimalsAsAFraction)
{
    const struct {
        const char* language;
        const char* amount;
        const char* divisor;
        bool caps;
        const char* text;
    } cases[] = {
        {"French", "1234.5", "100", false, "Un Mille Deux Cent Trente Quatre  -50/100 *******"},
        {"French", "1234.5", "1000", false, "Un Mille Deux Cent Trente Quatre  -500/1000 *******"},
        {"French", "1234", "100", false, "Un Mille Deux Cent Trente Quatre  *******"},
        {"German", "1230", "100", true, "EINS TAUSEND ZWEI HUNDERT DREIßIG  *******"},  // ß stays
        {"Spanish", "1234.5", "100", false, "Mil Doscientos Treinta y Cuatro   -50/100 *******"},
        {"Portuguese", "1234", "100", false, "Mil, Duzentos e Trinta e Quatro *******"},
        {"Russian", "1234", "100", false, "Одна тысяча двести тридцать четыре рубля 00 копеек*******"},
        {"Russian", "1234.5", "100", false, "Одна тысяча двести тридцать четыре рубля 50 копеек****"},
        {"Russian", "1234.5", "100", true, "ОДНА ТЫСЯЧА ДВЕСТИ ТРИДЦАТЬ ЧЕТЫРЕ РУБЛЯ 50 КОПЕЕК****"},
        // A language without a converter still gets its ending and stars.
        {"Klingon", "1234.5", "100", false, "-50/100 *******"},
    };
    for (const auto& c : cases) {
        ChequeWords::Settings s;
        s.language = c.language;
        s.divisor = c.divisor;
        s.caps = c.caps;
        // Set on every row, but only the Russian expected texts show a currency word.
        s.russianCurrency = QString::fromUtf8("руб");
        const AmountWords w = ChequeWords::compose(amount(c.amount), s);
        EXPECT_TRUE(w.inRange) << c.language << " " << c.amount;
        EXPECT_EQ(w.text, QString::fromUtf8(c.text)) << c.language << " " << c.amount;
    }
}

// Caps is on, yet the expected Arabic text has no stars, and the first phrase ends with a trailing
// space.
TEST(ChequeWordsText, ArabicIsThePhraseAloneWithoutNameCapitalsOrStars)
{
    ChequeWords::Settings s;
    s.language = "Arabic";
    s.caps = true;
    s.currencyName = "Dirham";
    EXPECT_EQ(ChequeWords::compose(amount("1234.5"), s).text,
              QString::fromUtf8("الف ومئتان واربعة وثلاثون درهم وخمسون فلس فقط لا غير "));
    // A unitName replaces the unit word in the phrase. With no fraction, the phrase has no
    // trailing space.
    s.unitName = QString::fromUtf8(" دينار");
    EXPECT_EQ(ChequeWords::compose(amount("1234"), s).text,
              QString::fromUtf8("الف ومئتان واربعة وثلاثون دينار فقط لا غير"));
}

// Each converter has its own ceiling: Spanish accepts 999,999,999 but not one more, and French
// rejects 10^12. A negative amount is out of range and yields empty text.
TEST(ChequeWordsText, AmountsAConverterCannotWriteAreOutOfRange)
{
    ChequeWords::Settings s;
    s.language = "Spanish";
    EXPECT_FALSE(ChequeWords::compose(amount("1000000000"), s).inRange);
    EXPECT_TRUE(ChequeWords::compose(amount("999999999"), s).inRange);
    s.language = "French";
    EXPECT_FALSE(ChequeWords::compose(amount("1000000000000"), s).inRange);
    s.language = "English";
    const AmountWords negative = ChequeWords::compose(amount("-5"), s);
    EXPECT_FALSE(negative.inRange);
    EXPECT_EQ(negative.text, "");
}

TEST(ChequeWordsLines, FirstLineThenEveryFurtherLineRunsOnInTheSecond)
{
    // The stub charges 100 width units per character, so width 700 admits the seven characters of
    // "AAA BBB" and width 300 admits only "AAA".
    const MainMod::TextMeasure stub = [](const QString& s) { return 100.0 * s.size(); };
    const struct {
        const char* text;
        double width;
        const char* first;
        const char* second;
    } cases[] = {
        {"AAA BBB CCC DDD", 700, "AAA BBB ", " CCC DDD "},
        {"AAA BBB CCC DDD", 300, "AAA ", " BBB  CCC  DDD "},
        {" Short Only ****", 5000, " Short Only **** ", ""},  // fits: untouched
    };
    // Words after the first line go to the second line, each padded with spaces. Text that fits
    // still gains a trailing space and leaves the second line empty.
    for (const auto& c : cases) {
        const ChequeWords::Lines l = ChequeWords::split(c.text, stub, c.width);
        EXPECT_EQ(l.first, c.first) << c.text << " " << c.width;
        EXPECT_EQ(l.second, c.second) << c.text << " " << c.width;
        // joined() must equal the two expected lines concatenated as they are, padding included.
        EXPECT_EQ(l.joined(), QString(c.first) + c.second);
    }
}

}  // namespace
