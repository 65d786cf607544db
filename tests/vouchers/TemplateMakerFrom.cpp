// The template maker's FROM: the report tables, derived tables, WITH parts
// and towers, joined the ways a template joins.

#include "TemplateMakerParts.h"

#include <algorithm>

namespace TemplateMaker {

QList<Source> Maker::tables()
{
    const auto n = [](const char* name) { return Column{QString::fromLatin1(name), Kind::Number}; };
    const auto t = [](const char* name) { return Column{QString::fromLatin1(name), Kind::Text}; };
    // (The rows: as many as the test's fixture holds at most.)
    return {{QStringLiteral("tblChequeDet"),
             {n("cautokey"), n("cno"), n("amt"), n("amtrec"), t("party"), t("ref"), t("status"), t("bank")},
             kTableRows},
            {QStringLiteral("tblPV"), {n("chkautokey"), t("pvno"), t("party"), t("ref"), t("bank"), t("amt")}, kTableRows},
            {QStringLiteral("tblPVDet"), {n("pvauto"), t("billno"), t("descr"), n("amount")}, kTableRows}};
}

// One FROM item in `scope`: a report table, a derived table, a WITH part
// in sight (often, so that a part is read in more than one place), a join
// in brackets with a name of its own, or a tower.
Source Maker::fromItem(int depth, QString* sql)
{
    const int what = pick(0, 9);
    if (!m_with.isEmpty() && (what == 7 || chance(25))) {
        const Source part = oneOf(m_with);
        const QString a = alias("x");
        *sql = QStringLiteral("%1 %2").arg(part.alias, a);
        return {a, part.columns, part.rows, part.arms};
    }
    // (SQLite reads no name after a join in brackets.)
    if (what == 6 && chance(m_server ? 50 : 15))
        return bracketedJoin(sql);
    if (what < 5 || what == 7 || (what < 8 && depth <= 0)) {
        const Source t = oneOf(tables());
        const QString a = alias("a");
        *sql = QStringLiteral("%1 %2").arg(t.alias, a);
        return {a, t.columns, t.rows};
    }
    Select inner = what < 8 ? select(depth - 1, nullptr) : tower();
    const QString a = alias("d");
    *sql = QStringLiteral("(%1) %2").arg(inner.sql, a);
    if (chance(20))
        *sql += columnList(&inner.columns);
    return {a, inner.columns, inner.rows, inner.arms};
}

// Two report tables joined ON a condition, in brackets, named as one: only
// the name reaches their columns, and only those whose name is one side's
// alone.
Source Maker::bracketedJoin(QString* sql)
{
    Scope inner;
    QStringList sides;
    QList<Source> two = tables();
    two.removeAt(pick(0, int(two.size()) - 1));
    for (const Source& t : two) {
        const QString a = alias("a");
        sides << QStringLiteral("%1 %2").arg(t.alias, a);
        inner.sources << Source{a, t.columns, t.rows};
    }
    const int rows = inner.sources.at(0).rows * inner.sources.at(1).rows;
    const QString join = oneOf(QStringList{QStringLiteral("JOIN"), QStringLiteral("LEFT JOIN")});
    const Expr on = placeIn(expr(Kind::Truth, inner, 1, m_left / copiesIn(inner)), inner);
    const QString a = alias("j");
    *sql = QStringLiteral("(%1 %2 %3 ON %4) AS %5").arg(sides.at(0), join, sides.at(1), on.sql, a);
    Source out{a, {}, rows};
    for (const Source& s : inner.sources)
        for (const Column& c : s.columns) {
            int same = 0;
            for (const Source& o : inner.sources)
                for (const Column& oc : o.columns)
                    same += oc.name == c.name;
            if (same == 1)
                out.columns << c;
        }
    return out;
}

// The FROM clause: its items joined one of the ways a template joins,
// a USING join with a join alias of its own now and then.
QString Maker::fromClause(int depth, Scope* scope, int* rows)
{
    QString sql;
    const int items = pick(1, depth > 0 ? 3 : 2);
    for (int i = 0; i < items; ++i) {
        QString item;
        const Source source = fromItem(depth, &item);
        if (i == 0) {
            sql = item;
            scope->sources << source;
            *rows = source.rows;
            continue;
        }
        if (*rows * source.rows > kMostRows)
            break;
        *rows *= source.rows;
        // A name the new item shares with exactly one column so far, of one kind.
        QStringList shared;
        for (const Column& c : source.columns) {
            int same = 0;
            for (const Source& s : scope->sources)
                for (const Column& o : s.columns)
                    same += o.name == c.name && o.kind == c.kind ? 1 : (o.name == c.name ? 10 : 0);
            if (same == 1 && !shared.contains(c.name))
                shared << c.name;
        }
        const int how = pick(0, 3);
        if (how == 0) {
            sql += QStringLiteral(", ") + item;
            scope->sources << source;
        } else if (how == 1 || shared.isEmpty()) {
            const QString join =
                oneOf(QStringList{QStringLiteral("JOIN"), QStringLiteral("LEFT JOIN"), QStringLiteral("RIGHT JOIN")});
            scope->sources << source;
            sql += QStringLiteral(" %1 %2 ON %3")
                       .arg(join, item, placeIn(expr(Kind::Truth, *scope, 1, m_left / copiesIn(*scope)), *scope).sql);
        } else {
            // NATURAL where every name the new item shares with what is
            // joined so far is one column's there, of one kind (SQLite
            // matches names in any capitals).
            QStringList common;
            bool natural = true;
            for (const Column& c : source.columns) {
                int sameInItem = 0;
                for (const Column& o : source.columns)
                    sameInItem += o.name.compare(c.name, Qt::CaseInsensitive) == 0;
                bool onLeft = false;
                for (const Source& s : scope->sources)
                    for (const Column& o : s.columns)
                        onLeft = onLeft || o.name.compare(c.name, Qt::CaseInsensitive) == 0;
                if (!onLeft)
                    continue;
                if (!shared.contains(c.name) || sameInItem > 1)
                    natural = false;
                common << c.name;
            }
            natural = natural && chance(40);
            const QStringList names = natural ? common : QStringList{oneOf(shared)};
            const QString join =
                oneOf(QStringList{QStringLiteral("JOIN"), QStringLiteral("LEFT JOIN"), QStringLiteral("FULL JOIN")});
            if (natural) {
                sql += QStringLiteral(" NATURAL %1 %2").arg(join, item);
            } else {
                sql += QStringLiteral(" %1 %2 USING (%3)").arg(join, item, quoted(names.first()));
            }
            // The merged column is both sides' (COALESCE of them in a FULL join).
            Source merged;
            for (const QString& name : names) {
                double weight = 1;
                Kind kind = Kind::Number;
                for (const Column& c : source.columns)
                    if (c.name == name) {
                        weight += c.weight;
                        kind = c.kind;
                    }
                for (const Source& s : scope->sources)
                    for (const Column& c : s.columns)
                        if (c.name == name)
                            weight += c.weight;
                merged.columns << Column{name, kind, weight};
            }
            scope->sources << source;
            // The sides' own columns of that name are reached by their
            // source's name only; the merged one without a name, or by
            // the join's alias.
            if (!natural && chance(m_server ? 50 : 15)) {
                merged.alias = alias("j");
                sql += QStringLiteral(" AS ") + merged.alias;
            }
            for (const Column& m : merged.columns)
                for (Source& s : scope->sources)
                    for (Column& c : s.columns)
                        if (c.name == m.name)
                            c.weight = std::max(c.weight, m.weight);
            if (!merged.columns.isEmpty())
                scope->sources << merged;
        }
    }
    return sql;
}

}  // namespace TemplateMaker
