#pragma once
// Backup sets of the embedded databases and their restore. A set is a folder
// holding "Quillet.db" and "imData.db". Both databases stay in WAL mode and
// may be open elsewhere, so nothing here copies their files: a set is written
// with SQLite's VACUUM INTO (a consistent snapshot, WAL content included), and
// a restore writes a checked set file into the live database through SQLite's
// online backup API, which replaces the content in one transaction.

#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3_backup;

namespace BackupRules {

inline const QString kMainName = QStringLiteral("Quillet.db");
inline const QString kImagesName = QStringLiteral("imData.db");

// The live databases: the main file (MainMod::getDbPath) and the picture
// database beside it; "" when the data folder is unusable (why says so).
QString liveMain(QString* why = nullptr);
QString liveImages(QString* why = nullptr);

// True when both names lead to the same file on disk (links and other
// spellings included); for names that do not exist, their cleaned paths.
bool sameFile(const QString& a, const QString& b);

// Restore's name test: the chosen path holds "Quillet.db" (letter case counts).
bool nameAccepted(const QString& chosen);
// The picture database of a chosen set file: every "Quillet.db" in the path
// becomes "imData.db".
QString pictureSource(const QString& chosen);
// The typed confirmation: "yes" in any letter case, nothing trimmed.
bool confirmed(const QString& answer);

// Restore replaces every company's records: for "Admin" only, spelled so.
bool mayRestore(const QString& userType);
// The records live on a database server (path.txt names a host): no local
// file holds them.
bool onServer();

// Closes the main and the picture connection when they are open.
void closeConnections();

// What went wrong with a file; file names the file concerned.
struct Problem {
    enum class Kind {
        None,
        Missing,      // the file does not exist
        NotDatabase,  // SQLite cannot read it as a database (detail: SQLite's words)
        Damaged,      // the integrity check fails (detail: its first finding)
        NoTable,      // a table is missing (detail: the table)
        Foreign,      // it holds what the schema does not make (detail: the object and why)
        Unfit,        // it cannot replace the database in use (detail: why)
        Failed,       // reading or writing failed (detail: the reason)
    };
    Kind kind = Kind::None;
    QString file;
    QString detail;
    explicit operator bool() const { return kind != Kind::None; }
};

// Writes a set into folder. Both live databases go into hidden temporary
// files there; a journal naming them is written, and only then are they
// renamed over "Quillet.db" and "imData.db", so a kill at any moment leaves
// the earlier set or, once recoverSet has run, the new one. On failure the
// folder keeps what it held.
Problem writeSet(const QString& folder);

// Completes the switch of a killed backup into folder (its journal names the
// files still to rename) and removes the temporaries of a killed run.
void recoverSet(const QString& folder);

// Checks a file before it may replace a live database: a SQLite database
// that passes its integrity check, holds the tables, each made by the very
// statement the schema makes (or of an older layout the schema updates
// complete), compared verbatim, and nothing else: no other table, no trigger,
// no view, no index of its own. Its key sequences are no lower than the keys
// and leave room for the next key of every table.
Problem checkFile(const QString& file, const QStringList& tables);
// The tables a main or a picture set file must hold.
QStringList mainTables();
QStringList imageTables();

// Writes source into the live database target in one step of the online
// backup API, on connections of their own: the old content stays until the
// new is complete, and a failure leaves the target as it was.
Problem replace(const QString& source, const QString& target);

// Restores set files into the live pair as one change: each is first copied
// into a hidden file in the live folder, and each copy is checked (checkFile),
// rid of planner statistics and held against its live database's page size
// before anything changes; then a journal naming them is written, and each
// replaces its live database. A kill before the journal
// leaves the old pair; after it, recoverLive (at start-up) completes the new
// one. picture "" restores the main database alone. restored counts the live
// databases replaced. mayReplace, when given, runs once both copies passed,
// before anything live changes: false leaves everything as it was and
// returns no problem, with restored 0.
Problem restoreSet(const QString& main, const QString& picture, int* restored = nullptr,
                   const std::function<bool()>& mayReplace = {});

// At start-up, before anything opens the live databases: completes a killed
// restore and a killed backup into the last set folder, and removes the
// temporaries of killed runs. A problem when a
// pending restore cannot be completed (its journal stays for the next start).
Problem recoverLive();

// Test seam: runs the backup step in place of sqlite3_backup_step(b, -1);
// an empty function restores the real step.
void setStepSeam(std::function<int(sqlite3_backup*)> step);
// Test seam: called before switch n (0: the main file, 1: the picture file)
// of a backup or a restore.
void setSwitchSeam(std::function<void(int)> before);
// Test seam: called as checkFile starts on a file.
void setCheckSeam(std::function<void(const QString&)> before);

}  // namespace BackupRules
