/*
 * Normalizes the values a repeatable write compares and decides whether two writes are one work:
 * an offered key's same entry matches first, then the record must match, then a shared row when
 * both list rows.
 */
#include "data/unsure/Written.h"

#include "runtime/Numbers.h"

namespace Db {

QString writtenName(const QString& name) { return name.trimmed().toLower(); }

QString writtenNumber(const QString& typed, int decimals)
{
    const std::optional<double> n = Runtime::toNumber(typed.trimmed());
    return n ? QString::number(*n, 'f', decimals) : typed.trimmed();
}

bool sameWork(const Written& earlier, const Written& next)
{
    if (next.offered && !next.entry.isEmpty() && next.entry == earlier.entry)
        return true;
    if (earlier.record != next.record)
        return false;
    // A write without rows matches on its record alone.
    if (earlier.parts.isEmpty() || next.parts.isEmpty())
        return true;
    for (const QString& part : next.parts)
        if (earlier.parts.contains(part))
            return true;
    return false;
}

QString writtenAmount(double amount)
{
    // 12.5 gives "12.500", chopped to "12.50"; 12.345 keeps three decimals.
    const QString three = QString::number(amount, 'f', 3);
    return three.endsWith(QLatin1Char('0')) ? three.chopped(1) : three;
}

}  // namespace Db
