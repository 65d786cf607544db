#include "data/unsure/UnsureWrite.h"

#include <QList>
#include <QStringList>
#include <utility>

#include "data/Db.h"
#include "data/unsure/UnsureKeeper.h"
#include "data/unsure/UnsureTexts.h"
#include "data/unsure/WriteKey.h"
#include "runtime/ErrorDetail.h"

namespace Db {

namespace {
// The reason of the failed commit or question, kept as the message's detail.
QString told(const QString& message, const QString& reason)
{
    const Told why = splitDetail(reason);
    QStringList detail;
    for (const QString& part : {why.text, why.detail})
        if (!part.trimmed().isEmpty())
            detail << part;
    return withDetail(message, detail.join(QLatin1Char('\n')));
}
}  // namespace

using namespace unsure;

bool UnsureWrite::pending() const
{
    const Kept* k = m_id ? findKept(m_id) : nullptr;
    return k && k->state == Kept::State::Unknown;
}

bool UnsureWrite::named() const
{
    const Kept* k = m_id ? findKept(m_id) : nullptr;
    return k && k->named;
}

QString UnsureWrite::closedText() const
{
    const Kept* k = m_id ? findKept(m_id) : nullptr;
    return k && !keptForNextStart(*k) ? closedNotKeptText(describedOf(*k), keeper().notSaved, whereOf(*k)) : closedUnknownText();
}

QString UnsureWrite::record() const { return m_sent ? m_work.record : QString(); }

void UnsureWrite::unname()
{
    if (Kept* k = m_id ? findKept(m_id) : nullptr)
        k->orphan = k->state == Kept::State::Unknown;
    m_id = 0;
}

void UnsureWrite::release()
{
    unname();
    done();
}

void UnsureWrite::done()
{
    m_id = 0;
    m_key.clear();
    m_work = Written();
    m_sent = false;
}

UnsureWrite::Before UnsureWrite::before(const QSqlDatabase& db, const Written& what, QString* error)
{
    const SavedAtEnd savedAtEnd;
    m_spoke = false;
    stored = QVariant();
    answered.clear();
    answeredRecord.clear();
    changed = false;
    // Another work than the one in hand: that one is let go, and this one
    // is written under a key of its own.
    const bool other = m_sent && !sameWork(m_work, what);
    if (other && !asksBeside)
        release();
    // Another window's write answers this Save only while its outcome is
    // unknown as the Save begins: one known stored before is told already,
    // and a Save of like values after it is new work.
    QList<quint64> unsure;
    for (const Kept& other : std::as_const(keeper().kept))
        if (other.state == Kept::State::Unknown)
            unsure << other.id;
    settleKept(db);
    // Settled first: only its own write found stored answers the other
    // work; one not stored, or not known yet, is let go as elsewhere.
    if (other && asksBeside && m_id) {
        const Kept* own = findKept(m_id);
        if (!own || own->state != Kept::State::Stored)
            release();
    }
    if (keeper().kept.isEmpty()) {
        m_id = 0;
        return Before::Write;
    }
    const QString database = here(db);
    Kept* k = m_id ? findKept(m_id) : nullptr;
    // A write of another database is no write of this one's records.
    if (k && !ours(*k, database))
        k = nullptr;
    // A write a window before this one left (closed, or an earlier run's):
    // the same work with the same values, or, while it cannot be told, with
    // any (it may be stored).
    // A key only offered: the same entry with the same values (sameWork),
    // kept under the key its Save had, is this work entered again.
    if (!k)
        for (Kept& other : keeper().kept)
            if (other.id != m_id && unsure.contains(other.id) && ours(other, database) &&
                sameWork(other.what, what) &&
                (other.what.values == what.values || other.state == Kept::State::Unknown)) {
                k = &other;
                break;
            }
    if (m_id && (!k || k->id != m_id))
        unname();
    if (!k) {
        // This Save writes the record anew: a write of it found stored
        // earlier answers no later Save.
        keeper().kept.removeIf([&](const Kept& other) {
            return other.state == Kept::State::Stored && other.what.record == what.record;
        });
        return Before::Write;
    }
    // The kept write is the work in hand, under its key.
    m_id = k->id;
    m_key = k->commit.key;
    m_work = k->what;
    m_sent = true;
    m_spoke = true;
    if (k->state == Kept::State::Unknown) {
        // Not known yet: nothing is written, and the next press asks again.
        k->orphan = false;
        put(error, told(unknownTold(*k, button), k->why));
        return Before::Unknown;
    }
    stored = k->stored;
    answered = describedOf(*k);
    answeredRecord = k->what.record;
    // Its own write of another record is never this Save, whatever values.
    const bool same = k->what.values == what.values && !(other && asksBeside);
    drop(k->id);
    m_id = 0;
    if (same) {
        m_spoke = false;
        done();
        return Before::Same;
    }
    // The key stays with the work: a next press of it is refused by it.
    changed = true;
    put(error, storedBeforeText(answered));
    return Before::Differs;
}

bool UnsureWrite::sign(const QSqlDatabase& db, Transaction& tx, const Written& what, QString* error)
{
    m_spoke = false;
    // A work that names its key sends it, whatever this hold sent before.
    if (!what.key.isEmpty())
        m_key = what.key;
    else if (m_key.isEmpty())
        m_key = newWriteKey();
    bool refused = false;
    QString why;
    QDate made;
    if (storeWriteKey(db, m_key, &refused, &why, &made)) {
        tx.setKey(m_key, made);
        return true;
    }
    if (!refused) {
        put(error, why);
        return false;
    }
    // The database holds this work's key: an earlier press stored it, whose
    // answer this desk no longer has. Told as what that press sent.
    const Written& sent = m_sent ? m_work : what;
    const QString described = sent.described.isEmpty() ? QStringLiteral("This") : sent.described;
    if (!what.asks)
        log(described + QStringLiteral(" was refused: its write key %1 is stored already.").arg(m_key));
    m_spoke = true;
    // Another record (a hold that asks keeps its own press's key for it).
    changed = sent.values != what.values || sent.record != what.record;
    answered = described;
    answeredRecord = sent.record;
    put(error, changed ? storedBeforeText(described) : storedOnceText(described));
    return false;
}

UnsureWrite::Outcome UnsureWrite::failed(const QSqlDatabase& db, const Transaction& tx, const Written& what,
                                         QString* error)
{
    const auto unsure = tx.unsure();
    if (!unsure)
        return Outcome::NotStored;
    const SavedAtEnd savedAtEnd;
    Kept kept;
    kept.id = ++keeper().lastId;
    kept.commit = *unsure;
    kept.what = what;
    kept.stored = stored;
    keeper().kept.append(kept);
    // Kept for the next start before the user is told whether it was.
    save();
    m_id = kept.id;
    m_spoke = true;
    log(nameOf(kept) + QStringLiteral(" may have been stored: its commit went unanswered."));
    const QString cause = error ? *error : QString();
    QString why = cause;
    // A server that did not answer is asked by the next write, not now.
    const KeyAnswer answer = unsure->unanswered ? KeyAnswer::Unknown : askWriteKey(db, unsure->key, &why);
    if (answer == KeyAnswer::Unknown) {
        settled(kept.id, answer, why);
        put(error, told(unknownTold(kept, button), why));
        return Outcome::Unknown;
    }
    settled(kept.id, answer, why);
    drop(kept.id);
    m_id = 0;
    if (answer == KeyAnswer::Stored) {
        m_spoke = false;
        put(error, QString());
        return Outcome::Stored;
    }
    put(error, told(notStoredText(button), cause));
    return Outcome::NotStored;
}

}  // namespace Db
