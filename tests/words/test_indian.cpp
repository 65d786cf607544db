/*
 * Checks conWords::getIndianWords, which writes a Runtime::Currency amount as a rupee phrase. It
 * uses the Indian scale of thousand, lakh and crore, and crore repeats past its top. A single
 * rupee puts the unit word first; other amounts start with "Rupees". Two paisa digits follow
 * "and", and the phrase closes with "Only". Amounts come from Currency::fromText, so this test
 * also relies on that parser. A negative amount yields empty text and inRange false. The paisa
 * helpers getTens and getDigit are also tested directly on short digit texts.
 */
#include <gtest/gtest.h>

#include "WordsTest.h"
#include "words/conWords.h"

using Runtime::Currency;

TEST(IndianWords, RupeesAndPaisa)
{
    const struct {
        const char* amount;
        // Expected phrases mark each blank as "␣" so the doubled blanks before "Only" and "and"
        // can be counted.
        const char* phrase;
    } cases[] = {
        {"0", "Rupees␣Zero␣␣Only"},
        {"1", "One␣Rupee␣Only"},
        {"2", "Rupees␣Two␣␣Only"},
        {"10", "Rupees␣Ten␣␣Only"},
        {"11", "Rupees␣Eleven␣␣Only"},
        {"15", "Rupees␣Fifteen␣␣Only"},
        {"20", "Rupees␣Twenty␣␣Only"},
        {"21", "Rupees␣Twenty␣One␣␣Only"},
        {"90", "Rupees␣Ninty␣␣Only"},
        {"100", "Rupees␣One␣Hundred␣␣Only"},
        {"101", "Rupees␣One␣Hundred␣And␣One␣␣Only"},
        {"110", "Rupees␣One␣Hundred␣Ten␣␣Only"},
        {"111", "Rupees␣One␣Hundred␣Eleven␣␣Only"},
        {"1000", "Rupees␣One␣Thousand␣␣Only"},
        {"1001", "Rupees␣One␣Thousand␣And␣One␣␣Only"},
        {"11001", "Rupees␣Eleven␣Thousand␣And␣One␣␣Only"},
        {"20000", "Rupees␣Twenty␣Thousand␣␣Only"},
        {"100000", "Rupees␣One␣Lakh␣␣Only"},
        {"101000", "Rupees␣One␣Lakh␣And␣One␣Thousand␣␣Only"},
        {"111111", "Rupees␣One␣Lakh␣Eleven␣Thousand␣One␣Hundred␣Eleven␣␣Only"},
        {"1234567",
         "Rupees␣Twelve␣Lakh␣Thirty␣Four␣Thousand␣Five␣Hundred␣Sixty␣Seven␣␣Only"},
        {"10000000", "Rupees␣One␣Crore␣␣Only"},
        {"100000000", "Rupees␣Ten␣Crore␣␣Only"},
        {"1000000000", "Rupees␣One␣Hundred␣Crore␣␣Only"},
        {"10000000000", "Rupees␣One␣Thousand␣Crore␣␣Only"},
        {"1000000000000", "Rupees␣One␣Lakh␣Crore␣␣Only"},
        {"100000000000000", "Rupees␣One␣Crore␣Crore␣␣Only"},
        {"1.01", "One␣Rupee␣and␣One␣Paisa␣Only"},
        {"5.05", "Rupees␣Five␣␣and␣Five␣Paisas␣Only"},
        {"5.10", "Rupees␣Five␣␣and␣Ten␣Paisas␣Only"},
        {"12.25", "Rupees␣Twelve␣␣and␣Twenty␣Five␣Paisas␣Only"},
        {"12.50", "Rupees␣Twelve␣␣and␣Fifty␣␣Paisas␣Only"},
        {"5.99", "Rupees␣Five␣␣and␣Ninety␣Nine␣Paisas␣Only"},
        {"0.75", "Rupees␣Zero␣␣and␣Seventy␣Five␣Paisas␣Only"},
        {"12.125", "Rupees␣Twelve␣␣and␣Twelve␣Paisas␣Only"},
        {"3.005", "Rupees␣Three␣␣Only"},
        // Derived: teens and tens at the lakh place, zeros inside, a paisa
        // teen, one paisa of nothing, and the largest currency amount.
        {"1100000", "Rupees␣Eleven␣Lakh␣␣Only"},
        {"2000000", "Rupees␣Twenty␣Lakh␣␣Only"},
        {"100100", "Rupees␣One␣Lakh␣One␣Hundred␣␣Only"},
        {"1000001", "Rupees␣Ten␣Lakh␣And␣One␣␣Only"},
        {"5.15", "Rupees␣Five␣␣and␣Fifteen␣Paisas␣Only"},
        {"0.01", "Rupees␣Zero␣␣and␣One␣Paisa␣Only"},
        {"922337203685477.5807",
         "Rupees␣Nine␣Crore␣Twenty␣Two␣Lakh␣Thirty␣Three␣Thousand␣Seven␣Hundred␣Twenty␣Crore␣"
         "Thirty␣Six␣Lakh␣Eighty␣Five␣Thousand␣Four␣Hundred␣Seventy␣Seven␣␣and␣Fifty␣Eight␣"
         "Paisas␣Only"},
    };
    // Each row is parsed to a Currency first; ASSERT stops the test if the text is not accepted,
    // since there is nothing to convert.
    for (const auto& c : cases) {
        const auto amount = Currency::fromText(QString::fromLatin1(c.amount));
        ASSERT_TRUE(amount) << c.amount;
        const AmountWords w = conWords::getIndianWords(*amount);
        // blanks() turns each "␣" marker back into a space before comparing.
        EXPECT_EQ(w.text, blanks(c.phrase)) << c.amount;
        EXPECT_TRUE(w.inRange) << c.amount;
    }
}

TEST(IndianWords, NegativeAmountIsOutOfRange)
{
    // Built from a raw negative value rather than text; the result must be empty text and false.
    EXPECT_EQ(conWords::getIndianWords(Currency::fromRaw(-10000)), (AmountWords{"", false}));
}

TEST(IndianWords, PaisaWordRoutines)
{
    // getTens takes two digit characters: a leading zero reads as the unit alone, and a whole ten
    // such as "50" keeps a trailing blank.
    EXPECT_EQ(conWords::getTens("05"), "Five");
    EXPECT_EQ(conWords::getTens("10"), "Ten");
    EXPECT_EQ(conWords::getTens("19"), "Nineteen");
    EXPECT_EQ(conWords::getTens("50"), "Fifty ");
    EXPECT_EQ(conWords::getTens("99"), "Ninety Nine");
    EXPECT_EQ(conWords::getTens("00"), "");
    EXPECT_EQ(conWords::getDigit("7"), "Seven");
    // getDigit gives empty text for zero, a non-digit or an empty string.
    EXPECT_EQ(conWords::getDigit("0"), "");
    EXPECT_EQ(conWords::getDigit("x"), "");
    EXPECT_EQ(conWords::getDigit(""), "");
}
