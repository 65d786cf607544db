#pragma once
// Arabic words: the whole phrase of an amount, whole part with the unit's
// name, " و" and the fraction with the sub-unit's name, and the closing
// " فقط لا غير". The caller adds nothing.

#include <QString>
#include <QtGlobal>

#include "words/AmountWords.h"

namespace modArab {

// Takes the amount as displayed (symbol and "," allowed: "#1,234.50"), the
// decimals setting ("1000" for three decimals, anything else two), and the
// account's currency symbol, unit name and sub-unit name (the print settings
// of the account; empty names mean " درهم" and " فلس"). A stored name is used
// exactly, so it needs its own leading blank. Returns the phrase, e.g.
// "الف ومئتان واربعة وثلاثون درهم وخمسون فلس فقط لا غير " (the trailing
// blank comes with a fraction), " صفر" for zero. Whole parts up to
// 999,999,999,999. Out of range, with the empty text: a negative or larger
// amount, or text that is not a number once symbol and "," are gone.
AmountWords getArabicWords(const QString& amount, const QString& decimals,
                           const QString& currencySymbol = QStringLiteral("#"),
                           const QString& unitName = QString(),
                           const QString& subUnitName = QString());

// Takes a whole number from 0 to 999,999,999,999 and returns its words with
// no blank at either end ("مليون وواحد"); the empty text for 0. Out of range,
// with the empty text, below 0 or above 999,999,999,999.
AmountWords getArabicNumber(qint64 number);

}  // namespace modArab
