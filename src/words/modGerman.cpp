/*
 * Spells the whole part of an amount in German through the shared GroupWords routines, with a
 * vocabulary of short-number words, the hundreds word and the scale words. getWord looks up one
 * short number; getGermanWords converts a whole part.
 */
#include "words/modGerman.h"

#include "words/GroupWords.h"

namespace modGerman {

namespace {

// Words exist only for 0 to 20 and the whole tens 30 to 90, so 21 or 100 give the empty text; 20
// comes from the first table.
QString word(int n)
{
    static const char* const small[21] = {
        "",          "eins ",      "zwei ",      "drei ",     "vier ",      "fünf ",
        "sechs ",    "sieben ",    "acht ",      "neun ",     "zehn ",      "elf ",
        "zwölf ",    "dreizehn ",  "vierzehn ",  "fünfzehn ", "sechzehn ",  "siebzehn ",
        "achtzehn ", "neunzehn ",  "zwanzig "};
    static const char* const tens[10] = {"",          "",         "",         "dreißig ",
                                         "vierzig ",  "fünfzig ", "sechzig ", "siebzig ",
                                         "achtzig ",  "neunzig "};
    if (n >= 0 && n <= 20)
        return QString::fromUtf8(small[n]);
    if (n >= 30 && n <= 90 && n % 10 == 0)
        return QString::fromUtf8(tens[n / 10]);
    return {};
}

const GroupWords::Vocabulary kGerman = {word, "hundert ",
                                        {"Milliarde ", "Million ", "tausend ", " "}};

}  // namespace

QString getWord(const QString& number)
{
    return GroupWords::tableWord(number, kGerman);
}

AmountWords getGermanWords(const QString& wholePart)
{
    return GroupWords::convert(wholePart, kGerman);
}

}  // namespace modGerman
