#pragma once
// Recording a cheque under its number. Two desks may record cheques of one
// account at the same moment: the number is checked inside the write
// transaction that adds the row, under a lock per account (the server's
// advisory lock; SQLite's write transaction takes the whole database), so a
// number already recorded for the account is never recorded again without
// the desk being told.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QList>
#include <functional>
#include <optional>

#include "data/Db.h"
#include "data/unsure/UnsureWrite.h"

namespace NumberedCheque {

// Received cheques carry the drawer's numbers, not the account's: only
// issued rows (nothing received) take a number of the account.

// The first number after from that no issued row of the account carries.
// 0 with the reason when the register cannot be read.
qint64 nextFree(const QSqlDatabase& db, int accKey, qint64 from, QString* error = nullptr);

// The number the face's Words offers (the account's newest issued cheque's
// number plus one), or the first free number after it when another row
// carries it; 0 with the reason on a failed read.
qint64 nextNumber(const QSqlDatabase& db, int accKey, QString* error = nullptr);

enum class Outcome { Stored, Taken, Failed, Cancelled };
struct Result {
    Outcome outcome = Outcome::Failed;
    int key = -1;         // Stored: the new row's key
    qint64 number = 0;    // the number asked for (Stored: the number stored)
    qint64 offered = 0;   // Taken: the next free number of the account
    bool duplicate = false;  // Stored under a number another issued row of the account carries
    QString error;        // Failed: the reason
    // error is the whole message of a write whose commit went unanswered
    // (Db::UnsureWrite::spoke): shown under no headline of its own.
    bool told = false;
    // A cheque the register holds answered this Save (Db::UnsureWrite::answered):
    // Stored under number, when the Save's number was only offered; Failed
    // and told, when its values are other than this Save's.
    QString answered;
    // Failed and told: answered is the entry's own earlier Save of another
    // record, found stored as this one was sent (asked now, not at the next).
    bool other = false;
};

// Adds row (to tblChequeDet) with "cno" = number, unless a row of the
// account already carries that number and evenIfTaken is false: then
// nothing is written and the next free number is offered. evenIfTaken is
// for a printed leaf, whose number never changes: it is stored under its
// number and duplicate says whether another row carried it already. A
// number of 0 or less is no leaf's number: the cheque takes nextNumber(),
// read in the same transaction, so 000000 is never recorded.
// The write goes through the data layer's door (Db::repeatWrite) under
// the key of hold, the entry's hold on its work (a hold of its own when
// none): a press of work whose earlier press may be stored is asked about
// first, before the number is checked (which would find the cheque's own
// row): the same cheque (account, number, payee, amount, date) found stored
// is the result and nothing is written again (duplicate as the register
// now has it); found stored with other values, or refused by its key as
// stored before, the result is Failed and told says so; while it cannot be
// told, Failed and told, the hold pending. A commit whose answer is lost is
// asked about at once: found made, Stored; not made, Failed.
// offered: the number was only offered (the account's next one), so a kept
// cheque of the account with the same payee, amount and date, under the
// number its Save had, is this cheque entered again.
Result add(const QSqlDatabase& db, const Db::Row& row, int accKey, qint64 number, bool evenIfTaken = false,
           Db::UnsureWrite* hold = nullptr, bool offered = false);

// Asked when the number is taken, only for a cheque not printed yet: true
// records the cheque under offered (checked again in its turn), false under
// the taken number as it is, nothing records nothing (Outcome::Cancelled).
using Ask = std::function<std::optional<bool>(qint64 taken, qint64 offered)>;

// add(), asking on every taken number until the cheque is stored or fails,
// every attempt under hold's key.
Result record(const QSqlDatabase& db, const Db::Row& row, int accKey, qint64 number, const Ask& ask,
              Db::UnsureWrite* hold = nullptr, bool offered = false);

// The number of a cheque's record (Db::Written::record of add()); 0 for
// another record.
qint64 numberOfRecord(const QString& record);

// The number checks one write path makes inside its own transaction, for a
// path whose row is more than a plain insert (a rewrite, a cheque with its
// voucher, a batch). Call them inside an open write transaction: lock()
// first, then the checks, then the writes, then commit.

// Takes the account's number lock until the transaction ends (the server's
// advisory lock; on SQLite the write transaction already holds the
// database). False with the reason when it cannot be taken.
bool lock(const QSqlDatabase& db, int accKey, QString* error = nullptr);

// Takes the company's lock on each received number of the list (numbers
// of 0 or less take none) until the transaction ends: one received number
// is one cheque in the company, whichever account it goes to, so two
// stores of it are one after the other and the second's witness
// (receivedOf) sees the first's row. Taken before a store's key, which then
// never waits on another desk's unfinished store of it. Waits as lock()
// does, with the note and its Stop; on SQLite the write transaction
// already holds the database. False with the reason when it cannot be taken.
bool lockReceived(const QSqlDatabase& db, int company, const QList<qint64>& numbers, QString* error = nullptr);

// Whether an issued row of the account, other than the row exceptKey,
// carries number; nothing with the reason when the register cannot be read.
std::optional<bool> taken(const QSqlDatabase& db, int accKey, qint64 number, int exceptKey = 0,
                          QString* error = nullptr);

// The numbers of the list that an issued row of the account carries
// already, ascending, each once; nothing with the reason on a failed read.
std::optional<QList<qint64>> takenOf(const QSqlDatabase& db, int accKey, const QList<qint64>& numbers,
                                     QString* error = nullptr);

// The first start from `from` on with count numbers in a row that no issued
// row of the account carries; 0 with the reason on a failed read.
qint64 nextFreeRun(const QSqlDatabase& db, int accKey, qint64 from, qint64 count, QString* error = nullptr);

// Runs attempt (one transaction with its own check) until it ends in
// anything but Taken: on each Taken, ask says whether to try the offered
// number (true) or the taken one as it is (false, evenIfTaken set), or to
// stop (nothing: the last Taken result, as Cancelled).
using Attempt = std::function<Result(qint64 number, bool evenIfTaken)>;
Result retry(qint64 number, const Ask& ask, const Attempt& attempt);

// --- received cheques: the drawers' numbers ---

// The key every store of a received cheque of the company's account and
// number sends, in any window or run (a Receive, a received batch's row).
QString receivedKey(int company, int accKey, qint64 number);

// A received cheque the company's register holds: the witness a store of a
// received number reads, whether or not a key was written for it.
struct Received {
    qint64 number = 0;
    int key = 0;  // its row
    int accKey = 0;
    QString party, account, ref, status;
    double amount = 0;
    QDate cdate;
};
// The company's received cheques (in any of its accounts) that carry one of
// the numbers, newest first; nothing with the reason on a failed read. Only
// the rows of those numbers are read.
std::optional<QList<Received>> receivedOf(const QSqlDatabase& db, int company, const QList<qint64>& numbers,
                                          QString* error = nullptr);
// How long a cheque stays good from its date, in months.
constexpr int kChequeGoodMonths = 6;
// Whether held, a received cheque of the register, could be the payment of
// a received cheque of its number from party for amount dated cdate: the
// same drawer (as the register compares names) or the same amount, the two
// dated within the time a cheque stays good of each other.
bool couldBe(const Received& held, const QString& party, double amount, const QDate& cdate);
// How the user is told of one: its number, drawer, amount, date and account.
QString receivedText(const Received& r);

// Six digits, more when needed.
QString sixDigits(qint64 n);

// The question's text: "%1" the taken number, "%2" the offered one, both
// in six digits.
QString takenQuestion(const QString& pattern, qint64 taken, qint64 offered);

}  // namespace NumberedCheque
