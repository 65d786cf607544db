#include "reportguard/plan/ReportPlan.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QVariant>

#include "data/Db.h"
#include "reportguard/ReportLimits.h"
#include "reportguard/plan/ReportPlanJudge.h"
#include "reportguard/ReportScope.h"
#include "reportguard/text/ReportTreeTypes.h"

namespace Reports {

namespace {

// The statement whose plan is judged, and the temporary function that gives
// that plan.
const QString kPlanStatement = QStringLiteral("quillet_report_plan");
const QString kPlanFunction = QStringLiteral("quillet_plan");
// The setting that carries the plan's values to its EXECUTE.
const QString kPlanValues = QStringLiteral("quillet.plan_values");

// The reading's values, each as the text the reading's own statement gives
// the server for it (a date in ISO form), a null as null, and the rows'
// limit after them. A number goes as a number: the reading's statement
// writes it bare, so the server makes it its place's type as it does a
// number (a decimal rounded to a whole number), not as it reads a text.
QString planValues(const QVariantList& values, qint64 last)
{
    QJsonArray out;
    for (const QVariant& v : values) {
        if (v.isNull())
            out << QJsonValue::Null;
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Short ||
                 v.typeId() == QMetaType::Long)
            out << v.toLongLong();
        else if ((v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) && std::isfinite(v.toDouble()))
            out << v.toDouble();
        else if (v.typeId() == QMetaType::QDate)
            out << v.toDate().toString(Qt::ISODate);
        else if (v.typeId() == QMetaType::QDateTime)
            out << v.toDateTime().toString(Qt::ISODateWithMs);
        else
            out << v.toString();
    }
    out << QString::number(last);
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
}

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

// The tables and derived tables a join reads, by the names the query gives
// them, at any depth below it (the company's views and the server's own
// names of a set operation's parts are passed over): a refusal names the
// join so.
void joinedNames(const QJsonObject& o, const QString& viewAlias, QStringList* names)
{
    const QString alias = o.value(QLatin1String("Alias")).toString();
    if (!alias.isEmpty() && !alias.startsWith(viewAlias) && !alias.startsWith(QLatin1Char('*')) &&
        !names->contains(alias))
        *names << alias;
    for (const QJsonValue& child : o.value(QLatin1String("Plans")).toArray())
        joinedNames(child.toObject(), viewAlias, names);
}

// Every relation and table function the server's plan reads, at any depth
// of the plan (sub-plans and views as the server resolved them), and the
// steps no template may take: a recursive query (its union and the table it
// feeds on) and a function that gives rows called among the columns (none a
// template may call gives rows; one that runs a query given as text does),
// and a table held whole in memory that the planner sized by its estimates:
// a hash join or a hashed set operation, which the reading's settings
// (enable_hashjoin and enable_hashagg off) leave only where the planner has
// no other way (a join on values of a type that cannot be sorted), named as
// the query wrote it.
struct PlanReads {
    QString viewAlias;  // the alias of the company's views' own reads
    QStringList relations;
    QStringList functions;
    bool recursive = false;
    QString hashed;  // the join's tables or the set operation, when one is hashed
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
    if (reads->hashed.isEmpty() && node == QLatin1String("Hash Join")) {
        QStringList names;
        joinedNames(o, reads->viewAlias, &names);
        reads->hashed = QStringLiteral("JOIN (%1)").arg(names.join(QLatin1String(", ")));
    }
    if (reads->hashed.isEmpty() && node == QLatin1String("SetOp") &&
        o.value(QLatin1String("Strategy")).toString() == QLatin1String("Hashed"))
        reads->hashed = o.value(QLatin1String("Command")).toString().toUpper();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.value().isArray() || it.value().isObject())
            planReads(it.value(), reads);
}

// The plan of the prepared statement under the reading's settings, with
// work_mem at `workMemKb`: the JSON document, or false with the reason.
bool planOf(const QSqlDatabase& db, const QString& sql, const QVariantList& values, qint64 last, const CompanyScope& scope,
            const QDeadlineTimer& deadline, qint64 workMemKb, QJsonDocument* plan, Refusal* error)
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
        if (asReportReading(db, scope, deadline, workMemKb, &why))
            prepared = Db::exec(db, QStringLiteral("PREPARE %1 AS %2").arg(kPlanStatement, numbered(sql)), {}, &why);
        // The plan comes only when it is of a size a report's plan has:
        // constants worked out while planning can be of any size.
        if (prepared)
            json = Db::scalar(db, QStringLiteral("SELECT pg_temp.%1(?, ?)").arg(kPlanFunction),
                              {planValues(values, last), kMaxPlanBytes}, QVariant(), &why);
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
    *plan = QJsonDocument::fromJson(json.toString().toUtf8(), &parse);
    if (parse.error != QJsonParseError::NoError || plan->isNull() || !plan->isArray()) {
        *error = refused(Reason::NoPlan);
        return false;
    }
    return true;
}

}  // namespace

namespace {

// Each DISTINCT aggregate an expression shows ("count(DISTINCT x)", with its
// FILTER), as the server deparses it, quoted texts passed over.
void distinctAggregates(const QString& e, QSet<QString>* calls)
{
    const QString mark = QStringLiteral("(DISTINCT ");
    const auto end = [&e](int open) {
        int depth = 0;
        for (int j = open; j < e.size(); ++j) {
            const QChar c = e.at(j);
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                const int close = int(e.indexOf(c, j + 1));
                if (close < 0)
                    return int(e.size()) - 1;
                j = close;
            } else if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')') && --depth == 0) {
                return j;
            }
        }
        return int(e.size()) - 1;
    };
    bool quoted = false;
    QChar quote;
    for (int i = 0; i < e.size(); ++i) {
        const QChar c = e.at(i);
        if (quoted) {
            quoted = c != quote;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quoted = true;
            quote = c;
            continue;
        }
        if (c != QLatin1Char('(') || !QStringView(e).mid(i).startsWith(mark))
            continue;
        int start = i;
        while (start > 0 && (e.at(start - 1).isLetterOrNumber() || e.at(start - 1) == QLatin1Char('_') ||
                             e.at(start - 1) == QLatin1Char('.')))
            --start;
        int close = end(i);
        static const QString filter = QStringLiteral(" FILTER (");
        if (QStringView(e).mid(close + 1).startsWith(filter))
            close = end(close + int(filter.size()));
        calls->insert(e.mid(start, close - start + 1));
    }
}

// Every text a node shows of its expressions (its columns, filters, keys,
// conditions), its sub-plans aside.
void nodeExpressions(const QJsonValue& v, QSet<QString>* calls)
{
    if (v.isString()) {
        distinctAggregates(v.toString(), calls);
    } else if (v.isArray()) {
        for (const QJsonValue& e : v.toArray())
            nodeExpressions(e, calls);
    }
}

}  // namespace

int memorySteps(const QJsonValue& v)
{
    static const QSet<QString> holding = {
        QStringLiteral("Sort"),        QStringLiteral("Incremental Sort"), QStringLiteral("WindowAgg"),
        QStringLiteral("Materialize"), QStringLiteral("Memoize"),          QStringLiteral("Aggregate"),
        QStringLiteral("SetOp"),       QStringLiteral("Hash"),             QStringLiteral("CTE Scan"),
        QStringLiteral("Recursive Union"), QStringLiteral("Bitmap Index Scan"),
    };
    int steps = 0;
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray())
            steps += memorySteps(e);
        return steps;
    }
    if (!v.isObject())
        return 0;
    const QJsonObject o = v.toObject();
    const QString node = o.value(QLatin1String("Node Type")).toString();
    if (holding.contains(node))
        ++steps;
    // An incremental sort holds two: the group it sorts and the rows it
    // gathers for the next.
    if (node == QLatin1String("Incremental Sort"))
        ++steps;
    // Each DISTINCT aggregate sorts its own values, counted wherever a step
    // shows it: among its columns, in its filter (HAVING), in a key, in a
    // sub-plan's columns (an aggregate of the outer query's rows written in a
    // subquery shows only there); aggregates alike in one step once. A step
    // above shows the aggregate its input computed too, so it may be
    // counted more than once, never less.
    QSet<QString> calls;
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.key() != QLatin1String("Plans"))
            nodeExpressions(it.value(), &calls);
    steps += int(calls.size());
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.value().isArray() || it.value().isObject())
            steps += memorySteps(it.value());
    return steps;
}

qint64 stepMemoryKb(int steps)
{
    const qint64 share = kReadingMemoryKb / qMax(1, steps);
    if (share < kStepMemoryMinKb)
        return 0;
    return qMin(share, kStepMemoryMaxKb);
}

// Plans the one statement the check prepared with the reading's values, and
// gives the plan only up to the bound. The values come as one bound JSON
// array of texts and numbers (the rows' limit last) and reach the EXECUTE
// through a setting of the transaction, each made the type the server gave
// its place as the reading's value is made: a text from its text, a number
// through numeric. Only the types' names, as the server writes them, enter
// the statement's text.
QString planFunctionStatement()
{
    return QStringLiteral(
               "CREATE FUNCTION pg_temp.%1(vals json, bound integer) RETURNS text LANGUAGE plpgsql "
               "AS 'DECLARE p text; places text; BEGIN "
               "PERFORM set_config(''%3'', vals::text, true); "
               "SELECT string_agg(format(CASE json_typeof(vals -> (i - 1)::integer) WHEN ''number'' "
               "THEN ''CAST(CAST(current_setting(''''%3'''')::json ->> %s AS numeric) AS %s)'' "
               "ELSE ''CAST(current_setting(''''%3'''')::json ->> %s AS %s)'' END, i - 1, t), "
               "'', '' ORDER BY i) INTO places FROM pg_prepared_statements, "
               "unnest(parameter_types) WITH ORDINALITY AS a(t, i) WHERE name = ''%2''; "
               "EXECUTE ''EXPLAIN (VERBOSE, FORMAT JSON) EXECUTE %2('' || places || '')'' INTO p; "
               "RETURN CASE WHEN octet_length(p) > bound THEN NULL ELSE p END; END'")
        .arg(kPlanFunction, kPlanStatement, kPlanValues);
}

QString dropPlanFunctionStatement()
{
    return QStringLiteral("DROP FUNCTION IF EXISTS pg_temp.%1(json, integer)").arg(kPlanFunction);
}

// A value is the number it was and no longer than a number's places on
// either side: past 30 whole places the cast to numeric(60,30) refuses it as
// it is made, past 30 decimals the rounded value differs from it.
QString numberDomainStatement()
{
    return QStringLiteral("CREATE DOMAIN pg_temp.%1 AS numeric CHECK (VALUE::numeric(%2, %3) = VALUE)")
        .arg(QLatin1String(kNumberDomain))
        .arg(2 * kMaxNumberPlaces)
        .arg(kMaxNumberPlaces);
}

QString dropNumberDomainStatement()
{
    return QStringLiteral("DROP DOMAIN IF EXISTS pg_temp.%1").arg(QLatin1String(kNumberDomain));
}

bool checkServerPlan(const QSqlDatabase& db, const QString& sql, const QVariantList& values, qint64 last, const CompanyScope& scope,
                     const QDeadlineTimer& deadline, int extraSteps, qint64* workMemKb, Refusal* error)
{
    // Counted on a plan made with a step's most; then planned anew with the
    // share each step may hold, until the plan made with a share keeps no
    // more steps than that share allows (a step's plan may change with it):
    // that plan is the one judged, and the reading runs with its share.
    QJsonDocument plan;
    if (!planOf(db, sql, values, last, scope, deadline, kStepMemoryMaxKb, &plan, error))
        return false;
    qint64 share = kStepMemoryMaxKb;
    for (int made = 1;; ++made) {
        const qint64 fits = stepMemoryKb(memorySteps(plan.array()) + extraSteps);
        if (fits <= 0) {
            *error = refused(Reason::MemorySteps, QString::number(kMaxMemorySteps));
            return false;
        }
        if (fits >= share)
            break;
        if (made == kMaxPlanRounds) {
            *error = refused(Reason::PlanUnsettled, QString::number(made));
            return false;
        }
        share = fits;
        if (!planOf(db, sql, values, last, scope, deadline, share, &plan, error))
            return false;
    }
    *workMemKb = share;
    PlanReads reads;
    reads.viewAlias = scope.alias;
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
    if (!reads.hashed.isEmpty()) {
        *error = refused(Reason::HashedJoin, reads.hashed);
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
