#pragma once
// Russian words of an amount: the whole part with the scale words and the
// currency in the forms the number asks for, then the kopecks (or cents) as
// two digits with the sub-unit's matching form. It writes the fraction
// itself; the caller adds only its closing stars.

#include <QString>

#include "words/AmountWords.h"

namespace modRussian {

// Takes the amount with its fraction and the currency chosen on the header
// strip: a text containing "руб", "дол", "евр" or "грив" (tested in that
// order, any case) means roubles, dollars, euros or hryvnias; the empty text
// means no currency or sub-unit name; any other text is written as the
// currency itself with "сотая"/"сотых" as sub-unit. Returns e.g.
// "Двадцать одна тысяча рублей 00 копеек", "Пять  00 " with no currency.
// The sub-units are the hundredths brought to the nearest whole number, a
// half to the even one; a fraction that comes to 100 carries into the whole
// part. Whole parts up to 999,999,999,999; a negative, larger or infinite
// amount is out of range with the empty text.
AmountWords getRussianWords(double amount, const QString& currency = QString());

}  // namespace modRussian
