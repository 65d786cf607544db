#pragma once
// Small account lookups shared by many windows. Each runs one query on the
// main connection, bound to the login's company (gCompKey): an account of
// another company is never found, whatever its name. Account names compare
// without regard to case. A query that cannot run gives the "not found"
// answer; getAccKey also tells why, for callers that must not mistake a
// failure for a missing account.

#include <QString>
#include <QSqlDatabase>

namespace GVariables {

// The AccAutokey of the company's account named name; 0 when none. When the
// query fails, error (if given) gets the database's reason.
int getAccKey(const QString& name, QString* error = nullptr);

// The AccBank of the company's account with that key; "" when none, and
// when the read fails: then error (when given) holds the database's reason.
QString getAccBank(int key, QString* error = nullptr);

}  // namespace GVariables

namespace MainMod {

// The cheque number of the account's newest issued cheque (largest key, not
// largest number; received cheques are left out); 0 when there is none or
// when that cheque has no number. The caller adds one.
// 0 when the account has no issued cheque, and when the read fails: then
// error (when given) holds the database's reason.
int getLastCno(int key, QString* error = nullptr);
// The same on a given connection (inside the transaction that records).
int getLastCno(const QSqlDatabase& db, int key, QString* error = nullptr);

// The divisor ("100" or "1000") of the named account's print settings; ""
// when none, and when the read fails: then error (when given) holds the
// database's reason.
QString getBankDec(const QString& name, QString* error = nullptr);

// The account's bank name, or the key in decimal when that is empty; "" when
// the company has no account with that key.
QString getBankName(int key);

// "bank (account number)" of the named account; "Not Found" when none.
QString getBankAcc(const QString& name);

}  // namespace MainMod
