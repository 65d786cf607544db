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
// in sight or a tower.
Source Maker::fromItem(int depth, QString* sql)
{
    const int what = pick(0, 9);
    if (what == 7 && !m_with.isEmpty()) {
        const Source part = oneOf(m_with);
        const QString a = alias("x");
        *sql = QStringLiteral("%1 %2").arg(part.alias, a);
        return {a, part.columns, part.rows};
    }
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
    return {a, inner.columns, inner.rows};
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
            const QString join = oneOf(QStringList{QStringLiteral("JOIN"), QStringLiteral("LEFT JOIN")});
            scope->sources << source;
            sql += QStringLiteral(" %1 %2 ON %3").arg(join, item, place(expr(Kind::Truth, *scope, 1, m_left)).sql);
        } else {
            const QString name = oneOf(shared);
            const QString join =
                oneOf(QStringList{QStringLiteral("JOIN"), QStringLiteral("LEFT JOIN"), QStringLiteral("FULL JOIN")});
            // The merged column is both sides' (COALESCE of them in a FULL join).
            double weight = 1;
            Kind kind = Kind::Number;
            for (const Source* s : {&source}) {
                for (const Column& c : s->columns)
                    if (c.name == name) {
                        weight += c.weight;
                        kind = c.kind;
                    }
            }
            for (Source& s : scope->sources)
                for (const Column& c : s.columns)
                    if (c.name == name)
                        weight += c.weight;
            sql += QStringLiteral(" %1 %2 USING (%3)").arg(join, item, quoted(name));
            scope->sources << source;
            // The sides' own columns of that name are reached by their
            // source's name only; the merged one without a name, or by
            // the join's alias.
            QString joinAlias;
            if (m_server && chance(50)) {
                joinAlias = alias("j");
                sql += QStringLiteral(" AS ") + joinAlias;
            }
            for (Source& s : scope->sources)
                for (Column& c : s.columns)
                    if (c.name == name)
                        c.weight = std::max(c.weight, weight);
            scope->sources << Source{joinAlias, {Column{name, kind, weight}}};
        }
    }
    return sql;
}

}  // namespace TemplateMaker
