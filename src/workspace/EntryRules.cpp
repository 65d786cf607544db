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

struct Sums {
    Currency issued, received;
};

// The sums of the account's rows whose cheque date lies in [from, until);
// an invalid from leaves the range open below. The range compares the column
// itself, so the index on (AccAutokey, cdate, amt, amtRec) answers it alone
// and the cost follows the rows summed, never the register's size; a row
// stored with a time of day still counts on its own day. Each amount is
// added as a whole count of ten-thousandths, so sums read in parts add up
// exactly to the sum read whole.
std::optional<Sums> sums(const QSqlDatabase& db, int accKey, const QDate& from, const QDate& until)
{
    static const QString columns = QStringLiteral(
        "SELECT CAST(sum(CAST(round(amt * 10000) AS BIGINT)) AS BIGINT),"
        " CAST(sum(CAST(round(amtRec * 10000) AS BIGINT)) AS BIGINT) FROM tblChequeDet WHERE AccAutokey = ?");
    static const QString inDays = columns + QStringLiteral(" AND cdate >= ? AND cdate < ?");
    static const QString before = columns + QStringLiteral(" AND cdate < ?");
    const Db::Snapshot rs = from.isValid() ? Db::Snapshot::open(db, inDays, {accKey, from, until})
                                           : Db::Snapshot::open(db, before, {accKey, until});
    if (!rs.ok() || rs.isEmpty())
        return std::nullopt;
    // An empty sum (no row) counts as 0.
    return Sums{Currency::fromRaw(rs.value(0).toLongLong()), Currency::fromRaw(rs.value(1).toLongLong())};
}

Currency plus(Currency a, Currency b) { return Currency::fromRaw(a.raw() + b.raw()); }
Currency minus(Currency a, Currency b) { return Currency::fromRaw(a.raw() - b.raw()); }

// Received less issued.
Currency net(const Sums& s) { return minus(s.received, s.issued); }

}  // namespace

std::optional<Currency> dayTotal(const QSqlDatabase& db, int accKey, const QDate& date, Currency amount)
{
    const auto s = sums(db, accKey, date, date.addDays(1));
    if (!s)
        return std::nullopt;
    return plus(amount, s->issued);
}

std::optional<Currency> balance(const QSqlDatabase& db, int accKey, const QDate& date, Currency amount)
{
    const auto s = sums(db, accKey, QDate(), date.addDays(1));
    if (!s)
        return std::nullopt;
    return minus(net(*s), amount);
}

std::optional<Currency> KeptBalance::balance(const QSqlDatabase& db, int accKey, const QDate& date, Currency amount)
{
    if (!m_before || m_acc != accKey || m_day != date) {
        m_before.reset();
        const auto s = sums(db, accKey, QDate(), date);
        if (!s)
            return std::nullopt;
        m_before = net(*s);
        m_acc = accKey;
        m_day = date;
    }
    const auto day = sums(db, accKey, date, date.addDays(1));
    if (!day)
        return std::nullopt;
    return minus(plus(*m_before, net(*day)), amount);
}

void KeptBalance::written(int accKey, const QDate& cdate)
{
    // A row dated on the day or later is read with the day, or not at all.
    if ((accKey == 0 || accKey == m_acc) && (!cdate.isValid() || cdate < m_day))
        m_before.reset();
}

QString text(const QDate& date, Currency value)
{
    return QStringLiteral("Total Amount On ") + Runtime::formatDate(date, gDateFmt) + QLatin1Char(' ') +
           Runtime::formatNumber(value, u"0.00");
}

}  // namespace RunningTotal

namespace PreparedCheque {

NumberedCheque::Result save(const QSqlDatabase& db, const Cheque& c, QString* error, const NumberedCheque::Ask& ask)
{
    const Db::Row row{{QStringLiteral("AccAutokey"), c.accKey},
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
                      {QStringLiteral("towords"), c.words}};
    // A printed leaf keeps the number it was printed with; only a cheque
    // not printed yet may be offered another.
    const NumberedCheque::Result r = c.printed()
                                         ? NumberedCheque::add(db, row, c.accKey, c.cno, /*evenIfTaken=*/true)
                                         : NumberedCheque::record(db, row, c.accKey, c.cno, ask);
    if (error)
        *error = r.error;
    return r;
}

}  // namespace PreparedCheque
