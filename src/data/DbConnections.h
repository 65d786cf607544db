#pragma once
// The data layer's connections by name, and what both its statements
// (data/DbStatements.cpp) and the health of its server connections (data/DbHealth.cpp)
// use of one another: it stands beneath both, so neither includes the other
// both ways. Callers include data/Db.h, which brings this in.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace Db {

// The two process-wide connections: the main database (gConn) and the
// picture database (gImgConn).
inline const QString kMain = QStringLiteral("main");
inline const QString kImages = QStringLiteral("images");
inline const QString kReport = QStringLiteral("checkODBC");
QSqlDatabase main();
QSqlDatabase images();

// The SQLite handle under db; null on another engine or a closed connection.
sqlite3* sqliteHandle(const QSqlDatabase& db);

// Whether a transaction of the layer is open on the connection: work that
// turns the events inside one (a store's progress) must not have a timer's
// step write into it, to be lost with its rollback.
bool inTransaction(const QSqlDatabase& db);

// Closes the named connection after dropping its prepared statements. Every
// close or renewal of a connection goes through here (or forget()).
void close(const QString& connectionName);
// Drops the connection's prepared statements and transaction state.
void forget(const QString& connectionName);

// The health of connections (data/DbHealth.cpp).

// The connect options of every connection to the database server (the main
// one and each made from it): opening waits at most 10 s, and keepalives with
// a user timeout make the system give up a server gone silent on the network
// after about 10 s (unanswered data or keepalive probes), not the quarter of
// an hour it waits otherwise; the reopening the next statement tries then
// ends within its 10 s. The server bounds every such session the other way,
// set as it opens: a transaction left idle ends after kIdleInTransactionMs,
// and a desk gone silent on the network, or gone while a statement runs,
// ends its session within about a minute and a half, its locks with it.
// settings: further server settings ("name=value") for the session.
QString serverOptions(const QStringList& settings = {});
// Past the longest a desk leaves its own transaction idle (it asks no
// question inside one): the server ends a session idle in a transaction.
constexpr int kIdleInTransactionMs = 60000;
// How long a write waits on a lock another desk holds (the account's
// numbers): past the longest the server takes to end the session of a desk
// gone away with it (idle in its transaction, or silent on the network:
// about a minute and a half), so such a desk is outlasted, not told as a
// failure.
constexpr int kLockWaitMs = 120000;

// Bounds the statements of a connection just opened. On the window's server
// connection (kMain) the server ends any statement that runs longer than
// 30 s (statement_timeout), and the desk gives up a call the server has not
// answered 5 s after that (a server whose processes do not run): its socket
// is shut and the call fails as the server out of reach. It then reads
// which database the session is on (databaseIdentity), so that every write
// on it knows. connectDb and reopen call it; other connections keep their
// own bounds. False with the
// reason when the server refused or did not answer.
bool keepBound(const QSqlDatabase& db, QString* error = nullptr);

// Closes a server connection that could not be opened (the server is away)
// as lost, not closed on purpose: the next statement on it opens it again.
void closeLost(const QString& connectionName);
// Whether the connection is closed as lost and not yet opened again.
bool isLost(const QString& connectionName);
// A connection made for one piece of work on a thread of its own (a
// report's reading), while on: a failure on it is final, never mended by
// opening it again (the work's settings went with its session, and a
// server that stopped answering would keep each opening waiting out its
// connect timeout, past the work's bound).
void singleSession(const QString& connectionName, bool on);
// Whether the connection's server left a call unanswered (the desk's bound
// ran out) in the work still under way, why (when asked): nothing is tried
// on it again, no reopening either, until the window's thread is back in its
// own event loop. The next action asks the server again.
bool givenUp(const QString& connectionName, QString* why = nullptr);
// Whether a failed opening met a server that did not answer in time or a
// network that failed on the way (driverText: the driver's words), rather
// than a refusal (no server at that address, an unknown host, a login or
// database the server turned down): settings would not mend it. Such a
// server is given up as one that left a call unanswered: another opening in
// the same work would wait as long.
bool openingUnanswered(const QString& connectionName, const QString& driverText);
// The program's start on the window's thread, before any event loop runs
// (the connection, the update of the tables, the login window's making): a
// server given up in it stays given up through every message box and turn
// of events inside it, and is asked again once it ends.
class StartWork {
public:
    StartWork();
    ~StartWork();
    StartWork(const StartWork&) = delete;
    StartWork& operator=(const StartWork&) = delete;
};
// True when the open connection answers; a PostgreSQL connection that was
// lost (a server restart) is opened again once, false with the reason when
// that fails too.
bool ensureOpen(const QSqlDatabase& db, QString* error = nullptr);
// Closes the connection and opens it again, on its own thread: its prepared
// statements go, a statement stop watching it follows it to the new session,
// and the window's connection takes its bound again (keepBound). False with
// the reason when it does not open.
bool reopen(QSqlDatabase db, QString* error = nullptr);

}  // namespace Db
