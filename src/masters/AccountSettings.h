#pragma once
// An account's print settings: its tblBankSettings row as the settings
// dialog reads and writes it, and the design row's picture flag. Accounts are
// found by name within the login's company.

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace AccountSettings {

// The columns the settings dialog edits; the others (orient among them)
// are left as they are.
struct Values {
    QString font, style, printer, decname, logo, align, lng, ar, arr, curname, symbol, block, ar1, ar2;
    bool operator==(const Values&) const = default;
};

struct Row {
    int bsKey = 0;  // BSAutokey
    Values values;
};


// The account's settings row. Key 0 never names an account (the template
// row carries it), so it finds nothing.
std::optional<Row> load(const QSqlDatabase& db, int accKey, QString* error = nullptr);

// The edited values, where a column that was null and is still empty stays
// null, so loading and saving unchanged leaves the row as it was.
Values keepNulls(const Values& loaded, Values edited);

// Writes the edited columns of the row.
bool save(const QSqlDatabase& db, const Row& row, QString* error = nullptr);

// The picture flag of the account's design row; nullopt when there is no
// row or the flag is null.
std::optional<QString> pictureFlag(const QSqlDatabase& db, int accKey);

// Sets the flag on the account's design row; no row is not a failure.
bool setPictureFlag(const QSqlDatabase& db, int accKey, const QString& flag,
                    QString* error = nullptr);

// Save of the settings dialog. A logo or cheque picture box that names a
// chosen file is copied into the data folder first; only when every copy is
// in place are the settings row (its logo flag "Yes") and the design row's
// picture flag written, in one transaction. A box holding "Yes" keeps its
// flag; any other text sets it to "No". Columns that were null and are still
// empty stay null (keepNulls). False with the reason (a failed copy names its
// file), and then neither row changes; saved gets the row as stored.
struct PictureBoxes {
    QString logo, cheque;
};
bool saveWithPictures(const QSqlDatabase& db, int accKey, const Row& loaded, const Values& edited,
                      const PictureBoxes& boxes, Row* saved, QString* error = nullptr);

}  // namespace AccountSettings
