/*
 * Checks modArab's two routines against tables: getArabicNumber turns a qint64 into Arabic words,
 * and getArabicWords turns amount text into a full phrase. That phrase holds the whole unit, the
 * sub-unit and the closing words. Both return an AmountWords: the text plus an inRange flag.
 * Anything they cannot write comes back as empty text with inRange false. This holds for numbers
 * past twelve digits, negatives and text that is no number.
 */
#include <gtest/gtest.h>

#include "WordsTest.h"
#include "words/modArab.h"

TEST(ArabicWords, NumberWords)
{
    // One row per number: the value and the exact words expected for it. Zero maps to empty text,
    // yet the loop still expects it to be in range.
    const struct {
        qint64 number;
        const char* words;
    } cases[] = {
        {0, ""},
        {1, "واحد"},
        {2, "اثنان"},
        {10, "عشرة"},
        {11, "احدى عشر"},
        {12, "اثنى عشر"},
        {13, "ثلاثة عشر"},
        {15, "خمسة عشر"},
        {19, "تسعة عشر"},
        {20, "عشرون"},
        {21, "واحد وعشرون"},
        {99, "تسعة وتسعون"},
        {100, "مائة"},
        {101, "مائة وواحد"},
        {110, "مائة وعشرة"},
        {111, "مائة واحدى عشر"},
        {200, "مئتان"},
        {305, "ثلاثمائة وخمسة"},
        {800, "ثمانمائة"},
        {999, "تسعمائة وتسعة وتسعون"},
        {1000, "الف"},
        {1001, "الف وواحد"},
        {1234, "الف ومئتان واربعة وثلاثون"},
        {2000, "الفان"},
        {3000, "ثلاثة آلاف"},
        {10000, "عشرة آلاف"},
        {11000, "احدى عشر الف"},
        {100000, "مائة الف"},
        {101000, "مائة وواحد الف"},
        {1000000, "مليون"},
        {1000001, "مليون وواحد"},
        {1234567, "مليون ومئتان واربعة وثلاثون الف وخمسمائة وسبعة وستون"},
        {2000000, "مليونان"},
        {3000000, "ثلاثة ملايين"},
        {11000000, "احدى عشر مليون"},
        {1000000000, "مليار"},
        {2000000000, "ملياران"},
        {3000000000, "ثلاثة مليار"},
        {999999999999,
         "تسعمائة وتسعة وتسعون مليار وتسعمائة وتسعة وتسعون مليون وتسعمائة وتسعة وتسعون الف "
         "وتسعمائة وتسعة وتسعون"},
        // Derived: the dual thousands after a million, ten of a plural level,
        // a teen count of thousands and of billions, zeros between levels.
        {1002000, "مليون والفان"},
        {10000000, "عشرة ملايين"},
        {12000, "اثنى عشر الف"},
        {11000000000, "احدى عشر مليار"},
        {1000000001, "مليار وواحد"},
        {700, "سبعمائة"},
    };
    // Each row must match its words exactly and be reported in range; the number is streamed so a
    // failure names the row.
    for (const auto& c : cases) {
        const AmountWords w = modArab::getArabicNumber(c.number);
        EXPECT_EQ(w.text, u8(c.words)) << c.number;
        EXPECT_TRUE(w.inRange) << c.number;
    }
    // 1000000000000 is one past the twelve-digit maximum tested above, and -1 is just below zero;
    // both give the empty, out-of-range result.
    EXPECT_EQ(modArab::getArabicNumber(1000000000000), (AmountWords{"", false}));
    EXPECT_EQ(modArab::getArabicNumber(-1), (AmountWords{"", false}));
}

TEST(ArabicWords, Phrases)
{
    // The words column has no outer blanks; the two flags say whether the phrase must begin or end
    // with one.
    const struct {
        const char* amount;
        const char* decimals;
        const char* words;
        bool blankAtStart, blankAtEnd;
    } cases[] = {
        {"0.00", "100", "صفر", true, false},
        {"1.00", "100", "واحد درهم فقط لا غير", false, false},
        {"11.00", "100", "احدى عشر درهم فقط لا غير", false, false},
        {"100.00", "100", "مائة درهم فقط لا غير", false, false},
        {"1234567.00", "100",
         "مليون ومئتان واربعة وثلاثون الف وخمسمائة وسبعة وستون درهم فقط لا غير", false, false},
        {"#1,234.50", "100", "الف ومئتان واربعة وثلاثون درهم وخمسون فلس فقط لا غير", false, true},
        {"100.05", "100", "مائة درهم وخمسة فلس فقط لا غير", false, true},
        {"0.50", "100", "خمسون فلس فقط لا غير", false, false},
        {"1.250", "1000", "واحد درهم ومئتان وخمسون فلس فقط لا غير", false, true},
        {"15.000", "1000", "خمسة عشر درهم فقط لا غير", false, false},
        // Derived: dual forms on both sides, three-decimal sub-units below
        // ten, a fraction that rounds up into the whole part, the largest.
        {"2.02", "100", "اثنان درهم واثنان فلس فقط لا غير", false, true},
        {"#2,000,000.00", "100", "مليونان درهم فقط لا غير", false, false},
        {"1.005", "1000", "واحد درهم وخمسة فلس فقط لا غير", false, true},
        {"1.999", "100", "اثنان درهم فقط لا غير", false, false},
        {"999,999,999,999.99", "",
         "تسعمائة وتسعة وتسعون مليار وتسعمائة وتسعة وتسعون مليون وتسعمائة وتسعة وتسعون الف "
         "وتسعمائة وتسعة وتسعون درهم وتسعة وتسعون فلس فقط لا غير",
         false, true},
    };
    for (const auto& c : cases) {
        // Builds the exact expected text by adding a single blank where a flag asks for it, so a
        // missing or extra outer blank fails the comparison.
        const QString expected = (c.blankAtStart ? " " : "") + u8(c.words) +
                                 (c.blankAtEnd ? " " : "");
        // The second argument is the decimals text: "100" reads two places and "1000" three. With
        // "100", "1.999" becomes two whole units, and an empty decimals text still yields
        // two-digit sub-units in the last row.
        const AmountWords w = modArab::getArabicWords(u8(c.amount), u8(c.decimals));
        EXPECT_EQ(w.text, expected) << c.amount;
        EXPECT_TRUE(w.inRange) << c.amount;
        // No phrase may hold two blanks in a row, whatever the flags say.
        EXPECT_FALSE(w.text.contains(QLatin1String("  "))) << c.amount;
    }
}

// The third argument names the account symbol to strip. Calls that pass none still accept the
// leading "#" used in the Phrases table.
TEST(ArabicWords, AccountSymbolAndNamesAreParameters)
{
    EXPECT_EQ(modArab::getArabicWords("$1,000.00", "100", "$").text, u8("الف درهم فقط لا غير"));
    // A symbol of several characters, removed wherever it stands.
    EXPECT_EQ(modArab::getArabicWords("AED 5.00", "100", "AED").text,
              u8("خمسة درهم فقط لا غير"));
    // Stored names are used exactly: no blank is put in front of them.
    EXPECT_EQ(modArab::getArabicWords("3.25", "100", "#", u8(" دينار"), u8(" فلس")).text,
              u8("ثلاثة دينار وخمسة وعشرون فلس فقط لا غير "));
    // A unit name with no leading blank is joined straight onto the number word.
    EXPECT_EQ(modArab::getArabicWords("1.00", "100", "#", u8("ريال")).text,
              u8("واحدريال فقط لا غير"));
}

TEST(ArabicWords, WhatItCannotWriteIsOutOfRange)
{
    // Each input gives exactly empty text and false: too large, negative, not a number, empty, or
    // a symbol with no digits.
    for (const char* amount : {"1000000000000.00", "-5.00", "abc", "", "#"}) {
        const AmountWords w = modArab::getArabicWords(u8(amount), "100");
        EXPECT_EQ(w, (AmountWords{"", false})) << amount;
    }
    // The symbol of another account is not removed, so the text is no number.
    EXPECT_FALSE(modArab::getArabicWords("$5.00", "100", "#").inRange);
}
