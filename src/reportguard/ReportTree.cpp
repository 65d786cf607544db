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
#include "reportguard/ReportTokens.h"
#include "reportguard/ReportTreeJudge.h"

namespace Reports {

namespace {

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

Reading read(const QByteArray& input)
{
    Reading r;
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
    Tokens tokens;
    int values = 0;
    if (!grammarText(sql, grammar, &tokens, &values, why))
        return false;
    // Counted before the parser library, which recurses on each link, on the
    // tokens of the very text it is given.
    if (tokens.error.isEmpty() && !boundedTokens(tokens, why))
        return false;
    Reading r;
    if (tokens.error.isEmpty())
        r = read(tokens.text);
    else
        r.error = tokens.error;
    const auto inOrder = [&] {
        for (int i = 0; i < values; ++i)
            out->values << i;
    };
    if (!r.error.isEmpty()) {
        if (grammar == Grammar::SQLite) {
            out->text = sql;
            inOrder();
            return true;
        }
        *why = tokens.error.isEmpty() ? refused(Reason::Syntax, r.error) : scannerRefusal(tokens.error);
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
    out->hashable = judge.hashable;
    out->hashableElsewhere = judge.hashableElsewhere;
    if (grammar == Grammar::PostgreSQL) {
        out->text = positionalText(r.text, &out->values);
    } else {
        out->text = sql;
        inOrder();
    }
    return true;
}

}  // namespace Reports
