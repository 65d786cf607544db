#include "reportguard/ReportQueryCheck.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>

#include "reportguard/ReportTokens.h"

namespace Reports {

// Functions a template may call: each only computes a value from its
// arguments (or the rows) and changes nothing, on either engine. Functions
// that make values of any size on request (repeat, padding to a width not
// written out (the tree judges lpad and rpad), format widths,
// replace nested in itself, the aggregates that join every row's text) are
// left out with the rest, and so is position, which on the server compares
// position by position for as long as its texts ask and looks at no cancel.
bool isAllowedFunction(const QString& w)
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
    return functions.contains(w);
}

namespace {

bool isBlank(QChar c) { return c.isSpace(); }

// The two engines read quotes differently: SQLite also quotes names in
// backticks and square brackets, the server does not. A query is scanned
// as each engine reads it, and taken only when both readings agree.
enum class Dialect { SQLite, PostgreSQL };

// Words that stand before a bracket without calling anything.
bool isKeyword(const QString& w)
{
    static const QSet<QString> words = {
        QStringLiteral("select"),  QStringLiteral("from"),     QStringLiteral("where"),   QStringLiteral("and"),
        QStringLiteral("or"),      QStringLiteral("not"),      QStringLiteral("in"),      QStringLiteral("exists"),
        QStringLiteral("any"),     QStringLiteral("all"),      QStringLiteral("some"),    QStringLiteral("values"),
        QStringLiteral("over"),    QStringLiteral("filter"),   QStringLiteral("within"),  QStringLiteral("on"),
        QStringLiteral("join"),    QStringLiteral("using"),    QStringLiteral("when"),    QStringLiteral("then"),
        QStringLiteral("else"),    QStringLiteral("case"),     QStringLiteral("is"),      QStringLiteral("between"),
        QStringLiteral("like"),    QStringLiteral("ilike"),    QStringLiteral("union"),   QStringLiteral("intersect"),
        QStringLiteral("except"),  QStringLiteral("having"),   QStringLiteral("by"),      QStringLiteral("distinct"),
        QStringLiteral("as"),      QStringLiteral("lateral"),  QStringLiteral("cast"),    QStringLiteral("limit"),
        QStringLiteral("offset"),  QStringLiteral("escape"),  QStringLiteral("with"),    QStringLiteral("group"),
    };
    return words.contains(w);
}

struct Scan {
    QString positional;
    QStringList names;
};

bool scanQuery(const QString& sql, Dialect dialect, Scan* scan, Refusal* error)
{
    QString out;
    scan->names.clear();
    const int n = int(sql.size());
    // The last two words or marks before the current place, for telling a
    // call from a keyword, a cast's type or a name's column list.
    enum class Tok { None, Word, QuotedName, Text, Mark };
    Tok last = Tok::None;
    QString lastWord, beforeLast;
    auto push = [&](Tok t, const QString& word) {
        beforeLast = last == Tok::Word ? lastWord : (last == Tok::Mark ? lastWord : QString());
        last = t;
        lastWord = word;
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        QChar close;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            close = c;
        else if (dialect == Dialect::SQLite && c == QLatin1Char('`'))
            close = c;
        else if (dialect == Dialect::SQLite && c == QLatin1Char('['))
            close = QLatin1Char(']');
        if (!close.isNull()) {
            const int end = int(sql.indexOf(close, i + 1));
            if (end < 0) {
                *error = refused(Reason::UnclosedQuote);
                return false;
            }
            out += sql.mid(i, end - i + 1);
            push(c == QLatin1Char('\'') ? Tok::Text : Tok::QuotedName, QString());
            i = end;
        } else if ((c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")) ||
                   (c == QLatin1Char('/') && sql.mid(i, 2) == QLatin1String("/*"))) {
            *error = refused(Reason::Comment);
            return false;
        } else if (c == QLatin1Char(';')) {
            for (int j = i + 1; j < n; ++j)
                if (!isBlank(sql.at(j))) {
                    *error = refused(Reason::SecondStatement);
                    return false;
                }
            break;
        } else if (c == QLatin1Char(':') && i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
            out += QLatin1String("::");  // a cast, not a placeholder
            push(Tok::Mark, QStringLiteral("::"));
            ++i;
        } else if (c == QLatin1Char(':') && i + 1 < n && (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            scan->names.append(sql.mid(i + 1, j - i - 1));
            out += QLatin1Char('?');
            push(Tok::Mark, QStringLiteral("?"));
            i = j - 1;
        } else if (c == QLatin1Char('?')) {
            *error = refused(Reason::UnnamedPlaceholder);
            return false;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            const QString word = sql.mid(i, j - i);
            if (last == Tok::Word && lastWord == QLatin1String("with") &&
                word.compare(QLatin1String("recursive"), Qt::CaseInsensitive) == 0) {
                *error = refused(Reason::Recursive);
                return false;
            }
            out += word;
            push(Tok::Word, word.toLower());
            i = j - 1;
        } else if (c.isDigit()) {
            int j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('.')))
                ++j;
            out += sql.mid(i, j - i);
            push(Tok::Mark, QStringLiteral("0"));
            i = j - 1;
        } else if (isBlank(c)) {
            out += c;
        } else {
            if (c == QLatin1Char('(')) {
                // What stands before a bracket is a keyword, a type after
                // "AS" or "::", the column list of a name being defined, or a
                // function, which must be one that changes nothing.
                if (last == Tok::QuotedName || last == Tok::Text) {
                    *error = refused(Reason::QuotedCall);
                    return false;
                }
                if (last == Tok::Word && !isKeyword(lastWord) && beforeLast != QLatin1String("as") &&
                    beforeLast != QLatin1String("::") && beforeLast != QLatin1String("with") &&
                    !isAllowedFunction(lastWord)) {
                    *error = refused(Reason::Call, lastWord);
                    return false;
                }
            }
            out += c;
            push(Tok::Mark, QString(c));
        }
    }
    scan->positional = out;
    return true;
}

}  // namespace

bool checkQuery(const QString& sql, QString* positional, QStringList* names, Refusal* error)
{
    int i = 0;
    const int n = int(sql.size());
    while (i < n && isBlank(sql.at(i)))
        ++i;
    static const QRegularExpression withRecursive(QStringLiteral("^\\s*with\\s+recursive\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
    if (withRecursive.match(sql).hasMatch()) {
        *error = refused(Reason::Recursive);
        return false;
    }
    // A SELECT, or WITH parts and then the SELECT (the tree tells which).
    int j = i;
    while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
        ++j;
    const QString first = sql.mid(i, j - i).toLower();
    if (first != QLatin1String("select") && first != QLatin1String("with")) {
        *error = refused(Reason::NotSelect);
        return false;
    }
    // Escapes and dollar quoting would let the engine read quotes otherwise
    // than this scan does; a template has no need of them.
    if (sql.contains(QLatin1Char('\\')) || sql.contains(QLatin1Char('$'))) {
        *error = refused(Reason::BackslashOrDollar);
        return false;
    }
    if (!shallowQuery(sql, error))
        return false;
    Scan lite, server;
    if (!scanQuery(sql, Dialect::SQLite, &lite, error) || !scanQuery(sql, Dialect::PostgreSQL, &server, error))
        return false;
    if (lite.positional != server.positional || lite.names != server.names) {
        *error = refused(Reason::QuotingDiffers);
        return false;
    }
    if (!boundedValues(lite.positional, error))
        return false;
    *positional = lite.positional;
    *names = lite.names;
    return true;
}

namespace {

// How many times over a query can join values into one: a SELECT joins at
// most one more value below it into one for each "||" and each further
// argument of concat it holds, so the product over the query's SELECTs
// bounds how far a value grows from the largest it starts from (a text of
// the query, or a value of a report table). Counted on the text as both
// engines read it.
struct Growth {
    double factor = 1;
    int longestText = 0;  // characters of the longest quoted text
    // ARRAY(subquery), which the server's plan shows as a plain value, or
    // ARRAY[...]: values joined into one, which no report needs.
    bool rowsJoined = false;
};

Growth valueGrowth(const QString& sql)
{
    struct Block {
        int depth;
        int joins;
    };
    Growth g;
    QList<Block> open = {{0, 0}};
    QList<bool> concatBracket = {false};
    int depth = 0;
    QString lastWord;
    const auto close = [&](int atDepth) {
        while (!open.isEmpty() && open.last().depth >= atDepth && open.size() > 1) {
            g.factor *= open.last().joins + 1;
            open.removeLast();
        }
    };
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int end = i + 1;
            while (end < n && !(sql.at(end) == c && (end + 1 >= n || sql.at(end + 1) != c)))
                end += sql.at(end) == c ? 2 : 1;
            if (c == QLatin1Char('\''))
                g.longestText = qMax(g.longestText, end - i - 1);
            i = end;
            lastWord.clear();
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            lastWord = sql.mid(i, j - i).toLower();
            int k = j;
            while (k < n && sql.at(k).isSpace())
                ++k;
            if (lastWord == QLatin1String("array") && k < n &&
                (sql.at(k) == QLatin1Char('(') || sql.at(k) == QLatin1Char('[')))
                g.rowsJoined = true;
            if (lastWord == QLatin1String("select")) {
                // A SELECT beside another (a union) starts a block of its own.
                if (open.size() > 1 && open.last().depth == depth)
                    close(depth);
                open.append({depth, 0});
            }
            i = j - 1;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            concatBracket.append(lastWord == QLatin1String("concat"));
            lastWord.clear();
        } else if (c == QLatin1Char(')')) {
            close(depth);
            depth = qMax(0, depth - 1);
            if (concatBracket.size() > 1)
                concatBracket.removeLast();
            lastWord.clear();
        } else if (c == QLatin1Char('|') && i + 1 < n && sql.at(i + 1) == QLatin1Char('|')) {
            ++open.last().joins;
            ++i;
        } else if (c == QLatin1Char(',') && concatBracket.last()) {
            ++open.last().joins;
        } else if (!c.isSpace()) {
            lastWord.clear();
        }
    }
    close(0);
    g.factor *= open.first().joins + 1;
    return g;
}

}  // namespace

bool shallowQuery(const QString& sql, Refusal* why)
{
    for (const Grammar g : {Grammar::PostgreSQL, Grammar::SQLite}) {
        Tokens tokens;
        int values = 0;
        if (!grammarText(sql, g, &tokens, &values, why))
            return false;
        // A text the scanner cannot read reaches no parser.
        if (tokens.error.isEmpty() && !boundedTokens(tokens, why))
            return false;
    }
    return true;
}

bool boundedValues(const QString& sql, Refusal* why)
{
    const Growth g = valueGrowth(sql);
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
