#pragma once
// The text check of a report template's query, before anything reaches an
// engine: one SELECT, named placeholders, quoting both engines read alike,
// and calls only of functions that compute a value.

#include <QString>
#include <QStringList>

#include "reportguard/ReportLimits.h"
#include "reportguard/ReportRefusal.h"

namespace Reports {

// The query of a template turned into what the driver runs: one SELECT,
// its ":name" placeholders replaced by "?" in order (names returned in
// order). Read token by token by the grammar's own scanner, as the server
// reads the text and as SQLite does (its quotes of names read first), and
// refused unless both readings pass: another statement, a second statement
// after a ";", comments, quoting that SQLite and the server would read
// differently, calls of any function but those that only compute a value,
// and the bounds before the parser. False with the reason.
bool checkQuery(const QString& sql, QString* positional, QStringList* names, Refusal* why);

// Whether a template may call the function (a lower-case name).
bool isAllowedFunction(const QString& name);
// All of them (the judge's list of forms takes each as a call on SQLite).
QStringList allowedFunctions();

// How far a template may build its values: a quoted text of the query at
// most kMaxQueryText characters, and values joined into one (by "||" or
// concat, through every SELECT the query nests or chains) at most
// kMaxValueGrowth times over. Planning works out constants, and the server
// holds every value it builds whole: a query of a few lines that doubles a
// text in nested SELECTs would otherwise grow a server process by gigabytes.
// (kMaxQueryText: ReportLimits.h.)
constexpr int kMaxValueGrowth = 64;
bool boundedValues(const QString& sql, Refusal* why);

// The bounds before the parser: ReportLimits.h.

}  // namespace Reports
