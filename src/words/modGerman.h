#pragma once
// German words of the whole part of an amount, for the cheque's words lines.
// The caller writes fraction and closing text.

#include <QString>

#include "words/AmountWords.h"

namespace modGerman {

// Takes the whole part as decimal digits ("1234"; leading zeros and a
// trailing point make no difference). Returns the words in proper case, in
// the order of the digits (no inversion of units and tens, no "und"), each
// group followed by its scale word: "Zwanzig Eins  ", "Eins Hundert  ",
// "Zwei Tausend ". The text ends with two blanks when the last three digits
// are not all 0, with one otherwise, and is empty for 0. Up to
// 999,999,999,999; above it, or for text that is not such a number, out of
// range with the empty text.
AmountWords getGermanWords(const QString& wholePart);

// Takes a short number as text ("7", "70", "15") and returns its table word
// in lower case with one trailing blank ("sieben ", "siebzig "); the empty
// text for 0 and for numbers not in the table (21, 100).
QString getWord(const QString& number);

}  // namespace modGerman
