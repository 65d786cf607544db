#pragma once
// A write a user may repeat (a Save) whose commit may have gone unanswered:
// the connection was cut after the server received the commit and before its
// answer came, so the write may be stored all the same. Such a write is kept
// by the data layer for the session, with what it wrote and the server it
// was sent to, whichever window made it: closing the window, another
// account or company never drops it. Every write asks first about all the
// writes kept (before() below), so each is settled the first time the
// server answers again, and it answers only a Save of its own record: the
// same values found stored are that Save; other values are told and not
// saved; another record's Save is written as its own.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "data/DbTransaction.h"

namespace Db {

// What a write stores, as its Save has it: the record (two writes of one
// record name it alike; "" for none), the values that matter, and how the
// user is told of it ("The cheque 000005 to Echo Corp for 500.00").
struct Written {
    QString record;
    QStringList values;
    QString described;
};

// An amount as the user is told of it: two decimals, three where it has them.
QString writtenAmount(double amount);

// A window's hold on the write it last made, while that one's outcome is
// not known: a handle on what the data layer keeps. Copies name the same
// write; dropping the handle drops no write.
class UnsureWrite {
public:
    enum class Outcome { Stored, NotStored, Unknown };
    // What a Save does after before(): write; or nothing, as its earlier
    // attempt was found stored with these values (Same: it is this Save's
    // result, stored holds its key), found stored with other values
    // (Differs: error tells what the register holds), or cannot be told
    // (Unknown: error says it may have been stored).
    enum class Before { Write, Same, Differs, Unknown };
    // Takes again, inside the transaction that asks, a lock the write held
    // to its end (the account's number lock): the answer then waits for a
    // write still ending on the server. Kept with the write: it captures
    // nothing by reference.
    using Hold = std::function<bool(const QSqlDatabase& db, QString* error)>;

    // Whether this window's last write is kept with its outcome unknown.
    bool pending() const;
    // The window's kept write is known by commit from now on (the id and
    // server it was sent with); nothing when none is kept.
    void keep(const UnsureCommit& commit);
    // Lets go of the window's write (a new entry, the window closing): it
    // stays kept until it is settled, and answers no Save of another entry.
    void release() { m_id = 0; }

    // Before a Save writes what: every write kept is asked about (each
    // under its own hold), then this window's write, or a kept write of the
    // same record and values (a window opened again), answers the Save
    // where it may (see Before). A window's write of another record is let
    // go, and the Save writes. Inside an open transaction (a write that is
    // part of another), nothing is asked: Write.
    Before before(const QSqlDatabase& db, const Written& what, QString* error = nullptr);
    // What the write about to commit stores, where it is not what before()
    // was given (a number read inside the write).
    void describe(const Written& what) { m_what = what; }
    // After tx's commit failed: when its answer was lost, the write (what
    // before() was given, with stored and hold) is kept and asked about at
    // once. NotStored when the commit failed otherwise. error holds what the
    // user is told (empty once Stored).
    Outcome failed(const QSqlDatabase& db, const Transaction& tx, QString* error = nullptr, const Hold& hold = {});

    // Whether the last before() or failed() put the whole message in error:
    // a window shows it alone, under no headline that would say nothing was
    // stored.
    bool spoke() const { return m_spoke; }

    // What the write stored (a new row's key), set by the write before its
    // commit: the caller goes on with it once the write is found Stored.
    QVariant stored;
    // The window's button that makes the write, named in what the user is told.
    QString button = QStringLiteral("Save");

private:
    quint64 m_id = 0;
    Written m_what;
    bool m_spoke = false;
};

// Asks the server about every write kept whose outcome is unknown; each is
// then forgotten (not stored), kept as stored for the Save that repeats it,
// or kept on (cannot be told yet). Done by before(); for a caller that ends
// the session.
void settleKept(const QSqlDatabase& db);
// Forgets every write kept (the session's end; a test's start).
void forgetKept();
// How many writes are kept with their outcome unknown.
int keptUnknown();

// What the user is told of a write whose commit went unanswered: not stored
// (press the button again), may have been stored (the next press asks
// first), stored before with other values (your changes are not saved), the
// server can no longer tell (look in the register), or a window closed while
// it was unknown. In the interface language when a hook supplies it
// (Module1::installHooks): it is given the text's key and its English.
QString notStoredText(const QString& button = QStringLiteral("Save"));
QString unknownText(const QString& button = QStringLiteral("Save"));
QString storedBeforeText(const QString& described);
QString lostText(const QString& button = QStringLiteral("Save"));
QString closedUnknownText();
void setUnsureTexts(std::function<QString(const char* key, const char* english)> text);

}  // namespace Db
