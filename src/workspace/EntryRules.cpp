#include "workspace/EntryRules.h"

#include <algorithm>

#include "data/Db.h"
#include "data/Globals.h"
#include "data/Lookups.h"
#include "runtime/Dates.h"
#include "runtime/Numbers.h"

namespace ChequeNumbers {

QString format(qint64 number) { return Runtime::formatNumber(double(number), u"000000"); }

qint64 next(int accKey, QString* error)
{
    QString why;
    const qint64 last = MainMod::getLastCno(accKey, &why);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return 0;
    }
    return last + 1;
}

QString afterChange(const QString& text, qint64 fallback)
{
    return Runtime::isNumber(text) ? text : QString::number(fallback);
}

std::optional<bool> inUse(const QSqlDatabase& db, int accKey, int number)
{
    const Db::Snapshot rs = Db::Snapshot::open(
        db, QStringLiteral("SELECT CAutokey FROM tblChequeDet WHERE AccAutokey = ? AND cno = ? LIMIT 1"),
        {accKey, number});
    if (!rs.ok())
        return std::nullopt;
    return !rs.isEmpty();
}

}  // namespace ChequeNumbers

namespace EntryDates {

Check check(const QDate& date, const QDate& today)
{
    const qint64 days = today.daysTo(date);
    if (days > kMaxDaysAhead)
        return Check::FarAhead;
    if (days < 0)
        return Check::Past;
    return Check::Fine;
}

}  // namespace EntryDates

namespace RunningTotal {
namespace {

// The sums of the account's rows whose cheque date lies in [from, until);
// an invalid from leaves the range open below. The range compares the column
// itself, so the index on (AccAutokey, cdate, amt, amtRec) answers it alone
// and the cost follows the rows summed, never the register's size; a row
// stored with a time of day still counts on its own day.
std::optional<QPair<double, double>> sums(const QSqlDatabase& db, int accKey, const QDate& from, const QDate& until)
{
    const Db::Snapshot rs =
        from.isValid()
            ? Db::Snapshot::open(db,
                                 QStringLiteral("SELECT sum(amt), sum(amtRec) FROM tblChequeDet"
                                                " WHERE AccAutokey = ? AND cdate >= ? AND cdate < ?"),
                                 {accKey, from, until})
            : Db::Snapshot::open(db,
                                 QStringLiteral("SELECT sum(amt), sum(amtRec) FROM tblChequeDet"
                                                " WHERE AccAutokey = ? AND cdate < ?"),
                                 {accKey, until});
    if (!rs.ok() || rs.isEmpty())
        return std::nullopt;
    // An empty sum (no row) counts as 0.
    return qMakePair(rs.value(0).toDouble(), rs.value(1).toDouble());
}

}  // namespace

std::optional<double> dayTotal(const QSqlDatabase& db, int accKey, const QDate& date, double amount)
{
    const auto s = sums(db, accKey, date, date.addDays(1));
    if (!s)
        return std::nullopt;
    return amount + s->first;
}

std::optional<double> balance(const QSqlDatabase& db, int accKey, const QDate& date, double amount)
{
    const auto s = sums(db, accKey, QDate(), date.addDays(1));
    if (!s)
        return std::nullopt;
    return s->second - s->first - amount;
}

QString text(const QDate& date, double value)
{
    return QStringLiteral("Total Amount On ") + Runtime::formatDate(date, gDateFmt) + QLatin1Char(' ') +
           Runtime::formatNumber(value, u"0.00");
}

}  // namespace RunningTotal

namespace PreparedCheque {

NumberedCheque::Result save(const QSqlDatabase& db, const Cheque& c, QString* error, const NumberedCheque::Ask& ask)
{
    const NumberedCheque::Result r = NumberedCheque::record(db,
                      {{QStringLiteral("AccAutokey"), c.accKey},
                       {QStringLiteral("compAutokey"), c.compKey},
                       {QStringLiteral("party"), c.party},
                       {QStringLiteral("odate"), c.odate},
                       {QStringLiteral("cdate"), c.security ? EntryDates::securityDate() : c.cdate},
                       {QStringLiteral("amt"), c.amount},
                       {QStringLiteral("bank"), c.bank},
                       {QStringLiteral("ref"), c.ref},
                       {QStringLiteral("cno"), c.cno},
                       {QStringLiteral("userAutokey"), c.userKey},
                       {QStringLiteral("amtRec"), 0.0},
                       {QStringLiteral("status"), c.status},
                       {QStringLiteral("sec"), c.security ? QStringLiteral("1") : QStringLiteral("0")},
                       {QStringLiteral("towords"), c.words}},
                      c.accKey, c.cno, ask);
    if (error)
        *error = r.error;
    return r;
}

}  // namespace PreparedCheque
