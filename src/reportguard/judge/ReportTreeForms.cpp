/*
 * Lists the forms a report query may take in each grammar, as node kinds and "Kind:detail"
 * strings, and collects the forms a query actually holds so that each one can be checked against
 * that list. formsOfText prepares the text with grammarText and parses it with pg_query into JSON.
 * walk, fields and node then descend through that JSON together: node records a kind and its
 * details and hands the node's fields back to fields. forms builds the allowed list, formSet
 * caches it per grammar, and takesForm matches a form either exactly or through its kind's "(any)"
 * entry. node also records details that the list lacks, so takesForm answers false for them
 * instead of their going unseen.
 */
#include "reportguard/judge/ReportTreeForms.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <pg_query.h>

#include "reportguard/plan/ReportPlanJudge.h"
#include "reportguard/text/ReportQueryCheck.h"
#include "reportguard/text/ReportTokens.h"
#include "reportguard/judge/ReportTreeJudge.h"

namespace Reports::tree {

namespace {

// The calls the grammar reads as a node of their own, never as a call by
// that name (COALESCE, GREATEST, NULLIF; TRIM as btrim): SQLite's list of
// functions names them.
const QSet<QString>& notCalls()
{
    // Built once, on first use. The grammar turns these names into CoalesceExpr, MinMaxExpr,
    // A_Expr AEXPR_NULLIF and a btrim call, and each of those is listed under its own form. A
    // "FuncCall:coalesce" entry could therefore never match anything.
    static const QSet<QString> names = {
        QStringLiteral("coalesce"), QStringLiteral("greatest"), QStringLiteral("least"),
        QStringLiteral("nullif"),   QStringLiteral("trim"),
    };
    return names;
}

// Entries shared by both grammars come first, then each grammar's casts and calls. Whatever node()
// records that is not listed here is refused, for example "SelectStmt:values", "SelectStmt:for
// update", "FuncCall:VARIADIC", "A_Const:bsval", "RangeSubselect:lateral", "WithClause:recursive"
// and "CommonTableExpr:SEARCH".
QStringList forms(Grammar grammar)
{
    QStringList taken = {
        // The kinds of node.
        QStringLiteral("SelectStmt"), QStringLiteral("ResTarget"), QStringLiteral("RangeVar"),
        QStringLiteral("RangeSubselect"), QStringLiteral("JoinExpr"), QStringLiteral("ColumnRef"),
        QStringLiteral("String"), QStringLiteral("A_Star"), QStringLiteral("A_Const"), QStringLiteral("ParamRef"),
        QStringLiteral("A_Expr"), QStringLiteral("List"), QStringLiteral("BoolExpr"), QStringLiteral("NullTest"),
        QStringLiteral("BooleanTest"), QStringLiteral("CaseExpr"), QStringLiteral("CaseWhen"),
        QStringLiteral("CoalesceExpr"), QStringLiteral("MinMaxExpr"), QStringLiteral("SubLink"),
        QStringLiteral("FuncCall"), QStringLiteral("TypeCast"), QStringLiteral("SQLValueFunction"),
        QStringLiteral("SortBy"), QStringLiteral("WindowDef"), QStringLiteral("WithClause"),
        QStringLiteral("CommonTableExpr"),
        // A SELECT's set operations and clauses.
        QStringLiteral("SelectStmt:SETOP_UNION"), QStringLiteral("SelectStmt:SETOP_UNION_ALL"),
        QStringLiteral("SelectStmt:SETOP_INTERSECT"), QStringLiteral("SelectStmt:SETOP_INTERSECT_ALL"),
        QStringLiteral("SelectStmt:SETOP_EXCEPT"), QStringLiteral("SelectStmt:SETOP_EXCEPT_ALL"),
        QStringLiteral("SelectStmt:where"), QStringLiteral("SelectStmt:group by"), QStringLiteral("SelectStmt:having"),
        QStringLiteral("SelectStmt:order by"), QStringLiteral("SelectStmt:limit"), QStringLiteral("SelectStmt:offset"),
        QStringLiteral("SelectStmt:distinct"), QStringLiteral("SelectStmt:distinct on"),
        QStringLiteral("SelectStmt:window"), QStringLiteral("SelectStmt:with ties"),
        // Joins.
        QStringLiteral("JoinExpr:JOIN_INNER"), QStringLiteral("JoinExpr:JOIN_LEFT"), QStringLiteral("JoinExpr:JOIN_RIGHT"),
        QStringLiteral("JoinExpr:JOIN_FULL"), QStringLiteral("JoinExpr:natural"), QStringLiteral("JoinExpr:using"),
        QStringLiteral("JoinExpr:on"), QStringLiteral("JoinExpr:alias"), QStringLiteral("JoinExpr:using alias"),
        // References and constants.
        QStringLiteral("ColumnRef:qualified"), QStringLiteral("ColumnRef:*"), QStringLiteral("ColumnRef:t.*"),
        QStringLiteral("A_Const:ival"), QStringLiteral("A_Const:fval"), QStringLiteral("A_Const:sval"),
        QStringLiteral("A_Const:boolval"), QStringLiteral("A_Const:null"),
        // Operators: comparisons, arithmetic and joining texts, and the rest by kind.
        QStringLiteral("A_Expr:="), QStringLiteral("A_Expr:<>"), QStringLiteral("A_Expr:<"), QStringLiteral("A_Expr:>"),
        QStringLiteral("A_Expr:<="), QStringLiteral("A_Expr:>="), QStringLiteral("A_Expr:||"), QStringLiteral("A_Expr:+"),
        QStringLiteral("A_Expr:-"), QStringLiteral("A_Expr:*"), QStringLiteral("A_Expr:/"), QStringLiteral("A_Expr:%"),
        QStringLiteral("A_Expr:AEXPR_LIKE"), QStringLiteral("A_Expr:AEXPR_ILIKE"), QStringLiteral("A_Expr:ESCAPE"),
        QStringLiteral("A_Expr:AEXPR_DISTINCT"), QStringLiteral("A_Expr:AEXPR_NOT_DISTINCT"),
        QStringLiteral("A_Expr:AEXPR_IN"), QStringLiteral("A_Expr:AEXPR_BETWEEN"),
        QStringLiteral("A_Expr:AEXPR_NOT_BETWEEN"), QStringLiteral("A_Expr:AEXPR_BETWEEN_SYM"),
        QStringLiteral("A_Expr:AEXPR_NOT_BETWEEN_SYM"), QStringLiteral("A_Expr:AEXPR_NULLIF"),
        QStringLiteral("BoolExpr:AND_EXPR"), QStringLiteral("BoolExpr:OR_EXPR"), QStringLiteral("BoolExpr:NOT_EXPR"),
        QStringLiteral("NullTest:IS_NULL"), QStringLiteral("NullTest:IS_NOT_NULL"),
        QStringLiteral("BooleanTest:IS_TRUE"), QStringLiteral("BooleanTest:IS_NOT_TRUE"),
        QStringLiteral("BooleanTest:IS_FALSE"), QStringLiteral("BooleanTest:IS_NOT_FALSE"),
        QStringLiteral("BooleanTest:IS_UNKNOWN"), QStringLiteral("BooleanTest:IS_NOT_UNKNOWN"),
        QStringLiteral("CaseExpr:operand"), QStringLiteral("MinMaxExpr:IS_GREATEST"), QStringLiteral("MinMaxExpr:IS_LEAST"),
        QStringLiteral("SubLink:EXISTS_SUBLINK"), QStringLiteral("SubLink:ANY_SUBLINK"),
        QStringLiteral("SubLink:ALL_SUBLINK"), QStringLiteral("SubLink:EXPR_SUBLINK"),
        QStringLiteral("SQLValueFunction:SVFOP_CURRENT_DATE"),
        // Calls' flags, and a rounding to places written.
        QStringLiteral("FuncCall:*"), QStringLiteral("FuncCall:DISTINCT"), QStringLiteral("FuncCall:FILTER"),
        QStringLiteral("FuncCall:OVER"), QStringLiteral("FuncCall:round(places)"), QStringLiteral("FuncCall:trunc(places)"),
        // Windows and sorts.
        QStringLiteral("WindowDef:partition"), QStringLiteral("WindowDef:order"), QStringLiteral("WindowDef:named"),
        QStringLiteral("WindowDef:rows"), QStringLiteral("WindowDef:range"), QStringLiteral("WindowDef:groups"),
        QStringLiteral("WindowDef:offset"), QStringLiteral("WindowDef:exclude"),
        QStringLiteral("SortBy:SORTBY_ASC"), QStringLiteral("SortBy:SORTBY_DESC"),
        QStringLiteral("SortBy:SORTBY_NULLS_FIRST"), QStringLiteral("SortBy:SORTBY_NULLS_LAST"),
        QStringLiteral("CommonTableExpr:CTEMaterializeAlways"), QStringLiteral("CommonTableExpr:CTEMaterializeNever"),
    };
    // On the server a cast is taken only to the listed types, so x::int4[] records
    // "TypeCast:int4[]" and is refused. The server's calls come from serverFunctions().
    if (grammar == Grammar::PostgreSQL) {
        // The types a cast may give on the server (an interval only written out).
        for (const char* type : {"text", "varchar", "int4", "int8", "numeric", "date", "timestamp", "bool", "interval"})
            taken << QStringLiteral("TypeCast:") + QLatin1String(type);
        for (const QString& name : serverFunctions())
            taken << QStringLiteral("FuncCall:") + name;
    } else {
        // SQLite's authorizer judges its casts and its clock.
        taken << QStringLiteral("TypeCast:(any)") << QStringLiteral("SQLValueFunction:SVFOP_CURRENT_TIME")
              << QStringLiteral("SQLValueFunction:SVFOP_CURRENT_TIMESTAMP") << QStringLiteral("FuncCall:btrim");
        // Names the grammar parses as nodes of their own are dropped here, since they would never
        // be matched as calls.
        for (const QString& name : allowedFunctions())
            if (!notCalls().contains(name))
                taken << QStringLiteral("FuncCall:") + name;
    }
    // Sorted so that takenForms returns the same order however the function lists are ordered.
    taken.sort();
    return taken;
}

const QSet<QString>& formSet(Grammar grammar)
{
    // A lambda rather than a helper, so that both statics are built from the same forms() list.
    const auto of = [](Grammar g) {
        const QStringList list = forms(g);
        return QSet<QString>(list.begin(), list.end());
    };
    // Both sets are built on the first call for either grammar and kept for the rest of the run.
    // The language makes that first build happen once, even across threads.
    static const QSet<QString> server = of(Grammar::PostgreSQL);
    static const QSet<QString> sqlite = of(Grammar::SQLite);
    return grammar == Grammar::PostgreSQL ? server : sqlite;
}

void walk(const QJsonValue& v, QSet<QString>* out);
void node(const QString& kind, const QJsonObject& f, QSet<QString>* out);

// The fields the tree holds as a node of one kind without naming the kind.
QString typedField(const QString& field)
{
    // pg_query's JSON writes these fields as a bare fields object, without the {"Kind": ...}
    // wrapper. Any other field gives an empty kind.
    static const QHash<QString, QString> kinds = {
        {QStringLiteral("larg"), QStringLiteral("SelectStmt")},
        {QStringLiteral("rarg"), QStringLiteral("SelectStmt")},
        {QStringLiteral("withClause"), QStringLiteral("WithClause")},
        {QStringLiteral("over"), QStringLiteral("WindowDef")},
    };
    return kinds.value(field);
}

// A node is {"Kind": {fields}}; a field's name begins in lower case.
bool isNode(const QJsonObject& o)
{
    // {"ColumnRef": {"fields": [...]}} is a node, but {"fields": [...]} is not. A scalar value is
    // rejected by the isObject check.
    return o.size() == 1 && o.begin().key().at(0).isUpper() && o.begin().value().isObject();
}

void fields(const QJsonObject& f, QSet<QString>* out)
{
    for (auto it = f.begin(); it != f.end(); ++it) {
        // A set operation's sides, a WITH clause, a call's window: their
        // fields alone (a join's sides are nodes).
        const QString kind = typedField(it.key());
        // A typed field that does come wrapped is walked like any other field. Without the bare
        // case, a UNION side's "SelectStmt:where" or a call's window frame would never be
        // recorded.
        if (!kind.isEmpty() && it.value().isObject() && !isNode(it.value().toObject()))
            node(kind, it.value().toObject(), out);
        else
            walk(it.value(), out);
    }
}

void walk(const QJsonValue& v, QSet<QString>* out)
{
    if (v.isArray()) {
        for (const QJsonValue& item : v.toArray())
            walk(item, out);
        return;
    }
    // For a string, number or boolean, toObject() gives an empty object and fields() loops over
    // nothing, so the recursion ends there. Its depth is bounded by the JSON reader's nesting
    // limit in grammarTree.
    const QJsonObject o = v.toObject();
    if (isNode(o))
        node(o.begin().key(), o.begin().value().toObject(), out);
    else
        fields(o, out);
}

void node(const QString& kind, const QJsonObject& f, QSet<QString>* out)
{
    // The kind goes in first, then its details, and at the end fields(f, out) descends into every
    // field, including those just read for details.
    out->insert(kind);
    const auto detail = [&](const QString& d) { out->insert(kind + QLatin1Char(':') + d); };
    const auto has = [&](const char* field) { return f.contains(QLatin1String(field)); };
    const auto text = [&](const char* field) { return f.value(QLatin1String(field)).toString(); };
    if (kind == QLatin1String("SelectStmt")) {
        // A plain SELECT carries no op, or SETOP_NONE. A UNION with all set records
        // "SelectStmt:SETOP_UNION_ALL".
        if (const QString op = text("op"); !op.isEmpty() && op != QLatin1String("SETOP_NONE"))
            detail(op + (f.value(QLatin1String("all")).toBool() ? QStringLiteral("_ALL") : QString()));
        static const QList<std::pair<const char*, const char*>> clauses = {
            {"whereClause", "where"},   {"groupClause", "group by"},     {"havingClause", "having"},
            {"sortClause", "order by"}, {"limitCount", "limit"},         {"limitOffset", "offset"},
            {"windowClause", "window"}, {"valuesLists", "values"},       {"intoClause", "into"},
            {"lockingClause", "for update"}, {"groupDistinct", "group by distinct"},
        };
        // Only a field's presence counts. pg_query leaves an empty clause out of the JSON.
        for (const auto& [field, name] : clauses)
            if (has(field))
                detail(QLatin1String(name));
        // A plain DISTINCT's list holds only empty entries, while DISTINCT ON's holds expressions.
        // One non-empty entry is enough for "distinct on".
        if (has("distinctClause")) {
            bool on = false;
            for (const QJsonValue& d : f.value(QLatin1String("distinctClause")).toArray())
                on = on || !d.toObject().isEmpty();
            detail(on ? QStringLiteral("distinct on") : QStringLiteral("distinct"));
        }
        if (text("limitOption") == QLatin1String("LIMIT_OPTION_WITH_TIES"))
            detail(QStringLiteral("with ties"));
    } else if (kind == QLatin1String("FuncCall")) {
        // pg_catalog.f counts as f. Any other qualification stays joined, so myschema.f records
        // "FuncCall:myschema.f" and matches only if listed under that name.
        QStringList names = namesOf(f.value(QLatin1String("funcname")));
        if (names.size() == 2 && names.first() == QLatin1String("pg_catalog"))
            names.removeFirst();
        const QString name = names.join(QLatin1Char('.')).toLower();
        detail(name);
        // round(x, 2) records both "FuncCall:round" and "FuncCall:round(places)", while round(x)
        // records only the first.
        if ((name == QLatin1String("round") || name == QLatin1String("trunc")) &&
            f.value(QLatin1String("args")).toArray().size() > 1)
            detail(name + QStringLiteral("(places)"));
        static const QList<std::pair<const char*, const char*>> flags = {
            {"agg_star", "*"},          {"agg_distinct", "DISTINCT"},        {"agg_filter", "FILTER"},
            {"over", "OVER"},           {"agg_order", "ORDER BY"},           {"agg_within_group", "WITHIN GROUP"},
            {"func_variadic", "VARIADIC"},
        };
        // Flags are in upper case and call names are lowered, so a call named filter gives
        // "FuncCall:filter", never the FILTER flag.
        for (const auto& [field, name] : flags)
            if (has(field))
                detail(QLatin1String(name));
    } else if (kind == QLatin1String("A_Expr")) {
        const QString k = text("kind");
        // An operator is recorded by its name, "A_Expr:=", while other kinds are recorded by the
        // kind. OPERATOR(pg_catalog.=) records "A_Expr:pg_catalog.=", which is not listed.
        detail(k == QLatin1String("AEXPR_OP") ? namesOf(f.value(QLatin1String("name"))).join(QLatin1Char('.')) : k);
        // LIKE ... ESCAPE: the grammar calls like_escape on the pattern.
        const Node r = nodeOf(f.value(QLatin1String("rexpr")));
        // The grammar writes "a LIKE b ESCAPE c" with rexpr as like_escape(b, c).
        if ((k == QLatin1String("AEXPR_LIKE") || k == QLatin1String("AEXPR_ILIKE")) && r.kind == QLatin1String("FuncCall") &&
            namesOf(r.fields.value(QLatin1String("funcname"))).constLast() == QLatin1String("like_escape")) {
            detail(QStringLiteral("ESCAPE"));
            walk(f.value(QLatin1String("lexpr")), out);
            walk(r.fields.value(QLatin1String("args")), out);
            // Returning skips fields(f), so the like_escape call never records
            // "FuncCall:like_escape" and the pattern's parts are walked only once, through the
            // call's args.
            return;
        }
    } else if (kind == QLatin1String("TypeCast")) {
        const QJsonObject type = f.value(QLatin1String("typeName")).toObject();
        const QStringList names = namesOf(type.value(QLatin1String("names")));
        // A name alone or pg_catalog.name gives the bare name, so both int4 and pg_catalog.int4
        // record "TypeCast:int4". Other schemas stay joined. Array bounds add "[]", and type
        // modifiers add nothing.
        const QString resolved = serverTypeName(names);
        detail((resolved.isEmpty() ? names.join(QLatin1Char('.')) : resolved) +
               (type.contains(QLatin1String("arrayBounds")) ? QStringLiteral("[]") : QString()));
    } else if (kind == QLatin1String("A_Const")) {
        for (const char* value : {"ival", "fval", "sval", "boolval", "bsval"})
            if (has(value))
                detail(QLatin1String(value));
        // A NULL literal carries no value field, only isnull, so it records "A_Const:null" alone.
        if (f.value(QLatin1String("isnull")).toBool())
            detail(QStringLiteral("null"));
    } else if (kind == QLatin1String("ColumnRef")) {
        const QJsonArray names = f.value(QLatin1String("fields")).toArray();
        // "*" records "ColumnRef:*", "t.*" records "ColumnRef:t.*", and "t.c" records
        // "ColumnRef:qualified". A bare column records only its kind.
        const bool star = !names.isEmpty() && nodeOf(names.last()).kind == QLatin1String("A_Star");
        if (star)
            detail(names.size() == 1 ? QStringLiteral("*") : QStringLiteral("t.*"));
        else if (names.size() > 1)
            detail(QStringLiteral("qualified"));
    } else if (kind == QLatin1String("JoinExpr")) {
        detail(text("jointype"));
        static const QList<std::pair<const char*, const char*>> flags = {
            {"isNatural", "natural"}, {"usingClause", "using"}, {"quals", "on"},
            {"alias", "alias"},       {"join_using_alias", "using alias"},
        };
        for (const auto& [field, name] : flags)
            if (has(field))
                detail(QLatin1String(name));
    } else if (kind == QLatin1String("WindowDef")) {
        // The frame's options as the grammar sets them (FRAMEOPTION_*).
        const int options = f.value(QLatin1String("frameOptions")).toInt();
        // 0x1 marks a frame written out. A default frame also carries 0x2, so without this check
        // every window would record "range".
        const bool written = options & 0x1;
        static const QList<std::pair<const char*, const char*>> parts = {
            {"partitionClause", "partition"}, {"orderClause", "order"}, {"name", "named"}, {"refname", "named"},
            {"startOffset", "offset"},        {"endOffset", "offset"},
        };
        for (const auto& [field, name] : parts)
            if (has(field))
                detail(QLatin1String(name));
        if (written && (options & 0x2))
            detail(QStringLiteral("range"));
        if (options & 0x4)
            detail(QStringLiteral("rows"));
        if (options & 0x8)
            detail(QStringLiteral("groups"));
        // Any of the three exclusion bits records the same single "exclude" form.
        if (options & (0x8000 | 0x10000 | 0x20000))
            detail(QStringLiteral("exclude"));
    } else if (kind == QLatin1String("SortBy")) {
        // The defaults are either absent or named *_DEFAULT. Both are skipped, so only a written
        // direction or nulls order is recorded.
        if (const QString dir = text("sortby_dir"); !dir.isEmpty() && dir != QLatin1String("SORTBY_DEFAULT"))
            detail(dir);
        if (const QString nulls = text("sortby_nulls"); !nulls.isEmpty() && nulls != QLatin1String("SORTBY_NULLS_DEFAULT"))
            detail(nulls);
    } else if (kind == QLatin1String("CommonTableExpr")) {
        if (const QString m = text("ctematerialized"); !m.isEmpty() && m != QLatin1String("CTEMaterializeDefault"))
            detail(m);
        // With both clauses present only SEARCH is recorded. Neither form is listed, so either one
        // is refused.
        if (has("search_clause") || has("cycle_clause"))
            detail(has("search_clause") ? QStringLiteral("SEARCH") : QStringLiteral("CYCLE"));
    } else if (kind == QLatin1String("WithClause")) {
        if (f.value(QLatin1String("recursive")).toBool())
            detail(QStringLiteral("recursive"));
    } else if (kind == QLatin1String("RangeSubselect")) {
        if (f.value(QLatin1String("lateral")).toBool())
            detail(QStringLiteral("lateral"));
    } else if (kind == QLatin1String("CaseExpr")) {
        if (has("arg"))
            detail(QStringLiteral("operand"));
    } else {
        // The kinds told apart by one enumeration of the grammar's.
        static const QHash<QString, QString> told = {
            {QStringLiteral("BoolExpr"), QStringLiteral("boolop")},
            {QStringLiteral("NullTest"), QStringLiteral("nulltesttype")},
            {QStringLiteral("BooleanTest"), QStringLiteral("booltesttype")},
            {QStringLiteral("MinMaxExpr"), QStringLiteral("op")},
            {QStringLiteral("SubLink"), QStringLiteral("subLinkType")},
            {QStringLiteral("SQLValueFunction"), QStringLiteral("op")},
        };
        // The kinds named here record their enumeration's value, for example "BoolExpr:AND_EXPR".
        // Any other kind, such as ResTarget or RangeVar, records its kind alone.
        if (const QString field = told.value(kind); !field.isEmpty())
            detail(f.value(field).toString());
    }
    fields(f, out);
}

}  // namespace

QStringList takenForms(Grammar grammar) { return forms(grammar); }

bool takesForm(Grammar grammar, const QString& form)
{
    const QSet<QString>& taken = formSet(grammar);
    if (taken.contains(form))
        return true;
    const qsizetype colon = form.indexOf(QLatin1Char(':'));
    // A form with no exact entry falls back to its kind's "(any)" entry. On SQLite,
    // "TypeCast:real" matches "TypeCast:(any)", while on the server it does not match. A bare kind
    // with no colon has only the exact test.
    return colon > 0 && taken.contains(form.left(colon) + QStringLiteral(":(any)"));
}

QSet<QString> formsOf(const QJsonValue& tree)
{
    QSet<QString> out;
    // Forms are collected into a set, so a duplicate in the tree adds nothing, and the order is
    // lost.
    walk(tree, &out);
    return out;
}

QJsonDocument grammarTree(const QByteArray& text, QString* error)
{
    QJsonDocument tree;
    // On a parse error the document stays null, and the error holds pg_query's message.
    PgQueryParseResult parsed = pg_query_parse(text.constData());
    if (parsed.error) {
        *error = QString::fromUtf8(parsed.error->message);
    } else {
        QJsonParseError json;
        // QByteArray copies the parse tree's text, so the JSON stays readable after the result is
        // freed below.
        tree = QJsonDocument::fromJson(QByteArray(parsed.parse_tree), &json);
        // Qt's reader stops at a nesting far deeper than any report's.
        if (json.error != QJsonParseError::NoError)
            *error = QStringLiteral("the query nests too deeply");
    }
    // Freed on both paths, after the message or the tree has been copied out.
    pg_query_free_parse_result(parsed);
    return tree;
}

QSet<QString> formsOfText(const QString& sql, Grammar grammar, QString* error)
{
    Tokens tokens;
    int values = 0;
    Refusal why;
    QString failure;
    QJsonDocument tree;
    // The first failure wins: grammarText's refusal (or a general message when it gives no
    // reason), then the tokens' error, then the parse. The value count is not used here.
    if (!grammarText(sql, grammar, &tokens, &values, &why))
        failure = why.value.isEmpty() ? QStringLiteral("the text could not be read") : why.value;
    else if (!tokens.error.isEmpty())
        failure = tokens.error;
    else
        tree = grammarTree(tokens.text, &failure);
    // The error pointer may be null when a caller needs only the set.
    if (error)
        *error = failure;
    // Failure yields an empty set, so a caller must read the error to tell a failure from a query
    // that holds no forms.
    return failure.isEmpty() ? formsOf(tree.object()) : QSet<QString>();
}

}  // namespace Reports::tree
