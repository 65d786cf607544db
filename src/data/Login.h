#pragma once
// The company lookup and the password check of the login window.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace Login {

// The display names of the active companies, as the login list offers them.
QStringList activeCompanies(const QSqlDatabase& db);

// The key of the company with that display name, compared without regard to
// case (inactive companies included); 0 when none. 0 also when the query
// cannot run: then error (when given) holds the database's reason.
int companyKey(const QSqlDatabase& db, const QString& name, QString* error = nullptr);

// True for the user type that may use the functions reserved to "Admin"
// (exactly that word).
bool isAdmin(const QString& userType);

struct User {
    int key = 0;       // UserAutokey
    QString name;      // username1, as stored
    QString type;      // usertype, "Admin" or "User"
};

// The user of the company with that name (without regard to case) and
// password. A password kept in plain text by older data is replaced by its
// hash on the first login that matches it. Nothing when no user matches or
// the query cannot run.
std::optional<User> check(const QSqlDatabase& db, int compKey, const QString& userName,
                          const QString& password);

}  // namespace Login
