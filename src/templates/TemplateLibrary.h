#pragma once
// The library of ready-made cheque designs: printer series (tblPrinter),
// templates (tblPBankDet: a key, the series, the name, then the 40 values of
// an account's design row) and their print settings (tblPBankSettings: a
// key, the template, then the 11 values of an account's settings row), with
// a sample picture per template in the data folder.
//
// The picker gives an account a template's design and settings; the upkeep
// stores an older database's design as a template. Each is one transaction:
// a refusal stores nothing. Names compare without regard to letter case.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class OldDatabase;

namespace TemplateLibrary {

// The series names, in the order the database returns them.
bool seriesNames(const QSqlDatabase& db, QStringList* names, QString* error = nullptr);
// The description of the series; "" when there is none.
QString seriesDescription(const QSqlDatabase& db, const QString& series);

struct Entry {
    int key = 0;  // PDAutokey
    QString name;
};
// The templates of the series.
bool templatesOf(const QSqlDatabase& db, const QString& series, QList<Entry>* out, QString* error = nullptr);
// Every template name of the library.
bool templateNames(const QSqlDatabase& db, QStringList* names, QString* error = nullptr);

// Where the template's sample picture lies: the data folder, then
// "data/Files/ChequeImage/", the name and ".jpg". "" for a name that could
// leave that folder ("/", "\" or "..") or is empty.
QString picturePath(const QString& dataDir, const QString& name);

// ---- The picker's copy into an account

enum class CopyResult {
    Copied,
    NoTemplate,   // the template's design row cannot be read: nothing written
    OutOfLimits,  // a value design mode would not allow: nothing written, error names it
    Failed        // the database refused: nothing written, see error
};
// Gives the account the template's design (template positions 3..42 into
// the account's 2..41) and settings (2..12 into 2..12), overwriting the rows
// it has or adding them; the keys, AccAutokey and the settings columns after
// arr stay. A template without settings leaves the account's settings as
// they are; an account with a design but no settings row gets none.
CopyResult copyToAccount(const QSqlDatabase& db, int templateKey, int accKey, QString* error = nullptr);

// ---- The upkeep's store from an older database

// PSAuotkey of the first series of that name; 0 when none.
int seriesKey(const QSqlDatabase& db, const QString& series);

enum class SaveResult {
    Added,        // "Design Copied Successfully "
    Updated,      // "Design Updated Successfully "
    NoOldDesign,  // the older design row cannot be read: nothing written
    OutOfLimits,  // a value design mode would not allow: nothing written, error names it
    Failed        // the database refused: nothing written, see error
};
// Stores the older design oldName (details and Settings rows) as the
// template templateName of the series: overwrites the template of that name
// (moving it to the series, keeping its keys) or adds one, whose settings
// row takes the key the engine gave its design row.
SaveResult saveFromOld(const QSqlDatabase& db, const OldDatabase* old, const QString& oldName,
                       const QString& series, const QString& templateName, QString* error = nullptr);

}  // namespace TemplateLibrary
