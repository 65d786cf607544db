/*
 * Runs one table of whole-number texts through both modFrench::getFrenchWords and
 * modGerman::getGermanWords. Each row holds both expected texts and the number of blanks they must
 * end with. Results end in two blanks after a unit, ten or hundred. They end in one when the last
 * word is a bare thousand, million or milliard. Zero gives empty text in range. Up to twelve
 * digits are read, leading zeros are skipped and a trailing point is accepted. Anything else is
 * empty and out of range. The last test checks the lower-case lookup both modules use.
 */
#include <gtest/gtest.h>

#include "WordsTest.h"
#include "words/modFrench.h"
#include "words/modGerman.h"

namespace {

struct Case {
    const char* whole;
    const char* french;
    const char* german;
    // How many blanks both languages leave after the words, e.g. 2 for "1001" but 1 for "1000".
    int trailingBlanks;
};

// "1000005" ends in 2 blanks because its last word is a unit, though the million before it stands
// alone.
const Case kCases[] = {
    {"0", "", "", 0},
    {"1", "Un", "Eins", 2},
    {"10", "Dix", "Zehn", 2},
    {"17", "Dix-sept", "Siebzehn", 2},
    {"21", "Vingt Un", "Zwanzig Eins", 2},
    {"30", "Trente", "Dreißig", 2},
    {"71", "Soixante-dix Un", "Siebzig Eins", 2},
    {"80", "Quatre-vingts", "Achtzig", 2},
    {"99", "Quatre-vingt-dix Neuf", "Neunzig Neun", 2},
    {"100", "Un Cent", "Eins Hundert", 2},
    {"101", "Un Cent Un", "Eins Hundert Eins", 2},
    {"1000", "Un Mille", "Eins Tausend", 1},
    {"2000", "Deux Mille", "Zwei Tausend", 1},
    {"21000", "Vingt Un Mille", "Zwanzig Eins Tausend", 1},
    {"1000000", "Un Million", "Eins Million", 1},
    {"1000001", "Un Million Un", "Eins Million Eins", 2},
    {"1234567", "Un Million Deux Cent Trente Quatre Mille Cinq Cent Soixante Sept",
     "Eins Million Zwei Hundert Dreißig Vier Tausend Fünf Hundert Sechzig Sieben", 2},
    {"2000000000", "Deux Milliard", "Zwei Milliarde", 1},
    {"999999999999",
     "Neuf Cent Quatre-vingt-dix Neuf Milliard Neuf Cent Quatre-vingt-dix Neuf Million Neuf "
     "Cent Quatre-vingt-dix Neuf Mille Neuf Cent Quatre-vingt-dix Neuf",
     "Neun Hundert Neunzig Neun Milliarde Neun Hundert Neunzig Neun Million Neun Hundert "
     "Neunzig Neun Tausend Neun Hundert Neunzig Neun",
     2},
    {"1000005", "Un Million Cinq", "Eins Million Fünf", 2},
    // Derived: teens, whole hundreds, tens with a unit, the thousand
    // millions alone, a thousand and one, leading zeros and a trailing point.
    {"16", "Seize", "Sechzehn", 2},
    {"12", "Douze", "Zwölf", 2},
    {"200", "Deux Cent", "Zwei Hundert", 2},
    {"91", "Quatre-vingt-dix Un", "Neunzig Eins", 2},
    {"33", "Trente Trois", "Dreißig Drei", 2},
    {"1000000000", "Un Milliard", "Eins Milliarde", 1},
    {"1001", "Un Mille Un", "Eins Tausend Eins", 2},
    {"0017", "Dix-sept", "Siebzehn", 2},
    {"1234.", "Un Mille Deux Cent Trente Quatre", "Eins Tausend Zwei Hundert Dreißig Vier", 2},
};

// The words from the table followed by exactly the given number of blanks, e.g. "Un" and 2 gives
// "Un" plus two blanks.
QString expected(const char* words, int trailing)
{
    return u8(words) + QString(trailing, u' ');
}

}  // namespace

TEST(FrenchWords, WholeParts)
{
    // Every row must give the French text with its trailing blanks and be in range.
    for (const Case& c : kCases) {
        const AmountWords w = modFrench::getFrenchWords(QString::fromLatin1(c.whole));
        EXPECT_EQ(w.text, expected(c.french, c.trailingBlanks)) << c.whole;
        EXPECT_TRUE(w.inRange) << c.whole;
    }
}

TEST(GermanWords, WholeParts)
{
    // Same table and blank counts as the French test, checked against the German column.
    for (const Case& c : kCases) {
        const AmountWords w = modGerman::getGermanWords(QString::fromLatin1(c.whole));
        EXPECT_EQ(w.text, expected(c.german, c.trailingBlanks)) << c.whole;
        EXPECT_TRUE(w.inRange) << c.whole;
    }
}

TEST(FrenchGermanWords, BeyondTwelveDigitsOrNotAWholeNumberIsOutOfRange)
{
    // Beyond twelve digits, signed, decimal, grouped, empty or non-digit text; both languages must
    // give empty text and false.
    for (const char* whole : {"1000000000000", "-5", "12.50", "1,000", "", "abc"}) {
        EXPECT_EQ(modFrench::getFrenchWords(QString::fromLatin1(whole)), (AmountWords{"", false}))
            << whole;
        EXPECT_EQ(modGerman::getGermanWords(QString::fromLatin1(whole)), (AmountWords{"", false}))
            << whole;
    }
}

TEST(FrenchGermanWords, TableLookup)
{
    // getWord returns a lower-case table entry with one trailing blank. A key with no entry gives
    // empty text: "21" is built from parts, so it has none.
    EXPECT_EQ(modFrench::getWord("70"), "soixante-dix ");
    EXPECT_EQ(modFrench::getWord("07"), "sept ");
    EXPECT_EQ(modFrench::getWord("21"), "");
    EXPECT_EQ(modFrench::getWord("0"), "");
    EXPECT_EQ(modGerman::getWord("30"), u8("dreißig "));
    EXPECT_EQ(modGerman::getWord("100"), "");
}
