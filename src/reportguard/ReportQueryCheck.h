#pragma once
// The text check of a report template's query, before anything reaches an
// engine: one SELECT, named placeholders, quoting both engines read alike,
// and calls only of functions that compute a value.

#include <QString>
#include <QStringList>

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

// How far a template may build its values: a quoted text of the query at
// most kMaxQueryText characters, and values joined into one (by "||" or
// concat, through every SELECT the query nests or chains) at most
// kMaxValueGrowth times over. Planning works out constants, and the server
// holds every value it builds whole: a query of a few lines that doubles a
// text in nested SELECTs would otherwise grow a server process by gigabytes.
constexpr int kMaxQueryText = 1000;
constexpr int kMaxValueGrowth = 64;
bool boundedValues(const QString& sql, Refusal* why);

// What makes the grammar's tree deep or large, counted on the tokens of the
// grammar's own scanner over the text its parser is given, before anything
// recursive reads it: brackets and CASE nested, operators chained without
// brackets (each bracket a level deeper adds to the chain it opens in), set
// operations and joins stacked, the items of one list, and the words and
// marks in all. A report stays far within these; a chain of thousands would
// overflow the parser library's stack, and a query of a hundred thousand
// parts takes seconds to judge.
constexpr int kMaxDepth = 100;
constexpr int kMaxChain = 300;
constexpr int kMaxListItems = 1000;
constexpr int kMaxTokens = 20000;

}  // namespace Reports
