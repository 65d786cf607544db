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

std::optional<bool> inUse(const QSqlDatabase& db, int accKey, int number)
{
    return NumberedCheque::taken(db, accKey, number);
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
// added as the register rounds and counts it, in whole thousandths, so sums
// read in parts add up exactly to the sum read whole.
std::optional<Sums> sums(const QSqlDatabase& db, int accKey, const QDate& from, const QDate& until, int decimals)
{
    const auto total = [&](const char* column) {
        const QString each = Db::thousandths(db, QLatin1String(column), QStringLiteral("?"));
        return QStringLiteral("CAST(sum(%1) AS BIGINT)").arg(each);
    };
    const QString columns = QStringLiteral("SELECT ") + total("amt") + QStringLiteral(", ") + total("amtRec") +
                            QStringLiteral(" FROM tblChequeDet WHERE AccAutokey = ?");
    const int d = decimals == 3 ? 3 : 2;
    const Db::Snapshot rs =
        from.isValid() ? Db::Snapshot::open(db, columns + QStringLiteral(" AND cdate >= ? AND cdate < ?"),
                                            {d, d, accKey, from, until})
                       : Db::Snapshot::open(db, columns + QStringLiteral(" AND cdate < ?"), {d, d, accKey, until});
    if (!rs.ok() || rs.isEmpty())
        return std::nullopt;
    // An empty sum (no row) counts as 0.
    const auto raw = [&](int c) { return Currency::fromRaw(rs.value(c).toLongLong() * (Currency::Scale / 1000)); };
    return Sums{raw(0), raw(1)};
}

Currency plus(Currency a, Currency b) { return Currency::fromRaw(a.raw() + b.raw()); }
Currency minus(Currency a, Currency b) { return Currency::fromRaw(a.raw() - b.raw()); }

// Received less issued.
Currency net(const Sums& s) { return minus(s.received, s.issued); }

}  // namespace

std::optional<Currency> dayTotal(const QSqlDatabase& db, int accKey, const QDate& date, Currency amount,
                                 int decimals)
{
    const auto s = sums(db, accKey, date, date.addDays(1), decimals);
    if (!s)
        return std::nullopt;
    return plus(amount, s->issued);
}

std::optional<Currency> balance(const QSqlDatabase& db, int accKey, const QDate& date, Currency amount,
                                int decimals)
{
    const auto s = sums(db, accKey, QDate(), date.addDays(1), decimals);
    if (!s)
        return std::nullopt;
    return minus(net(*s), amount);
}

std::optional<Currency> KeptBalance::balance(const QSqlDatabase& db, int accKey, const QDate& date, Currency amount,
                                             int decimals)
{
    if (!m_before || m_acc != accKey || m_day != date || m_decimals != decimals) {
        m_before.reset();
        const auto s = sums(db, accKey, QDate(), date, decimals);
        if (!s)
            return std::nullopt;
        m_before = net(*s);
        m_acc = accKey;
        m_day = date;
        m_decimals = decimals;
    }
    const auto day = sums(db, accKey, date, date.addDays(1), decimals);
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

QString text(const QDate& date, Currency value, int decimals)
{
    return QStringLiteral("Total Amount On ") + Runtime::formatDate(date, gDateFmt) + QLatin1Char(' ') +
           Runtime::plainAmount(value, decimals == 3 ? 3 : 2);
}

}  // namespace RunningTotal

namespace PreparedCheque {

NumberedCheque::Result save(const QSqlDatabase& db, const Cheque& c, QString* error, const NumberedCheque::Ask& ask,
                            Db::UnsureWrite* hold)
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
    const NumberedCheque::Result r =
        c.printed() ? NumberedCheque::add(db, row, c.accKey, c.cno, /*evenIfTaken=*/true, hold)
                    : NumberedCheque::record(db, row, c.accKey, c.cno, ask, hold, c.cnoOffered);
    if (error)
        *error = r.error;
    return r;
}

std::optional<qint64> EntryInHand::number(int accKey, qint64 box, bool offered) const
{
    // Whoever asked the server meanwhile, the entry's record stays its own
    // while the entry holds its work.
    const qint64 record = accKey == m_accKey ? NumberedCheque::numberOfRecord(m_write.record()) : 0;
    if (record <= 0 || (!offered && box != record))
        return std::nullopt;
    return record;
}

Db::UnsureWrite* EntryInHand::hold(int accKey)
{
    if (accKey != m_accKey)
        clear();
    m_accKey = accKey;
    return &m_write;
}

QString EntryInHand::held(int accKey) const { return accKey == m_accKey ? m_held : QString(); }

void EntryInHand::another()
{
    m_held.clear();
    m_write.release();
}

void EntryInHand::saved(int accKey, const NumberedCheque::Result& r)
{
    if (accKey != m_accKey)
        clear();
    m_accKey = accKey;
    // Told what the register holds of the entry's record: the next Save asks.
    if (r.outcome == NumberedCheque::Outcome::Failed && r.told && !r.answered.isEmpty())
        m_held = r.answered;
    else if (r.outcome == NumberedCheque::Outcome::Stored)
        m_held.clear();
}

Db::UnsureWrite* EntryInHand::unsure()
{
    return m_write.pending() ? &m_write : nullptr;
}

void EntryInHand::clear()
{
    m_write.release();
    m_held.clear();
}

}  // namespace PreparedCheque
