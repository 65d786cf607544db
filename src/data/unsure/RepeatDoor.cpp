/*
 * Runs one repeatable write through its UnsureWrite hold. The hold is first asked whether an
 * earlier unanswered commit already settled it. Only then does one transaction take the lock, sign
 * the key, do the work and commit. When the commit fails, the hold asks the database what was
 * stored. Inside a transaction the caller already opened, only the lock and the work run.
 * repeatWrite takes the Written by value, and the door works on that copy.
 */
#include "data/unsure/UnsureWrite.h"

#include <QSqlDatabase>
#include <QString>

#include "data/Db.h"
#include "data/unsure/UnsureKeeper.h"

namespace Db {

using namespace unsure;

// The door's steps, in the one order every repeatable write takes.
class RepeatDoor {
public:
    static Repeated run(const QSqlDatabase& db, UnsureWrite& hold, Written& what, const RepeatWork& work,
                        QString* error, const RepeatLock& first)
    {
        // Part of another write, which asked and keyed: its work alone.
        if (inTransaction(db)) {
            Transaction tx(db);
            if (!tx.ok())
                return fail(error, tx.error());
            // A false from the lock or the work gives Stopped, not Failed, and the transaction is
            // not committed.
            if ((first && !first(error)) || !work(what, error))
                return Repeated::Stopped;
            return tx.commit(error) ? Repeated::Stored : Repeated::Failed;
        }
        // Only Write goes on to open a transaction. Same, Differs and Unknown return at once, with
        // no work done.
        switch (hold.before(db, what, error)) {
        case UnsureWrite::Before::Same:
            return Repeated::Same;
        case UnsureWrite::Before::Differs:
            return Repeated::Differs;
        case UnsureWrite::Before::Unknown:
            return Repeated::Unknown;
        case UnsureWrite::Before::Write:
            break;
        }
        Transaction tx(db);
        if (!tx.ok())
            return fail(error, tx.error());
        if (first && !first(error))
            return Repeated::Stopped;
        // A signing failure is Refused when the hold reports spoke(), otherwise Failed.
        if (!hold.sign(db, tx, what, error))
            return hold.spoke() ? Repeated::Refused : Repeated::Failed;
        if (!work(what, error))
            return Repeated::Stopped;
        // From here the work may be stored: its key stays with it.
        hold.m_work = what;
        // These are set before the commit, so failed() below has the work and knows it was sent.
        hold.m_sent = true;
        if (tx.commit(error)) {
            hold.done();
            return Repeated::Stored;
        }
        // The commit reported failure, so the hold asks the database. Stored counts as success,
        // Unknown passes up, and NotStored falls through to Failed.
        switch (hold.failed(db, tx, what, error)) {
        case UnsureWrite::Outcome::Stored:
            hold.done();
            return Repeated::Stored;
        case UnsureWrite::Outcome::Unknown:
            return Repeated::Unknown;
        case UnsureWrite::Outcome::NotStored:
            break;
        }
        return Repeated::Failed;
    }

private:
    static Repeated fail(QString* error, const QString& why)
    {
        put(error, why);
        return Repeated::Failed;
    }
};

Repeated repeatWrite(const QSqlDatabase& db, UnsureWrite& hold, Written what, const RepeatWork& work, QString* error,
                     const RepeatLock& first)
{
    return RepeatDoor::run(db, hold, what, work, error, first);
}

}  // namespace Db
