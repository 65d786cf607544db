#include "reportguard/judge/ReportTreeWrite.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <pg_query.h>

#include <algorithm>

#include "reportguard/ReportRefusal.h"
#include "reportguard/judge/ReportTreeJudge.h"

namespace Reports::tree {

namespace {

// An operand the grammar binds apart from what holds it unless bracketed:
// a comparison, condition or test, a comparison with a subquery, COLLATE,
// and the calls written in the grammar's own words (a AT TIME ZONE b).
bool binds(const PgQuery__Node* n)
{
    switch (n->node_case) {
    case PG_QUERY__NODE__NODE_A_EXPR:
    case PG_QUERY__NODE__NODE_BOOL_EXPR:
    case PG_QUERY__NODE__NODE_NULL_TEST:
    case PG_QUERY__NODE__NODE_BOOLEAN_TEST:
    case PG_QUERY__NODE__NODE_COLLATE_CLAUSE:
    case PG_QUERY__NODE__NODE_XML_EXPR:
        return true;
    case PG_QUERY__NODE__NODE_SUB_LINK:
        return n->sub_link->testexpr != nullptr;
    case PG_QUERY__NODE__NODE_FUNC_CALL:
        return n->func_call->funcformat == PG_QUERY__COERCION_FORM__COERCE_SQL_SYNTAX;
    default:
        return false;
    }
}

QString lastName(PgQuery__Node** names, size_t count)
{
    if (count == 0 || names[count - 1]->node_case != PG_QUERY__NODE__NODE_STRING)
        return {};
    return QString::fromUtf8(names[count - 1]->string->sval);
}

// The places of a node whose operand the writer may leave bare: an
// operator's, an IN's, LIKE's or BETWEEN's, a test's, a cast's, COLLATE's,
// a subquery comparison's left side, and the arguments of a call written in
// the grammar's own words (or the escape a LIKE writes as a call). An IN's
// list and a call's own brackets stand apart already. A field or subscript
// taken of a value needs brackets about any value but a column.
template <class Each>
void operandPlaces(PgQuery__Node* n, Each&& each)
{
    switch (n->node_case) {
    case PG_QUERY__NODE__NODE_A_EXPR: {
        PgQuery__AExpr* e = n->a_expr;
        if (e->kind == PG_QUERY__A__EXPR__KIND__AEXPR_NULLIF)
            return;
        each(&e->lexpr, false);
        switch (e->kind) {
        case PG_QUERY__A__EXPR__KIND__AEXPR_OP:
        case PG_QUERY__A__EXPR__KIND__AEXPR_DISTINCT:
        case PG_QUERY__A__EXPR__KIND__AEXPR_NOT_DISTINCT:
        case PG_QUERY__A__EXPR__KIND__AEXPR_LIKE:
        case PG_QUERY__A__EXPR__KIND__AEXPR_ILIKE:
        case PG_QUERY__A__EXPR__KIND__AEXPR_SIMILAR:
            each(&e->rexpr, false);
            break;
        case PG_QUERY__A__EXPR__KIND__AEXPR_BETWEEN:
        case PG_QUERY__A__EXPR__KIND__AEXPR_NOT_BETWEEN:
        case PG_QUERY__A__EXPR__KIND__AEXPR_BETWEEN_SYM:
        case PG_QUERY__A__EXPR__KIND__AEXPR_NOT_BETWEEN_SYM:
            if (e->rexpr && e->rexpr->node_case == PG_QUERY__NODE__NODE_LIST)
                for (size_t i = 0; i < e->rexpr->list->n_items; ++i)
                    each(&e->rexpr->list->items[i], false);
            break;
        default:
            break;
        }
        return;
    }
    case PG_QUERY__NODE__NODE_NULL_TEST:
        each(&n->null_test->arg, false);
        return;
    case PG_QUERY__NODE__NODE_BOOLEAN_TEST:
        each(&n->boolean_test->arg, false);
        return;
    case PG_QUERY__NODE__NODE_TYPE_CAST:
        each(&n->type_cast->arg, false);
        return;
    case PG_QUERY__NODE__NODE_COLLATE_CLAUSE:
        each(&n->collate_clause->arg, false);
        return;
    case PG_QUERY__NODE__NODE_SUB_LINK:
        each(&n->sub_link->testexpr, false);
        return;
    case PG_QUERY__NODE__NODE_A_INDIRECTION:
        each(&n->a_indirection->arg, true);
        return;
    case PG_QUERY__NODE__NODE_FUNC_CALL: {
        PgQuery__FuncCall* f = n->func_call;
        static const QStringList escapes = {QStringLiteral("like_escape"), QStringLiteral("similar_to_escape"),
                                            QStringLiteral("similar_escape")};
        if (f->funcformat == PG_QUERY__COERCION_FORM__COERCE_SQL_SYNTAX ||
            escapes.contains(lastName(f->funcname, f->n_funcname)))
            for (size_t i = 0; i < f->n_args; ++i)
                each(&f->args[i], false);
        return;
    }
    case PG_QUERY__NODE__NODE_XML_EXPR:
        for (size_t i = 0; i < n->xml_expr->n_args; ++i)
            each(&n->xml_expr->args[i], false);
        return;
    default:
        return;
    }
}

// The writer's text of one tree, whole or an operand taken out of it.
bool deparsed(PgQuery__ParseResult* tree, QByteArray* out, QString* error)
{
    const size_t size = pg_query__parse_result__get_packed_size(tree);
    QByteArray packed(qsizetype(size), Qt::Uninitialized);
    pg_query__parse_result__pack(tree, reinterpret_cast<uint8_t*>(packed.data()));
    PgQueryProtobuf protobuf;
    protobuf.len = size;
    protobuf.data = packed.data();
    PgQueryDeparseResult d = pg_query_deparse_protobuf(protobuf);
    const bool ok = !d.error;
    if (ok)
        *out = QByteArray(d.query);
    else
        *error = QString::fromUtf8(d.error->message);
    pg_query_free_deparse_result(d);
    return ok;
}

// Each operand that needs brackets is taken out of the tree and a column
// of a name of the writer's own stands in its place; the tree and each
// operand are written alone, and each stand-in's name is then replaced by
// its operand's text in brackets. Each name stands once, so the text is
// written in one pass over the pieces.
struct Brackets {
    QByteArray stem;  // a text the template does not hold, in any case
    std::vector<PgQuery__Node*> operands;
    std::vector<QByteArray> texts;

    QByteArray nameOf(size_t k) const { return stem + QByteArray::number(qulonglong(k)) + '_'; }

    PgQuery__Node* standIn(Arena& a, PgQuery__Node* operand)
    {
        operands.push_back(operand);
        PgQuery__ColumnRef c = PG_QUERY__COLUMN_REF__INIT;
        c.n_fields = 1;
        c.fields = a.list({stringNode(a, nameOf(operands.size() - 1).constData())});
        c.location = -1;
        PgQuery__Node n = PG_QUERY__NODE__INIT;
        n.node_case = PG_QUERY__NODE__NODE_COLUMN_REF;
        n.column_ref = a.make(c);
        return a.make(n);
    }

    // `text` with each stand-in replaced; false where one stands twice or
    // not at all (the writer is not trusted to keep them).
    bool expand(const QByteArray& text, QByteArray* out, std::vector<bool>& used) const
    {
        qsizetype from = 0;
        for (qsizetype at = text.indexOf(stem); at >= 0; at = text.indexOf(stem, from)) {
            out->append(text.constData() + from, at - from);
            qsizetype end = at + stem.size();
            while (end < text.size() && text.at(end) >= '0' && text.at(end) <= '9')
                ++end;
            bool number = false;
            const qulonglong k = text.mid(at + stem.size(), end - at - stem.size()).toULongLong(&number);
            if (!number || end >= text.size() || text.at(end) != '_' || k >= texts.size() || used[k])
                return false;
            used[k] = true;
            out->append('(');
            if (!expand(texts[k], out, used))
                return false;
            out->append(')');
            from = end + 1;
        }
        out->append(text.constData() + from, text.size() - from);
        return true;
    }
};

}  // namespace

bool writtenText(Arena& a, PgQuery__ParseResult* tree, const QByteArray& source, QString* out, QString* error)
{
    Brackets b;
    b.stem = "quillet_operand";
    const QByteArray lower = source.toLower();
    while (lower.contains(b.stem))
        b.stem += 'x';
    b.stem += '_';
    // Each node after the nodes below it: an operand taken out has had its
    // own operands taken out already.
    eachNodeBelow(&tree->base, [&](PgQuery__Node* n) {
        operandPlaces(n, [&](PgQuery__Node** place, bool anyValue) {
            if (*place && (anyValue ? (*place)->node_case != PG_QUERY__NODE__NODE_COLUMN_REF : binds(*place)))
                *place = b.standIn(a, *place);
        });
    });
    QByteArray whole;
    if (!deparsed(tree, &whole, error))
        return false;
    if (!b.operands.empty()) {
        // Each operand written as the one column of a SELECT of its own.
        const char* shell = "SELECT 1";
        PgQueryProtobufParseResult parsed = pg_query_parse_protobuf(shell);
        PgQuery__ParseResult* select =
            parsed.error ? nullptr
                         : pg_query__parse_result__unpack(&a.allocator, parsed.parse_tree.len,
                                                          reinterpret_cast<const uint8_t*>(parsed.parse_tree.data));
        pg_query_free_protobuf_parse_result(parsed);
        if (!select) {
            *error = QStringLiteral("the query's tree could not be read");
            return false;
        }
        PgQuery__ResTarget* column = select->stmts[0]->stmt->select_stmt->target_list[0]->res_target;
        const QByteArray prefix = "SELECT ";
        for (PgQuery__Node* operand : b.operands) {
            column->val = operand;
            QByteArray text;
            if (!deparsed(select, &text, error))
                return false;
            if (!text.startsWith(prefix)) {
                *error = QStringLiteral("the query's tree could not be written");
                return false;
            }
            b.texts.push_back(text.mid(prefix.size()));
        }
    }
    QByteArray written;
    std::vector<bool> used(b.texts.size(), false);
    if (!b.expand(whole, &written, used) || std::find(used.begin(), used.end(), false) != used.end()) {
        *error = QStringLiteral("the query's tree could not be written");
        return false;
    }
    *out = QString::fromUtf8(written);
    return true;
}

namespace {

// OFFSET 0 on a SELECT with no LIMIT or OFFSET of its own.
void fenced(Arena& a, PgQuery__Node* n)
{
    if (!n || n->node_case != PG_QUERY__NODE__NODE_SELECT_STMT)
        return;
    PgQuery__SelectStmt* s = n->select_stmt;
    if (s->limit_count || s->limit_offset)
        return;
    PgQuery__Integer zero = PG_QUERY__INTEGER__INIT;
    PgQuery__AConst c = PG_QUERY__A__CONST__INIT;
    c.val_case = PG_QUERY__A__CONST__VAL_IVAL;
    c.ival = a.make(zero);
    c.location = -1;
    PgQuery__Node offset = PG_QUERY__NODE__INIT;
    offset.node_case = PG_QUERY__NODE__NODE_A_CONST;
    offset.a_const = a.make(c);
    s->limit_offset = a.make(offset);
    s->limit_option = PG_QUERY__LIMIT_OPTION__LIMIT_OPTION_COUNT;
}

}  // namespace

// src/backend/optimizer/prep/prepjointree.c: is_simple_subquery and
// is_simple_union_all keep a level with a LIMIT or OFFSET where it stands;
// optimizer/path/allpaths.c subquery_is_pushdown_safe pushes no condition
// into it; optimizer/plan/subselect.c inline_cte leaves a MATERIALIZED
// part as its own plan. The arms of a set operation (its larg and rarg) are
// the operation itself, fenced once as a whole.
void fenceLevels(Arena& a, PgQuery__ParseResult* tree)
{
    eachNodeBelow(&tree->base, [&](PgQuery__Node* n) {
        switch (n->node_case) {
        case PG_QUERY__NODE__NODE_RANGE_SUBSELECT:
            fenced(a, n->range_subselect->subquery);
            break;
        case PG_QUERY__NODE__NODE_SELECT_STMT:
            if (n->select_stmt->op != PG_QUERY__SET_OPERATION__SETOP_NONE)
                fenced(a, n);
            break;
        case PG_QUERY__NODE__NODE_COMMON_TABLE_EXPR:
            n->common_table_expr->ctematerialized = PG_QUERY__CTEMATERIALIZE__CTEMaterializeAlways;
            break;
        default:
            break;
        }
    });
}

namespace {

QStringList typeNames(const QJsonObject& typeName)
{
    QStringList names;
    for (const QJsonValue& n : typeName.value(QLatin1String("names")).toArray())
        names << n.toObject().value(QLatin1String("String")).toObject().value(QLatin1String("sval")).toString();
    return names;
}

// A type named without places, array bounds or %TYPE.
bool plainType(const QJsonObject& typeName)
{
    for (const char* key : {"typmods", "arrayBounds", "setof", "pct_type"})
        if (typeName.contains(QLatin1String(key)))
            return false;
    return true;
}

bool placeInText(const QString& key)
{
    return key == QLatin1String("location") || key == QLatin1String("stmt_location") ||
           key == QLatin1String("stmt_len");
}

// The argument of a cast to numeric without places of its own: in the
// template any spelling of it, in the text sent only the bound's own
// (x::pg_temp.quillet_number::pg_catalog.numeric). Undefined for any other
// node.
QJsonValue boundArgument(const QJsonObject& node, bool sent)
{
    if (node.size() != 1 || !node.contains(QLatin1String("TypeCast")))
        return QJsonValue::Undefined;
    const QJsonObject cast = node.value(QLatin1String("TypeCast")).toObject();
    const QJsonObject type = cast.value(QLatin1String("typeName")).toObject();
    if (!plainType(type))
        return QJsonValue::Undefined;
    if (!sent)
        return serverTypeName(typeNames(type)) == QLatin1String("numeric") ? cast.value(QLatin1String("arg"))
                                                                           : QJsonValue::Undefined;
    const QJsonObject arg = cast.value(QLatin1String("arg")).toObject();
    const QJsonObject inner = arg.value(QLatin1String("TypeCast")).toObject();
    const QJsonObject innerType = inner.value(QLatin1String("typeName")).toObject();
    const bool bound = typeNames(type) == QStringList{QStringLiteral("pg_catalog"), QStringLiteral("numeric")} &&
                       arg.size() == 1 && !inner.isEmpty() && plainType(innerType) &&
                       typeNames(innerType) == QStringList{QStringLiteral("pg_temp"), QString::fromLatin1(kNumberDomain)};
    return bound ? inner.value(QLatin1String("arg")) : QJsonValue::Undefined;
}

// Whether two trees are alike: the same nodes, where each stands in its
// text aside, each cast to numeric without places of the template matched
// to the bound's cast over the same argument.
bool alike(const QJsonValue& judged, const QJsonValue& sent)
{
    if (judged.type() != sent.type())
        return false;
    if (judged.isArray()) {
        const QJsonArray j = judged.toArray();
        const QJsonArray s = sent.toArray();
        if (j.size() != s.size())
            return false;
        for (qsizetype i = 0; i < j.size(); ++i)
            if (!alike(j.at(i), s.at(i)))
                return false;
        return true;
    }
    if (!judged.isObject())
        return judged == sent;
    const QJsonObject j = judged.toObject();
    const QJsonObject s = sent.toObject();
    const QJsonValue judgedBound = boundArgument(j, false);
    const QJsonValue sentBound = boundArgument(s, true);
    if (!judgedBound.isUndefined() || !sentBound.isUndefined())
        return !judgedBound.isUndefined() && !sentBound.isUndefined() && alike(judgedBound, sentBound);
    qsizetype keys = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (placeInText(it.key()))
            continue;
        ++keys;
        const auto other = s.constFind(it.key());
        if (other == s.constEnd() || !alike(it.value(), other.value()))
            return false;
    }
    for (auto it = s.begin(); it != s.end(); ++it)
        keys -= placeInText(it.key()) ? 0 : 1;
    return keys == 0;
}

// A SELECT of the judged tree as fenceLevels writes it.
QJsonValue withOffset(const QJsonValue& select)
{
    QJsonObject s = select.toObject();
    if (s.contains(QLatin1String("limitCount")) || s.contains(QLatin1String("limitOffset")))
        return s;
    s.insert(QLatin1String("limitOffset"), QJsonObject{{QStringLiteral("A_Const"),
                                                        QJsonObject{{QStringLiteral("ival"), QJsonObject()}}}});
    s.insert(QLatin1String("limitOption"), QStringLiteral("LIMIT_OPTION_COUNT"));
    return s;
}

// The judged tree with every level fenced as fenceLevels fences the text
// sent: what the text sent must read back to, fence for fence.
QJsonValue fencedTree(const QJsonValue& v)
{
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue& e : v.toArray())
            out << fencedTree(e);
        return out;
    }
    if (!v.isObject())
        return v;
    QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        it.value() = fencedTree(it.value());
    const auto at = [&o](const char* key) { return o.value(QLatin1String(key)).toObject(); };
    if (QJsonObject s = at("SelectStmt");
        !s.isEmpty() && s.value(QLatin1String("op")).toString() != QLatin1String("SETOP_NONE"))
        o.insert(QLatin1String("SelectStmt"), withOffset(s));
    if (QJsonObject r = at("RangeSubselect"); !r.isEmpty()) {
        QJsonObject sub = r.value(QLatin1String("subquery")).toObject();
        if (sub.contains(QLatin1String("SelectStmt"))) {
            sub.insert(QLatin1String("SelectStmt"), withOffset(sub.value(QLatin1String("SelectStmt"))));
            r.insert(QLatin1String("subquery"), sub);
            o.insert(QLatin1String("RangeSubselect"), r);
        }
    }
    if (QJsonObject c = at("CommonTableExpr"); !c.isEmpty()) {
        c.insert(QLatin1String("ctematerialized"), QStringLiteral("CTEMaterializeAlways"));
        o.insert(QLatin1String("CommonTableExpr"), c);
    }
    return o;
}

}  // namespace

bool readsAsJudged(const QJsonDocument& judged, const QString& sent)
{
    const QByteArray text = sent.toUtf8();
    PgQueryParseResult parsed = pg_query_parse(text.constData());
    bool same = false;
    if (!parsed.error) {
        QJsonParseError json;
        const QJsonDocument read = QJsonDocument::fromJson(QByteArray(parsed.parse_tree), &json);
        same = json.error == QJsonParseError::NoError && alike(fencedTree(judged.object()), read.object());
    }
    pg_query_free_parse_result(parsed);
    return same;
}

}  // namespace Reports::tree
