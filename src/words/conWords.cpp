/*
 * Writes a non-negative currency amount as an Indian-scale phrase: rupeeWords spells the whole
 * part digit by digit from the right, looking up each position's role in a table, and the first
 * two decimals of the amount's text become paisa words through getTens and getDigit. Rupee words
 * and paisa tens keep a trailing blank and the joining texts bring their own, which gives the
 * doubled blanks.
 */
#include "words/conWords.h"

#include <QLatin1String>

namespace conWords {

namespace {

// Rupee words: each ends with one blank.
const char* const kUnits[10] = {"Zero ", "One ", "Two ",   "Three ", "Four ",
                                "Five ", "Six ", "Seven ", "Eight ", "Nine "};
const char* const kTeens[10] = {"Ten ",     "Eleven ",  "Twelve ",    "Thirteen ", "Fourteen ",
                                "Fifteen ", "Sixteen ", "Seventeen ", "Eighteen ", "Nineteen "};
const char* const kTens[10] = {"",       "",       "Twenty ",  "Thirty ", "Forty ",
                               "Fifty ", "Sixty ", "Seventy ", "Eighty ", "Ninty "};

// Paisa words.
const char* const kPaisaUnits[10] = {"",     "One", "Two",   "Three", "Four",
                                     "Five", "Six", "Seven", "Eight", "Nine"};
const char* const kPaisaTeens[10] = {"Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                     "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char* const kPaisaTens[10] = {"",       "",       "Twenty ",  "Thirty ", "Forty ",
                                    "Fifty ", "Sixty ", "Seventy ", "Eighty ", "Ninety "};

// Digit positions from the right, 1 to 15. A unit position's scale word goes
// in front of its own non-zero digit; a tens position's goes in front when
// the digit to its right is 0 (the lakh or crore of 20,00,000 or 20,00,00,000).
enum class TensScale { None, WhenDigitNotZero, Always };
struct Position {
    bool tens;
    const char* scale;
    TensScale tensRule;
};
// Index 0 is never read because p starts at 1; positions 10 to 15 repeat the pattern of 3 to 8
// above the crore.
const Position kPositions[16] = {
    {false, "", TensScale::None},
    {false, "", TensScale::None},                          // 1
    {true, "", TensScale::None},                           // 2
    {false, "Hundred ", TensScale::None},                  // 3
    {false, "Thousand ", TensScale::None},                 // 4
    {true, "Thousand ", TensScale::WhenDigitNotZero},      // 5
    {false, "Lakh ", TensScale::None},                     // 6
    {true, "Lakh ", TensScale::WhenDigitNotZero},          // 7
    {false, "Crore ", TensScale::None},                    // 8
    {true, "Crore ", TensScale::Always},                   // 9
    {false, "Hundred ", TensScale::None},                  // 10
    {false, "Thousand ", TensScale::None},                 // 11
    {true, "Thousand ", TensScale::WhenDigitNotZero},      // 12
    {false, "Lakh ", TensScale::None},                     // 13
    {true, "Lakh ", TensScale::WhenDigitNotZero},          // 14
    {false, "Crore ", TensScale::None},                    // 15
};

// The rupee words, built from the rightmost digit leftwards, each digit's
// words put in front of those built so far.
QString rupeeWords(qint64 whole)
{
    const QString digits = QString::number(whole);
    QString w;
    int right = 0;  // the digit handled just before
    for (int p = 1; p <= digits.size() && p <= 15; ++p) {
        const int d = digits[digits.size() - p].unicode() - u'0';
        const Position& pos = kPositions[p];
        if (!pos.tens) {
            if (d != 0)
                w.prepend(QLatin1String(pos.scale));
            // Only the rightmost position writes a zero, as "Zero "; every tens step removes it,
            // so it survives only for the amount 0.
            if (d != 0 || p == 1)
                w.prepend(QLatin1String(kUnits[d]));
        } else {
            // Position 9 adds "Crore " even when its own digit is 0, so 1,00,00,00,000 reads "One
            // Hundred Crore ".
            if (right == 0 && (pos.tensRule == TensScale::Always ||
                               (pos.tensRule == TensScale::WhenDigitNotZero && d != 0)))
                w.prepend(QLatin1String(pos.scale));
            if (d == 0) {
                // A zero tens over a non-zero unit brings "And ": 1005 gives "One Thousand And
                // Five ".
                if (right != 0)
                    w.prepend(QLatin1String("And "));
            } else if (d == 1) {
                // Over a zero unit a tens 1 writes "Ten "; 10 builds "Ten Zero " and the removal
                // below leaves "Ten ".
                if (right == 0) {
                    w.prepend(QLatin1String("Ten "));
                } else {
                    // The unit word just written becomes its teen word; only
                    // that first word changes.
                    const QLatin1String unit(kUnits[right]);
                    // The unit step prepended its word last, so it heads w: for 15,00,000 "Five
                    // Lakh " becomes "Fifteen Lakh ".
                    if (w.startsWith(unit))
                        w.replace(0, unit.size(), QLatin1String(kTeens[right]));
                }
            } else {
                w.prepend(QLatin1String(kTens[d]));
            }
            w.remove(QLatin1String("Zero "));
        }
        right = d;
    }
    return w;
}

}  // namespace

QString getDigit(const QString& digit)
{
    bool ok = false;
    const int v = digit.toInt(&ok);
    // "0", "x" and "" all give the empty text: the first lies outside 1 to 9, the others fail
    // toInt.
    return ok && v >= 1 && v <= 9 ? QString::fromLatin1(kPaisaUnits[v]) : QString();
}

QString getTens(const QString& twoDigits)
{
    if (twoDigits.size() != 2)
        return {};
    const QString first = twoDigits.left(1);
    // A leading 1 makes a teen: "15" picks kPaisaTeens[5], "Fifteen".
    if (first == u'1') {
        bool ok = false;
        const int v = twoDigits.toInt(&ok);
        return ok ? QString::fromLatin1(kPaisaTeens[v - 10]) : QString();
    }
    bool ok = false;
    const int tens = first.toInt(&ok);
    // "50" gives "Fifty " with nothing from getDigit("0"); "05" gives no tens word, then "Five".
    const QString tensWord = ok ? QString::fromLatin1(kPaisaTens[tens]) : QString();
    return tensWord + getDigit(twoDigits.mid(1));
}

AmountWords getIndianWords(Runtime::Currency amount)
{
    // Checked on the raw value, so a negative amount never reaches rupeeWords.
    if (amount.raw() < 0)
        return {QString(), false};

    const QString w = rupeeWords(amount.wholePart());
    // Only a whole part of exactly 1 takes "One Rupee"; 0 gives "Rupees Zero ".
    QString phrase = w == QLatin1String("One ") ? QStringLiteral("One Rupee")
                                                : QStringLiteral("Rupees ") + w;

    // The paisa: the first two decimals of the shortest form, cut, not rounded.
    const QString text = amount.toString();
    const qsizetype point = text.indexOf(u'.');
    if (point >= 0) {
        // Padding before cutting reads "5" as "50", so 12.5 gives " and Fifty  Paisas"; 12.001
        // gives "00" and no paisa words.
        const QString paisa = (text.mid(point + 1) + QLatin1String("00")).left(2);
        const QString words = getTens(paisa);
        // "01" is the only two-digit text whose words are "One", so it alone takes the singular.
        if (words == QLatin1String("One"))
            phrase += QLatin1String(" and One Paisa");
        else if (!words.isEmpty())
            phrase += QLatin1String(" and ") + words + QLatin1String(" Paisas");
    }
    return {phrase + QLatin1String(" Only"), true};
}

}  // namespace conWords
