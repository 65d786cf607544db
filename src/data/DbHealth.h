#pragma once
// The health of the data layer's server connections, inside the layer: the
// connections marked lost (a server restart, a server that could not be
// reached), the check of a connection that may be lost and its reopening.
// Its public face is in data/Db.h (serverOptions, ensureOpen, reopen,
// closeLost, isLost); this header is for data/Db.cpp.

#include <QSqlDatabase>
#include <QString>
#include <optional>

class QSqlError;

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

// Whether a transaction of the layer is open on the connection (data/Db.cpp).
bool inTransaction(const QSqlDatabase& db);

}  // namespace Db
