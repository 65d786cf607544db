#include "data/NumberedCheque.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <limits>

#include "data/DbFailure.h"
#include "data/DbTell.h"

#include "data/Lookups.h"
#include "data/RegisterChanges.h"
#include "data/SchemaCatalogue.h"
#include "data/unsure/UnsureWrite.h"
#include "data/unsure/WriteKey.h"

namespace NumberedCheque {

namespace {
const QString kRegister = QStringLiteral("tblChequeDet");
// The class of the server's advisory locks that guard cheque numbers; the
// second key is the account.
constexpr int kNumberLock = 0x51434e4f;

// How often a Save waiting on another desk's hold of the account asks again.
constexpr int kAskAgainMs = 100;

// Only issued rows hold the account's numbers.
const QLatin1String kIssued(" AND amtRec = 0");

}  // namespace

QString sixDigits(qint64 n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

namespace {

// Takes the server's advisory lock that ask (one try) asks for, until the
// transaction ends. Another desk holds it: saving now, or gone away while
// it held it, which the server ends within its own bounds. The wait
// outlasts those bounds, so a desk gone away never fails this Save. It asks
// again every moment rather than waiting inside a statement: meanwhile the
// window paints and its note's Stop ends the wait at once, with nothing
// left waiting on the server. busy: what a wait past its bound says.
bool waitFor(const std::function<QVariant()>& ask, const std::function<QString()>& busy, QString* error)
{
    QVariant had = ask();
    if (!had.isValid() || had.toBool())
        return had.isValid();
    QElapsedTimer waited;
    waited.start();
    const auto noteGoes = qScopeGuard([] { Db::lockWaitEnds(); });
    for (;;) {
        if (waited.elapsed() >= Db::kLockWaitMs) {
            if (error)
                *error = busy();
            return false;
        }
        if (!Db::pauseForLock(kAskAgainMs)) {
            if (error)
                *error = Db::lockWaitStoppedText();
            return false;
        }
        had = ask();
        if (!had.isValid() || had.toBool())
            return had.isValid();
    }
}

qint64 receivedLockKey(int company, qint64 number)
{
    // One bigint key each, negative: the sign bit is the received numbers'
    // class (the program's other single keys are positive, its account
    // locks a pair of keys), the company in the bits above the number's 31.
    return std::numeric_limits<qint64>::min() | (qint64(company & 0x7fffffff) << 31) | (number & 0x7fffffff);
}

}  // namespace

bool lock(const QSqlDatabase& db, int accKey, QString* error)
{
    if (Schema::engineOf(db) != Schema::Engine::PostgreSQL)
        return true;
    return waitFor(
        [&] {
            return Db::scalar(
                db, QStringLiteral("SELECT pg_try_advisory_xact_lock(CAST(? AS integer), CAST(? AS integer))"),
                {kNumberLock, accKey}, QVariant(), error);
        },
        Db::accountBusyText, error);
}

bool lockReceived(const QSqlDatabase& db, int company, const QList<qint64>& numbers, QString* error)
{
    if (Schema::engineOf(db) != Schema::Engine::PostgreSQL)
        return true;
    // Each number once, ascending: two stores of numbers in common take
    // them in one order, so neither holds one the other waits on meanwhile.
    QList<qint64> sorted;
    for (qint64 n : numbers)
        if (n > 0)
            sorted << n;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (qint64 n : std::as_const(sorted)) {
        const auto ask = [&] {
            return Db::scalar(db, QStringLiteral("SELECT pg_try_advisory_xact_lock(CAST(? AS bigint))"),
                              {receivedLockKey(company, n)}, QVariant(), error);
        };
        if (!waitFor(ask, Db::receivedBusyText, error))
            return false;
    }
    return true;
}

std::optional<bool> taken(const QSqlDatabase& db, int accKey, qint64 number, int exceptKey, QString* error)
{
    QString why;
    const QVariant used = Db::scalar(
        db, QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE AccAutokey = ? AND cno = ? AND CAutokey <> ?") +
                kIssued,
        {accKey, number, exceptKey}, QVariant(), &why);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    return used.toLongLong() > 0;
}

std::optional<QList<qint64>> takenOf(const QSqlDatabase& db, int accKey, const QList<qint64>& numbers, QString* error)
{
    QList<qint64> out;
    if (numbers.isEmpty())
        return out;
    const auto [lo, hi] = std::minmax_element(numbers.begin(), numbers.end());
    // One read of the numbers' span, however many rows the batch has.
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT DISTINCT cno FROM tblChequeDet WHERE AccAutokey = ? AND cno >= ? AND cno <= ?") +
            kIssued + QStringLiteral(" ORDER BY cno"),
        {accKey, *lo, *hi});
    if (!rs.ok()) {
        if (error)
            *error = rs.error();
        return std::nullopt;
    }
    const QSet<qint64> wanted(numbers.begin(), numbers.end());
    for (int r = 0; r < rs.count(); ++r)
        if (const qint64 n = rs.at(r, 0).toLongLong(); wanted.contains(n))
            out << n;
    return out;
}

qint64 nextFreeRun(const QSqlDatabase& db, int accKey, qint64 from, qint64 count, QString* error)
{
    qint64 start = from;
    for (;;) {
        // The highest number in use inside the run: the run can start only after it.
        QString why;
        const QVariant v = Db::scalar(
            db, QStringLiteral("SELECT MAX(cno) FROM tblChequeDet WHERE AccAutokey = ? AND cno >= ? AND cno <= ?") +
                    kIssued,
            {accKey, start, start + std::max<qint64>(count, 1) - 1}, QVariant(), &why);
        if (!why.isEmpty()) {
            if (error)
                *error = why;
            return 0;
        }
        if (v.isNull())
            return start;
        start = v.toLongLong() + 1;
    }
}

qint64 nextFree(const QSqlDatabase& db, int accKey, qint64 from, QString* error)
{
    QString why;
    // The first number after from whose successor is not in use: from
    // itself when that is free, else the end of the run of numbers in use.
    const QVariant v = Db::scalar(
        db,
        QStringLiteral("SELECT MIN(c.cno) + 1 FROM tblChequeDet c WHERE c.AccAutokey = ? AND c.cno >= ?"
                       " AND c.amtRec = 0 AND NOT EXISTS (SELECT 1 FROM tblChequeDet d"
                       " WHERE d.AccAutokey = c.AccAutokey AND d.cno = c.cno + 1 AND d.amtRec = 0)"),
        {accKey, from}, QVariant(), &why);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return 0;
    }
    return v.isNull() ? from + 1 : std::max<qint64>(v.toLongLong(), from + 1);
}

qint64 nextNumber(const QSqlDatabase& db, int accKey, QString* error)
{
    QString why;
    const qint64 last = MainMod::getLastCno(db, accKey, &why);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return 0;
    }
    return nextFreeRun(db, accKey, std::max<qint64>(last, 0) + 1, 1, error);
}

namespace {

QDate chequeDateOf(const Db::Row& row)
{
    for (const auto& [col, val] : row)
        if (col.compare(QLatin1String("cdate"), Qt::CaseInsensitive) == 0 && val.typeId() == QMetaType::QDate)
            return val.toDate();
    return QDate();
}

// What a cheque's record writes, for a Save that repeats it.
Db::Written written(const Db::Row& row, int accKey, qint64 number)
{
    const auto value = [&](const char* column) {
        for (const auto& [col, val] : row)
            if (col.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                return val;
        return QVariant();
    };
    const double amt = value("amt").toDouble();
    const QString amount = QString::number(amt, 'f', 3);
    const QString party = value("party").toString().trimmed();
    const QString cdate = value("cdate").toDate().toString(Qt::ISODate);
    Db::Written w{QStringLiteral("cheque %1 %2").arg(accKey).arg(number),
                  {Db::writtenName(party), amount, cdate, value("sec").toString()},
                  QStringLiteral("The cheque %1 to %2 for %3").arg(sixDigits(number), party, Db::writtenAmount(amt))};
    w.entry = QStringLiteral("cheque %1").arg(accKey);
    return w;
}

}  // namespace

qint64 numberOfRecord(const QString& record)
{
    const QStringList parts = record.split(QLatin1Char(' '));
    return parts.size() == 3 && parts[0] == QLatin1String("cheque") ? parts[2].toLongLong() : 0;
}

Result add(const QSqlDatabase& db, const Db::Row& row, int accKey, qint64 number, bool evenIfTaken,
           Db::UnsureWrite* hold, bool offered)
{
    Result r;
    r.number = number;
    Db::UnsureWrite own;
    Db::UnsureWrite& write = hold ? *hold : own;
    Db::Written what = written(row, accKey, number);
    // A cheque without a number takes the account's next: the program's
    // choice, as an offered one is.
    what.offered = offered || number <= 0;
    const auto work = [&](Db::Written& sent, QString* error) {
        if (!lock(db, accKey, error))
            return false;
        if (number <= 0) {
            // Read under the lock: no other desk takes it before the commit.
            number = r.number = nextNumber(db, accKey, error);
            if (number == 0)
                return false;
        } else {
            const auto used = taken(db, accKey, number, 0, error);
            if (!used)
                return false;
            if (*used && !evenIfTaken) {
                r.offered = nextFree(db, accKey, number, error);
                if (r.offered > 0)
                    r.outcome = Outcome::Taken;
                return false;
            }
            r.duplicate = *used;
        }
        Db::Row values;
        for (const auto& [col, val] : row)
            if (col.compare(QLatin1String("cno"), Qt::CaseInsensitive) != 0)
                values.append({col, val});
        values.append({QStringLiteral("cno"), number});
        r.key = Db::insert(db, kRegister, values, error);
        if (r.key < 0)
            return false;
        // The record as written: a number read here is the cheque's.
        const bool wasOffered = sent.offered;
        sent = written(row, accKey, number);
        sent.offered = wasOffered;
        write.stored = r.key;
        return true;
    };
    switch (Db::repeatWrite(db, write, what, work, &r.error)) {
    case Db::Repeated::Same:
        r.outcome = Outcome::Stored;
        r.key = write.stored.toInt();
        // Found under the number its own Save had: told as such.
        if (write.answeredRecord != what.record) {
            r.answered = write.answered;
            r.number = numberOfRecord(write.answeredRecord);
        }
        // Whether another row carries its number, as the register has it now.
        r.duplicate = taken(db, accKey, r.number, r.key).value_or(false);
        RegisterChanges::written(accKey, chequeDateOf(row));
        return r;
    case Db::Repeated::Stored:
        r.outcome = Outcome::Stored;
        r.error.clear();
        RegisterChanges::written(accKey, chequeDateOf(row));
        return r;
    case Db::Repeated::Differs:
    case Db::Repeated::Refused:
        // Stored with other values, found by the hold or refused by its key:
        // named, so that the next Save asks before another cheque.
        if (write.changed)
            r.answered = write.answered;
        r.other = write.changed && write.answeredRecord != what.record;
        [[fallthrough]];
    case Db::Repeated::Unknown:
        r.told = true;
        r.key = -1;
        return r;
    case Db::Repeated::Stopped:
        if (r.outcome == Outcome::Taken)
            return r;
        break;
    case Db::Repeated::Failed:
        r.told = write.spoke();
        break;
    }
    r.key = -1;
    if (r.error.isEmpty())
        r.error = QStringLiteral("The cheque could not be stored.");
    return r;
}

Result retry(qint64 number, const Ask& ask, const Attempt& attempt)
{
    bool evenIfTaken = false;
    for (;;) {
        Result r = attempt(number, evenIfTaken);
        if (r.outcome != Outcome::Taken)
            return r;
        // Asked with no transaction open: the question holds no lock.
        const std::optional<bool> offered = ask ? ask(r.number, r.offered) : std::optional<bool>(false);
        if (!offered) {
            r.outcome = Outcome::Cancelled;
            return r;
        }
        if (*offered)
            number = r.offered;
        else
            evenIfTaken = true;
    }
}

Result record(const QSqlDatabase& db, const Db::Row& row, int accKey, qint64 number, const Ask& ask,
              Db::UnsureWrite* hold, bool offered)
{
    Db::UnsureWrite own;
    Db::UnsureWrite& write = hold ? *hold : own;
    return retry(number, ask, [&](qint64 n, bool evenIfTaken) {
        Result r = add(db, row, accKey, n, evenIfTaken, &write, offered);
        offered = false;
        return r;
    });
}

QString receivedKey(int company, int accKey, qint64 number)
{
    return Db::namedWriteKey({QStringLiteral("received"), QString::number(company), QString::number(accKey),
                              QString::number(number)});
}

std::optional<QList<Received>> receivedOf(const QSqlDatabase& db, int company, const QList<qint64>& numbers,
                                          QString* error)
{
    QList<Received> out;
    QList<qint64> numbered;
    for (qint64 n : numbers)
        if (n > 0 && !numbered.contains(n))
            numbered << n;
    // Each number by the company's number index, so that the read grows
    // with the rows of those numbers, never with the register; bound in
    // chunks well within either engine's count of parameters.
    constexpr int kChunk = 500;
    for (qsizetype from = 0; from < numbered.size(); from += kChunk) {
        const QList<qint64> chunk = numbered.mid(from, kChunk);
        QVariantList params{company};
        for (qint64 n : chunk)
            params << n;
        QStringList marks(chunk.size(), QStringLiteral("?"));
        // The account as it is named now.
        const Db::Snapshot rs = Db::Snapshot::open(
            db,
            QStringLiteral("SELECT c.cno, c.party, c.amtRec, c.cdate, COALESCE(a.AccBank, c.bank), c.ref, c.status,"
                           " c.AccAutokey, c.CAutokey"
                           " FROM tblChequeDet c LEFT JOIN tblAccount a ON a.AccAutokey = c.AccAutokey"
                           " WHERE c.compAutokey = ? AND c.cno IN (%1) AND c.amtRec <> 0")
                .arg(marks.join(QStringLiteral(", "))),
            params);
        if (!rs.ok()) {
            if (error)
                *error = rs.error();
            return std::nullopt;
        }
        for (int r = 0; r < rs.count(); ++r) {
            Received c;
            c.number = rs.at(r, 0).toLongLong();
            c.party = rs.at(r, 1).toString().trimmed();
            c.amount = rs.at(r, 2).toDouble();
            const QVariant d = rs.at(r, 3);
            c.cdate = d.typeId() == QMetaType::QDateTime ? d.toDateTime().date()
                      : d.typeId() == QMetaType::QDate   ? d.toDate()
                                                         : QDate::fromString(d.toString().left(10), Qt::ISODate);
            c.account = rs.at(r, 4).toString().trimmed();
            c.ref = rs.at(r, 5).toString();
            c.status = rs.at(r, 6).toString();
            c.accKey = rs.at(r, 7).toInt();
            c.key = rs.at(r, 8).toInt();
            out << c;
        }
    }
    std::sort(out.begin(), out.end(), [](const Received& a, const Received& b) { return a.key > b.key; });
    return out;
}

bool couldBe(const Received& held, const QString& party, double amount, const QDate& cdate)
{
    const bool drawer = Db::writtenName(held.party) == Db::writtenName(party);
    const bool sum = QString::number(held.amount, 'f', 3) == QString::number(amount, 'f', 3);
    // A date that cannot be read leaves the question to the user.
    const bool inTime = !held.cdate.isValid() || !cdate.isValid() ||
                        (held.cdate >= cdate.addMonths(-kChequeGoodMonths) &&
                         held.cdate <= cdate.addMonths(kChequeGoodMonths));
    return (drawer || sum) && inTime;
}

QString receivedText(const Received& r)
{
    return QStringLiteral("The received cheque %1 from %2 for %3 dated %4 in %5")
        .arg(sixDigits(r.number), r.party, Db::writtenAmount(r.amount), r.cdate.toString(QStringLiteral("dd-MM-yyyy")),
             r.account);
}

QString takenQuestion(const QString& pattern, qint64 taken, qint64 offered)
{
    return QString(pattern).replace(QLatin1String("%1"), sixDigits(taken)).replace(QLatin1String("%2"), sixDigits(offered));
}

}  // namespace NumberedCheque
