// The template maker's towers: derived tables and columns stacked so that
// what the engine writes grows as the product of the levels, made to come
// near the cap.

#include "TemplateMakerParts.h"

#include <algorithm>
#include <cmath>

namespace TemplateMaker {

// A tower of derived tables, each naming the column below `fan` times
// over in one of the forms that copy it (sums, COALESCE, CASE, BETWEEN,
// IN, rows compared), the column named one way all the way up or each
// level its own way: what the server writes grows as the product.
Select Maker::tower()
{
    const Scope base{{{QStringLiteral("c"), tables().at(0).columns}}};
    Expr value = columnRef(Kind::Number, base, 1);
    if (chance(30))
        value = numberCast(value);
    const int way = pick(0, 9);
    bool oneWay = chance(80);
    Expr top = named(value, oneWay ? way : pick(0, 9));
    QString sql = QStringLiteral("SELECT %1 FROM tblChequeDet c").arg(top.sql);
    Column column{top.name, Kind::Number, place(top).weight};
    // Most towers copy alike at every level, as one written to grow
    // would; half of them grow as far as the cap lets them.
    const bool growing = chance(50);
    const int levels = growing ? pick(4, 6) : pick(1, 6);
    const int k = growing ? int(std::pow(m_left / 4, 1.0 / levels)) : chance(70) ? pick(1, 16) : 0;
    const int form = chance(70) ? pick(0, 8) : -1;
    for (int level = 0; level < levels; ++level) {
        const QString d = alias("t");
        const QString r = d + QLatin1Char('.') + written(column.name);
        const Expr fanned = named(fan(r, column, k > 0 ? std::min(k, 16) : pick(1, 16), form >= 0 ? form : pick(0, 8)),
                                  oneWay ? way : pick(0, 9));
        if (fanned.weight > m_left)
            break;
        sql = QStringLiteral("SELECT %1 FROM (%2) %3").arg(fanned.sql, sql, d);
        column = Column{fanned.name, Kind::Number, place(fanned).weight};
    }
    return {sql, {column}, kTableRows};
}

// Columns of BETWEEN [SYMMETRIC] nested, each level testing the one
// below: the server's parser writes the left side twice (SYMMETRIC four
// times, each bound twice), so what it builds grows as the product of the
// levels while the text grows as their sum. A part of these copies costs
// the server about a third of what a derived column's does (some 0.6 kB),
// so they may come to three times the cap and still cost the same
// hundreds of MB; the levels are chosen to come near that.
QString Maker::betweenTowers()
{
    const double budget = 3 * m_left;
    const auto level = [&](const Expr& x, bool symmetric) {
        // Whole bounds: a bound of another type would add a cast to each copy.
        const auto bound = [] {
            return made(Kind::Number, oneOf(QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                                        QStringLiteral("7"), QStringLiteral("100"), QStringLiteral("-3")}),
                        1);
        };
        const Expr lo = bound();
        const Expr hi = bound();
        const int copies = symmetric ? 4 : 2;
        return made(Kind::Number,
                    QStringLiteral("CASE WHEN (%1 %2BETWEEN %3%4 AND %5) THEN 1 ELSE 0 END")
                        .arg(x.sql, chance(20) ? QStringLiteral("NOT ") : QString(),
                             symmetric ? QStringLiteral("SYMMETRIC ") : QString(), lo.sql, hi.sql),
                    copies * x.weight + copies / 2 * (lo.weight + hi.weight) + 6, QStringLiteral("case"), 1);
    };
    const QStringList numbers = {QStringLiteral("cautokey"), QStringLiteral("cno"), QStringLiteral("amt"),
                                 QStringLiteral("amtrec")};
    Expr x = made(Kind::Number, QStringLiteral("c.") + written(oneOf(numbers)), 1);
    // The levels below stay within a sixteenth of the budget, so the
    // columns side by side at the top come to most of it.
    for (Expr next = level(x, chance(75)); 16 * next.weight <= budget; next = level(x, chance(75)))
        x = next;
    QStringList columns;
    double spent = 0;
    for (const bool symmetric : {true, false})
        for (Expr e = level(x, symmetric); spent + e.weight <= budget; e = level(x, symmetric)) {
            columns << QStringLiteral("%1 AS s%2").arg(e.sql).arg(columns.size());
            spent += e.weight;
        }
    if (columns.isEmpty())
        columns << x.sql + QStringLiteral(" AS s0");
    m_left -= spent / 3;
    return QStringLiteral("SELECT %1 FROM tblChequeDet c").arg(columns.join(QStringLiteral(", ")));
}

// A tower of derived tables inside a scalar subquery, each level summing
// the column below several times over; the column is named with capitals
// and read without them, while the query outside has a table column of
// the name as written. SQLite finds a name in the nearest level in any
// case, so the sums grow as the product of the levels; taking the
// outside column instead would count one part. A column and its sign
// cost SQLite about 0.12 kB when it writes them out, so the levels may
// come to twice the cap and still cost a reading that took them some
// hundreds of MB; they are chosen to come near that, past the desk's bound.
QString Maker::namedOutsideTower()
{
    const double budget = 2 * m_left;
    const QString name =
        oneOf(QStringList{QStringLiteral("cautokey"), QStringLiteral("cno"), QStringLiteral("amt"), QStringLiteral("amtrec")});
    const auto reference = [&] { return chance(50) ? name : quoted(name); };
    // (Within the nesting of SELECTs the guard takes.)
    const int levels = pick(3, 4);
    const int k = std::max(2, int(std::pow(budget, 1.0 / levels)));
    QString sql = QStringLiteral("SELECT c.%1 AS %2 FROM tblChequeDet c").arg(name, quoted(otherCapitals(name)));
    double weight = 1;
    for (int i = 0; i < levels; ++i) {
        // The top level sums as many times as the cap lets it.
        const int fan = i + 1 < levels ? k : std::clamp(int(budget / (weight + 1)), 1, 2 * k);
        QStringList refs;
        for (int j = 0; j < fan; ++j)
            refs << reference();
        const QString t = alias("t");
        sql = QStringLiteral("SELECT (%1) AS %2 FROM (%3) %4")
                  .arg(refs.join(QStringLiteral(" + ")), quoted(otherCapitals(name)), sql, t);
        weight = fan * (weight + 1);
    }
    m_left -= weight / 2;
    return QStringLiteral("SELECT (SELECT %1 FROM (%2) %3) AS v FROM tblChequeDet a0")
        .arg(reference(), sql, alias("t"));
}

// `r` written several times over in one form, with the parts the server
// makes of it.
Expr Maker::fan(const QString& r, const Column& c, int k, int form)
{
    const double w = c.weight;
    Expr bare = made(Kind::Number, r, w, c.name, 2);
    bare.column = true;
    QStringList refs;
    for (int i = 0; i < k; ++i)
        refs << r;
    switch (form) {
    case 0:
        return made(Kind::Number, QStringLiteral("(%1)").arg(refs.join(QStringLiteral(" + "))), k * w + k);
    case 1:
        return made(Kind::Number, QStringLiteral("COALESCE(%1)").arg(refs.join(QStringLiteral(", "))), k * w + 1,
                    QStringLiteral("coalesce"), 2);
    case 2:
        return made(Kind::Number,
                    QStringLiteral("%1(%2, 0)").arg(m_server ? QStringLiteral("GREATEST") : QStringLiteral("max"),
                                                    refs.join(QStringLiteral(", "))),
                    k * w + 2, m_server ? QStringLiteral("greatest") : QStringLiteral("max"), 2);
    case 3: {
        QString sql = QStringLiteral("CASE");
        const int whens = std::max(1, k / 2);
        for (int i = 0; i < whens; ++i)
            sql += QStringLiteral(" WHEN %1 > %2 THEN %1").arg(r).arg(i);
        return caseOf(Kind::Number, sql + QStringLiteral(" ELSE %1 END").arg(r), (2 * whens + 1) * w + whens + 1, &bare);
    }
    case 4:
        if (m_server)
            return caseOf(Kind::Number,
                          QStringLiteral("CASE WHEN %1 BETWEEN SYMMETRIC %1 AND 100000 THEN %1 ELSE 0 END").arg(r), 7 * w + 4,
                          nullptr);
        return caseOf(Kind::Number, QStringLiteral("CASE WHEN %1 BETWEEN 0 AND %1 THEN %1 ELSE 0 END").arg(r), 4 * w + 4,
                      nullptr);
    case 5: {
        QStringList items = refs;
        items << QStringLiteral("1");
        return caseOf(Kind::Number,
                      QStringLiteral("CASE WHEN %1 IN (%2) THEN %1 ELSE 0 END").arg(r, items.join(QStringLiteral(", "))),
                      (2 * k + 2) * w + k + 4, nullptr);
    }
    case 6:
        return caseOf(Kind::Number, QStringLiteral("CASE WHEN (%1, 1) < (%1, 2) THEN %1 ELSE 0 END").arg(r), 5 * w + 5,
                      nullptr);
    case 7:
        return made(Kind::Number, QStringLiteral("(%1 * %1)").arg(r), 2 * w + 1);
    default: {
        QString sql = QStringLiteral("CASE %1").arg(r);
        const int whens = std::max(1, k / 2);
        for (int i = 0; i < whens; ++i)
            sql += QStringLiteral(" WHEN %1 THEN %2").arg(i).arg(r);
        return caseOf(Kind::Number, sql + QStringLiteral(" ELSE %1 END").arg(r), (2 * whens + 1) * w + whens + 1, &bare);
    }
    }
}

// A set operation of many arms (on the server now and then in bracketed
// groups) read as a derived table under conditions and keys the engine
// writes into every arm: WHERE, JOIN ... ON, GROUP BY, HAVING (without an
// aggregate it is WHERE's) and ORDER BY, each naming the arms' column many
// times over. The server's planner writes the arms' column into each copy
// as the arm computed it (a constant folded), so the copies are the arms
// times the references, some 0.3 kB each: a quarter of what a derived
// column's part costs, so they may come to four times the cap. SQLite
// writes WHERE's terms into each arm at some 0.13 kB a reference, about
// what its derived column's part costs. Half the time near that: as many
// arms as a set operation may have, under WHERE and nine joins'
// conditions, each of the most parts an expression may have, as many
// references as the words of a query allow.
QString Maker::armsUnderConditions()
{
    const double budget = (m_server ? 4 : 1.6) * m_left;
    const bool full = chance(50);
    const int arms = chance(10) ? pick(101, 140) : full ? pick(95, 100) : pick(2, 100);
    const int terms = full || chance(70) ? 1 : pick(2, 6);
    QStringList texts;
    for (int i = 0; i < arms; ++i) {
        const QString sum = QStringList(terms, QString::number(i)).join(QStringLiteral(" + "));
        texts << (i == 0 ? QStringLiteral("SELECT %1 AS v").arg(sum) : QStringLiteral("SELECT %1").arg(sum));
    }
    QString set;
    if (m_server && chance(50)) {
        // Bracketed groups, the first arm (which names the column) in the first.
        QStringList groups;
        for (int i = 0; i < arms;) {
            const int n = std::min(arms - i, pick(1, 40));
            groups << QStringLiteral("(%1)").arg(texts.mid(i, n).join(QStringLiteral(" UNION ALL ")));
            i += n;
        }
        set = groups.join(QStringLiteral(" UNION ALL "));
    } else {
        set = texts.join(QStringLiteral(" UNION ALL "));
    }
    // (A sum counts its parts at each reference, as written.)
    const Column v{QStringLiteral("v"), Kind::Number, 2.0 * terms - 1};
    // The references, each two words ("v,"), within the words a query may
    // have beside the arms' and the joins', shared by the places.
    const int places = full ? 10 : pick(1, 14);
    const double words = 19400 - arms * (4.0 + 2 * terms) - 20 * places;
    const double share = std::min((full ? 1.0 : pick(1, 100) / 100.0) * budget / arms, words / 2) / places;
    double copies = 0;
    const auto key = [&] {
        // On the server mostly lists, the fewest words a reference takes
        // (GREATEST, whose every value the planner works out; COALESCE
        // stops at the first); SQLite's calls take at most 127 values, so
        // there IN (which compares v with each item: twice the parts) or CASE.
        const int form = m_server && full ? 2
                         : m_server && chance(80) ? oneOf(QList<int>{1, 2})
                                                  : oneOf(QList<int>{3, 5, 5, 8});
        const double each = form == 1 || form == 2 ? 1 : 2;
        // Within an expression's size (the parts of a CASE are more than
        // fan counts: room for them).
        const double most = form == 1 || form == 2 ? 950 : form == 5 ? 900 : 600;
        int refs = std::max(1, int(share / each));
        Expr e = fan(QStringLiteral("v"), v, refs, form);
        if (e.weight > most) {
            refs = std::max(1, int(refs * most / e.weight));
            e = fan(QStringLiteral("v"), v, refs, form);
        }
        copies += each * refs * arms;
        return e.sql;
    };
    // Mostly true of every arm: the planner stops writing an arm's
    // conditions at the first it finds false there.
    const auto condition = [&] { return QStringLiteral("(%1 >= %2)").arg(key()).arg(full || chance(80) ? pick(-3, 0) : pick(1, 50)); };
    QStringList joins;
    QStringList where;
    QStringList groupBy;
    QStringList having;
    QStringList orderBy;
    // (WHERE and HAVING are one expression each; one FROM reads ten tables
    // at most, the set operation one of them.)
    for (int i = 0; i < places; ++i) {
        const int place = full ? i % 2 : pick(0, 4);
        if (place == 0 && where.isEmpty()) {
            where << condition();
        } else if (place <= 1 && joins.size() < 9) {
            const QString c = alias("c");
            joins << QStringLiteral(" JOIN tblChequeDet %1 ON %2 AND %1.cno = u.v").arg(c, condition());
        } else if (place == 3 && having.isEmpty()) {
            having << condition();
        } else if (place % 2 == 0) {
            groupBy << key();
        } else {
            orderBy << key();
        }
    }
    // HAVING and the keys of ORDER BY name only what is grouped (v).
    const bool grouped = !groupBy.isEmpty() || !having.isEmpty();
    QString sql = QStringLiteral("SELECT u.v%1 FROM (%2) u%3")
                      .arg(grouped ? QStringLiteral(", count(*) AS n") : QString(), set, joins.join(QString()));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.first();
    if (grouped)
        sql += QStringLiteral(" GROUP BY u.v") +
               (groupBy.isEmpty() ? QString() : QStringLiteral(", ") + groupBy.join(QStringLiteral(", ")));
    if (!having.isEmpty())
        sql += QStringLiteral(" HAVING ") + having.first();
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy.join(QStringLiteral(", "));
    m_left -= copies * m_left / budget;
    return sql;
}

// A set operation of thousands of constant arms, in bracketed groups (one
// level may hold 300 at most), under no condition at all: the planner's
// work on the arms alone grows faster than their number (some 370 MB of a
// server process at 2,000 arms, 790 MB at 3,000), which the bound on a set
// operation's arms alone keeps from the server, as every other count of the
// query stays small.
QString Maker::armsPastTheBound()
{
    const int arms = 2200 + pick(0, 500);
    QStringList groups;
    for (int i = 0; i < arms;) {
        const int n = std::min(arms - i, pick(100, 250));
        QStringList texts;
        for (int j = i; j < i + n; ++j)
            texts << (j == 0 ? QStringLiteral("SELECT 0 AS v") : QStringLiteral("SELECT %1").arg(j));
        groups << QStringLiteral("(%1)").arg(texts.join(QStringLiteral(" UNION ALL ")));
        i += n;
    }
    return QStringLiteral("SELECT u.v FROM (%1) u").arg(groups.join(QStringLiteral(" UNION ALL ")));
}

}  // namespace TemplateMaker
