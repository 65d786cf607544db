#pragma once
// A write a user may repeat (a Save) whose commit may have gone unanswered:
// the connection was cut after the server received the commit and before its
// answer came, so the write may be stored all the same. Every such write
// stores a key of its own in its own transaction (WriteKey.h), which the
// database holds once: whether it was stored is the database's answer about
// that key, and a second write of the same work is refused by it. A write
// kept unknown stays kept by the data layer, with its key, what it wrote and
// the database it was sent to, whichever window made it: closing the window,
// another account or company never drops it. Every write asks first about
// all the writes kept (before() below), so each is settled the first time
// the database answers again; it answers only a Save of its own record: the
// same values found stored are that Save; other values are told and not
// saved; another record's Save is written as its own. Writes still unknown
// when the program ends are kept for the next start (setKeptSaver).

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "data/DbTransaction.h"
#include "data/unsure/Written.h"

namespace Db {

// A window's hold on the work it last sent, while that one's outcome is not
// known: the id of what the data layer keeps, and nothing of it, so no
// window's copy can differ from the kept write. Copies name the same write;
// dropping the handle drops no write.
class UnsureWrite {
public:
    enum class Outcome { Stored, NotStored, Unknown };
    // What a Save does after before(): write (under the key sign() stores);
    // or nothing, as its earlier attempt was found stored with these values
    // (Same: it is this Save's result, stored holds its key), found stored
    // with other values (Differs: error tells what the register holds), or
    // cannot be told yet (Unknown: error says it may have been stored).
    enum class Before { Write, Same, Differs, Unknown };

    // Whether this window's last write is kept with its outcome unknown.
    bool pending() const;
    // Whether Exit named that write already.
    bool named() const;
    // The record of the window's write while the data layer keeps it; ""
    // once it is not kept.
    QString record() const;
    // Lets go of the window's write (a new entry, the window closing): it
    // stays kept until it is settled, is told then, and answers no Save of
    // another entry.
    void release();

    // Before a Save writes what: every write kept is asked about, then this
    // window's write, or a kept write of the same record and values (a
    // window opened again), answers the Save where it may (see Before).
    // Inside an open transaction (a write that is part of another), nothing
    // is asked: Write.
    Before before(const QSqlDatabase& db, const Written& what, QString* error = nullptr);
    // Inside the write's transaction tx, first: stores the work's key. False
    // when it cannot: error holds the message, alone (spoke()) when the
    // database refused the key as stored before.
    bool sign(const QSqlDatabase& db, Transaction& tx, const Written& what, QString* error = nullptr);
    // After tx's commit failed: when its answer was lost, the write (what it
    // stored, with stored) is kept and its key asked about at once.
    // NotStored when the commit failed otherwise. error holds what the user
    // is told (empty once Stored).
    Outcome failed(const QSqlDatabase& db, const Transaction& tx, const Written& what, QString* error = nullptr);

    // Whether the last before(), sign() or failed() put the whole message
    // in error: a window shows it alone, under no headline that would say
    // nothing was stored.
    bool spoke() const { return m_spoke; }

    // What the write stored (a new row's key; a batch's rows as a list of
    // texts), set by the write before its commit: the caller goes on with
    // it once the write is found Stored.
    QVariant stored;
    // How the kept write that answered the last before() (Same or Differs)
    // is told, and its record as its Save had it ("" when none answered).
    QString answered;
    QString answeredRecord;
    // The window's button that makes the write, named in what the user is told.
    QString button = QStringLiteral("Save");

private:
    quint64 m_id = 0;
    // The key of the work before() let write, until sign() stores it.
    QString m_key;
    bool m_spoke = false;
};

// The rows that writes of record were found to have stored, this session or
// in the kept file: a write of many rows names them in stored as a list,
// and a later write holding any of them asks before it stores them again,
// whichever window makes it.
QStringList rowsFound(const QString& record);

// Asks the database about every write kept whose outcome is unknown; each
// is then forgotten (not stored), kept as stored for the Save that repeats
// it, or kept on (cannot be told yet). The outcome of a write whose window
// is gone (closed, or an earlier run's) is told once, through the teller.
// Done by before(); for a caller that ends the session.
void settleKept(const QSqlDatabase& db);
// Forgets every write kept (the session's end; a test's start), leaving
// what was saved for the next start as it is.
void forgetKept();
// How many writes are kept with their outcome unknown, and their keys.
int keptUnknown();
QStringList keptKeys();

// The writes whose outcome is unknown outlive the program: each change of
// them is handed to the saver (empty: none is kept), and a start gives what
// was saved to restoreKept. tellKept then asks the database about each and
// gives what the user is told: stored, or not stored; the file that could
// not be read, once. Outcomes first known later go to the teller, once.
void setKeptSaver(std::function<void(const QByteArray& saved)> saver);
int restoreKept(const QByteArray& saved, const QString& unreadable = QString());
QStringList tellKept(const QSqlDatabase& db);
void setKeptTeller(std::function<void(const QStringList& told)> teller);

// Exit names every write still unknown, in one sentence ("" when none);
// once the user chose to leave, namedAtExit() keeps the windows closing
// from telling them again.
QString exitUnknownText();
void namedAtExit();

}  // namespace Db
