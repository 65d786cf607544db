/*
 * Rewrites a template's text so SQLite reads it as the server does: casts to date and time types
 * become calls to date(), datetime() or time(), each bracketed query standing where a query stands
 * gets "SELECT * FROM " put before it, and ILIKE becomes LIKE. All three work on the parts
 * sqliteParts splits the text into, so quoted texts, quoted names and comments are not rewritten.
 * Places are found in the original text and edited from the last backwards, so each earlier offset
 * still holds.
 */
#include "reportguard/reading/ReportSqlite.h"
#include "reportguard/text/ReportTokens.h"

#include <QHash>

#include <algorithm>

namespace Reports {

namespace {

bool isMark(const QString& sql, const SqlitePart& p, QChar mark)
{
    // Only a Mark part is compared, and only by its first character.
    return p.kind == SqlitePart::Kind::Mark && sql.at(p.start) == mark;
}

// A word as SQLite compares a type's name: quotes taken off, lower case.
QString wordOf(const QString& sql, const SqlitePart& p)
{
    // A quoted part compares by what its quotes hold, so a quoted "DATE" matches date as well.
    return (p.kind == SqlitePart::Kind::Quoted ? sqliteQuoted(sql, p) : sql.mid(p.start, p.end - p.start)).toLower();
}

}  // namespace

QString sqliteTimeCasts(const QString& sql)
{
    // The function that reads a text as the type does; the type's length
    // ("timestamp(3)") aside.
    static const QHash<QString, QString> reading = {
        {QStringLiteral("date"), QStringLiteral("date")},
        {QStringLiteral("datetime"), QStringLiteral("datetime")},
        {QStringLiteral("timestamp"), QStringLiteral("datetime")},
        {QStringLiteral("timestamptz"), QStringLiteral("datetime")},
        {QStringLiteral("timestamp with time zone"), QStringLiteral("datetime")},
        {QStringLiteral("timestamp without time zone"), QStringLiteral("datetime")},
        {QStringLiteral("time"), QStringLiteral("time")},
        {QStringLiteral("timetz"), QStringLiteral("time")},
        {QStringLiteral("time with time zone"), QStringLiteral("time")},
        {QStringLiteral("time without time zone"), QStringLiteral("time")},
    };
    QList<SqlitePart> parts = sqliteParts(sql);
    // With comments gone, a comment between CAST and its bracket, or between the words of a type,
    // does not break the adjacency the loops rely on.
    parts.removeIf([](const SqlitePart& p) { return p.kind == SqlitePart::Kind::Comment; });
    struct Edit {
        int start;
        int end;
        QString with;
    };
    QList<Edit> edits;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        if (parts.at(i).kind != SqlitePart::Kind::Word || wordOf(sql, parts.at(i)) != QLatin1String("cast") ||
            !isMark(sql, parts.at(i + 1), QLatin1Char('(')))
            continue;
        // The bracket that closes the cast, and its last AS outside any
        // inner bracket: what follows is the type.
        int depth = 0;
        int as = -1;
        int close = -1;
        // Depth 1 is the cast's own bracket: in CAST(substr(x, 1, 10) AS date) the AS counts,
        // while an AS of a cast nested inside sits at depth 2; a later AS at depth 1 overwrites an
        // earlier one.
        for (int j = i + 1; j < parts.size() && close < 0; ++j) {
            const SqlitePart& p = parts.at(j);
            if (isMark(sql, p, QLatin1Char('(')))
                ++depth;
            else if (isMark(sql, p, QLatin1Char(')')) && --depth == 0)
                close = j;
            else if (depth == 1 && p.kind == SqlitePart::Kind::Word && wordOf(sql, p) == QLatin1String("as"))
                as = j;
        }
        // An unclosed bracket or a cast without AS is left as written.
        if (close < 0 || as < 0)
            continue;
        QStringList type;
        int inLength = 0;
        // A length in brackets is skipped, so timestamp(3) gives "timestamp", and "time with time
        // zone" is joined back with single spaces.
        for (int j = as + 1; j < close; ++j) {
            const SqlitePart& p = parts.at(j);
            if (isMark(sql, p, QLatin1Char('(')))
                ++inLength;
            else if (isMark(sql, p, QLatin1Char(')')))
                --inLength;
            else if (inLength == 0 && p.kind != SqlitePart::Kind::Mark)
                type << wordOf(sql, p);
        }
        const QString function = reading.value(type.join(QLatin1Char(' ')));
        // A type outside the table, such as integer, is left to SQLite.
        if (function.isEmpty())
            continue;
        // CAST(x AS date) becomes date(x ): the CAST word is replaced by the function, then
        // everything from AS up to the closing bracket is removed.
        edits.append({parts.at(i).start, parts.at(i).end, function});
        edits.append({parts.at(as).start, parts.at(close).start, QString()});
    }
    // From the last, so that each edit's place still holds.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.start > b.start; });
    QString out = sql;
    for (const Edit& e : edits)
        out.replace(e.start, e.end - e.start, e.with);
    return out;
}

QString sqliteBracketedSelects(const QString& sql)
{
    QList<SqlitePart> parts = sqliteParts(sql);
    parts.removeIf([](const SqlitePart& p) { return p.kind == SqlitePart::Kind::Comment; });
    const auto opensQuery = [&](int i) {
        if (i >= parts.size())
            return false;
        if (isMark(sql, parts.at(i), QLatin1Char('(')))
            return true;
        const QString w = parts.at(i).kind == SqlitePart::Kind::Word ? wordOf(sql, parts.at(i)) : QString();
        return w == QLatin1String("select") || w == QLatin1String("with");
    };
    QList<int> at;  // where "SELECT * FROM " goes
    // Whether each open bracket holds a query of a set operation.
    QList<bool> brackets;
    bool queryPlace = true;  // the text's start, after a set operation, inside such a bracket
    for (int i = 0; i < parts.size(); ++i) {
        const SqlitePart& p = parts.at(i);
        const QString w = p.kind == SqlitePart::Kind::Word ? wordOf(sql, p) : QString();
        if (isMark(sql, p, QLatin1Char('('))) {
            // "(SELECT a FROM t) UNION ALL (SELECT b FROM u)" gets both brackets marked, giving
            // "SELECT * FROM (SELECT a FROM t) UNION ALL SELECT * FROM (SELECT b FROM u)".
            const bool query = queryPlace && opensQuery(i + 1);
            if (query)
                at << p.start;
            brackets << query;
            // Right inside a query bracket is again a query place, so "((SELECT" is wrapped at
            // each level.
            queryPlace = query;
            continue;
        }
        if (isMark(sql, p, QLatin1Char(')'))) {
            if (!brackets.isEmpty())
                brackets.removeLast();
            queryPlace = false;
            continue;
        }
        if (w == QLatin1String("union") || w == QLatin1String("intersect") || w == QLatin1String("except")) {
            queryPlace = true;
            continue;
        }
        // ALL or DISTINCT following a set word keeps the place open for the next bracket.
        if (queryPlace && (w == QLatin1String("all") || w == QLatin1String("distinct")) && i > 0 &&
            parts.at(i - 1).kind == SqlitePart::Kind::Word)
            continue;
        // Any other part ends the place, so a subquery after FROM, IN or a function name is not
        // wrapped.
        queryPlace = false;
    }
    QString out = sql;
    for (qsizetype k = at.size() - 1; k >= 0; --k)
        out.insert(at.at(k), QStringLiteral("SELECT * FROM "));
    return out;
}

QString sqliteCaseMatches(const QString& sql)
{
    QString out = sql;
    const QList<SqlitePart> parts = sqliteParts(sql);
    // Backwards because LIKE is one character shorter than ILIKE, which would shift every later
    // part's offsets.
    for (qsizetype k = parts.size() - 1; k >= 0; --k) {
        const SqlitePart& p = parts.at(k);
        if (p.kind == SqlitePart::Kind::Word && wordOf(sql, p) == QLatin1String("ilike"))
            out.replace(p.start, p.end - p.start, QStringLiteral("LIKE"));
    }
    return out;
}

}  // namespace Reports
