/*
 * Checks English::GetFigures, which reads a text of digits and writes it in title-case words on
 * the international scale up to trillions. In-range results carry exactly one blank at each end
 * and never two blanks in a row. Leading zeros are skipped and a trailing point is accepted. More
 * than fifteen significant digits, a sign, a comma, decimals or other characters give a single
 * blank and inRange false.
 */
#include <gtest/gtest.h>

#include "WordsTest.h"
#include "words/English.h"

TEST(EnglishWords, InternationalScale)
{
    const struct {
        const char* input;
        // Stored bare; the loop adds the single blank expected at each end.
        const char* words;  // without the blank at each end
    } cases[] = {
        {"0", "Zero"},
        {"7", "Seven"},
        {"10", "Ten"},
        {"11", "Eleven"},
        {"15", "Fifteen"},
        {"20", "Twenty"},
        {"21", "Twenty One"},
        {"100", "One Hundred"},
        {"101", "One Hundred One"},
        {"110", "One Hundred Ten"},
        {"1000", "One Thousand"},
        {"1005", "One Thousand Five"},
        {"100000", "One Hundred Thousand"},
        {"1000000", "One Million"},
        {"1234567",
         "One Million Two Hundred Thirty Four Thousand Five Hundred Sixty Seven"},
        {"1000000001", "One Billion One"},
        {"123456789012",
         "One Hundred Twenty Three Billion Four Hundred Fifty Six Million Seven Hundred Eighty "
         "Nine Thousand Twelve"},
        {"999999999999999",
         "Nine Hundred Ninety Nine Trillion Nine Hundred Ninety Nine Billion Nine Hundred "
         "Ninety Nine Million Nine Hundred Ninety Nine Thousand Nine Hundred Ninety Nine"},
        {"007", "Seven"},
        {"05", "Five"},
        {"50", "Fifty"},
        {"500", "Five Hundred"},
        // Derived: a trailing point, teens after a hundred, zeros inside,
        // each scale word alone, the international "Ninety".
        {"123.", "One Hundred Twenty Three"},
        {"000", "Zero"},
        {"115", "One Hundred Fifteen"},
        {"19", "Nineteen"},
        {"90", "Ninety"},
        {"1010", "One Thousand Ten"},
        {"1001001", "One Million One Thousand One"},
        {"1000000000", "One Billion"},
        {"1000000000000", "One Trillion"},
        {"100000000000000", "One Hundred Trillion"},
        {"20000000000005", "Twenty Trillion Five"},
        {"0000000000000001", "One"},  // 16 characters, one digit of value
    };
    // Each row must give its words with one blank at each end, be in range, and hold no double
    // blank.
    for (const auto& c : cases) {
        const AmountWords w = English::GetFigures(QString::fromLatin1(c.input));
        EXPECT_EQ(w.text, u' ' + QString::fromLatin1(c.words) + u' ') << c.input;
        EXPECT_TRUE(w.inRange) << c.input;
        EXPECT_FALSE(w.text.contains(QLatin1String("  "))) << c.input;
    }
}

// The limit counts value digits: this 16-digit "1000000000000000" fails, while the 16-character
// "0000000000000001" above passes.
TEST(EnglishWords, BeyondFifteenDigitsOrNotANumberIsOutOfRange)
{
    for (const char* input : {"1000000000000000", "9999999999999999", "", "-5", "1,000", "12.5",
                              "abc", "1 2"}) {
        const AmountWords w = English::GetFigures(QString::fromLatin1(input));
        // The failed result is one blank, not empty text.
        EXPECT_EQ(w.text, " ") << input;
        EXPECT_FALSE(w.inRange) << input;
    }
}
