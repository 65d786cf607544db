#pragma once
// Recording a printed cheque: one tblChequeDet row with status "Printed".

#include <QString>

#include "data/Db.h"
#include "data/NumberedCheque.h"
#include "print/FaceSnapshot.h"

namespace PrintEngine {

// The row for the cheque as it was printed. Nothing, with the reason, when
// the amount or the cheque number does not read as a number.
std::optional<Db::Row> printedChequeRow(const FaceSnapshot& face, QString* error);

// True when the cheque's texts fit the register's columns; checked before a
// cheque is printed, so that no cheque goes out whose record would be refused.
// False with a message naming the field.
bool fitsRecord(const FaceSnapshot& face, QString* error);

// Adds the row on the main connection, its number checked for the account
// in the write transaction (data/NumberedCheque.h): a number already
// recorded is put to ask, which may take the next free one. A number box
// filled by a failed read is read again first. False, with the reason, when
// nothing was stored.
bool recordPrinted(const FaceSnapshot& face, QString* error, const NumberedCheque::Ask& ask = {});

}  // namespace PrintEngine
