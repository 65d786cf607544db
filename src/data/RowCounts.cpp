/*
 * Keeps one process-wide list of named row counts. Each KnownCount constructor appends one entry,
 * and the lookups scan the list for an exact, case-sensitive name. The SQL helpers build
 * comparison fragments that those counts' statements can use.
 */
#include "data/RowCounts.h"

#include <QList>

namespace Db {

namespace {
// Filled while the program starts, by each writer's counts (in whatever
// order their units start), and only read after.
QList<RowCount>& counts()
{
    static QList<RowCount> all;
    return all;
}
}  // namespace

KnownCount::KnownCount(const RowCount& count)
    : m_name(count.name)
{
    // Q_ASSERT checks for a duplicate name only in debug builds; in release a second entry is
    // appended and rowCountNamed returns the first.
    Q_ASSERT(!rowCountNamed(count.name));
    counts().append(count);
}

std::optional<RowCount> rowCountNamed(const QString& name)
{
    for (const RowCount& c : std::as_const(counts()))
        if (c.name == name)
            return c;
    return std::nullopt;
}

QString proofStatement(const QString& name)
{
    const std::optional<RowCount> c = rowCountNamed(name);
    return c ? c->statement : QString();
}

QString sameNameSql(const QString& column)
{
    return QStringLiteral("lower(trim(coalesce(%1, ''))) = lower(trim(coalesce(CAST(? AS text), '')))").arg(column);
}

QString voucherLinesSql(const QString& lines, const QString& cheque, const QString& key)
{
    return QStringLiteral(" AND (SELECT COUNT(*) FROM %1 WHERE %2 = %3) = ?"
                          " AND abs((SELECT coalesce(SUM(amount), 0) FROM %1 WHERE %2 = %3) - ?) < 0.0005")
        .arg(lines, cheque, key);
}

}  // namespace Db
