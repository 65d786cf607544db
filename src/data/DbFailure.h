#pragma once
// How a failed statement is told to the user. When the database server
// cannot be reached, the driver's text ("FATAL: terminating connection ...",
// "Unable to prepare statement") says nothing a user can act on: the message
// is one sentence saying so, and the driver's text travels with it as detail
// (MsgBox shows it as the box's detailed text). So is a write the embedded
// database refused past its wait for another program's lock. Any other
// failure keeps the database's reason.

#include <QString>
#include <functional>

#include "runtime/ErrorDetail.h"

class QSqlDriver;
class QSqlError;

namespace Db {

// The sentence for a server that cannot be reached, in the interface
// language when a hook supplies it (Module1::installHooks).
QString unreachableText();
void setUnreachableText(std::function<QString()> text);

// The sentence for a write the embedded database refused because another
// program held its lock past the wait, in the interface language when a
// hook supplies it.
QString lockedText();
void setLockedText(std::function<QString()> text);

// The sentence for a statement the server stopped at the connection's bound
// while another desk's update of the tables held them, in the interface
// language when a hook supplies it.
QString updatingElsewhereText();
void setUpdatingElsewhereText(std::function<QString()> text);

// The sentence for a Save that waited on another desk's hold of the
// account past the wait (Db::kLockWaitMs): the server answered throughout,
// and nothing was stored. In the interface language when a hook supplies it.
QString accountBusyText();
void setAccountBusyText(std::function<QString()> text);

// The same for a store of a received cheque that waited on another desk's
// store of its number (in any account of the company).
QString receivedBusyText();
void setReceivedBusyText(std::function<QString()> text);

// The sentence for a Save whose wait on another desk's hold of the account
// the user stopped: nothing was stored. In the interface language when a
// hook supplies it.
QString lockWaitStoppedText();
void setLockWaitStoppedText(std::function<QString()> text);
// Whether a failure is that Stop: the user's own doing, told in its one
// sentence as information, never as an error after a headline of its own.
bool lockWaitStopped(const QString& error);

// Whether the failure is the connection's, not the statement's: the
// connection is closed (the layer closes one it could not open again), or
// the server ended or never had the session (SQLSTATE classes 08 and 57P,
// or libpq's words for a connection that went away without a code).
bool connectionLost(const QSqlDriver* drv, const QSqlError& error);

// The user's message for a failed statement on the connection of drv.
// fallback stands in for a driver that gave no text.
QString failureMessage(const QSqlDriver* drv, const QSqlError& error,
                       const QString& fallback = QStringLiteral("The statement failed."));

}  // namespace Db
