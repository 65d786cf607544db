// The template maker's SELECTs and the whole query.

#include "TemplateMaker.h"
#include "TemplateMakerParts.h"

namespace TemplateMaker {

QString Maker::query()
{
    // Now and then a tower made to come near the cap on its own (one in
    // 25 past the smallest sizes: a high draw is rare, as rapidcheck
    // scales its ranges by the size).
    if (*rc::gen::inRange(0, 100) % 25 == 7)
        return m_server ? betweenTowers() : namedOutsideTower();
    QStringList parts;
    if (chance(25)) {
        const int n = pick(1, 2);
        for (int i = 0; i < n; ++i) {
            const QString name = QStringLiteral("w%1").arg(i);
            Select part = select(pick(0, 2), nullptr);
            QString head = name;
            if (chance(30))
                head += columnList(&part.columns);
            parts << QStringLiteral("%1 AS (%2)").arg(head, part.sql);
            m_with << Source{name, part.columns, part.rows};
        }
    }
    Select top;
    if (chance(15)) {
        // A tower read whole: every copy it makes is the reading's.
        const Select t = tower();
        const QString x = alias("x");
        top.sql = QStringLiteral("SELECT %1.%2 FROM (%3) %1").arg(x, written(t.columns.first().name), t.sql);
    } else {
        top = select(pick(0, 3), nullptr);
    }
    return parts.isEmpty() ? top.sql : QStringLiteral("WITH %1 %2").arg(parts.join(QStringLiteral(", ")), top.sql);
}

// A SELECT whose columns are of `kinds` when given, perhaps with a set
// operation's second arm.
Select Maker::select(int depth, const Scope* outer, const QList<Kind>& kinds)
{
    Select first = selectCore(depth, outer, kinds);
    if (depth <= 0 || !chance(15))
        return first;
    QList<Kind> armKinds;
    for (const Column& c : first.columns)
        armKinds << c.kind;
    const Select second = selectCore(depth - 1, outer, armKinds);
    const QString op = oneOf(QStringList{QStringLiteral("UNION"), QStringLiteral("UNION ALL"), QStringLiteral("INTERSECT"),
                                         QStringLiteral("EXCEPT")});
    Select out{QStringLiteral("%1 %2 %3").arg(first.sql, op, second.sql), first.columns, first.rows + second.rows};
    for (int i = 0; i < out.columns.size() && i < second.columns.size(); ++i)
        out.columns[i].weight = std::max(out.columns[i].weight, second.columns.at(i).weight);
    return out;
}

Select Maker::selectCore(int depth, const Scope* outer, const QList<Kind>& kinds)
{
    Scope scope;
    scope.outer = outer;
    int rows = 1;
    const QString from = fromClause(depth, &scope, &rows);
    int form = pick(0, 9);  // 0-5 plain, 6-7 one row of aggregates, 8-9 grouped
    const int count = kinds.isEmpty() ? pick(1, 4) : int(kinds.size());
    const auto kindAt = [&](int i) {
        if (!kinds.isEmpty())
            return kinds.at(i);
        const int k = pick(0, 9);
        return k < 6 ? Kind::Number : k < 9 ? Kind::Text : Kind::Truth;
    };
    QStringList targets;
    QList<Column> columns;
    QStringList groupBy;
    const auto add = [&](const Expr& e, bool mayBeUnnamed) {
        const Expr placed = place(e);
        if (mayBeUnnamed && nameable(placed) && chance(50)) {
            targets << placed.sql;
            columns << Column{engineName(placed), placed.kind, placed.weight};
        } else {
            const QString name = chance(30) ? QStringLiteral("v") : alias("c");
            targets << placed.sql + QStringLiteral(" AS ") + written(name);
            columns << Column{name, placed.kind, placed.weight};
        }
    };
    QList<Expr> grouped;
    if (form >= 8) {
        const int keys = pick(1, 2);
        for (int i = 0; i < keys; ++i) {
            const Expr key = columnRef(chance(50) ? Kind::Number : Kind::Text, scope, m_left);
            if (key.column) {
                grouped << key;
                groupBy << place(key).sql;
            }
        }
        if (grouped.isEmpty())
            form = 6;
    }
    if (form >= 8) {
        for (int i = 0; i < count; ++i) {
            const Kind kind = kindAt(i);
            Expr e;
            QList<Expr> keysOfKind;
            for (const Expr& k : grouped)
                if (k.kind == kind)
                    keysOfKind << k;
            if (!keysOfKind.isEmpty() && chance(50))
                e = oneOf(keysOfKind);
            else if (kind == Kind::Number)
                e = aggregate(scope, depth, m_left);
            else if (kind == Kind::Text)
                e = call(Kind::Text, QStringLiteral("max"), {expr(Kind::Text, scope, depth, m_left)});
            else
                e = made(Kind::Truth, QStringLiteral("(count(*) > 1)"), 3);
            add(e, true);
        }
    } else if (form >= 6) {
        for (int i = 0; i < count; ++i) {
            const Kind kind = kindAt(i);
            add(kind == Kind::Number ? aggregate(scope, depth, m_left)
                : kind == Kind::Text ? call(Kind::Text, QStringLiteral("min"), {expr(Kind::Text, scope, depth, m_left)})
                                     : made(Kind::Truth, QStringLiteral("(count(*) = 0)"), 3),
                true);
        }
    } else if (kinds.isEmpty() && !scope.sources.first().alias.isEmpty() && chance(10)) {
        // Every column of one source, as the engine writes each.
        const Source& s = scope.sources.first();
        targets << s.alias + QStringLiteral(".*");
        columns << s.columns;
        for (const Column& c : columns)
            m_left -= c.weight;
    } else {
        for (int i = 0; i < count; ++i)
            add(expr(kindAt(i), scope, depth + 1, m_left), true);
    }
    QString sql = QStringLiteral("SELECT %1%2 FROM %3")
                      .arg(form < 6 && chance(10) ? QStringLiteral("DISTINCT ") : QString(),
                           targets.join(QStringLiteral(", ")), from);
    if (chance(45))
        sql += QStringLiteral(" WHERE %1").arg(place(expr(Kind::Truth, scope, 2, m_left)).sql);
    if (!groupBy.isEmpty()) {
        sql += QStringLiteral(" GROUP BY %1").arg(groupBy.join(QStringLiteral(", ")));
        if (chance(20))
            sql += QStringLiteral(" HAVING count(*) > 0");
    }
    distinctNames(&columns);
    return {sql, columns, form >= 6 && form < 8 ? 1 : rows};
}

rc::Gen<std::string> queries(bool server, double cap)
{
    return rc::gen::exec([server, cap] { return Maker(server, cap).query().toStdString(); });
}

}  // namespace TemplateMaker
