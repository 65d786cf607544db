#pragma once
// A write a user may repeat (a Save) whose commit may have gone unanswered:
// the connection was cut after the server received the commit and before its
// answer came, so the write may be stored all the same. Every such write
// goes through one door (repeatWrite) and stores its work's key in its own
// transaction (WriteKey.h), which the database holds once: whether it was
// stored is the database's answer about that key, and a second write of the
// same work is refused by it. A write kept unknown stays kept by the data
// layer, with its key, what it wrote and the database it was sent to,
// whichever window made it: closing the window, another account or company
// never drops it. Every write asks first about all the writes kept, so each
// is settled the first time the database answers again; it answers only a
// Save of its own work: the same values found stored are that Save; other
// values are told and not saved; another work's Save is written as its own,
// except in a cheque window's hold that asks first (askingBeside): its own
// write found stored, another cheque is stored beside it only on the user's
// word.
// Writes still unknown when the program ends are kept for the next start
// (setKeptSaver).

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "data/DbTransaction.h"
#include "data/unsure/Written.h"

namespace Db {

// A window's hold on the work in hand: the work's key, made at its first
// press and sent by every press, Save or retry of it, changed or not, until
// the work is known stored (the next work then gets a key of its own) or
// the window lets go of it (release: a new or cleared entry, the window
// closing). A second press of stored work meets its key in the database and
// stores nothing, whatever the desk remembers. While the work's outcome is
// unknown, the hold names the write the data layer keeps, never a copy of
// it. Copies name the same work.
class UnsureWrite {
public:
    // Whether this window's last write is kept with its outcome unknown.
    bool pending() const;
    // Whether Exit named that write already.
    bool named() const;
    // What a window closing while that write is unknown says: the next Save
    // or start asks and tells; or, when the kept file could not take it,
    // that the next start will not know of it, naming it.
    QString closedText() const;
    // The record of the work in hand once a press of it was sent; "" before,
    // and once it is known stored or let go.
    QString record() const;
    // Lets go of the work in hand: a write of it still unknown stays kept
    // until it is settled, is told then, and answers no Save of another
    // entry; the next press is new work under a new key.
    void release();

    // Whether the last write put the whole message in error (stored
    // before, may have been stored): a window shows it alone, under no
    // headline that would say nothing was stored.
    bool spoke() const { return m_spoke; }

    // What the write stored (a new row's key; a batch's rows as a list of
    // texts), set by the work before its commit: the caller goes on with
    // it once the write is found stored.
    QVariant stored;
    // How the kept write that answered the last Save (Same or Differs) is
    // told, and its record as its Save had it ("" when none answered).
    QString answered;
    QString answeredRecord;
    // Whether the work found stored (Differs, or Refused by its key) had
    // other values than this Save's: a writer whose work is one row it may
    // rewrite (a voucher) saves the correction over it.
    bool changed = false;
    // Set by a window that writes cheques: its own earlier write, kept
    // unknown and found stored as the window presses other work (another
    // record), answers that press as Differs (changed), so the window asks
    // before a second cheque is stored; other holds let it go and write.
    bool asksBeside = false;
    static UnsureWrite askingBeside()
    {
        UnsureWrite w;
        w.asksBeside = true;
        return w;
    }
    // The window's button that makes the write, named in what the user is told.
    QString button = QStringLiteral("Save");

private:
    enum class Before { Write, Same, Differs, Unknown };
    enum class Outcome { Stored, NotStored, Unknown };
    friend class RepeatDoor;
    // Every write kept is asked about; then a kept write of this work (the
    // hold's own, or one a window before it left) answers the Save where
    // it may. A work other than the one in hand lets that one go first.
    Before before(const QSqlDatabase& db, const Written& what, QString* error);
    // Inside the write's transaction, first: stores the work's key. False
    // when it cannot: error holds the message, alone (spoke()) when the
    // database refused the key as stored before.
    bool sign(const QSqlDatabase& db, Transaction& tx, const Written& what, QString* error);
    // After tx's commit failed: when its answer was lost, the write is kept
    // and its key asked about at once.
    Outcome failed(const QSqlDatabase& db, const Transaction& tx, const Written& what, QString* error);
    // The work is known stored and taken up: the next press is new work.
    void done();
    // The hold no longer names the write the data layer keeps for it.
    void unname();

    quint64 m_id = 0;
    QString m_key;
    // The work as its last press sent it, once one was sent under m_key.
    Written m_work;
    bool m_sent = false;
    bool m_spoke = false;
};

// What became of a write the user may repeat (repeatWrite).
enum class Repeated {
    // Committed, or its lost answer found stored at once: hold.stored holds
    // what it stored.
    Stored,
    // Nothing written: an earlier press of this work was found stored with
    // these values, which is this Save (hold.stored, hold.answered).
    Same,
    // Nothing written; error is the whole message. Found stored with other
    // values (hold.stored its result, hold.answered how it is told) ...
    Differs,
    // ... an earlier press whose outcome cannot be told yet (hold.pending()) ...
    Unknown,
    // ... or the database holds the work's key: a press whose answer the
    // desk no longer has stored it.
    Refused,
    // The work stopped (it returned false): nothing committed.
    Stopped,
    // Nothing stored: the transaction, the key or the commit failed (error).
    Failed,
};

// The work of a repeatable write: its statements, inside the open
// transaction after the key. It may refine what (a number read under the
// lock) and sets hold.stored; false stops the write (error as it left it).
using RepeatWork = std::function<bool(Written& what, QString* error)>;

// What a work holds before its key is stored: a lock another desk's store
// of the same thing takes too (a received number), so that its key, which
// that store may have sent, is never waited on inside a statement. False
// stops the write (error as it left it).
using RepeatLock = std::function<bool(QString* error)>;

// The one way every write a user may repeat is made (a Save, a store, an
// add): what is kept is asked about first (the hold's own work answers
// without a write where it may); then one transaction takes first's lock,
// stores the work's key, runs work and commits; a commit whose answer is
// lost is kept and asked about. Inside a transaction already open (a write
// that is part of another, which asked and keyed), only first and work run.
Repeated repeatWrite(const QSqlDatabase& db, UnsureWrite& hold, Written what, const RepeatWork& work,
                     QString* error = nullptr, const RepeatLock& first = {});

// The rows that writes of record were found to have stored on the database
// of db, this session or an earlier one (the kept file keeps them with their
// database): a write of many rows names them in stored as a list, and a
// later write holding any of them asks before it stores them again,
// whichever window makes it. Rows found on another database are not asked.
QStringList rowsFound(const QSqlDatabase& db, const QString& record);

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
// them is handed to the saver (empty: none is kept), which says whether it
// kept them (false, with why, when it could not: a full disk, a folder it
// may not write); a write the saver could not keep is told so, by its Save
// and at Exit, naming it. A start gives what was saved to restoreKept.
// tellKept then asks the database about each and gives what the user is
// told: stored, or not stored; the file that could not be read, once.
// Outcomes first known later go to the teller, once.
void setKeptSaver(std::function<bool(const QByteArray& saved, QString* why)> saver);
int restoreKept(const QByteArray& saved, const QString& unreadable = QString());
QStringList tellKept(const QSqlDatabase& db);
void setKeptTeller(std::function<void(const QStringList& told)> teller);

// Exit names every write still unknown, in one sentence ("" when none);
// once the user chose to leave, namedAtExit() keeps the windows closing
// from telling them again.
QString exitUnknownText();
void namedAtExit();

}  // namespace Db
