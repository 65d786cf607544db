#include "reportguard/text/ReportQueryCheck.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cctype>

#include "reportguard/text/ReportTokens.h"

namespace Reports {

// Functions a template may call: each only computes a value from its
// arguments (or the rows) and changes nothing, on either engine. Functions
// that make values of any size on request (repeat, padding to a width not
// written out (the tree judges lpad and rpad), format widths,
// replace nested in itself, the aggregates that join every row's text) are
// left out with the rest, and so is position, which on the server compares
// position by position for as long as its texts ask and looks at no cancel.
static const QSet<QString>& allowedFunctionSet()
{
    static const QSet<QString> functions = {
        QStringLiteral("abs"),         QStringLiteral("avg"),        QStringLiteral("ceil"),
        QStringLiteral("ceiling"),     QStringLiteral("char_length"), QStringLiteral("coalesce"),
        QStringLiteral("concat"),      QStringLiteral("count"),      QStringLiteral("date"),
        QStringLiteral("date_part"),   QStringLiteral("date_trunc"), QStringLiteral("datetime"),
        QStringLiteral("dense_rank"),  QStringLiteral("extract"),    QStringLiteral("floor"),
        QStringLiteral("greatest"),    QStringLiteral("ifnull"),
        QStringLiteral("iif"),         QStringLiteral("instr"),      QStringLiteral("julianday"),
        QStringLiteral("least"),       QStringLiteral("left"),       QStringLiteral("length"),
        QStringLiteral("lower"),       QStringLiteral("ltrim"),      QStringLiteral("max"),
        QStringLiteral("min"),         QStringLiteral("mod"),        QStringLiteral("nullif"),
        QStringLiteral("rank"),
        QStringLiteral("right"),       QStringLiteral("round"),      QStringLiteral("row_number"),
        QStringLiteral("rtrim"),       QStringLiteral("sign"),       QStringLiteral("strftime"),
        QStringLiteral("substr"),     QStringLiteral("substring"),
        QStringLiteral("sum"),         QStringLiteral("time"),       QStringLiteral("to_char"),
        QStringLiteral("total"),       QStringLiteral("trim"),       QStringLiteral("trunc"),
        QStringLiteral("upper"),       QStringLiteral("lag"),        QStringLiteral("lead"),
        QStringLiteral("initcap"),     QStringLiteral("age"),        QStringLiteral("lpad"),
        QStringLiteral("rpad"),
    };
    return functions;
}

bool isAllowedFunction(const QString& w) { return allowedFunctionSet().contains(w); }

QStringList allowedFunctions() { return allowedFunctionSet().values(); }

namespace {

// Words that stand before a bracket without calling anything.
bool isKeyword(const QByteArray& w)
{
    static const QSet<QByteArray> words = {
        "select", "from",   "where",  "and",    "or",      "not",       "in",     "exists", "any",    "all",
        "some",   "values", "over",   "filter", "within",  "on",        "join",   "using",  "when",   "then",
        "else",   "case",   "is",     "between", "like",   "ilike",     "union",  "intersect", "except", "having",
        "by",     "distinct", "as",   "lateral", "cast",   "limit",     "offset", "escape", "with",   "group",
    };
    return words.contains(w);
}

bool isWord(QByteArrayView t) { return std::isalpha(uchar(t.front())) || t.front() == '_' || uchar(t.front()) >= 0x80; }
bool isQuoted(QByteArrayView t) { return t.front() == '\'' || t.front() == '"'; }

// One engine's reading of the template, token by token: its placeholders
// (a ":" with a name right after it), where the statement ends, and what a
// template may not hold.
struct Reading {
    Tokens tokens;
    QStringList names;
    QList<int> placeholders;  // tokens that are a placeholder's ":"
    int end = 0;              // tokens before the ";" that ends the statement
};

bool readTokens(Reading* r, bool sqlite, Refusal* error)
{
    const Tokens& t = r->tokens;
    if (!t.error.isEmpty()) {
        *error = scannerRefusal(t.error);
        return false;
    }
    r->end = int(t.list.size());
    QByteArray last, beforeLast;
    for (int i = 0; i < t.list.size(); ++i) {
        const QByteArrayView s = t.at(i);
        const QByteArray word = isWord(s) ? s.toByteArray().toLower() : QByteArray();
        if (s.startsWith("--") || s.startsWith("/*")) {
            *error = refused(Reason::Comment);
            return false;
        }
        if (s == ";") {
            if (i + 1 < t.list.size()) {
                *error = refused(Reason::SecondStatement);
                return false;
            }
            r->end = i;
            break;
        }
        // SQLite is given "$n" for each "?" the template holds; the grammar reads "?" as an operator.
        if ((sqlite && s.front() == '$') || (!sqlite && !isQuoted(s) && !isWord(s) && s.contains('?'))) {
            *error = refused(Reason::UnnamedPlaceholder);
            return false;
        }
        if (s == ":") {
            if (i + 1 == t.list.size() || !t.touches(i + 1) || !isWord(t.at(i + 1))) {
                *error = refused(Reason::UnnamedPlaceholder);
                return false;
            }
            r->names << QString::fromUtf8(t.at(i + 1));
            r->placeholders << i;
            beforeLast = last;
            last = "?";
            ++i;
            continue;
        }
        if (last == "with" && word == "recursive") {
            *error = refused(Reason::Recursive);
            return false;
        }
        // What stands before a bracket is a keyword, a type after "AS" or
        // "::", the column list of a name being defined (a WITH part's, or a
        // derived table's named right after its bracket, with or without
        // "AS"), "NOT MATERIALIZED", or a function, which must be one that
        // changes nothing. After a closing bracket a word and a bracket are
        // no call in either engine's grammar.
        if (s == "(" && i > 0) {
            const QByteArrayView before = t.at(i - 1);
            if (isQuoted(before)) {
                *error = refused(Reason::QuotedCall);
                return false;
            }
            const bool notMaterialized = beforeLast == "not" && last == "materialized";
            if (!last.isEmpty() && isWord(before) && !isKeyword(last) && beforeLast != "as" && beforeLast != "::" &&
                beforeLast != "with" && beforeLast != ")" && !notMaterialized &&
                !isAllowedFunction(QString::fromUtf8(last))) {
                *error = refused(Reason::Call, QString::fromUtf8(last));
                return false;
            }
        }
        beforeLast = last;
        last = isWord(s) ? word : s.toByteArray();
    }
    return true;
}

}  // namespace

bool checkQuery(const QString& sql, QString* positional, QStringList* names, Refusal* error)
{
    if (!withinTemplateLength(sql, error))
        return false;
    static const QRegularExpression withRecursive(QStringLiteral("^[\\s(]*with\\s+recursive\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
    if (withRecursive.match(sql).hasMatch()) {
        *error = refused(Reason::Recursive);
        return false;
    }
    if (sql.contains(QChar(0))) {
        *error = refused(Reason::Nul);
        return false;
    }
    // A SELECT, or WITH parts and then the SELECT, maybe in brackets (the
    // tree tells which).
    static const QRegularExpression first(QStringLiteral("^[\\s(]*(select|with)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (!first.match(sql).hasMatch()) {
        *error = refused(Reason::NotSelect);
        return false;
    }
    // Escapes and dollar quoting would let one engine read quotes otherwise
    // than the other does; a template has no need of them.
    if (sql.contains(QLatin1Char('\\')) || sql.contains(QLatin1Char('$'))) {
        *error = refused(Reason::BackslashOrDollar);
        return false;
    }
    // Each engine's reading, by the grammar's own scanner: the server's of
    // the text, SQLite's of the text with its own quotes of names read.
    Reading server, lite;
    server.tokens = scanTokens(sql.toUtf8());
    if (!readTokens(&server, false, error))
        return false;
    Tokens liteTokens;
    int values = 0;
    if (!grammarText(sql, Grammar::SQLite, &liteTokens, &values, error))
        return false;
    lite.tokens = liteTokens;
    if (!readTokens(&lite, true, error))
        return false;
    if (lite.names != server.names) {
        *error = refused(Reason::QuotingDiffers);
        return false;
    }
    if (!boundedTokens(server.tokens, error) || !boundedTokens(lite.tokens, error))
        return false;
    // The template's text up to its end, each placeholder as "?".
    const Tokens& t = server.tokens;
    QByteArray out;
    int from = 0;
    for (const int i : server.placeholders) {
        out += QByteArrayView(t.text).sliced(from, t.list.at(i).start - from);
        out += '?';
        from = t.list.at(i + 1).end;
    }
    const int end = server.end < t.list.size() ? t.list.at(server.end).start : int(t.text.size());
    out += QByteArrayView(t.text).sliced(from, std::max(0, end - from));
    if (!boundedValues(QString::fromUtf8(out), error))
        return false;
    *positional = QString::fromUtf8(out);
    *names = server.names;
    return true;
}

namespace {

// How many times over a query can join values into one: a SELECT joins at
// most one more value below it into one for each "||" and each further
// argument of concat it holds, so the product over the query's SELECTs
// bounds how far a value grows from the largest it starts from (a text of
// the query, or a value of a report table). Counted on the grammar's tokens.
struct Growth {
    double factor = 1;
    int longestText = 0;  // characters of the longest quoted text
    // ARRAY(subquery), which the server's plan shows as a plain value, or
    // ARRAY[...]: values joined into one, which no report needs.
    bool rowsJoined = false;
};

Growth valueGrowth(const Tokens& t)
{
    struct Block {
        int depth;
        int joins;
    };
    Growth g;
    QList<Block> open = {{0, 0}};
    QList<bool> concatBracket = {false};
    int depth = 0;
    QByteArray lastWord;
    const auto close = [&](int atDepth) {
        while (!open.isEmpty() && open.last().depth >= atDepth && open.size() > 1) {
            g.factor *= open.last().joins + 1;
            open.removeLast();
        }
    };
    for (int i = 0; i < t.list.size(); ++i) {
        const QByteArrayView s = t.at(i);
        if (s.front() == '\'') {
            g.longestText = std::max(g.longestText, int(QString::fromUtf8(s).size()) - 2);
            lastWord.clear();
        } else if (isWord(s)) {
            lastWord = s.toByteArray().toLower();
            if (lastWord == "array" && i + 1 < t.list.size() && (t.at(i + 1) == "(" || t.at(i + 1) == "["))
                g.rowsJoined = true;
            if (lastWord == "select") {
                // A SELECT beside another (a union) starts a block of its own.
                if (open.size() > 1 && open.last().depth == depth)
                    close(depth);
                open.append({depth, 0});
            }
        } else if (s == "(") {
            ++depth;
            concatBracket.append(lastWord == "concat");
            lastWord.clear();
        } else if (s == ")") {
            close(depth);
            depth = std::max(0, depth - 1);
            if (concatBracket.size() > 1)
                concatBracket.removeLast();
            lastWord.clear();
        } else if (s == "," && concatBracket.last()) {
            ++open.last().joins;
        } else {
            if (s.front() != '"')
                open.last().joins += int(s.count("||"));
            lastWord.clear();
        }
    }
    close(0);
    g.factor *= open.first().joins + 1;
    return g;
}

}  // namespace

bool boundedValues(const QString& sql, Refusal* why)
{
    const Growth g = valueGrowth(scanTokens(sql.toUtf8()));
    if (g.rowsJoined) {
        *why = refused(Reason::Call, QStringLiteral("array"));
        return false;
    }
    if (g.longestText > kMaxQueryText) {
        *why = refused(Reason::LongText, QString::number(kMaxQueryText));
        return false;
    }
    if (g.factor > kMaxValueGrowth) {
        *why = refused(Reason::Growth, QString::number(kMaxValueGrowth));
        return false;
    }
    return true;
}

}  // namespace Reports
