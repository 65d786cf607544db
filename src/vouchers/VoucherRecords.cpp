/*
 * Reads and stores the voucher of a cheque, payment or receipt, in a pair of tables that tables()
 * picks per kind. A voucher row is found by chkAutokey and compAutokey, and its bill lines are
 * found by the cheque key. Every statement is limited to the login's company: directly on the
 * voucher table, and for the lines through ownCheque's subquery on tblChequeDet. save checks the
 * number, the amount and each line before writing anything. It then hands one work routine to
 * Db::repeatWrite, which re-checks the cheque and the number, inserts or updates the voucher row,
 * and replaces all its lines. remove deletes the voucher row only.
 */
#include "vouchers/VoucherRecords.h"

#include <cmath>

#include "data/Db.h"
#include "data/unsure/UnsureTexts.h"
#include "runtime/Numbers.h"

namespace VoucherRecords {
namespace {

// Lines belong to the cheque, which belongs to a company: the condition that
// keeps a line statement within the login's company.
QString ownCheque(const Tables& t)
{
    // The subquery adds a second parameter, so each statement that uses it binds the company key
    // after the cheque key.
    return QStringLiteral("%1 IN (SELECT CAutokey FROM tblChequeDet WHERE compAutokey = ?)").arg(t.lineCheque);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The key of the stored voucher row of the cheque; 0 when none, -1 on failure.
int voucherKey(const QSqlDatabase& db, const Tables& t, int compKey, int chequeKey, QString* error)
{
    // Ordering by key means that when several rows match, the lowest key is the one that save
    // updates and remove deletes.
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT %1 FROM %2 WHERE chkAutokey = ? AND compAutokey = ? ORDER BY %1").arg(t.key, t.voucher),
        {chequeKey, compKey});
    if (!rs.ok()) {
        setError(error, rs.error());
        return -1;
    }
    // 0 means no row; save reads it as "insert" and remove as NotFound.
    return rs.isEmpty() ? 0 : rs.value(0).toInt();
}

}  // namespace

const Tables& tables(Kind kind)
{
    static const Tables pv{QStringLiteral("tblPV"),    QStringLiteral("pvno"),   QStringLiteral("pvAutokey"),
                           QStringLiteral("tblPVDet"), QStringLiteral("pvauto"), QStringLiteral("pvkey")};
    static const Tables rv{QStringLiteral("tblRV"),    QStringLiteral("rvno"),   QStringLiteral("rvAutokey"),
                           QStringLiteral("tblRVDet"), QStringLiteral("rvauto"), QStringLiteral("rvkey")};
    return kind == Kind::Payment ? pv : rv;
}

bool blankLine(const Line& line)
{
    // A line with any bill number, date or description is kept even without an amount. An amount
    // that is no number is not blank either, because an empty optional never equals 0.0.
    if (!line.billNo.trimmed().isEmpty() || !line.billDate.trimmed().isEmpty() ||
        !line.description.trimmed().isEmpty())
        return false;
    const QString amount = line.amount.trimmed();
    return amount.isEmpty() || Runtime::toNumber(amount) == 0.0;
}

QString nextNumber(const QSqlDatabase& db, Kind kind, int compKey, QString* error)
{
    const Tables& t = tables(kind);
    // The number column is text: its highest value is found in code, by value,
    // since in text order 100000 sorts below 99999.
    Db::Stream rs(db, QStringLiteral("SELECT %1 FROM %2 WHERE compAutokey = ?").arg(t.number, t.voucher), {compKey});
    // Starting at 0 means a company with no vouchers gets "00001".
    double highest = 0;
    while (rs.next())
        highest = std::max(highest, std::floor(Runtime::leadingNumber(rs.text(0))));
    if (!rs.ok()) {
        setError(error, rs.error());
        return QString();
    }
    // The cap keeps the cast to qint64 in range. The result is padded to at least five digits: a
    // highest of 41 gives "00042", and 123456 gives "123457".
    const qint64 next = qint64(std::min(highest, 1e15)) + 1;
    return QString::number(next).rightJustified(5, QLatin1Char('0'));
}

std::optional<Cheque> cheque(const QSqlDatabase& db, int compKey, int chequeKey, QString* error)
{
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT AccAutokey, cno, cdate, party, amt, amtRec, ref, towords FROM tblChequeDet"
                       " WHERE CAutokey = ? AND compAutokey = ?"),
        {chequeKey, compKey});
    // A failed query fills the error and a missing row does not, so callers tell not-found from
    // failure by whether error was set.
    if (!rs.ok())
        setError(error, rs.error());
    if (!rs.ok() || rs.isEmpty())
        return std::nullopt;
    Cheque c;
    c.accKey = rs.value(0).toInt();
    c.cno = rs.value(1).toInt();
    c.cdate = rs.value(2).toDate();
    c.party = rs.text(3);
    c.amt = rs.value(4).toDouble();
    c.amtRec = rs.value(5).toDouble();
    c.ref = rs.text(6);
    c.words = rs.text(7);
    return c;
}

std::optional<Voucher> find(const QSqlDatabase& db, Kind kind, int compKey, int chequeKey, QString* error)
{
    const Tables& t = tables(kind);
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT %1, bank, descr, cno, amt, party, ref, cdate, vdate FROM %2"
                       " WHERE chkAutokey = ? AND compAutokey = ? ORDER BY %3")
            .arg(t.number, t.voucher, t.key),
        {chequeKey, compKey});
    // As in cheque(), only a failed query sets the error; no row returns empty with the error left
    // untouched.
    if (!rs.ok())
        setError(error, rs.error());
    if (!rs.ok() || rs.isEmpty())
        return std::nullopt;
    Voucher v;
    v.number = rs.text(0);
    v.bank = rs.text(1);
    v.description = rs.text(2);
    v.chequeNo = rs.text(3);
    v.amount = rs.text(4);
    v.party = rs.text(5);
    v.being = rs.text(6);
    v.chequeDate = rs.value(7).toDate();
    v.voucherDate = rs.value(8).toDate();
    return v;
}

QList<Line> lines(const QSqlDatabase& db, Kind kind, int compKey, int chequeKey, const QString& divisor,
                  QString* error)
{
    const Tables& t = tables(kind);
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT billno, billdate, descr, amount FROM %1 WHERE %2 = ? AND %3 ORDER BY %4")
            .arg(t.lines, t.lineCheque, ownCheque(t), t.lineKey),
        {chequeKey, compKey});
    QList<Line> out;
    if (!rs.ok()) {
        setError(error, rs.error());
        return out;
    }
    // Line amounts come back as plain text at the divisor's decimals, which is the form save
    // parses back with toNumber.
    const int decimals = Runtime::amountDecimals(divisor);
    for (int r = 0; r < rs.count(); ++r)
        out.append({rs.at(r, 0).toString(), rs.at(r, 1).toString(), rs.at(r, 2).toString(),
                    Runtime::plainAmount(rs.at(r, 3).toDouble(), decimals)});
    return out;
}

QString subUnit(const QSqlDatabase& db, int compKey, int chequeKey)
{
    // The cheque's own account, whether or not its voucher is stored yet.
    const QString ar = Db::scalar(db,
                                  QStringLiteral("SELECT s.ar FROM tblChequeDet c INNER JOIN tblBankSettings s"
                                                 " ON c.AccAutokey = s.AccAutokey"
                                                 " WHERE c.CAutokey = ? AND c.compAutokey = ?"),
                                  {chequeKey, compKey})
                           .toString()
                           .trimmed();
    // With no matching bank settings row, or an empty ar, the sub-unit is "100".
    return ar.isEmpty() ? QStringLiteral("100") : ar;
}

std::optional<QString> storedAmount(const QString& text, const QString& divisor)
{
    const auto value = Runtime::toNumber(text);
    if (!value)
        return std::nullopt;
    return Runtime::plainAmount(*value, Runtime::amountDecimals(divisor));
}

bool numberFree(const QSqlDatabase& db, Kind kind, int compKey, int chequeKey, const QString& number,
                QString* error)
{
    const Tables& t = tables(kind);
    QString failure;
    // Both sides are trimmed and stripped of leading zeros, so "0042" and " 42" collide. The
    // cheque's own voucher is excluded, so saving it again under its own number counts as free.
    const int taken =
        Db::scalar(db,
                   QStringLiteral("SELECT count(*) FROM %1 WHERE compAutokey = ? AND chkAutokey <> ?"
                                  " AND ltrim(trim(%2), '0') = ltrim(trim(?), '0')")
                       .arg(t.voucher, t.number),
                   {compKey, chequeKey, number}, 0, &failure)
            .toInt();
    setError(error, failure);
    // The number is free only when the count ran and found nothing. A failed count fills the error
    // and returns false.
    return failure.isEmpty() && taken == 0;
}

Outcome save(const QSqlDatabase& db, Kind kind, int compKey, int chequeKey, const Voucher& v,
             const QList<Line>& grid, const QString& divisor, Db::UnsureWrite* unsure)
{
    const Tables& t = tables(kind);
    // line is the 1-based grid row that a bad amount or a failed insert came from; 0 means no row.
    const auto fail = [](Result r, const QString& detail = QString(), int line = 0) {
        return Outcome{r, detail, line};
    };
    // Everything is checked before anything is written.
    if (v.number.trimmed().isEmpty())
        return fail(Result::NoNumber);
    const auto amount = storedAmount(v.amount, divisor);
    if (!amount)
        return fail(Result::BadAmount, v.amount, 0);
    QVariantList amounts;
    // amounts runs parallel to grid, and a null entry marks a line that is not stored. A payment
    // line stores an amount that is no number as 0. A receipt line skips an empty amount and
    // rejects an unparsable one with its row number.
    for (int i = 0; i < grid.size(); ++i) {
        const QString& a = grid.at(i).amount;
        const auto n = Runtime::toNumber(a);
        if (blankLine(grid.at(i)))
            amounts << QVariant();  // not stored
        else if (kind == Kind::Payment)
            amounts << (n ? *n : 0.0);
        else if (a.isEmpty())
            amounts << QVariant();  // not stored
        else if (!n)
            return fail(Result::BadAmount, a, i + 1);
        else
            amounts << *n;
    }

    // Without a caller's UnsureWrite a local one is used, so its state lasts only for this call.
    Db::UnsureWrite own;
    Db::UnsureWrite& write = unsure ? *unsure : own;
    QString error;
    // The voucher is its cheque's: a save of another cheque's is its own.
    // Names as the register compares them, amounts as the numbers stored.
    Db::Written what{QStringLiteral("%1 %2 %3").arg(t.voucher).arg(compKey).arg(chequeKey),
                     {v.number.trimmed(), Db::writtenName(v.bank), v.description, v.chequeNo, *amount, Db::writtenName(v.party), v.being,
                      v.chequeDate.toString(Qt::ISODate), v.voucherDate.toString(Qt::ISODate)},
                     (kind == Kind::Payment ? QStringLiteral("The voucher %1 of the cheque %2 to %3 for %4")
                                            : QStringLiteral("The voucher %1 of the cheque %2 from %3 for %4"))
                         .arg(v.number.trimmed(), v.chequeNo.trimmed(), v.party.trimmed(),
                              Db::writtenAmount(Runtime::toNumber(v.amount).value_or(0)))};
    const int decimals = Runtime::amountDecimals(divisor);
    // Each stored line adds one tab-joined value, so a change to any stored line makes the record
    // differ.
    for (int i = 0; i < grid.size(); ++i)
        if (const Line& l = grid.at(i); !amounts.at(i).isNull())
            what.values << QStringList{l.billNo, l.billDate, l.description,
                                       Runtime::plainAmount(amounts.at(i).toDouble(), decimals)}
                               .join(QLatin1Char('\t'));
    Outcome stopped{Result::Failed, QString(), 0};
    // The cheque and the number are checked again inside the write, after the checks above. An
    // empty why after a false result means not found or a taken number; a filled why means a
    // failure.
    const auto work = [&](Db::Written&, QString* why) {
        const auto stop = [&](Result r, int line = 0) {
            stopped = fail(r, *why, line);
            return false;
        };
        if (!cheque(db, compKey, chequeKey, why))
            return stop(why->isEmpty() ? Result::NotFound : Result::Failed);
        if (!numberFree(db, kind, compKey, chequeKey, v.number, why))
            return stop(why->isEmpty() ? Result::Duplicate : Result::Failed);
        const int key = voucherKey(db, t, compKey, chequeKey, why);
        if (key < 0)
            return stop(Result::Failed);
        const Db::Row row{{t.number, v.number},
                          {QStringLiteral("bank"), v.bank},
                          {QStringLiteral("descr"), v.description},
                          {QStringLiteral("cno"), v.chequeNo},
                          {QStringLiteral("amt"), *amount},
                          {QStringLiteral("party"), v.party},
                          {QStringLiteral("ref"), v.being},
                          {QStringLiteral("cdate"), v.chequeDate.isValid() ? QVariant(v.chequeDate) : QVariant()},
                          {QStringLiteral("vdate"), v.voucherDate.isValid() ? QVariant(v.voucherDate) : QVariant()}};
        // Key 0 inserts a new row tied to the cheque and the company. Otherwise the existing row
        // is updated, and its chkAutokey and compAutokey stay as they were.
        if (key == 0) {
            Db::Row added = row;
            added.append({QStringLiteral("chkAutokey"), chequeKey});
            added.append({QStringLiteral("compAutokey"), compKey});
            if (Db::insert(db, t.voucher, added, why) < 0)
                return stop(Result::Failed);
        } else if (!Db::update(db, t.voucher, key, row, why)) {
            return stop(Result::Failed);
        }
        // All the cheque's lines are deleted and the non-null ones inserted again. The stored
        // lines then match the grid, including any rows dropped from it.
        if (!Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3").arg(t.lines, t.lineCheque, ownCheque(t)),
                      {chequeKey, compKey}, why))
            return stop(Result::Failed);
        for (int i = 0; i < grid.size(); ++i) {
            if (amounts.at(i).isNull())
                continue;
            const Line& l = grid.at(i);
            if (Db::insert(db, t.lines,
                           {{t.lineCheque, chequeKey},
                            {QStringLiteral("billno"), l.billNo},
                            {QStringLiteral("billdate"), l.billDate},
                            {QStringLiteral("descr"), l.description},
                            {QStringLiteral("amount"), amounts.at(i)}},
                           why) < 0)
                return stop(Result::Failed, i + 1);
        }
        write.stored = chequeKey;
        return true;
    };
    Db::Repeated r = Db::repeatWrite(db, write, what, work, &error);
    QString over;
    if ((r == Db::Repeated::Differs || r == Db::Repeated::Refused) && write.changed) {
        // An earlier press is stored with other values. A voucher is its
        // cheque's one, so the correction is saved over it, as new work.
        over = Db::correctedOverText(write.answered);
        write.release();
        error.clear();
        r = Db::repeatWrite(db, write, what, work, &error);
    }
    // Same counts as saved. Stopped returns the outcome the work recorded, and every other result
    // reports repeatWrite's error. over holds text only after the second run.
    switch (r) {
    case Db::Repeated::Stored:
    case Db::Repeated::Same:
        return fail(Result::Saved, over);
    case Db::Repeated::Stopped:
        return stopped;
    default:
        return fail(Result::Failed, error);
    }
}

// Only the voucher row is deleted, by its key; its bill lines in t.lines are left in place.
Result remove(const QSqlDatabase& db, Kind kind, int compKey, int chequeKey, QString* error)
{
    const Tables& t = tables(kind);
    const int key = voucherKey(db, t, compKey, chequeKey, error);
    if (key < 0)
        return Result::Failed;
    if (key == 0)
        return Result::NotFound;
    if (!Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t.voucher, t.key), {key}, error))
        return Result::Failed;
    return Result::Deleted;
}

}  // namespace VoucherRecords
