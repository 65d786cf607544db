/*
 * Checks the Spanish amount words built from a Currency. Whole parts are spelled in groups with a
 * fixed pattern of blanks that stays even where a group is empty, and the fraction is dropped. An
 * optional currency name can follow. Amounts above 999999999.99 give a fixed message and negatives
 * give empty text. The word table and the helpers for each group are also checked on their own.
 */
#include <gtest/gtest.h>

#include "WordsTest.h"
#include "words/modSpanish.h"

using Runtime::Currency;

namespace {

AmountWords spanish(const char* amount, const QString& name = QString())
{
    // Amounts are given as decimal text and parsed by Currency::fromText; the name defaults to
    // empty.
    return modSpanish::getSpanishWords(*Currency::fromText(QString::fromLatin1(amount)), name);
}

}  // namespace

TEST(SpanishWords, WholeParts)
{
    const struct {
        const char* whole;
        const char* words;
    } cases[] = {
        {"0", "Cero␣␣␣"},
        {"1", "Un␣␣␣"},
        {"16", "Dieciseis␣␣␣"},
        {"21", "Veintiun␣␣␣"},
        {"71", "Setenta␣y␣Un␣␣␣"},
        {"100", "Cien␣␣␣"},
        {"101", "Ciento␣Un␣␣␣"},
        {"200", "Doscientos␣␣␣␣"},
        {"250", "Doscientos␣Cincuenta␣␣␣"},
        {"600", "Seicientos␣␣␣␣"},
        {"1000", "Mil␣␣␣␣␣"},
        {"1001", "Mil␣␣Un␣␣␣"},
        {"1100", "Mil␣Cien␣␣␣␣"},
        {"2000", "Dos␣Mil␣␣␣␣␣"},
        {"21000", "Veintiun␣Mil␣␣␣␣␣"},
        {"100000", "Cien␣Mil␣␣␣␣␣"},
        {"200000", "Doscientos␣␣Mil␣␣␣␣␣"},
        {"250000", "Doscientos␣Cincuenta␣Mil␣␣␣␣␣"},
        {"1000000", "Un␣Millón␣␣␣␣␣␣␣"},
        {"1000001", "Un␣Millón␣␣␣␣Un␣␣␣"},
        {"1001000", "Un␣Millón␣␣Un␣Mil␣␣␣␣␣"},
        {"1100000", "Un␣Millón␣Cien␣␣Mil␣␣␣␣␣"},
        {"1234567",
         "Un␣Millón␣Doscientos␣Treinta␣y␣Cuatro␣Mil␣Quinientos␣Sesenta␣y␣Siete␣␣␣"},
        {"100000000", "Cien␣Millones␣␣␣␣␣␣␣"},
        {"200000000", "Doscientos␣␣Millones␣␣␣␣␣␣␣"},
        {"999999999",
         "Novecientos␣Noventa␣y␣Nueve␣Millones␣Novecientos␣Noventa␣y␣Nueve␣Mil␣Novecientos␣"
         "Noventa␣y␣Nueve␣␣␣"},
        {"12.75", "Doce␣␣␣"},
        // Derived: teens, the Veinti- and y-forms, zeros between groups,
        // hundreds of millions with units, a hundred thousand and a hundred.
        {"11", "Once␣␣␣"},
        {"15", "Quince␣␣␣"},
        {"19", "Diecinueve␣␣␣"},
        {"29", "Veintinueve␣␣␣"},
        {"31", "Treinta␣y␣Un␣␣␣"},
        {"2000005", "Dos␣Millones␣␣␣␣Cinco␣␣␣"},
        {"101000000", "Ciento␣Un␣Millones␣␣␣␣␣␣␣"},
        {"100100", "Cien␣Mil␣Cien␣␣␣␣"},
        {"900", "Novecientos␣␣␣␣"},
    };
    for (const auto& c : cases) {
        const AmountWords w = spanish(c.whole);
        // Expectations pass through blanks before comparing, and the runs of ␣ differ from case to
        // case: 1001 has two between Mil and Un, while 1100 has only one between Mil and Cien.
        EXPECT_EQ(w.text, blanks(c.words)) << c.whole;
        EXPECT_TRUE(w.inRange) << c.whole;
    }
    // A name fills the first of the three trailing slots: Cinco␣Pesos␣␣ against Cinco␣␣␣.
    EXPECT_EQ(spanish("5", "Pesos").text, blanks("Cinco␣Pesos␣␣"));
}

TEST(SpanishWords, BeyondNineDigitsIsTheMessageOutOfRange)
{
    // Both 1000000000 and a fifteen-digit amount give the same message text, marked out of range.
    EXPECT_EQ(spanish("1000000000"),
              (AmountWords{"La cantidad es muy grande (>999999999.xx)", false}));
    EXPECT_EQ(spanish("922337203685477"),
              (AmountWords{"La cantidad es muy grande (>999999999.xx)", false}));
    EXPECT_EQ(spanish("999999999.99").inRange, true);
    // A negative amount gives empty text with no message.
    EXPECT_EQ(spanish("-5"), (AmountWords{"", false}));
}

TEST(SpanishWords, WordTableAndParts)
{
    const auto& words = modSpanish::fillWords();
    EXPECT_EQ(words[0], "");
    EXPECT_EQ(words[17], "Diecisiete");
    EXPECT_EQ(words[22], "Veintidos");
    EXPECT_EQ(words[99], "Noventa y Nueve");
    EXPECT_EQ(words[100], "Cien");
    // getHundreds reads the hundreds digit and whether the last two digits are zero: 1100 gives
    // Cien like 100, and 150 gives Ciento.
    EXPECT_EQ(modSpanish::getHundreds(100), "Cien");
    EXPECT_EQ(modSpanish::getHundreds(1100), "Cien");
    EXPECT_EQ(modSpanish::getHundreds(150), "Ciento");
    // getTwoDigits uses only the last two digits, 34 of 1234.
    EXPECT_EQ(modSpanish::getTwoDigits(1234), "Treinta y Cuatro");
    EXPECT_EQ(modSpanish::getMillions(2000000), "Dos Millones");
    // The thousands group of 1001000 is 1, written with a leading blank; a zero group, as in
    // 5000000, leaves the blank alone.
    EXPECT_EQ(modSpanish::getThousands(1001000), " Un Mil");
    EXPECT_EQ(modSpanish::getThousands(5000000), " ");
}
