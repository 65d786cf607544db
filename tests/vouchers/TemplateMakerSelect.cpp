// The template maker's SELECTs and the whole query.

#include "TemplateMaker.h"
#include "TemplateMakerParts.h"

namespace TemplateMaker {

QString Maker::query()
{
    // Now and then a tower made to come near the cap on its own, or a set
    // operation of many arms under conditions that do (on the server, of
    // thousands of arms under none, too), a shape whose plan nodes each
    // carry much, a product of roundings, or a tour
    // of the forms: WITH parts and a SELECT of many columns, each of a form
    // drawn from all there are, with the clauses a SELECT may have (one in
    // 25 each past the smallest sizes, a tour two: a high draw is rare, as
    // rapidcheck scales its ranges by the size, and so is a rare form in a
    // small template). A tour is drawn at the largest size, where every
    // form is as likely as the next.
    const int draw = *rc::gen::inRange(0, 100) % 25;
    if (draw == 7)
        return m_server ? betweenTowers() : namedOutsideTower();
    if (draw == 11)
        return armsUnderConditions();
    if (draw == 15 && m_server)
        return armsPastTheBound();
    // What each plan node carries, from small to past the guard's bounds:
    // set operations nested through derived tables, windows over a named
    // window, long quoted texts.
    if (draw == 1 && m_server)
        return nestedArmsRead();
    if (draw == 5 && m_server)
        return windowsOverANamedWindow();
    if (draw == 9)
        return longTexts();
    // (rapidcheck runs a drawn generator again while it shrinks, after this
    // call has returned: each takes a copy of the maker as it stands now.)
    if (draw == 19 || draw == 23)
        return *rc::gen::resize(100, rc::gen::exec([maker = *this] { return Maker(maker).statement(true); }));
    if (draw == 3) {
        // A product of roundings to places written, over a table's rows:
        // its places are the sum of theirs.
        const Scope cheques{{{QStringLiteral("a0"), tables().at(0).columns, kTableRows}}};
        return *rc::gen::resize(100, rc::gen::exec([maker = *this, cheques] {
            Maker m(maker);
            return QStringLiteral("SELECT %1 AS v FROM tblChequeDet a0").arg(m.rounded(cheques, 1, m.m_left, true).sql);
        }));
    }
    return statement(false);
}

QString Maker::statement(bool tour)
{
    QStringList parts;
    if (chance(tour ? 50 : 25)) {
        const int n = pick(1, 2);
        for (int i = 0; i < n; ++i) {
            const QString name = QStringLiteral("w%1").arg(i);
            Select part = select(pick(0, 2), nullptr);
            QString head = name;
            if (chance(30))
                head += columnList(&part.columns);
            const QString materialized =
                oneOf(QStringList{QString(), QString(), QStringLiteral("MATERIALIZED "), QStringLiteral("NOT MATERIALIZED ")});
            parts << QStringLiteral("%1 AS %2(%3)").arg(head, materialized, part.sql);
            m_with << Source{name, part.columns, part.rows, part.arms};
        }
    }
    Select top;
    if (tour) {
        top = selectCore(2, nullptr, {}, false, true);
    } else if (chance(15)) {
        // A tower read whole: every copy it makes is the reading's.
        const Select t = tower();
        const QString x = alias("x");
        top.sql = QStringLiteral("SELECT %1.%2 FROM (%3) %1").arg(x, written(t.columns.first().name), t.sql);
    } else {
        top = select(pick(0, 3), nullptr);
    }
    return parts.isEmpty() ? top.sql : QStringLiteral("WITH %1 %2").arg(parts.join(QStringLiteral(", ")), top.sql);
}

// A SELECT whose columns are of `kinds` when given, perhaps a set
// operation of two arms or of many.
Select Maker::select(int depth, const Scope* outer, const QList<Kind>& kinds)
{
    if (depth > 0 && chance(6))
        return setOperation(depth, outer, kinds);
    const bool twoArms = depth > 0 && chance(15);
    Select first = selectCore(depth, outer, kinds, twoArms);
    if (!twoArms)
        return first;
    QList<Kind> armKinds;
    for (const Column& c : first.columns)
        armKinds << c.kind;
    const Select second = selectCore(depth - 1, outer, armKinds, true);
    // (SQLite reads INTERSECT and EXCEPT without ALL only.)
    QStringList ops{QStringLiteral("UNION"), QStringLiteral("UNION ALL"), QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT")};
    if (chance(m_server ? 30 : 15))
        ops << QStringLiteral("INTERSECT ALL") << QStringLiteral("EXCEPT ALL");
    const QString op = oneOf(ops);
    Select out{QStringLiteral("%1 %2 %3").arg(first.sql, op, second.sql), first.columns, first.rows + second.rows,
               first.arms + second.arms};
    for (int i = 0; i < out.columns.size() && i < second.columns.size(); ++i)
        out.columns[i].weight = std::max(out.columns[i].weight, second.columns.at(i).weight);
    if (chance(20))
        out.sql += orderBy(Scope{}, out.columns, true);
    return out;
}

// A set operation of many arms, on the server now and then in bracketed
// groups: most arms a row of constants, the first a SELECT of any form,
// which names the columns. A condition, grouping or sort key above it is
// written into every arm.
Select Maker::setOperation(int depth, const Scope* outer, const QList<Kind>& kinds)
{
    Select out = selectCore(depth - 1, outer, kinds, true);
    QList<Kind> armKinds;
    for (const Column& c : out.columns)
        armKinds << c.kind;
    const int arms = chance(70) ? pick(2, 12) : pick(13, 110);
    QStringList group{out.sql};
    QStringList groups;
    const bool brackets = m_server && chance(50);
    for (int i = 1; i < arms; ++i) {
        Select arm;
        if (chance(15)) {
            arm = selectCore(0, outer, armKinds, true);
        } else {
            QStringList values;
            for (int c = 0; c < armKinds.size(); ++c) {
                const Expr e = constant(armKinds.at(c));
                values << e.sql;
                arm.columns << Column{QString(), e.kind, e.weight};
            }
            arm.sql = QStringLiteral("SELECT %1").arg(values.join(QStringLiteral(", ")));
        }
        for (int c = 0; c < out.columns.size() && c < arm.columns.size(); ++c)
            out.columns[c].weight = std::max(out.columns[c].weight, arm.columns.at(c).weight);
        out.rows += arm.rows;
        out.arms += arm.arms;
        if (brackets && chance(20)) {
            groups << (group.size() > 1 ? QStringLiteral("(%1)").arg(group.join(QStringLiteral(" UNION ALL "))) : group.first());
            group.clear();
        }
        group << arm.sql;
    }
    groups << (brackets && group.size() > 1 ? QStringLiteral("(%1)").arg(group.join(QStringLiteral(" UNION ALL ")))
                                            : group.join(QStringLiteral(" UNION ALL ")));
    // Now and then one UNION (without ALL), which the planner does not
    // pull up but still writes a condition into each arm of.
    out.sql = groups.join(chance(85) ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION "));
    if (chance(20))
        out.sql += orderBy(Scope{}, out.columns, true);
    return out;
}

// ORDER BY keys: the result's columns by their place, or (`byPosition`
// false) expressions of `scope`; each written into every arm of a set
// operation the scope reads.
QString Maker::orderBy(const Scope& scope, const QList<Column>& columns, bool byPosition)
{
    QStringList keys;
    const int n = pick(1, 3);
    for (int i = 0; i < n; ++i) {
        QString key;
        if (byPosition || columns.isEmpty() || chance(30)) {
            if (columns.isEmpty())
                break;
            key = QString::number(pick(1, int(columns.size())));
        } else {
            // (A constant would be read as a column's place.)
            const Expr e = expr(chance(60) ? Kind::Number : Kind::Text, scope, 1, m_left / copiesIn(scope));
            key = e.constant ? QStringLiteral("1") : placeIn(e, scope).sql;
        }
        key += oneOf(QStringList{QString(), QStringLiteral(" DESC"), QStringLiteral(" ASC")});
        if (chance(30))
            key += chance(50) ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        keys << key;
    }
    return keys.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
}

Select Maker::selectCore(int depth, const Scope* outer, const QList<Kind>& kinds, bool arm, bool tour)
{
    Scope scope;
    scope.outer = outer;
    int rows = 1;
    const QString from = fromClause(depth, &scope, &rows);
    int form = tour ? 0 : pick(0, 9);  // 0-5 plain, 6-7 one row of aggregates, 8-9 grouped
    const int count = tour ? 16 : kinds.isEmpty() ? pick(1, 4) : int(kinds.size());
    const auto kindAt = [&](int i) {
        if (!kinds.isEmpty())
            return kinds.at(i);
        const int k = pick(0, 9);
        return k < 6 ? Kind::Number : k < 9 ? Kind::Text : Kind::Truth;
    };
    QStringList targets;
    QList<Column> columns;
    QStringList groupBy;
    QStringList windows;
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
    // What an aggregate reads: this SELECT's rows alone (see aggregate).
    Scope own = scope;
    own.outer = nullptr;
    QList<Expr> grouped;
    if (form >= 8) {
        const int keys = pick(1, 2);
        for (int i = 0; i < keys; ++i) {
            const Expr key = columnRef(chance(50) ? Kind::Number : Kind::Text, scope, m_left);
            if (key.column) {
                grouped << key;
                groupBy << placeIn(key, scope).sql;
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
                e = call(Kind::Text, QStringLiteral("max"), {expr(Kind::Text, own, depth, m_left)});
            else
                e = made(Kind::Truth, QStringLiteral("(count(*) > 1)"), 3);
            add(e, true);
        }
    } else if (form >= 6) {
        for (int i = 0; i < count; ++i) {
            const Kind kind = kindAt(i);
            add(kind == Kind::Number ? aggregate(scope, depth, m_left)
                : kind == Kind::Text ? call(Kind::Text, QStringLiteral("min"), {expr(Kind::Text, own, depth, m_left)})
                                     : made(Kind::Truth, QStringLiteral("(count(*) = 0)"), 3),
                true);
        }
    } else if (tour) {
        // Each kind's every form in turn, the calls and tests of each
        // kind, patterns, a set operation's every kind, and windows.
        for (int i = 0; i < count; ++i) {
            switch (i % 8) {
            case 0:
                add(number(scope, 2, m_left, pick(0, 12)), true);
                break;
            case 1:
                add(text(scope, 2, m_left, pick(0, 8)), true);
                break;
            case 2:
                add(truth(scope, 2, m_left, pick(0, 12)), true);
                break;
            case 4:
                add(number(scope, 1, m_left, pick(11, 12)), true);
                break;
            case 5:
                add(text(scope, 1, m_left, pick(7, 8)), true);
                break;
            case 6:
                add(truth(scope, 1, m_left, pick(10, 12)), true);
                break;
            case 7: {
                if (chance(50)) {
                    add(like(scope, 1, m_left), true);
                    break;
                }
                const Select a = selectCore(0, nullptr, {Kind::Number}, true);
                const Select b = selectCore(0, nullptr, {Kind::Number}, true);
                const QString op = oneOf(QStringList{QStringLiteral("UNION"), QStringLiteral("UNION ALL"),
                                                     QStringLiteral("INTERSECT"), QStringLiteral("INTERSECT ALL"),
                                                     QStringLiteral("EXCEPT"), QStringLiteral("EXCEPT ALL")});
                add(made(Kind::Number, QStringLiteral("(SELECT count(*) FROM (%1 %2 %3) %4)").arg(a.sql, op, b.sql, alias("s")),
                         a.columns.first().weight + b.columns.first().weight + 2),
                    false);
                break;
            }
            default: {
                Expr e = windowed(scope, 1, m_left);
                const qsizetype over = e.sql.indexOf(QLatin1String(" OVER ("));
                if (over > 0 && chance(40)) {
                    const QString name = alias("w");
                    windows << QStringLiteral("%1 AS %2").arg(name, e.sql.mid(over + 6));
                    e.sql = e.sql.left(over) + QStringLiteral(" OVER ") + name;
                }
                add(e, false);
                break;
            }
            }
        }
    } else if (kinds.isEmpty() && !scope.sources.first().alias.isEmpty() && chance(15)) {
        // Every column of one source, as the engine writes each: a bare *
        // where the source is the FROM's one.
        const Source& s = scope.sources.first();
        targets << (scope.sources.size() == 1 && chance(70) ? QStringLiteral("*") : s.alias + QStringLiteral(".*"));
        columns << s.columns;
        for (const Column& c : columns)
            m_left -= c.weight;
    } else {
        for (int i = 0; i < count; ++i) {
            // Now and then a window function, named (SQLite would name it
            // by its text); its window now and then one of the SELECT's
            // WINDOW clause.
            const Kind kind = kindAt(i);
            if (kind == Kind::Number && chance(25)) {
                Expr e = windowed(scope, depth, m_left);
                const qsizetype over = e.sql.indexOf(QLatin1String(" OVER ("));
                if (over > 0 && chance(30)) {
                    const QString name = alias("w");
                    windows << QStringLiteral("%1 AS %2").arg(name, e.sql.mid(over + 6));
                    e.sql = e.sql.left(over) + QStringLiteral(" OVER ") + name;
                }
                add(e, false);
            } else {
                add(expr(kind, scope, depth + 1, m_left), true);
            }
        }
    }
    const bool distinct = form < 6 && chance(tour ? 30 : 10);
    // DISTINCT ON every result column is DISTINCT (of some, the row kept
    // would be the engine's choice).
    QStringList positions;
    for (int i = 1; i <= int(columns.size()); ++i)
        positions << QString::number(i);
    const QString distinctOn = distinct && chance(m_server ? 40 : 20)
                                   ? QStringLiteral("DISTINCT ON (%1) ").arg(positions.join(QStringLiteral(", ")))
                                   : QStringLiteral("DISTINCT ");
    QString sql = QStringLiteral("SELECT %1%2 FROM %3")
                      .arg(distinct ? distinctOn : QString(), targets.join(QStringLiteral(", ")), from);
    if (chance(45))
        sql += QStringLiteral(" WHERE %1").arg(placeIn(expr(Kind::Truth, scope, 2, m_left / copiesIn(scope)), scope).sql);
    if (!groupBy.isEmpty()) {
        sql += QStringLiteral(" GROUP BY %1").arg(groupBy.join(QStringLiteral(", ")));
        // A condition of HAVING without an aggregate is WHERE's to the planner.
        if (chance(20))
            sql += QStringLiteral(" HAVING count(*) > 0");
        else if (chance(20))
            sql += QStringLiteral(" HAVING %1 IS NOT NULL").arg(placeIn(oneOf(grouped), scope).sql);
    }
    if (!windows.isEmpty())
        sql += QStringLiteral(" WINDOW ") + windows.join(QStringLiteral(", "));
    // An arm of a set operation has none of its own (but in brackets).
    // LIMIT and OFFSET past every row, so that the rows are all of them
    // whatever the order: ties kept, the first none.
    if (!arm && chance(tour ? 80 : 20)) {
        const QString order = orderBy(scope, columns, form >= 6 || distinct);
        sql += order;
        if (!order.isEmpty() && chance(tour ? 40 : 15))
            sql += chance(m_server ? 50 : 20) ? QStringLiteral(" FETCH FIRST 100000 ROWS WITH TIES")
                                             : QStringLiteral(" LIMIT 100000 OFFSET 0");
    } else if (!arm && chance(3)) {
        sql += QStringLiteral(" LIMIT 100000 OFFSET 0");
    }
    distinctNames(&columns);
    return {sql, columns, form >= 6 && form < 8 ? 1 : rows, copiesIn(scope)};
}

rc::Gen<std::string> queries(bool server, double cap)
{
    return rc::gen::exec([server, cap] { return Maker(server, cap).query().toStdString(); });
}

}  // namespace TemplateMaker
