#pragma once
// Payees (tblPartyName): the names a cheque can be made out to. A payee
// belongs to one company or, with company 0, to every company. The cheque
// face, the payee list, its editor and the worksheet import share these
// rules. A company sees its own payees and the shared ones, and only those:
// nothing here reads, changes or deletes a payee of another company. A name
// is stored trimmed and compared trimmed, without regard to case.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

#include "ui/Autocomplete.h"

namespace Payees {

// The most characters partyname holds.
int maxNameLength();

// Whether name fits the column (counted in characters, as the server counts).
bool fits(const QString& name);

// The active payees of the company and the shared ones (company 0), sorted
// without regard to case. *ok (when given) is false when the read failed.
QStringList list(const QSqlDatabase& db, int compKey, bool* ok = nullptr);

// The payee list of the login company as a type-ahead box reads it again
// (ui/Autocomplete): other desks add payees while this one runs.
Autocomplete::Reader reader();

// The company's own payees (the shared ones not), all or only the active
// ones, sorted without regard to case.
QStringList ownNames(const QSqlDatabase& db, int compKey, bool activeOnly);

// Whether a payee of that name (letter case ignored) exists for the company
// or for all companies, active or not. Nothing when the question failed.
std::optional<bool> known(const QSqlDatabase& db, int compKey, const QString& name);

// Stores an active payee of the company; false (with the reason) when the
// database refused it.
bool add(const QSqlDatabase& db, int compKey, const QString& name, QString* error = nullptr);

// One line of the payee list.
struct Row {
    int key = 0;
    QString name;
    bool active = false;
};

// The company's payees and the shared ones, active or not, by name without
// regard to case (equal names by key).
QList<Row> listRows(const QSqlDatabase& db, int compKey);

// The key of the payee of that name (letter case ignored) among those the
// company sees, the lowest key first; nothing when there is none.
std::optional<int> find(const QSqlDatabase& db, int compKey, const QString& name);

// Whether the company owns a payee of that name (letter case ignored),
// active or not. Shared payees and other companies' do not count. Nothing
// when the question failed.
std::optional<bool> ownsName(const QSqlDatabase& db, int compKey, const QString& name,
                             QString* error = nullptr);

// What the editor holds.
struct Payee {
    QString name;  // as typed; stored trimmed
    bool active = true;
    bool allCompanies = false;
};

// The payee key when the company sees it.
std::optional<Payee> load(const QSqlDatabase& db, int compKey, int key);

enum class SaveResult {
    Saved,
    Duplicate,  // a new payee whose name the company owns already
    TooLong,    // the name does not fit the column
    NotFound,   // the payee is gone or belongs to another company: nothing stored
    Failed      // the database refused: see error
};

// Adds a payee of the company (or a shared one), unless the company owns
// the name already.
SaveResult insert(const QSqlDatabase& db, int compKey, const Payee& p, int* newKey = nullptr,
                  QString* error = nullptr);

// Rewrites payee key when the company sees it; no duplicate test.
SaveResult update(const QSqlDatabase& db, int compKey, int key, const Payee& p, QString* error = nullptr);

// Deletes payee key when the company sees it. Cheques keep their payee text.
SaveResult remove(const QSqlDatabase& db, int compKey, int key, QString* error = nullptr);

// Adds every name, trimmed, as an active payee of the company (or shared),
// in one transaction: all or nothing. Empty names are left out, and so are
// names the company sees already (own or shared, trimmed, letter case
// ignored) or that stand earlier in the list: *skipped counts those, *added
// the names stored. On failure *failedAt is the index of the name that
// could not be stored (-1 when the commit or the read of the stored names
// failed) and the result tells why.
SaveResult importNames(const QSqlDatabase& db, int compKey, const QStringList& names, bool allCompanies,
                       int* failedAt = nullptr, QString* error = nullptr, int* added = nullptr,
                       int* skipped = nullptr);

}  // namespace Payees
