#pragma once
// A report template's query judged on the database server's own grammar
// before any engine sees it: the tree of the statement, parsed on the desk,
// holds only the parts a report needs, and its nesting, the size of its
// expressions and the growth of its values stay within bounds. On the
// server what runs is the text written from the judged tree, read back to
// that tree before it is sent, so what runs is what was judged.

#include <QList>
#include <QString>
#include <QStringList>

#include "reportguard/ReportRefusal.h"
#include "reportguard/text/ReportTreeTypes.h"

namespace Reports {

struct JudgedQuery {
    // Whether the tree was judged: a template the grammar cannot read is
    // refused on either engine.
    bool judged = false;
    // What the engine is sent: on the server the text written from the judged
    // tree, on SQLite the template's own text; "?" for each value.
    QString text;
    // For each "?" of the text, in order, the position of the caller's value.
    QList<int> values;
    // The patterns that take values.
    QList<PatternParts> patterns;
    // The comparisons with a subquery the server may make by hashing its
    // rows, as the template wrote them, and whether one stands elsewhere
    // than a condition of WHERE or ON (where NOT EXISTS reads instead).
    QStringList hashable;
    bool hashableElsewhere = false;
    // On SQLite, for each result column, whether a date function, CURRENT_DATE,
    // a cast to a date or a date column made it (through MAX, MIN, COALESCE,
    // CASE and the like): only such a text is read as a date, as the server
    // gives only such an expression a date's type.
    QList<bool> dateMade;
    // The parts the judge counted in all: every place the server writes an
    // expression, each copy its parser and planner make of one included.
    double parts = 0;
    // The bytes the server may print of the plan (each level's expressions
    // in bytes times the nodes of its plan, summed), and the levels of
    // SELECT it plans: both bounded.
    double printed = 0;
    double levels = 0;
};

// Judges a query whose values stand as "?" (in order). False with the
// reason, which names the part, call, cast or bound refused.
bool judgeTree(const QString& sql, Grammar grammar, JudgedQuery* out, Refusal* why);

// The judged text (JudgedQuery::text) as the server plans and runs it for a
// reading: kept apart from the levels the reading adds, no more rows than the
// limit it takes as one value after the text's own. The plan check plans it
// with that value, and the statement sent reads it.
QString limitedQuery(const QString& judgedText);
// The statement the server is sent: limitedQuery's rows counted and bounded
// in bytes before they are sent, a running total of each row's size, past
// the limit an error naming kSentTooLarge instead of the row. It takes two
// values after the text's own: the rows' limit, then the bytes'. The total
// comes as an extra last column.
QString sentStatement(const QString& judgedText);
// The parts that statement adds to a query of `columns` result columns, as
// the judge counts parts: its own, and a reference to each column in each of
// its four levels (never the column's expression: the query is kept apart).
double sentParts(int columns);
constexpr const char kSentTooLarge[] = "quillet-too-large";

}  // namespace Reports
