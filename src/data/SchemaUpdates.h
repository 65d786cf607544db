#pragma once
// The start-up schema checks. Each check reads what one older addition
// brought (three register columns, the currency and Arabic unit-name columns
// of the print settings, the tables later versions add); when the main database
// lacks it, the addition adds it to that same database and says "Database
// Updated", so the next start finds it and shows nothing.
// An addition is one transaction under the schema lock (the server's; the
// write lock on SQLite): what is missing is looked for once the lock is
// held, added, the new status and sec columns filled in the rows they leave
// empty, and committed before the message. A desk that starts meanwhile
// waits for the lock as a start does and finds the work done. A status or
// sec column that an earlier version added and left empty in every row is
// filled at the next start, without a message.

#include <QSqlDatabase>
#include <QString>

#include "data/Connect.h"

namespace SchemaUpdates {

// Runs check n, 1 to 6: 1 when the login window is created (wait Start), 2
// to 6 (in that order) when the splash window is activated. What is missing
// is read from the catalogue; a check that finds its piece does nothing
// else. A login that may not alter the tables never tries: it is told which
// update waits and asked whether to wait for a login that owns them to make
// it; at the start for every check, so that it never reaches the login
// window while any waits. Cancel closes the program (false): every addition
// is something a window of the desk writes. Nothing marks an update but its
// own transaction: a desk at its login window holds nothing. An addition that waits on another desk (its schema
// lock, or a table it holds) asks whether to wait again. False also when
// the start's update was given up (Cancel closes the program) or met a
// server out of reach (told once), so that no window goes on without the
// columns.
bool check(int n, MainMod::SchemaWait wait = MainMod::SchemaWait::Update);

// Marks this desk's open transaction, for other desks of any login to see,
// as an update of the tables (a lock on the server; nothing on SQLite). The
// mark ends with it.
bool markUpdating(const QSqlDatabase& db, QString* error = nullptr);
// Whether another desk's transaction is so marked now: false on SQLite, and
// when it cannot be told.
bool anotherDeskUpdating(const QSqlDatabase& db);

}  // namespace SchemaUpdates

namespace MainMod {

// The additions, each on the main database; a failure ends it without a
// message, except for the added tables, whose failure is reported.
// addStatusCol and addSecCol fill their column in the same transaction.
// False when the user gave the start's update up at another desk's lock.
bool addStatusCol(SchemaWait wait);         // tblChequeDet.status, then fillStatus
bool addSecCol(SchemaWait wait);            // tblChequeDet.sec, then fillSec
bool addSymbolCols(SchemaWait wait);        // tblBankSettings.symbol, curname, block
bool createAddedTables(SchemaWait wait);    // Schema::tablesAddedByUpdates()
bool addArCols(SchemaWait wait);            // tblBankSettings.ar1, ar2
bool addToWordsCol(SchemaWait wait);        // tblChequeDet.towords

// The fix-ups of a new column, each in a transaction of its own under the
// schema lock, only in the rows the column leaves empty: the status from the
// amounts ("Received" for a received cheque, "Printed" for an issued one)
// and sec "0".
void fillStatus();
void fillSec();

}  // namespace MainMod
