#include "reportguard/judge/ReportTreeJudge.h"

#include <QJsonArray>

#include <algorithm>

#include "reportguard/ReportLimits.h"
#include "reportguard/text/ReportQueryCheck.h"

namespace Reports::tree {

// Each expression measured: nesting, size and growth within bounds.

// One expression: measured, and bounded on its own and in the query's total.
bool Judge::measured(const QJsonValue& v, const Scope& scope, int depth, Measure* m)
{
    if (!expr(v, scope, depth, m))
        return false;
    if (m->size > kMaxExpressionSize)
        return fail(Reason::ExpressionSize, QString::number(kMaxExpressionSize));
    if (m->growth > kMaxValueGrowth)
        return fail(Reason::Growth, QString::number(kMaxValueGrowth));
    return counted(*m, 1);
}

bool Judge::measuredList(const QJsonValue& list, const Scope& scope, int depth)
{
    for (const QJsonValue& e : list.toArray()) {
        Measure m;
        if (!measured(e, scope, depth, &m))
            return false;
    }
    return true;
}

// One more table read: within the bounds of its FROM and of the query.
bool Judge::countTables(int* inFrom, int tables)
{
    ++*inFrom;
    addNodes(kTableNodes);
    m_tables += int(std::min(tables * m_copies, double(kMaxTables + 1)));
    if (*inFrom > kMaxFromTables)
        return fail(Reason::FromTables, QString::number(kMaxFromTables));
    if (m_tables > kMaxTables)
        return fail(Reason::AllTables, QString::number(kMaxTables));
    return true;
}

// What the server prints of a plan, bounded by arithmetic, not by knowing
// where it prints what: EXPLAIN (VERBOSE) and the executor carry a level's
// expressions at every node of its plan (each output column, key and
// condition; a WindowAgg and its Sort pass up every column below them), and
// with each level planned as written no expression crosses levels. So a
// level counts its expressions in the bytes they may be printed in, times a
// crude upper count of its nodes, and the levels add up.

double Judge::printedBytes(const Node& n)
{
    const QJsonObject& f = n.fields;
    double bytes = kNodeBytes;
    if (n.kind == QLatin1String("A_Const")) {
        // A quoted text with its worst escaping: JSON writes a control
        // character as six bytes, a quote or backslash as two (a backslash
        // doubled first), and the deparser doubles a single quote.
        for (const char c : constantText(f).toUtf8())
            bytes += (c >= 0 && c < 0x20) ? 6 : c == '"' || c == '\\' ? 4 : c == '\'' ? 2 : 1;
        for (const char* number : {"ival", "fval"})
            if (f.contains(QLatin1String(number)))
                bytes += f.value(QLatin1String(number)).toObject().value(QLatin1String(number)).toVariant().toString().size();
    } else if (n.kind == QLatin1String("ColumnRef")) {
        bytes += kQualifierBytes;
        for (const QString& name : namesOf(f.value(QLatin1String("fields"))))
            bytes += name.toUtf8().size() + 2;
    } else if (n.kind == QLatin1String("FuncCall")) {
        for (const QString& name : namesOf(f.value(QLatin1String("funcname"))))
            bytes += name.toUtf8().size();
    } else if (n.kind == QLatin1String("TypeCast")) {
        for (const QString& name : namesOf(f.value(QLatin1String("typeName")).toObject().value(QLatin1String("names"))))
            bytes += name.toUtf8().size();
    }
    return bytes;
}

void Judge::placeBytes(const QJsonValue& item, const QList<Column>& outputs)
{
    const Node n = nodeOf(item);
    const QJsonObject ival = n.fields.value(QLatin1String("ival")).toObject();
    const int place = ival.value(QLatin1String("ival")).toInt();
    if (n.kind == QLatin1String("A_Const") && place >= 1 && place <= outputs.size())
        addBytes(outputs.at(place - 1).bytes);
}

bool Judge::openLevel()
{
    m_levels.append(Level());
    m_levels.last().joined = m_joinNext;
    m_joinNext = false;
    return true;
}

bool Judge::closeLevel()
{
    Level level = m_levels.takeLast();
    // A window that names a named window carries that window's key again.
    for (auto it = level.windowReads.begin(); it != level.windowReads.end(); ++it)
        level.bytes += it.value() * level.windowBytes.value(it.key());
    if (level.joined && !m_levels.isEmpty()) {
        m_levels.last().bytes += level.bytes;
        m_levels.last().nodes += level.nodes;
        return true;
    }
    m_printed += level.bytes * level.nodes;
    return m_printed <= kMaxPrintedBytes ||
           fail(Reason::Printed, QString::number(qRound(kMaxPrintedBytes / (1024 * 1024))));
}

// src/backend/optimizer/prep/prepjointree.c is_simple_subquery: the levels
// the statement sent wraps the query in are kept apart (OFFSET, a window),
// each naming every column of the query.
bool Judge::sentLevels(const QList<Column>& columns)
{
    double names = 0;
    for (const Column& c : columns)
        names += c.name.toUtf8().size() + kQualifierBytes + kNodeBytes;
    for (int i = 0; i < 4; ++i) {
        openLevel();
        addNodes(kLevelNodes);
        addBytes(names + 16 * kNodeBytes);
        if (!closeLevel())
            return false;
    }
    return true;
}

}  // namespace Reports::tree
