#pragma once
// The start-up schema checks. Each check reads what one older addition
// brought (three register columns, the currency and Arabic unit-name columns
// of the print settings, the two bill-line tables); when the main database
// lacks it, the addition adds it to that same database and says "Database
// Updated", so the next start finds it and shows nothing.

namespace SchemaUpdates {

// Runs check n, 1 to 6: 1 when the login window is created, 2 to 6 (in that
// order) when the splash window is activated. A check whose query runs does
// nothing else.
void check(int n);

}  // namespace SchemaUpdates

namespace MainMod {

// The additions, each on the main database; a failure ends it without a
// message, except for the bill-line tables, whose failure is reported.
void addStatusCol();         // tblChequeDet.status, then fillStatus
void addSecCol();            // tblChequeDet.sec, then fillSec
void addSymbolCols();        // tblBankSettings.symbol, curname, block
void createVoucherTables();  // tblPVDet, tblRVDet
void addArCols();            // tblBankSettings.ar1, ar2
void addToWordsCol();        // tblChequeDet.towords

// The fix-ups after a new column: the status from the amounts ("Received"
// for a received cheque, "Printed" for an issued one) and sec "0".
void fillStatus();
void fillSec();

}  // namespace MainMod
