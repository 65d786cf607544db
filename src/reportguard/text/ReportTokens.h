#pragma once
// A report template's text as the server's grammar reads it, token by
// token: the grammar's own scanner (the one its parser uses), the text the
// parser is given for each engine's dialect, and the bounds that must hold
// before the parser, which recurses on each link of what it builds, sees it.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include "reportguard/ReportRefusal.h"
#include "reportguard/text/ReportTreeTypes.h"

namespace Reports {

// The words and marks of a text as the grammar's scanner reads them, in
// bytes of its UTF-8 form. Comments are tokens of their own.
struct Tokens {
    struct Token {
        int start = 0;
        int end = 0;
    };
    QByteArray text;
    QList<Token> list;
    QString error;  // the scanner's own words when it could not read the text

    QByteArrayView at(int i) const { return QByteArrayView(text).sliced(list.at(i).start, list.at(i).end - list.at(i).start); }
    // Whether token i follows token i - 1 with nothing between them.
    bool touches(int i) const { return i > 0 && list.at(i - 1).end == list.at(i).start; }
};
Tokens scanTokens(const QByteArray& utf8);

// A text as SQLite splits it, for what reads SQLite's own dialect (SQLite
// offers no scanner to call): words (letters, digits, "_", "$" and any
// character past ASCII), quoted texts and names ('', "", ``, [], a doubled
// closing quote standing for itself but in brackets), comments (to the
// line's end, or past "*/"), and each other mark alone. Blanks are no part.
// A quote or comment that nothing closes runs to the text's end (closed
// false).
struct SqlitePart {
    enum class Kind { Word, Quoted, Comment, Mark };
    Kind kind = Kind::Mark;
    int start = 0;
    int end = 0;
    bool closed = true;
};
QList<SqlitePart> sqliteParts(const QString& sql);
// What a quoted part holds, its quotes taken off (doubled ones stay doubled).
QString sqliteQuoted(const QString& sql, const SqlitePart& part);

// The scanner's error told as the template's fault: an unclosed comment is
// a comment, an unclosed quote a quote, anything else the scanner's words.
Refusal scannerRefusal(const QString& error);

// What the grammar's parser is given for a query whose values stand as "?"
// (in order): each "?" as "$1", "$2"... For SQLite, its other quotes of
// names (backticks, square brackets) as double quotes and its comments as a
// blank, and refused (Reason::QuotingDiffers, Reason::UnnamedPlaceholder)
// where SQLite would read the text otherwise than the grammar reads the
// result: dollar quoting, escaped or prefixed quotes, texts the grammar
// joins across a line. False with the reason; `values` is how many "?". The
// tokens hold the scanner's error when it could not read the result (the
// parser would not either).
bool grammarText(const QString& sql, Grammar grammar, Tokens* out, int* values, Refusal* why);

// The bounds counted on the tokens the parser is given: the words and marks
// in all, how deep brackets and CASE nest, operators chained without
// brackets (each bracket a level deeper adds to the chain it opens in), set
// operations and joins stacked, and the items of one list. False with the
// bound passed.
bool boundedTokens(const Tokens& tokens, Refusal* why);

// The deparsed text of a judged tree with each value ("$n") as "?", and for
// each "?" in order the position of the caller's value.
QString positionalText(const QString& text, QList<int>* values);

}  // namespace Reports
