#pragma once
// What one report template's reading may take.

#include <QtGlobal>

namespace Reports {

// The longest template's query, in bytes of its text (UTF-8), checked before
// anything reads it: an office's report query is a few KB.
constexpr int kMaxQueryBytes = 64 * 1024;

// What one value and one row of a template's query may be on SQLite: a
// voucher's longest text is a few hundred characters; a value past 64 KB, a
// row of more than 200 columns, a LIKE pattern past 1,000 bytes is refused
// inside the engine. (On the server the byte limit below bounds each row
// before it is sent.)
constexpr int kMaxValueBytes = 64 * 1024;
constexpr int kMaxColumns = 200;
constexpr int kMaxPatternBytes = 1000;

// What one template's query may take: rows, bytes of every value read in
// all, and time. Past any of them the report is refused.
// A reading runs in a process of its own, whose address space the system
// bounds: what the process takes before it reads a row (about 185 MB: Qt,
// the server's client library, SQLite, and the 64 MB stack of the grammar's
// recursion), SQLite's own bound on what one reading holds
// (kSqliteReadingHardMb), and the most rows a reading gives as they are
// held and handed over, with little to spare.
constexpr qint64 kReadingAddressSpaceMb = 512;

struct QueryLimits {
    int rows = 10000;
    int milliseconds = 15000;
    qint64 bytes = 4 * 1024 * 1024;
    qint64 addressSpaceMb = kReadingAddressSpaceMb;
};
QueryLimits queryLimits();
void setQueryLimits(const QueryLimits& limits);  // tests lower them

// What each value counts toward a reading's bytes beside its text (two bytes
// a UTF-16 unit, as it goes to the desk) or its bytes: its own place in the
// row the desk keeps, which a NULL and an empty text take too. Within the
// bytes a reading may give, the desk's copy stays a few times their size.
constexpr qint64 kValueBytes = 16;

// The longest quoted text, name or parameter's value a template may have.
constexpr int kMaxQueryText = 1000;

// What one reading may hold in memory in all, however many steps of its plan
// keep rows (sorts, windows, groupings, materialized rows, set operations):
// each such step holds up to its share of it and writes the rest to
// temporary files. A step's share is at most 4 MB and at least 64 kB (the
// least the server takes), so a plan of more steps than the budget holds at
// that least is refused.
constexpr qint64 kReadingMemoryKb = 64 * 1024;
constexpr qint64 kStepMemoryMaxKb = 4 * 1024;
constexpr qint64 kStepMemoryMinKb = 64;
constexpr int kMaxMemorySteps = int(kReadingMemoryKb / kStepMemoryMinKb);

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

// What the server may print of a template's plan, bounded by arithmetic
// before anything runs: each level of SELECT (each arm of a set operation,
// each subquery, derived table and WITH part) prints its own expressions at
// every node of its plan, so the bytes a level's expressions may be printed
// in times the nodes the level may make, summed over the levels. The server
// builds such a print whole and holds a few times its size while it does:
// 24 MB keeps it far within a server process's few hundred MB; an office's
// template comes to a few hundred KB.
constexpr double kMaxPrintedBytes = 24.0 * 1024 * 1024;
// The levels of SELECT one template may plan, through every nesting: each
// planned level costs the server tens of KB however small it is.
constexpr int kMaxLevels = 400;

}  // namespace Reports
