#pragma once
// Bank accounts (tblAccount): how an account is named, stored, loaded and
// listed. The account editor and the account list are thin windows over
// these rules. Every read is limited to the company of the login.

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace Accounts {

// Upper case letter by letter, so that "ß" stays "ß".
QString upperCode(const QString& code);

// The account's name (AccBank): the bank code in upper case, "-", and the
// account number exactly as typed.
QString accountName(const QString& code, const QString& number);

// What the editor holds.
struct Fields {
    QString company;  // display name of the owning company
    QString code;
    QString bankName;
    QString accNo;
    bool active = true;
};

// True when the company, the bank code or the account number is empty (the
// bank name may be).
bool missingFields(const Fields& f);

// Who works in the editor: the login's company, the user's key and whether
// the user is "Admin". Only an "Admin" keeps accounts of other companies.
struct Editor {
    int compKey = 0;
    int userKey = 0;
    bool admin = false;
};

// The companies the editor offers: for an "Admin" every company, active or
// not, in database order; for anyone else the login's company alone.
QStringList companyNames(const QSqlDatabase& db, const Editor& by);

enum class SaveResult {
    Saved,
    MissingFields,   // company, code or number empty
    UnknownCompany,  // no company of that name: nothing stored
    NotFound,        // update of an account that is gone: nothing stored
    OtherCompany,    // a company other than the login's, by a user who is not "Admin"
    Failed           // the database refused: see error
};

// Adds the account; now is the moment of saving. newKey gets its key.
SaveResult insertAccount(const QSqlDatabase& db, const Editor& by, const Fields& f, const QDateTime& now,
                         int* newKey = nullptr, QString* error = nullptr);

// Rewrites account key of the login's company; its date becomes today,
// without time.
SaveResult updateAccount(const QSqlDatabase& db, const Editor& by, int key, const Fields& f, const QDate& today,
                         QString* error = nullptr);

// The account key of company compKey, with its company's name; false when
// the account or its company is gone.
bool loadAccount(const QSqlDatabase& db, int key, int compKey, Fields* out);

// True when account key exists and belongs to company compKey.
bool belongsTo(const QSqlDatabase& db, int key, int compKey);

// One line of the account list's grid.
struct ListRow {
    int key = 0;
    QString code;
    QString bankName;
    QString accNo;
    bool active = false;
};

// The company's accounts by bank code; only active ones unless showAll.
QList<ListRow> listRows(const QSqlDatabase& db, int compKey, bool showAll);

// An entry of the search list: the account's name and its key.
struct NameEntry {
    QString name;
    int key = 0;
};

// Every account of the company, active or not, sorted by name.
QList<NameEntry> nameEntries(const QSqlDatabase& db, int compKey);

}  // namespace Accounts
