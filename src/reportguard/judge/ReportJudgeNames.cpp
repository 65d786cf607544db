/*
 * Resolves the names a query reads against the report schema and the query's own levels. fromItem
 * turns each FROM entry into Sources, each a name with its Columns, and appends their columns to
 * the level's star list; join recurses into both sides, merges the USING or NATURAL columns and
 * hands back its ON condition, with the scope of its two sides, for the caller to judge. column
 * and starColumns then look a reference up level by level through Scope::outer, comparing names
 * without regard to case under SQLite and exactly otherwise. named and figureName give a result
 * column the name the engine would.
 */
#include "reportguard/judge/ReportTreeJudge.h"

#include <QJsonArray>

#include <algorithm>

#include "data/SchemaCatalogue.h"
#include "reportguard/ReportScope.h"
#include "reportguard/judge/ReportTreeForms.h"

namespace Reports::tree {

// The names a query reads, resolved by the engine's own rules: the sources
// of each FROM (tables, derived tables, WITH parts, joins and their USING
// columns), the columns "*" stands for, a reference's column, and the name
// the engine gives a result column.

void Judge::rename(QList<Column>* columns, const QJsonValue& names)
{
    // Names are given in order. Names beyond the column count are ignored, and columns beyond the
    // list keep their own names and flags: t(x) over columns a, b, c renames only a.
    const QStringList given = namesOf(names);
    for (int i = 0; i < given.size() && i < columns->size(); ++i) {
        (*columns)[i].name = given.at(i);
        (*columns)[i].named = true;
    }
}

QString Judge::aliasOf(const QJsonObject& f, QJsonValue* columnNames)
{
    // With no alias the object is empty, so the name comes back empty, which callers read as no
    // alias.
    const QJsonObject alias = f.value(QLatin1String("alias")).toObject();
    *columnNames = alias.value(QLatin1String("colnames"));
    return alias.value(QLatin1String("aliasname")).toString();
}

bool Judge::same(const QString& a, const QString& b) const
{
    // Table columns are lowered where they are read, so an exact compare still matches the
    // server's folded names.
    return a.compare(b, m_grammar == Grammar::SQLite ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

// The form a name takes as a set or map key, so that lookups agree with same().
QString Judge::key(const QString& name) const { return m_grammar == Grammar::SQLite ? name.toLower() : name; }

Source Judge::source(const QString& name, const QList<Column>& columns) const
{
    Source s{name, columns, false};
    if (m_grammar != Grammar::SQLite)
        return s;
    QSet<QString> seen;
    for (const Column& c : columns) {
        // Under SQLite a source is unsure when a column has no name or a name repeats by key:
        // columns a and A mark it. column() then looks no further out than this level.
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
    // Floating kinds give a Float number, the integer kinds a Whole one held to 10 whole places;
    // every other type keeps the default Measure.
    if (type == Schema::Type::Number || type == Schema::Type::Double || type == Schema::Type::Single) {
        m.number = Measure::Number::Float;
    } else if (type == Schema::Type::Counter || type == Schema::Type::Int32 || type == Schema::Type::Int16) {
        m.number = Measure::Number::Whole;
        m.whole = 10;
    }
    return m;
}

}  // namespace

bool Judge::fromItem(const QJsonValue& v, int depth, const Scope* outer, QList<Source>* sources,
                     QList<Column>* star, QList<Condition>* conditions, int* tables)
{
    const Node n = nodeOf(v);
    const QJsonObject& f = n.fields;
    QJsonValue columnNames;
    // A kind the grammar does not take is refused before any field is read.
    if (!takesForm(m_grammar, n.kind))
        return part(n.kind);
    if (n.kind == QLatin1String("RangeVar")) {
        if (!onlyFields(f, {"relname", "inh", "relpersistence", "alias", "schemaname", "catalogname"}))
            return false;
        const QString name = f.value(QLatin1String("relname")).toString();
        QStringList written = {f.value(QLatin1String("catalogname")).toString(),
                               f.value(QLatin1String("schemaname")).toString(), name};
        written.removeAll(QString());
        // Only bare names are read: s.t gives two parts and fails with "s.t".
        if (written.size() > 1)
            return fail(Reason::Table, written.join(QLatin1Char('.')));
        const QString alias = aliasOf(f, &columnNames);
        QList<Column> columns;
        // A table counts once toward the level's tables; a derived table counts 0, since its own
        // select counts what it reads.
        int read = 1;
        bool withPart = false;
        // The innermost WITH level is searched first, and the search stops at the first level that
        // has the name.
        for (int i = int(m_with.size()) - 1; i >= 0 && !withPart; --i) {
            // On the server a WITH part without RECURSIVE sees only the parts
            // before it (src/backend/parser/parse_cte.c): its own name, or a
            // later part's, is the table or an outer part of that name. SQLite
            // reads a part that names itself as recursive whatever the word.
            if (m_with.at(i).defining.contains(key(name))) {
                // The server skips a part still being defined, looking outward and then to the
                // schema's tables.
                if (m_grammar == Grammar::PostgreSQL)
                    continue;
                // Under SQLite the part being defined gives SelfNamedPart, and any later part of
                // the same list gives Recursive.
                return key(name) == m_with.at(i).current ? fail(Reason::SelfNamedPart, name) : fail(Reason::Recursive);
            }
            if (m_with.at(i).parts.contains(key(name))) {
                columns = m_with.at(i).parts.value(key(name));
                withPart = true;
            }
        }
        if (!withPart) {
            // A name must be a report table and be found in the schema; any other name fails as
            // Table, with no columns read.
            const Schema::Table* table = isReportTable(name) ? Schema::findTable(name) : nullptr;
            if (!table)
                return fail(Reason::Table, name);
            // The server's tables were made with unquoted names: their
            // columns' names folded to lower case.
            for (const Schema::Column& c : table->columns)
                columns << Column{c.name.toLower(), tableColumn(c.type)};
        }
        rename(&columns, columnNames);
        // An alias replaces the table's name for qualified references.
        sources->append(source(alias.isEmpty() ? name : alias, columns));
        *star << columns;
        return countTables(tables, read);
    }
    if (n.kind == QLatin1String("RangeSubselect")) {
        // LATERAL is refused before any field is checked.
        if (f.value(QLatin1String("lateral")).toBool())
            return part(QStringLiteral("lateral"));
        if (!onlyFields(f, {"subquery", "alias"}))
            return false;
        QList<Column> columns;
        const QString alias = aliasOf(f, &columnNames);
        // The subquery is judged one level deeper and sees only the outer scope, not the other
        // entries of this FROM.
        if (!select(f.value(QLatin1String("subquery")), depth + 1, outer, &columns))
            return false;
        rename(&columns, columnNames);
        sources->append(source(alias, columns));
        *star << columns;
        return countTables(tables, 0);
    }
    if (n.kind == QLatin1String("JoinExpr"))
        return join(f, depth, outer, sources, star, conditions, tables);
    return part(n.kind);
}

bool Judge::join(const QJsonObject& f, int depth, const Scope* outer, QList<Source>* sources, QList<Column>* star,
                 QList<Condition>* conditions, int* tables)
{
    // Any field beyond these refuses the join.
    if (!onlyFields(f, {"jointype", "isNatural", "larg", "rarg", "usingClause", "quals", "alias", "join_using_alias",
                        "rtindex"}))
        return false;
    if (const QString type = f.value(QLatin1String("jointype")).toString();
        !takesForm(m_grammar, QStringLiteral("JoinExpr:") + type))
        return part(type);
    QList<Source> left, right;
    QList<Column> leftStar, rightStar;
    // Both sides write into the same conditions and table count, so the left side's conditions
    // come first.
    if (!fromItem(f.value(QLatin1String("larg")), depth, outer, &left, &leftStar, conditions, tables) ||
        !fromItem(f.value(QLatin1String("rarg")), depth, outer, &right, &rightStar, conditions, tables))
        return false;
    // The columns USING or NATURAL makes one of each side's.
    QStringList common = namesOf(f.value(QLatin1String("usingClause")));
    // NATURAL adds each left name that some right column shares, once.
    if (f.value(QLatin1String("isNatural")).toBool())
        for (const Column& l : leftStar)
            for (const Column& r : rightStar)
                if (same(l.name, r.name) && !common.contains(l.name))
                    common << l.name;
    QList<Column> joined;
    // Drops every column that matches a merged name, duplicates included.
    const auto without = [&](const QList<Column>& columns) {
        QList<Column> rest;
        for (const Column& c : columns)
            if (std::none_of(common.begin(), common.end(), [&](const QString& k) { return same(k, c.name); }))
                rest << c;
        return rest;
    };
    // Each merged name must be on both sides; if a side has it twice, the later column's measure
    // is kept.
    for (const QString& k : common) {
        Measure sides[2];
        for (int i = 0; i < 2; ++i) {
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
        // The merged equality counts as a condition of ON wherever the join stands; the place is
        // restored after.
        m_place = QStringLiteral("ON");
        equality(sides[0], sides[1]);
        m_place = place;
        // usingColumn sizes the merged column as both sides plus one: sides of 3 and 4 give 8.
        joined << Column{k, usingColumn(sides[0], sides[1])};
    }
    // Merged columns come first, then the left side's remaining columns, then the right's.
    const QList<Column> all = joined + without(leftStar) + without(rightStar);
    Scope sides;
    // The ON condition's scope: both sides' sources, an unnamed source for the merged columns, and
    // the outer levels.
    sides.sources = left + right;
    if (!joined.isEmpty())
        sides.sources << source(QString(), joined);
    sides.outer = outer;
    // The condition is only recorded here, to be judged by the caller with its scope.
    if (f.contains(QLatin1String("quals")))
        conditions->append({f.value(QLatin1String("quals")), sides});
    QJsonValue columnNames;
    const QString alias = aliasOf(f, &columnNames);
    // An alias makes the whole join one source, hiding the sources within it.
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
    // USING ... AS j adds a source holding only the merged columns, beside both sides' sources.
    if (!usingAlias.isEmpty())
        sources->append(source(usingAlias, joined));
    *star << all;
    return true;
}

Column Judge::named(const QJsonValue& val, const Measure& m) const
{
    QString name;
    const bool figured = figureName(val, &name) > 0;
    // Under SQLite only a plain column reference is named, by its last part; any other expression
    // gives an unnamed column, which makes its source unsure. Otherwise every column is named,
    // with "?column?" when nothing gives a name.
    if (m_grammar == Grammar::SQLite)
        return nodeOf(val).kind == QLatin1String("ColumnRef") ? Column{name, m, true} : Column{QString(), m, false};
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
    if (n.kind == QLatin1String("ColumnRef")) {
        const QString last = lastString(f.value(QLatin1String("fields")));
        // A reference with no String part gives strength 0.
        return last.isNull() ? 0 : as(last, 2);
    }
    if (n.kind == QLatin1String("A_Indirection")) {
        const QString last = lastString(f.value(QLatin1String("indirection")));
        // With only subscripts, the base expression names it.
        return last.isNull() ? figureName(f.value(QLatin1String("arg")), name) : as(last, 2);
    }
    if (n.kind == QLatin1String("FuncCall"))
        return as(namesOf(f.value(QLatin1String("funcname"))).constLast(), 2);
    if (n.kind == QLatin1String("A_Expr") && f.value(QLatin1String("kind")).toString() == QLatin1String("AEXPR_NULLIF"))
        return as(QStringLiteral("nullif"), 2);
    if (n.kind == QLatin1String("TypeCast")) {
        // An argument named at strength 2 wins: (x)::t is named x, while a constant cast to t is
        // named t at strength 1.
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
        const int at = f.value(QLatin1String("location")).toInt();
        // A scalar subquery is named by its column, as sublink() recorded it by location, so the
        // subquery must be judged before its name is figured.
        if (type == QLatin1String("EXPR_SUBLINK") && m_subqueryNames.contains(at))
            return as(m_subqueryNames.value(at), 2);
        return 0;
    }
    if (n.kind == QLatin1String("CaseExpr")) {
        // The default result names a CASE at strength 2; otherwise it is named "case" at strength
        // 1.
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
        // Cuts the "SVFOP_" prefix and lowers the rest: SVFOP_CURRENT_DATE gives current_date.
        if (op.endsWith(QLatin1String("_n")))
            op.chop(2);
        return as(op, 2);
    }
    return 0;
}

const Scope& Judge::itemScope(const QJsonValue& item, const Scope& plain, const Scope& named) const
{
    // Under SQLite every item sees the named scope; otherwise only a bare one-part column
    // reference does, and any other item sees the plain one.
    if (m_grammar == Grammar::SQLite)
        return named;
    const Node n = nodeOf(item);
    const bool bare = n.kind == QLatin1String("ColumnRef") && n.fields.value(QLatin1String("fields")).toArray().size() == 1;
    return bare ? named : plain;
}

bool Judge::column(const QStringList& names, const Scope& scope, Measure* m)
{
    // Three or more parts are refused in expr, so two parts mean a table and a column.
    const bool qualified = names.size() == 2;
    // Levels are searched from the innermost outward, and the first level with a match gives the
    // result.
    for (const Scope* s = &scope; s; s = s->outer) {
        bool found = false, sourceFound = false, unsure = false;
        Measure best{0, 0};
        // Every match in a level widens the measure, so an ambiguous name takes the widest of its
        // columns instead of failing.
        for (const Source& source : s->sources) {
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
        double aliasBytes = 0;
        // An unqualified name may also match a named result column where the scope allows aliases;
        // the bytes of the longest one matched are added.
        if (!qualified && s->aliases)
            for (const Column& c : s->outputs)
                if (c.named && same(c.name, names.last())) {
                    best.widen(c.measure);
                    aliasBytes = std::max(aliasBytes, c.bytes);
                    found = true;
                }
        // A result column named by its alias: its expression printed there.
        addBytes(aliasBytes);
        if (found) {
            *m = best;
            return true;
        }
        // The engine looks no further than the level that has the table named.
        if (unsure || (qualified && sourceFound))
            break;
    }
    // An unqualified name that matches a source is a whole-row reference, and is refused.
    if (!qualified && isSource(names.first(), scope))
        return fail(Reason::WholeRow);
    return fail(Reason::UnknownColumn, names.join(QLatin1Char('.')));
}

bool Judge::isSource(const QString& name, const Scope& scope) const
{
    for (const Scope* s = &scope; s; s = s->outer)
        for (const Source& source : s->sources)
            if (same(source.name, name))
                return true;
    return false;
}

bool Judge::starColumns(const QStringList& names, const Scope& scope, QList<Column>* columns)
{
    // A bare "*" takes this level's star list; "t.*" takes the columns of every source named t at
    // the first level, searching outward, that has one.
    bool found = names.size() == 1;
    if (found)
        *columns = scope.star;
    for (const Scope* s = &scope; s && !found; s = s->outer)
        for (const Source& source : s->sources)
            if (same(source.name, names.first())) {
                *columns << source.columns;
                found = true;
            }
    return found || fail(Reason::UnknownColumn, names.join(QLatin1Char('.')));
}

}  // namespace Reports::tree
