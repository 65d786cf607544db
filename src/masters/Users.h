#pragma once
// Users of a company (tblLogin) and the change of one's own password.
// Names are stored in upper case and are unique within their company,
// letter case ignored; passwords are stored as Argon2id strings.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace Users {

struct Entry {
    int key = 0;  // UserAutokey
    QString name;
    QString type;  // "Admin" or "User"
};

// The company's users in key order.
QList<Entry> list(const QSqlDatabase& db, int compKey);

// User key of the company; nothing when it is not one of its users.
std::optional<Entry> load(const QSqlDatabase& db, int compKey, int key);

// The name as it is stored: upper case, letter by letter.
QString storedName(const QString& typed);

enum class Result {
    Saved,
    MissingDetails,  // name or type empty
    NameTaken,       // another user of the company has the name, letter case ignored
    LastAdmin,       // the change would leave the company without an "Admin"
    NotFound,        // the user is gone
    TooLong,         // the name is longer than its column
    Failed           // the database refused (see error)
};

// True when a user of the company other than exceptKey has that name,
// letter case ignored.
bool nameTaken(const QSqlDatabase& db, int compKey, const QString& name, int exceptKey = 0);

// Adds a user of the company; newKey gets its key.
Result add(const QSqlDatabase& db, int compKey, const QString& name, const QString& password,
           const QString& type, int* newKey = nullptr, QString* error = nullptr);

// Rewrites user key of the company. An empty password keeps the stored one.
Result update(const QSqlDatabase& db, int compKey, int key, const QString& name, const QString& password,
              const QString& type, QString* error = nullptr);

// Why a user may not be deleted before anything is asked: the logged-in
// user, and the company's last "Admin", stay.
enum class DeleteBlock { None, Self, LastAdmin };
DeleteBlock deleteBlock(const QSqlDatabase& db, int compKey, int key, int loggedInKey);

// True when cheques entered by user key exist (or the question cannot be
// answered, so nothing is deleted on a failing database).
bool hasCheques(const QSqlDatabase& db, int key);

// Deletes user key of the company.
bool remove(const QSqlDatabase& db, int compKey, int key, QString* error = nullptr);

enum class ChangeResult { Changed, WrongOld, Mismatch, Failed };

// Changes the password of user key: the old one must match the stored one
// (a hash, or a plain password from older data), the new one its
// confirmation; the new one may be empty.
ChangeResult changePassword(const QSqlDatabase& db, int key, const QString& oldPassword,
                            const QString& newPassword, const QString& confirmation, QString* error = nullptr);

}  // namespace Users
