#pragma once
// Spanish words of the whole part of an amount, for the cheque's words
// lines, up to 999,999,999. The caller writes fraction and closing text.
//
// Every part of the number is followed by one blank even when it comes out
// empty, so the words carry runs of blanks where a group or the hundreds are
// zero ("Doscientos  Mil     "); the spellings are those of the word table
// (Veintiun, Dieciseis, Seicientos, no accent but in "Un Millón").

#include <QString>
#include <QtGlobal>
#include <array>

#include "runtime/Currency.h"
#include "words/AmountWords.h"

namespace modSpanish {

// Takes the amount as a currency number (its fraction is ignored) and a
// name (the callers pass the empty text). Returns the words, then one blank,
// the name and two blanks: "Ciento Un   ", "Mil  Un   ", "Cero   " for 0.
// Out of range: above 999,999,999 the text is the message
// "La cantidad es muy grande (>999999999.xx)" alone; below 0 it is empty.
AmountWords getSpanishWords(Runtime::Currency amount, const QString& name = QString());

// The words of the millions of an amount of 1,000,000 or more, without a
// trailing blank: "Un Millón", "Dos Millones", "Doscientos  Millones".
QString getMillions(qint64 amount);

// The words of all thousands of an amount of 1,000 or more (the millions
// counted in), without a trailing blank: "Mil", "Veintiun Mil",
// "Doscientos  Mil", " Un Mil" after a million; a single blank when they end
// in 000.
QString getThousands(qint64 amount);

// The hundreds word of a number's last three digits: "Cien" for exactly 100,
// "Ciento" to "Novecientos" (and "Seicientos") otherwise, empty below 100.
QString getHundreds(qint64 number);

// The table word of a number's last two digits: "" for 00, "Un" to
// "Noventa y Nueve".
QString getTwoDigits(qint64 number);

// The word table for 0 to 100, built once by the table's rules.
const std::array<QString, 101>& fillWords();

}  // namespace modSpanish
