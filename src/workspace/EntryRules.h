#pragma once
// The rules of cheque entry on the face: cheque numbers, date checks, the
// running total and the prepared cheque that Save stores.
// Every query is bound to the login's company (gCompKey) or to an account of
// it.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/NumberedCheque.h"
#include "runtime/Currency.h"

namespace ChequeNumbers {

// Six digits with leading zeros; a longer number keeps all its digits
// (1000000 after 999999).
QString format(qint64 number);

// The account's next number: the number of its most recently entered issued
// cheque plus one, 1 when it has none; 0 when the register cannot be read
// (error then holds the reason), so a failed read never offers number 1.
qint64 next(int accKey, QString* error = nullptr);

// Whether an issued row of the account carries the number, whatever its
// status (a received cheque carries its drawer's number, not one of the
// account's leaves). Nothing when the question could not be put.
std::optional<bool> inUse(const QSqlDatabase& db, int accKey, int number);

}  // namespace ChequeNumbers

namespace EntryDates {

// How far ahead of today a cheque may be dated without a warning.
inline constexpr int kMaxDaysAhead = 250;

enum class Check { Fine, FarAhead, Past };
// Whole days from today to the cheque date decide; times of day play no part.
Check check(const QDate& date, const QDate& today);

// The date of an undated security cheque.
inline QDate securityDate() { return QDate(2000, 1, 1); }

}  // namespace EntryDates

namespace RunningTotal {

using Runtime::Currency;

// Each stored amount counts as the register shows it: rounded to the
// account's decimals (2 or 3), and nothing for a value that is no amount
// (NaN, infinite, beyond a currency number, text), by the register's own
// rule (Db::thousandths).

// The account's issued amounts dated on date plus amount. Nothing when the
// question failed.
std::optional<Currency> dayTotal(const QSqlDatabase& db, int accKey, const QDate& date, Currency amount,
                                 int decimals);

// Received less issued up to and including date, less amount, read whole.
std::optional<Currency> balance(const QSqlDatabase& db, int accKey, const QDate& date, Currency amount,
                                int decimals);

// The balance as the face keeps it: what lies before the cheque's day is
// read once per account and day and kept; each amount adds only the day's
// rows to it. The same figure as balance() while no other desk writes.
class KeptBalance {
public:
    std::optional<Currency> balance(const QSqlDatabase& db, int accKey, const QDate& date, Currency amount,
                                    int decimals);
    // This program wrote a row of the account (0: any) dated cdate (invalid:
    // any date): the kept part is read again when the row may count in it.
    void written(int accKey, const QDate& cdate);

private:
    std::optional<Currency> m_before;  // received less issued before m_day
    int m_acc = 0;
    int m_decimals = 2;
    QDate m_day;
};

// "Total Amount On ", the date in the system's pattern (gDateFmt), a blank
// and the value at the account's decimals ("0.00", "0.000").
QString text(const QDate& date, Currency value, int decimals);

}  // namespace RunningTotal

namespace PreparedCheque {

// The register's words column holds at most this many characters.
inline constexpr int kMaxWords = 250;

struct Cheque {
    int accKey = 0;
    int compKey = 0;
    QString bank;   // the account's name
    QString party;  // trimmed
    QDate odate;    // today
    QDate cdate;    // the cheque date, or the security date
    bool security = false;
    double amount = 0;
    QString ref;
    int cno = 0;
    int userKey = 0;
    QString words;
    QString status = QStringLiteral("Prepared");  // "Printed" for a printed cheque not yet recorded
    // cno is the account's next number as the program offered it, not one
    // chosen for this cheque (NumberedCheque::add's offered).
    bool cnoOffered = false;
    bool printed() const { return status == QLatin1String("Printed"); }
};

// Adds the cheque to the register, its number checked for the account in
// the write transaction. A prepared cheque's number recorded meanwhile goes
// to ask, which may take the next free one (without ask it is stored as it
// is); a printed cheque is stored under its printed number, and the
// outcome's duplicate says that another cheque carries it. A number of 0
// takes the account's next one (NumberedCheque::add). The outcome (Stored
// with the key and number, or Failed with the reason in error).
// hold: the entry's hold on its work (EntryInHand::hold), whose key every
// Save of the entry sends, so the cheque is never stored twice.
NumberedCheque::Result save(const QSqlDatabase& db, const Cheque& cheque, QString* error = nullptr,
                            const NumberedCheque::Ask& ask = {}, Db::UnsureWrite* hold = nullptr);

// The entry on the face from a Save until Clear, a new entry or another
// account (an account is a company's): one work under one key, whatever
// number its box shows later. A Save of it whose outcome could not be told
// names that record at every later Save of the entry; once the register
// was found to hold the record with other values, the next Save asks
// before a second cheque is written.
class EntryInHand {
public:
    // The number a Save of the entry on accKey takes: its record's, once a
    // Save of it was sent, whatever number the program put in the box since
    // (offered: a next number, or one a failed read left); nothing
    // otherwise, or when the user chose another number (box) for it, which
    // makes it another cheque.
    std::optional<qint64> number(int accKey, qint64 box, bool offered) const;
    // The entry's hold on its work, for a Save of it on accKey (another
    // account's entry lets the last one go).
    Db::UnsureWrite* hold(int accKey);
    // The register's cheque a Save of the entry on accKey meets: asked
    // whether to store another beside it; "" when nothing is to be asked.
    QString held(int accKey) const;
    // Another cheque was chosen beside the held one: new work, asked no more.
    void another();
    // Takes up what a Save of the entry on accKey came to.
    void saved(int accKey, const NumberedCheque::Result& r);
    // The handle of a Save still unknown (none: nullptr), for closing.
    Db::UnsureWrite* unsure();
    void clear();

private:
    int m_accKey = 0;
    Db::UnsureWrite m_write = Db::UnsureWrite::askingBeside();
    QString m_held;
};

}  // namespace PreparedCheque
