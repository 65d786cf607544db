#include "reportguard/judge/ReportTreeJudge.h"

#include <pg_query.h>

#include "reportguard/judge/ReportTree.h"
#include "reportguard/judge/ReportTreeWrite.h"

namespace Reports::tree {

QString serverTypeName(const QStringList& names)
{
    if (names.size() == 1)
        return names.first();
    if (names.size() == 2 && names.first() == QLatin1String("pg_catalog"))
        return names.last();
    return {};
}

PgQuery__Node* stringNode(Arena& a, const char* s)
{
    PgQuery__String str = PG_QUERY__STRING__INIT;
    str.sval = a.text(s);
    PgQuery__Node n = PG_QUERY__NODE__INIT;
    n.node_case = PG_QUERY__NODE__NODE_STRING;
    n.string = a.make(str);
    return a.make(n);
}

namespace {

// A type by its schema and name.
PgQuery__TypeName* typeNamed(Arena& a, const char* schema, const char* name)
{
    PgQuery__TypeName t = PG_QUERY__TYPE_NAME__INIT;
    t.n_names = 2;
    t.names = a.list({stringNode(a, schema), stringNode(a, name)});
    t.typemod = -1;
    t.location = -1;
    return a.make(t);
}

QStringList namesOf(const PgQuery__TypeName* t)
{
    QStringList names;
    for (size_t i = 0; i < t->n_names; ++i) {
        const PgQuery__Node* n = t->names[i];
        names << (n->node_case == PG_QUERY__NODE__NODE_STRING ? QString::fromUtf8(n->string->sval) : QString());
    }
    return names;
}

// A cast to numeric without places of its own.
bool isOpenNumeric(const PgQuery__TypeCast* c)
{
    const PgQuery__TypeName* t = c->type_name;
    return t && t->n_typmods == 0 && t->n_array_bounds == 0 && !t->setof && !t->pct_type &&
           serverTypeName(namesOf(t)) == QLatin1String("numeric");
}

// x::numeric made x::pg_temp.quillet_number::numeric: the domain refuses a
// value of more places as it is made (the server makes a number of any
// length of a text) and keeps its own places, as the plain cast gives it.
// The value is written and evaluated once, and the column keeps the name
// the server gives the plain cast (the argument's, else "numeric").
void bound(Arena& a, PgQuery__Node* n)
{
    PgQuery__TypeCast* cast = n->type_cast;
    PgQuery__TypeCast inner = PG_QUERY__TYPE_CAST__INIT;
    inner.arg = cast->arg;
    inner.type_name = typeNamed(a, "pg_temp", kNumberDomain);
    inner.location = -1;
    PgQuery__Node innerNode = PG_QUERY__NODE__INIT;
    innerNode.node_case = PG_QUERY__NODE__NODE_TYPE_CAST;
    innerNode.type_cast = a.make(inner);
    cast->arg = a.make(innerNode);
    cast->type_name = typeNamed(a, "pg_catalog", "numeric");
}

}  // namespace

bool boundedNumbers(const QString& text, QString* out, QString* error)
{
    const QByteArray input = text.toUtf8();
    PgQueryProtobufParseResult parsed = pg_query_parse_protobuf(input.constData());
    if (parsed.error) {
        *error = QString::fromUtf8(parsed.error->message);
        pg_query_free_protobuf_parse_result(parsed);
        return false;
    }
    Arena arena;
    PgQuery__ParseResult* tree = pg_query__parse_result__unpack(
        &arena.allocator, parsed.parse_tree.len, reinterpret_cast<const uint8_t*>(parsed.parse_tree.data));
    pg_query_free_protobuf_parse_result(parsed);
    if (!tree) {
        *error = QStringLiteral("the query's tree could not be read");
        return false;
    }
    // A cast is bounded after its argument, and what the bound adds is not
    // visited again.
    eachNodeBelow(&tree->base, [&](PgQuery__Node* n) {
        if (n->node_case == PG_QUERY__NODE__NODE_TYPE_CAST && n->type_cast && n->type_cast->arg &&
            isOpenNumeric(n->type_cast))
            bound(arena, n);
    });
    // The text sent is the one planned: its levels fenced as well.
    fenceLevels(arena, tree);
    return writtenText(arena, tree, input, out, error);
}

}  // namespace Reports::tree
