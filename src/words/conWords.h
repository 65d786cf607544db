#pragma once
// English words on the Indian scale (Hundred, Thousand, Lakh, Crore): the
// whole phrase of an amount in rupees and paisa, currency words, "and" and
// the closing " Only" included. The caller shows it as it comes.

#include <QString>

#include "runtime/Currency.h"
#include "words/AmountWords.h"

namespace conWords {

// Takes an amount (a currency number) and returns its phrase:
// "Rupees One Hundred And One  Only", "One Rupee and One Paisa Only",
// "Rupees Twelve  and Fifty  Paisas Only" (the doubled blanks are part of
// it). The paisa are the first two decimals, cut rather than rounded
// (12.125 gives Twelve Paisas). The rupees spell 90 "Ninty", the paisa
// "Ninety". Every amount from 0 up is in range; a negative amount is out of
// range with the empty text.
AmountWords getIndianWords(Runtime::Currency amount);

// Takes two digits ("05", "50") and returns the paisa words: "Five", "Ten",
// "Fifty " (a tens word keeps its blank), "Twenty Five", "" for "00".
QString getTens(const QString& twoDigits);

// Takes one digit and returns "One" to "Nine", the empty text for anything
// else ("0", "x", "").
QString getDigit(const QString& digit);

}  // namespace conWords
