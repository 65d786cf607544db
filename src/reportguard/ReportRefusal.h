#pragma once
// Why a report template's query was refused or its reading ended: a code
// and the value it names (a function, a table, a limit). The voucher layer
// turns it into the interface language; the data layer says no sentence.

#include <QString>
#include <QStringList>

#include "reportguard/ReportLimits.h"

namespace Reports {

enum class Reason {
    None,
    // The text check.
    NotSelect,           // the query does not begin with SELECT
    BackslashOrDollar,   // escapes or dollar quoting
    UnclosedQuote,
    Nul,                 // a NUL character
    LongName,            // value: the longest name allowed
    Comment,
    SecondStatement,     // more than one statement
    UnnamedPlaceholder,  // "?" without a name
    QuotedCall,          // a function called by a quoted name
    Call,                // value: a function a template may not call
    QuotingDiffers,      // the engines would read the quotes differently
    Recursive,
    TemplateLength,      // value: the most bytes a template's query may have
    SelfNamedPart,       // value: a WITH part that names itself, which SQLite reads as recursive whatever the word
    LongText,            // value: the longest quoted text allowed
    Growth,              // value: how many times over values may be joined into one
    Pattern,             // value: the longest LIKE or match pattern allowed
    WholeRow,            // a row made into one value
    // The tree, as the server's grammar reads the query.
    Syntax,              // value: the grammar's own words
    Part,                // value: a part of a statement a template may not use
    UnknownColumn,       // value: a name no table or subquery the query reads has as its column, as far as the judge can tell
    Operator,            // value: an operator a template may not use
    CallForm,            // value: a function called with arguments of a form it may not take
    Cast,                // value: the type (and length) a template may not convert to
    UnknownType,         // value: a type name the server knows by no such spelling (a quoted "NUMERIC")
    ValueFunction,       // value: a value of the server's own (session_user, current_schema)
    Nesting,             // value: how many levels SELECTs may nest
    ExpressionSize,      // value: the most parts one expression may come to
    QuerySize,           // value: the most parts the query may come to
    Chain,               // value: the most operators chained without brackets
    Depth,               // value: how many levels brackets and CASE may nest
    Number,              // value: a number written in the query, past what a template's number may be
    NumberValue,         // value: the parameter whose value makes such a number
    ComputedNumber,      // value: the type or operator that makes a number of a text the query computes
    NotANumber,          // value: infinity or NaN written in the query
    NotANumberValue,     // value: the parameter whose value is infinity or NaN
    NumberPlaces,        // value: the type or call ("numeric(1000,999)", "round(..., 2000)") that makes more places than a number may have
    NumberSize,          // value: the operator or call that may compute a number of more places than a computed number may have
    SentSize,            // value: how many times the template's own text the text sent may be
    SentDiffers,         // the text written for the server would read otherwise than the template
    Unread,              // value: the grammar's own words, on SQLite, for a template the server's grammar cannot read
    DataNumber,          // the server met a value that, made a number, has more places than a number may have
    ListItems,           // value: the most items one list may have
    Tokens,              // value: the most words and marks the query may have
    FromTables,          // value: the most tables one FROM may read
    AllTables,           // value: the most tables the query may read in all
    Printed,             // value: the most MB the server may print of the plan (its levels' bytes times their nodes)
    Levels,              // value: the most levels of SELECT the query may plan
    SetArms,             // value: the most arms one set operation (UNION, INTERSECT, EXCEPT) may have
    LongValue,           // value: the parameter whose value is longer than a quoted text may be
    // The reading.
    Table,               // value: a table a template may not read
    TooMany,             // value: the row limit
    TooLarge,            // value: the byte limit of the reading
    ValueTooLarge,       // value: the byte limit of one value
    PlanTooLarge,        // value: the byte limit of the server's plan
    HashedSubquery,      // value: the NOT IN or ALL of a WHERE whose subquery's rows the server would hold in memory it does not bound
    HashedSubqueryJoin,  // value: where the query compares so with a subquery elsewhere (among the columns, CASE, OR, HAVING)
    TooManyColumns,      // value: the most columns a row may have
    TooLong,             // value: the time limit in seconds
    TempFiles,           // value: the server's bound on the temporary files of the reading
    Locked,              // another session held a report table's lock past the reading's wait; detail: the engine's text
    Stopped,
    ReadingMemory,       // the reading's process reached the memory the system lets it have
    ReadingFailed,       // the reading's process ended without an answer (a crash, a signal)
    NoRole,              // value: the statements the server's administrator runs
    NoPlan,              // the server gave no plan
    Memory,              // value: the MB a reading on SQLite may take
    MemorySteps,         // value: the most steps of a plan that may keep rows in memory
    PlanUnsettled,       // value: how many times the plan was made while its steps kept growing
    HashedJoin,          // value: the join ("JOIN (v, d)") or set operation the server would make in a table held whole in memory
    Denied,              // the server's rights refused it; detail: the server's text
    Database,            // value: the engine's own text
};

// On the server each cast to numeric without places of its own goes through
// this temporary domain, made with the reading's views: it refuses a value
// past a number's places as it is made, and gives it back at its own places.
inline constexpr char kNumberDomain[] = "quillet_number";

struct Refusal {
    Reason reason = Reason::None;
    QString value;
    QString detail;  // the engine's text behind a refusal put in our words
    bool isNone() const { return reason == Reason::None; }
};

inline Refusal refused(Reason reason, const QString& value = QString(), const QString& detail = QString())
{
    return {reason, value, detail};
}

// The engine's text without the lines that quote the statement it ran (the
// guard's own statements around the template, not the template) or where.
inline QString withoutStatement(const QString& text)
{
    QStringList kept;
    bool quoted = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString bare = line.trimmed();
        const bool quoting = line.startsWith(QLatin1String("LINE ")) || line.startsWith(QLatin1String("QUERY:")) ||
                             line.startsWith(QLatin1String("CONTEXT:")) ||
                             line.startsWith(QLatin1String("PL/pgSQL function")) ||
                             line.startsWith(QLatin1String("SQL statement"));
        if (quoting || (quoted && !bare.isEmpty() && bare.count(QLatin1Char('^')) == bare.size())) {
            quoted = true;
            continue;
        }
        quoted = false;
        kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

// Whether the engine gave up waiting on another session's lock: the
// server's lock_timeout (55P03), which every statement of a reading carries
// a little short of its deadline, or SQLite's busy wait.
inline bool lockWaitEnded(const QString& text)
{
    return text.contains(QLatin1String("(55P03)")) || text.contains(QLatin1String("database is locked"));
}

// A template's own length, before anything reads it.
inline bool withinTemplateLength(const QString& sql, Refusal* why)
{
    // Each UTF-16 unit is at most three bytes of UTF-8: most texts pass
    // without being converted.
    if (sql.size() * 3 <= kMaxQueryBytes || sql.toUtf8().size() <= kMaxQueryBytes)
        return true;
    *why = refused(Reason::TemplateLength, QString::number(kMaxQueryBytes));
    return false;
}

// A failure the engine reported: a refusal by the server's rights is put in
// our words, with the server's text as its detail.
inline Refusal fromDatabase(const QString& raw)
{
    const QString text = withoutStatement(raw);
    if (lockWaitEnded(text))
        return refused(Reason::Locked, QString(), text);
    if (text.contains(QLatin1String("(42501)")) || text.contains(QLatin1String("permission denied")))
        return refused(Reason::Denied, QString(), text);
    // A value of the data made a number past a number's places (each cast
    // to numeric of a value carries that bound, kNumberDomain).
    if (text.contains(QLatin1String("numeric field overflow")) || text.contains(QLatin1String(kNumberDomain)))
        return refused(Reason::DataNumber, QString(), text);
    // The reading's bound on temporary files ("... exceeds temp_file_limit (102400kB)").
    if (const qsizetype at = text.indexOf(QLatin1String("temp_file_limit (")); at >= 0) {
        const qsizetype from = at + 17;
        const QString kb = text.mid(from, text.indexOf(QLatin1Char(')'), from) - from);
        const qint64 size = kb.endsWith(QLatin1String("kB")) ? kb.chopped(2).toLongLong() : 0;
        return refused(Reason::TempFiles, size > 0 ? QStringLiteral("%1 MB").arg(size / 1024) : kb, text);
    }
    return refused(Reason::Database, text);
}

}  // namespace Reports
