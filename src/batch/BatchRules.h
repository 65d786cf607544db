#pragma once
// The batch window's rules, apart from any widget: the nine-column rows, how
// "Generate" makes them, the input boxes' rules, the row editor, deleting
// with renumbering, the paste, and the checks before a run prints.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "runtime/Currency.h"

namespace Batch {

// Columns of a batch row; every cell is text.
enum Col { Serial = 0, Entered, Payee, ChequeDate, Bank, Cno, Ref, Amount, Spare, ColumnCount };

using Row = QStringList;  // always ColumnCount cells
using Rows = QList<Row>;

Row emptyRow();
// The rows that hold work: a payee, a cheque date, a number, a reference or
// an amount (the serial, the entry date and the bank are the window's own).
// Closing the window loses them unless they were printed or stored, which
// takes them out of the list.
int withWork(const Rows& rows);

// Decimals of the amounts: 3 when the account's divisor is "1000", else 2.
int decimals(const QString& divisor);
// A number written with that many decimals ("0.00"/"0.000").
QString amountText(Runtime::Currency value, int decimals);
// Nothing, at the decimals: "0.00" or "0.000".
QString zeroAmount(int decimals);
// An amount that makes a cheque for nothing: not a number, or 0 at the
// decimals (0.001 at two).
bool zeroAt(const QString& amount, int decimals);
// How many of the rows are of such an amount.
int zeroRows(const Rows& rows, int decimals);

// --- input boxes ---
// The count as a whole number, a half to the even neighbour; nothing when
// the text is not a number or the count lies outside the 16-bit range.
std::optional<int> count(const QString& text);
// The interval as a whole number (a half to the even neighbour); 1 when it
// is not a number or lies outside the 16-bit range.
int interval(const QString& text);

// Leaving the count box: its new text, and the interval a count of 2, 3, 4,
// 6 or 12 sets (6, 4, 3, 2, 1) so the cheques span twelve months.
struct CountRule {
    QString countText;
    std::optional<int> interval;
};
CountRule countLeft(const QString& text);

// A period preset: the count and interval it sets; nothing for "Custom" and
// any other text.
struct Preset {
    int count;
    int interval;
};
std::optional<Preset> preset(const QString& mode);

// Leaving the total box: a number in the amount format, else 0 in it.
QString totalLeft(const QString& text, int decimals);
// The interval box after a change: "1" for a text that is not a number.
QString intervalChanged(const QString& text);
// Whether the starting-number box, after a change, is refilled with the
// first free number: its text is not a number (an emptied box included).
// A start below 1 is left to be typed over; rows are numbered from it only
// after it is replaced by the first free number (no leaf carries 000000).
bool needsFirstFree(const QString& text);

// Cheque numbers: six digits with leading zeros, more when needed.
QString chequeNo(qint64 number);
// The starting-number box as a whole number (a half away from zero); 0 when
// it is not a number.
qint64 startNumber(const QString& box);
// The first free number of the named account (the face's): its newest
// issued cheque's number plus one; "000001" when there is no account.
// On a failed read, "" with the reason in error.
QString firstFree(const QString& accountName, QString* error = nullptr);

// --- generation ---
struct Generate {
    QString payee;
    QString total;      // the total box
    QString count;      // the count box
    QString start;      // the starting-number box
    QString reference;
    QString bank;       // the face's account name
    QDate firstDate;
    QString interval;   // months between two cheques
    QDate today;
    int decimals = 2;
};
// The instalment rows: the total, at the account's decimals, divided over
// the rows (the count rounded half to even; none for 0 or less), each share
// rounded to the decimals and the last row taking the remainder, so the rows
// add up to the total exactly. Each date is counted from the first (a shorter
// month takes its last day).
Rows generate(const Generate& g);
// The sum of the rows' amounts; nothing when one of them is not a number.
std::optional<Runtime::Currency> total(const Rows& rows);
// Row j's cheque date: first plus (j - 1) x months.
QDate chequeDate(const QDate& first, int months, int row);

// Every row's amount reads as a number and its cheque date as a date.
bool checkValid(const Rows& rows);

// The rows (from 1) whose amount is 0 or less, or no number: such a cheque
// would print without figures, and no store keeps one.
QList<int> notPositive(const Rows& rows);
// The first of them; 0 when none.
int firstNotPositive(const Rows& rows);

// --- editing ---
// The row editor's "&Enter": payee, amount in the account's decimals ("0.00"
// when not a number), cheque date, cheque number as typed.
void editRow(Row& row, const QString& payee, const QString& amount, const QDate& date, const QString& cno,
             int decimals);
// The editor's number box on leaving: six digits, "000000" when not a number.
QString cnoLeft(const QString& text);
// Serials 1.. and cheque numbers first, first + 1.. for every row.
void numberFrom(Rows& rows, qint64 first);
// Renumbering as Generate numbers: serials 1.. and cheque numbers from the
// starting-number box itself, so a Delete moves no leaf's number.
void renumber(Rows& rows, const QString& start);
// Rows made for another account than account (the face's now) take it,
// renumbered from start, that account's first free number: a leaf carries
// its own account's number, and the account's numbering goes on from its
// own last cheque. False when every row is the account's already.
bool takeAccount(Rows& rows, const QString& account, const QString& start);
// Rows whose cheque number is blank take, in order, the next numbers from
// the starting number that no row of the list carries; the other rows keep
// theirs.
void numberBlank(Rows& rows, const QString& start);
// Rows from clipboard text: one a line (CR LF or LF), fields split at TAB;
// the text after the last line end is not read. A line whose cheque date is
// given but is not a date, or whose amount has more decimals than the
// account, is refused: refused holds those lines' numbers (from 1) and rows
// is then empty, so nothing of such a paste is taken.
struct Pasted {
    Rows rows;
    QList<int> refused;
};
Pasted paste(const QString& text, const QDate& today, const QString& bank, int decimals);

// --- the run ---
// Where a run stands: the next row to print (from 1), and whether its timer
// is on.
struct Run {
    bool running = false;
    int next = 1;
};

}  // namespace Batch
