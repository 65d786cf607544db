#pragma once
// What a report query's tree and its judge share: the grammar a tree is
// judged by, the tree's bounds, and the parts of a pattern that takes values.

#include <QList>
#include <QString>

namespace Reports {

// Whose rules the tree is judged by. SQLite reads its own dialect, and its
// authorizer judges calls and casts there: the grammar's reading of such a
// template (where it can read it) bounds the nesting, sizes and tables.
enum class Grammar { PostgreSQL, SQLite };

// How deep SELECTs may nest (subqueries, derived tables, WITH parts); the
// outermost SELECT is the first level.
constexpr int kMaxNesting = 8;
// How many parts one expression may come to once every reference to a
// derived table's or WITH part's column is written out as that column's
// expression (the server's planner copies it so), and the whole query.
constexpr int kMaxExpressionSize = 1000;
constexpr int kMaxQuerySize = 20000;
// The longest length a cast may give (varchar(n), numeric(n, s)).
constexpr int kMaxCastLength = 1000;
// How many tables one FROM may read (joined, or derived tables and WITH
// parts named there), and the query in all, through every SELECT, set
// operation and WITH part: the planner weighs every order of joining them,
// and a few dozen of them take it hundreds of MB and seconds no cancel reaches.
constexpr int kMaxFromTables = 10;
constexpr int kMaxTables = 30;
// How many arms one set operation may have, counted through bracketed
// groups, derived tables and WITH parts in its arms (an arm that reads a
// set operation of its own counts itself and that one's arms): the planner
// writes each condition, join condition and key above it into every arm.
// An office's union has a few arms; rows told apart by a CASE or read from
// a table need none.
constexpr int kMaxSetArms = 100;

// A number a template writes, or is handed as a value, holds what money and
// counts need: no place further than 30 from the decimal point on either
// side. The server builds a number of any length a text asks for (1e65000
// is one of 65,001 digits) and works out arithmetic on constants while it
// plans, in steps that look at no cancel. Text that is not a number in
// digits, a point and an exponent passes (the engine says what it is).
constexpr int kMaxNumberPlaces = 30;
bool withinNumberPlaces(const QString& number);
// A number the query computes (by +, -, *, /, %, sum, avg, round and the
// like, through every subquery, derived table, WITH part and set operation)
// has no digit further than this from the decimal point on either side,
// however large its values: the server's arithmetic on long numbers looks
// at no cancel (250 divisions make a number of thousands of digits, whose
// products then run for a minute past any Stop). One ratio of two sums of
// a number's values, times 100 (a share), comes to at most 92 places.
constexpr int kMaxComputedPlaces = 100;
// The text the server is sent is at most this many times the template's own
// (what the bound adds to each cast, and the grammar's own spelling).
constexpr int kMaxSentGrowth = 8;
// Infinity or NaN as the server reads them (in any case, with a sign): no
// number a reading takes, whatever its places.
bool isEndlessNumber(const QString& number);
// A number as a refusal shows it: a long one cut short.
QString shownNumber(const QString& number);

// A LIKE or ILIKE pattern made of quoted texts and values joined by "||":
// the values it takes (by the caller's positions) and the bytes of its
// quoted texts. Its values are known only when it runs, so the reading
// bounds the whole then.
struct PatternParts {
    QList<int> values;
    int bytes = 0;
};

}  // namespace Reports
