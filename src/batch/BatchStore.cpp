#include "batch/BatchStore.h"

#include <algorithm>
#include <cmath>

#include "data/Db.h"
#include "data/RegisterChanges.h"
#include "data/NumberedCheque.h"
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
    // One leaf, one number: rows sharing one are refused whole, as are
    // issued rows without a number (received rows carry the drawers').
    QList<qint64> numbers;
    for (const ReadRow& r : read)
        numbers << r.cno;
    out.numbers = amongThemselves(numbers);
    if (!issued)
        out.numbers.unnumbered.clear();
    if (!out.numbers.clean())
        return out;
    Db::UnsureWrite own;
    Db::UnsureWrite& write = unsure ? *unsure : own;
    const int account = target.accountKey;
    const QString kindName = issued ? QStringLiteral("issued") : QStringLiteral("received");
    // A row is its number and drawer or payee (compared as the register
    // compares names); the batch, its rows as a set, in any order.
    QStringList keys, values;
    for (int i = 0; i < rows.size(); ++i) {
        keys << QStringLiteral("%1 %2 %3 %4").arg(kindName).arg(account).arg(read[i].cno).arg(
                    Db::writtenName(rows[i].value(Batch::Payee)));
        values << QStringList{keys.last(), read[i].cheque.toString(Qt::ISODate), QString::number(read[i].amount, 'f', 3),
                              rows[i].value(Batch::Ref), read[i].entered.toString(Qt::ISODate)}
                      .join(QLatin1Char('\t'));
    }
    values.sort();
    // One record per account and kind: a store finds the window's last one
    // whatever its rows, and tells it apart by them below.
    Db::Written what{QStringLiteral("batch %1 %2").arg(kindName).arg(account), values,
                     QStringLiteral("The batch of %1 cheques numbered %2 to %3")
                         .arg(rows.size())
                         .arg(NumberedCheque::sixDigits(read.value(0).cno),
                              NumberedCheque::sixDigits(read.value(read.size() - 1).cno))};
    switch (write.before(db, what, &out.error)) {
    case Db::UnsureWrite::Before::Same:
        out.ok = true;
        RegisterChanges::written(target.accountKey);
        return out;
    case Db::UnsureWrite::Before::Differs: {
        // The rows found stored, whose keys the earlier store kept.
        bool shared = false;
        for (const QString& k : write.stored.toStringList())
            shared = shared || keys.contains(k);
        if (shared) {
            out.told = true;
            return out;
        }
        // Another batch: stored as its own, the earlier one settled.
        const QString button = write.button;
        write = Db::UnsureWrite();
        write.button = button;
        out.error.clear();
        break;
    }
    case Db::UnsureWrite::Before::Unknown:
        // Told to look in the register: its rows, sent again, are asked about.
        out.told = true;
        return out;
    case Db::UnsureWrite::Before::Write:
        break;
    }
    // The issued rows found stored are caught by their numbers below.
    if (!issued && !storeAgain) {
        const QStringList found = Db::rowsFound(what.record);
        for (int i = 0; i < rows.size(); ++i)
            if (found.contains(keys[i]))
                out.storedBefore << read[i].cno;
        if (!out.storedBefore.isEmpty())
            return out;
    }
    Db::Transaction tx(db);
    if (!tx.ok()) {
        out.error = tx.error();
        return out;
    }
    if (!write.sign(db, tx, what, &out.error)) {
        out.told = write.spoke();
        return out;
    }
    if (!NumberedCheque::lock(db, target.accountKey, &out.error))
        return out;
    if (issued) {
        const auto taken = NumberedCheque::takenOf(db, target.accountKey, numbers, &out.error);
        if (!taken)
            return out;
        if (!taken->isEmpty()) {
            out.taken = *taken;
            out.offered = NumberedCheque::nextFreeRun(db, target.accountKey, *std::min_element(numbers.begin(), numbers.end()),
                                                      numbers.size(), &out.error);
            return out;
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
            return out;  // the transaction rolls back
        }
        const ReadRow& r = read[i];
        batch.add({target.accountKey, target.company, rows[i].value(Batch::Payee), r.entered, r.cheque,
                   issued ? r.amount : 0.0, target.accountName, rows[i].value(Batch::Ref), r.cno, target.user,
                   issued ? 0.0 : r.amount, issued ? QStringLiteral("Printed") : QStringLiteral("Received"),
                   QStringLiteral("0")});
    }
    if (batch.ok() && progress && !progress(int(rows.size()), int(rows.size()))) {
        out.stopped = true;
        return out;
    }
    write.stored = keys;
    out.ok = batch.commit(&out.error) &&
             (tx.commit(&out.error) || write.failed(db, tx, what, &out.error) == Db::UnsureWrite::Outcome::Stored);
    out.told = write.spoke();
    if (out.ok)
        RegisterChanges::written(target.accountKey);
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
// A change of a batch's members: the member is the record; added or removed,
// what it holds. An add found stored answers only an add.
Db::Written memberChange(int company, const QString& batch, const QString& payee, bool add)
{
    Db::Written w{QStringLiteral("member %1 %2 %3").arg(company).arg(batch.toUpper(), payee.toUpper()),
                  {add ? QStringLiteral("added") : QStringLiteral("removed")},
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
    QString why;
    Db::UnsureWrite own;
    Db::UnsureWrite& write = unsure ? *unsure : own;
    // An add of this member found stored is this add.
    const Db::Written what = memberChange(company, batch, payee, true);
    switch (write.before(db, what, &why)) {
    case Db::UnsureWrite::Before::Same:
        return Added::Added;
    case Db::UnsureWrite::Before::Differs:
    case Db::UnsureWrite::Before::Unknown:
        if (error)
            *error = why;
        return Added::Failed;
    case Db::UnsureWrite::Before::Write:
        break;
    }
    Db::Transaction tx(db);
    if (!tx.ok()) {
        if (error)
            *error = tx.error();
        return Added::Failed;
    }
    if (!write.sign(db, tx, what, error))
        return Added::Failed;
    const QVariant held = Db::scalar(
        db,
        QStringLiteral("SELECT COUNT(*) FROM tblbatchmain WHERE compAutokey = ? AND %1 AND %2")
            .arg(Db::ciEquals(QStringLiteral("batchname")), Db::ciEquals(QStringLiteral("partyname"))),
        {company, batch, payee}, 0, &why);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return Added::Failed;
    }
    if (held.toInt() > 0)
        return Added::Duplicate;
    const int key = Db::insert(db, QStringLiteral("tblbatchmain"),
                               {{QStringLiteral("compAutokey"), company},
                                {QStringLiteral("batchname"), batch.toUpper()},
                                {QStringLiteral("partyname"), payee}},
                               error);
    if (key < 0)
        return Added::Failed;
    if (!tx.commit(error) && write.failed(db, tx, what, error) != Db::UnsureWrite::Outcome::Stored)
        return Added::Failed;
    return Added::Added;
}

bool remove(const QSqlDatabase& db, int company, const QString& batch, const QString& payee, QString* error,
            Db::UnsureWrite* unsure)
{
    Db::UnsureWrite own;
    Db::UnsureWrite& write = unsure ? *unsure : own;
    // A removal repeated removes nothing more: only an add of the member
    // kept unsure must be told before the member goes.
    const Db::Written what = memberChange(company, batch, payee, false);
    switch (write.before(db, what, error)) {
    case Db::UnsureWrite::Before::Same:
        return true;
    case Db::UnsureWrite::Before::Differs:
    case Db::UnsureWrite::Before::Unknown:
        return false;
    case Db::UnsureWrite::Before::Write:
        break;
    }
    Db::Transaction tx(db);
    if (!tx.ok()) {
        if (error)
            *error = tx.error();
        return false;
    }
    if (!write.sign(db, tx, what, error))
        return false;
    if (!Db::exec(db,
                  QStringLiteral("DELETE FROM tblbatchmain WHERE compAutokey = ? AND %1 AND %2")
                      .arg(Db::ciEquals(QStringLiteral("batchname")), Db::ciEquals(QStringLiteral("partyname"))),
                  {company, batch, payee}, error))
        return false;
    return tx.commit(error) || write.failed(db, tx, what, error) == Db::UnsureWrite::Outcome::Stored;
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
