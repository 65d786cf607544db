#include "reportguard/text/ReportTokens.h"

#include <QSet>

#include <pg_query.h>

#include <cctype>
#include <cstring>

#include "reportguard/ReportLimits.h"

namespace Reports {

namespace {

// The scanner hands its tokens as a packed message: a list of tokens (field
// 2), each with its first byte (field 1) and the byte after it (field 2).
bool varint(const uint8_t*& p, const uint8_t* end, quint64* v)
{
    *v = 0;
    for (int shift = 0; p < end && shift < 64; shift += 7) {
        const uint8_t b = *p++;
        *v |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80))
            return true;
    }
    return false;
}

// Calls `field(number, value, bytes)` for each field of a message; false
// when the message is cut short.
template <typename F>
bool fields(const uint8_t* p, const uint8_t* end, F field)
{
    while (p < end) {
        quint64 key = 0, v = 0;
        if (!varint(p, end, &key))
            return false;
        switch (key & 7) {
        case 0:
            if (!varint(p, end, &v))
                return false;
            field(int(key >> 3), v, nullptr);
            break;
        case 2:
            if (!varint(p, end, &v) || v > quint64(end - p))
                return false;
            field(int(key >> 3), v, p);
            p += v;
            break;
        case 1:
            p += 8;
            break;
        case 5:
            p += 4;
            break;
        default:
            return false;
        }
    }
    return p == end;
}

bool isOperatorChar(char c) { return c && std::strchr("+-*/<>=~!@#%^&|`?:", c); }

bool isSqliteWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() >= 0x80;
}

bool isComment(QByteArrayView t) { return t.startsWith("--") || t.startsWith("/*"); }

// A quoted text as SQLite reads it from `at`: to the quote that closes it
// (a doubled quote stands for itself); the text's end when none does.
int quoteEnd(const QString& s, int at, QChar close)
{
    int j = at + 1;
    while (j < s.size()) {
        if (s.at(j) == close) {
            if (close != QLatin1Char(']') && j + 1 < s.size() && s.at(j + 1) == close) {
                j += 2;
                continue;
            }
            return j;
        }
        ++j;
    }
    return int(s.size());
}

}  // namespace

QList<SqlitePart> sqliteParts(const QString& sql)
{
    QList<SqlitePart> parts;
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        SqlitePart p;
        p.start = i;
        if (c.isSpace()) {
            ++i;
            continue;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // To the line's end; SQLite's comments do not nest.
            const int end = int(sql.indexOf(QLatin1Char('\n'), i));
            p.kind = SqlitePart::Kind::Comment;
            p.end = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            p.kind = SqlitePart::Kind::Comment;
            p.end = end < 0 ? n : end + 2;
            p.closed = end >= 0;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
                   c == QLatin1Char('[')) {
            const int end = quoteEnd(sql, i, c == QLatin1Char('[') ? QLatin1Char(']') : c);
            p.kind = SqlitePart::Kind::Quoted;
            p.closed = end < n;
            p.end = p.closed ? end + 1 : n;
        } else if (isSqliteWordChar(c)) {
            p.kind = SqlitePart::Kind::Word;
            p.end = i + 1;
            while (p.end < n && isSqliteWordChar(sql.at(p.end)))
                ++p.end;
        } else {
            p.end = i + 1;
        }
        parts.append(p);
        i = p.end;
    }
    return parts;
}

QString sqliteQuoted(const QString& sql, const SqlitePart& part)
{
    const int from = part.start + 1;
    return sql.mid(from, (part.closed ? part.end - 1 : part.end) - from);
}

namespace {

// The value marks the parser is given, apart from the words about them.
QString valueMark(int n) { return QStringLiteral(" $%1 ").arg(n); }

// SQLite's reading of its own quotes and comments, written as the grammar
// reads names: everything else is copied as it stands.
bool sqliteText(const QString& sql, QString* out, int* values, Refusal* why)
{
    out->clear();
    *values = 0;
    int from = 0;
    for (const SqlitePart& p : sqliteParts(sql)) {
        *out += sql.mid(from, p.start - from);  // the blanks before it
        from = p.end;
        const QString part = sql.mid(p.start, p.end - p.start);
        const QChar first = part.front();
        switch (p.kind) {
        case SqlitePart::Kind::Word:
            // A dollar quote or a value named "$x" to SQLite, a quote to the
            // grammar: a "$" that starts a word or stands in a number.
            if (part.contains(QLatin1Char('$')) && (first.isDigit() || first == QLatin1Char('$'))) {
                *why = refused(Reason::QuotingDiffers);
                return false;
            }
            // SQLite's time() is a call; to the grammar TIME( opens a type's
            // precision. Quoted, the grammar reads the call SQLite makes.
            if (part.compare(QLatin1String("time"), Qt::CaseInsensitive) == 0 &&
                QStringView(sql).mid(p.end).trimmed().startsWith(QLatin1Char('('))) {
                *out += QStringLiteral("\"time\"");
                break;
            }
            *out += part;
            break;
        case SqlitePart::Kind::Quoted:
            if (first == QLatin1Char('\'') || first == QLatin1Char('"')) {
                *out += part;
            } else if (first == QLatin1Char('[') && p.closed && p.end - p.start == 2) {
                // An array's brackets after a type (integer[]), not a name.
                *why = refused(Reason::Part, QStringLiteral("an array ([])"));
                return false;
            } else {
                QString name = sqliteQuoted(sql, p);
                if (first == QLatin1Char('`'))
                    name.replace(QStringLiteral("``"), QStringLiteral("`"));
                *out += QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            }
            break;
        case SqlitePart::Kind::Comment:
            *out += QLatin1Char(' ');
            break;
        case SqlitePart::Kind::Mark:
            if (first != QLatin1Char('?')) {
                *out += part;
            } else if (p.end < sql.size() && sql.at(p.end).isDigit()) {
                *why = refused(Reason::UnnamedPlaceholder);
                return false;
            } else {
                *out += valueMark(++*values);
            }
            break;
        }
    }
    *out += sql.mid(from);
    return true;
}

// Where SQLite reads a token of the grammar's otherwise: a quote with a
// letter before it (E'', U&'', B'', X'', N''), texts the grammar joins
// across a line into one, a dollar quote, a number run into a word (0x1F).
bool readAlike(const Tokens& t, Refusal* why)
{
    int from = 0;
    for (int i = 0; i <= t.list.size(); ++i) {
        // The scanner gives no token of some quotes (U&''): anything but
        // blanks between two tokens is read apart.
        const int to = i < t.list.size() ? t.list.at(i).start : int(t.text.size());
        bool apart = !QByteArrayView(t.text).sliced(from, to - from).trimmed().isEmpty();
        if (i == t.list.size() || apart) {
            if (apart)
                *why = refused(Reason::QuotingDiffers);
            return !apart;
        }
        from = t.list.at(i).end;
        const QByteArrayView s = t.at(i);
        const char f = s.front();
        if ((std::isalpha(uchar(f)) || f == '_') && (s.contains('\'') || s.contains('"'))) {
            apart = true;
        } else if (f == '\'') {
            const QString text = QString::fromUtf8(s);
            apart = quoteEnd(text, 0, QLatin1Char('\'')) != text.size() - 1;
        } else if (f == '$') {
            apart = s.size() < 2 || !std::isdigit(uchar(s.at(1)));
        } else if (std::isdigit(uchar(f)) || (f == '.' && s.size() > 1)) {
            apart = i + 1 < t.list.size() && t.touches(i + 1) && std::isalpha(uchar(t.at(i + 1).front()));
        }
        if (apart) {
            *why = refused(Reason::QuotingDiffers);
            return false;
        }
    }
    return true;
}

}  // namespace

Tokens scanTokens(const QByteArray& utf8)
{
    Tokens t;
    t.text = utf8;
    PgQueryScanResult scanned = pg_query_scan(t.text.constData());
    if (scanned.error) {
        t.error = QString::fromUtf8(scanned.error->message);
    } else {
        const auto* data = reinterpret_cast<const uint8_t*>(scanned.pbuf.data);
        const bool whole = fields(data, data + scanned.pbuf.len, [&](int number, quint64 length, const uint8_t* bytes) {
            if (number != 2 || !bytes)
                return;
            Tokens::Token token;
            fields(bytes, bytes + length, [&](int f, quint64 v, const uint8_t* b) {
                if (!b && f == 1)
                    token.start = int(v);
                else if (!b && f == 2)
                    token.end = int(v);
            });
            if (token.start >= 0 && token.start < token.end && token.end <= t.text.size())
                t.list.append(token);
        });
        if (!whole)
            t.error = QStringLiteral("the scanner's tokens could not be read");
    }
    pg_query_free_scan_result(scanned);
    return t;
}

Refusal scannerRefusal(const QString& error)
{
    if (error.contains(QLatin1String("unterminated /*")))
        return refused(Reason::Comment);
    if (error.contains(QLatin1String("unterminated")))
        return refused(Reason::UnclosedQuote);
    return refused(Reason::Syntax, error);
}

bool grammarText(const QString& sql, Grammar grammar, Tokens* out, int* values, Refusal* why)
{
    *values = 0;
    // The scanner reads a text only up to a NUL.
    if (sql.contains(QChar(0))) {
        *why = refused(Reason::Nul);
        return false;
    }
    if (grammar == Grammar::SQLite) {
        QString text;
        if (!sqliteText(sql, &text, values, why))
            return false;
        *out = scanTokens(text.toUtf8());
        return !out->error.isEmpty() || readAlike(*out, why);
    }
    // The grammar's own reading of "?": an operator, alone or among others.
    const Tokens raw = scanTokens(sql.toUtf8());
    if (!raw.error.isEmpty()) {
        *out = raw;
        return true;
    }
    QByteArray text;
    int from = 0;
    for (int i = 0; i < raw.list.size(); ++i) {
        const QByteArrayView s = raw.at(i);
        if (!isOperatorChar(s.front()) || isComment(s) || !s.contains('?'))
            continue;
        text += QByteArrayView(raw.text).sliced(from, raw.list.at(i).start - from);
        for (const char c : s)
            text += c == '?' ? valueMark(++*values).toUtf8() : QByteArray(1, c);
        from = raw.list.at(i).end;
    }
    text += QByteArrayView(raw.text).sliced(from);
    *out = scanTokens(text);
    return true;
}

bool boundedTokens(const Tokens& t, Refusal* why)
{
    // Words that start a clause: no operator chains across them.
    static const QSet<QByteArray> clauses = {
        "select", "from", "where", "group", "having", "order", "limit", "offset", "when", "then",
        "else",   "on",   "as",    "with",  "window", "union", "except", "intersect", "join",
    };
    // Words that link what stands beside them, as an operator does.
    static const QSet<QByteArray> linking = {"and",  "or",      "not",     "is",      "collate", "at",
                                             "like", "ilike",   "similar", "isnull",  "notnull", "between",
                                             "in",   "overlaps", "escape"};
    // Words that stack what comes before them under what follows: set
    // operations and joins. A clause word does not end such a stack.
    static const QSet<QByteArray> stacking = {"union", "except", "intersect", "join"};
    struct Level {
        int chain = 0;  // links chained in this level since its last clause or comma
        int stacked = 0;
        int items = 1;
        int below = 0;  // the chain of the levels it opens in
    };
    QList<Level> levels = {Level()};
    const auto fail = [&](Reason reason, int bound) {
        *why = refused(reason, QString::number(bound));
        return false;
    };
    for (int i = 0; i < t.list.size(); ++i) {
        if (i == kMaxTokens)
            return fail(Reason::Tokens, kMaxTokens);
        const QByteArrayView s = t.at(i);
        const char f = s.front();
        if (isComment(s))
            continue;
        // A name no longer than a quoted text (the grammar would cut it
        // short, SQLite take it for a value).
        if ((f == '"' || std::isalpha(uchar(f)) || f == '_' || uchar(f) >= 0x80) &&
            QString::fromUtf8(s).size() > kMaxQueryText + 2)
            return fail(Reason::LongName, kMaxQueryText);
        const QByteArray word = std::isalpha(uchar(f)) || f == '_' ? s.toByteArray().toLower() : QByteArray();
        const bool opens = s == "(" || s == "[" || word == "case";
        const bool closes = s == ")" || s == "]" || word == "end";
        // A ":" alone names a template's value (":name"), which links nothing.
        const bool link = (isOperatorChar(f) && s != ":") || linking.contains(word);
        if (opens) {
            if (levels.size() > kMaxDepth)
                return fail(Reason::Depth, kMaxDepth);
            Level l;
            l.below = levels.last().below + levels.last().chain + 1;
            if (l.below > kMaxChain)
                return fail(Reason::Chain, kMaxChain);
            levels.append(l);
        } else if (closes) {
            if (levels.size() > 1)
                levels.removeLast();
        } else if (s == ",") {
            levels.last().chain = 0;
            if (++levels.last().items > kMaxListItems)
                return fail(Reason::ListItems, kMaxListItems);
        } else if (clauses.contains(word)) {
            levels.last().chain = 0;
            if (stacking.contains(word) && ++levels.last().stacked > kMaxChain)
                return fail(Reason::Chain, kMaxChain);
            continue;
        }
        if (link && ++levels.last().chain + levels.last().below > kMaxChain)
            return fail(Reason::Chain, kMaxChain);
    }
    return true;
}

QString positionalText(const QString& text, QList<int>* values)
{
    const Tokens t = scanTokens(text.toUtf8());
    QByteArray out;
    int from = 0;
    for (int i = 0; i < t.list.size(); ++i) {
        const QByteArrayView s = t.at(i);
        if (s.size() < 2 || s.front() != '$' || !std::isdigit(uchar(s.at(1))))
            continue;
        out += QByteArrayView(t.text).sliced(from, t.list.at(i).start - from);
        out += '?';
        values->append(s.sliced(1).toInt() - 1);
        from = t.list.at(i).end;
    }
    out += QByteArrayView(t.text).sliced(from);
    return QString::fromUtf8(out);
}

}  // namespace Reports
