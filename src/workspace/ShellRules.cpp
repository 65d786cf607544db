/*
 * Reads typed answers as bounded whole numbers and looks up a voucher by its number. voucherNumber
 * and copies share wholeNumber, which differ only in the range they allow.
 */
#include "workspace/ShellRules.h"

#include <limits>

#include "data/Db.h"
#include "runtime/Numbers.h"

namespace ShellRules {
namespace {

// The text as a whole number within [low, high]; nullopt otherwise.
std::optional<qint64> wholeNumber(const QString& text, qint64 low, qint64 high)
{
    const std::optional<double> n = Runtime::toNumber(text);
    // Checking against the widened range before rounding keeps out-of-range doubles away from the
    // integer conversion. The second check catches an edge such as the 32-bit maximum plus 0.5,
    // which rounds half to even to one past the maximum.
    if (!n || !(*n >= double(low) - 0.5 && *n <= double(high) + 0.5))
        return std::nullopt;
    const qint64 whole = Runtime::roundHalfEven(*n);
    if (whole < low || whole > high)
        return std::nullopt;
    return whole;
}

}  // namespace

int voucherNumber(const QString& answer)
{
    const auto n = wholeNumber(answer, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    return n ? int(*n) : 0;
}

std::optional<int> findVoucher(const QSqlDatabase& db, int number, int compKey, QString* error)
{
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT pvno, chkAutokey FROM tblPV WHERE compAutokey = ?"
                       " AND ltrim(trim(pvno), '0') = ? ORDER BY pvAutokey"),
        {compKey, QString::number(number)});
    if (error)
        *error = rs.ok() ? QString() : rs.error();
    if (!rs.ok() || rs.isEmpty())
        return std::nullopt;
    return rs.value(1).toInt();
}

std::optional<int> copies(const QString& text)
{
    const auto n = wholeNumber(text, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    if (!n)
        return std::nullopt;
    return int(*n);
}

}  // namespace ShellRules
