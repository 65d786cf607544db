// Twin templates: one shape written twice, what the server copies or
// carries at each node made larger in the second. What the server builds for
// the two differs by what it builds of that alone: whatever else the shape
// costs it (weighing joins, planning arms) is the same in both.

#include "TemplateMaker.h"
#include "TemplateMakerParts.h"

#include <algorithm>

namespace TemplateMaker {

namespace {

// GREATEST of `width` references to `column`: an expression of about twice
// as many parts.
QString widened(const QString& column, int width)
{
    return QStringLiteral("GREATEST(%1)").arg(QStringList(width, column).join(QStringLiteral(", ")));
}

// `count` result columns, each a CASE over `condition(i)`: each an
// expression of its own, within an expression's bound on parts.
template <class Condition>
QString tested(int count, Condition&& condition)
{
    QStringList c;
    for (int i = 0; i < count; ++i)
        c << QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END AS k%2").arg(condition(i)).arg(i);
    return c.join(QStringLiteral(", "));
}

// Arms of constants: SELECT 0 AS v UNION ALL SELECT 1 ...
QString constantArms(int arms)
{
    QStringList s;
    for (int i = 0; i < arms; ++i)
        s << (i == 0 ? QStringLiteral("SELECT 0 AS v") : QStringLiteral("SELECT %1").arg(i));
    return s.join(QStringLiteral(" UNION ALL "));
}

// What a twin is drawn with beside its size: the same for both twins.
struct Draw {
    int variant = 0;
    int arms = 2;
    int tables = 2;
    int aggregates = 1;
    int outer = 1;
};

// The quoted text of `length` characters made of one letter: every byte of
// it printed as it is.
QString letters(int length, int salt) { return QStringLiteral("'%1'").arg(QString(length, QChar(u'a' + salt % 26))); }

// The union the item 1 shape reads: `outer` arms, each reading `inner`
// arms through a derived table, its column naming them or not; the inner
// arms read a WITH part, or are constants (as many levels, no table read).
QString nestedArms(int outer, int inner, bool names, bool constants)
{
    QStringList innerArms;
    for (int k = 0; k < inner; ++k)
        innerArms << QString::fromLatin1(constants ? (k == 0 ? "SELECT %1 AS c" : "SELECT %1")
                                                   : (k == 0 ? "SELECT c + %1 AS c FROM w" : "SELECT c + %1 FROM w"))
                         .arg(k + 1);
    QStringList arms;
    for (int i = 0; i < outer; ++i)
        arms << QStringLiteral("SELECT CAST(%1 AS text) AS c FROM (%2) v")
                    .arg(names ? QStringLiteral("CURRENT_DATE - v.c - %1").arg(i) : QStringLiteral("CURRENT_DATE - %1").arg(i),
                         innerArms.join(QStringLiteral(" UNION ALL ")));
    return QStringLiteral("WITH w AS (SELECT cno AS c FROM tblChequeDet) SELECT u.c FROM (%1) u WHERE u.c > '1'")
        .arg(arms.join(QStringLiteral(" UNION ALL ")));
}

// Each shape with its size: `size` the width of what is copied, or the
// count of what multiplies.
using Shape = QString (*)(int size, const Draw& d);

const Shape kShapes[] = {
    // x BETWEEN a AND b: x twice, SYMMETRIC four times.
    [](int size, const Draw& d) {
        return QStringLiteral("SELECT %1 FROM tblChequeDet c").arg(tested(d.tables, [&](int i) {
                   return QStringLiteral("%1 BETWEEN %2%3 AND 1000000")
                       .arg(widened(QStringLiteral("c.cno"), size), d.variant % 2 == 0 ? QString() : QStringLiteral("SYMMETRIC "))
                       .arg(-i);
               }));
    },
    // x IN (a, b, ...) of columns: x once for each.
    [](int size, const Draw& d) {
        const QStringList columns = {QStringLiteral("c.amt"), QStringLiteral("c.amtrec"), QStringLiteral("c.spare"),
                                     QStringLiteral("c.cautokey"), QStringLiteral("c.accautokey"), QStringLiteral("c.userautokey")};
        QStringList items = columns.mid(0, std::clamp(d.tables, 2, 5));
        items << QStringLiteral("1");
        return QStringLiteral("SELECT %1 FROM tblChequeDet c").arg(tested(d.aggregates, [&](int) {
                   return QStringLiteral("%1 IN (%2)").arg(widened(QStringLiteral("c.cno"), size), items.join(QStringLiteral(", ")));
               }));
    },
    // A USING column of a FULL JOIN: COALESCE of both sides at each reference.
    [](int size, const Draw& d) {
        return QStringLiteral("SELECT %1 FROM tblChequeDet a FULL JOIN tblChequeDet b USING (cno)")
            .arg(tested(d.tables, [&](int i) { return QStringLiteral("%1 > %2").arg(widened(QStringLiteral("cno"), size)).arg(-i); }));
    },
    // x IN (SELECT ...) over a union, x tested so against `tables` unions: a
    // semi join on x for each, its equality one more of x's class.
    [](int size, const Draw& d) {
        QStringList tests;
        const QString tested = widened(QStringLiteral("c.cno"), size);
        const QString arms = constantArms(d.arms);
        for (int j = 0; j < d.tables; ++j)
            tests << (d.variant % 2 == 0 ? QStringLiteral("%1 IN (SELECT u%2.v FROM (%3) u%2)").arg(tested).arg(j).arg(arms)
                                         : QStringLiteral("%1 IN (%2)").arg(tested, arms));
        return QStringLiteral("SELECT c.cno FROM tblChequeDet c WHERE %1").arg(tests.join(QStringLiteral(" AND ")));
    },
    // Equalities over joins, in ON or in WHERE: one class, each pair it
    // joins by written anew.
    [](int size, const Draw& d) {
        QString s = QStringLiteral("SELECT a0.cno FROM tblChequeDet a0");
        for (int i = 1; i < d.tables; ++i) {
            const QString eq = QStringLiteral("%1 = %2").arg(widened(QStringLiteral("a%1.cno").arg(i - 1), size),
                                                             widened(QStringLiteral("a%1.cno").arg(i), size));
            s += QStringLiteral(" JOIN tblChequeDet a%1 ON %2").arg(i).arg(eq);
        }
        return s;
    },
    // min and max over one table: the query copied for each, every
    // aggregate's argument and the condition with it. (Over a union the fence
    // keeps the arms a level of their own, which it does not copy.)
    [](int size, const Draw& d) {
        const QString columns[] = {QStringLiteral("u.cno"), QStringLiteral("u.amt")};
        QStringList calls;
        for (int i = 0; i < d.aggregates; ++i)
            calls << QStringLiteral("%1(%2)").arg(i % 2 == 0 ? QStringLiteral("min") : QStringLiteral("max"),
                                                  widened(columns[i / 2 % 2], size));
        return QStringLiteral("SELECT %1 FROM tblChequeDet u WHERE %2 > 0")
            .arg(calls.join(QStringLiteral(", ")), widened(QStringLiteral("u.cno"), size));
    },
    // A key named by its place over a union: the column's own expression.
    [](int size, const Draw& d) {
        const char* keys[] = {"SELECT %1 AS x FROM (%2) u ORDER BY 1", "SELECT %1 AS x, count(*) AS n FROM (%2) u GROUP BY 1",
                              "SELECT DISTINCT %1 AS x FROM (%2) u"};
        return QString::fromLatin1(keys[d.variant % 3]).arg(widened(QStringLiteral("u.v"), size), constantArms(d.arms));
    },
    // Equalities written in HAVING: without an aggregate they are WHERE's.
    [](int size, const Draw& d) {
        QStringList tables, keys, having;
        for (int i = 0; i < d.tables; ++i) {
            tables << (i == 0 ? QStringLiteral("tblChequeDet a0")
                              : QStringLiteral("tblChequeDet a%1 ON a%1.cno = a%2.cno").arg(i).arg(i - 1));
            keys << QStringLiteral("a%1.cno").arg(i);
            if (i > 0)
                having << QStringLiteral("%1 = %2").arg(widened(QStringLiteral("a%1.cno").arg(i - 1), size),
                                                        widened(QStringLiteral("a%1.cno").arg(i), size));
        }
        return QStringLiteral("SELECT a0.cno FROM %1 GROUP BY %2 HAVING %3")
            .arg(tables.join(QStringLiteral(" JOIN ")), keys.join(QStringLiteral(", ")), having.join(QStringLiteral(" AND ")));
    },
    // Windows over a named window whose key is long: each window of its own
    // frame a node (and a sort) of its own, printing the key. `size` the
    // key's texts.
    [](int size, const Draw& d) {
        QStringList key{QStringLiteral("c.party")};
        for (int i = 0; i < size; ++i)
            key << letters(20, i);
        QStringList windows;
        for (int i = 0; i < d.arms; ++i)
            windows << QStringLiteral("count(*) OVER (w ORDER BY c.cno ROWS BETWEEN %1 PRECEDING AND CURRENT ROW) AS n%1").arg(i);
        return QStringLiteral("SELECT c.cno, %1 FROM tblChequeDet c WINDOW w AS (PARTITION BY GREATEST(%2))")
            .arg(windows.join(QStringLiteral(", ")), key.join(QStringLiteral(", ")));
    },
    // Long quoted texts carried through joins: `size` the texts' length.
    [](int size, const Draw& d) {
        QStringList columns{QStringLiteral("c.cno")};
        for (int i = 0; i < d.aggregates * 4; ++i)
            columns << QStringLiteral("%1 AS t%2").arg(letters(size, i)).arg(i);
        QString s = QStringLiteral("SELECT %1 FROM tblChequeDet c").arg(columns.join(QStringLiteral(", ")));
        for (int j = 1; j < d.tables; ++j)
            s += QStringLiteral(" JOIN tblChequeDet d%1 ON d%1.cno = c.cno").arg(j);
        return s;
    },
    // Set operations nested through derived tables, their column naming the
    // inner arms or not: `size` the inner arms.
    [](int size, const Draw& d) { return nestedArms(d.outer, size, d.variant % 2 == 0, d.variant >= 3); },
    // "*" over derived tables nested 1 to 6 deep: a reference to each column
    // it stands for at each level. `size` the times the innermost names its
    // one column; what reads them all counts rows alone.
    [](int size, const Draw& d) {
        QString s = QStringLiteral("SELECT %1 FROM (SELECT c.cno AS x FROM tblChequeDet c) t0")
                        .arg(QStringList(size, QStringLiteral("t0.*")).join(QStringLiteral(", ")));
        for (int level = 1; level <= d.variant; ++level)
            s = QStringLiteral("SELECT t%1.* FROM (%2) t%1").arg(level).arg(s);
        return QStringLiteral("SELECT count(*) AS n FROM (%1) s").arg(s);
    },
};

}  // namespace

const std::vector<TwinShape>& twinShapes()
{
    // The server's memory for planning per unit counted (a part, a byte of
    // the printed plan, a level), the most measured on this shape with every
    // count in place (kB): the bound allows twice it.
    static const std::vector<TwinShape> shapes = {
        {"BETWEEN", "parse_expr.c transformAExprBetween", TwinUnit::Parts, 0.76},
        {"an IN list", "parse_expr.c transformAExprIn", TwinUnit::Parts, 0.75},
        {"a USING column", "parse_clause.c buildMergedJoinVar", TwinUnit::Parts, 0.93},
        {"x IN (SELECT ...) made a join", "prepjointree.c pull_up_sublinks", TwinUnit::Parts, 0.22},
        {"implied equalities", "equivclass.c", TwinUnit::Parts, 0.34},
        {"min and max copied", "planagg.c preprocess_minmax_aggregates", TwinUnit::Parts, 0.24},
        {"a key by its place", "pathkeys.c make_pathkeys_for_sortclauses", TwinUnit::Parts, 1.26},
        {"HAVING's equalities", "", TwinUnit::Parts, 0.26},
        {"windows over a named window", "", TwinUnit::Printed, 0.0003},
        {"long quoted texts", "", TwinUnit::Printed, 0.0017},
        {"nested unions read through derived tables", "", TwinUnit::Levels, 30.5},
        {"* over a derived table", "parse_target.c ExpandColumnRefStar", TwinUnit::Parts, 2.4},
    };
    return shapes;
}

void showValue(const Twin& twin, std::ostream& os)
{
    os << twinShapes().at(size_t(twin.shape)).name << ":\n  " << twin.narrow.substr(0, 2000) << "\n  "
       << twin.wide.substr(0, 2000);
}

rc::Gen<Twin> twinQueries()
{
    return rc::gen::exec([] {
        // Every shape as often, early cases (of small sizes) as late ones.
        const int shape = *rc::gen::resize(100, rc::gen::inRange(0, int(std::size(kShapes))));
        Draw d;
        d.variant = pick(0, 5);
        d.arms = pick(2, 100);
        d.tables = pick(2, 10);
        d.aggregates = pick(1, 8);
        int narrow = pick(1, 20);
        int wide = narrow + pick(150, 450);
        const std::string name = twinShapes().at(size_t(shape)).name;
        // (Drawn over the whole range in early cases too.)
        const auto anyOf = [](int lo, int hi) { return *rc::gen::resize(100, rc::gen::inRange(lo, hi + 1)); };
        if (name == "long quoted texts") {  // up to the longest a template may have
            narrow = pick(1, 50);
            wide = pick(500, 1000);
        } else if (name == "windows over a named window") {
            // Windows enough that the key's copies stand out of the noise; the
            // key as long as the plan's print bound leaves (its bytes times the
            // windows that carry it times their nodes).
            d.arms = anyOf(6, 16);
            wide = std::min({narrow + pick(600, 1800), 400000 / ((d.arms + 1) * (3 * d.arms + 13)), 990});
        } else if (name == "nested unions read through derived tables") {
            // Arms that read the WITH part, within the tables a query reads; or
            // arms of constants, within the levels a template may plan or (the
            // wider refused) past them.
            d.variant = anyOf(0, 5);
            narrow = pick(1, 3);
            if (d.variant < 3) {
                d.outer = pick(1, 2);
                wide = pick(12, 28 / d.outer);
            } else {
                d.outer = d.variant == 3 ? pick(1, 3) : anyOf(12, 30);
                wide = pick(90, 100);
            }
        } else if (name == "min and max copied") {
            // Few copies of much: each aggregate's argument and the condition
            // as large as an expression may be, within the parts the copies
            // come to.
            d.aggregates = anyOf(2, 3);
            wide = d.aggregates == 2 ? pick(700, 950) : pick(450, 600);
        } else if (name == "x IN (SELECT ...) made a join") {  // the tests within an expression's parts
            d.tables = anyOf(6, 12);
            d.arms = pick(2, 20);
            wide = 860 / d.tables;
        } else if (name == "* over a derived table") {  // within the columns a SELECT may have
            wide = pick(150, 200);
        } else if (name == "an IN list") {  // each test within an expression's parts
            d.tables = anyOf(3, 5);
            d.aggregates = anyOf(4, 8);
            wide = 960 / (d.tables + 2);
        } else if (name == "a USING column") {  // each test within an expression's parts
            d.tables = anyOf(6, 10);
            wide = pick(280, 320);
        } else if (name == "implied equalities") {  // within a template's length
            wide = std::min(wide, 3000 / (d.tables - 1));
        } else if (name == "HAVING's equalities") {  // HAVING one expression, within its parts
            d.tables = std::min(d.tables, 3);
            narrow = pick(1, 10);
            wide = narrow + pick(60, 110);
        }
        return Twin{shape, kShapes[shape](narrow, d).toStdString(), kShapes[shape](wide, d).toStdString()};
    });
}

}  // namespace TemplateMaker
