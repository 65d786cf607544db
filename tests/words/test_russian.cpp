/*
 * Checks the Russian amount words: the main unit in words with its noun form chosen by the last
 * digits, then the minor part as two digits with its own noun, and the first letter capitalised.
 * The currency text picks the units by key. The minor part is rounded to whole hundredths, with a
 * carry into the main unit. Negative amounts, 1e12 and above, infinity and NaN give empty text out
 * of range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "WordsTest.h"
#include "words/modRussian.h"

TEST(RussianWords, RoublesAndKopecks)
{
    const struct {
        double amount;
        const char* words;
    } cases[] = {
        {0, "Рублей 00 копеек"},
        {0.01, "Рублей 01 копейка"},
        {1, "Один рубль 00 копеек"},
        {2, "Два рубля 00 копеек"},
        {5, "Пять рублей 00 копеек"},
        {10, "Десять рублей 00 копеек"},
        {11, "Одиннадцать рублей 00 копеек"},
        {21, "Двадцать один рубль 00 копеек"},
        {22.22, "Двадцать два рубля 22 копейки"},
        {71, "Семьдесят один рубль 00 копеек"},
        {100, "Сто рублей 00 копеек"},
        {101, "Сто один рубль 00 копеек"},
        {1000, "Одна тысяча рублей 00 копеек"},
        {2000, "Две тысячи рублей 00 копеек"},
        {5000, "Пять тысяч рублей 00 копеек"},
        {11000, "Одиннадцать тысяч рублей 00 копеек"},
        {21000, "Двадцать одна тысяча рублей 00 копеек"},
        {1000000, "Один миллион рублей 00 копеек"},
        {1000001, "Один миллион один рубль 00 копеек"},
        {1234567,
         "Один миллион двести тридцать четыре тысячи пятьсот шестьдесят семь рублей 00 копеек"},
        {1234.56, "Одна тысяча двести тридцать четыре рубля 56 копеек"},
        {15000000000, "Пятнадцать миллиардов рублей 00 копеек"},
        // Derived: feminine thousands against masculine millions, ten and
        // teens before a scale word, each scale's three forms, zeros between
        // groups, kopeck forms, ties to even, the largest amount.
        {22000, "Двадцать две тысячи рублей 00 копеек"},
        {3000, "Три тысячи рублей 00 копеек"},
        {12000, "Двенадцать тысяч рублей 00 копеек"},
        {10000, "Десять тысяч рублей 00 копеек"},
        {2000000, "Два миллиона рублей 00 копеек"},
        {5000000, "Пять миллионов рублей 00 копеек"},
        {1000000000, "Один миллиард рублей 00 копеек"},
        {2000000000, "Два миллиарда рублей 00 копеек"},
        {1000001000, "Один миллиард одна тысяча рублей 00 копеек"},
        {111, "Сто одиннадцать рублей 00 копеек"},
        {0.02, "Рублей 02 копейки"},
        {0.11, "Рублей 11 копеек"},
        {0.21, "Рублей 21 копейка"},
        {0.005, "Рублей 00 копеек"},
        {0.015, "Рублей 02 копейки"},
        {999999999999.99,
         "Девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов девятьсот "
         "девяносто девять тысяч девятьсот девяносто девять рублей 99 копеек"},
    };
    // Zero roubles leave no number word, so the noun itself takes the capital, as in the 0 and
    // 0.01 cases.
    for (const auto& c : cases) {
        // The currency text руб selects roubles and kopecks for every case in this table.
        const AmountWords w = modRussian::getRussianWords(c.amount, u8("руб"));
        EXPECT_EQ(w.text, u8(c.words)) << c.amount;
        // Every case, up to 999999999999.99, must count as in range.
        EXPECT_TRUE(w.inRange) << c.amount;
    }
}

// An empty currency text leaves both noun slots blank, so 5 gives two blanks before 00 and one
// after it.
TEST(RussianWords, OtherCurrencies)
{
    const struct {
        double amount;
        const char* currency;
        const char* words;
    } cases[] = {
        {1.01, "дол", "Один доллар 01 цент"},
        {3.02, "евр", "Три евро 02 цента"},
        {1, "грив", "Один гривна 00 копеек"},
        {2, "грив", "Два гривны 00 копеек"},
        {5.25, "тенге", "Пять тенге 25 сотых"},
        {1.01, "тенге", "Один тенге 01 сотая"},
        {5, "", "Пять  00 "},
        {0, "", " 00 "},
        // Derived: the first key wins, any case selects, a text of no key
        // keeps its case, plural forms of dollars and hryvnias.
        {5, "рубдол", "Пять рублей 00 копеек"},
        {5, "ДОЛЛАР США", "Пять долларов 00 центов"},
        {2, "Рубли", "Два рубля 00 копеек"},
        {5, "Тенге", "Пять Тенге 00 сотых"},
        {0, "тенге", "Тенге 00 сотых"},
        {5.05, "грив", "Пять гривен 05 копеек"},
    };
    // Only the text is compared here; range is covered by the other tests.
    for (const auto& c : cases)
        EXPECT_EQ(modRussian::getRussianWords(c.amount, u8(c.currency)).text, u8(c.words))
            << c.amount << " " << c.currency;
}

TEST(RussianWords, KopecksThatComeToAHundredCarry)
{
    // 1.999 rounds to 200 kopecks, which carry into a second rouble and leave 00.
    EXPECT_EQ(modRussian::getRussianWords(1.999, u8("руб")).text, u8("Два рубля 00 копеек"));
    // 0.995 is expected to carry the same way and read as one rouble with 00 kopecks.
    EXPECT_EQ(modRussian::getRussianWords(0.995, u8("руб")).text, u8("Один рубль 00 копеек"));
}

TEST(RussianWords, NegativeOrLargerIsOutOfRange)
{
    // The largest amount accepted in RoublesAndKopecks is 999999999999.99, so 1e12 is the first
    // whole amount past it.
    for (double amount : {-1.0, 1e12, double(INFINITY), double(NAN)})
        EXPECT_EQ(modRussian::getRussianWords(amount, u8("руб")), (AmountWords{"", false}))
            << amount;
}
