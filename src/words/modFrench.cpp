/*
 * Spells the whole part of an amount in French by handing one vocabulary to the shared GroupWords
 * routines. The vocabulary holds a word function for short numbers, the hundreds word and the
 * scale words. getWord and getFrenchWords differ only in which of those routines they call.
 */
#include "words/modFrench.h"

#include "words/GroupWords.h"

namespace modFrench {

namespace {

// Only 0 to 20 and the whole tens 30 to 90 have words. 20 comes from the first table, so tens[2]
// stays empty, and 25 or 100 give the empty text.
QString word(int n)
{
    static const char* const small[21] = {
        "",         "un ",     "deux ",     "trois ",    "quatre ",  "cinq ",     "six ",
        "sept ",    "huit ",   "neuf ",     "dix ",      "onze ",    "douze ",    "treize ",
        "quatorze ", "quinze ", "seize ",    "dix-sept ", "dix-huit ", "dix-neuf ", "vingt "};
    static const char* const tens[10] = {"",         "",          "",
                                         "trente ",  "quarante ", "cinquante ",
                                         "soixante ", "soixante-dix ", "quatre-vingts ",
                                         "quatre-vingt-dix "};
    if (n >= 0 && n <= 20)
        return QString::fromLatin1(small[n]);
    if (n >= 30 && n <= 90 && n % 10 == 0)
        return QString::fromLatin1(tens[n / 10]);
    return {};
}

// The scale words run from the largest group down: thousand millions, millions, thousands, then
// the units group's single blank.
const GroupWords::Vocabulary kFrench = {word, "Cent ", {"Milliard ", "Million ", "Mille ", " "}};

}  // namespace

QString getWord(const QString& number)
{
    return GroupWords::tableWord(number, kFrench);
}

AmountWords getFrenchWords(const QString& wholePart)
{
    return GroupWords::convert(wholePart, kFrench);
}

}  // namespace modFrench
