#pragma once
// Dates as every window writes and reads them, in English month names
// whatever the machine's locale.
//
// Patterns: "d" and "dd" the day (dd with two digits), "M" and "MM" the month
// (MM with two digits; MM is always the month, never minutes), "MMM" the
// month's abbreviated name (Jan), "MMMM" its full name (January), "ddd" and
// "dddd" the weekday's name (Mon, Monday), "yy" and "yyyy" the year in two or
// four digits; every other character is written as it stands. The system's
// fixed pattern is "dd-MM-yyyy".

#include <QDate>
#include <QString>
#include <QStringView>

namespace Runtime {

QString formatDate(const QDate& date, QStringView pattern);

// Reads text written in one pattern: the day and month numbers in one or two
// digits whether the pattern says d or dd, month names (short or full) in any
// case, the year in exactly the pattern's digits. An invalid date when the
// text does not fit the pattern or names no real day.
QDate parseDate(QStringView text, QStringView pattern);

// Reads a date from text that a person or a database may have written,
// blanks around allowed, the day always before the month where both are
// numbers: year first "2024-01-31" (a time after it is ignored); day first
// "31-01-2024", "31/1/2024", "31.01.24"; with the month's name
// "31-Jan-2024", "31 January 2024", "Jan 31, 2024". A two-digit year is
// 2000 to 2029 for 00 to 29 and 1930 to 1999 otherwise. Invalid when the
// text is none of these or names no real day (31-02-2024).
QDate toDate(QStringView text);
bool isDate(QStringView text);

}  // namespace Runtime
