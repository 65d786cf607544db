#pragma once
// Recording a printed cheque: one tblChequeDet row with status "Printed".

#include <QString>

#include "data/Db.h"
#include "data/NumberedCheque.h"
#include "print/FaceSnapshot.h"

namespace PrintEngine {

// The row for the cheque as it was printed. Nothing, with the reason, when
// the amount or the cheque number does not read as a number (an empty
// number box reads as 0: no number).
std::optional<Db::Row> printedChequeRow(const FaceSnapshot& face, QString* error);

// True when the cheque's texts fit the register's columns; checked before a
// cheque is printed, so that no cheque goes out whose record would be refused.
// False with a message naming the field.
bool fitsRecord(const FaceSnapshot& face, QString* error);

// Adds the row on the main connection under the number the leaf was printed
// with, whatever another desk recorded meanwhile (data/NumberedCheque.h):
// result->duplicate then says that another cheque of the account carries
// it. A cheque printed without a number (000000, an empty box, or one a
// failed read left) takes the account's next number. False, with the
// reason, when nothing was stored. Every record of the leaf goes under the
// key of its recordHold: one whose outcome was left unknown (the connection
// cut before the commit's answer) is asked about by the next record first,
// and one the database holds already is refused as stored before.
bool recordPrinted(FaceSnapshot& face, QString* error, NumberedCheque::Result* result = nullptr);

// A printed leaf named for the user: pattern's %1 is its number, %2 its
// payee and %3 its amount, as they were printed.
QString leafNamed(const QString& pattern, const FaceSnapshot& face);

// Writes to the program's log that a printed leaf was left unrecorded on
// the user's word: account, number, payee, amount and date, so that it can
// be entered in the register later.
void logUnrecorded(const FaceSnapshot& face);

}  // namespace PrintEngine
