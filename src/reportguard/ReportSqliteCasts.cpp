#include "reportguard/ReportSqlite.h"

#include <QHash>

#include <algorithm>

namespace Reports {

namespace {

// A part of the text as SQLite reads it: a word (bare or quoted), a
// bracket, or any other mark. Blanks and comments are not parts.
struct Part {
    enum class Kind { Word, Quoted, Open, Close, Other } kind;
    int start;
    int end;
};

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() >= 0x80; }

// The end of a quote opened at `at`, as SQLite reads it: a doubled closing
// quote stands for itself (not in square brackets); the text's end when
// nothing closes it.
int closing(const QString& s, int at, QChar close)
{
    for (int j = at + 1; j < s.size(); ++j) {
        if (s.at(j) != close)
            continue;
        if (close != QLatin1Char(']') && j + 1 < s.size() && s.at(j + 1) == close) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return int(s.size());
}

QList<Part> partsOf(const QString& s)
{
    QList<Part> parts;
    const int n = int(s.size());
    for (int i = 0; i < n;) {
        const QChar c = s.at(i);
        const QChar next = i + 1 < n ? s.at(i + 1) : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const int end = int(s.indexOf(QLatin1Char('\n'), i));
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = int(s.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const int end = closing(s, i, c == QLatin1Char('[') ? QLatin1Char(']') : c);
            parts.append({Part::Kind::Quoted, i, end});
            i = end;
        } else if (isWordChar(c)) {
            int end = i + 1;
            while (end < n && isWordChar(s.at(end)))
                ++end;
            parts.append({Part::Kind::Word, i, end});
            i = end;
        } else {
            parts.append({c == QLatin1Char('(')   ? Part::Kind::Open
                          : c == QLatin1Char(')') ? Part::Kind::Close
                                                  : Part::Kind::Other,
                          i, i + 1});
            ++i;
        }
    }
    return parts;
}

// A word as SQLite compares a type's name: quotes taken off, lower case.
QString wordOf(const QString& s, const Part& p)
{
    QString w = s.mid(p.start, p.end - p.start);
    if (p.kind == Part::Kind::Quoted && w.size() >= 2)
        w = w.mid(1, w.size() - 2);
    return w.toLower();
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
    const QList<Part> parts = partsOf(sql);
    struct Edit {
        int start;
        int end;
        QString with;
    };
    QList<Edit> edits;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        if (parts.at(i).kind != Part::Kind::Word || wordOf(sql, parts.at(i)) != QLatin1String("cast") ||
            parts.at(i + 1).kind != Part::Kind::Open)
            continue;
        // The bracket that closes the cast, and its last AS outside any
        // inner bracket: what follows is the type.
        int depth = 0;
        int as = -1;
        int close = -1;
        for (int j = i + 1; j < parts.size() && close < 0; ++j) {
            const Part& p = parts.at(j);
            if (p.kind == Part::Kind::Open)
                ++depth;
            else if (p.kind == Part::Kind::Close && --depth == 0)
                close = j;
            else if (depth == 1 && p.kind == Part::Kind::Word && wordOf(sql, p) == QLatin1String("as"))
                as = j;
        }
        if (close < 0 || as < 0)
            continue;
        QStringList type;
        int inLength = 0;
        for (int j = as + 1; j < close; ++j) {
            const Part& p = parts.at(j);
            if (p.kind == Part::Kind::Open)
                ++inLength;
            else if (p.kind == Part::Kind::Close)
                --inLength;
            else if (inLength == 0 && p.kind != Part::Kind::Other)
                type << wordOf(sql, p);
        }
        const QString function = reading.value(type.join(QLatin1Char(' ')));
        if (function.isEmpty())
            continue;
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

}  // namespace Reports
