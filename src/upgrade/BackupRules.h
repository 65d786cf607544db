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
        Failed,       // reading or writing failed (detail: the reason)
    };
    Kind kind = Kind::None;
    QString file;
    QString detail;
    explicit operator bool() const { return kind != Kind::None; }
};

// Writes a set into folder: both live databases into temporary files there,
// renamed over "Quillet.db" and "imData.db" only when both are complete. On
// failure the folder keeps what it held and no temporary file stays.
Problem writeSet(const QString& folder);

// Checks a file before it may replace a live database: a SQLite database
// that passes its integrity check and holds the tables.
Problem checkFile(const QString& file, const QStringList& tables);
// The tables a main or a picture set file must hold.
QStringList mainTables();
QStringList imageTables();

// Writes source into the live database target in one step of the online
// backup API, on connections of their own: the old content stays until the
// new is complete, and a failure leaves the target as it was.
Problem replace(const QString& source, const QString& target);

// Test seam: runs the backup step in place of sqlite3_backup_step(b, -1);
// an empty function restores the real step.
void setStepSeam(std::function<int(sqlite3_backup*)> step);

}  // namespace BackupRules
