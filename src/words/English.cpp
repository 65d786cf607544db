#include "words/English.h"

namespace English {

namespace {

const char* const kUnits[10] = {"Zero", "One", "Two",   "Three", "Four",
                                "Five", "Six", "Seven", "Eight", "Nine"};
const char* const kTeens[10] = {"Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char* const kTens[10] = {"",      "",      "Twenty",  "Thirty", "Forty",
                               "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// Digits of the tail and scale word by the length of the number (3 to 15).
struct Split {
    int tailDigits;
    const char* scale;
};
Split splitFor(int n)
{
    if (n == 3)
        return {2, "Hundred"};
    if (n <= 6)
        return {3, "Thousand"};
    if (n <= 9)
        return {6, "Million"};
    if (n <= 12)
        return {9, "Billion"};
    return {12, "Trillion"};
}

// The words of value with one blank at each end. Every part is itself such a
// result, so joining them and folding double blanks leaves single blanks.
QString words(qint64 value)
{
    const QString digits = QString::number(value);
    const int n = int(digits.size());
    QString core;
    if (n == 1) {
        core = QLatin1String(kUnits[value]);
    } else if (n == 2) {
        const int tens = int(value / 10), unit = int(value % 10);
        if (tens == 1) {
            core = QLatin1String(kTeens[unit]);
        } else {
            core = QLatin1String(kTens[tens]);
            if (unit != 0)
                core += words(unit);
        }
    } else if (n <= 15) {
        const Split split = splitFor(n);
        qint64 divisor = 1;
        for (int i = 0; i < split.tailDigits; ++i)
            divisor *= 10;
        core = words(value / divisor) + QLatin1String(split.scale);
        if (value % divisor > 0)
            core += words(value % divisor);
    }
    QString result = u' ' + core + u' ';
    result.replace(QLatin1String("  "), QLatin1String(" "));
    return result;
}

}  // namespace

AmountWords GetFigures(const QString& number)
{
    const auto value = WordsInput::wholeNumber(number, 15);
    if (!value)
        return {QStringLiteral(" "), false};
    return {words(*value), true};
}

}  // namespace English
