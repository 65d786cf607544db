#include "reportguard/ReportTreeJudge.h"

#include <pg_query.h>
#include <pg_query/pg_query.pb-c.h>

#include <cstring>
#include <memory>
#include <vector>

#include "reportguard/ReportTree.h"

namespace Reports::tree {

QString serverTypeName(const QStringList& names)
{
    if (names.size() == 1)
        return names.first();
    if (names.size() == 2 && names.first() == QLatin1String("pg_catalog"))
        return names.last();
    return {};
}

namespace {

// The tree's nodes, those the unpacking makes and those made here, live as
// long as the rewrite and go together.
struct Arena {
    std::vector<std::unique_ptr<char[]>> blocks;
    ProtobufCAllocator allocator{&Arena::take, &Arena::keep, this};

    static void* take(void* self, size_t bytes)
    {
        auto* arena = static_cast<Arena*>(self);
        arena->blocks.emplace_back(new char[bytes ? bytes : 1]);
        return arena->blocks.back().get();
    }
    static void keep(void*, void*) {}

    template <class T>
    T* make(const T& init)
    {
        T* made = static_cast<T*>(take(this, sizeof(T)));
        std::memcpy(static_cast<void*>(made), &init, sizeof(T));
        return made;
    }
    char* text(const char* s)
    {
        char* copy = static_cast<char*>(take(this, std::strlen(s) + 1));
        std::strcpy(copy, s);
        return copy;
    }
    PgQuery__Node** list(std::initializer_list<PgQuery__Node*> items)
    {
        auto** out = static_cast<PgQuery__Node**>(take(this, sizeof(PgQuery__Node*) * items.size()));
        std::copy(items.begin(), items.end(), out);
        return out;
    }
};

PgQuery__Node* stringNode(Arena& a, const char* s)
{
    PgQuery__String str = PG_QUERY__STRING__INIT;
    str.sval = a.text(s);
    PgQuery__Node n = PG_QUERY__NODE__INIT;
    n.node_case = PG_QUERY__NODE__NODE_STRING;
    n.string = a.make(str);
    return a.make(n);
}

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

// Every node below `m`, then `m` itself: a cast is bounded after its
// argument, and what the bound adds is not read again.
void boundAll(Arena& a, ProtobufCMessage* m)
{
    const ProtobufCMessageDescriptor* d = m->descriptor;
    auto* base = reinterpret_cast<char*>(m);
    for (unsigned i = 0; i < d->n_fields; ++i) {
        const ProtobufCFieldDescriptor& f = d->fields[i];
        if (f.type != PROTOBUF_C_TYPE_MESSAGE)
            continue;
        if (f.label == PROTOBUF_C_LABEL_REPEATED) {
            const size_t count = *reinterpret_cast<size_t*>(base + f.quantifier_offset);
            auto** items = *reinterpret_cast<ProtobufCMessage***>(base + f.offset);
            for (size_t k = 0; k < count; ++k)
                if (items[k])
                    boundAll(a, items[k]);
            continue;
        }
        if ((f.flags & PROTOBUF_C_FIELD_FLAG_ONEOF) && *reinterpret_cast<uint32_t*>(base + f.quantifier_offset) != f.id)
            continue;
        if (auto* sub = *reinterpret_cast<ProtobufCMessage**>(base + f.offset))
            boundAll(a, sub);
    }
    if (d == &pg_query__node__descriptor) {
        auto* n = reinterpret_cast<PgQuery__Node*>(m);
        if (n->node_case == PG_QUERY__NODE__NODE_TYPE_CAST && n->type_cast && n->type_cast->arg &&
            isOpenNumeric(n->type_cast))
            bound(a, n);
    }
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
    boundAll(arena, &tree->base);
    const size_t size = pg_query__parse_result__get_packed_size(tree);
    QByteArray packed(qsizetype(size), Qt::Uninitialized);
    pg_query__parse_result__pack(tree, reinterpret_cast<uint8_t*>(packed.data()));
    PgQueryProtobuf protobuf;
    protobuf.len = size;
    protobuf.data = packed.data();
    PgQueryDeparseResult deparsed = pg_query_deparse_protobuf(protobuf);
    const bool ok = !deparsed.error;
    if (ok)
        *out = QString::fromUtf8(deparsed.query);
    else
        *error = QString::fromUtf8(deparsed.error->message);
    pg_query_free_deparse_result(deparsed);
    return ok;
}

}  // namespace Reports::tree
