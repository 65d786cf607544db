#include "reportguard/ReportTree.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>



#include <algorithm>

#include "data/SchemaCatalogue.h"
#include "reportguard/ReportQueryCheck.h"
#include "reportguard/ReportScope.h"
#include "reportguard/ReportTokens.h"
#include "reportguard/ReportTreeForms.h"
#include "reportguard/ReportTreeJudge.h"
#include "reportguard/ReportTreeWrite.h"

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

// The grammar's reading of the template: its tree, which the judge judges
// and the text sent to the server must read back to.
struct Reading {
    QString error;
    QJsonDocument tree;
};

Reading read(const QByteArray& input)
{
    Reading r;
    r.tree = tree::grammarTree(input, &r.error);
    return r;
}

QList<bool> dateColumns(const QJsonObject& select);

// Whether an expression of the parse tree gives a date on SQLite (see
// JudgedQuery::dateMade).
bool makesDate(const QJsonValue& v)
{
    const QJsonObject node = v.toObject();
    if (node.isEmpty())
        return false;
    const QString kind = node.begin().key();
    const QJsonObject f = node.begin().value().toObject();
    const auto lastName = [](const QJsonValue& names) {
        const QJsonArray a = names.toArray();
        return a.isEmpty() ? QString()
                           : a.last().toObject().value(QLatin1String("String")).toObject().value(QLatin1String("sval"))
                                 .toString()
                                 .toLower();
    };
    const auto all = [](const QJsonArray& values) {
        bool any = false;
        for (const QJsonValue& a : values) {
            const QJsonObject n = a.toObject();
            // A NULL among them gives no type of its own.
            if (n.contains(QLatin1String("A_Const")) && n.value(QLatin1String("A_Const")).toObject().value(
                                                            QLatin1String("isnull")).toBool())
                continue;
            if (!makesDate(a))
                return false;
            any = true;
        }
        return any;
    };
    if (kind == QLatin1String("SQLValueFunction"))
        return f.value(QLatin1String("op")).toString() != QLatin1String("SVFOP_CURRENT_TIME");
    if (kind == QLatin1String("TypeCast")) {
        static const QStringList dates = {QStringLiteral("date"), QStringLiteral("timestamp"), QStringLiteral("datetime"),
                                          QStringLiteral("timestamptz")};
        return dates.contains(lastName(f.value(QLatin1String("typeName")).toObject().value(QLatin1String("names"))));
    }
    if (kind == QLatin1String("ColumnRef")) {
        const QString column = lastName(f.value(QLatin1String("fields")));
        for (const Schema::Table& t : Schema::mainTables()) {
            if (!isReportTable(t.name))
                continue;
            for (const Schema::Column& c : t.columns)
                if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                    return c.type == Schema::Type::Date || c.type == Schema::Type::DateTime;
        }
        return false;
    }
    if (kind == QLatin1String("FuncCall")) {
        const QString name = lastName(f.value(QLatin1String("funcname")));
        if (name == QLatin1String("date") || name == QLatin1String("datetime"))
            return true;
        static const QStringList passing = {QStringLiteral("max"), QStringLiteral("min"), QStringLiteral("coalesce"),
                                            QStringLiteral("ifnull"), QStringLiteral("lag"), QStringLiteral("lead")};
        const QJsonArray args = f.value(QLatin1String("args")).toArray();
        if (!passing.contains(name) || args.isEmpty())
            return false;
        // lag and lead: the value, not the offset and default.
        return name == QLatin1String("lag") || name == QLatin1String("lead") ? makesDate(args.first()) : all(args);
    }
    // A subquery's one value: as its column.
    if (kind == QLatin1String("SubLink") && f.value(QLatin1String("subLinkType")).toString() == QLatin1String("EXPR_SUBLINK"))
        return dateColumns(f.value(QLatin1String("subselect")).toObject().value(QLatin1String("SelectStmt")).toObject())
            .value(0, false);
    if (kind == QLatin1String("CoalesceExpr") || kind == QLatin1String("MinMaxExpr"))
        return all(f.value(QLatin1String("args")).toArray());
    if (kind == QLatin1String("A_Expr") && f.value(QLatin1String("kind")).toString() == QLatin1String("AEXPR_NULLIF"))
        return makesDate(f.value(QLatin1String("lexpr")));
    if (kind == QLatin1String("CaseExpr")) {
        QJsonArray results;
        for (const QJsonValue& w : f.value(QLatin1String("args")).toArray())
            results << w.toObject().value(QLatin1String("CaseWhen")).toObject().value(QLatin1String("result"));
        if (f.contains(QLatin1String("defresult")))
            results << f.value(QLatin1String("defresult"));
        return all(results);
    }
    return false;
}

// For each result column of a SELECT (of the first part of a set
// operation, whose type the server gives the column), whether it makes a
// date. The parts of a set operation stand as a SELECT's fields alone.
QList<bool> dateColumns(const QJsonObject& select)
{
    if (select.contains(QLatin1String("larg")))
        return dateColumns(select.value(QLatin1String("larg")).toObject());
    QList<bool> out;
    for (const QJsonValue& target : select.value(QLatin1String("targetList")).toArray())
        out << makesDate(target.toObject().value(QLatin1String("ResTarget")).toObject().value(QLatin1String("val")));
    return out;
}

}  // namespace

// A derived table with OFFSET or LIMIT is never pulled up into the level
// above (src/backend/optimizer/prep/prepjointree.c is_simple_subquery):
// pulled up, the sent statement's whole-row text and each level's columns
// would be written as the query's expressions again, and a scalar subquery
// among them planned and run twice a row. Its own LIMIT plans it for as many
// rows as it is read for, here as in the plan check.
QString limitedQuery(const QString& judgedText)
{
    return QStringLiteral("SELECT * FROM (%1) quillet_query OFFSET 0 LIMIT ?").arg(judgedText);
}

QString sentStatement(const QString& judgedText)
{
    return QStringLiteral("SELECT quillet_rows.* FROM (SELECT quillet_row.*, sum(octet_length(quillet_row::text)) "
                          "OVER (ROWS UNBOUNDED PRECEDING) AS quillet_bytes FROM (%1) quillet_row) quillet_rows "
                          "WHERE CASE WHEN quillet_bytes > ? THEN ('%2:' || quillet_bytes)::integer ELSE 0 END = 0")
        .arg(limitedQuery(judgedText), QLatin1String(kSentTooLarge));
}

double sentParts(int columns) { return 16 + 4.0 * columns; }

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
    if (!r.error.isEmpty()) {
        // What the server's grammar cannot read (SQLite's "==", a derived
        // table without a name) would go unmeasured: SQLite copies a derived
        // column into each place that names it while it prepares the
        // statement, where no bound of the reading reaches.
        if (grammar == Grammar::SQLite && tokens.error.isEmpty())
            *why = refused(Reason::Unread, r.error);
        else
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
    // Whatever the judge found, a form not on its list is refused: the list
    // is what the judge takes, and the tests draw every form on it.
    QStringList forms = tree::formsOf(statements.first()).values();
    forms.sort();
    for (const QString& form : forms)
        if (!tree::takesForm(grammar, form)) {
            const QString detail = form.section(QLatin1Char(':'), 1);
            *why = refused(Reason::Part, tree::partName(detail.isEmpty() ? form : detail));
            return false;
        }
    out->judged = true;
    out->patterns = judge.patterns;
    out->hashable = judge.hashable;
    out->hashableElsewhere = judge.hashableElsewhere;
    if (grammar == Grammar::PostgreSQL) {
        QString bounded;
        QString error;
        if (!tree::boundedNumbers(QString::fromUtf8(tokens.text), &bounded, &error)) {
            *why = refused(Reason::Syntax, error);
            return false;
        }
        // What the server reads is what was judged: a text that reads back
        // to another tree is refused, never sent.
        if (!tree::readsAsJudged(r.tree, bounded)) {
            *why = refused(Reason::SentDiffers);
            return false;
        }
        out->text = positionalText(bounded, &out->values);
        // Checked before anything is sent: what the bounds add stays a small
        // part of the text, however the template nests its casts.
        if (out->text.size() > qsizetype(kMaxSentGrowth) * sql.size()) {
            *why = refused(Reason::SentSize, QString::number(kMaxSentGrowth));
            return false;
        }
    } else {
        out->text = sql;
        for (int i = 0; i < values; ++i)
            out->values << i;
        out->dateMade = dateColumns(statements.first().toObject().value(QLatin1String("stmt")).toObject().value(
            QLatin1String("SelectStmt")).toObject());
    }
    return true;
}

}  // namespace Reports
