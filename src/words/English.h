#pragma once
// English words on the international scale (Hundred, Thousand, Million,
// Billion, Trillion): the words of one whole number and nothing else. The
// caller adds currency name, "and", fraction and closing text.

#include <QString>

#include "words/AmountWords.h"

namespace English {

// Takes a whole number as decimal digits, at most followed by a decimal
// point ("1234", "007", "05", "123."); it is read by its value. Returns its
// words, each with a capital, with one blank before the first word, between
// words and after the last: " One Hundred One ". Zero is " Zero ".
// Up to 15 digits. Out of range, with a single blank as text: 16 digits or
// more, and text that is not such a number (a sign, separators, decimals).
// The cheque window's GetFigures and the voucher module's getFigures are
// this routine.
AmountWords GetFigures(const QString& number);

}  // namespace English
