#include "reportguard/ReportTree.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <pg_query.h>

#include <algorithm>

#include "reportguard/ReportQueryCheck.h"
#include "reportguard/ReportTreeJudge.h"

namespace Reports {

namespace {

// The query as the grammar takes it: "?" numbered "$1", "$2" in order and,
// for SQLite, its other quotes of names (backticks, square brackets) as
// double quotes. Quoted texts and names are copied as they stand.
QString forGrammar(const QString& sql, Grammar grammar)
{
    QString out;
    int n = 0;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        QChar close;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            close = c;
        else if (grammar == Grammar::SQLite && c == QLatin1Char('`'))
            close = c;
        else if (grammar == Grammar::SQLite && c == QLatin1Char('['))
            close = QLatin1Char(']');
        if (!close.isNull()) {
            int end = i + 1;
            while (end < sql.size() && sql.at(end) != close)
                ++end;
            if (c == QLatin1Char('`') || c == QLatin1Char('[')) {
                QString name = sql.mid(i + 1, end - i - 1);
                out += QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            } else {
                out += sql.mid(i, end - i + 1);
            }
            i = end;
        } else if (c == QLatin1Char('?')) {
            out += QStringLiteral("$%1").arg(++n);
        } else {
            out += c;
        }
    }
    return out;
}

// The deparsed text with each "$n" as "?", and for each the value's position.
// With `deskDate` each CURRENT_DATE becomes a value too (position -1), the
// desk's date handed over: in the text written out from the tree an
// unquoted CURRENT_DATE is always the date (a name so spelled is quoted).
QString positional(const QString& text, QList<int>* values, bool deskDate = false)
{
    static const QString today = QStringLiteral("CURRENT_DATE");
    const auto nameChar = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('.');
    };
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quotes inside are doubled: each pair closes and opens again.
            int end = i + 1;
            while (end < text.size() && text.at(end) != c)
                ++end;
            out += text.mid(i, end - i + 1);
            i = end;
        } else if (c == QLatin1Char('$') && i + 1 < text.size() && text.at(i + 1).isDigit()) {
            int j = i + 1;
            while (j < text.size() && text.at(j).isDigit())
                ++j;
            values->append(text.mid(i + 1, j - i - 1).toInt() - 1);
            out += QLatin1Char('?');
            i = j - 1;
        } else if (deskDate && QStringView(text).mid(i).startsWith(today, Qt::CaseInsensitive) &&
                   (i == 0 || !nameChar(text.at(i - 1))) &&
                   (i + today.size() >= text.size() || !nameChar(text.at(i + today.size())))) {
            values->append(-1);
            out += QStringLiteral("CAST(? AS date)");
            i += int(today.size()) - 1;
        } else {
            out += c;
        }
    }
    return out;
}

// A table's name as the template spells it: the grammar folds unquoted
// names to lower case, and a refusal names what the user wrote. Quoted
// texts are passed over; a name not found is kept as the grammar gave it.
QString asWritten(const QString& sql, const QString& name)
{
    QString names = sql;
    bool inText = false;
    for (QChar& c : names)
        if (c == QLatin1Char('\''))
            inText = !inText;
        else if (inText)
            c = QLatin1Char(' ');
    // Each part of a dotted name, quoted or not, with blanks about the dots.
    QStringList parts = name.split(QLatin1Char('.'));
    for (QString& part : parts)
        part = QStringLiteral("(%1)").arg(QRegularExpression::escape(part));
    const QRegularExpression written(
        QStringLiteral("(?<![\\w$])%1(?![\\w$])").arg(parts.join(QStringLiteral("[\"`\\]]?\\s*\\.\\s*[\"`\\[]?"))),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = written.match(names);
    if (!m.hasMatch())
        return name;
    for (int i = 0; i < parts.size(); ++i)
        parts[i] = m.captured(i + 1);
    return parts.join(QLatin1Char('.'));
}

// The grammar's reading: the text deparsed from the tree, and the tree of
// that text (what is judged is what the server will read).
struct Reading {
    QString error;
    QString text;
    QJsonDocument tree;
};

Reading read(const QString& sql)
{
    Reading r;
    const QByteArray input = sql.toUtf8();
    PgQueryProtobufParseResult parsed = pg_query_parse_protobuf(input.constData());
    if (parsed.error) {
        r.error = QString::fromUtf8(parsed.error->message);
        pg_query_free_protobuf_parse_result(parsed);
        return r;
    }
    PgQueryDeparseResult deparsed = pg_query_deparse_protobuf(parsed.parse_tree);
    pg_query_free_protobuf_parse_result(parsed);
    if (deparsed.error) {
        r.error = QString::fromUtf8(deparsed.error->message);
        pg_query_free_deparse_result(deparsed);
        return r;
    }
    r.text = QString::fromUtf8(deparsed.query);
    pg_query_free_deparse_result(deparsed);
    const QByteArray canonical = r.text.toUtf8();
    PgQueryParseResult again = pg_query_parse(canonical.constData());
    if (again.error) {
        r.error = QString::fromUtf8(again.error->message);
    } else {
        QJsonParseError json;
        r.tree = QJsonDocument::fromJson(QByteArray(again.parse_tree), &json);
        // Qt's reader stops at a nesting far deeper than any report's.
        if (json.error != QJsonParseError::NoError)
            r.error = QStringLiteral("the query nests too deeply");
    }
    pg_query_free_parse_result(again);
    return r;
}

}  // namespace

bool judgeTree(const QString& sql, Grammar grammar, JudgedQuery* out, Refusal* why)
{
    *out = JudgedQuery();
    // Counted before the parser library, which recurses on each link.
    if (!shallowQuery(sql, why))
        return false;
    const Reading r = read(forGrammar(sql, grammar));
    if (!r.error.isEmpty()) {
        if (grammar == Grammar::SQLite) {
            out->text = sql;
            positional(forGrammar(sql, grammar), &out->values);
            return true;
        }
        *why = refused(Reason::Syntax, r.error);
        return false;
    }
    const QJsonArray statements = r.tree.object().value(QLatin1String("stmts")).toArray();
    if (statements.size() != 1) {
        *why = refused(statements.isEmpty() ? Reason::NotSelect : Reason::SecondStatement);
        return false;
    }
    tree::Judge judge(grammar);
    if (!judge.statement(statements.first().toObject().value(QLatin1String("stmt")))) {
        *why = judge.refusal;
        if (why->reason == Reason::Table)
            why->value = asWritten(sql, why->value);
        return false;
    }
    out->judged = true;
    out->patterns = judge.patterns;
    if (grammar == Grammar::PostgreSQL) {
        out->text = positional(r.text, &out->values, true);
    } else {
        out->text = sql;
        positional(forGrammar(sql, grammar), &out->values);
    }
    return true;
}

}  // namespace Reports
