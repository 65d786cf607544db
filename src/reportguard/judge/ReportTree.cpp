#include "reportguard/judge/ReportTree.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>



#include <algorithm>

#include "data/SchemaCatalogue.h"
#include "reportguard/text/ReportQueryCheck.h"
#include "reportguard/ReportScope.h"
#include "reportguard/text/ReportTokens.h"
#include "reportguard/judge/ReportTreeForms.h"
#include "reportguard/judge/ReportTreeJudge.h"
#include "reportguard/judge/ReportTreeWrite.h"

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

// The columns of the derived tables and WITH parts a SELECT reads, by the
// name each is read as ("u.d") and by its own name alone ("d"), with whether
// it makes a date: a date taken through a derived table stays a date.
using Derived = QHash<QString, bool>;

QList<bool> dateColumns(const QJsonObject& select, const Derived& outer = {});

// Whether an expression of the parse tree gives a date on SQLite (see
// JudgedQuery::dateMade).
bool makesDate(const QJsonValue& v, const Derived& derived)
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
    const auto all = [&derived](const QJsonArray& values) {
        bool any = false;
        for (const QJsonValue& a : values) {
            const QJsonObject n = a.toObject();
            // A NULL among them gives no type of its own.
            if (n.contains(QLatin1String("A_Const")) && n.value(QLatin1String("A_Const")).toObject().value(
                                                            QLatin1String("isnull")).toBool())
                continue;
            if (!makesDate(a, derived))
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
        const QJsonArray fields = f.value(QLatin1String("fields")).toArray();
        const QString source = fields.size() > 1 ? lastName(QJsonArray{fields.at(fields.size() - 2)}) : QString();
        const QString key = source.isEmpty() ? column : source + QLatin1Char('.') + column;
        if (derived.contains(key))
            return derived.value(key);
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
        return name == QLatin1String("lag") || name == QLatin1String("lead") ? makesDate(args.first(), derived)
                                                                              : all(args);
    }
    // A subquery's one value: as its column.
    if (kind == QLatin1String("SubLink") && f.value(QLatin1String("subLinkType")).toString() == QLatin1String("EXPR_SUBLINK"))
        return dateColumns(f.value(QLatin1String("subselect")).toObject().value(QLatin1String("SelectStmt")).toObject(),
                           derived)
            .value(0, false);
    if (kind == QLatin1String("CoalesceExpr") || kind == QLatin1String("MinMaxExpr"))
        return all(f.value(QLatin1String("args")).toArray());
    if (kind == QLatin1String("A_Expr") && f.value(QLatin1String("kind")).toString() == QLatin1String("AEXPR_NULLIF"))
        return makesDate(f.value(QLatin1String("lexpr")), derived);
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
QString nameOf(const QJsonValue& v)
{
    return v.toObject().value(QLatin1String("String")).toObject().value(QLatin1String("sval")).toString().toLower();
}

// The names a SELECT gives its result columns: as written after AS, or a
// column's own name; empty where the engine makes one up.
QStringList columnNames(const QJsonObject& select)
{
    if (select.contains(QLatin1String("larg")))
        return columnNames(select.value(QLatin1String("larg")).toObject());
    QStringList names;
    for (const QJsonValue& target : select.value(QLatin1String("targetList")).toArray()) {
        const QJsonObject t = target.toObject().value(QLatin1String("ResTarget")).toObject();
        QString name = t.value(QLatin1String("name")).toString().toLower();
        const QJsonObject ref = t.value(QLatin1String("val")).toObject().value(QLatin1String("ColumnRef")).toObject();
        if (name.isEmpty() && !ref.isEmpty())
            name = nameOf(ref.value(QLatin1String("fields")).toArray().last());
        names << name;
    }
    return names;
}

// One source's columns entered as read by `alias`, renamed by its column
// list where it has one.
void enter(Derived* into, const QString& alias, const QJsonValue& aliasColumns, QStringList names,
           const QList<bool>& dates)
{
    const QJsonArray renamed = aliasColumns.toArray();
    for (int i = 0; i < renamed.size() && i < names.size(); ++i)
        names[i] = nameOf(renamed.at(i));
    for (int i = 0; i < names.size() && i < dates.size(); ++i) {
        if (names.at(i).isEmpty())
            continue;
        if (!alias.isEmpty())
            into->insert(alias + QLatin1Char('.') + names.at(i), dates.at(i));
        // A bare name: the source's column hides the table's of that name.
        into->insert(names.at(i), dates.at(i) || into->value(names.at(i), false));
    }
}

void enterFrom(Derived* into, const QJsonValue& item, const Derived& withParts, const Derived& outer)
{
    const QJsonObject node = item.toObject();
    if (node.isEmpty())
        return;
    const QString kind = node.begin().key();
    const QJsonObject f = node.begin().value().toObject();
    const QJsonObject alias = f.value(QLatin1String("alias")).toObject();
    if (kind == QLatin1String("RangeSubselect")) {
        const QJsonObject sub = f.value(QLatin1String("subquery")).toObject().value(QLatin1String("SelectStmt")).toObject();
        enter(into, alias.value(QLatin1String("aliasname")).toString().toLower(), alias.value(QLatin1String("colnames")),
              columnNames(sub), dateColumns(sub, outer));
    } else if (kind == QLatin1String("RangeVar")) {
        const QString part = f.value(QLatin1String("relname")).toString().toLower();
        const QString as = alias.isEmpty() ? part : alias.value(QLatin1String("aliasname")).toString().toLower();
        const QString prefix = part + QLatin1Char('\x01');
        for (auto it = withParts.begin(); it != withParts.end(); ++it)
            if (it.key().startsWith(prefix)) {
                const QString column = it.key().mid(prefix.size());
                into->insert(as + QLatin1Char('.') + column, it.value());
                into->insert(column, it.value() || into->value(column, false));
            }
    } else if (kind == QLatin1String("JoinExpr")) {
        enterFrom(into, f.value(QLatin1String("larg")), withParts, outer);
        enterFrom(into, f.value(QLatin1String("rarg")), withParts, outer);
    }
}

QList<bool> dateColumns(const QJsonObject& select, const Derived& outer)
{
    // WITH parts by "part\x01column", read where a FROM names them.
    Derived withParts;
    for (const QJsonValue& c : select.value(QLatin1String("withClause")).toObject().value(QLatin1String("ctes")).toArray()) {
        const QJsonObject cte = c.toObject().value(QLatin1String("CommonTableExpr")).toObject();
        const QJsonObject sub = cte.value(QLatin1String("ctequery")).toObject().value(QLatin1String("SelectStmt")).toObject();
        Derived part;
        enter(&part, QString(), cte.value(QLatin1String("aliascolnames")), columnNames(sub), dateColumns(sub, outer));
        const QString name = cte.value(QLatin1String("ctename")).toString().toLower();
        for (auto it = part.begin(); it != part.end(); ++it)
            withParts.insert(name + QLatin1Char('\x01') + it.key(), it.value());
    }
    if (select.contains(QLatin1String("larg"))) {
        QJsonObject first = select.value(QLatin1String("larg")).toObject();
        if (!withParts.isEmpty() && !first.contains(QLatin1String("withClause")))
            first.insert(QLatin1String("withClause"), select.value(QLatin1String("withClause")));
        return dateColumns(first, outer);
    }
    // This level's sources hide the outer ones of a name; the outer ones
    // stay in sight of a correlated name.
    Derived level;
    for (const QJsonValue& item : select.value(QLatin1String("fromClause")).toArray())
        enterFrom(&level, item, withParts, outer);
    Derived derived = outer;
    for (auto it = level.begin(); it != level.end(); ++it)
        derived.insert(it.key(), it.value());
    QList<bool> out;
    for (const QJsonValue& target : select.value(QLatin1String("targetList")).toArray())
        out << makesDate(target.toObject().value(QLatin1String("ResTarget")).toObject().value(QLatin1String("val")),
                         derived);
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
    if (!withinTemplateLength(sql, why))
        return false;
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
        if (why->reason == Reason::Table || why->reason == Reason::SelfNamedPart)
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
    out->parts = judge.total();
    out->printed = judge.printed();
    out->levels = judge.levels();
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
