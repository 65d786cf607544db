#pragma once
// What every amount-in-words converter answers: the words, whose blanks,
// capitals and trailing blanks are exact output (stored cheques and printed
// layouts depend on them), and whether the amount lay within the range the
// converter can write. A caller must not print words whose inRange is false:
// their text is the converter's answer for an amount it cannot write (a
// single blank, an empty text, or the Spanish message for a large amount).
//
// The converters keep no state, read no database and show no message: what a
// program-wide setting would supply (currency symbol, unit names) comes in as
// a parameter whose default is the setting's default.

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

struct AmountWords {
    QString text;
    bool inRange = true;

    friend bool operator==(const AmountWords&, const AmountWords&) = default;
};

namespace WordsInput {

// The whole number that a converter taking text is given: decimal digits,
// blanks around them and at most a trailing "." allowed ("007", "123.").
// Nothing for any other text (a sign, separators, decimals, no digit) or for
// more than maxDigits significant digits.
std::optional<qint64> wholeNumber(QStringView text, int maxDigits);

}  // namespace WordsInput
