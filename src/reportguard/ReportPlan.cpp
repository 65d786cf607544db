#include "reportguard/ReportPlan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QVariant>

#include "data/Db.h"
#include "reportguard/ReportLimits.h"
#include "reportguard/ReportPlanJudge.h"
#include "reportguard/ReportScope.h"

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

// Whether the rows a plan node gives come from one table's scan alone (the
// sub-plans its conditions run aside): a hash of them holds no more than
// that table, whatever the planner estimated.
bool readsOneTable(const QJsonObject& o, int* tables)
{
    static const QSet<QString> passing = {
        QStringLiteral("Seq Scan"),        QStringLiteral("Index Scan"),        QStringLiteral("Index Only Scan"),
        QStringLiteral("Bitmap Heap Scan"), QStringLiteral("Bitmap Index Scan"), QStringLiteral("BitmapAnd"),
        QStringLiteral("BitmapOr"),        QStringLiteral("Hash"),              QStringLiteral("Materialize"),
        QStringLiteral("Sort"),            QStringLiteral("Result"),            QStringLiteral("Limit"),
        QStringLiteral("Unique"),
    };
    if (!passing.contains(o.value(QLatin1String("Node Type")).toString()))
        return false;
    if (o.contains(QLatin1String("Relation Name")) && ++*tables > 1)
        return false;
    for (const QJsonValue& child : o.value(QLatin1String("Plans")).toArray()) {
        const QString feeds = child.toObject().value(QLatin1String("Parent Relationship")).toString();
        if (feeds != QLatin1String("InitPlan") && feeds != QLatin1String("SubPlan") &&
            !readsOneTable(child.toObject(), tables))
            return false;
    }
    return true;
}

// A hash join whose table is made of more than one table's rows (a join, a
// derived table, a union): the planner sized it by its estimates and on a
// key the estimates missed it grows past any bound.
bool hashesMoreThanATable(const QJsonObject& join)
{
    for (const QJsonValue& child : join.value(QLatin1String("Plans")).toArray()) {
        int tables = 0;
        if (child.toObject().value(QLatin1String("Parent Relationship")).toString() == QLatin1String("Inner") &&
            !readsOneTable(child.toObject(), &tables))
            return true;
    }
    return false;
}

// Every relation and table function the server's plan reads, at any depth
// of the plan (sub-plans and views as the server resolved them), and the
// steps no template may take: a recursive query (its union and the table it
// feeds on) and a function that gives rows called among the columns (none a
// template may call gives rows; one that runs a query given as text does),
// and a table held whole in memory that the planner sized by its estimates:
// a hash join over more than a table or a hashed set operation, which the
// reading's settings leave only where every other plan is estimated dearer
// still.
struct PlanReads {
    QStringList relations;
    QStringList functions;
    bool recursive = false;
    bool hashed = false;
};

void planReads(const QJsonValue& v, PlanReads* reads)
{
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray())
            planReads(e, reads);
        return;
    }
    if (!v.isObject())
        return;
    const QJsonObject o = v.toObject();
    if (o.contains(QLatin1String("Relation Name")))
        reads->relations << QStringList{o.value(QLatin1String("Schema")).toString(),
                                  o.value(QLatin1String("Relation Name")).toString(),
                                  o.value(QLatin1String("Alias")).toString()}
                          .join(QChar(0));
    const QString node = o.value(QLatin1String("Node Type")).toString();
    if (node.contains(QLatin1String("Function Scan")) || node == QLatin1String("Foreign Scan"))
        reads->functions << o.value(QLatin1String("Function Name")).toString(node);
    if (node == QLatin1String("ProjectSet")) {
        // The function by the name the server shows among the step's columns.
        static const QRegularExpression call(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_.]*)\\("));
        QString name = node;
        for (const QJsonValue& out : o.value(QLatin1String("Output")).toArray())
            if (const QRegularExpressionMatch m = call.match(out.toString()); m.hasMatch() && name == node)
                name = m.captured(1);
        reads->functions << name;
    }
    if (node == QLatin1String("Recursive Union") || node == QLatin1String("WorkTable Scan"))
        reads->recursive = true;
    if ((node == QLatin1String("Hash Join") && hashesMoreThanATable(o)) ||
        (node == QLatin1String("SetOp") && o.value(QLatin1String("Strategy")).toString() == QLatin1String("Hashed")))
        reads->hashed = true;
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.value().isArray() || it.value().isObject())
            planReads(it.value(), reads);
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
                     qint64 milliseconds, Refusal* error)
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
        // Prepared and planned as the report role and under the reading's
        // settings: names resolve as they will for the reading, and what the
        // planner works out early (a call on constants, a setting it reads
        // while it weighs a condition) has that role's rights and sees none
        // of the login's settings.
        if (asReportReading(db, scope, milliseconds, &why))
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
    PlanReads reads;
    planReads(plan.array(), &reads);
    if (reads.recursive) {
        *error = refused(Reason::Recursive);
        return false;
    }
    for (const QString& r : reads.relations) {
        const QStringList read = r.split(QChar(0));  // schema, relation, alias
        if (!scope.viewRead(read.at(0), read.at(1), read.at(2))) {
            *error = refused(Reason::Table, read.at(0) == scope.schema ? read.at(1) : read.at(0) + QLatin1Char('.') + read.at(1));
            return false;
        }
    }
    if (!reads.functions.isEmpty()) {
        *error = refused(Reason::Call, reads.functions.first());
        return false;
    }
    if (reads.hashed) {
        *error = refused(Reason::HashedJoin);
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
    return judgePlanExpressions(plan.array(), error);
}

}  // namespace Reports
