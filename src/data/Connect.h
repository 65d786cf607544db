#pragma once
// The process-wide connections: the main one and the picture database's, the
// data folder's claim, SQLite's wait for another desk's lock, and the
// handlers the application sets for a failed connection and for another
// desk's schema work. The health of a connection once open is
// data/DbHealth.h's.

#include <QString>
#include <functional>

#include "data/Config.h"

namespace MainMod {

// Makes this process the one instance of the program on the data folder (a
// lock file there, released when the process ends, even by a crash). False
// with the reason in lastFailure() when the data folder is unusable or taken.
bool claimDataFolder();

// Opens the main connection (Db::main()) unless it is open; renew closes and
// reopens it. On failure the result is false, lastFailure() says why, and the
// handler (see setConnectFailedHandler) gets the reason, except for a server
// lost mid-work (the connection had been open, or an opening after the loss
// failed): the action that meets it reports it. A server connection that
// could not be opened stays marked lost, so the next statement tries again.
bool connectDb(bool renew = false);

// The reason of the last failed connectDb or claimDataFolder.
Failure lastFailure();

// Opens the picture database (Db::images()) unless it is open; a failure
// shows "Image File Not Found" and the reason.
void openImgDb();

// Closes both connections (before the program ends, a backup or a restore).
void closeAll();

// Work that keeps a connection of its own (the register's sums thread) ends
// it when closeAll() runs, first, waiting until it is closed.
void addCloser(std::function<void()> closer);

// Set by the application: how to report a failed connectDb.
void setConnectFailedHandler(std::function<void(const Failure&)> handler);

// Which work waits on another desk's schema lock: the start (connectDb), or
// an update of an older database's tables after it.
enum class SchemaWait { Start, Update };

// Set by the application: asked when another desk has held the schema lock
// (making or updating the tables) through one wait; true waits once more.
// Without it, or on false, connectDb fails with the reason, and the failure
// handler is not called for a wait the user gave up.
void setSchemaBusyHandler(std::function<bool(SchemaWait)> handler);

// Asks that handler, for another wait of an update on the schema lock; false
// without one.
bool waitForSchemaAgain(SchemaWait wait = SchemaWait::Update);

// Set by the application: asked when an update of the tables could not take
// a table another session holds (a desk reading or writing the register)
// through one wait; true waits once more. Start: the update made at the
// start, before the login window, which false ends.
void setRegisterBusyHandler(std::function<bool(SchemaWait)> handler);
// Asks that handler; false without one.
bool waitForRegisterAgain(SchemaWait wait);

// Set by the application: asked when the tables need an update this login
// may not make (it does not own them); what: the pieces that wait
// ("table.column", or a table); elsewhere: another desk is making it now.
// True waits for that desk and looks again; false closes the program, since
// every addition is something a window of the desk writes.
void setOwnersUpdateHandler(std::function<bool(bool elsewhere, const QString& what)> handler);
// Asks that handler; false without one.
bool waitForOwnersUpdate(bool elsewhere, const QString& what);

// Set by the application: asked at the start when this login lacks a right
// every Save needs on a table an update added (the write keys'); grant: the
// statement an administrator runs to give it. True looks again; false
// closes the program, so that no Save meets the refusal.
void setGrantHandler(std::function<bool(const QString& grant)> handler);
// Asks that handler; false without one.
bool waitForGrant(const QString& grant);

}  // namespace MainMod
