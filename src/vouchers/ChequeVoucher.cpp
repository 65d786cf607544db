/*
 * Helpers for a cheque's payment voucher. Formatting helpers give the next cheque number, amount
 * formats, figures and words, and lines parsed from pasted text. save checks an entry, then inside
 * Db::repeatWrite inserts or updates the tblChequeDet row and stores the voucher and its lines
 * under the same key, so a repeated press after an uncertain answer is matched against the stored
 * work. saveAsking runs save through NumberedCheque::retry so a cheque number already in use can
 * give way to an offered free one. load builds an Entry from the cheque row, then lets a stored
 * voucher override it.
 */
#include "vouchers/ChequeVoucher.h"

#include <cmath>

#include "data/Db.h"
#include "data/RegisterChanges.h"
#include "data/unsure/UnsureTexts.h"
#include "data/Lookups.h"
#include "runtime/Dates.h"
#include "runtime/Numbers.h"
#include "words/English.h"
#include "words/conWords.h"

namespace ChequeVoucher {
namespace {

// The status a new cheque gets, and a rewrite keeps only while not yet printed or recorded.
const QString kPrepared = QStringLiteral("Prepared");

// The company's account of that name (case ignored): 0 when none, -1 on failure.
int accountKey(const QSqlDatabase& db, int compKey, const QString& name, QString* error)
{
    // The name is trimmed and matched without case through Db::ciEquals; when several accounts
    // share a name, the lowest key wins.
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT AccAutokey FROM tblAccount WHERE compAutokey = ? AND %1 ORDER BY AccAutokey")
            .arg(Db::ciEquals(QStringLiteral("AccBank"))),
        {compKey, name.trimmed()});
    if (!rs.ok()) {
        *error = rs.error();
        return -1;
    }
    return rs.isEmpty() ? 0 : rs.value(0).toInt();
}

// The newest issued cheque of the company's account and number: 0 when
// there is none or it cannot be read.
int storedNew(const QSqlDatabase& db, int compKey, const QString& bank, qint64 cno)
{
    QString error;
    const int acc = accountKey(db, compKey, bank, &error);
    // An unknown account, or a failed lookup, gives 0.
    if (acc <= 0)
        return 0;
    // Only cheques with amtRec 0 count, and the highest key wins. A failed query yields the empty
    // QVariant default, whose toInt() is 0.
    return Db::scalar(db,
                      QStringLiteral("SELECT CAutokey FROM tblChequeDet WHERE compAutokey = ? AND AccAutokey = ?"
                                     " AND cno = ? AND amtRec = 0 ORDER BY CAutokey DESC LIMIT 1"),
                      {compKey, acc, cno}, QVariant(), &error)
        .toInt();
}

Outcome fail(Result r, const QString& detail = QString(), int line = 0)
{
    // The key is always 0, and the line is the bill line at fault (0 for none).
    return Outcome{r, detail, 0, line};
}

}  // namespace

QString nextChequeNo(const QString& bank, QString* error)
{
    QString why;
    const int acc = GVariables::getAccKey(bank, &why);
    // The last number is read only for a found account with no error so far; no account and no
    // error counts from 0, giving "000001".
    const int last = acc > 0 && why.isEmpty() ? MainMod::getLastCno(acc, &why) : 0;
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return QString();
    }
    // Widened to qint64 so the +1 cannot overflow. A last number of 41 gives "000042";
    // rightJustified never cuts, so 999999 gives "1000000".
    return QString::number(qint64(last) + 1).rightJustified(6, QLatin1Char('0'));
}

QString amountFormat(const QString& divisor)
{
    // Only "1000" gives three decimals; any other divisor gives two.
    return divisor == QLatin1String("1000") ? QStringLiteral("0.000") : QStringLiteral("0.00");
}

std::optional<double> billAmount(const QString& text)
{
    // Empty when the text is not a number; total and save both read bill amounts through it.
    return Runtime::toNumber(text);
}

QString total(const QList<VoucherRecords::Line>& lines, const QString& format)
{
    double sum = 0;
    for (const VoucherRecords::Line& l : lines)
        sum += billAmount(l.amount).value_or(0.0);
    // Amounts that cannot be read count as 0: "10.5", "abc" and "2" with "0.00" give "12.50".
    return Runtime::plainAmount(sum, format == QLatin1String("0.000") ? 3 : 2);
}

QList<VoucherRecords::Line> pasteLines(const QString& text, const QDate& today)
{
    // Windows line ends become plain ones before the split, so both kinds of text give the same
    // pieces.
    QStringList pieces = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    // "a\tb\n" splits into "a\tb" and "", and only "a\tb" is kept.
    pieces.removeLast();  // what follows the last line end
    QList<VoucherRecords::Line> out;
    for (const QString& piece : pieces) {
        const QStringList f = piece.split(QLatin1Char('\t'));
        const auto field = [&f](int i) { return i < f.size() ? f.at(i) : QString(); };
        VoucherRecords::Line l;
        l.billNo = field(0);
        if (f.size() > 1) {  // a missing field leaves its cell empty
            // A date that cannot be read becomes today, and every date is written as dd-MM-yyyy.
            const QDate date = Runtime::toDate(field(1));
            l.billDate = Runtime::formatDate(date.isValid() ? date : today, u"dd-MM-yyyy");
        }
        l.description = field(2);
        const auto n = Runtime::toNumber(field(3));
        // A readable amount is kept at three decimals ("12.5" becomes "12.500"); any other text
        // stays as pasted.
        l.amount = n ? Runtime::plainAmount(*n, 3) : field(3);
        out.append(l);
    }
    // Text with no line end still yields one empty line, so the grid never ends up with no rows.
    if (out.isEmpty())
        out.append(VoucherRecords::Line{});
    return out;
}

QString voucherFigures(const QString& amountText, const QString& divisor)
{
    // leadingNumber reads the number at the start of the text.
    const double value = Runtime::leadingNumber(amountText);
    const int decimals = Runtime::amountDecimals(divisor);
    // A negative amount stays ungrouped, as it always printed.
    return value < 0 ? Runtime::plainAmount(value, decimals) : Runtime::groupedAmount(value, decimals);
}

QString voucherWords(const QString& fmtLng, const QString& amountText, const QString& divisor)
{
    // The "A" format spells the amount in Indian words from a Currency value; an amount that
    // cannot be read gives "".
    if (fmtLng == QLatin1String("A")) {
        const auto c = Runtime::Currency::fromText(amountText.trimmed());
        return c ? conWords::getIndianWords(*c).text : QString();
    }
    const int decimals = Runtime::amountDecimals(divisor);
    // "1234.5" with divisor "100" becomes "1234.50": the words of 1234, then "50/100 Only". The
    // minus sign is dropped, so the words give the size of the amount.
    const QString t = Runtime::plainAmount(Runtime::leadingNumber(amountText), decimals);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    QString whole = t.left(dot);
    if (whole.startsWith(QLatin1Char('-')))
        whole.remove(0, 1);
    // The fraction as the cheque's own words give it: thousandths on a
    // three-decimal account.
    return English::GetFigures(whole).text + QLatin1Char(' ') + t.mid(dot + 1) +
           (decimals == 3 ? QStringLiteral("/1000 Only") : QStringLiteral("/100 Only"));
}

QVariantList templateValues(int chequeKey, const QString& amountText, bool cash)
{
    // Whole units rounded half to even: 2.5 gives 2, 3.5 gives 4.
    const double rounded = std::nearbyint(Runtime::leadingNumber(amountText));
    // In order: the cheque key, "E", the amount in whole units, and 1 for cash or 0.
    return {chequeKey, QStringLiteral("E"), rounded, cash ? 1 : 0};
}

Outcome save(const QSqlDatabase& db, int compKey, int userKey, const QString& userType, int chequeKey,
             const Entry& e, bool evenIfTaken, Db::UnsureWrite* unsure)
{
    // Checked in this order, the first failure returned: bank or payee blank, voucher number
    // blank, a "User" rewriting a stored cheque, then, for new cheques only, bill amounts that are
    // not numbers, the bill's place counted from 1.
    if (e.bank.trimmed().isEmpty() || e.payee.trimmed().isEmpty())
        return fail(Result::NoBankOrPayee);
    if (e.voucherNo.trimmed().isEmpty())
        return fail(Result::NoVoucherNo);
    if (chequeKey != 0 && userType.compare(QLatin1String("User"), Qt::CaseInsensitive) == 0)
        return fail(Result::Denied);
    if (chequeKey == 0)
        for (int i = 0; i < e.lines.size(); ++i)
            if (!e.lines.at(i).amount.trimmed().isEmpty() && !billAmount(e.lines.at(i).amount))
                return fail(Result::BadBillAmount, e.lines.at(i).amount, i + 1);
    const std::optional<double> amount = Runtime::toNumber(e.amount);
    if (!amount)
        return fail(Result::BadBillAmount, e.amount, 0);
    // Read as a number, so "000042" is 42; "12.5", negatives and values past the int range are
    // refused.
    const std::optional<double> cno = Runtime::toNumber(e.chequeNo);
    // A number with decimals is no cheque number: cutting it would store another.
    if (!cno || *cno < 0 || *cno > 2147483647.0 || *cno != std::floor(*cno))
        return fail(Result::BadChequeNo, e.chequeNo);

    // Without a caller's hold, each call starts as new work.
    Db::UnsureWrite own;
    Db::UnsureWrite& write = unsure ? *unsure : own;
    QString error;
    // A new cheque is its account's number; a rewrite, its row. Names as
    // the register compares them, amounts as numbers at the three decimals
    // the voucher keeps.
    Db::Written what{chequeKey != 0 ? QStringLiteral("cheque %1").arg(chequeKey)
                                    : QStringLiteral("new cheque %1 %2 %3").arg(compKey).arg(e.bank.toLower()).arg(
                                          qint64(*cno)),
                     {Db::writtenName(e.bank), Db::writtenName(e.payee), QString::number(*amount, 'f', 3), QString::number(qint64(*cno)),
                      e.chequeDate.toString(Qt::ISODate), e.being, e.voucherNo.trimmed(),
                      e.voucherDate.toString(Qt::ISODate)},
                     QStringLiteral("The cheque %1 to %2 for %3")
                         .arg(NumberedCheque::sixDigits(qint64(*cno)), e.payee.trimmed(), Db::writtenAmount(*amount))};
    // Each bill line that is not blank joins the compared values, tab-joined with its amount at
    // three decimals, so other lines make other work.
    for (const VoucherRecords::Line& l : e.lines)
        if (!VoucherRecords::blankLine(l))
            what.values << QStringList{l.billNo, l.billDate, l.description, Db::writtenNumber(l.amount, 3)}
                               .join(QLatin1Char('\t'));
    // Failed until stop records a reason; it is what the Stopped case returns.
    Outcome stopped = fail(Result::Failed);
    // Records the outcome and gives false, which ends the work without writing.
    const auto stop = [&](Result r, const QString& detail = QString(), int line = 0) {
        stopped = fail(r, detail, line);
        return false;
    };
    // Set by the insert; captured by reference, so a later run of work in the same call updates
    // that row instead of inserting again.
    int key = chequeKey;
    const auto work = [&](Db::Written&, QString* why) {
        QString& error = *why;
        QString status;
        // A rewrite that keeps the row's account and number records no new number.
        std::optional<QPair<int, int>> stored;
        if (chequeKey != 0) {
            const Db::Snapshot rs = Db::Snapshot::open(
                db, QStringLiteral("SELECT status, AccAutokey, cno FROM tblChequeDet WHERE CAutokey = ? AND compAutokey = ?"),
                {chequeKey, compKey});
            // The row must belong to the company; none gives NotFound.
            if (!rs.ok())
                return stop(Result::Failed, rs.error());
            if (rs.isEmpty())
                return stop(Result::NotFound);
            status = rs.value(0).toString();
            // Account and number are compared only when the row has a number.
            if (!rs.at(0, 2).isNull())
                stored = qMakePair(rs.at(0, 1).toInt(), rs.at(0, 2).toInt());
        }
        const int acc = accountKey(db, compKey, e.bank, &error);
        if (acc < 0)
            return stop(Result::Failed, error);
        if (acc == 0)
            return stop(Result::UnknownBank, e.bank);
        // 000000 numbers no leaf: only a cheque stored so already keeps it.
        if (*cno == 0 && stored != qMakePair(acc, 0))
            return stop(Result::ZeroChequeNo);
        // The number check is skipped when the caller accepts a number in use, or when a rewrite
        // keeps its account and number.
        if (!evenIfTaken && stored != qMakePair(acc, int(*cno))) {
            // The account is locked before the check, so the free number found is read under the
            // lock.
            if (!NumberedCheque::lock(db, acc, &error))
                return stop(Result::Failed, error);
            // chequeKey is passed so the cheque itself does not count as using its number.
            const auto used = NumberedCheque::taken(db, acc, qint64(*cno), chequeKey, &error);
            if (!used)
                return stop(Result::Failed, error);
            if (*used) {
                // 0 means the free number could not be found.
                const qint64 offered = NumberedCheque::nextFree(db, acc, qint64(*cno), &error);
                if (offered == 0)
                    return stop(Result::Failed, error);
                // The stop records NumberTaken; the offered number is added after it, since fail()
                // sets none.
                stop(Result::NumberTaken, e.chequeNo);
                stopped.offered = offered;
                return false;
            }
        }

        // odate is always today; cdate is null for an invalid date; amtRec, spare and sec start at
        // zero.
        Db::Row row{{QStringLiteral("AccAutokey"), acc},
                    {QStringLiteral("party"), e.payee},
                    {QStringLiteral("odate"), QDate::currentDate()},
                    {QStringLiteral("cdate"), e.chequeDate.isValid() ? QVariant(e.chequeDate) : QVariant()},
                    {QStringLiteral("amt"), *amount},
                    {QStringLiteral("bank"), e.bank},
                    {QStringLiteral("ref"), e.being},
                    {QStringLiteral("spare"), 0},
                    {QStringLiteral("cno"), int(*cno)},
                    {QStringLiteral("userAutokey"), userKey},
                    {QStringLiteral("amtRec"), 0.0},
                    {QStringLiteral("sec"), QStringLiteral("0")}};
        // Company and status are written only on insert; a key of 0 or less is a failure.
        if (key == 0) {
            row.append({QStringLiteral("compAutokey"), compKey});
            row.append({QStringLiteral("status"), kPrepared});
            key = Db::insert(db, QStringLiteral("tblChequeDet"), row, &error);
            if (key <= 0)
                return stop(Result::Failed, error);
        } else {
            // A cheque printed or recorded since keeps its status.
            if (status.isEmpty() || status == kPrepared)
                row.append({QStringLiteral("status"), kPrepared});
            if (!Db::update(db, QStringLiteral("tblChequeDet"), key, row, &error))
                return stop(Result::Failed, error);
        }

        VoucherRecords::Voucher v;
        v.number = e.voucherNo;
        v.bank = e.bank;
        v.description = e.being;
        v.chequeNo = e.chequeNo;
        v.amount = e.amount;
        v.party = e.payee;
        v.being = e.being;
        v.chequeDate = e.chequeDate;
        v.voucherDate = e.voucherDate;
        // The voucher's amount and lines always keep three decimals here.
        const VoucherRecords::Outcome o = VoucherRecords::save(db, VoucherRecords::Kind::Payment, compKey, key, v,
                                                               e.lines, QStringLiteral("1000"));
        // A duplicate voucher number reports the number; any other failure keeps the voucher's
        // detail and line.
        switch (o.result) {
        case VoucherRecords::Result::Saved:
            break;
        case VoucherRecords::Result::Duplicate:
            return stop(Result::Duplicate, e.voucherNo);
        case VoucherRecords::Result::NotFound:
            return stop(Result::NotFound);
        default:
            return stop(Result::Failed, o.detail, o.line);
        }
        // The key that a later Same or Differs answer reports.
        write.stored = key;
        return true;
    };
    Db::Repeated r = Db::repeatWrite(db, write, what, work, &error);
    QString over;
    // Only a rewrite whose earlier write is stored with other values is run again, with over
    // holding the text the window shows.
    if (chequeKey != 0 && (r == Db::Repeated::Differs || r == Db::Repeated::Refused) && write.changed) {
        // An earlier rewrite of the cheque is stored with other values: the
        // row is the cheque's one, so the correction is saved over it, as
        // new work.
        over = Db::correctedOverText(write.answered);
        // Released first, so the second repeatWrite treats the work as new.
        write.release();
        error.clear();
        r = Db::repeatWrite(db, write, what, work, &error);
    }
    switch (r) {
    case Db::Repeated::Stored:
        // A rewrite may have moved the cheque from another account or date.
        RegisterChanges::written(0);
        return Outcome{Result::Saved, over, key, 0};
    case Db::Repeated::Same:
        RegisterChanges::written(0);
        // The work was stored before, so the key is the one held from that run.
        return Outcome{Result::Saved, over, write.stored.toInt(), 0};
    case Db::Repeated::Differs:
        // The stored cheque is the one the window goes on to rewrite.
        return Outcome{Result::Failed, error, write.stored.toInt(), 0};
    case Db::Repeated::Refused:
        // A new cheque its key found stored with other values: the
        // register's cheque of its account and number, which the window
        // goes on to rewrite, as when its kept write found it.
        if (chequeKey == 0 && write.changed)
            return Outcome{Result::Failed, error, storedNew(db, compKey, e.bank, qint64(*cno)), 0};
        return fail(Result::Failed, error);
    case Db::Repeated::Stopped:
        return stopped;
    default:
        return fail(Result::Failed, error);
    }
}

Outcome saveAsking(const QSqlDatabase& db, int compKey, int userKey, const QString& userType, int chequeKey,
                   Entry& entry, const NumberedCheque::Ask& ask, Db::UnsureWrite* unsure)
{
    Outcome last;
    const auto attempt = [&](qint64 number, bool evenIfTaken) {
        // Only an offered number is written back, as six digits; the first attempt keeps the text
        // as typed.
        if (number != Runtime::toNumber(entry.chequeNo).value_or(-1))
            entry.chequeNo = NumberedCheque::sixDigits(number);
        last = save(db, compKey, userKey, userType, chequeKey, entry, evenIfTaken, unsure);
        NumberedCheque::Result r;
        // retry sees Taken only for NumberTaken; the full outcome stays in last.
        r.outcome = last.result == Result::NumberTaken ? NumberedCheque::Outcome::Taken : NumberedCheque::Outcome::Failed;
        r.number = number;
        r.offered = last.offered;
        return r;
    };
    // A number that cannot be read is refused by save() before any check.
    const auto typed = Runtime::toNumber(entry.chequeNo);
    if (!typed || *typed != std::floor(*typed) || *typed < 0 || *typed > 2147483647.0)
        return save(db, compKey, userKey, userType, chequeKey, entry, false, unsure);
    // Kept so a cancel puts back exactly what was typed.
    const QString given = entry.chequeNo;
    if (NumberedCheque::retry(qint64(*typed), ask, attempt).outcome == NumberedCheque::Outcome::Cancelled) {
        entry.chequeNo = given;
        return Outcome{Result::Cancelled, QString(), 0, 0, 0};
    }
    // The outcome of the last attempt retry made.
    return last;
}

std::optional<Entry> load(const QSqlDatabase& db, int compKey, int chequeKey, QString* error)
{
    QString failure;
    // The cheque row is needed; without it nothing is built.
    const auto c = VoucherRecords::cheque(db, compKey, chequeKey, &failure);
    if (!c) {
        if (error)
            *error = failure;
        return std::nullopt;
    }
    Entry e;
    e.voucherNo = VoucherRecords::nextNumber(db, VoucherRecords::Kind::Payment, compKey, &failure);
    if (e.voucherNo.isEmpty()) {  // no entry without the number it would show
        if (error)
            *error = failure;
        return std::nullopt;
    }
    e.voucherDate = QDate::currentDate();
    // The bank is the name of the row's account, so a failed lookup ends the load.
    e.bank = GVariables::getAccBank(c->accKey, &failure);
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return std::nullopt;
    }
    // Cheque number as six digits and amount at three decimals, as the row holds them.
    e.chequeNo = QString::number(c->cno).rightJustified(6, QLatin1Char('0'));
    e.chequeDate = c->cdate;
    e.payee = c->party;
    e.amount = Runtime::plainAmount(c->amt, 3);
    e.being = c->ref;
    if (const auto v = VoucherRecords::find(db, VoucherRecords::Kind::Payment, compKey, chequeKey, &failure)) {
        // A stored voucher overrides the row: numbers re-padded, the voucher's to 5 digits and the
        // cheque's to 6, so "12" shows "00012".
        e.voucherNo = QString::number(qint64(Runtime::leadingNumber(v->number))).rightJustified(5, QLatin1Char('0'));
        e.bank = v->bank;
        e.description = v->description;
        e.chequeNo = QString::number(qint64(Runtime::leadingNumber(v->chequeNo))).rightJustified(6, QLatin1Char('0'));
        e.amount = Runtime::plainAmount(Runtime::leadingNumber(v->amount), 3);
        e.being = v->being;
        e.payee = v->party;
        e.chequeDate = v->chequeDate;
        e.voucherDate = v->voucherDate;
    }
    // Lines are read at divisor "1000", the three decimals save stores them at.
    e.lines = VoucherRecords::lines(db, VoucherRecords::Kind::Payment, compKey, chequeKey, QStringLiteral("1000"),
                                    &failure);
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return std::nullopt;
    }
    return e;
}

}  // namespace ChequeVoucher
