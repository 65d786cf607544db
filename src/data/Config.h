#pragma once
// Configuration files and the program's folders (data/Connect.h opens the
// connections with what they name).
// Configuration files are read from the user's configuration folder first,
// then from the shipped folder as the system-wide default:
//  - path.txt: the last field holds "host;database;user;password". No host
//    means the embedded SQLite database in the data folder.
//  - database.dat: the last field names a file; its folder is the data folder.
//    Only the default data folder (no database.dat) is ever created: a named
//    folder or file must exist, so a wrong name never starts an empty database.

#include <QString>
#include <QStringList>

namespace MainMod {

// The shipped files (language files, icons, stamps, sample templates):
// $QUILLET_HOME, else share/quillet of the prefix the executable is installed
// in, else the executable's folder (the build folder). Never written.
QString programDir();
// A program that runs beside this one (the older-database reader): the
// executable's folder in the build folder, libexec/quillet when installed.
QString helperProgram(const QString& name);
// The user's configuration folder: the settings store's root
// ($QUILLET_CONFIG_DIR, else the application's configuration folder).
QString configDir();
// A configuration file (path.txt, database.dat, search.dat): the user's copy
// when there is one, else the shipped system-wide default.
QString configFile(const QString& name);
// Where the user's copy of a configuration file is written.
QString userConfigFile(const QString& name);
// A file or folder name with no path in it (no separator, drive, "." or "..").
bool isBareName(const QString& name);
// A file of a template folder ("Rpt", "Reports") that the program or a user
// may write: the data folder's copy when there is one, else the shipped
// sample. A name that is not a bare file name gives "".
QString templateFile(const QString& folder, const QString& name);
// Where such a file is written: under the data folder. "" when there is no
// usable data folder.
QString dataTemplateFile(const QString& folder, const QString& name);
// The data folder to use when database.dat is missing: $QUILLET_DATA_DIR,
// else the user's application data folder.
QString defaultDataDir();

// Reads a text as a sequence of fields, each ended by a comma or a line end;
// a field in double quotes keeps its commas and loses the quotes.
QStringList readFields(const QString& text);

// Reads path.txt into gSqlHost, gSqlDb, gSqlUser, gSqlPass.
void readPath();

// Writes the user's copy of path.txt with the four server values, readable
// by the user alone (it holds the password). False with the reason when a
// value cannot be kept in the file (a ";", a double quote or a line
// break) or the
// file cannot be written; an earlier copy then stays as it was.
bool savePath(const QString& host, const QString& database, const QString& user, const QString& password,
              QString* error);

// Why the data folder or the main connection could not be used.
struct Failure {
    enum class Kind {
        None,
        DataDat,     // database.dat names nothing usable (place: the text, or why it is unreadable)
        Folder,      // the named data folder does not exist (place: the folder)
        File,        // the named database file does not exist (place: the file)
        NoDataDir,   // the default data folder cannot be created (place: the folder)
        Locked,      // the data folder cannot be locked for this process (place: the folder)
        Running,     // another instance of the program uses the data folder (place: the folder)
        Embedded,    // the embedded database cannot be opened (place: the file)
        Server,      // the server connection failed (place: the host)
    };
    Kind kind = Kind::None;
    QString place;
    QString reason;  // the system's or the driver's words, when there are any
    // A server that took no part: it did not answer in time, or the network
    // failed on the way (no refusal that other settings could mend).
    bool unreachable = false;
    // The user gave up waiting for another desk's schema work.
    bool gaveUp = false;
};

// Reads database.dat. Sets gDataPath and gDbDir (the data folder with a
// trailing "/") and returns the main local database file (the embedded main
// database, "Quillet.db"). When database.dat names no usable place, returns
// "" with gDataPath and gDbDir "", and failure (when given) says why.
QString getDbPath(Failure* failure = nullptr);
// The same file, gDataPath and gDbDir left as they are: for checks that only
// compare with it.
QString findDbPath();

// The login mode of the server connection (Queue\Sql\aut).
QString authMode();

}  // namespace MainMod
