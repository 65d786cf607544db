#pragma once
// Payment and receipt vouchers of register cheques, and their bill lines:
// numbering, finding, storing and deleting. One set of routines serves both
// kinds; the kinds differ in their tables and in which bill lines they keep.
// Every read and write is limited to the login's company: a cheque, voucher
// or line of another company is never found, rewritten or deleted.

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "data/unsure/UnsureWrite.h"

namespace VoucherRecords {

enum class Kind { Payment, Receipt };

// The names that differ between the kinds.
struct Tables {
    QString voucher;     // tblPV / tblRV
    QString number;      // pvno / rvno
    QString key;         // pvAutokey / rvAutokey
    QString lines;       // tblPVDet / tblRVDet
    QString lineCheque;  // pvauto / rvauto: the cheque key
    QString lineKey;     // pvkey / rvkey
};
const Tables& tables(Kind kind);

// A voucher row as the window holds it (columns 1 to 9).
struct Voucher {
    QString number;
    QString bank;
    QString description;
    QString chequeNo;
    QString amount;  // as stored: "0.00", or "0.000" on a three-decimal account
    QString party;
    QString being;
    QDate chequeDate;
    QDate voucherDate;
};

// A bill line: the grid's columns 1 to 4 as text.
struct Line {
    QString billNo, billDate, description, amount;
    friend bool operator==(const Line&, const Line&) = default;
};

// A line with no text in any column, its amount blank or 0: the grid's spare
// line, which no voucher keeps or prints.
bool blankLine(const Line& line);

// The register row a new voucher is filled from.
struct Cheque {
    int accKey = 0;
    int cno = 0;
    QDate cdate;
    QString party;
    double amt = 0;
    double amtRec = 0;
    QString ref;
    QString words;
};

// The company's next voucher number of the kind: the highest number by value
// (the number at the start of each stored text; one that begins with no
// digit counts as 0) plus one, at least five digits. "00001" when none.
// On a failed read, "" with the reason in error.
QString nextNumber(const QSqlDatabase& db, Kind kind, int compKey, QString* error = nullptr);

// The company's cheque with that key; nothing when there is none (error
// tells a failed read).
std::optional<Cheque> cheque(const QSqlDatabase& db, int compKey, int chequeKey, QString* error = nullptr);

// The stored voucher of the cheque (the first, should there be more).
std::optional<Voucher> find(const QSqlDatabase& db, Kind kind, int compKey, int chequeKey,
                            QString* error = nullptr);

// The bill lines of the cheque in the order they were stored, amounts
// written with the divisor's decimals.
QList<Line> lines(const QSqlDatabase& db, Kind kind, int compKey, int chequeKey, const QString& divisor,
                  QString* error = nullptr);

// The sub-unit divisor of the cheque's own account ("100" or "1000");
// "100" when the account has none.
QString subUnit(const QSqlDatabase& db, int compKey, int chequeKey);

// The amount as the voucher column keeps it: "0.000" for the divisor
// "1000", else "0.00". Nothing when the text is not a number.
std::optional<QString> storedAmount(const QString& text, const QString& divisor);

// Whether the number is free: no other cheque's voucher of the kind and
// company holds it (leading zeros and blanks around it do not count).
bool numberFree(const QSqlDatabase& db, Kind kind, int compKey, int chequeKey, const QString& number,
                QString* error = nullptr);

enum class Result {
    Saved,
    Deleted,
    NotFound,       // no such cheque (save) or no stored voucher (delete)
    NoNumber,       // the voucher number is empty: nothing is stored
    Duplicate,      // another voucher of the kind and company has the number
    BadAmount,      // detail: the amount text that is not a number; line: its
                    // bill line (from 1), 0 for the voucher's own amount
    Failed          // detail holds the database's reason
};

struct Outcome {
    Result result = Result::Failed;
    QString detail;
    int line = 0;
};

// Stores the voucher of the cheque and its bill lines in one transaction:
// adds the row, or rewrites columns 1 to 9 of the stored one, then replaces
// every line of the cheque. Blank lines are left out. Payment: every other
// line, an amount that is not a number as 0. Receipt: only lines with an
// amount, which must be a number.
// Nothing is stored unless all of it is, and nothing without a number.
// The save goes through the data layer's door (Db::repeatWrite) under the
// key of unsure, the window's hold on its voucher: a save whose earlier
// press may be stored asks about it first (found stored, it is the outcome
// and nothing is written again); one the database holds already is refused
// as stored before; one whose own commit goes unanswered is kept and asked
// about before the outcome is given. An earlier press found stored with
// other values (by the hold or by its key) is the cheque's one voucher: the
// correction is saved over it, Saved with detail telling so.
Outcome save(const QSqlDatabase& db, Kind kind, int compKey, int chequeKey, const Voucher& v,
             const QList<Line>& grid, const QString& divisor, Db::UnsureWrite* unsure = nullptr);

// Deletes the stored voucher row of the cheque; its bill lines stay.
Result remove(const QSqlDatabase& db, Kind kind, int compKey, int chequeKey, QString* error = nullptr);

}  // namespace VoucherRecords
