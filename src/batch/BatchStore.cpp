#include "batch/BatchStore.h"

#include <algorithm>
#include <cmath>

#include "data/Db.h"
#include "data/RegisterChanges.h"
#include "data/NumberedCheque.h"
#include "data/unsure/WriteKey.h"
#include "runtime/Dates.h"
#include "runtime/Numbers.h"

namespace BatchStore {

namespace {

struct ReadRow {
    QDate entered, cheque;
    qint64 cno = 0;
    double amount = 0;
};

std::optional<ReadRow> readRow(const Batch::Row& row)
{
    ReadRow r;
    r.entered = Runtime::toDate(row.value(Batch::Entered));
    r.cheque = Runtime::toDate(row.value(Batch::ChequeDate));
    const auto cno = Runtime::toNumber(row.value(Batch::Cno));
    const auto amount = Runtime::Currency::fromText(row.value(Batch::Amount));
    if (!r.entered.isValid() || !r.cheque.isValid() || !cno || !amount || *cno != std::floor(*cno) || *cno < 0 ||
        *cno > 2147483647.0)
        return std::nullopt;
    r.cno = qint64(*cno);
    r.amount = amount->toDouble();
    return r;
}

}  // namespace

QList<qint64> numbersOf(const Batch::Rows& rows)
{
    QList<qint64> out;
    out.reserve(rows.size());
    for (const Batch::Row& row : rows) {
        const auto n = Runtime::toNumber(row.value(Batch::Cno));
        out << (n && *n == std::floor(*n) && *n > 0 && *n <= 2147483647.0 ? qint64(*n) : 0);
    }
    return out;
}

Numbers amongThemselves(const QList<qint64>& numbers)
{
    Numbers out;
    QHash<qint64, QList<int>> rowsOf;
    QList<qint64> order;  // each number once, in the order of its first row
    for (int i = 0; i < numbers.size(); ++i) {
        if (numbers[i] <= 0) {
            out.unnumbered << i + 1;
            continue;
        }
        QList<int>& rows = rowsOf[numbers[i]];
        if (rows.isEmpty())
            order << numbers[i];
        rows << i + 1;
    }
    for (qint64 n : std::as_const(order))
        if (rowsOf.value(n).size() > 1)
            out.shared << Numbers::Shared{n, rowsOf.value(n)};
    return out;
}

bool checkNumbers(const QSqlDatabase& db, int accKey, const Batch::Rows& rows, Numbers* out, qint64* offered,
                  QString* error)
{
    const QList<qint64> numbers = numbersOf(rows);
    *out = amongThemselves(numbers);
    QList<qint64> numbered;
    for (qint64 n : numbers)
        if (n > 0)
            numbered << n;
    const auto taken = NumberedCheque::takenOf(db, accKey, numbered, error);
    if (!taken)
        return false;
    out->taken = *taken;
    *offered = 0;
    if (out->clean())
        return true;
    const qint64 from = numbered.isEmpty() ? NumberedCheque::nextNumber(db, accKey, error)
                                           : *std::min_element(numbered.begin(), numbered.end());
    *offered = from > 0 ? NumberedCheque::nextFreeRun(db, accKey, from, rows.size(), error) : 0;
    return *offered > 0;
}

Outcome store(const QSqlDatabase& db, const Batch::Rows& rows, Kind kind, const Target& target,
              const Progress& progress, Db::UnsureWrite* unsure, bool storeAgain)
{
    // Often enough that a window answers within a moment, seldom enough to cost nothing.
    constexpr int kProgressRows = 100;
    Outcome out;
    QList<ReadRow> read;
    for (int i = 0; i < rows.size(); ++i) {
        const auto r = readRow(rows[i]);
        if (!r) {
            out.badRow = i + 1;
            return out;
        }
        read << *r;
    }
    out.notPositive = Batch::notPositive(rows);
    if (!out.notPositive.isEmpty())
        return out;
    const bool issued = kind == Kind::Issued;
    // One leaf, one number: issued rows sharing one are refused whole, as
    // are issued rows without a number. Received rows carry the drawers'
    // numbers: two drawers' cheques (or two like ones) may share one, which
    // is asked with the register's cheques below.
    QList<qint64> numbers;
    for (const ReadRow& r : read)
        numbers << r.cno;
    out.numbers = amongThemselves(numbers);
    QList<Numbers::Shared> sharing;
    if (!issued) {
        out.numbers.unnumbered.clear();
        sharing.swap(out.numbers.shared);
    }
    if (!out.numbers.clean())
        return out;
    Db::UnsureWrite own;
    Db::UnsureWrite& write = unsure ? *unsure : own;
    const int account = target.accountKey;
    const QString kindName = issued ? QStringLiteral("issued") : QStringLiteral("received");
    // A row is its number and drawer or payee (compared as the register
    // compares names); the batch, its rows as a set, in any order.
    // Two rows alike (received without a number, from one drawer) are two
    // rows: the second is named as such.
    QStringList keys, values;
    QHash<QString, int> alike;
    for (int i = 0; i < rows.size(); ++i) {
        QString key = QStringLiteral("%1 %2 %3 %4").arg(kindName).arg(account).arg(read[i].cno).arg(
            Db::writtenName(rows[i].value(Batch::Payee)));
        if (const int before = alike[key]++)
            key += QStringLiteral(" #%1").arg(before + 1);
        keys << key;
        values << QStringList{keys.last(), read[i].cheque.toString(Qt::ISODate), QString::number(read[i].amount, 'f', 3),
                              rows[i].value(Batch::Ref), read[i].entered.toString(Qt::ISODate)}
                      .join(QLatin1Char('\t'));
    }
    values.sort();
    // One record per account and kind: a store finds the window's last one
    // whatever its rows, and tells it apart by them (its parts).
    Db::Written what{QStringLiteral("batch %1 %2").arg(kindName).arg(account), values,
                     QStringLiteral("The batch of %1 cheques numbered %2 to %3")
                         .arg(rows.size())
                         .arg(NumberedCheque::sixDigits(read.value(0).cno),
                              NumberedCheque::sixDigits(read.value(read.size() - 1).cno))};
    // Two batches are one work when they share a row.
    what.parts = keys;
    // Chosen to be stored again: new work, under a key of its own.
    if (storeAgain)
        write.release();
    // Received rows found stored are asked about before they are stored
    // again (and before the key refuses them: the user may choose to); the
    // issued ones are caught by their numbers.
    const auto foundBefore = [&] {
        if (issued || storeAgain)
            return false;
        const QStringList found = Db::rowsFound(db, what.record);
        for (int i = 0; i < rows.size(); ++i)
            if (found.contains(keys[i]))
                out.storedBefore << read[i].cno;
        return !out.storedBefore.isEmpty();
    };
    if (foundBefore())
        return out;
    // Each numbered row's key first, so that a Receive or store of that
    // number on another desk is waited for; then the register, whatever
    // stored its rows: a number it holds as received is asked.
    const auto receivedWitness = [&](QString* error) {
        for (qint64 n : std::as_const(numbers)) {
            if (n <= 0)
                continue;
            bool refused = false;
            if (!Db::storeWriteKey(db, NumberedCheque::receivedKey(target.company, account, n), &refused, error) &&
                !refused)
                return false;
        }
        if (storeAgain)
            return true;
        const auto held = NumberedCheque::receivedOf(db, target.company, numbers, error);
        if (!held)
            return false;
        QHash<qint64, QList<const NumberedCheque::Received*>> ofNumber;  // newest first
        for (const NumberedCheque::Received& r : *held)
            ofNumber[r.number] << &r;
        // For each row, the newest cheque of its number that could be its
        // payment, each told once, in the batch's row order.
        QSet<int> told;
        for (int i = 0; i < read.size(); ++i)
            for (const NumberedCheque::Received* r : ofNumber.value(read[i].cno))
                if (NumberedCheque::couldBe(*r, rows[i].value(Batch::Payee), read[i].amount, read[i].cheque)) {
                    if (!told.contains(r->key)) {
                        told.insert(r->key);
                        out.receivedBefore << NumberedCheque::receivedText(*r);
                    }
                    break;
                }
        out.sharing = sharing;
        return out.receivedBefore.isEmpty() && out.sharing.isEmpty();
    };
    const auto work = [&](Db::Written&, QString* error) {
        // Rows found stored by the writes this store asked about.
        if (foundBefore())
            return false;
        if (!NumberedCheque::lock(db, target.accountKey, error))
            return false;
        if (!issued && !receivedWitness(error))
            return false;
        if (issued) {
            const auto taken = NumberedCheque::takenOf(db, target.accountKey, numbers, error);
            if (!taken)
                return false;
            if (!taken->isEmpty()) {
                out.taken = *taken;
                out.offered = NumberedCheque::nextFreeRun(
                    db, target.accountKey, *std::min_element(numbers.begin(), numbers.end()), numbers.size(), error);
                return false;
            }
        }
        Db::BatchInsert batch(db, QStringLiteral("tblChequeDet"),
                              {QStringLiteral("AccAutokey"), QStringLiteral("compAutokey"), QStringLiteral("party"),
                               QStringLiteral("odate"), QStringLiteral("cdate"), QStringLiteral("amt"),
                               QStringLiteral("bank"), QStringLiteral("ref"), QStringLiteral("cno"),
                               QStringLiteral("userAutokey"), QStringLiteral("amtRec"), QStringLiteral("status"),
                               QStringLiteral("sec")});
        for (int i = 0; i < rows.size() && batch.ok(); ++i) {
            if (progress && i % kProgressRows == 0 && !progress(i, int(rows.size()))) {
                out.stopped = true;
                return false;  // the transaction rolls back
            }
            const ReadRow& r = read[i];
            batch.add({target.accountKey, target.company, rows[i].value(Batch::Payee), r.entered, r.cheque,
                       issued ? r.amount : 0.0, target.accountName, rows[i].value(Batch::Ref), r.cno, target.user,
                       issued ? 0.0 : r.amount, issued ? QStringLiteral("Printed") : QStringLiteral("Received"),
                       QStringLiteral("0")});
        }
        if (batch.ok() && progress && !progress(int(rows.size()), int(rows.size()))) {
            out.stopped = true;
            return false;
        }
        write.stored = keys;
        return batch.commit(error);
    };
    // Received rows hold their numbers in the company before the keys: a
    // store of one on another desk, into any account, ends first and is
    // then met by the witness, never waited on unseen in a key.
    const Db::RepeatLock lockNumbers = [&](QString* error) {
        return issued || NumberedCheque::lockReceived(db, target.company, numbers, error);
    };
    const Db::Repeated r = Db::repeatWrite(db, write, what, work, &out.error, lockNumbers);
    // An issued batch an earlier press stored with other rows, told so: its
    // numbers keep the register from holding a row twice, so the next store
    // is new work, met by them and offered the next free ones.
    if (issued && (r == Db::Repeated::Differs || r == Db::Repeated::Refused) && write.changed)
        write.release();
    switch (r) {
    case Db::Repeated::Stored:
    case Db::Repeated::Same:
        out.ok = true;
        RegisterChanges::written(target.accountKey);
        break;
    case Db::Repeated::Failed:
    case Db::Repeated::Stopped:
        out.told = write.spoke();
        break;
    default:
        // Told what may have been stored, or what the register holds.
        out.told = true;
        break;
    }
    return out;
}

QHash<QString, QString> fieldNames(const QString& titles)
{
    const QStringList t = titles.split(QLatin1Char('|'));
    return {{QStringLiteral("party"), t.value(Batch::Payee)},
            {QStringLiteral("bank"), t.value(Batch::Bank)},
            {QStringLiteral("ref"), t.value(Batch::Ref)}};
}

QStringList names(const QSqlDatabase& db, int company, QString* error)
{
    const Db::Snapshot rs = Db::Snapshot::open(
        db, QStringLiteral("SELECT DISTINCT batchname FROM tblbatchmain WHERE compAutokey = ? ORDER BY batchname"),
        {company});
    if (error)
        *error = rs.error();
    QStringList out;
    for (int r = 0; r < rs.count(); ++r)
        out << rs.at(r, 0).toString();
    return out;
}

QStringList members(const QSqlDatabase& db, int company, const QString& batch, QString* error)
{
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT partyname FROM tblbatchmain WHERE compAutokey = ? AND %1 ORDER BY batchAutokey")
            .arg(Db::ciEquals(QStringLiteral("batchname"))),
        {company, batch});
    if (error)
        *error = rs.error();
    QStringList out;
    for (int r = 0; r < rs.count(); ++r)
        out << rs.at(r, 0).toString();
    return out;
}

namespace {
// A change of a batch's members: an add and a removal are two works, each
// its member's; an add found stored answers only an add of that member.
Db::Written memberChange(int company, const QString& batch, const QString& payee, bool add)
{
    Db::Written w{QStringLiteral("member %1 %2 %3 %4")
                      .arg(add ? QStringLiteral("add") : QStringLiteral("remove"))
                      .arg(company)
                      .arg(batch.toUpper(), payee.toUpper()),
                  {},
                  (add ? QStringLiteral("%1 was added to the batch %2")
                       : QStringLiteral("%1 was removed from the batch %2"))
                      .arg(payee, batch.toUpper())};
    return w;
}
}  // namespace

Added add(const QSqlDatabase& db, int company, const QString& batch, const QString& payee, QString* error,
          Db::UnsureWrite* unsure)
{
    if (batch.isEmpty() || payee.isEmpty())
        return Added::Empty;
    Db::UnsureWrite own;
    Db::UnsureWrite& write = unsure ? *unsure : own;
    bool duplicate = false;
    // An add of this member found stored is this add.
    const auto work = [&](Db::Written&, QString* why) {
        QString failed;
        const QVariant held = Db::scalar(
            db,
            QStringLiteral("SELECT COUNT(*) FROM tblbatchmain WHERE compAutokey = ? AND %1 AND %2")
                .arg(Db::ciEquals(QStringLiteral("batchname")), Db::ciEquals(QStringLiteral("partyname"))),
            {company, batch, payee}, 0, &failed);
        if (!failed.isEmpty()) {
            *why = failed;
            return false;
        }
        duplicate = held.toInt() > 0;
        return !duplicate && Db::insert(db, QStringLiteral("tblbatchmain"),
                                        {{QStringLiteral("compAutokey"), company},
                                         {QStringLiteral("batchname"), batch.toUpper()},
                                         {QStringLiteral("partyname"), payee}},
                                        why) >= 0;
    };
    switch (Db::repeatWrite(db, write, memberChange(company, batch, payee, true), work, error)) {
    case Db::Repeated::Stored:
    case Db::Repeated::Same:
        return Added::Added;
    case Db::Repeated::Stopped:
        return duplicate ? Added::Duplicate : Added::Failed;
    default:
        return Added::Failed;
    }
}

bool remove(const QSqlDatabase& db, int company, const QString& batch, const QString& payee, QString* error,
            Db::UnsureWrite* unsure)
{
    Db::UnsureWrite own;
    Db::UnsureWrite& write = unsure ? *unsure : own;
    // A removal repeated removes nothing more; an add of the member kept
    // unsure is asked about first, so the member it stored goes too.
    const auto work = [&](Db::Written&, QString* why) {
        return Db::exec(db,
                        QStringLiteral("DELETE FROM tblbatchmain WHERE compAutokey = ? AND %1 AND %2")
                            .arg(Db::ciEquals(QStringLiteral("batchname")), Db::ciEquals(QStringLiteral("partyname"))),
                        {company, batch, payee}, why);
    };
    const Db::Repeated r = Db::repeatWrite(db, write, memberChange(company, batch, payee, false), work, error);
    return r == Db::Repeated::Stored || r == Db::Repeated::Same;
}

Batch::Rows batchRows(const QStringList& members, Batch::Generate g)
{
    if (members.isEmpty())
        return {};
    g.count = QString::number(members.size());
    Batch::Rows rows = Batch::generate(g);
    for (int i = 0; i < rows.size() && i < members.size(); ++i)
        rows[i][Batch::Payee] = members[i];
    return rows;
}

namespace Manual {

QString dateText(const QDate& d) { return Runtime::formatDate(d, u"dd-MM-yyyy"); }

void rowEntered(Batch::Row& row, int r, const QDate& today, const QString& bank)
{
    row[Batch::Serial] = QString::number(r);
    row[Batch::Entered] = dateText(today);
    row[Batch::Bank] = bank;
}

void editEnded(Batch::Row& row, int decimals)
{
    if (const auto v = Runtime::Currency::fromText(row.value(Batch::Amount)))
        row[Batch::Amount] = Batch::amountText(*v, decimals);
    if (const auto n = Runtime::toNumber(row.value(Batch::Cno)))
        row[Batch::Cno] = Runtime::formatNumber(*n, u"000000");
}

bool checkValid(const Batch::Rows& rows)
{
    for (const Batch::Row& r : rows)
        if (!Runtime::isNumber(r.value(Batch::Amount)) || !Runtime::isDate(r.value(Batch::ChequeDate)) ||
            r.value(Batch::Payee).isEmpty())
            return false;
    return true;
}

void setDates(Batch::Rows& rows, const QDate& first, int interval, bool months)
{
    QDate d = first;
    for (Batch::Row& r : rows) {
        r[Batch::ChequeDate] = dateText(d);
        d = months ? d.addMonths(interval) : d.addDays(interval);
    }
}

Batch::Rows fill(const QStringList& members, const QString& start, const QString& reference, const QString& amount,
                 const QString& bank, const QDate& today, int decimals)
{
    const auto v = Runtime::Currency::fromText(amount);
    Batch::Rows rows;
    for (int i = 0; i < members.size(); ++i) {
        Batch::Row r = Batch::emptyRow();
        rowEntered(r, i + 1, today, bank);
        r[Batch::Payee] = members[i];
        r[Batch::Ref] = reference;
        r[Batch::Amount] = Batch::amountText(v.value_or(Runtime::Currency()), decimals);
        rows << r;
    }
    renumber(rows, start);
    return rows;
}

void renumber(Batch::Rows& rows, const QString& start) { Batch::renumber(rows, start); }

}  // namespace Manual

}  // namespace BatchStore
