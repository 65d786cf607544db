/*
 * Walks the grammar's JSON tree of one SELECT and checks each part against allowed fields,
 * nesting, level, column and size limits, recording the first refusal in `refusal`. `statement` is
 * the entry point. `select` saves the judge's per-level state (WITH frames, place, negation,
 * min/max count), brackets the body with `openLevel` and `closeLevel`, and restores that state
 * afterwards. `selectBody` judges WITH first, then either both arms of a set operation or FROM,
 * targets, WHERE, HAVING, GROUP BY, DISTINCT and windows; ORDER BY and LIMIT follow for either
 * kind. Byte and arm counts gathered here feed the enclosing level.
 */
#include "reportguard/judge/ReportTreeJudge.h"

#include <QJsonArray>

#include <algorithm>

#include "reportguard/ReportLimits.h"
#include "reportguard/judge/ReportTree.h"
#include "reportguard/judge/ReportTreeForms.h"

namespace Reports::tree {

// The parts of a SELECT a report may use: its clauses, WITH parts, result
// columns, sorts and windows.

Node nodeOf(const QJsonValue& v)
{
    // A node is a JSON object with exactly one key, its kind, whose value holds its fields; any
    // other shape gives a Node with an empty kind, which callers refuse.
    const QJsonObject o = v.toObject();
    if (o.size() != 1)
        return {};
    return {o.begin().key(), o.begin().value().toObject()};
}

// The text of a String node; a missing "sval" reads as an empty string, so any other node gives
// "".
QString stringOf(const QJsonValue& v) { return nodeOf(v).fields.value(QLatin1String("sval")).toString(); }

// The names of a list of String nodes ("pg_catalog", "btrim").
QStringList namesOf(const QJsonValue& list)
{
    QStringList names;
    for (const QJsonValue& v : list.toArray())
        names << (nodeOf(v).kind == QLatin1String("String") ? stringOf(v) : QStringLiteral("*"));
    return names;
}

// What a part of the tree is called in a refusal: its SQL where it has one.
QString partName(const QString& kind)
{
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
    // A kind with no entry is shown as the kind itself.
    return names.value(kind, kind);
}

bool Judge::statement(const QJsonValue& v)
{
    QList<Column> out;
    // The query is judged first, then `impliedEqualities`; if either fails, nothing is added for
    // the sent wrapper.
    if (!select(v, 1, nullptr, &out) || !impliedEqualities())
        return false;
    // On the server the statement sent wraps the query (sentStatement).
    if (m_grammar == Grammar::PostgreSQL) {
        // The wrapper sentStatement puts around the query costs 16 parts plus 4 per result column:
        // a three-column query adds 28.
        m_total += sentParts(int(out.size()));
        if (!sentLevels(out))
            return false;
    }
    // Compared only after the wrapper is counted, so the limit covers what the server actually
    // receives.
    return m_total <= kMaxQuerySize || fail(Reason::QuerySize, QString::number(kMaxQuerySize));
}

bool Judge::fail(Reason reason, const QString& value)
{
    // Only the first refusal is kept. Callers further up the recursion also return false through
    // here, but they cannot overwrite the reason that started it.
    if (refusal.isNone())
        refusal = refused(reason, value);
    return false;
}

// Fields a node may carry; any other field that is set is refused.
bool Judge::onlyFields(const QJsonObject& fields, std::initializer_list<const char*> allowed)
{
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // "location" is accepted on every node, in addition to the listed fields.
        bool known = it.key() == QLatin1String("location");
        for (const char* a : allowed)
            known = known || it.key() == QLatin1String(a);
        if (!known)
            return part(it.key());
    }
    return true;
}

bool Judge::select(const QJsonValue& v, int depth, const Scope* outer, QList<Column>* out)
{
    const Node n = nodeOf(v);
    if (n.kind != QLatin1String("SelectStmt"))
        return n.kind.isEmpty() ? part(QStringLiteral("an empty part")) : fail(Reason::NotSelect);
    // A set operation's arms are judged at their parent's depth; a WITH part is judged one level
    // deeper.
    if (depth > kMaxNesting)
        return fail(Reason::Nesting, QString::number(kMaxNesting));
    const QJsonObject& f = n.fields;
    if (!onlyFields(f, {"targetList", "fromClause", "whereClause", "groupClause", "havingClause", "sortClause",
                        "limitCount", "limitOffset", "limitOption", "withClause", "op", "all", "larg", "rarg",
                        "distinctClause", "windowClause"}))
        return false;
    const int frames = int(m_with.size());
    const QString place = m_place;
    const bool negated = m_negated;
    const int minMax = m_minMax;
    // Negation and the min/max count start fresh for each level; they are put back once the level
    // ends, whether it passed or not.
    m_negated = false;
    m_minMax = 0;
    // Each SELECT written is a level the server plans, an arm of a set
    // operation too; a set operation's own nodes are a level of theirs.
    const QString op = f.value(QLatin1String("op")).toString();
    // Only a plain SELECT (each arm included) counts toward the level limit, weighted by
    // `m_copies`; a set operation's own node adds nothing here.
    if (op.isEmpty() || op == QLatin1String("SETOP_NONE")) {
        m_levelCount += m_copies;
        if (m_levelCount > kMaxLevels)
            return fail(Reason::Levels, QString::number(kMaxLevels));
    }
    openLevel();
    // `closeLevel` runs only if the body passed, because of the short-circuit.
    const bool ok = selectBody(f, depth, outer, out) && closeLevel();
    // WITH frames pushed by this level are dropped, so its parts are not visible to sibling or
    // outer levels.
    while (m_with.size() > frames)
        m_with.removeLast();
    m_place = place;
    m_negated = negated;
    m_minMax = minMax;
    return ok;
}

bool Judge::selectBody(const QJsonObject& f, int depth, const Scope* outer, QList<Column>* out)
{
    // WITH is judged before anything else, so its parts are known when FROM names them.
    if (f.contains(QLatin1String("withClause")) && !with(f.value(QLatin1String("withClause")), depth, outer))
        return false;
    const QString op = f.value(QLatin1String("op")).toString();
    Scope scope;
    scope.outer = outer;
    double ownArms = 0;
    if (!op.isEmpty() && op != QLatin1String("SETOP_NONE")) {
        // The form is e.g. "SelectStmt:SETOP_UNION" or, with ALL, "SelectStmt:SETOP_UNION_ALL"; a
        // form not taken by the grammar is refused by its op name.
        if (!takesForm(m_grammar, QStringLiteral("SelectStmt:%1%2").arg(op, f.value(QLatin1String("all")).toBool()
                                                                                 ? QStringLiteral("_ALL")
                                                                                 : QString())))
            return part(op);
        // A union and its kin: the columns of both sides, the larger of
        // each, by the names of the first.
        QList<Column> left, right;
        // Each side stands as a SELECT's fields alone.
        const auto side = [&](const char* name) {
            // Each arm's fields are wrapped under a "SelectStmt" key, so `select` reads them as a
            // node of its own.
            return QJsonValue(QJsonObject{{QStringLiteral("SelectStmt"), f.value(QLatin1String(name))}});
        };
        if (!select(side("larg"), depth, outer, &left))
            return false;
        // After `select` returns, `m_arms` holds that arm's own count, set at the end of
        // `selectBody`; it is saved here because judging the right arm overwrites it.
        const double leftArms = m_arms;
        if (!select(side("rarg"), depth, outer, &right))
            return false;
        double arms = 0;
        if (!setOperationArms(leftArms, m_arms, &arms))
            return false;
        // Only columns present on both sides are widened. The result keeps the left side's names
        // and count, and any extra right-side columns are dropped.
        for (int i = 0; i < left.size() && i < right.size(); ++i)
            left[i].measure.widen(right[i].measure);
        // Its Append and SetOp print every column by name.
        addNodes(kSetOperationNodes + 2 * kArmNodes);
        for (Column& c : left) {
            // A set operation's column is re-costed as a printed name: "total" costs 5 bytes plus
            // the qualifier and node bytes, whatever its arms' expressions cost.
            c.bytes = c.name.toUtf8().size() + kQualifierBytes + kNodeBytes;
            addBytes(c.bytes);
        }
        *out = left;
        ownArms = arms;
    } else {
        // The total before this level's own nodes, handed to `minMaxCopies` to measure what the
        // level added.
        const double before = m_total;
        addNodes(kLevelNodes);
        QList<Condition> conditions;
        int tables = 0;
        for (const QJsonValue& item : f.value(QLatin1String("fromClause")).toArray())
            if (!fromItem(item, depth, outer, &scope.sources, &scope.star, &conditions, &tables))
                return false;
        // On the server a join's condition sees the join's own sides; SQLite
        // reads it as part of WHERE.
        const auto measureConditions = [&](const Scope* whole) {
            // A refusal inside a join condition is reported at "ON".
            m_place = QStringLiteral("ON");
            for (const Condition& c : conditions) {
                Measure m;
                // With no whole scope, each condition is measured in its own join's scope; SQLite
                // passes the SELECT's scope with result aliases instead.
                if (!measured(c.quals, whole ? *whole : c.scope, depth, &m))
                    return false;
            }
            return true;
        };
        // On PostgreSQL, join conditions are measured before the target list; on SQLite after it,
        // because they need the result names.
        if (m_grammar == Grammar::PostgreSQL && !measureConditions(nullptr))
            return false;
        m_place = QStringLiteral("SELECT");
        for (const QJsonValue& t : f.value(QLatin1String("targetList")).toArray())
            if (!target(t, scope, depth, out))
                return false;
        Scope named = scope;
        named.outputs = *out;
        named.aliases = true;
        // On SQLite, WHERE and HAVING may name result aliases; on PostgreSQL they see only the
        // FROM sources.
        const Scope& filter = m_grammar == Grammar::SQLite ? named : scope;
        if (m_grammar == Grammar::SQLite && !measureConditions(&named))
            return false;
        for (const char* clause : {"whereClause", "havingClause"}) {
            Measure m;
            m_place = QLatin1String(clause) == QLatin1String("whereClause") ? QStringLiteral("WHERE")
                                                                            : QStringLiteral("HAVING");
            if (f.contains(QLatin1String(clause)) && !measured(f.value(QLatin1String(clause)), filter, depth, &m))
                return false;
        }
        m_place = QStringLiteral("GROUP BY");
        for (const QJsonValue& g : f.value(QLatin1String("groupClause")).toArray()) {
            Measure m;
            // The item's bytes are placed against the result columns before it is measured;
            // `itemScope` decides whether it sees the plain or the named scope.
            placeBytes(g, *out);
            if (!measured(g, itemScope(g, scope, named), depth, &m))
                return false;
        }
        for (const QJsonValue& d : f.value(QLatin1String("distinctClause")).toArray()) {
            Measure m;
            // {} stands for plain DISTINCT: every result column a key,
            // each counted already where it stands, and printed again as one.
            if (d.toObject().isEmpty())
                for (const Column& c : *out)
                    addBytes(c.bytes);
            else if (!measured(d, itemScope(d, scope, named), depth, &m))
                return false;
        }
        for (const QJsonValue& w : f.value(QLatin1String("windowClause")).toArray()) {
            // A named window's key in bytes, with the window it names.
            const double bytes = levelBytes();
            if (!window(w, filter, depth))
                return false;
            const QJsonObject def = nodeOf(w).fields;
            Level& level = m_levels.last();
            const QString base = def.value(QLatin1String("refname")).toString();
            // A window's key is what judging it added, plus its base window's key, or 0 if it
            // names none: 40 bytes added over a base of 25 gives 65.
            level.windowBytes.insert(def.value(QLatin1String("name")).toString(),
                                     level.bytes - bytes + level.windowBytes.value(base));
        }
        if (!minMaxCopies(f, before))
            return false;
    }
    // The column limit applies to plain SELECTs and set operations alike.
    if (out->size() > kMaxColumns)
        return fail(Reason::TooManyColumns, QString::number(kMaxColumns));
    // ORDER BY may name the result's own columns.
    m_place = QStringLiteral("ORDER BY");
    // ORDER BY items may name result columns, so `sortBy` gets both scopes.
    Scope named = scope;
    named.outputs = *out;
    named.aliases = true;
    for (const QJsonValue& s : f.value(QLatin1String("sortClause")).toArray())
        if (!sortBy(s, scope, named, depth))
            return false;
    for (const char* bound : {"limitCount", "limitOffset"}) {
        if (!f.contains(QLatin1String(bound)))
            continue;
        const QString kind = nodeOf(f.value(QLatin1String(bound))).kind;
        // Only a constant or a parameter may bound the rows.
        if (kind != QLatin1String("A_Const") && kind != QLatin1String("ParamRef"))
            return part(QStringLiteral("LIMIT or OFFSET of anything but a number"));
        Measure m;
        if (!expr(f.value(QLatin1String(bound)), scope, depth, &m))
            return false;
    }
    // The level's own arm count, 0 for a plain SELECT, is left in `m_arms` for an enclosing set
    // operation to read.
    m_arms = ownArms;
    return true;
}

bool Judge::with(const QJsonValue& v, int depth, const Scope* outer)
{
    const QJsonObject f = v.toObject();
    // Recursive WITH is refused before anything inside it is looked at.
    if (f.value(QLatin1String("recursive")).toBool())
        return fail(Reason::Recursive);
    if (!onlyFields(f, {"ctes"}))
        return false;
    m_with.append(WithFrame());
    const QJsonArray parts = f.value(QLatin1String("ctes")).toArray();
    // Every part's name is entered as being defined before any part is judged. Each name leaves
    // that set only once its query has passed, so while a part is judged, its own name and the
    // names of later parts are still in the set.
    for (const QJsonValue& p : parts)
        m_with.last().defining.insert(key(nodeOf(p).fields.value(QLatin1String("ctename")).toString()));
    for (const QJsonValue& p : parts) {
        const Node cte = nodeOf(p);
        if (cte.kind != QLatin1String("CommonTableExpr"))
            return part(cte.kind);
        if (!onlyFields(cte.fields, {"ctename", "aliascolnames", "ctematerialized", "ctequery"}))
            return false;
        QList<Column> columns;
        // A part is planned once, where it stands (MATERIALIZED): its tables
        // and parts count here, and each place that names it reads it as a table.
        m_with.last().current = key(cte.fields.value(QLatin1String("ctename")).toString());
        if (!select(cte.fields.value(QLatin1String("ctequery")), depth + 1, outer, &columns))
            return false;
        // A column list after the part's name replaces the query's column names.
        rename(&columns, cte.fields.value(QLatin1String("aliascolnames")));
        const QString name = key(cte.fields.value(QLatin1String("ctename")).toString());
        m_with.last().defining.remove(name);
        m_with.last().parts.insert(name, columns);
    }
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
        if (!names.isEmpty() && names.last() == QLatin1String("*")) {
            // "*" and "t.*" among the columns: every column they stand for,
            // each a copy of what makes it.
            if (names.size() > 2)
                return fail(Reason::Table, names.mid(0, names.size() - 1).join(QLatin1Char('.')));
            QList<Column> columns;
            if (!starColumns(names, scope, &columns) || !starCopies(columns))
                return false;
            // Each column by its name.
            for (Column& c : columns) {
                // Each column a star stands for is costed as a printed name, not as what makes it.
                c.bytes = c.name.toUtf8().size() + kQualifierBytes + kNodeBytes;
                addBytes(c.bytes);
            }
            *out << columns;
            return true;
        }
    }
    Measure m;
    const double bytes = levelBytes();
    if (!measured(val, scope, depth, &m))
        return false;
    Column c = named(val, m);
    // A column's bytes are what measuring its expression added to the level.
    c.bytes = levelBytes() - bytes;
    // An AS name replaces the derived name and marks the column as named.
    if (const QString name = n.fields.value(QLatin1String("name")).toString(); !name.isEmpty()) {
        c.name = name;
        c.named = true;
    }
    out->append(c);
    return true;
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
    // The item's bytes are placed against the result columns before it is measured.
    placeBytes(item, named.outputs);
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
    // Both frame offsets are checked to be constants before either is measured.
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
    for (const QJsonValue& s : f.value(QLatin1String("orderClause")).toArray())
        if (!sortBy(s, scope, scope, depth))
            return false;
    return true;
}

}  // namespace Reports::tree
