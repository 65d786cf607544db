#pragma once
// Companies (tblCompMain): the list, loading, creating (with the company's
// first user and its own voucher layout files) and changing one. Companies
// are never deleted; clearing "Active" withdraws one from the login.

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace Companies {

// What the company editor holds.
struct Fields {
    QString name;
    QString address;
    QString phone;
    QString email;
    QString contact;
    QString contactPhone;
    bool active = false;
};

// One line of the company list.
struct ListRow {
    int key = 0;
    QString name;
    QString address;
    QString phone;
    bool active = false;
};

// Every company, active or not, in key order. A column without a value
// reads as "".
QList<ListRow> listRows(const QSqlDatabase& db);

// Company key into out; false when there is none.
bool load(const QSqlDatabase& db, int key, Fields* out);

enum class SaveResult {
    Saved,
    EmptyName,  // nothing stored
    NameTaken,  // another company has that name, letter case ignored: nothing stored
    NotFound,   // update of a company that is gone: nothing stored
    TooLong,    // a text longer than its column (error says which): nothing stored
    Failed      // the database refused (see error): nothing stored
};

// True when a company other than exceptKey has that name, letter case
// ignored (the login finds companies by name).
bool nameTaken(const QSqlDatabase& db, const QString& name, int exceptKey = 0);

// Stores a new company and its first user in one transaction: either both
// are stored or neither. newKey gets the company's key.
SaveResult create(const QSqlDatabase& db, const Fields& f, int* newKey = nullptr, QString* error = nullptr);

// Rewrites company key.
SaveResult update(const QSqlDatabase& db, int key, const Fields& f, QString* error = nullptr);

// Gives company key its own payment and receipt voucher layouts, copied from
// the layouts of the template company; a copy that exists already is left
// as it is. Stops at the first failure (a copy not yet made is not made)
// with the failure's description in error.
bool copyLayouts(int key, QString* error = nullptr);

// What the company windows tell a user who is not "Admin".
QString noPermission();

}  // namespace Companies
