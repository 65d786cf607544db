/*
 * Checks the Portuguese amount words against fixed cases. Each whole part is spelled with a blank
 * after it and any fraction is dropped. The currency name follows, in the singular only after
 * exactly one. Magnitudes from 1e18 up, infinity and NaN give empty text marked out of range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "WordsTest.h"
#include "words/modProt.h"

TEST(PortugueseWords, WholeParts)
{
    const struct {
        double whole;
        const char* words;  // followed by one blank when not empty
    } cases[] = {
        {0, ""},
        {1, "Um"},
        {15, "Quinze"},
        {21, "Vinte e Um"},
        {71, "Setenta e Um"},
        {100, "Cem"},
        {101, "Cento e Um"},
        {120, "Cento e Vinte"},
        {1000, "Mil"},
        {1001, "Mil e Um"},
        {1100, "Mil e Cem"},
        {1234, "Mil, Duzentos e Trinta e Quatro"},
        {2000, "Dois Mil"},
        {21000, "Vinte e Um Mil"},
        {100000, "Cem Mil"},
        {1000000, "Um Milhão"},
        {1000100, "Um Milhão e Cem"},
        {1001000, "Um Milhão, Mil"},
        {1234567, "Um Milhão, Duzentos e Trinta e Quatro Mil, Quinhentos e Sessenta e Sete"},
        {2000021, "Dois Milhões e Vinte e Um"},
        {100000000, "Cem Milhões"},
        {1000000000, "Um Bilião"},
        {-5, "Menos Cinco"},
        // Derived: European teens, whole hundreds after a thousand, the
        // plural of each scale, a hundred thousand and a hundred, the
        // highest scale, a fraction that the words leave out.
        {14, "Catorze"},
        {16, "Dezasseis"},
        {1200, "Mil e Duzentos"},
        {1250, "Mil, Duzentos e Cinquenta"},
        {100100, "Cem Mil e Cem"},
        {1100000, "Um Milhão, Cem Mil"},
        {2000000000, "Dois Biliões"},
        {1e12, "Um Trilião"},
        {3e12, "Três Triliões"},
        {1e15, "Um Quatrilião"},
        {123e15, "Cento e Vinte e Três Quatriliões"},
        {999, "Novecentos e Noventa e Nove"},
        {12.75, "Doze"},
    };
    for (const auto& c : cases) {
        // Both names are empty here, so the text holds only the number words.
        const AmountWords w = modProt::getPortugueseWords(c.whole, "", "");
        const QString words = u8(c.words);
        // The blank is added only to a non-empty expectation, because zero yields empty text.
        EXPECT_EQ(w.text, words.isEmpty() ? words : words + u' ') << c.whole;
        EXPECT_TRUE(w.inRange) << c.whole;
    }
}

TEST(PortugueseWords, SingularNameAfterOneOnly)
{
    // The singular follows only a whole part of one in magnitude: -1 takes Euro, while 1000 takes
    // Euros.
    EXPECT_EQ(modProt::getPortugueseWords(1, "Euros", "Euro").text, "Um Euro");
    EXPECT_EQ(modProt::getPortugueseWords(-1, "Euros", "Euro").text, "Menos Um Euro");
    EXPECT_EQ(modProt::getPortugueseWords(2, "Euros", "Euro").text, "Dois Euros");
    EXPECT_EQ(modProt::getPortugueseWords(1000, "Euros", "Euro").text, "Mil Euros");
    // Half a euro has no whole part, so neither words nor name appear, yet the amount still counts
    // as in range.
    EXPECT_EQ(modProt::getPortugueseWords(0.5, "Euros", "Euro"), (AmountWords{"", true}));
}

TEST(PortugueseWords, BeyondEighteenDigitsIsOutOfRange)
{
    // 123e15 is still in range in WholeParts, while 1e18 and its negative are not.
    for (double amount : {1e18, -1e18, double(INFINITY), double(NAN)})
        EXPECT_EQ(modProt::getPortugueseWords(amount), (AmountWords{"", false})) << amount;
}
