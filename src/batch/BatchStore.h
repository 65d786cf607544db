#pragma once
// Batch rows stored in the register without printing, the company's saved
// batches of payees, and the rules of the manual batch grid, apart from any
// widget.

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

#include "batch/BatchRules.h"
#include "data/unsure/UnsureWrite.h"

namespace BatchStore {

// --- storing rows in the register ---
enum class Kind { Issued, Received };  // "Printed" with amt, "Received" with amtRec

struct Target {
    int accountKey = 0;
    QString accountName;
    int company = 0;
    int user = 0;
};

// What stands in the way of recording a batch's numbers as they are.
struct Numbers {
    struct Shared {
        qint64 number;
        QList<int> rows;  // from 1, ascending
    };
    QList<Shared> shared;      // rows that share one number, a group per number
    QList<int> unnumbered;     // rows whose number is 0 (000000) or no whole number
    QList<qint64> taken;       // numbers issued rows of the account carry already
    bool clean() const { return shared.isEmpty() && unnumbered.isEmpty() && taken.isEmpty(); }
};
// The rows' numbers as whole numbers; 0 for one that is none.
QList<qint64> numbersOf(const Batch::Rows& rows);
// The rows that share a number and those without one, apart from the register.
Numbers amongThemselves(const QList<qint64>& numbers);

// The numbers of rows about to print: amongThemselves() and the numbers the
// account carries already, read (no lock: the print's record keeps each
// leaf's number whatever happens meanwhile). offered: the first start from
// which as many numbers as rows are free. False with the reason on a failed
// read.
bool checkNumbers(const QSqlDatabase& db, int accKey, const Batch::Rows& rows, Numbers* out, qint64* offered,
                  QString* error);

struct Outcome {
    bool ok = false;
    int badRow = 0;   // the first row (from 1) that cannot be read; 0 when none
    QList<int> notPositive;  // rows (from 1) of amount 0 or less (then nothing is stored)
    QString error;    // the database's reason when the write failed
    QList<qint64> taken;  // issued numbers the account carries already (then nothing is stored)
    qint64 offered = 0;   // and the first number from which the batch's count of numbers is free
    Numbers numbers;      // issued rows sharing a number or without one (then nothing is stored)
    bool stopped = false; // progress asked to stop: nothing was stored
    // error is the whole message of a store cut off, which may be stored
    // (Db::UnsureWrite::spoke): no headline says nothing was stored.
    bool told = false;
    // Received rows that an earlier store, cut off, was found to have stored
    // (their numbers, in row order): nothing is stored until the user
    // chooses to store them again.
    QList<qint64> storedBefore;
    // Received rows whose numbers the company's register holds as received
    // (in any account, however they were stored): the register's cheques,
    // each told by number, drawer, amount, date and account. Nothing is
    // stored until the user chooses to store the batch beside them.
    QStringList receivedBefore;
    // Received rows that share a number (two drawers' cheques, or two like
    // ones), asked with receivedBefore: nothing is stored until the user
    // chooses to store them beside each other.
    QList<Numbers::Shared> sharing;
};

// Told of the rows written so far (of total) every few rows while a store
// runs, and once before it commits; false stops the store.
using Progress = std::function<bool(int written, int total)>;

// Reads every row first (dates day first, the cheque number as a whole
// number, the amount as a number); a row that cannot be read stores nothing,
// nor does a row of amount 0 or less (issued or received: no cheque is for
// nothing), nor do issued rows that share a number, nor an issued row numbered 0.
// Then one transaction: a failure keeps nothing. Issued rows take the
// account's numbers: checked inside that transaction under the account's
// number lock, so when another desk holds any of them, nothing is stored.
// Received rows carry the drawers' numbers and are not checked; they are
// stored under the same lock, which an earlier store's question waits on.
// A stop asked by progress rolls the transaction back: nothing is stored.
// While the transaction is open, no run's tick records a leaf into it
// (a tick waits while any transaction is open on the window's connection).
// unsure: the window's hold on its batch: every store of the batch goes
// through the data layer's door (Db::repeatWrite) under its key, and one
// whose earlier store may be stored asks about it first. A batch is its
// rows as a set (number, drawer or payee, dates, amount, reference), in any
// order, and one work with any batch that shares a row: found stored, the
// outcome is ok and nothing is stored again; found stored with other
// values, or refused by its key as stored before, it is told and nothing
// is stored; an issued batch so told is let go, so that its next store is
// new work, met by the register's numbers. A received store holding any row found stored later, from any
// window or run, gives storedBefore unless storeAgain (the user chose to,
// which is new work): the rows such stores were found to have stored, by
// account, number and drawer (whatever their dates and amounts), are the
// data layer's (Db::rowsFound). A batch of none of the earlier one's rows
// is stored as its own. The register is the witness beside the keys: a
// received row whose number the company's register holds as received, in
// a cheque that could be the row's payment (NumberedCheque::couldBe), gives
// receivedBefore, and received rows sharing a number give sharing, unless
// storeAgain; each numbered received row sends the key a Receive of that
// account and number sends (NumberedCheque::receivedKey).
Outcome store(const QSqlDatabase& db, const Batch::Rows& rows, Kind kind, const Target& target,
              const Progress& progress = {}, Db::UnsureWrite* unsure = nullptr, bool storeAgain = false);
// The register's text columns that store writes, by the titles of the grid
// columns they come from ("|" between the titles, as the grid takes them):
// "party" is "Pay Against". For the messages that refuse a text.
QHash<QString, QString> fieldNames(const QString& titles);

// --- saved batches (tblbatchmain) ---
enum class Added { Added, Empty, Duplicate, Failed };

// The company's batch names, in name order; nothing when the read fails.
QStringList names(const QSqlDatabase& db, int company, QString* error = nullptr);
// The members of the batch (its name compared without regard to case), in
// the order they were added.
QStringList members(const QSqlDatabase& db, int company, const QString& batch, QString* error = nullptr);
// Adds a member: the batch name in upper case, the payee as typed. Refuses
// an empty name and a payee the batch already holds. Through the data
// layer's door (Db::repeatWrite) under the key of unsure, the window's hold
// on its change: an earlier add of this member whose answer was lost is
// asked about first, and found stored is Added (its own row is no
// duplicate); one the database holds already is refused as stored before.
Added add(const QSqlDatabase& db, int company, const QString& batch, const QString& payee,
          QString* error = nullptr, Db::UnsureWrite* unsure = nullptr);
// Removes the member, through the same door; false when the statement
// failed. A commit that went unanswered is asked about before the answer is
// given.
bool remove(const QSqlDatabase& db, int company, const QString& batch, const QString& payee,
            QString* error = nullptr, Db::UnsureWrite* unsure = nullptr);

// Batch mode of the batch window: one row per member, numbers from the
// starting number itself, the total divided by the number of members, the
// dates as "Generate" writes them.
Batch::Rows batchRows(const QStringList& members, Batch::Generate g);

// --- the manual grid ---
namespace Manual {
// A row entered or added: its serial, today and the bank.
void rowEntered(Batch::Row& row, int r, const QDate& today, const QString& bank);
// An edit ended: a numeric amount in the account's decimals, a numeric
// cheque number in six digits; other texts stay.
void editEnded(Batch::Row& row, int decimals);
// Every row has a numeric amount, a cheque date and a payee.
bool checkValid(const Batch::Rows& rows);
// Cheque dates from first, each the interval after the row before, in days
// or in months.
void setDates(Batch::Rows& rows, const QDate& first, int interval, bool months);
// Serials 1.. and cheque numbers from the starting number itself: the box
// holds the account's first free number, as Generate of the batch window
// reads it.
void renumber(Batch::Rows& rows, const QString& start);
// Rows of a saved batch: the whole amount in every row, numbered as
// renumber numbers them.
Batch::Rows fill(const QStringList& members, const QString& start, const QString& reference, const QString& amount,
                 const QString& bank, const QDate& today, int decimals);
QString dateText(const QDate& d);
}  // namespace Manual

}  // namespace BatchStore
