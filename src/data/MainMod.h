#pragma once
// Configuration files beside the program and the process-wide connections.
//  - path.txt: the last field holds "host;database;user;password". No host
//    means the embedded SQLite database in the data folder.
//  - database.dat: the last field names a file; its folder is the data folder.

#include <QString>
#include <QStringList>
#include <functional>

namespace MainMod {

// The program folder: $QUILLET_HOME, else the executable's folder.
QString programDir();
// The data folder to use when database.dat is missing: $QUILLET_DATA_DIR,
// else the user's application data folder.
QString defaultDataDir();

// Reads a text as a sequence of fields, each ended by a comma or a line end;
// a field in double quotes keeps its commas and loses the quotes.
QStringList readFields(const QString& text);

// Reads path.txt into gSqlHost, gSqlDb, gSqlUser, gSqlPass.
void readPath();

// Reads database.dat; sets gDataPath and gDbDir (the data folder with a
// trailing "/", created when missing) and returns the main local database
// file (the embedded main database, "Quillet.db").
QString getDbPath();

// Opens the main connection (Db::main()) unless it is open; renew closes and
// reopens it. On failure the connection dialog is shown (see
// setConnectFailedHandler) and the result is false.
bool connectDb(bool renew = false);

// Opens the picture database (Db::images()) unless it is open; a failure
// shows "Image File Not Found" and the reason.
void openImgDb();

// Closes both connections (before the program ends, a backup or a restore).
void closeAll();

// Set by the application: what to do when connectDb fails (show frmSQL).
void setConnectFailedHandler(std::function<void()> handler);

// The login mode of the server connection (Queue\Sql\aut).
QString authMode();

}  // namespace MainMod
