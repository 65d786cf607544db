#pragma once
// What this program writes to the register (tblChequeDet), told to whatever
// keeps figures read from it: the cheque face keeps the balance before the
// cheque's day and drops it when a write may count in it. Writes of other
// desks are not seen here.

#include <QDate>
#include <QObject>

class RegisterChanges : public QObject {
    Q_OBJECT
public:
    static RegisterChanges& instance();
    // A row of the account (0: of any account) dated cdate (invalid: any
    // date) was added, rewritten or deleted, or the register itself may be
    // another one (the main connection was closed or renewed).
    static void written(int accKey, const QDate& cdate = QDate());

signals:
    void changed(int accKey, const QDate& cdate);
};
