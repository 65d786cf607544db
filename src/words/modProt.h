#pragma once
// Portuguese words (European forms: Catorze, Dezasseis, Bilião) of the whole
// part of an amount, for the cheque's words lines. The caller writes
// fraction and closing text.

#include <QString>

#include "words/AmountWords.h"

namespace modProt {

// Takes the amount (its fraction is ignored), a plural and a singular
// currency name (the callers pass two empty names). Returns the words with
// "e" within groups and before a last group below one hundred or of whole
// hundreds, ", " between other groups, "Menos " for a negative amount, then
// one blank and the singular name when the whole part is 1, the plural
// otherwise: "Mil, Duzentos e Trinta e Quatro ", "Um Milhão e Cem ". The
// empty text when the whole part is 0. Whole parts up to
// 999,999,999,999,999,999 either way; beyond them, or for a value that is
// not finite, out of range with the empty text.
AmountWords getPortugueseWords(double amount, const QString& pluralName = QString(),
                               const QString& singularName = QString());

}  // namespace modProt
