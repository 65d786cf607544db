#pragma once
// The register rows the row actions and the two cheque dialogs read and
// write. Every read, rewrite and delete is limited to the login's company:
// a key of another company's row is treated as no row at all. Rewrites are
// for "Admin" only, checked here as well as in the windows.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

#include "runtime/Currency.h"

namespace Db {
class UnsureWrite;
}

namespace Register {

// Who writes: the login's company and user, and whether the login is "Admin".
struct Writer {
    int company = 0;
    int user = 0;
    bool admin = false;
};

// What a dialog stores of a cheque.
struct ChequeEntry {
    int accKey = 0;  // the account named in the bank box (0 when none)
    QString bank;
    QString party;
    QDate cdate;
    double amount = 0;
    QString ref;
    int cno = 0;
    QString status;
    bool security = false;  // issued cheques only
};

// A stored row as the dialogs load it.
struct StoredCheque {
    int key = 0;
    int accKey = 0;
    QString party, bank, ref, status, sec;
    QDate cdate;
    std::optional<int> cno;
    std::optional<double> amt, amtRec;
};

// Taken: the cheque number is already recorded for the account (checked
// inside the write transaction, under the account's number lock); nothing
// was written.
enum class WriteResult { Written, NotFound, Refused, Failed, Taken };

// The row with that key, when it is the company's; nothing when there is
// none (error empty) or the read failed (error set).
std::optional<StoredCheque> loadCheque(const QSqlDatabase& db, int company, int key, QString* error = nullptr);

// The account key of the company's first issued cheque of that account and
// number; nothing when none (error empty) or when the read failed.
std::optional<int> duplicateIssued(const QSqlDatabase& db, int company, int accKey, int cno,
                                   QString* error = nullptr);

// The adds are writes a user may repeat: they go through the data layer's
// door (Db::repeatWrite) under the key of hold, the window's hold on its
// entry (a hold of its own when none). A Save whose earlier press may have
// been stored asks about it first; one the database holds already is
// refused as stored before, before any number is checked; a commit whose
// answer is lost is asked about. Such an outcome is -1 with the whole
// message in error.

// Asked, with no transaction open, when the entry's number was stored
// before as another cheque (stored: how that cheque is told): true stores
// the entry beside it as a cheque of its own.
using StoreBeside = std::function<bool(const QString& stored)>;

// A new issued cheque entered today; its key, or -1 with the reason. Unless
// evenIfTaken, a number (other than 0) already recorded for the account
// writes nothing and sets *taken. An earlier press of the entry found
// stored with other values (its answer lost, the entry corrected since) is
// another cheque in the register: beside asks, and only true stores the
// entry beside it (declined set when it did not; without beside, nothing
// is stored and error says why).
int addIssued(const QSqlDatabase& db, const Writer& w, const ChequeEntry& e, const QDate& today,
              QString* error = nullptr, bool evenIfTaken = false, bool* taken = nullptr,
              Db::UnsureWrite* hold = nullptr, const StoreBeside& beside = {}, bool* declined = nullptr);
// Rewrites an issued cheque; entry date, user, company and received amount
// stay. Unless evenIfTaken, a new account or number (other than 0) that
// another row of the account carries writes nothing: Taken.
WriteResult updateIssued(const QSqlDatabase& db, const Writer& w, int key, const ChequeEntry& e,
                         QString* error = nullptr, bool evenIfTaken = false);

// A new received cheque entered today: issued amount 0, the amount received
// with two decimals. Every Save of a received cheque of one account and
// number (other than 0) sends one key named by them, and the register is
// the witness beside the key: a number the company's register holds as
// received, in any of its accounts and whatever stored it (a Receive, a
// batch, an older version), is met before anything is stored where that
// cheque could be this payment (NumberedCheque::couldBe). A Save that
// meets it is the stored cheque again when hold sent that cheque (its
// answer lost, found by the key) and the account, drawer, amount and date
// are the register's: told stored before, nothing stored, when its
// reference and status are too; otherwise those two are saved over the
// register's cheque, its key returned with error telling so. Otherwise (a
// cheque corrected, another drawer's, one of another account, or one
// entered again after a restart or a save that was told) beside asks, and
// only true stores another cheque (declined set when it did not; without
// beside, nothing is stored and error says why). The log says what
// happened: asked, then kept or stored beside.
int addReceived(const QSqlDatabase& db, const Writer& w, const ChequeEntry& e, const QDate& today,
                QString* error = nullptr, Db::UnsureWrite* hold = nullptr, const StoreBeside& beside = {},
                bool* declined = nullptr);
// Rewrites a received cheque; its entry date becomes today, user and company stay.
WriteResult updateReceived(const QSqlDatabase& db, const Writer& w, int key, const ChequeEntry& e,
                           const QDate& today, QString* error = nullptr);

// Deletes the company's row ("Admin" only); its vouchers stay.
WriteResult deleteCheque(const QSqlDatabase& db, const Writer& w, int key, QString* error = nullptr);

// What a reprint of the company's row prints with: the issued amount exactly
// as stored (0 when the column is empty) and the row's own account, never
// one found by the row's bank text (renamed since, or shared by two
// accounts): accKey is 0, account and divisor empty, when the company has no
// account with the row's key. account is the account's name now, divisor
// its first settings row's "ar".
struct Reprinted {
    Runtime::Currency amount;
    int accKey = 0;
    QString account;
    QString divisor;
};
// Nothing when the row is gone (error empty), the read failed (error set),
// or the stored value is no amount.
std::optional<Reprinted> reprinted(const QSqlDatabase& db, int company, int key, QString* error = nullptr);

// Sets a reprinted row's status to "Printed".
WriteResult setPrinted(const QSqlDatabase& db, int company, int key, QString* error = nullptr);

}  // namespace Register
