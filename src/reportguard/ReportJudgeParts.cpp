/*
 * Judges a parsed SELECT, given as the JSON tree of node kinds, for whether a report may run it,
 * and refuses anything else. statement starts the walk. select and selectBody go through WITH
 * parts, FROM items and joins, result columns, conditions, GROUP BY, DISTINCT, windows, ORDER BY
 * and LIMIT. Scope chains resolve names outward through enclosing queries. The walk adds an
 * estimate of the query's size to m_total and checks it against kMaxQuerySize, with m_copies
 * multiplying each part the planner writes again. fail keeps only the first refusal. m_place,
 * m_with, m_negated and m_minMax are shared state that select saves and restores around each
 * nested SELECT. PostgreSQL and SQLite differ in how names match and in which names a condition
 * sees.
 */
#include "reportguard/ReportTreeJudge.h"

#include <QJsonArray>

#include <algorithm>

#include "reportguard/ReportLimits.h"
#include "reportguard/ReportPlanJudge.h"
#include "reportguard/ReportQueryCheck.h"
#include "reportguard/ReportScope.h"
#include "reportguard/ReportTree.h"
#include "data/SchemaCatalogue.h"

namespace Reports::tree {

// The parts of a SELECT a report may use, and the names it reads.

Node nodeOf(const QJsonValue& v)
{
    const QJsonObject o = v.toObject();
    // A node is an object with exactly one key, its kind, whose value holds its fields:
    // {"SelectStmt": {...}} gives kind "SelectStmt". An array, a plain value or an object with two
    // keys gives an empty Node. select refuses that as an empty part, and other callers reach part
    // with its empty kind.
    if (o.size() != 1)
        return {};
    return {o.begin().key(), o.begin().value().toObject()};
}

// For a node that is not a String, or has no sval, the result is a null QString; figureName's
// lastString relies on that through isNull.
QString stringOf(const QJsonValue& v) { return nodeOf(v).fields.value(QLatin1String("sval")).toString(); }

// The names of a list of String nodes ("pg_catalog", "btrim").
QStringList namesOf(const QJsonValue& list)
{
    QStringList names;
    // An item that is not a String node, such as A_Star, becomes "*". So [String "t", A_Star]
    // gives ["t", "*"], which is how target spots t.*.
    for (const QJsonValue& v : list.toArray())
        names << (nodeOf(v).kind == QLatin1String("String") ? stringOf(v) : QStringLiteral("*"));
    return names;
}

// What a part of the tree is called in a refusal: its SQL where it has one.
QString partName(const QString& kind)
{
    // Built once; kinds not listed are named in the refusal as they stand.
    static const QHash<QString, QString> names = {
        {QStringLiteral("intoClause"), QStringLiteral("INTO")},
        {QStringLiteral("lockingClause"), QStringLiteral("FOR UPDATE or FOR SHARE")},
        {QStringLiteral("valuesLists"), QStringLiteral("VALUES")},
        {QStringLiteral("groupDistinct"), QStringLiteral("GROUP BY DISTINCT")},
        {QStringLiteral("GroupingSet"), QStringLiteral("GROUPING SETS, ROLLUP or CUBE")},
        {QStringLiteral("GroupingFunc"), QStringLiteral("GROUPING")},
        {QStringLiteral("RangeFunction"), QStringLiteral("a function in FROM")},
        {QStringLiteral("RangeTableFunc"), QStringLiteral("XMLTABLE")},
        {QStringLiteral("RangeTableSample"), QStringLiteral("TABLESAMPLE")},
        {QStringLiteral("lateral"), QStringLiteral("LATERAL")},
        {QStringLiteral("CollateClause"), QStringLiteral("COLLATE")},
        {QStringLiteral("A_Indices"), QStringLiteral("a subscript")},
        {QStringLiteral("useOp"), QStringLiteral("ORDER BY ... USING")},
        {QStringLiteral("agg_order"), QStringLiteral("ORDER BY inside a call")},
        {QStringLiteral("agg_within_group"), QStringLiteral("WITHIN GROUP")},
        {QStringLiteral("func_variadic"), QStringLiteral("VARIADIC")},
        {QStringLiteral("search_clause"), QStringLiteral("SEARCH")},
        {QStringLiteral("cycle_clause"), QStringLiteral("CYCLE")},
        {QStringLiteral("AEXPR_SIMILAR"), QStringLiteral("SIMILAR TO")},
        {QStringLiteral("AEXPR_OP_ANY"), QStringLiteral("ANY")},
        {QStringLiteral("AEXPR_OP_ALL"), QStringLiteral("ALL")},
        {QStringLiteral("XmlExpr"), QStringLiteral("an XML expression")},
        {QStringLiteral("XmlSerialize"), QStringLiteral("XMLSERIALIZE")},
        {QStringLiteral("SetToDefault"), QStringLiteral("DEFAULT")},
        {QStringLiteral("CurrentOfExpr"), QStringLiteral("CURRENT OF")},
        {QStringLiteral("MultiAssignRef"), QStringLiteral("a row assignment")},
        {QStringLiteral("NamedArgExpr"), QStringLiteral("a named argument")},
        {QStringLiteral("ROWCOMPARE_SUBLINK"), QStringLiteral("a row compared with a subquery")},
        {QStringLiteral("MULTIEXPR_SUBLINK"), QStringLiteral("a row compared with a subquery")},
        {QStringLiteral("ParamRef"), QStringLiteral("a parameter")},
        {QStringLiteral("A_Star"), QStringLiteral("*")},
    };
    return names.value(kind, kind);
}

bool Judge::statement(const QJsonValue& v)
{
    QList<Column> out;
    // The outermost SELECT has depth 1 and no enclosing scope.
    if (!select(v, 1, nullptr, &out))
        return false;
    // Each side of an equality the planner may make a member of an
    // equivalence class, written again into the equality it derives with
    // each other member (equivclass.c create_join_clause and
    // generate_base_implied_equalities_const, through initsplan.c
    // build_implied_join_equality and process_implied_equality, which copy
    // both sides): at most once for each equality of the query.
    m_total += m_equalSides * m_equalities;
    // This product can be formed only after the whole tree is walked, since both counts grow until
    // then. For example, 3 equalities whose sides sum to 12 add 36.
    if (m_total > kMaxQuerySize)
        return fail(Reason::QuerySize, QString::number(kMaxQuerySize));
    return true;
}

void Judge::equality(const Measure& left, const Measure& right)
{
    // Only an equality that filters rows joins an equivalence class, so one in a result column,
    // GROUP BY or ORDER BY is not counted here.
    if (m_place != QLatin1String("WHERE") && m_place != QLatin1String("ON"))
        return;
    // Each equality counts as many times as its expression is written, so inside a BETWEEN's
    // doubled left side it counts twice.
    m_equalities += m_copies;
    for (const Measure* side : {&left, &right})
        m_equalSides += (side->size + side->copied) * m_copies * (1 + side->armCopies());
}

bool Judge::keyCopies(const QJsonValue& item, const QList<Column>& out)
{
    const Node n = nodeOf(item);
    // Only a positional key such as ORDER BY 2 or GROUP BY 2 names a result column. Any other key
    // was measured by its caller.
    if (n.kind != QLatin1String("A_Const") || !n.fields.contains(QLatin1String("ival")))
        return true;
    // The number sits in an inner object. An absent value reads as 0, which passes the check below
    // without being counted.
    const int at = n.fields.value(QLatin1String("ival")).toObject().value(QLatin1String("ival")).toInt();
    // A position outside 1..out.size() is not counted here. With 3 result columns, ORDER BY 2
    // counts out[1]'s measure once more, while ORDER BY 5 adds nothing.
    return at < 1 || at > out.size() || counted(out.at(at - 1).measure, 1);
}

bool Judge::fail(Reason reason, const QString& value)
{
    // Only the first refusal is kept, so a failure that unwinds through several callers reports
    // its cause, not a later one.
    if (refusal.isNone())
        refusal = refused(reason, value);
    // Always false, so callers can write return fail(...).
    return false;
}

// Fields a node may carry; any other field that is set is refused.
bool Judge::onlyFields(const QJsonObject& fields, std::initializer_list<const char*> allowed)
{
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // location is allowed on every node.
        bool known = it.key() == QLatin1String("location");
        for (const char* a : allowed)
            known = known || it.key() == QLatin1String(a);
        // The first unlisted key decides: part gets that key's name, and its result is returned.
        if (!known)
            return part(it.key());
    }
    return true;
}

bool Judge::select(const QJsonValue& v, int depth, const Scope* outer, QList<Column>* out)
{
    const Node n = nodeOf(v);
    // A non-SELECT statement is refused as such, while a malformed node is refused as a part.
    if (n.kind != QLatin1String("SelectStmt"))
        return n.kind.isEmpty() ? part(QStringLiteral("an empty part")) : fail(Reason::NotSelect);
    // Depth rises for each WITH part and derived table, which select calls with depth + 1, but not
    // for the arms of a set operation.
    if (depth > kMaxNesting)
        return fail(Reason::Nesting, QString::number(kMaxNesting));
    const QJsonObject& f = n.fields;
    if (!onlyFields(f, {"targetList", "fromClause", "whereClause", "groupClause", "havingClause", "sortClause",
                        "limitCount", "limitOffset", "limitOption", "withClause", "op", "all", "larg", "rarg",
                        "distinctClause", "windowClause"}))
        return false;
    // The state saved here is restored below even when the body fails. This keeps a nested
    // SELECT's WITH frames, place and min/max count from leaking into the query that encloses it.
    const int frames = int(m_with.size());
    const QString place = m_place;
    const bool negated = m_negated;
    const int minMax = m_minMax;
    // Negation and the count of min/max aggregates belong to one SELECT, so the body starts from
    // none.
    m_negated = false;
    m_minMax = 0;
    const bool ok = selectBody(f, depth, outer, out);
    while (m_with.size() > frames)
        m_with.removeLast();
    m_place = place;
    m_negated = negated;
    m_minMax = minMax;
    return ok;
}

bool Judge::selectBody(const QJsonObject& f, int depth, const Scope* outer, QList<Column>* out)
{
    // WITH is read first so that its parts are in m_with when FROM items, and the arms of a set
    // operation, name them.
    if (f.contains(QLatin1String("withClause")) && !with(f.value(QLatin1String("withClause")), depth, outer))
        return false;
    const QString op = f.value(QLatin1String("op")).toString();
    Scope scope;
    scope.outer = outer;
    // A set operation has no target list of its own: its columns come from larg and rarg.
    if (!op.isEmpty() && op != QLatin1String("SETOP_NONE")) {
        // A union and its kin: the columns of both sides, the larger of
        // each, by the names of the first.
        QList<Column> left, right;
        // Each side stands as a SELECT's fields alone.
        const auto side = [&](const char* name) {
            // The parser stores each arm's fields without a node kind, so they are wrapped to pass
            // through select and its field check.
            return QJsonValue(QJsonObject{{QStringLiteral("SelectStmt"), f.value(QLatin1String(name))}});
        };
        if (!select(side("larg"), depth, outer, &left) || !select(side("rarg"), depth, outer, &right))
            return false;
        // The arms a condition on the result is written into: a bracketed
        // group's own, or one for a SELECT and those of the set operations
        // its columns name (the planner pulls them up and writes the
        // condition on into theirs: prepjointree.c pull_up_simple_union_all,
        // allpaths.c set_append_rel_size, set_subquery_pathlist).
        const auto armsOf = [](const QList<Column>& arm) {
            // If a side's columns carry leaves, that side was itself a set operation, and its arm
            // count is used whole. Otherwise it is one arm plus the most arms any of its columns
            // names.
            double inner = 0;
            for (const Column& c : arm) {
                if (c.measure.leaves > 0)
                    return c.measure.leaves;
                inner = std::max(inner, c.measure.armCopies());
            }
            return 1 + inner;
        };
        // For example, (SELECT a UNION SELECT b) UNION SELECT c gives 2 + 1 = 3 arms. Nesting
        // multiplies rather than adds when columns name other set operations.
        const double arms = armsOf(left) + armsOf(right);
        if (arms > kMaxSetArms)
            return fail(Reason::SetArms, QString::number(kMaxSetArms));
        // Paired by position: each result column takes the wider measure of its two arms. Extra
        // columns on either side are left as they are.
        for (int i = 0; i < left.size() && i < right.size(); ++i)
            left[i].measure.widen(right[i].measure);
        // The arm keys of the inner columns are dropped. The count now travels as leaves until
        // placeArms gives it a key where the result is read.
        for (Column& c : left) {
            c.measure.arms.clear();
            c.measure.leaves = arms;
        }
        *out = left;
    } else {
        // Saved to measure this SELECT's own growth for the min/max copies below.
        const double before = m_total;
        QList<Condition> conditions;
        int tables = 0;
        // Each item adds its sources, its columns for *, and its join conditions, which are
        // measured only after FROM is complete.
        for (const QJsonValue& item : f.value(QLatin1String("fromClause")).toArray())
            if (!fromItem(item, depth, outer, &scope.sources, &scope.star, &conditions, &tables))
                return false;
        // On the server a join's condition sees the join's own sides; SQLite
        // reads it as part of WHERE.
        const auto measureConditions = [&](const Scope* whole) {
            // ON conditions are the places where equality counts as an ON equality.
            m_place = QStringLiteral("ON");
            for (const Condition& c : conditions) {
                Measure m;
                // On PostgreSQL each condition sees its own join's sides. On SQLite it sees the
                // whole FROM plus the result's aliases.
                if (!measured(c.quals, whole ? *whole : c.scope, depth, &m))
                    return false;
            }
            return true;
        };
        // On PostgreSQL conditions are measured before the result columns; the SQLite branch below
        // waits for those columns.
        if (m_grammar == Grammar::PostgreSQL && !measureConditions(nullptr))
            return false;
        m_place = QStringLiteral("SELECT");
        for (const QJsonValue& t : f.value(QLatin1String("targetList")).toArray())
            if (!target(t, scope, depth, out))
                return false;
        Scope named = scope;
        named.outputs = *out;
        named.aliases = true;
        // SQLite lets WHERE, HAVING and windows name result aliases; PostgreSQL does not.
        const Scope& filter = m_grammar == Grammar::SQLite ? named : scope;
        if (m_grammar == Grammar::SQLite && !measureConditions(&named))
            return false;
        for (const char* clause : {"whereClause", "havingClause"}) {
            Measure m;
            // m_place tells equality which clause it is in, so it must be set before measuring.
            m_place = QLatin1String(clause) == QLatin1String("whereClause") ? QStringLiteral("WHERE")
                                                                            : QStringLiteral("HAVING");
            if (f.contains(QLatin1String(clause)) && !measured(f.value(QLatin1String(clause)), filter, depth, &m))
                return false;
        }
        m_place = QStringLiteral("GROUP BY");
        for (const QJsonValue& g : f.value(QLatin1String("groupClause")).toArray()) {
            Measure m;
            // A GROUP BY key is measured, and if it is a position, its column is counted again as
            // a key.
            if (!measured(g, itemScope(g, scope, named), depth, &m) || !keyCopies(g, *out))
                return false;
        }
        for (const QJsonValue& d : f.value(QLatin1String("distinctClause")).toArray()) {
            Measure m;
            // {} stands for plain DISTINCT: every result column a key.
            if (d.toObject().isEmpty()) {
                // Plain DISTINCT makes each result column a key, so each is counted once more.
                for (const Column& c : *out)
                    if (!counted(c.measure, 1))
                        return false;
            } else if (!measured(d, itemScope(d, scope, named), depth, &m) || !keyCopies(d, *out)) {
                return false;
            }
        }
        // Windows see the same names as WHERE.
        for (const QJsonValue& w : f.value(QLatin1String("windowClause")).toArray())
            if (!window(w, filter, depth))
                return false;
        // A SELECT of min and max alone over one table or flattened UNION
        // ALL, not grouped: the planner copies the whole query for each
        // aggregate and plans the copy (planagg.c
        // preprocess_minmax_aggregates, build_minmax_path).
        const QJsonArray from = f.value(QLatin1String("fromClause")).toArray();
        // Example: if this SELECT raised m_total from 100 to 160 and has 2 min/max aggregates, 60
        // × 2 = 120 more is added, giving 280.
        if (m_minMax > 0 && from.size() == 1 && nodeOf(from.first()).kind != QLatin1String("JoinExpr") &&
            !f.contains(QLatin1String("groupClause"))) {
            m_total += (m_total - before) * m_minMax;
            if (m_total > kMaxQuerySize)
                return fail(Reason::QuerySize, QString::number(kMaxQuerySize));
        }
    }
    // Checked for both branches, so a set operation's width is limited as well.
    if (out->size() > kMaxColumns)
        return fail(Reason::TooManyColumns, QString::number(kMaxColumns));
    // ORDER BY may name the result's own columns.
    m_place = QStringLiteral("ORDER BY");
    // For a set operation, scope holds no sources, so ORDER BY can reach only the result's names
    // or an enclosing query's.
    Scope named = scope;
    named.outputs = *out;
    named.aliases = true;
    // Both the sort key and a positional copy of its column are counted.
    for (const QJsonValue& s : f.value(QLatin1String("sortClause")).toArray())
        if (!sortBy(s, scope, named, depth) || !keyCopies(nodeOf(s).fields.value(QLatin1String("node")), *out))
            return false;
    for (const char* bound : {"limitCount", "limitOffset"}) {
        if (!f.contains(QLatin1String(bound)))
            continue;
        const QString kind = nodeOf(f.value(QLatin1String(bound))).kind;
        // Only a literal or a parameter may bound the rows, so no subquery or expression can sit
        // there.
        if (kind != QLatin1String("A_Const") && kind != QLatin1String("ParamRef"))
            return part(QStringLiteral("LIMIT or OFFSET of anything but a number"));
        Measure m;
        // Measured even though it is a literal, so that its size and place are counted.
        if (!expr(f.value(QLatin1String(bound)), scope, depth, &m))
            return false;
    }
    return true;
}

bool Judge::with(const QJsonValue& v, int depth, const Scope* outer)
{
    const QJsonObject f = v.toObject();
    // WITH RECURSIVE is refused outright; the recursion checks below cover only plain WITH.
    if (f.value(QLatin1String("recursive")).toBool())
        return fail(Reason::Recursive);
    if (!onlyFields(f, {"ctes"}))
        return false;
    m_with.append(WithFrame());
    const QJsonArray parts = f.value(QLatin1String("ctes")).toArray();
    // All names are marked as being defined before any part is read. A part that names itself or a
    // later part then hits defining in fromItem and is refused as recursive.
    for (const QJsonValue& p : parts)
        m_with.last().defining.insert(key(nodeOf(p).fields.value(QLatin1String("ctename")).toString()));
    for (const QJsonValue& p : parts) {
        const Node cte = nodeOf(p);
        if (cte.kind != QLatin1String("CommonTableExpr"))
            return part(cte.kind);
        if (!onlyFields(cte.fields, {"ctename", "aliascolnames", "ctematerialized", "ctequery"}))
            return false;
        QList<Column> columns;
        // A part's tables and parts count where it is named, once for each place.
        const int tables = m_tables;
        // The part's tables are counted at each place that names it, not here, so m_tables is put
        // back after the part is read.
        const double total = m_total;
        if (!select(cte.fields.value(QLatin1String("ctequery")), depth + 1, outer, &columns))
            return false;
        rename(&columns, cte.fields.value(QLatin1String("aliascolnames")));
        const QString name = key(cte.fields.value(QLatin1String("ctename")).toString());
        // Once read, a part leaves defining, so later parts may name it.
        m_with.last().defining.remove(name);
        m_with.last().parts.insert(name, columns);
        m_with.last().tables.insert(name, m_tables - tables);
        // The size is stored per copy. Naming it later multiplies by the m_copies in force there:
        // 40 added under m_copies 2 stores 20, and a reading under m_copies 3 adds 60.
        m_with.last().sizes.insert(name, (m_total - total) / m_copies);
        m_tables = tables;
    }
    return true;
}

void Judge::rename(QList<Column>* columns, const QJsonValue& names)
{
    const QStringList given = namesOf(names);
    // Given names replace names from the front. Columns beyond them keep their own names, and
    // extra names are ignored.
    for (int i = 0; i < given.size() && i < columns->size(); ++i) {
        (*columns)[i].name = given.at(i);
        (*columns)[i].named = true;
    }
}

QString Judge::aliasOf(const QJsonObject& f, QJsonValue* columnNames)
{
    // columnNames gets the alias's column list, or an undefined value when there is none, which
    // rename treats as an empty list.
    const QJsonObject alias = f.value(QLatin1String("alias")).toObject();
    *columnNames = alias.value(QLatin1String("colnames"));
    return alias.value(QLatin1String("aliasname")).toString();
}

bool Judge::same(const QString& a, const QString& b) const
{
    // SQLite matches names regardless of case; on PostgreSQL the parser has already folded
    // unquoted names, so the match is exact.
    return a.compare(b, m_grammar == Grammar::SQLite ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

// key folds names for hash lookups the same way same compares them, so m_with lookups agree with
// same.
QString Judge::key(const QString& name) const { return m_grammar == Grammar::SQLite ? name.toLower() : name; }

Source Judge::source(const QString& name, const QList<Column>& columns) const
{
    Source s{name, columns, false};
    // Only SQLite marks a source unsure; column stops its outward search at a level with one.
    if (m_grammar != Grammar::SQLite)
        return s;
    QSet<QString> seen;
    for (const Column& c : columns) {
        // Unsure if any column has no name of its own, or if two names fold to the same key; for
        // example, columns "a" and "A" make the source unsure.
        s.unsure = s.unsure || !c.named || seen.contains(key(c.name));
        seen.insert(key(c.name));
    }
    return s;
}

namespace {

// A report table's column as a plain value: its own kind of number.
Measure tableColumn(Schema::Type type)
{
    Measure m;
    // Types not listed here get a default Measure, with no kind of number.
    if (type == Schema::Type::Number || type == Schema::Type::Double || type == Schema::Type::Single) {
        m.number = Measure::Number::Float;
    } else if (type == Schema::Type::Counter || type == Schema::Type::Int32 || type == Schema::Type::Int16) {
        m.number = Measure::Number::Whole;
        m.whole = 10;
    }
    return m;
}

// Two columns made one (a USING column: on a FULL JOIN the first of them
// that is not NULL).
Measure merged(const Measure& a, const Measure& b)
{
    Measure m = a;
    m.widen(b);
    // One more part for the node that joins the two sides.
    m.size = a.size + b.size + 1;
    m.nested = a.nested + b.nested;
    m.copied = a.copied + b.copied;
    return m;
}

}  // namespace

bool Judge::fromItem(const QJsonValue& v, int depth, const Scope* outer, QList<Source>* sources,
                     QList<Column>* star, QList<Condition>* conditions, int* tables)
{
    const Node n = nodeOf(v);
    const QJsonObject& f = n.fields;
    QJsonValue columnNames;
    if (n.kind == QLatin1String("RangeVar")) {
        if (!onlyFields(f, {"relname", "inh", "relpersistence", "alias", "schemaname", "catalogname"}))
            return false;
        const QString name = f.value(QLatin1String("relname")).toString();
        // Catalog, schema and name. Unset parts are removed, so only a bare table name passes; s.t
        // is refused, naming s.t.
        QStringList written = {f.value(QLatin1String("catalogname")).toString(),
                               f.value(QLatin1String("schemaname")).toString(), name};
        written.removeAll(QString());
        if (written.size() > 1)
            return fail(Reason::Table, written.join(QLatin1Char('.')));
        const QString alias = aliasOf(f, &columnNames);
        QList<Column> columns;
        int read = 1;
        bool withPart = false;
        // Innermost WITH first, so a nearer part hides an outer part or table of the same name.
        for (int i = int(m_with.size()) - 1; i >= 0 && !withPart; --i) {
            // The name is a part still being defined, so the query names itself or a later part.
            if (m_with.at(i).defining.contains(key(name)))
                return fail(Reason::Recursive);
            if (m_with.at(i).parts.contains(key(name))) {
                // The part's query, copied into this place: its set
                // operations are this place's own.
                columns = m_with.at(i).parts.value(key(name));
                // A fresh key for each reading, so two readings of one part are separate places of
                // its set operations.
                placeArms(&columns, true);
                read = m_with.at(i).tables.value(key(name));
                // The part's stored size is counted again for this reading.
                m_total += m_with.at(i).sizes.value(key(name)) * m_copies;
                if (m_total > kMaxQuerySize)
                    return fail(Reason::QuerySize, QString::number(kMaxQuerySize));
                withPart = true;
            }
        }
        if (!withPart) {
            // A name that is neither a WITH part nor a report table is refused as an unknown
            // table.
            const Schema::Table* table = isReportTable(name) ? Schema::findTable(name) : nullptr;
            if (!table)
                return fail(Reason::Table, name);
            // The server's tables were made with unquoted names: their
            // columns' names folded to lower case.
            for (const Schema::Column& c : table->columns)
                columns << Column{c.name.toLower(), tableColumn(c.type)};
        }
        // Column aliases in FROM apply to a table or WITH part alike.
        rename(&columns, columnNames);
        sources->append(source(alias.isEmpty() ? name : alias, columns));
        *star << columns;
        // A table counts once; a WITH part counts the tables it read.
        return countTables(tables, read);
    }
    if (n.kind == QLatin1String("RangeSubselect")) {
        // A LATERAL subquery is refused, so a derived table never sees its neighbours, only the
        // enclosing queries.
        if (f.value(QLatin1String("lateral")).toBool())
            return part(QStringLiteral("lateral"));
        if (!onlyFields(f, {"subquery", "alias"}))
            return false;
        QList<Column> columns;
        const QString alias = aliasOf(f, &columnNames);
        if (!select(f.value(QLatin1String("subquery")), depth + 1, outer, &columns))
            return false;
        // Not again: this query is read only here, so only columns that came straight from a set
        // operation take a key.
        placeArms(&columns, false);
        rename(&columns, columnNames);
        sources->append(source(alias, columns));
        *star << columns;
        // Its tables were counted already while it was read.
        return countTables(tables, 0);
    }
    if (n.kind == QLatin1String("JoinExpr"))
        return join(f, depth, outer, sources, star, conditions, tables);
    return part(n.kind);
}

void Judge::placeArms(QList<Column>* columns, bool again)
{
    // Each call takes a new key for the set operation read at this place.
    const int own = ++m_armKeys;
    QHash<int, int> keys;
    for (Column& c : *columns) {
        Measure& m = c.measure;
        // A column straight from a set operation gets one arm entry under this place's key and
        // stops carrying leaves.
        if (m.leaves > 0) {
            m.arms = {{own, m.leaves}};
            m.leaves = 0;
        } else if (again) {
            QHash<int, double> placed;
            for (auto it = m.arms.begin(); it != m.arms.end(); ++it) {
                if (!keys.contains(it.key()))
                    keys.insert(it.key(), ++m_armKeys);
                placed.insert(keys.value(it.key()), it.value());
            }
            m.arms = placed;
        }
    }
}

bool Judge::join(const QJsonObject& f, int depth, const Scope* outer, QList<Source>* sources, QList<Column>* star,
                 QList<Condition>* conditions, int* tables)
{
    if (!onlyFields(f, {"jointype", "isNatural", "larg", "rarg", "usingClause", "quals", "alias", "join_using_alias",
                        "rtindex"}))
        return false;
    QList<Source> left, right;
    QList<Column> leftStar, rightStar;
    // Inner conditions are appended first, since the recursion fills the same list before this
    // join's own.
    if (!fromItem(f.value(QLatin1String("larg")), depth, outer, &left, &leftStar, conditions, tables) ||
        !fromItem(f.value(QLatin1String("rarg")), depth, outer, &right, &rightStar, conditions, tables))
        return false;
    // The columns USING or NATURAL makes one of each side's.
    QStringList common = namesOf(f.value(QLatin1String("usingClause")));
    // NATURAL adds each name found on both sides, once, to any USING names.
    if (f.value(QLatin1String("isNatural")).toBool())
        for (const Column& l : leftStar)
            for (const Column& r : rightStar)
                if (same(l.name, r.name) && !common.contains(l.name))
                    common << l.name;
    QList<Column> joined;
    // The columns each side keeps apart from the merged ones.
    const auto without = [&](const QList<Column>& columns) {
        QList<Column> rest;
        for (const Column& c : columns)
            if (std::none_of(common.begin(), common.end(), [&](const QString& k) { return same(k, c.name); }))
                rest << c;
        return rest;
    };
    for (const QString& k : common) {
        Measure sides[2];
        for (int i = 0; i < 2; ++i) {
            // If a side has the name more than once, the last match is used.
            bool found = false;
            for (const Column& c : i == 0 ? leftStar : rightStar)
                if (same(c.name, k)) {
                    sides[i] = c.measure;
                    found = true;
                }
            if (!found)
                return fail(Reason::UnknownColumn, k);
        }
        // The join's condition: the two columns equal.
        const QString place = m_place;
        // A USING column is the condition sides[0] = sides[1], so it counts as an ON equality
        // whatever clause is being read.
        m_place = QStringLiteral("ON");
        equality(sides[0], sides[1]);
        m_place = place;
        joined << Column{k, merged(sides[0], sides[1])};
    }
    // Merged columns first, then the rest of the left side, then the rest of the right.
    const QList<Column> all = joined + without(leftStar) + without(rightStar);
    Scope sides;
    // The condition sees both sides' sources and the merged columns, which have no source name.
    sides.sources = left + right;
    if (!joined.isEmpty())
        sides.sources << source(QString(), joined);
    sides.outer = outer;
    // The condition is measured later, in selectBody, with this scope.
    if (f.contains(QLatin1String("quals")))
        conditions->append({f.value(QLatin1String("quals")), sides});
    QJsonValue columnNames;
    const QString alias = aliasOf(f, &columnNames);
    // An aliased join is a single source: its inner names can no longer qualify a column.
    if (!alias.isEmpty()) {
        // The join's name stands for all its columns; the names within are hidden.
        QList<Column> columns = all;
        rename(&columns, columnNames);
        sources->append(source(alias, columns));
        *star << columns;
        return true;
    }
    *sources << sides.sources;
    // USING (k) AS j: j names the USING columns alone.
    const QString usingAlias =
        f.value(QLatin1String("join_using_alias")).toObject().value(QLatin1String("aliasname")).toString();
    // USING (k) AS j adds a source j holding only the merged columns.
    if (!usingAlias.isEmpty())
        sources->append(source(usingAlias, joined));
    *star << all;
    return true;
}

bool Judge::target(const QJsonValue& v, const Scope& scope, int depth, QList<Column>* out)
{
    const Node n = nodeOf(v);
    if (n.kind != QLatin1String("ResTarget"))
        return part(n.kind);
    if (!onlyFields(n.fields, {"name", "val"}))
        return false;
    const QJsonValue val = n.fields.value(QLatin1String("val"));
    const Node e = nodeOf(val);
    if (e.kind == QLatin1String("ColumnRef")) {
        const QStringList names = namesOf(e.fields.value(QLatin1String("fields")));
        // A trailing * means every column; anything longer than t.* was refused as a qualified
        // table.
        if (!names.isEmpty() && names.last() == QLatin1String("*")) {
            // "*" and "t.*" among the columns: every column they stand for,
            // each a copy of what makes it.
            if (names.size() > 2)
                return fail(Reason::Table, names.mid(0, names.size() - 1).join(QLatin1Char('.')));
            QList<Column> columns;
            // A bare * takes every FROM column of this level; t.* searches t outward through
            // enclosing scopes.
            bool found = names.size() == 1;
            if (found)
                columns = scope.star;
            // Every source named t at the first level that has one contributes its columns.
            for (const Scope* s = &scope; s && !found; s = s->outer)
                for (const Source& source : s->sources)
                    if (same(source.name, names.first())) {
                        columns << source.columns;
                        found = true;
                    }
            if (!found)
                return fail(Reason::UnknownColumn, names.join(QLatin1Char('.')));
            for (const Column& c : columns) {
                // Each expanded column is counted as a fresh copy of its expression and
                // subqueries, once more for each arm of the set operations it names.
                m_total += (c.measure.size + c.measure.nested) * m_copies * (1 + c.measure.armCopies());
                out->append(c);
            }
            if (m_total > kMaxQuerySize)
                return fail(Reason::QuerySize, QString::number(kMaxQuerySize));
            return true;
        }
    }
    Measure m;
    if (!measured(val, scope, depth, &m))
        return false;
    Column c = named(val, m);
    // An AS name overrides the figured name and marks the column named.
    if (const QString name = n.fields.value(QLatin1String("name")).toString(); !name.isEmpty()) {
        c.name = name;
        c.named = true;
    }
    out->append(c);
    return true;
}

Column Judge::named(const QJsonValue& val, const Measure& m) const
{
    QString name;
    const bool figured = figureName(val, &name) > 0;
    // On SQLite only a plain column reference gives the result column a name; any other expression
    // leaves it unnamed, which makes a source over it unsure.
    if (m_grammar == Grammar::SQLite)
        return nodeOf(val).kind == QLatin1String("ColumnRef") ? Column{name, m, true} : Column{QString(), m, false};
    // On PostgreSQL every column has a name, at worst "?column?".
    return {figured ? name : QStringLiteral("?column?"), m, true};
}

// The server's parser names a result column the query does not name by
// what makes it, at a strength: 2 for a column's or function's own name,
// 1 for a type's, 0 for none ("?column?").
int Judge::figureName(const QJsonValue& v, QString* name) const
{
    const Node n = nodeOf(v);
    const QJsonObject& f = n.fields;
    const auto lastString = [](const QJsonValue& list) {
        QString last;
        for (const QJsonValue& i : list.toArray())
            if (nodeOf(i).kind == QLatin1String("String"))
                last = stringOf(i);
        return last;
    };
    const auto as = [&](const QString& given, int strength) {
        *name = given;
        return strength;
    };
    // The last String of the reference: t.a gives "a" at strength 2. t.* has no String last, so it
    // gives nothing.
    if (n.kind == QLatin1String("ColumnRef")) {
        const QString last = lastString(f.value(QLatin1String("fields")));
        return last.isNull() ? 0 : as(last, 2);
    }
    if (n.kind == QLatin1String("A_Indirection")) {
        const QString last = lastString(f.value(QLatin1String("indirection")));
        return last.isNull() ? figureName(f.value(QLatin1String("arg")), name) : as(last, 2);
    }
    // A call is named by its function's last name, so pg_catalog.btrim(x) is "btrim".
    if (n.kind == QLatin1String("FuncCall"))
        return as(namesOf(f.value(QLatin1String("funcname"))).constLast(), 2);
    if (n.kind == QLatin1String("A_Expr") && f.value(QLatin1String("kind")).toString() == QLatin1String("AEXPR_NULLIF"))
        return as(QStringLiteral("nullif"), 2);
    // A cast keeps its argument's strong name. CAST(x AS int) is "x", while a cast of a literal
    // takes the last name of its type at strength 1.
    if (n.kind == QLatin1String("TypeCast")) {
        const int strength = figureName(f.value(QLatin1String("arg")), name);
        if (strength > 1)
            return strength;
        return as(namesOf(f.value(QLatin1String("typeName")).toObject().value(QLatin1String("names"))).constLast(), 1);
    }
    if (n.kind == QLatin1String("CollateClause"))
        return figureName(f.value(QLatin1String("arg")), name);
    if (n.kind == QLatin1String("GroupingFunc"))
        return as(QStringLiteral("grouping"), 2);
    if (n.kind == QLatin1String("SubLink")) {
        const QString type = f.value(QLatin1String("subLinkType")).toString();
        if (type == QLatin1String("EXISTS_SUBLINK"))
            return as(QStringLiteral("exists"), 2);
        if (type == QLatin1String("ARRAY_SUBLINK"))
            return as(QStringLiteral("array"), 2);
        // A scalar subquery takes the name m_subqueryNames holds for its location, if any.
        const int at = f.value(QLatin1String("location")).toInt();
        if (type == QLatin1String("EXPR_SUBLINK") && m_subqueryNames.contains(at))
            return as(m_subqueryNames.value(at), 2);
        return 0;
    }
    // CASE takes its ELSE result's strong name, otherwise "case" at strength 1.
    if (n.kind == QLatin1String("CaseExpr")) {
        const int strength = figureName(f.value(QLatin1String("defresult")), name);
        return strength > 1 ? strength : as(QStringLiteral("case"), 1);
    }
    if (n.kind == QLatin1String("A_ArrayExpr"))
        return as(QStringLiteral("array"), 2);
    if (n.kind == QLatin1String("RowExpr"))
        return as(QStringLiteral("row"), 2);
    if (n.kind == QLatin1String("CoalesceExpr"))
        return as(QStringLiteral("coalesce"), 2);
    if (n.kind == QLatin1String("MinMaxExpr"))
        return as(f.value(QLatin1String("op")).toString() == QLatin1String("IS_GREATEST") ? QStringLiteral("greatest")
                                                                                          : QStringLiteral("least"),
                  2);
    if (n.kind == QLatin1String("SQLValueFunction")) {
        // SVFOP_CURRENT_TIMESTAMP_N: "current_timestamp".
        QString op = f.value(QLatin1String("op")).toString().mid(6).toLower();
        // mid(6) drops the six-character "SVFOP_" prefix, so SVFOP_CURRENT_DATE gives
        // "current_date" and SVFOP_CURRENT_TIMESTAMP_N gives "current_timestamp".
        if (op.endsWith(QLatin1String("_n")))
            op.chop(2);
        return as(op, 2);
    }
    return 0;
}

const Scope& Judge::itemScope(const QJsonValue& item, const Scope& plain, const Scope& named) const
{
    if (m_grammar == Grammar::SQLite)
        return named;
    const Node n = nodeOf(item);
    // On PostgreSQL only a bare one-name reference such as ORDER BY total may mean a result alias.
    // Any other expression, such as total + 1, sees the FROM columns alone.
    const bool bare = n.kind == QLatin1String("ColumnRef") && n.fields.value(QLatin1String("fields")).toArray().size() == 1;
    return bare ? named : plain;
}

bool Judge::sortBy(const QJsonValue& v, const Scope& plain, const Scope& named, int depth)
{
    const Node n = nodeOf(v);
    if (n.kind != QLatin1String("SortBy"))
        return part(n.kind);
    if (!onlyFields(n.fields, {"node", "sortby_dir", "sortby_nulls"}))
        return false;
    Measure m;
    const QJsonValue item = n.fields.value(QLatin1String("node"));
    // The key is measured in whichever scope itemScope picks, so its subqueries and size count.
    return measured(item, itemScope(item, plain, named), depth, &m);
}

bool Judge::window(const QJsonValue& v, const Scope& scope, int depth)
{
    const Node n = nodeOf(v);
    if (n.kind != QLatin1String("WindowDef"))
        return part(n.kind);
    const QJsonObject& f = n.fields;
    if (!onlyFields(f, {"name", "refname", "partitionClause", "orderClause", "frameOptions", "startOffset",
                        "endOffset"}))
        return false;
    // Frame offsets must be literals. They are checked all before any is measured.
    for (const char* offset : {"startOffset", "endOffset"})
        if (f.contains(QLatin1String(offset)) &&
            nodeOf(f.value(QLatin1String(offset))).kind != QLatin1String("A_Const"))
            return part(QStringLiteral("a window frame of anything but a number"));
    for (const char* offset : {"startOffset", "endOffset"}) {
        Measure m;
        if (f.contains(QLatin1String(offset)) && !expr(f.value(QLatin1String(offset)), scope, depth, &m))
            return false;
    }
    if (!measuredList(f.value(QLatin1String("partitionClause")), scope, depth))
        return false;
    // A window's ORDER BY passes the same scope twice, so it never sees result aliases.
    for (const QJsonValue& s : f.value(QLatin1String("orderClause")).toArray())
        if (!sortBy(s, scope, scope, depth))
            return false;
    return true;
}

bool Judge::column(const QStringList& names, const Scope& scope, Measure* m)
{
    // Two names are table.column; one name is a column alone.
    const bool qualified = names.size() == 2;
    for (const Scope* s = &scope; s; s = s->outer) {
        bool found = false, sourceFound = false, unsure = false;
        Measure best{0, 0};
        for (const Source& source : s->sources) {
            // With a qualifier, only sources of that name are searched, but every one of them at
            // this level.
            if (qualified && !same(source.name, names.first()))
                continue;
            sourceFound = true;
            unsure = unsure || source.unsure;
            for (const Column& c : source.columns)
                if (same(c.name, names.last())) {
                    best.widen(c.measure);
                    found = true;
                }
        }
        // Only an unqualified name can mean a result alias, and only in a scope that allows
        // aliases.
        if (!qualified && s->aliases)
            for (const Column& c : s->outputs)
                if (c.named && same(c.name, names.last())) {
                    best.widen(c.measure);
                    found = true;
                }
        // Several matches at one level are widened into one measure.
        if (found) {
            // The column's expression and its subqueries, written here again.
            *m = best;
            // The reference writes the column's expression again, so its subqueries count as
            // copied.
            m->copied = best.nested;
            return true;
        }
        // The engine looks no further than the level that has the table named.
        if (unsure || (qualified && sourceFound))
            break;
    }
    // An unqualified name that is a source's name, as in SELECT t FROM t, would be the whole row,
    // which is refused.
    if (!qualified && isSource(names.first(), scope))
        return fail(Reason::WholeRow);
    return fail(Reason::UnknownColumn, names.join(QLatin1Char('.')));
}

bool Judge::isSource(const QString& name, const Scope& scope) const
{
    // Searched outward through every enclosing scope.
    for (const Scope* s = &scope; s; s = s->outer)
        for (const Source& source : s->sources)
            if (same(source.name, name))
                return true;
    return false;
}

}  // namespace Reports::tree
