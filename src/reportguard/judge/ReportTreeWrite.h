#pragma once
// A judged template's tree written back as the text the server is sent, and
// the check that the server reads that text as the tree that was judged.
// The parser library's writer leaves out brackets the grammar needs (it
// writes "(a < b) IN (c)" as "a < b IN (c)", which the server reads as
// "a < (b IN (c))"): the writer here puts each operand that needs them in
// brackets, and whatever it still gets wrong is found by reading the text
// back and refused, never sent.

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <pg_query/pg_query.pb-c.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace Reports::tree {

// The tree's nodes, those the unpacking makes and those made by a rewrite,
// live as long as the rewrite and go together.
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

PgQuery__Node* stringNode(Arena& a, const char* s);

// Calls `visit` on every node below `m`, each after the nodes below it.
template <class Visit>
void eachNodeBelow(ProtobufCMessage* m, Visit&& visit)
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
                    eachNodeBelow(items[k], visit);
            continue;
        }
        if ((f.flags & PROTOBUF_C_FIELD_FLAG_ONEOF) && *reinterpret_cast<uint32_t*>(base + f.quantifier_offset) != f.id)
            continue;
        if (auto* sub = *reinterpret_cast<ProtobufCMessage**>(base + f.offset))
            eachNodeBelow(sub, visit);
    }
    if (d == &pg_query__node__descriptor)
        visit(reinterpret_cast<PgQuery__Node*>(m));
}

// The text of a parsed statement (of a text whose UTF-8 form is `source`),
// with the brackets the grammar needs. False with the writer's words.
bool writtenText(Arena& a, PgQuery__ParseResult* tree, const QByteArray& source, QString* out, QString* error);

// Every level of a parsed statement fenced as the server's own idiom for
// "plan this as written" has it: each derived table and each set operation
// (wherever it stands) OFFSET 0 unless it has a LIMIT or OFFSET of its own,
// each WITH part MATERIALIZED. The planner then pulls no level up into the
// one above and pushes no condition down into it, so no expression of one
// level is copied into another. A plain SELECT under EXISTS, IN or as a
// value keeps its form: the planner's semi-join of it copies nothing.
void fenceLevels(Arena& a, PgQuery__ParseResult* tree);

// Whether the server reads `sent` as the tree `judged` (the grammar's
// reading of the template): the same nodes, wherever they stand in either
// text, each cast to numeric without places of its own made through the
// reading's number domain as the bound makes it, and every level fenced as
// fenceLevels fences it (no fence missing, none elsewhere).
bool readsAsJudged(const QJsonDocument& judged, const QString& sent);

}  // namespace Reports::tree
