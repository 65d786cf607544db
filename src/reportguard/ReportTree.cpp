#include "reportguard/ReportTree.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <pg_query.h>

#include <algorithm>

#include "reportguard/ReportLimits.h"
#include "reportguard/ReportPlanJudge.h"
#include "reportguard/ReportQueryCheck.h"
#include "reportguard/ReportScope.h"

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
QString positional(const QString& text, QList<int>* values)
{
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

// A node of the tree: {"Kind": {fields}}.
struct Node {
    QString kind;
    QJsonObject fields;
};

Node nodeOf(const QJsonValue& v)
{
    const QJsonObject o = v.toObject();
    if (o.size() != 1)
        return {};
    return {o.begin().key(), o.begin().value().toObject()};
}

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
    return names.value(kind, kind);
}

// A value's measure: how many parts its expression comes to with every
// derived column written out, and how many times over it can be longer
// than the largest value it starts from (a text of the query or of a row).
struct Measure {
    double size = 1;
    double growth = 1;
};

struct Column {
    QString name;
    Measure measure;
};

// What a SELECT reads from: a report table (its columns are plain values)
// or a derived table or WITH part (its columns are expressions).
struct Source {
    QString name;
    bool derived = false;
    QList<Column> columns;
};

struct Scope {
    QList<Source> sources;
    const Scope* outer = nullptr;
};

// The WITH parts in sight, and those being defined (a part that names one
// of these reads itself: recursion, with or without the word).
struct WithFrame {
    QHash<QString, QList<Column>> parts;
    QHash<QString, int> tables;  // the tables each part reads: the planner may copy them into each place named
    QSet<QString> defining;
};

class Judge {
public:
    explicit Judge(Grammar grammar) : m_grammar(grammar) {}

    Refusal refusal;
    QList<PatternParts> patterns;

    bool statement(const QJsonValue& v)
    {
        QList<Column> out;
        return select(v, 1, nullptr, &out);
    }

private:
    Grammar m_grammar;
    QList<WithFrame> m_with;
    double m_total = 0;
    int m_tables = 0;

    // One more table read: within the bounds of its FROM and of the query.
    bool countTables(int* inFrom, int tables)
    {
        ++*inFrom;
        m_tables += tables;
        if (*inFrom > kMaxFromTables)
            return fail(Reason::FromTables, QString::number(kMaxFromTables));
        if (m_tables > kMaxTables)
            return fail(Reason::AllTables, QString::number(kMaxTables));
        return true;
    }

    bool fail(Reason reason, const QString& value = QString())
    {
        if (refusal.isNone())
            refusal = refused(reason, value);
        return false;
    }
    bool part(const QString& kind) { return fail(Reason::Part, partName(kind)); }

    // Fields a node may carry; any other field that is set is refused.
    bool onlyFields(const QJsonObject& fields, std::initializer_list<const char*> allowed)
    {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            bool known = it.key() == QLatin1String("location");
            for (const char* a : allowed)
                known = known || it.key() == QLatin1String(a);
            if (!known)
                return part(it.key());
        }
        return true;
    }

    // One expression: measured, and bounded on its own and in the query's total.
    bool measured(const QJsonValue& v, const Scope& scope, int depth, Measure* m)
    {
        if (!expr(v, scope, depth, m))
            return false;
        if (m->size > kMaxExpressionSize)
            return fail(Reason::ExpressionSize, QString::number(kMaxExpressionSize));
        if (m->growth > kMaxValueGrowth)
            return fail(Reason::Growth, QString::number(kMaxValueGrowth));
        m_total += m->size;
        if (m_total > kMaxQuerySize)
            return fail(Reason::QuerySize, QString::number(kMaxQuerySize));
        return true;
    }

    bool measuredList(const QJsonValue& list, const Scope& scope, int depth)
    {
        for (const QJsonValue& e : list.toArray()) {
            Measure m;
            if (!measured(e, scope, depth, &m))
                return false;
        }
        return true;
    }

    bool select(const QJsonValue& v, int depth, const Scope* outer, QList<Column>* out)
    {
        const Node n = nodeOf(v);
        if (n.kind != QLatin1String("SelectStmt"))
            return n.kind.isEmpty() ? part(QStringLiteral("an empty part")) : fail(Reason::NotSelect);
        if (depth > kMaxNesting)
            return fail(Reason::Nesting, QString::number(kMaxNesting));
        const QJsonObject& f = n.fields;
        if (!onlyFields(f, {"targetList", "fromClause", "whereClause", "groupClause", "havingClause", "sortClause",
                            "limitCount", "limitOffset", "limitOption", "withClause", "op", "all", "larg", "rarg",
                            "distinctClause", "windowClause"}))
            return false;
        const int frames = int(m_with.size());
        const bool ok = selectBody(f, depth, outer, out);
        while (m_with.size() > frames)
            m_with.removeLast();
        return ok;
    }

    bool selectBody(const QJsonObject& f, int depth, const Scope* outer, QList<Column>* out)
    {
        if (f.contains(QLatin1String("withClause")) && !with(f.value(QLatin1String("withClause")), depth, outer))
            return false;
        const QString op = f.value(QLatin1String("op")).toString();
        Scope scope;
        scope.outer = outer;
        if (!op.isEmpty() && op != QLatin1String("SETOP_NONE")) {
            // A union and its kin: the columns of both sides, the larger of each.
            QList<Column> left, right;
            // Each side stands as a SELECT's fields alone.
            const auto side = [&](const char* name) {
                return QJsonValue(QJsonObject{{QStringLiteral("SelectStmt"), f.value(QLatin1String(name))}});
            };
            if (!select(side("larg"), depth, outer, &left) || !select(side("rarg"), depth, outer, &right))
                return false;
            for (int i = 0; i < left.size(); ++i) {
                if (i < right.size()) {
                    left[i].measure.size = std::max(left[i].measure.size, right[i].measure.size);
                    left[i].measure.growth = std::max(left[i].measure.growth, right[i].measure.growth);
                }
            }
            *out = left;
        } else {
            QList<QJsonValue> conditions;
            int tables = 0;
            for (const QJsonValue& item : f.value(QLatin1String("fromClause")).toArray())
                if (!fromItem(item, depth, outer, &scope.sources, &conditions, &tables))
                    return false;
            for (const QJsonValue& c : conditions) {
                Measure m;
                if (!measured(c, scope, depth, &m))
                    return false;
            }
            for (const QJsonValue& t : f.value(QLatin1String("targetList")).toArray())
                if (!target(t, scope, depth, out))
                    return false;
            for (const char* clause : {"whereClause", "havingClause"}) {
                Measure m;
                if (f.contains(QLatin1String(clause)) && !measured(f.value(QLatin1String(clause)), scope, depth, &m))
                    return false;
            }
            for (const QJsonValue& g : f.value(QLatin1String("groupClause")).toArray()) {
                Measure m;
                if (!measured(g, scope, depth, &m))
                    return false;
            }
            for (const QJsonValue& d : f.value(QLatin1String("distinctClause")).toArray()) {
                Measure m;
                if (!d.toObject().isEmpty() && !measured(d, scope, depth, &m))  // {} stands for plain DISTINCT
                    return false;
            }
            for (const QJsonValue& w : f.value(QLatin1String("windowClause")).toArray())
                if (!window(w, scope, depth))
                    return false;
        }
        if (out->size() > kMaxColumns)
            return fail(Reason::TooManyColumns, QString::number(kMaxColumns));
        // ORDER BY may name the result's own columns: those are plain here.
        for (const QJsonValue& s : f.value(QLatin1String("sortClause")).toArray())
            if (!sortBy(s, scope, depth))
                return false;
        for (const char* bound : {"limitCount", "limitOffset"}) {
            if (!f.contains(QLatin1String(bound)))
                continue;
            const QString kind = nodeOf(f.value(QLatin1String(bound))).kind;
            if (kind != QLatin1String("A_Const") && kind != QLatin1String("ParamRef"))
                return part(QStringLiteral("LIMIT or OFFSET of anything but a number"));
        }
        return true;
    }

    bool with(const QJsonValue& v, int depth, const Scope* outer)
    {
        const QJsonObject f = v.toObject();
        if (f.value(QLatin1String("recursive")).toBool())
            return fail(Reason::Recursive);
        if (!onlyFields(f, {"ctes"}))
            return false;
        m_with.append(WithFrame());
        const QJsonArray parts = f.value(QLatin1String("ctes")).toArray();
        for (const QJsonValue& p : parts)
            m_with.last().defining.insert(nodeOf(p).fields.value(QLatin1String("ctename")).toString());
        for (const QJsonValue& p : parts) {
            const Node cte = nodeOf(p);
            if (cte.kind != QLatin1String("CommonTableExpr"))
                return part(cte.kind);
            if (!onlyFields(cte.fields, {"ctename", "aliascolnames", "ctematerialized", "ctequery"}))
                return false;
            QList<Column> columns;
            // A part's tables count where it is named, once for each place.
            const int tables = m_tables;
            if (!select(cte.fields.value(QLatin1String("ctequery")), depth + 1, outer, &columns))
                return false;
            rename(&columns, cte.fields.value(QLatin1String("aliascolnames")));
            const QString name = cte.fields.value(QLatin1String("ctename")).toString();
            m_with.last().defining.remove(name);
            m_with.last().parts.insert(name, columns);
            m_with.last().tables.insert(name, m_tables - tables);
            m_tables = tables;
        }
        return true;
    }

    static void rename(QList<Column>* columns, const QJsonValue& names)
    {
        const QStringList given = namesOf(names);
        for (int i = 0; i < given.size() && i < columns->size(); ++i)
            (*columns)[i].name = given.at(i);
    }

    static QString aliasOf(const QJsonObject& f, QJsonValue* columnNames)
    {
        const QJsonObject alias = f.value(QLatin1String("alias")).toObject();
        *columnNames = alias.value(QLatin1String("colnames"));
        return alias.value(QLatin1String("aliasname")).toString();
    }

    bool fromItem(const QJsonValue& v, int depth, const Scope* outer, QList<Source>* sources,
                  QList<QJsonValue>* conditions, int* tables)
    {
        const Node n = nodeOf(v);
        const QJsonObject& f = n.fields;
        QJsonValue columnNames;
        if (n.kind == QLatin1String("RangeVar")) {
            if (!onlyFields(f, {"relname", "inh", "relpersistence", "alias", "schemaname", "catalogname"}))
                return false;
            const QString name = f.value(QLatin1String("relname")).toString();
            QStringList written = {f.value(QLatin1String("catalogname")).toString(),
                                   f.value(QLatin1String("schemaname")).toString(), name};
            written.removeAll(QString());
            if (written.size() > 1)
                return fail(Reason::Table, written.join(QLatin1Char('.')));
            const QString alias = aliasOf(f, &columnNames);
            for (int i = int(m_with.size()) - 1; i >= 0; --i) {
                if (m_with.at(i).defining.contains(name))
                    return fail(Reason::Recursive);
                if (m_with.at(i).parts.contains(name)) {
                    Source s{alias.isEmpty() ? name : alias, true, m_with.at(i).parts.value(name)};
                    rename(&s.columns, columnNames);
                    sources->append(s);
                    return countTables(tables, m_with.at(i).tables.value(name));
                }
            }
            if (!isReportTable(name))
                return fail(Reason::Table, name);
            sources->append({alias.isEmpty() ? name : alias, false, {}});
            return countTables(tables, 1);
        }
        if (n.kind == QLatin1String("RangeSubselect")) {
            if (f.value(QLatin1String("lateral")).toBool())
                return part(QStringLiteral("lateral"));
            if (!onlyFields(f, {"subquery", "alias"}))
                return false;
            Source s;
            s.derived = true;
            s.name = aliasOf(f, &columnNames);
            if (!select(f.value(QLatin1String("subquery")), depth + 1, outer, &s.columns))
                return false;
            rename(&s.columns, columnNames);
            sources->append(s);
            return countTables(tables, 0);
        }
        if (n.kind == QLatin1String("JoinExpr")) {
            if (!onlyFields(f, {"jointype", "isNatural", "larg", "rarg", "usingClause", "quals", "alias",
                                "join_using_alias", "rtindex"}))
                return false;
            QList<Source> both;
            if (!fromItem(f.value(QLatin1String("larg")), depth, outer, &both, conditions, tables) ||
                !fromItem(f.value(QLatin1String("rarg")), depth, outer, &both, conditions, tables))
                return false;
            if (f.contains(QLatin1String("quals")))
                conditions->append(f.value(QLatin1String("quals")));
            const QString alias = aliasOf(f, &columnNames);
            if (!alias.isEmpty()) {
                // The join's name stands for the columns of both sides.
                Source joined{alias, true, {}};
                for (const Source& s : both)
                    joined.columns << s.columns;
                sources->append(joined);
            } else {
                *sources << both;
            }
            return true;
        }
        return part(n.kind);
    }

    bool target(const QJsonValue& v, const Scope& scope, int depth, QList<Column>* out)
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
                // "*" and "t.*" among the columns: every column they stand for.
                if (names.size() > 2)
                    return fail(Reason::Table, names.mid(0, names.size() - 1).join(QLatin1Char('.')));
                for (const Source& s : scope.sources)
                    if (names.size() == 1 || s.name == names.first())
                        for (const Column& c : s.columns) {
                            m_total += c.measure.size;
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
        // A column's name as the server gives it: its own, or that of the
        // column or function it shows.
        QString name = n.fields.value(QLatin1String("name")).toString();
        if (name.isEmpty() && e.kind == QLatin1String("ColumnRef"))
            name = namesOf(e.fields.value(QLatin1String("fields"))).value(0).isEmpty()
                       ? QString()
                       : namesOf(e.fields.value(QLatin1String("fields"))).constLast();
        if (name.isEmpty() && e.kind == QLatin1String("FuncCall"))
            name = namesOf(e.fields.value(QLatin1String("funcname"))).constLast();
        out->append({name, m});
        return true;
    }

    bool sortBy(const QJsonValue& v, const Scope& scope, int depth)
    {
        const Node n = nodeOf(v);
        if (n.kind != QLatin1String("SortBy"))
            return part(n.kind);
        if (!onlyFields(n.fields, {"node", "sortby_dir", "sortby_nulls"}))
            return false;
        Measure m;
        return measured(n.fields.value(QLatin1String("node")), scope, depth, &m);
    }

    bool window(const QJsonValue& v, const Scope& scope, int depth)
    {
        const Node n = nodeOf(v);
        if (n.kind != QLatin1String("WindowDef"))
            return part(n.kind);
        const QJsonObject& f = n.fields;
        if (!onlyFields(f, {"name", "refname", "partitionClause", "orderClause", "frameOptions", "startOffset",
                            "endOffset"}))
            return false;
        for (const char* offset : {"startOffset", "endOffset"})
            if (f.contains(QLatin1String(offset)) &&
                nodeOf(f.value(QLatin1String(offset))).kind != QLatin1String("A_Const"))
                return part(QStringLiteral("a window frame of anything but a number"));
        if (!measuredList(f.value(QLatin1String("partitionClause")), scope, depth))
            return false;
        for (const QJsonValue& s : f.value(QLatin1String("orderClause")).toArray())
            if (!sortBy(s, scope, depth))
                return false;
        return true;
    }

    // A column named by a reference, as far as the query's own derived
    // tables and WITH parts tell: their columns are expressions. False when
    // none of them has it (a report table's column, a plain value).
    static bool column(const QStringList& names, const Scope& scope, Measure* m)
    {
        for (const Scope* s = &scope; s; s = s->outer) {
            bool found = false;
            Measure best{0, 0};
            for (const Source& source : s->sources) {
                if (names.size() == 2 && source.name != names.first())
                    continue;
                for (const Column& c : source.columns)
                    if (c.name == names.last()) {
                        found = true;
                        best.size = std::max(best.size, c.measure.size);
                        best.growth = std::max(best.growth, c.measure.growth);
                    }
                if (names.size() == 2 && source.derived)
                    break;
            }
            if (found) {
                *m = best;
                return true;
            }
        }
        return false;
    }

    static bool isSource(const QString& name, const Scope& scope)
    {
        for (const Scope* s = &scope; s; s = s->outer)
            for (const Source& source : s->sources)
                if (source.name == name)
                    return true;
        return false;
    }

    bool children(const QJsonValue& list, const Scope& scope, int depth, Measure* m, bool sum)
    {
        for (const QJsonValue& e : list.toArray()) {
            Measure c;
            if (!expr(e, scope, depth, &c))
                return false;
            m->size += c.size;
            m->growth = sum ? m->growth + c.growth : std::max(m->growth, c.growth);
        }
        return true;
    }

    bool child(const QJsonObject& f, const char* field, const Scope& scope, int depth, Measure* m, bool sum = false)
    {
        if (!f.contains(QLatin1String(field)))
            return true;
        return children(QJsonArray{f.value(QLatin1String(field))}, scope, depth, m, sum);
    }

    // A number the grammar reads as a whole number: a constant, a cast to
    // integer or bigint, a length, or arithmetic on those.
    static bool isWholeNumber(const QJsonValue& v)
    {
        const Node n = nodeOf(v);
        if (n.kind == QLatin1String("A_Const"))
            return n.fields.contains(QLatin1String("ival"));
        if (n.kind == QLatin1String("TypeCast")) {
            const QStringList type =
                namesOf(n.fields.value(QLatin1String("typeName")).toObject().value(QLatin1String("names")));
            return !type.isEmpty() && (type.last() == QLatin1String("int4") || type.last() == QLatin1String("int8"));
        }
        if (n.kind == QLatin1String("FuncCall")) {
            const QString name = namesOf(n.fields.value(QLatin1String("funcname"))).constLast();
            return name == QLatin1String("length") || name == QLatin1String("char_length");
        }
        if (n.kind == QLatin1String("A_Expr") && n.fields.value(QLatin1String("kind")).toString() ==
                                                    QLatin1String("AEXPR_OP")) {
            const QString op = namesOf(n.fields.value(QLatin1String("name"))).value(0);
            if (op != QLatin1String("+") && op != QLatin1String("-") && op != QLatin1String("*") &&
                op != QLatin1String("/"))
                return false;
            return (!n.fields.contains(QLatin1String("lexpr")) || isWholeNumber(n.fields.value(QLatin1String("lexpr")))) &&
                   isWholeNumber(n.fields.value(QLatin1String("rexpr")));
        }
        return false;
    }

    static QString constantText(const QJsonObject& fields)
    {
        return fields.value(QLatin1String("sval")).toObject().value(QLatin1String("sval")).toString();
    }

    // A quoted text of the query of at most `longest` bytes.
    static bool isShortText(const QJsonValue& v, int longest)
    {
        const Node n = nodeOf(v);
        return n.kind == QLatin1String("A_Const") && n.fields.contains(QLatin1String("sval")) &&
               constantText(n.fields).toUtf8().size() <= longest;
    }

    // The blanks a trim takes off when it is told which: a few spaces.
    static bool isBlankSet(const QJsonValue& v)
    {
        const QString set = constantText(nodeOf(v).fields);
        return isShortText(v, kMaxTrimSet) && !set.isEmpty() && set.count(QLatin1Char(' ')) == set.size();
    }

    bool call(const QJsonObject& f, const Scope& scope, int depth, Measure* m)
    {
        if (!onlyFields(f, {"funcname", "args", "agg_filter", "over", "agg_star", "agg_distinct", "funcformat"}))
            return false;
        const QStringList names = namesOf(f.value(QLatin1String("funcname")));
        const QString name = names.constLast().toLower();
        if (names.size() > 2 || (names.size() == 2 && names.first() != QLatin1String("pg_catalog")))
            return fail(Reason::Call, names.join(QLatin1Char('.')));
        // SQLite's authorizer judges its own functions (strftime, julianday).
        const bool allowed = m_grammar == Grammar::PostgreSQL
                                 ? isServerFunction(name)
                                 : (isAllowedFunction(name) || name == QLatin1String("btrim"));
        if (!allowed)
            return fail(Reason::Call, name);
        const QJsonArray args = f.value(QLatin1String("args")).toArray();
        if ((name == QLatin1String("substring") || name == QLatin1String("substr")) &&
            std::any_of(args.begin() + std::min<qsizetype>(1, args.size()), args.end(),
                        [](const QJsonValue& a) { return !isWholeNumber(a); }))
            return fail(Reason::CallForm, name);
        if ((name == QLatin1String("btrim") || name == QLatin1String("ltrim") || name == QLatin1String("rtrim") ||
             name == QLatin1String("trim")) &&
            args.size() > 1 && !isBlankSet(args.at(1)))
            return fail(Reason::CallForm, name == QLatin1String("btrim") ? QStringLiteral("trim") : name);
        if ((name == QLatin1String("to_char") || name == QLatin1String("strftime")) && args.size() > 1 &&
            !isShortText(name == QLatin1String("to_char") ? args.at(1) : args.at(0), kMaxQueryText))
            return fail(Reason::CallForm, name);
        // A padding to a width written out: as long as a quoted text at most.
        const bool padding = name == QLatin1String("lpad") || name == QLatin1String("rpad");
        if (padding) {
            const QJsonObject width = nodeOf(args.size() > 1 ? args.at(1) : QJsonValue()).fields;
            const int chars = width.value(QLatin1String("ival")).toObject().value(QLatin1String("ival")).toInt();
            if (args.size() < 2 || args.size() > 3 || nodeOf(args.at(1)).kind != QLatin1String("A_Const") ||
                !width.contains(QLatin1String("ival")) || chars > kMaxQueryText ||
                (args.size() == 3 && !isShortText(args.at(2), kMaxQueryText)))
                return fail(Reason::CallForm, name);
        }
        if (name == QLatin1String("concat"))
            m->growth = 0;
        if (!children(args, scope, depth, m, name == QLatin1String("concat")))
            return false;
        // A format makes a text as long as itself, whatever it formats.
        if (name == QLatin1String("to_char") || name == QLatin1String("strftime"))
            m->growth = 2;
        else if (padding || name == QLatin1String("count") || name == QLatin1String("length") ||
                 name == QLatin1String("char_length") || name.endsWith(QLatin1String("rank")) ||
                 name == QLatin1String("row_number"))
            m->growth = 1;
        if (f.contains(QLatin1String("agg_filter")) && !child(f, "agg_filter", scope, depth, m))
            return false;
        if (f.contains(QLatin1String("over"))) {
            // An OVER that names a window: its definition was judged with the SELECT.
            const QJsonObject over = f.value(QLatin1String("over")).toObject();
            if (!window(QJsonObject{{QStringLiteral("WindowDef"), over}}, scope, depth))
                return false;
        }
        return true;
    }

    bool cast(const QJsonObject& f, const Scope& scope, int depth, Measure* m)
    {
        if (!onlyFields(f, {"arg", "typeName"}))
            return false;
        const QJsonObject type = f.value(QLatin1String("typeName")).toObject();
        QStringList names = namesOf(type.value(QLatin1String("names")));
        if (names.size() == 2 && names.first() == QLatin1String("pg_catalog"))
            names.removeFirst();
        // The type as a template writes it.
        static const QHash<QString, QString> written_as = {
            {QStringLiteral("int4"), QStringLiteral("integer")}, {QStringLiteral("int8"), QStringLiteral("bigint")},
            {QStringLiteral("int2"), QStringLiteral("smallint")}, {QStringLiteral("bpchar"), QStringLiteral("char")},
            {QStringLiteral("bool"), QStringLiteral("boolean")}, {QStringLiteral("float4"), QStringLiteral("real")},
            {QStringLiteral("float8"), QStringLiteral("double precision")},
        };
        QString written = names.size() == 1 ? written_as.value(names.first(), names.first()) : names.join(QLatin1Char('.'));
        QStringList lengths;
        for (const QJsonValue& t : type.value(QLatin1String("typmods")).toArray()) {
            const Node mod = nodeOf(t);
            const int length = mod.fields.value(QLatin1String("ival")).toObject().value(QLatin1String("ival")).toInt();
            lengths << (mod.kind == QLatin1String("A_Const") && mod.fields.contains(QLatin1String("ival"))
                            ? QString::number(length)
                            : QStringLiteral("?"));
            if (lengths.last() == QLatin1String("?") || length > kMaxCastLength)
                lengths.last() = QStringLiteral("!") + lengths.last();
        }
        if (!lengths.isEmpty())
            written += QStringLiteral("(%1)").arg(lengths.join(QLatin1Char(','))).remove(QLatin1Char('!'));
        static const QSet<QString> types = {
            QStringLiteral("text"), QStringLiteral("varchar"), QStringLiteral("int4"), QStringLiteral("int8"),
            QStringLiteral("numeric"), QStringLiteral("date"), QStringLiteral("timestamp"), QStringLiteral("bool"),
        };
        const bool shape = !type.contains(QLatin1String("arrayBounds")) && !type.value(QLatin1String("setof")).toBool() &&
                           !type.value(QLatin1String("pct_type")).toBool();
        const bool longer = std::any_of(lengths.begin(), lengths.end(),
                                        [](const QString& l) { return l.startsWith(QLatin1Char('!')); });
        // An interval written out (INTERVAL '30 days'): a constant, whatever its fields.
        const Node arg = nodeOf(f.value(QLatin1String("arg")));
        if (shape && names == QStringList{QStringLiteral("interval")} && arg.kind == QLatin1String("A_Const") &&
            arg.fields.contains(QLatin1String("sval")))
            return child(f, "arg", scope, depth, m);
        // SQLite reads a cast's type by its own rules and ignores a length.
        if (!shape || (m_grammar == Grammar::PostgreSQL && (names.size() != 1 || !types.contains(names.first()) || longer)))
            return fail(Reason::Cast, written);
        return child(f, "arg", scope, depth, m);
    }

    bool operation(const QJsonObject& f, const Scope& scope, int depth, Measure* m)
    {
        if (!onlyFields(f, {"kind", "name", "lexpr", "rexpr"}))
            return false;
        const QString kind = f.value(QLatin1String("kind")).toString();
        const QStringList names = namesOf(f.value(QLatin1String("name")));
        const QString op = names.join(QLatin1Char('.'));
        const auto both = [&](bool sum) {
            if (!child(f, "lexpr", scope, depth, m, sum))
                return false;
            const QJsonValue r = f.value(QLatin1String("rexpr"));
            const QJsonValue list = nodeOf(r).kind == QLatin1String("List")
                                        ? nodeOf(r).fields.value(QLatin1String("items"))
                                        : QJsonValue(QJsonArray{r});
            return children(list, scope, depth, m, sum);
        };
        if (kind == QLatin1String("AEXPR_OP")) {
            static const QSet<QString> comparing = {
                QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="),
            };
            // Joining texts, adding and multiplying (a path, a long number)
            // can make a value as long as both sides together.
            static const QSet<QString> joining = {QStringLiteral("||"), QStringLiteral("+"), QStringLiteral("*"),
                                                  QStringLiteral("-")};
            static const QSet<QString> other = {QStringLiteral("/"), QStringLiteral("%")};
            if (names.size() != 1 || !(comparing.contains(op) || joining.contains(op) || other.contains(op)))
                return fail(Reason::Operator, op);
            m->growth = 0;
            if (!both(joining.contains(op)))
                return false;
            if (comparing.contains(op))
                m->growth = 1;
            m->growth = std::max(m->growth, 1.0);
            return true;
        }
        if (kind == QLatin1String("AEXPR_LIKE") || kind == QLatin1String("AEXPR_ILIKE")) {
            // The server compares the pattern with every place of a text
            // and looks at no cancel while it does.
            // A pattern joined from short texts and values ('%' || :name ||
            // '%') is judged on its parts; its values are bounded when it runs.
            PatternParts parts;
            if (!patternParts(f.value(QLatin1String("rexpr")), &parts) || parts.bytes > kMaxServerPatternBytes)
                return fail(Reason::Pattern, QString::number(kMaxServerPatternBytes));
            if (!parts.values.isEmpty())
                patterns << parts;
            return child(f, "lexpr", scope, depth, m) && (m->growth = 1, ++m->size, true);
        }
        if (kind == QLatin1String("AEXPR_DISTINCT") || kind == QLatin1String("AEXPR_NOT_DISTINCT") ||
            kind == QLatin1String("AEXPR_IN") || kind.contains(QLatin1String("BETWEEN")))
            return both(false) && (m->growth = 1, true);
        if (kind == QLatin1String("AEXPR_NULLIF"))
            return both(false);
        return part(kind);
    }

    // A LIKE pattern of quoted texts and values joined by "||", with an
    // ESCAPE of one character (the grammar's like_escape).
    static bool patternParts(const QJsonValue& v, PatternParts* parts)
    {
        const Node n = nodeOf(v);
        if (n.kind == QLatin1String("A_Const") && n.fields.contains(QLatin1String("sval"))) {
            parts->bytes += int(constantText(n.fields).toUtf8().size());
            return true;
        }
        if (n.kind == QLatin1String("ParamRef")) {
            parts->values << n.fields.value(QLatin1String("number")).toInt() - 1;
            return true;
        }
        if (n.kind == QLatin1String("A_Expr") && n.fields.value(QLatin1String("kind")).toString() == QLatin1String("AEXPR_OP") &&
            namesOf(n.fields.value(QLatin1String("name"))) == QStringList{QStringLiteral("||")})
            return patternParts(n.fields.value(QLatin1String("lexpr")), parts) &&
                   patternParts(n.fields.value(QLatin1String("rexpr")), parts);
        if (n.kind == QLatin1String("FuncCall") &&
            namesOf(n.fields.value(QLatin1String("funcname"))).constLast() == QLatin1String("like_escape")) {
            const QJsonArray args = n.fields.value(QLatin1String("args")).toArray();
            return args.size() == 2 && isShortText(args.at(1), 4) && patternParts(args.at(0), parts);
        }
        return false;
    }

    bool sublink(const QJsonObject& f, const Scope& scope, int depth, Measure* m)
    {
        if (!onlyFields(f, {"subLinkType", "testexpr", "operName", "subselect"}))
            return false;
        const QString type = f.value(QLatin1String("subLinkType")).toString();
        if (type == QLatin1String("ARRAY_SUBLINK"))
            return fail(Reason::Call, QStringLiteral("array"));
        if (type != QLatin1String("EXISTS_SUBLINK") && type != QLatin1String("ANY_SUBLINK") &&
            type != QLatin1String("ALL_SUBLINK") && type != QLatin1String("EXPR_SUBLINK"))
            return part(type);
        const QString op = namesOf(f.value(QLatin1String("operName"))).join(QLatin1Char('.'));
        static const QSet<QString> comparing = {
            QString(), QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
            QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="),
        };
        if (!comparing.contains(op))
            return fail(Reason::Operator, op);
        if (!child(f, "testexpr", scope, depth, m))
            return false;
        QList<Column> out;
        if (!select(f.value(QLatin1String("subselect")), depth + 1, &scope, &out))
            return false;
        m->growth = type == QLatin1String("EXPR_SUBLINK") && !out.isEmpty() ? out.first().measure.growth : 1;
        return true;
    }

    bool valueFunction(const QJsonObject& f)
    {
        const QString op = f.value(QLatin1String("op")).toString();
        QString name = op.mid(6).toLower();  // "SVFOP_SESSION_USER"
        if (op == QLatin1String("SVFOP_CURRENT_DATE"))
            return true;
        // SQLite's own clock values say nothing of a server.
        if (m_grammar == Grammar::SQLite &&
            (op == QLatin1String("SVFOP_CURRENT_TIME") || op == QLatin1String("SVFOP_CURRENT_TIMESTAMP")))
            return true;
        return fail(Reason::ValueFunction, name);
    }

    bool expr(const QJsonValue& v, const Scope& scope, int depth, Measure* m)
    {
        const Node n = nodeOf(v);
        const QJsonObject& f = n.fields;
        *m = Measure();
        if (n.kind == QLatin1String("ColumnRef")) {
            const QStringList names = namesOf(f.value(QLatin1String("fields")));
            if (names.contains(QLatin1String("*")))
                return fail(Reason::WholeRow);
            if (names.size() > 2)
                return fail(Reason::Table, names.mid(0, names.size() - 1).join(QLatin1Char('.')));
            // A table's name alone stands for its whole row.
            if (!column(names, scope, m) && names.size() == 1 && isSource(names.first(), scope))
                return fail(Reason::WholeRow);
            return true;
        }
        if (n.kind == QLatin1String("A_Const")) {
            if (f.contains(QLatin1String("bsval")))
                return fail(Reason::Cast, QStringLiteral("bit"));
            // A number written out is as long as a text.
            const QString number = f.value(QLatin1String("fval")).toObject().value(QLatin1String("fval")).toString();
            if (constantText(f).size() > kMaxQueryText || number.size() > kMaxQueryText)
                return fail(Reason::LongText, QString::number(kMaxQueryText));
            return true;
        }
        if (n.kind == QLatin1String("ParamRef"))
            return onlyFields(f, {"number"});
        if (n.kind == QLatin1String("A_Expr"))
            return operation(f, scope, depth, m);
        if (n.kind == QLatin1String("BoolExpr"))
            return onlyFields(f, {"boolop", "args"}) && children(f.value(QLatin1String("args")), scope, depth, m, false);
        if (n.kind == QLatin1String("NullTest") || n.kind == QLatin1String("BooleanTest"))
            return onlyFields(f, {"arg", "nulltesttype", "argisrow", "booltesttype"}) &&
                   child(f, "arg", scope, depth, m) && (m->growth = 1, true);
        if (n.kind == QLatin1String("CaseExpr")) {
            if (!onlyFields(f, {"arg", "args", "defresult"}) || !child(f, "arg", scope, depth, m))
                return false;
            for (const QJsonValue& w : f.value(QLatin1String("args")).toArray()) {
                const Node when = nodeOf(w);
                if (when.kind != QLatin1String("CaseWhen") || !onlyFields(when.fields, {"expr", "result"}))
                    return when.kind != QLatin1String("CaseWhen") ? part(when.kind) : false;
                if (!child(when.fields, "expr", scope, depth, m) || !child(when.fields, "result", scope, depth, m))
                    return false;
            }
            return child(f, "defresult", scope, depth, m);
        }
        if (n.kind == QLatin1String("CoalesceExpr"))
            return onlyFields(f, {"args"}) && children(f.value(QLatin1String("args")), scope, depth, m, false);
        if (n.kind == QLatin1String("MinMaxExpr"))
            return onlyFields(f, {"op", "args"}) && children(f.value(QLatin1String("args")), scope, depth, m, false);
        if (n.kind == QLatin1String("SubLink"))
            return sublink(f, scope, depth, m);
        if (n.kind == QLatin1String("FuncCall"))
            return call(f, scope, depth, m);
        if (n.kind == QLatin1String("TypeCast"))
            return cast(f, scope, depth, m);
        if (n.kind == QLatin1String("SQLValueFunction"))
            return valueFunction(f);
        if (n.kind == QLatin1String("A_Indirection")) {
            // (x).name calls the function "name" on x.
            for (const QJsonValue& i : f.value(QLatin1String("indirection")).toArray())
                if (nodeOf(i).kind == QLatin1String("String"))
                    return fail(Reason::Call, stringOf(i));
                else if (nodeOf(i).kind == QLatin1String("A_Star"))
                    return fail(Reason::WholeRow);
            return part(QStringLiteral("A_Indices"));
        }
        if (n.kind == QLatin1String("A_ArrayExpr"))
            return fail(Reason::Call, QStringLiteral("array"));
        if (n.kind == QLatin1String("RowExpr"))
            return fail(Reason::Call, QStringLiteral("row"));
        return part(n.kind.isEmpty() ? QStringLiteral("an empty part") : n.kind);
    }
};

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
    Judge judge(grammar);
    if (!judge.statement(statements.first().toObject().value(QLatin1String("stmt")))) {
        *why = judge.refusal;
        if (why->reason == Reason::Table)
            why->value = asWritten(sql, why->value);
        return false;
    }
    out->judged = true;
    out->patterns = judge.patterns;
    if (grammar == Grammar::PostgreSQL) {
        out->text = positional(r.text, &out->values);
    } else {
        out->text = sql;
        positional(forGrammar(sql, grammar), &out->values);
    }
    return true;
}

}  // namespace Reports
