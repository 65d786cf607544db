#include "data/ReportPlan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QVariant>

#include "data/Db.h"
#include "data/ReportLimits.h"
#include "data/ReportScope.h"

namespace Reports {

namespace {

// The statement whose plan is judged, and the temporary function that gives
// that plan.
const QString kPlanStatement = QStringLiteral("quillet_report_plan");
const QString kPlanFunction = QStringLiteral("quillet_plan");

// The query with its "?" placeholders numbered as the server's "$1", "$2":
// a checked query has no other "?" outside quotes.
QString numbered(const QString& sql)
{
    QString out;
    int n = 0;
    QChar quote;
    for (QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QStringLiteral("$%1").arg(++n);
            continue;
        }
        out += c;
    }
    return out;
}

// Every relation and table function the server's plan reads, at any depth
// of the plan (sub-plans and views as the server resolved them), and the
// steps no template may take: a recursive query (its union and the table it
// feeds on) and a function that gives rows called among the columns (none a
// template may call gives rows; one that runs a query given as text does).
void planReads(const QJsonValue& v, QStringList* relations, QStringList* functions, bool* recursive)
{
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray())
            planReads(e, relations, functions, recursive);
        return;
    }
    if (!v.isObject())
        return;
    const QJsonObject o = v.toObject();
    if (o.contains(QLatin1String("Relation Name")))
        *relations << QStringList{o.value(QLatin1String("Schema")).toString(),
                                  o.value(QLatin1String("Relation Name")).toString(),
                                  o.value(QLatin1String("Alias")).toString()}
                          .join(QChar(0));
    const QString node = o.value(QLatin1String("Node Type")).toString();
    if (node.contains(QLatin1String("Function Scan")) || node == QLatin1String("Foreign Scan"))
        *functions << o.value(QLatin1String("Function Name")).toString(node);
    if (node == QLatin1String("ProjectSet")) {
        // The function by the name the server shows among the step's columns.
        static const QRegularExpression call(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_.]*)\\("));
        QString name = node;
        for (const QJsonValue& out : o.value(QLatin1String("Output")).toArray())
            if (const QRegularExpressionMatch m = call.match(out.toString()); m.hasMatch() && name == node)
                name = m.captured(1);
        *functions << name;
    }
    if (node == QLatin1String("Recursive Union") || node == QLatin1String("WorkTable Scan"))
        *recursive = true;
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.value().isArray() || it.value().isObject())
            planReads(it.value(), relations, functions, recursive);
}

// The functions the server runs for a template, by the names its plan shows
// them under (trim as btrim, ltrim or rtrim). Each computes a value from its
// arguments within a moment and looks at nothing else; none is of the
// server's own (settings, locks, sessions, catalogue), none joins rows into
// one value, none compares texts position by position without looking at a
// cancel (position, strpos; a trim's character set is refused below).
bool isServerFunction(const QString& name)
{
    static const QSet<QString> functions = {
        QStringLiteral("abs"),        QStringLiteral("avg"),        QStringLiteral("btrim"),
        QStringLiteral("ceil"),       QStringLiteral("ceiling"),    QStringLiteral("char_length"),
        QStringLiteral("concat"),     QStringLiteral("count"),      QStringLiteral("date"),
        QStringLiteral("date_part"),  QStringLiteral("date_trunc"), QStringLiteral("dense_rank"),
        QStringLiteral("extract"),    QStringLiteral("floor"),      QStringLiteral("left"),
        QStringLiteral("length"),     QStringLiteral("lower"),      QStringLiteral("ltrim"),
        QStringLiteral("max"),        QStringLiteral("min"),        QStringLiteral("mod"),
        QStringLiteral("rank"),       QStringLiteral("right"),      QStringLiteral("round"),
        QStringLiteral("row_number"), QStringLiteral("rtrim"),      QStringLiteral("sign"),
        QStringLiteral("substr"),     QStringLiteral("substring"),  QStringLiteral("sum"),
        QStringLiteral("to_char"),    QStringLiteral("trunc"),      QStringLiteral("upper"),
    };
    return functions.contains(name);
}

// Words the server's deparsed expressions put before a bracket without
// calling a function of that name.
bool isExpressionWord(const QString& w)
{
    static const QSet<QString> words = {
        QStringLiteral("and"),    QStringLiteral("or"),       QStringLiteral("not"),     QStringLiteral("any"),
        QStringLiteral("all"),    QStringLiteral("some"),     QStringLiteral("exists"),  QStringLiteral("over"),
        QStringLiteral("filter"), QStringLiteral("in"),       QStringLiteral("is"),      QStringLiteral("when"),
        QStringLiteral("then"),   QStringLiteral("else"),     QStringLiteral("case"),    QStringLiteral("distinct"),
        QStringLiteral("within"), QStringLiteral("group"),    QStringLiteral("coalesce"), QStringLiteral("greatest"),
        QStringLiteral("least"),  QStringLiteral("nullif"),   QStringLiteral("collate"), QStringLiteral("from"),
        QStringLiteral("by"),     QStringLiteral("order"),
    };
    return words.contains(w);
}

// Matching operators (LIKE, ILIKE and the regular expressions): the server
// compares a pattern with every place of a text and looks at no cancel
// while it does, so a pattern must be a short text of the query or a value
// handed to it.
bool isMatchOperator(const QString& op)
{
    static const QSet<QString> ops = {
        QStringLiteral("~~"), QStringLiteral("~~*"), QStringLiteral("!~~"), QStringLiteral("!~~*"),
        QStringLiteral("~"),  QStringLiteral("~*"),  QStringLiteral("!~"),  QStringLiteral("!~*"),
    };
    return ops.contains(op);
}

// The end of the quoted text or name that starts at i (its closing quote).
int quoteEnd(const QString& e, int i)
{
    const QChar q = e.at(i);
    int j = i + 1;
    while (j < e.size()) {
        if (e.at(j) == q) {
            if (j + 1 < e.size() && e.at(j + 1) == q) {
                j += 2;
                continue;
            }
            return j;
        }
        ++j;
    }
    return int(e.size()) - 1;
}

// The text inside the bracket that opens at i, up to its match.
QString bracketed(const QString& e, int i, int* argumentCount)
{
    int depth = 0;
    int commas = 0;
    for (int j = i; j < e.size(); ++j) {
        const QChar c = e.at(j);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            j = quoteEnd(e, j);
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
            if (--depth == 0) {
                const QString inside = e.mid(i + 1, j - i - 1);
                *argumentCount = inside.trimmed().isEmpty() ? 0 : commas + 1;
                return inside;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            ++commas;
        }
    }
    *argumentCount = commas + 1;
    return e.mid(i + 1);
}

// One deparsed expression: the first call or match no template may make.
Refusal judgeExpression(const QString& e)
{
    const int n = int(e.size());
    bool inType = false;  // the words of a type after "::" ("character varying(20)")
    for (int i = 0; i < n; ++i) {
        const QChar c = e.at(i);
        if (c == QLatin1Char('\'')) {
            i = quoteEnd(e, i);
            inType = false;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n && e.at(i + 1) == QLatin1Char(':')) {
            inType = true;
            ++i;
            continue;
        }
        if (c == QLatin1Char('.') && i + 1 < n && e.at(i + 1) == QLatin1Char('*'))
            return refused(Reason::WholeRow);
        if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('"')) {
            // A name, maybe qualified, maybe quoted ("position", "left").
            QStringList parts;
            int j = i;
            while (j < n) {
                if (e.at(j) == QLatin1Char('"')) {
                    const int end = quoteEnd(e, j);
                    parts << e.mid(j + 1, end - j - 1).replace(QLatin1String("\"\""), QLatin1String("\""));
                    j = end + 1;
                } else if (e.at(j).isLetter() || e.at(j) == QLatin1Char('_')) {
                    int k = j;
                    while (k < n && (e.at(k).isLetterOrNumber() || e.at(k) == QLatin1Char('_') || e.at(k) == QLatin1Char('$')))
                        ++k;
                    parts << e.mid(j, k - j).toLower();
                    j = k;
                } else {
                    break;
                }
                if (j < n && e.at(j) == QLatin1Char('.') && j + 1 < n && e.at(j + 1) != QLatin1Char('*'))
                    ++j;
                else
                    break;
            }
            int k = j;
            while (k < n && e.at(k).isSpace())
                ++k;
            const bool call = k < n && (e.at(k) == QLatin1Char('(') || e.at(k) == QLatin1Char('['));
            const QString name = parts.isEmpty() ? QString() : parts.last();
            if (call && !inType && !(parts.size() == 1 && isExpressionWord(name))) {
                int arguments = 0;
                const QString inside = bracketed(e, k, &arguments);
                const bool ours = parts.size() == 1 || (parts.size() == 2 && parts.first() == QLatin1String("pg_catalog"));
                if (name == QLatin1String("trim") && parts.size() == 1) {
                    // TRIM(BOTH FROM x) trims blanks; TRIM(BOTH 'set' FROM x) a set.
                    static const QRegularExpression blanks(QStringLiteral("^\\s*(both|leading|trailing)\\s+from\\b"),
                                                           QRegularExpression::CaseInsensitiveOption);
                    if (!blanks.match(inside).hasMatch())
                        return refused(Reason::Call, QStringLiteral("trim"));
                } else if (!ours || e.at(k) == QLatin1Char('[') || !isServerFunction(name)) {
                    return refused(Reason::Call, parts.join(QLatin1Char('.')));
                } else if ((name == QLatin1String("btrim") || name == QLatin1String("ltrim") ||
                            name == QLatin1String("rtrim")) &&
                           arguments > 1) {
                    return refused(Reason::Call, name);
                }
            }
            if (!call)
                inType = inType && !parts.isEmpty();
            else
                inType = false;
            i = j - 1;
            continue;
        }
        if (c == QLatin1Char('~') || c == QLatin1Char('!')) {
            int j = i;
            while (j < n && (e.at(j) == QLatin1Char('~') || e.at(j) == QLatin1Char('!') || e.at(j) == QLatin1Char('*')))
                ++j;
            const QString op = e.mid(i, j - i);
            if (isMatchOperator(op)) {
                while (j < n && e.at(j).isSpace())
                    ++j;
                // The pattern: a quoted text of the query, or a value handed over ("$1").
                bool fits = false;
                if (j < n && e.at(j) == QLatin1Char('\'')) {
                    const int end = quoteEnd(e, j);
                    fits = end - j - 1 <= kMaxServerPatternBytes;
                } else if (j < n && e.at(j) == QLatin1Char('$')) {
                    int k = j + 1;
                    while (k < n && e.at(k).isDigit())
                        ++k;
                    fits = k > j + 1 && (k >= n || e.at(k) == QLatin1Char(')') || e.at(k).isSpace());
                }
                if (!fits)
                    return refused(Reason::Pattern, QString::number(kMaxServerPatternBytes));
            }
            i = j - 1;
            inType = false;
            continue;
        }
        if (!c.isSpace() && c != QLatin1Char('(') && c != QLatin1Char(')'))
            inType = false;
    }
    return {};
}

// Every expression of the plan, at any depth: its columns, conditions, sort
// and group keys, the calls of function scans and sub-plans.
bool judgeExpressions(const QJsonValue& v, Refusal* error)
{
    static const QSet<QString> names = {
        QStringLiteral("Node Type"),      QStringLiteral("Relation Name"), QStringLiteral("Schema"),
        QStringLiteral("Alias"),          QStringLiteral("Index Name"),    QStringLiteral("Subplan Name"),
        QStringLiteral("CTE Name"),       QStringLiteral("Parent Relationship"), QStringLiteral("Strategy"),
        QStringLiteral("Partial Mode"),   QStringLiteral("Join Type"),     QStringLiteral("Scan Direction"),
        QStringLiteral("Function Name"),  QStringLiteral("Sort Method"),   QStringLiteral("Operation"),
        QStringLiteral("Command"),        QStringLiteral("Sort Space Type"),
    };
    if (v.isString()) {
        *error = judgeExpression(v.toString());
        return error->isNone();
    }
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray())
            if (!judgeExpressions(e, error))
                return false;
        return true;
    }
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!names.contains(it.key()) && !judgeExpressions(it.value(), error))
                return false;
    }
    return true;
}

}  // namespace

// Takes numbers only: it plans the one statement the check prepared, with a
// null for each value, and gives the plan only up to the bound.
QString planFunctionStatement()
{
    return QStringLiteral(
                  "CREATE FUNCTION pg_temp.%1(n integer, bound integer) RETURNS text LANGUAGE plpgsql AS "
                  "'DECLARE p text; BEGIN EXECUTE ''EXPLAIN (VERBOSE, FORMAT JSON) EXECUTE %2'' || "
                  "CASE WHEN n > 0 THEN ''('' || array_to_string(array_fill(''NULL''::text, ARRAY[n]), '','') "
                  "|| '')'' ELSE '''' END INTO p; RETURN CASE WHEN octet_length(p) > bound THEN NULL "
                  "ELSE p END; END'")
                  .arg(kPlanFunction, kPlanStatement);
}

QString dropPlanFunctionStatement()
{
    return QStringLiteral("DROP FUNCTION IF EXISTS pg_temp.%1(integer, integer)").arg(kPlanFunction);
}

bool checkServerPlan(const QSqlDatabase& db, const QString& sql, int params, const CompanyScope& scope,
                     int milliseconds, Refusal* error)
{
    QString why;
    QVariant json;
    bool prepared = false;
    {
        Db::Transaction tx(db, Db::Transaction::Mode::ReadOnly);
        if (!tx.ok()) {
            *error = refused(Reason::Database, tx.error());
            return false;
        }
        if (why.isEmpty())
            Db::exec(db, QStringLiteral("SELECT set_config('plan_cache_mode', 'force_generic_plan', true), "
                                        "set_config('statement_timeout', ?, true)"),
                     {QString::number(milliseconds)}, &why);
        // Prepared and planned as the report role: names resolve as they
        // will for the reading, and what the planner works out early (a
        // call on constants, a setting it reads while it weighs a
        // condition) has that role's rights too.
        if (why.isEmpty() && asReportRole(db, scope, &why))
            prepared = Db::exec(db, QStringLiteral("PREPARE %1 AS %2").arg(kPlanStatement, numbered(sql)), {}, &why);
        // The plan comes only when it is of a size a report's plan has:
        // constants worked out while planning can be of any size.
        if (prepared)
            json = Db::scalar(db, QStringLiteral("SELECT pg_temp.%1(?, ?)").arg(kPlanFunction),
                              {params, kMaxPlanBytes}, QVariant(), &why);
    }
    // A prepared statement outlives the transaction.
    if (prepared)
        Db::exec(db, QStringLiteral("DEALLOCATE %1").arg(kPlanStatement));
    if (!why.isEmpty()) {
        *error = fromDatabase(why);
        return false;
    }
    if (json.isNull()) {
        *error = refused(Reason::PlanTooLarge, QString::number(kMaxPlanBytes));
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument plan = QJsonDocument::fromJson(json.toString().toUtf8(), &parse);
    if (parse.error != QJsonParseError::NoError || plan.isNull()) {
        *error = refused(Reason::NoPlan);
        return false;
    }
    QStringList relations, functions;
    bool recursive = false;
    planReads(plan.array(), &relations, &functions, &recursive);
    if (recursive) {
        *error = refused(Reason::Recursive);
        return false;
    }
    for (const QString& r : relations) {
        const QStringList read = r.split(QChar(0));  // schema, relation, alias
        if (!scope.viewRead(read.at(0), read.at(1), read.at(2))) {
            *error = refused(Reason::Table, read.at(0) == scope.schema ? read.at(1) : read.at(0) + QLatin1Char('.') + read.at(1));
            return false;
        }
    }
    if (!functions.isEmpty()) {
        *error = refused(Reason::Call, functions.first());
        return false;
    }
    // A row no wider than a report needs: the server builds it whole.
    const QJsonObject top = plan.array().at(0).toObject().value(QLatin1String("Plan")).toObject();
    if (top.value(QLatin1String("Output")).toArray().size() > kMaxColumns) {
        *error = refused(Reason::TooManyColumns, QString::number(kMaxColumns));
        return false;
    }
    // Every call and every match the plan's expressions show, at any depth:
    // the server deparses each (attribute notation included) as it runs it.
    return judgeExpressions(plan.array(), error);
}

}  // namespace Reports
