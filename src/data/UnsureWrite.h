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
// saved; another record's Save is written as its own. "Stored" is believed
// only with the write's rows in the register; writes still unknown when the
// program ends are kept for the next start (setKeptSaver).

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

#include "data/DbTransaction.h"
#include "data/Written.h"

namespace Db {

// A window's hold on the write it last made, while that one's outcome is
// not known: the id of what the data layer keeps, and nothing of it, so no
// window's copy can differ from the kept write. Copies name the same write;
// dropping the handle drops no write.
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
    // Whether Exit named that write already.
    bool named() const;
    // The record of the window's write while the data layer keeps it
    // (Written::record: unknown, or found stored or missing and not yet
    // taken up by a Save); "" once it is not kept.
    QString record() const;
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
    // After tx's commit failed: when its answer was lost, the write (what it
    // stored, with stored and hold) is kept and asked about at once.
    // NotStored when the commit failed otherwise. error holds what the user
    // is told (empty once Stored).
    Outcome failed(const QSqlDatabase& db, const Transaction& tx, const Written& what, QString* error = nullptr,
                   const Hold& hold = {});

    // Whether the last before() or failed() put the whole message in error:
    // a window shows it alone, under no headline that would say nothing was
    // stored.
    bool spoke() const { return m_spoke; }

    // What the write stored (a new row's key), set by the write before its
    // commit: the caller goes on with it once the write is found Stored.
    QVariant stored;
    // How the kept write that answered the last before() (Same or Differs)
    // is told, and its key as its Save had it ("" when none answered).
    QString answered;
    QString answeredRecord;
    // The last before() or failed() told the user to look for the write in
    // the register (the server cannot tell it): it is no longer kept, and
    // stored holds what it had (rowsFound() names them).
    bool lost = false;
    // The window's button that makes the write, named in what the user is told.
    QString button = QStringLiteral("Save");

private:
    quint64 m_id = 0;
    bool m_spoke = false;
};

// The rows that writes of record were found to have stored, or may have
// (told to be looked for in the register), this session: a write of many
// rows names them in stored as a list, and a later write holding any of
// them asks before it stores them again, whichever window makes it.
QStringList rowsFound(const QString& record);

// Asks the server about every write kept whose outcome is unknown; each is
// then forgotten (not stored), kept as stored for the Save that repeats it,
// or kept on (cannot be told yet). Done by before(); for a caller that ends
// the session.
void settleKept(const QSqlDatabase& db);
// Forgets every write kept (the session's end; a test's start), leaving
// what was saved for the next start as it is.
void forgetKept();
// How many writes are kept with their outcome unknown.
int keptUnknown();

// The writes whose outcome is unknown outlive the program: each change of
// them is handed to the saver (empty: none is kept), and a start gives what
// was saved to restoreKept. tellKept then asks the server about each, and
// gives once for each write what the user is told of it: stored, not
// stored, or kept for another server, which cannot tell it here.
void setKeptSaver(std::function<void(const QByteArray& saved)> saver);
int restoreKept(const QByteArray& saved);
QStringList tellKept(const QSqlDatabase& db);

// Exit names every write still unknown, in one sentence ("" when none);
// once the user chose to leave, namedAtExit() keeps the windows closing
// from telling them again.
QString exitUnknownText();
void namedAtExit();

}  // namespace Db
