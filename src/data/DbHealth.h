#pragma once
// The health of the data layer's server connections, inside the layer: the
// connections marked lost (a server restart, a server that could not be
// reached), the check of a connection that may be lost and its reopening.
// Its public face is in data/DbConnections.h (serverOptions, ensureOpen, reopen,
// closeLost, isLost); this header is for data/DbStatements.cpp.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <memory>
#include <optional>

namespace Db {

// Marks the connection lost (true), or no longer lost (false), when lost is
// given; whether it is marked lost.
bool markLost(const QString& connectionName, std::optional<bool> lost);

// Every failed statement comes here, whichever way it ran (a single
// statement, a batch row, a row of a streamed read, a commit). The driver
// closes a server connection it finds lost, sometimes only after the
// failure has been reported (when it frees the statements), so any failure
// on an open server connection marks it: the next action opens it again if
// it is closed by then, instead of taking it for one closed on purpose.
void noteFailure(const QSqlDatabase& db, bool wasOpen);

// After a failed statement: true when its connection had been lost, is open
// again and the statement may run once more: always for a read; for a write
// only when the server ended the session (SQLSTATE class 57P, which rolls back
// what it was running) or the statement never reached a server (the connection
// was closed, or the driver had none).
// reopenError: why the reopening failed, when it was tried.
bool reopenLost(const QSqlDatabase& db, bool wasOpen, bool inTransaction, const QSqlError& failure, bool isRead,
                QString* reopenError);

// How long a statement on the window's server connection may run: the
// server ends it then (statement_timeout, keepBound in data/DbConnections.h).
constexpr int kStatementMs = 30000;
// How much longer the desk waits for the server's answer before it gives up
// on a server that does not run at all.
constexpr int kAnswerGraceMs = 5000;

// The desk's watch over one call into the server on the window's connection
// (a statement, a fetch of a streamed read's row, a commit). A server whose
// processes do not run (stopped, swapping, its disk hung) never answers,
// yet its system acknowledges every packet and keepalive, so nothing on the
// network ends the wait: when no answer came within the statement bound
// and its grace, the connection's socket is shut, and the call ends at once
// as on a lost connection. On any other connection or engine it does
// nothing. Arm one per call: a watch over several statements would bound
// them together. A statement given a longer bound of its own on the server
// (boundMs) is watched for that bound and its grace.
class ServerWatch {
public:
    // Window: the window's connection only. Any: any server connection,
    // for work on a thread of its own over a connection made for it (a
    // report's reading), watched whole: its statements are bounded
    // together.
    enum class Reach { Window, Any };
    explicit ServerWatch(const QSqlDatabase& db, int boundMs = kStatementMs, Reach reach = Reach::Window);
    ~ServerWatch();
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;
    // Whether the watch shut the connection.
    bool cut() const;
    // From any thread: the call is given at most ms more (a Stop).
    void endWithin(int ms) const;
    struct Armed;

private:
    std::shared_ptr<Armed> m_armed;
};

// What a failed call on db means to the user: a call the watch cut, or a
// statement the window's bound ended on the server, is a server out of
// reach (failureMessage then says so), with the driver's words as detail;
// but a statement the bound ended while another desk updates the tables
// waited on that desk, and says so (updatingElsewhereText). Any other
// failure stands as it is. boundMs: the watch's, for the detail.
QSqlError boundFailure(const QSqlDatabase& db, const QSqlError& failure, bool cut, int boundMs = kStatementMs);

// The server's advisory lock a desk updating the tables holds (shared) for
// as long as its update's transaction lasts: every login may see it in
// pg_locks, whatever the server shows it of other logins' sessions.
constexpr qint64 kUpdatingLock = 0x5175696c6c6575;
// Whether another desk holds that lock (or the advisory lock given) now,
// asked on a connection of its own (db's transaction may be one its failure
// ended): false on SQLite and when it cannot be told.
bool updatingElsewhere(const QSqlDatabase& db, qint64 lock = kUpdatingLock);

// What tells this database from another (databaseIdentity in
// data/DbTransaction.h) on a server connection: read on the window's
// connection as it opens (keepBound), kept for that session once it holds
// the database's mark. readNow: read it now when it is not kept (false:
// "" until it is). "" with the reason when it cannot be read.
QString identityOf(const QSqlDatabase& db, QString* error, bool readNow = true);
// Forgets the identity read on the connection (it closes or opens again,
// perhaps on another database).
void forgetIdentity(const QString& connectionName);

}  // namespace Db
