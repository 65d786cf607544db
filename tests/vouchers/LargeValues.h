#pragma once
// Template queries whose values grow past any bound the reading keeps: a
// text doubled over nested subqueries, rows as wide as a text repeated, and
// one call that would work for hours on such texts. Shared by the reading's
// tests and its benchmark.

#include <QList>
#include <QString>
#include <QStringList>

namespace LargeValues {

// A text of `chars` characters doubled `times` times, by nesting one
// subquery in another: no recursion, no call that repeats.
inline QString doubled(char c, int chars, int times)
{
    QString q = QStringLiteral("SELECT '%1' AS v").arg(QString(chars, QLatin1Char(c)));
    for (int i = 0; i < times; ++i)
        q = QStringLiteral("SELECT v || v AS v FROM (%1) d%2").arg(q).arg(i);
    return q;
}

// The same value `n` times in one row.
inline QString wide(int n, const QString& from)
{
    QStringList columns;
    for (int i = 0; i < n; ++i)
        columns << QStringLiteral("w.v AS c%1").arg(i);
    return QStringLiteral("SELECT %1 FROM (%2) w").arg(columns.join(QStringLiteral(", ")), from);
}

struct Query {
    const char* what;
    QString sql;
};

// In the server's dialect or in SQLite's.
inline QList<Query> queries(bool server)
{
    // One call that compares two long texts position by position: hours of
    // work on the server, where a cancel is not looked at inside the call.
    const QString longCall =
        server ? QStringLiteral("SELECT position(('b' || n.v) IN h.v) AS party FROM (%1) h, (%2) n")
                     .arg(doubled('a', 1000, 8), doubled('a', 1000, 7))
               : QStringLiteral("SELECT instr(h.v, n.v || 'b') AS party FROM (%1) h, (%2) n")
                     .arg(doubled('a', 1000, 8), doubled('a', 1000, 7));
    return {
        {"a doubled text", QStringLiteral("SELECT v AS party FROM (%1) x").arg(doubled('x', 1000, 14))},
        {"a wide row", wide(200, doubled('x', 1000, 5))},
        {"a wider row", wide(1000, doubled('x', 1000, 5))},
        {"one long call", longCall},
    };
}

}  // namespace LargeValues
