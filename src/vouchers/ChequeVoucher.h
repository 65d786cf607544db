#pragma once
// The rules of the cheque-with-voucher window: a cheque and its payment
// voucher entered together. The cheque row, the voucher row and the bill
// lines are stored in one transaction: a refusal or a failing statement
// stores none of them. Every read and rewrite is limited to the company.

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

#include "data/NumberedCheque.h"
#include "data/unsure/UnsureWrite.h"
#include "vouchers/VoucherRecords.h"

namespace ChequeVoucher {

// What the window holds: the boxes as text, the grid's columns 1 to 4.
struct Entry {
    QString voucherNo;
    QDate voucherDate;
    QString chequeNo;
    QDate chequeDate;
    QString bank;   // the account's name (AccBank)
    QString payee;
    QString amount;  // the bill total as shown
    QString being;
    QString description;  // the stored voucher's descr; shown nowhere
    QList<VoucherRecords::Line> lines;
};

// The next cheque number of the named account of the login's company:
// its newest issued cheque's number plus one, six digits; "000001" when the
// name matches no account or the account has issued none. On a failed
// read, "" with the reason in error.
QString nextChequeNo(const QString& bank, QString* error = nullptr);

// "0.000" for the divisor "1000", else "0.00".
QString amountFormat(const QString& divisor);

// A bill amount as the total counts it: the whole text as a number ("," between
// digits allowed); nothing for any other text.
std::optional<double> billAmount(const QString& text);

// The sum of the lines' amounts that are numbers, in the pattern given.
QString total(const QList<VoucherRecords::Line>& lines, const QString& format);

// "Paste Excel": one bill line per line of the text (ending in CR LF or LF;
// a last line without its line end is not read). Fields by tab: bill number,
// date as "dd-MM-yyyy" (today when it is no date), description, amount with
// three decimals (kept as it is when no number). No line gives one empty line.
QList<VoucherRecords::Line> pasteLines(const QString& text, const QDate& today);

// The voucher page's amount in figures at the decimals of the account's
// divisor ("1000": three, else two), grouped from 1,000 up.
QString voucherFigures(const QString& amountText, const QString& divisor);

// The voucher page's amount in words by the face's number style: "A" gives
// the Indian phrase as it stands; any other style the words of the whole
// units, a blank, the decimal digits at the divisor's decimals and "/100
// Only" ("/1000 Only" for three decimals: 300.625 ends "625/1000 Only").
QString voucherWords(const QString& fmtLng, const QString& amountText, const QString& divisor);

// The template's values in order: the cheque key, "E", the amount rounded
// half to even to whole units, and "Cash" as 0 or 1.
QVariantList templateValues(int chequeKey, const QString& amountText, bool cash);

enum class Result {
    Saved,
    NoBankOrPayee,  // the bank or the payee box is empty
    NoVoucherNo,    // the voucher number is empty
    UnknownBank,    // the bank text names no account of the company
    BadBillAmount,  // a first save with a bill amount that is no number (line from 1)
    BadChequeNo,    // the cheque number is not a whole number from 0 to 2147483647
    ZeroChequeNo,   // a new cheque, or one moved to another account or number, numbered 0
    Denied,         // a "User" may not rewrite a stored cheque
    Duplicate,      // another voucher of the company has the number
    NumberTaken,    // the account has recorded the cheque number already (offered: the next free one)
    NotFound,       // the cheque to rewrite is not the company's
    Cancelled,      // asked about a taken number, the user chose to store nothing
    Failed          // detail holds the database's reason
};

struct Outcome {
    Result result = Result::Failed;
    QString detail;
    int key = 0;   // the cheque's key once saved
    int line = 0;
    qint64 offered = 0;  // NumberTaken: the account's next free number
};

// Stores a new cheque ("Prepared") with its voucher and lines when chequeKey
// is 0, else rewrites the company's cheque of that key, its voucher and lines.
// A rewrite keeps a status other than "Prepared". userType "User" may not
// rewrite. The cheque number is checked in the same transaction, under the
// account's number lock: unless evenIfTaken, a new cheque, or a rewrite to
// another account or number, whose number another issued row of the
// account carries stores nothing (NumberTaken).
// The save goes through the data layer's door (Db::repeatWrite) under the
// key of unsure, the window's hold on its entry: a save whose earlier press
// may be stored asks about it first (found stored, it is the outcome, with
// the key it stored, and nothing is written again; no number is checked
// against its own row); one the database holds already is refused as
// stored before; one whose own commit goes unanswered is kept and asked
// about before the outcome is given. The voucher is part of its write. A
// rewrite whose earlier press is found stored with other values (by the
// hold or by its key) is the cheque's one row: the correction is saved
// over it, Saved with detail telling so.
Outcome save(const QSqlDatabase& db, int compKey, int userKey, const QString& userType, int chequeKey,
             const Entry& entry, bool evenIfTaken = false, Db::UnsureWrite* unsure = nullptr);

// save(), asking on every taken number (with no transaction open) whether
// to take the offered number (chequeNo then holds it), to keep the taken
// one as it is, or to store nothing (Cancelled: chequeNo as it was given).
Outcome saveAsking(const QSqlDatabase& db, int compKey, int userKey, const QString& userType, int chequeKey,
                   Entry& entry, const NumberedCheque::Ask& ask, Db::UnsureWrite* unsure = nullptr);

// The company's cheque with its stored voucher and lines: the voucher's
// values where one is stored, else the cheque's. Amounts with three
// decimals. Nothing when the company has no such cheque.
std::optional<Entry> load(const QSqlDatabase& db, int compKey, int chequeKey, QString* error = nullptr);

}  // namespace ChequeVoucher
