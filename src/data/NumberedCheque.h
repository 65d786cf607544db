#pragma once
// Recording a cheque under its number. Two desks may record cheques of one
// account at the same moment: the number is checked inside the write
// transaction that adds the row, under a lock per account (the server's
// advisory lock; SQLite's write transaction takes the whole database), so a
// number already recorded for the account is never recorded again without
// the desk being told.

#include <QSqlDatabase>
#include <QString>
#include <functional>

#include "data/Db.h"

namespace NumberedCheque {

// The first number after from that no register row of the account carries.
// 0 with the reason when the register cannot be read.
qint64 nextFree(const QSqlDatabase& db, int accKey, qint64 from, QString* error = nullptr);

enum class Outcome { Stored, Taken, Failed };
struct Result {
    Outcome outcome = Outcome::Failed;
    int key = -1;         // Stored: the new row's key
    qint64 number = 0;    // the number asked for (Stored: the number stored)
    qint64 offered = 0;   // Taken: the next free number of the account
    QString error;        // Failed: the reason
};

// Adds row (to tblChequeDet) with "cno" = number, unless a row of the
// account already carries that number and evenIfTaken is false: then
// nothing is written and the next free number is offered.
Result add(const QSqlDatabase& db, const Db::Row& row, int accKey, qint64 number, bool evenIfTaken = false);

// Asked when the number is taken: true records the cheque under offered
// (checked again in its turn), false under the taken number as it is.
using Ask = std::function<bool(qint64 taken, qint64 offered)>;

// add(), asking on every taken number until the cheque is stored or fails.
Result record(const QSqlDatabase& db, const Db::Row& row, int accKey, qint64 number, const Ask& ask);

// The question's text: "%1" the taken number, "%2" the offered one, both
// in six digits.
QString takenQuestion(const QString& pattern, qint64 taken, qint64 offered);

}  // namespace NumberedCheque
