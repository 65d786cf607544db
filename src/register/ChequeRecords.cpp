#include "register/ChequeRecords.h"

#include <QDateTime>
#include <algorithm>
#include <functional>

#include "data/Db.h"
#include "data/RegisterChanges.h"
#include "data/NumberedCheque.h"
#include "data/ProgramLog.h"
#include "data/unsure/UnsureTexts.h"
#include "data/unsure/UnsureWrite.h"
#include "data/unsure/WriteKey.h"

namespace Register {

namespace {

const QString kTable = QStringLiteral("tblChequeDet");

QDate dateOf(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

std::optional<int> optInt(const QVariant& v) { return v.isNull() ? std::nullopt : std::optional<int>(v.toInt()); }
std::optional<double> optDouble(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Whether the company owns the row: Written when it does.
WriteResult owned(const QSqlDatabase& db, int company, int key, QString* error)
{
    QString e;
    const QVariant found = Db::scalar(
        db, QStringLiteral("SELECT CAutokey FROM tblChequeDet WHERE CAutokey = ? AND compAutokey = ?"), {key, company},
        QVariant(), &e);
    if (!e.isEmpty()) {
        setError(error, e);
        return WriteResult::Failed;
    }
    return found.isNull() ? WriteResult::NotFound : WriteResult::Written;
}

// Inside the write transaction: whether the number is recorded for the
// account on a row other than key, under the account's number lock. 0 is
// no number and never taken.
WriteResult numberFree(const QSqlDatabase& db, int accKey, int cno, int key, QString* error)
{
    if (cno == 0)
        return WriteResult::Written;
    if (!NumberedCheque::lock(db, accKey, error))
        return WriteResult::Failed;
    const auto used = NumberedCheque::taken(db, accKey, cno, key, error);
    if (!used)
        return WriteResult::Failed;
    return *used ? WriteResult::Taken : WriteResult::Written;
}

// The number an issued rewrite checks: a new account or number of the row.
struct NumberCheck {
    int accKey = 0;
    int cno = 0;
};

// Rewrites the company's row with values in one transaction.
WriteResult rewrite(const QSqlDatabase& db, int company, int key, const Db::Row& values, QString* error,
                    std::optional<NumberCheck> number = std::nullopt)
{
    Db::Transaction t(db);
    if (!t.ok()) {
        setError(error, t.error());
        return WriteResult::Failed;
    }
    const WriteResult r = owned(db, company, key, error);
    if (r != WriteResult::Written)
        return r;
    if (number) {
        // A row that keeps its account and number records nothing new.
        const Db::Snapshot was = Db::Snapshot::open(
            db, QStringLiteral("SELECT AccAutokey, cno FROM tblChequeDet WHERE CAutokey = ?"), {key});
        if (!was.ok()) {
            setError(error, was.error());
            return WriteResult::Failed;
        }
        const bool same = !was.isEmpty() && !was.at(0, 1).isNull() && was.at(0, 0).toInt() == number->accKey &&
                          was.at(0, 1).toInt() == number->cno;
        if (!same) {
            const WriteResult free = numberFree(db, number->accKey, number->cno, key, error);
            if (free != WriteResult::Written)
                return free;
        }
    }
    if (!Db::update(db, kTable, key, values, error) || !t.commit(error))
        return WriteResult::Failed;
    return WriteResult::Written;
}

Db::Row common(const ChequeEntry& e)
{
    return {{QStringLiteral("AccAutokey"), e.accKey},
            {QStringLiteral("party"), e.party},
            {QStringLiteral("cdate"), e.cdate},
            {QStringLiteral("bank"), e.bank},
            {QStringLiteral("ref"), e.ref},
            {QStringLiteral("cno"), e.cno},
            {QStringLiteral("status"), e.status}};
}

QString secText(const ChequeEntry& e) { return e.security ? QStringLiteral("1") : QStringLiteral("0"); }

// A row added for the entry: told to what keeps sums of the register.
int added(int key, const ChequeEntry& e)
{
    if (key > 0)
        RegisterChanges::written(e.accKey, e.cdate);
    return key;
}

// How the user is told of a cheque the register holds, as its Save had it.
QString describedOf(const QString& pattern, int cno, const QString& party, double amount)
{
    return pattern.arg(NumberedCheque::sixDigits(cno), party.trimmed(), Db::writtenAmount(amount));
}

const QString kReceivedTold = QStringLiteral("The received cheque %1 from %2 for %3");

// What an added row writes, for a Save that repeats it: kind ("cheque",
// "received") with the account and number is its record. A received
// cheque's number is its drawer's: without a number, the drawer tells two
// cheques apart, so the record names it too.
Db::Written written(const ChequeEntry& e, const QString& kind, const QString& described, bool drawers)
{
    const QString amount = QString::number(e.amount, 'f', 3);
    QString record = QStringLiteral("%1 %2 %3").arg(kind).arg(e.accKey).arg(e.cno);
    if (drawers)
        record += QLatin1Char(' ') + Db::writtenName(e.party);
    return {record,
            {Db::writtenName(e.party), amount, e.cdate.toString(Qt::ISODate), e.ref, e.status, secText(e)},
            describedOf(described, e.cno, e.party, e.amount)};
}

// Adds row through the door for writes a user may repeat, under hold's key
// (a hold of its own when none), once check (inside the transaction) lets
// it; its key, or -1 with the reason (the whole message when the write may
// have been stored or was stored before). outcome: what the door said;
// first: the lock the write takes before its key (Db::RepeatLock).
int addOnce(const QSqlDatabase& db, Db::UnsureWrite* hold, const Db::Written& what, const Db::Row& row,
            QString* error, const std::function<bool(QString*)>& check, Db::Repeated* outcome = nullptr,
            const Db::RepeatLock& first = {})
{
    Db::UnsureWrite own;
    Db::UnsureWrite& write = hold ? *hold : own;
    QString why;
    const auto work = [&](Db::Written&, QString* failed) {
        if (check && !check(failed))
            return false;
        const int key = Db::insert(db, kTable, row, failed);
        write.stored = key;
        return key >= 0;
    };
    const Db::Repeated r = Db::repeatWrite(db, write, what, work, &why, first);
    if (outcome)
        *outcome = r;
    switch (r) {
    case Db::Repeated::Stored:
    case Db::Repeated::Same:
        return write.stored.toInt();
    default:
        setError(error, why);
        return -1;
    }
}

// An earlier press of the hold's entry was found stored with other values
// (its answer lost, the entry corrected since): the corrected entry is
// another cheque beside it only on the user's word. True, the hold let go
// for new work, when beside said so; false with declined set (or, without
// beside, error left as the door told it) when not.
bool besideOwn(Db::UnsureWrite& write, const StoreBeside& beside, bool* declined, QString* error)
{
    if (!(beside && beside(write.answered))) {
        if (beside && declined) {
            *declined = true;
            setError(error, QString());
        }
        return false;
    }
    write.release();
    setError(error, QString());
    return true;
}

// The company's newest received cheque of the entry's number, in any of its
// accounts, as the register holds it now, that could be the entry's payment
// (NumberedCheque::couldBe); any of the number when anyDrawer (the entry's
// own earlier press found stored, which only the user can tell).
struct ReceivedBefore {
    int key = 0;
    QString described;
    bool sameCheque = false;  // the same account, drawer, amount and date as the entry
    bool sameValues = false;  // ... and the same reference and status
};
std::optional<ReceivedBefore> receivedBefore(const QSqlDatabase& db, int company, const ChequeEntry& e,
                                             QString* error, bool anyDrawer = false)
{
    const auto found = NumberedCheque::receivedOf(db, company, {e.cno}, error);
    if (!found)
        return std::nullopt;
    const auto could = std::find_if(found->begin(), found->end(), [&](const NumberedCheque::Received& r) {
        return anyDrawer || NumberedCheque::couldBe(r, e.party, e.amount, e.cdate);
    });
    if (could == found->end())
        return std::nullopt;
    const NumberedCheque::Received& r = *could;
    ReceivedBefore b;
    b.key = r.key;
    b.described = NumberedCheque::receivedText(r);
    b.sameCheque = r.accKey == e.accKey &&
                   Db::writtenName(r.party) == Db::writtenName(e.party) &&
                   QString::number(r.amount, 'f', 3) == QString::number(e.amount, 'f', 3) && r.cdate == e.cdate;
    b.sameValues = b.sameCheque && r.ref == e.ref && r.status == e.status;
    return b;
}

// A row rewritten or deleted: its former account and date are not known here.
WriteResult changed(WriteResult r)
{
    if (r == WriteResult::Written)
        RegisterChanges::written(0);
    return r;
}

}  // namespace

std::optional<StoredCheque> loadCheque(const QSqlDatabase& db, int company, int key, QString* error)
{
    setError(error, QString());
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT CAutokey, AccAutokey, party, cdate, amt, bank, ref, cno, amtRec, status, sec"
                       " FROM tblChequeDet WHERE CAutokey = ? AND compAutokey = ?"),
        {key, company});
    if (!rs.ok()) {
        setError(error, rs.error());
        return std::nullopt;
    }
    if (rs.isEmpty())
        return std::nullopt;
    StoredCheque c;
    c.key = rs.at(0, 0).toInt();
    c.accKey = rs.at(0, 1).toInt();
    c.party = rs.at(0, 2).toString();
    c.cdate = dateOf(rs.at(0, 3));
    c.amt = optDouble(rs.at(0, 4));
    c.bank = rs.at(0, 5).toString();
    c.ref = rs.at(0, 6).toString();
    c.cno = optInt(rs.at(0, 7));
    c.amtRec = optDouble(rs.at(0, 8));
    c.status = rs.at(0, 9).toString();
    c.sec = rs.at(0, 10).toString();
    return c;
}

std::optional<int> duplicateIssued(const QSqlDatabase& db, int company, int accKey, int cno, QString* error)
{
    QString e;
    const QVariant v = Db::scalar(db,
                                  QStringLiteral("SELECT AccAutokey FROM tblChequeDet WHERE compAutokey = ?"
                                                 " AND AccAutokey = ? AND cno = ? AND amtRec = 0"
                                                 " ORDER BY CAutokey LIMIT 1"),
                                  {company, accKey, cno}, QVariant(), &e);
    setError(error, e);
    if (!e.isEmpty() || v.isNull())
        return std::nullopt;
    return v.toInt();
}

int addIssued(const QSqlDatabase& db, const Writer& w, const ChequeEntry& e, const QDate& today, QString* error,
              bool evenIfTaken, bool* taken, Db::UnsureWrite* hold, const StoreBeside& beside, bool* declined)
{
    if (taken)
        *taken = false;
    if (declined)
        *declined = false;
    Db::UnsureWrite own;
    Db::UnsureWrite& write = hold ? *hold : own;
    // Its own lost press found stored as another cheque is pressed: asked.
    write.asksBeside = true;
    Db::Row row = common(e);
    row << Db::Row{{QStringLiteral("compAutokey"), w.company},
                   {QStringLiteral("odate"), today},
                   {QStringLiteral("amt"), e.amount},
                   {QStringLiteral("amtRec"), 0.0},
                   {QStringLiteral("userAutokey"), w.user},
                   {QStringLiteral("sec"), secText(e)}};
    bool numberTaken = false;
    const auto check = [&](QString* why) {
        if (evenIfTaken)
            return true;
        const WriteResult free = numberFree(db, e.accKey, e.cno, 0, why);
        numberTaken = free == WriteResult::Taken;
        return free == WriteResult::Written;
    };
    const Db::Written what = written(e, QStringLiteral("cheque"), QStringLiteral("The cheque %1 to %2 for %3"), false);
    Db::Repeated r = Db::Repeated::Failed;
    int key = addOnce(db, &write, what, row, error, check, &r);
    if (key < 0 && (r == Db::Repeated::Differs || r == Db::Repeated::Refused) && write.changed) {
        if (!besideOwn(write, beside, declined, error))
            return -1;
        // The user chose it beside the stored one, whose number it may carry.
        evenIfTaken = evenIfTaken || write.answeredRecord == what.record;
        key = addOnce(db, &write, what, row, error, check);
    }
    if (taken)
        *taken = numberTaken;
    return added(key, e);
}

WriteResult updateIssued(const QSqlDatabase& db, const Writer& w, int key, const ChequeEntry& e, QString* error,
                         bool evenIfTaken)
{
    if (!w.admin)
        return WriteResult::Refused;
    Db::Row row = common(e);
    row << Db::Row{{QStringLiteral("amt"), e.amount}, {QStringLiteral("sec"), secText(e)}};
    return changed(rewrite(db, w.company, key, row, error,
                   evenIfTaken ? std::nullopt : std::optional<NumberCheck>(NumberCheck{e.accKey, e.cno})));
}

int addReceived(const QSqlDatabase& db, const Writer& w, const ChequeEntry& e, const QDate& today, QString* error,
                Db::UnsureWrite* hold, const StoreBeside& beside, bool* declined)
{
    if (declined)
        *declined = false;
    Db::Row row = common(e);
    row << Db::Row{{QStringLiteral("compAutokey"), w.company},
                   {QStringLiteral("odate"), today},
                   {QStringLiteral("amt"), 0.0},
                   {QStringLiteral("amtRec"), e.amount},
                   {QStringLiteral("userAutokey"), w.user}};
    Db::UnsureWrite own;
    Db::UnsureWrite& write = hold ? *hold : own;
    // A numbered cheque has the register's number as its witness, below;
    // one without a number is asked about by the door's answer alone.
    write.asksBeside = e.cno == 0;
    Db::Written what = written(e, QStringLiteral("received"), kReceivedTold, e.cno == 0);
    if (e.cno != 0) {
        what.key = NumberedCheque::receivedKey(w.company, e.accKey, e.cno);
        what.asks = true;
    }
    // The register is the witness beside the key: a number it holds as
    // received, in any of the company's accounts and however it was stored
    // (before keys, by a batch, into another account), stops the write
    // before anything is stored, for the question below.
    // Every store of a numbered cheque holds its number in the company
    // first: a store of it on another desk ends before this one's witness
    // reads (into any account), and its key is never waited on unseen.
    const Db::RepeatLock number = [&](QString* failed) {
        return e.cno == 0 || NumberedCheque::lockReceived(db, w.company, {e.cno}, failed);
    };
    bool met = false;
    const auto witness = [&](QString* failed) {
        if (e.cno == 0)
            return true;
        QString why;
        met = receivedBefore(db, w.company, e, &why).has_value();
        if (!why.isEmpty())
            setError(failed, why);
        return why.isEmpty() && !met;
    };
    Db::Repeated r = Db::Repeated::Failed;
    QString why;
    int key = addOnce(db, &write, what, row, &why, witness, &r, number);
    const bool stopped = r == Db::Repeated::Stopped && met;
    if (key < 0 && e.cno != 0 && (stopped || r == Db::Repeated::Differs || r == Db::Repeated::Refused)) {
        // A cheque of this number was received before: whether the entry is
        // that cheque again or corrected, or another cheque of the same
        // number, only the user can tell, unless this hold sent it (its key
        // refused it, or its lost answer was found) and the account,
        // drawer, amount and date are as it sent them.
        const bool ownPress = !stopped && !write.record().isEmpty();
        QString readError;
        const auto before = receivedBefore(db, w.company, e, &readError, write.changed);
        if (!readError.isEmpty()) {
            setError(error, stopped ? readError : why);
            return -1;
        }
        if (ownPress && before && before->sameCheque) {
            if (before->sameValues) {
                setError(error, Db::storedOnceText(what.described));
                return -1;
            }
            // That cheque, its reference or status corrected: the one row
            // its press stored takes the correction, as new work.
            write.release();
            what.key.clear();
            what.asks = false;
            why.clear();
            const auto over = [&](Db::Written&, QString* failed) {
                write.stored = before->key;
                return Db::update(db, kTable, before->key,
                                  {{QStringLiteral("ref"), e.ref}, {QStringLiteral("status"), e.status}}, failed);
            };
            switch (Db::repeatWrite(db, write, what, over, &why)) {
            case Db::Repeated::Stored:
            case Db::Repeated::Same:
                setError(error, Db::correctedOverText(what.described));
                return added(write.stored.toInt(), e);
            default:
                setError(error, why);
                return -1;
            }
        }
        // No such cheque in the register any more (deleted since): nothing
        // to ask. Otherwise another cheque only when the user says so.
        const QString entered = describedOf(kReceivedTold, e.cno, e.party, e.amount);
        // The register's cheque as a log line names it inside a sentence.
        const QString held = before ? before->described.left(1).toLower() + before->described.mid(1) : QString();
        if (before) {
            ProgramLog::write(QStringLiteral("Database"),
                              QStringLiteral("%1: the register holds %2 under this number; the user was asked "
                                             "whether to store it beside that one.")
                                  .arg(entered, held));
            if (!(beside && beside(before->described))) {
                ProgramLog::write(QStringLiteral("Database"),
                                  QStringLiteral("%1 was not stored: the user kept the register's cheque.").arg(entered));
                if (beside && declined)
                    *declined = true;
                setError(error, beside ? QString()
                                       : !why.isEmpty() ? why
                                                        : QStringLiteral("%1 is in the register already under this "
                                                                         "number: nothing was stored.")
                                                              .arg(before->described));
                return -1;
            }
        }
        // Another cheque beside the stored one: new work, under a key of its own.
        write.release();
        what.key.clear();
        what.asks = false;
        why.clear();
        key = addOnce(db, &write, what, row, &why, {}, nullptr, number);
        if (before && key >= 0)
            ProgramLog::write(QStringLiteral("Database"),
                              QStringLiteral("%1 was stored beside %2 as another cheque.").arg(entered, held));
    } else if (key < 0 && e.cno == 0 && (r == Db::Repeated::Differs || r == Db::Repeated::Refused) &&
               write.changed) {
        // Without a number the register witnesses nothing: the press found
        // stored is named as it sent it.
        if (!besideOwn(write, beside, declined, &why)) {
            setError(error, why);
            return -1;
        }
        key = addOnce(db, &write, what, row, &why, {});
    }
    if (key < 0)
        setError(error, why);
    return added(key, e);
}

WriteResult updateReceived(const QSqlDatabase& db, const Writer& w, int key, const ChequeEntry& e,
                           const QDate& today, QString* error)
{
    if (!w.admin)
        return WriteResult::Refused;
    Db::Row row = common(e);
    row << Db::Row{{QStringLiteral("odate"), today}, {QStringLiteral("amt"), 0.0}, {QStringLiteral("amtRec"), e.amount}};
    return changed(rewrite(db, w.company, key, row, error));
}

WriteResult deleteCheque(const QSqlDatabase& db, const Writer& w, int key, QString* error)
{
    if (!w.admin)
        return WriteResult::Refused;
    Db::Transaction t(db);
    if (!t.ok()) {
        setError(error, t.error());
        return WriteResult::Failed;
    }
    const WriteResult r = owned(db, w.company, key, error);
    if (r != WriteResult::Written)
        return r;
    if (!Db::exec(db, QStringLiteral("DELETE FROM tblChequeDet WHERE CAutokey = ? AND compAutokey = ?"),
                  {key, w.company}, error) ||
        !t.commit(error))
        return WriteResult::Failed;
    return changed(WriteResult::Written);
}

std::optional<Reprinted> reprinted(const QSqlDatabase& db, int company, int key, QString* error)
{
    setError(error, QString());
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT c.amt, a.AccAutokey, a.AccBank,"
                       " (SELECT s.ar FROM tblBankSettings s WHERE s.AccAutokey = a.AccAutokey"
                       " ORDER BY s.BSAutokey LIMIT 1)"
                       " FROM tblChequeDet c"
                       " LEFT JOIN tblAccount a ON a.AccAutokey = c.AccAutokey AND a.compAutokey = c.compAutokey"
                       " WHERE c.CAutokey = ? AND c.compAutokey = ?"),
        {key, company});
    if (!rs.ok()) {
        setError(error, rs.error());
        return std::nullopt;
    }
    if (rs.isEmpty())
        return std::nullopt;
    Reprinted r;
    const QVariant v = rs.at(0, 0);
    if (!v.isNull()) {
        // SQLite keeps a text that is not a number as text, even in a REAL column.
        const auto amount = v.typeId() == QMetaType::Double ? Runtime::Currency::fromDouble(v.toDouble())
                                                            : Runtime::Currency::fromText(v.toString());
        if (!amount)
            return std::nullopt;
        r.amount = *amount;
    }
    r.accKey = rs.at(0, 1).toInt();
    r.account = rs.text(2);
    r.divisor = rs.text(3);
    return r;
}

WriteResult setPrinted(const QSqlDatabase& db, int company, int key, QString* error)
{
    return rewrite(db, company, key, {{QStringLiteral("status"), QStringLiteral("Printed")}}, error);
}

}  // namespace Register
