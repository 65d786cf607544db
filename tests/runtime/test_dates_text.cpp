/*
 * Pins down the runtime's date and letter-case helpers. It covers dates written with a pattern,
 * dates read back against one pattern, free text recognised as a date, and upper, lower and proper
 * case on accented, sharp-s and Cyrillic text. Each table-driven loop streams the failing input
 * next to the expectation.
 */
#include <gtest/gtest.h>

#include "Printing.h"
#include "runtime/Dates.h"
#include "runtime/TextCase.h"

using namespace Runtime;

TEST(DatePatterns, Formatting)
{
    const QDate d(2024, 3, 5);
    EXPECT_EQ(formatDate(d, u"dd-MM-yyyy"), "05-03-2024");
    EXPECT_EQ(formatDate(d, u"MM-dd-yyyy"), "03-05-2024");
    EXPECT_EQ(formatDate(d, u"dd-MMM-yyyy"), "05-Mar-2024");
    EXPECT_EQ(formatDate(d, u"dd MMM"), "05 Mar");
    EXPECT_EQ(formatDate(d, u"d/M/yy"), "5/3/24");
    EXPECT_EQ(formatDate(d, u"dddd d MMMM yyyy"), "Tuesday 5 March 2024");
    EXPECT_EQ(formatDate(d, u"yyyy-MM-dd"), "2024-03-05");
    // Only MM is the month: a lower-case mm is no field and stays as written.
    EXPECT_EQ(formatDate(d, u"dd-mm-yyyy"), "05-mm-2024");
    // An invalid date formats to an empty text, whatever the pattern.
    EXPECT_EQ(formatDate(QDate(), u"dd-MM-yyyy"), "");
}

TEST(DatePatterns, ReadingOnePattern)
{
    EXPECT_EQ(parseDate(u"05-03-2024", u"dd-MM-yyyy"), QDate(2024, 3, 5));
    // Reading is lenient about leading zeros: a one-digit day and month still fit dd and MM.
    EXPECT_EQ(parseDate(u"5-3-2024", u"dd-MM-yyyy"), QDate(2024, 3, 5));
    EXPECT_EQ(parseDate(u"03-05-2024", u"MM-dd-yyyy"), QDate(2024, 3, 5));
    EXPECT_EQ(parseDate(u"05-mar-2024", u"dd-MMM-yyyy"), QDate(2024, 3, 5));
    // A two-digit yy field reads 24 as 2024.
    EXPECT_EQ(parseDate(u"05-03-24", u"dd-MM-yy"), QDate(2024, 3, 5));
    // Reading checks both the calendar and the whole text: a 31 February, another separator,
    // trailing characters or a month abbreviation not in English each give an invalid date.
    EXPECT_FALSE(parseDate(u"31-02-2024", u"dd-MM-yyyy").isValid());
    EXPECT_FALSE(parseDate(u"05/03/2024", u"dd-MM-yyyy").isValid());
    EXPECT_FALSE(parseDate(u"05-03-2024x", u"dd-MM-yyyy").isValid());
    EXPECT_FALSE(parseDate(u"05-Mrz-2024", u"dd-MMM-yyyy").isValid());
}

TEST(DatePatterns, TellingADate)
{
    // Accepted shapes: ISO with or without a time, and day-first numbers with -, / or . and
    // surrounding spaces. Two-digit years are read, and month names may be abbreviated or in full.
    const struct {
        const char* text;
        QDate date;
    } dates[] = {
        {"2024-01-31", QDate(2024, 1, 31)},          {"2024-01-31 00:00:00", QDate(2024, 1, 31)},
        {"2024-01-31T10:20:30.5", QDate(2024, 1, 31)}, {"31-01-2024", QDate(2024, 1, 31)},
        {" 31/1/2024 ", QDate(2024, 1, 31)},         {"31.01.24", QDate(2024, 1, 31)},
        {"01-02-2024", QDate(2024, 2, 1)},           {"31-Jan-2024", QDate(2024, 1, 31)},
        {"31 January 2024", QDate(2024, 1, 31)},     {"Jan 31, 2024", QDate(2024, 1, 31)},
        {"1-1-30", QDate(1930, 1, 1)},               {"1-1-29", QDate(2029, 1, 1)},
    };
    // The two-digit cases pin the century boundary: 30 reads as 1930 and 29 as 2029. The case
    // 01-02-2024 giving 1 February shows that an ambiguous numeric date is read day first.
    for (const auto& c : dates)
        EXPECT_EQ(toDate(QString::fromLatin1(c.text)), c.date) << c.text;
    // Refused: empty text, words, bare or decimal numbers, impossible dates, a thirteenth month,
    // unknown month names and mixed separators.
    for (const char* text : {"", "next week", "31-02-2024", "2024-13-01", "12", "1234.5",
                             "31-Foo-2024", "31-01/2024"})
        EXPECT_FALSE(isDate(QString::fromLatin1(text))) << text;
}

TEST(TextCase, UpperLowerAndProper)
{
    // Upper case leaves ß as it is rather than expanding it.
    EXPECT_EQ(upperCase(u"Dreißig und fünf"), QString::fromUtf8("DREIßIG UND FÜNF"));
    EXPECT_EQ(upperCase(u"Один рубль"), QString::fromUtf8("ОДИН РУБЛЬ"));
    EXPECT_EQ(upperCase(u"Seicientos Millón"), QString::fromUtf8("SEICIENTOS MILLÓN"));
    EXPECT_EQ(lowerCase(u"DREIßIG"), QString::fromUtf8("dreißig"));
    // Proper case raises the first letter after a space or tab and lowers the rest, so a hyphen or
    // apostrophe does not start a word, and leading or trailing whitespace survives.
    const struct {
        const char* in;
        const char* out;
    } proper[] = {
        {"quatre-vingt-dix neuf ", "Quatre-vingt-dix Neuf "},
        {"eins hundert dreißig ", "Eins Hundert Dreißig "},
        {"ZWÖLF TAUSEND", "Zwölf Tausend"},
        {" dix-sept\tsept", " Dix-sept\tSept"},
        {"o'neil", "O'neil"},
        {"", ""},
    };
    for (const auto& c : proper)
        EXPECT_EQ(properCase(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
