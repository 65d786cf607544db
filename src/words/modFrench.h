#pragma once
// French words of the whole part of an amount, for the cheque's words lines.
// The caller writes fraction and closing text.

#include <QString>

#include "words/AmountWords.h"

namespace modFrench {

// Takes the whole part as decimal digits ("1234"; leading zeros and a
// trailing point make no difference). Returns the words in proper case, with
// no linking word and no agreement, each group followed by its scale word:
// "Un Cent Un  ", "Soixante-dix Un  ", "Quatre-vingts  ", "Deux Mille ".
// The text ends with two blanks when the last three digits are not all 0,
// with one otherwise, and is empty for 0. Up to 999,999,999,999; above it,
// or for text that is not such a number, out of range with the empty text.
AmountWords getFrenchWords(const QString& wholePart);

// Takes a short number as text ("7", "70", "15") and returns its table word
// in lower case with one trailing blank ("sept ", "soixante-dix "); the
// empty text for 0 and for numbers not in the table (21, 100).
QString getWord(const QString& number);

}  // namespace modFrench
