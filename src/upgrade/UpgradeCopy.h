#pragma once
// What the upgrade takes over from an older database: its cheques into the
// register, its payee names into the payee list, and a design with its print
// settings into an account. Values are given their column's type here,
// before anything is written (SQLite would store anything, PostgreSQL
// refuses the whole row); a value its column cannot take stays unwritten.
// Each copy is one transaction: a failure stores nothing.

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "data/SchemaCatalogue.h"
#include "data/unsure/UnsureWrite.h"
#include "upgrade/OldDatabase.h"

namespace UpgradeCopy {

// The value as column c holds it; nothing when the column cannot take it (a
// null, a text that is no number or date, a number out of range, a text too
// long). A fractional number for a whole-number column is rounded as the
// grid shows it, a half away from zero.
std::optional<QVariant> toColumn(const QVariant& value, const Schema::Column& c);

// ---- The two grids

// One line of a cheque grid: the nine cell texts (key, running number,
// payee, entry date, cheque date, bank, cheque number, amount, reference) and
// the row behind them.
struct GridLine {
    QStringList cells;
    QVariantList row;
};
QString dateCell(const QVariant& v);    // the short date (and the time when there is one)
QString numberCell(const QVariant& v);  // "000000"; "" when no number
QString amountCell(const QVariant& v);  // "0.00"; "" when no number

// The older cheques whose bank is name (letter case ignored, as the older
// database compared). False when the table cannot be read.
bool oldCheques(const OldDatabase& db, const QString& name, QList<GridLine>* lines, QString* error = nullptr);
// The register's cheques of the company's account, in key order.
bool registerCheques(const QSqlDatabase& db, int compKey, int accKey, QList<GridLine>* lines,
                     QString* error = nullptr);

// The design names of the older database, in the file's order.
bool oldBankNames(const OldDatabase& db, QStringList* names, QString* error = nullptr);

// ---- Copies

struct Target {
    int compKey = 0;
    int accKey = 0;
    QString accName;  // tblAccount.AccBank
    int userKey = 0;
};

// A copy of register rows is a write the user may repeat: it goes through
// the data layer's door (Db::repeatWrite), and every older row it copies
// stores a key of its own in the same transaction, named by what the row
// is (its table and values) and the target company, never by where the
// older file lies. A row is not copied into the company again while the
// register holds it: by its key, stored, and its value anywhere in the
// company (a row its copy put in another account, still there), or by its
// value in the target (a cheque: the account, its number, date, amount and
// payee; a payee: the name as the register compares names), as rows an
// earlier version copied without keys. A row deleted from the register
// since its copy is copied again, and counted as copied. Rows alike are counted: as many as the register holds are
// there, the rest are copied. So a copy after the older database gained
// rows, from wherever it is read, copies only the new ones, and a copy
// whose answer was lost is asked about, never told failed while it may be
// stored.
enum class CopyResult {
    Copied,  // stored (copied: how many rows, and how many went there before)
    Told,    // nothing stored now; error is the whole message (it may have been stored)
    NoTable, // payees: the older database has no table company
    Failed   // nothing stored; error holds the reason
};

// What a copy did: the rows it added, and the rows it found there before
// (copied or entered), which it left as they are.
struct Copied {
    int added = 0;
    int before = 0;
};

// Adds one register row per older cheque row (the rows behind the grid
// lines) that the company does not hold already, under hold's key (a hold
// of its own when none).
CopyResult copyCheques(const QSqlDatabase& db, const QList<GridLine>& lines, const Target& to,
                       Copied* copied = nullptr, QString* error = nullptr, Db::UnsureWrite* hold = nullptr);

// Adds every name of the older table "company" as an active payee of the
// company, as copyCheques adds cheques: a name (as the register compares
// names) once.
CopyResult copyPayees(const QSqlDatabase& db, const OldDatabase& old, int compKey, Copied* copied = nullptr,
                      QString* error = nullptr, Db::UnsureWrite* hold = nullptr);

// An older design row laid onto a target row: older position k goes to
// target position k + offset. The older table's column count decides the
// layout: designs of fewer than 40 columns lack the logo places and the bank
// name, which get 200 each and bankName; settings of fewer than 12 columns
// lack the last five, which get "None", "Left", "E", "", "". A position the
// older row lacks is left out. oldRow null: no older settings row (only the
// fixed values, when the layout calls for them).
enum class Layout { Design, Settings };
QMap<int, QVariant> mapOldRow(Layout layout, const QVariantList* oldRow, int columnCount, int offset,
                              const QString& bankName = QString());

// The first row of the older table whose name column (details.name,
// settings.settings) equals name without regard to case; null when none.
const QVariantList* findByName(const OldDatabase::Table& t, const QString& nameColumn, const QString& name);

// The first value of a design row (positions of table, tblBankDetails or
// tblPBankDet) outside what design mode allows (DesignLimits), as
// "column value"; "" when every value fits.
QString outOfLimits(const QString& table, const QMap<int, QVariant>& values);

enum class DesignResult {
    Added,      // "Design Copied Successfully "
    Updated,    // "Design Updated Successfully "
    NoOldDesign,  // the older design row cannot be read: nothing written
    OutOfLimits,  // a value design mode would not allow: nothing written, error names it
    Failed        // the database refused: nothing written, see error
};
DesignResult copyDesign(const QSqlDatabase& db, const OldDatabase* old, const QString& oldName, int accKey,
                        const QString& accName, QString* error = nullptr);

}  // namespace UpgradeCopy
