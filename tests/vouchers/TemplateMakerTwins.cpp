// Twin templates: one shape written twice, an expression the planner copies
// written wider in the second. What the server builds for the two differs
// by what it builds of the wider expression's copies alone: whatever else
// the shape costs it (weighing joins, planning arms) is the same in both.

#include "TemplateMaker.h"
#include "TemplateMakerParts.h"

namespace TemplateMaker {

namespace {

// GREATEST of `width` references to `column`: an expression of about twice
// as many parts.
QString widened(const QString& column, int width)
{
    QStringList names;
    for (int i = 0; i < width; ++i)
        names << column;
    return QStringLiteral("GREATEST(%1)").arg(names.join(QStringLiteral(", ")));
}

// Arms of constants: SELECT 0 AS v UNION ALL SELECT 1 ...
QString constantArms(int arms)
{
    QStringList s;
    for (int i = 0; i < arms; ++i)
        s << (i == 0 ? QStringLiteral("SELECT 0 AS v") : QStringLiteral("SELECT %1").arg(i));
    return s.join(QStringLiteral(" UNION ALL "));
}

// The shapes the planner copies an expression in, each with its width.
QString twin(int shape, int variant, int width, int arms, int tables, int aggregates)
{
    switch (shape) {
    case 0:  // x IN (SELECT ...) over a union: a semi join on x, into each arm
        return QString::fromLatin1(variant == 0 ? "SELECT c.cno FROM tblChequeDet c WHERE %1 IN (SELECT u.v FROM (%2) u)"
                                                : "SELECT c.cno FROM tblChequeDet c WHERE %1 IN (%2)")
            .arg(widened(QStringLiteral("c.cno"), width), constantArms(arms));
    case 1: {  // equalities over joins: one class, each pair it joins by written anew
        QString s = QStringLiteral("SELECT a0.cno FROM tblChequeDet a0");
        for (int i = 1; i < tables; ++i)
            s += QStringLiteral(" JOIN tblChequeDet a%1 ON %2 = %3")
                     .arg(i)
                     .arg(widened(QStringLiteral("a%1.cno").arg(i - 1), width),
                          widened(QStringLiteral("a%1.cno").arg(i), width));
        return s;
    }
    case 2: {  // min and max over a union of tables: the query copied for each
        QStringList from;
        for (int i = 0; i < std::min(arms, tables); ++i)
            from << QStringLiteral("SELECT cno, amt, cdate, party FROM tblChequeDet");
        const QStringList calls = {QStringLiteral("min(u.cno)"),   QStringLiteral("max(u.cno)"),
                                   QStringLiteral("min(u.amt)"),   QStringLiteral("max(u.amt)"),
                                   QStringLiteral("min(u.cdate)"), QStringLiteral("max(u.cdate)"),
                                   QStringLiteral("min(u.party)"), QStringLiteral("max(u.party)")};
        return QStringLiteral("SELECT %1 FROM (%2) u WHERE %3 > 0")
            .arg(calls.mid(0, aggregates).join(QStringLiteral(", ")), from.join(QStringLiteral(" UNION ALL ")),
                 widened(QStringLiteral("u.cno"), width));
    }
    case 3: {  // a key named by its place over a union: into each arm
        const char* keys[] = {"SELECT %1 AS x FROM (%2) u ORDER BY 1", "SELECT %1 AS x, count(*) AS n FROM (%2) u GROUP BY 1",
                              "SELECT DISTINCT %1 AS x FROM (%2) u"};
        return QString::fromLatin1(keys[variant]).arg(widened(QStringLiteral("u.v"), width), constantArms(arms));
    }
    default:  // a condition over a union: into each arm
        return QStringLiteral("SELECT u.v FROM (%1) u WHERE %2 > 0").arg(constantArms(arms), widened(QStringLiteral("u.v"), width));
    }
}

}  // namespace

rc::Gen<std::pair<std::string, std::string>> twinQueries()
{
    return rc::gen::exec([] {
        const int shape = pick(0, 4);
        const int variant = pick(0, 2) % (shape == 0 ? 2 : 3);
        const int arms = pick(2, 100);
        const int tables = pick(2, 10);
        const int aggregates = pick(1, 8);
        const int narrow = pick(1, 20);
        const int wide = narrow + pick(150, 450);
        return std::pair{twin(shape, variant, narrow, arms, tables, aggregates).toStdString(),
                         twin(shape, variant, wide, arms, tables, aggregates).toStdString()};
    });
}

}  // namespace TemplateMaker
