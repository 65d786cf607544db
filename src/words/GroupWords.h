#pragma once
// The algorithm that the French and German converters share: the whole part
// laid out as four groups of three digits, each non-zero group written as
// hundreds, tens and units from a small table and followed by its scale word,
// the whole text then in proper case. No linking words, no agreement.

#include <QString>
#include <QtGlobal>

#include "words/AmountWords.h"

namespace GroupWords {

struct Vocabulary {
    // The table word of 1 to 20 and of the tens 30 to 90 (lower case, one
    // trailing blank); the empty text for 0 and any other number.
    QString (*word)(int number);
    const char* hundred;   // "Cent "
    const char* scale[4];  // thousand millions, millions, thousands, units (" ")
};

// Whole parts from 0 to 999,999,999,999 given as text (see WordsInput);
// anything else is out of range with the empty text.
AmountWords convert(const QString& wholePart, const Vocabulary& vocabulary);

// The table word of a short number given as text ("7", "70"); the empty
// text for a number not in the table and for text that is no number.
QString tableWord(const QString& number, const Vocabulary& vocabulary);

}  // namespace GroupWords
