#include "data/UnsureWrite.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include "data/Db.h"
#include "data/KeptWritesJson.h"
#include "data/ProgramLog.h"
#include "data/RowCounts.h"
#include "data/UnsureTexts.h"
#include "runtime/ErrorDetail.h"

namespace Db {

namespace {
// The reason of the failed commit or look-up, kept as the message's detail.
QString told(const QString& message, const QString& reason)
{
    const Told why = splitDetail(reason);
    QStringList detail;
    for (const QString& part : {why.text, why.detail})
        if (!part.trimmed().isEmpty())
            detail << part;
    return withDetail(message, detail.join(QLatin1Char('\n')));
}

void put(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A write kept while its outcome is not known, or found stored and not yet
// taken up by the Save that repeats it.
struct Kept : KeptRecord {
    // Missing: the server answered "committed" and the write's rows are not
    // in the register (a restored copy answers for another transaction).
    enum class State { Unknown, Stored, Missing };
    quint64 id = 0;
    UnsureWrite::Hold hold;
    State state = State::Unknown;
    QString why;  // why it cannot be told, as last asked
    bool restored = false;  // kept by a run before this one: told once by tellKept
    bool named = false;  // named by Exit
};

struct Keeper {
    QList<Kept> kept;
    quint64 lastId = 0;
    std::function<void(const QByteArray&)> saver;
    QByteArray saved;  // what the saver was last given
    QHash<QString, QStringList> found;  // rowsFound(), by record
};

// The window's thread alone writes, as every Save runs there.
Keeper& keeper();
// Hands the kept writes to the saver when the scope that may change them ends.
struct SavedAtEnd {
    SavedAtEnd() = default;
    SavedAtEnd(const SavedAtEnd&) = delete;
    SavedAtEnd& operator=(const SavedAtEnd&) = delete;
    ~SavedAtEnd();
};

Keeper& keeper()
{
    static Keeper k;
    return k;
}

Kept* findKept(quint64 id)
{
    for (Kept& k : keeper().kept)
        if (k.id == id)
            return &k;
    return nullptr;
}

void drop(quint64 id)
{
    QList<Kept>& kept = keeper().kept;
    for (qsizetype i = 0; i < kept.size(); ++i)
        if (kept.at(i).id == id) {
            kept.removeAt(i);
            return;
        }
}

QString nameOf(const Kept& k)
{
    return QStringLiteral("%1 (transaction %2)")
        .arg(k.what.described.isEmpty() ? QStringLiteral("A write") : k.what.described)
        .arg(k.commit.transaction);
}

void log(const QString& text) { ProgramLog::write(QStringLiteral("Database"), text); }

// The rows a write of many rows stored (or may have), once it is taken up.
void remember(const QString& record, const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QStringList)
        return;
    QStringList& rows = keeper().found[record];
    for (const QString& row : stored.toStringList())
        if (!rows.contains(row))
            rows << row;
}

// Hands the writes still unknown to the saver when they changed: the next
// start settles them. Writes found stored are this run's to take up.
void save()
{
    Keeper& kp = keeper();
    QList<KeptRecord> unknown;
    for (const Kept& k : std::as_const(kp.kept))
        if (k.state == Kept::State::Unknown && k.commit.transaction != 0)
            unknown << k;
    const QByteArray bytes = keptJson(unknown);
    if (bytes == kp.saved || !kp.saver)
        return;
    kp.saver(bytes);
    kp.saved = bytes;
}

// The write's rows in the register, asked inside the transaction that asked
// its outcome: its key and values.
std::optional<bool> rowsThere(const QSqlDatabase& db, const Kept& k, QString* why)
{
    if (k.what.proof.isEmpty())
        return true;
    const std::optional<RowCount> proof = rowCountNamed(k.what.proof);
    QVariantList params;
    if (proof->keyed)
        params << k.stored;
    params += k.what.proofValues;
    QString failed;
    const QVariant n = scalar(db, proof->statement, params, QVariant(), &failed);
    if (!failed.isEmpty()) {
        *why = failed;
        return std::nullopt;
    }
    return proof->gone ? n.toLongLong() == 0 : n.toLongLong() > 0;
}

// Asks the server whether the kept write was stored, in a transaction of
// its own that ends unwritten, holding the lock the write held. Once its
// transaction is no longer in progress the write's rows decide: there,
// Committed; absent, Committed with missing set (an id the server no longer
// tells of, as after a restore, is decided alike). A count that fails on the
// write's own values while the server answers leaves it Lost.
CommitOutcome ask(const QSqlDatabase& db, const Kept& k, QString* why, bool* missing)
{
    *missing = false;
    bool countFailed = false;
    CommitOutcome o = CommitOutcome::Unknown;
    {
        Transaction tx(db, k.hold ? Transaction::Mode::Write : Transaction::Mode::ReadOnly);
        if (!tx.ok()) {
            *why = tx.error();
            return CommitOutcome::Unknown;
        }
        if (k.hold && !k.hold(db, why))
            return CommitOutcome::Unknown;
        if (!k.what.proof.isEmpty() && !rowCountNamed(k.what.proof)) {
            // A kept file naming a count the program does not have: nothing
            // can confirm the rows, and nothing of the file is ever run.
            *why = QStringLiteral("its rows cannot be looked for");
            return CommitOutcome::Lost;
        }
        o = commitOutcome(db, k.commit, why);
        const bool ended = o == CommitOutcome::Committed || o == CommitOutcome::Lost;
        if (!ended || k.what.proof.isEmpty())
            return o;
        QString failed;
        const std::optional<bool> there = rowsThere(db, k, &failed);
        if (there) {
            why->clear();
            *missing = !*there;
            return CommitOutcome::Committed;
        }
        *why = failed;
        countFailed = true;
    }
    // The transaction the count failed in is over: a server that answers a
    // plain statement refused the count for this write's values alone.
    QString down;
    scalar(db, QStringLiteral("SELECT 1"), {}, QVariant(), &down);
    return countFailed && down.isEmpty() ? CommitOutcome::Lost : CommitOutcome::Unknown;
}

// Records what the server answered of the kept write; false when it is
// no longer kept (not stored, or never to be told).
bool settled(quint64 id, CommitOutcome o, const QString& why, bool missing = false)
{
    Kept* k = findKept(id);
    if (!k)
        return false;
    switch (o) {
    case CommitOutcome::Committed:
        if (missing) {
            log(nameOf(*k) + QStringLiteral(", whose commit went unanswered, was answered committed, and its rows are "
                                           "not in the register: not stored."));
            k->state = Kept::State::Missing;
            return true;
        }
        k->state = Kept::State::Stored;
        log(nameOf(*k) + QStringLiteral(", whose commit went unanswered, was found stored."));
        return true;
    case CommitOutcome::RolledBack:
        log(nameOf(*k) + QStringLiteral(", whose commit went unanswered, was found not stored."));
        drop(id);
        return false;
    case CommitOutcome::Elsewhere:
    case CommitOutcome::Lost:
        log(nameOf(*k) + QStringLiteral(", whose commit went unanswered, may be in the register: the server can no "
                                       "longer tell (%1). Look for it there.")
                            .arg(why));
        k->state = Kept::State::Unknown;
        k->why = why;
        k->commit.transaction = 0;  // never asked again
        return true;
    case CommitOutcome::Unknown:
        k->why = why;
        return true;
    }
    return true;
}

SavedAtEnd::~SavedAtEnd() { save(); }

bool askable(const Kept& k) { return k.state == Kept::State::Unknown && k.commit.transaction != 0; }

// The server the desk is on ("" when it cannot be read now).
QString here(const QSqlDatabase& db)
{
    QString unread;
    const QString server = serverIdentity(db, &unread);
    return unread.isEmpty() ? server : QString();
}
}  // namespace

void settleKept(const QSqlDatabase& db)
{
    QList<quint64> ids;
    for (const Kept& k : std::as_const(keeper().kept))
        if (askable(k))
            ids << k.id;
    if (ids.isEmpty())
        return;
    const QString server = here(db);
    for (quint64 id : std::as_const(ids)) {
        const Kept* k = findKept(id);
        if (!k)
            continue;
        // Another server's write waits for its own, unasked here.
        if (!server.isEmpty() && k->commit.server != server)
            continue;
        QString why;
        bool missing = false;
        const CommitOutcome o = ask(db, *k, &why, &missing);
        settled(id, o, why, missing);
        // A server that cannot answer one cannot answer the others now.
        if (o == CommitOutcome::Unknown)
            break;
    }
    save();
}

void forgetKept()
{
    keeper().kept.clear();
    keeper().saved.clear();
    keeper().found.clear();
}

QStringList rowsFound(const QString& record) { return keeper().found.value(record); }

int keptUnknown()
{
    int n = 0;
    for (const Kept& k : std::as_const(keeper().kept))
        n += k.state == Kept::State::Unknown;
    return n;
}

void setKeptSaver(std::function<void(const QByteArray&)> saver) { keeper().saver = std::move(saver); }

int restoreKept(const QByteArray& saved)
{
    Keeper& kp = keeper();
    int n = 0;
    for (const KeptRecord& record : keptFromJson(saved)) {
        Kept k;
        static_cast<KeptRecord&>(k) = record;
        // The same write kept already (restored twice) is one.
        bool known = false;
        for (const Kept& other : std::as_const(kp.kept))
            known = known || (other.commit.transaction == k.commit.transaction && other.commit.server == k.commit.server);
        if (known)
            continue;
        k.id = ++kp.lastId;
        k.restored = true;
        kp.kept.append(k);
        log(nameOf(k) + QStringLiteral(", kept by an earlier run, may have been stored."));
        ++n;
    }
    kp.saved = saved;
    return n;
}

QStringList tellKept(const QSqlDatabase& db)
{
    const SavedAtEnd savedAtEnd;
    QList<QPair<quint64, QString>> restored;
    for (const Kept& k : std::as_const(keeper().kept))
        if (k.restored)
            restored << qMakePair(k.id, k.what.described.isEmpty() ? QStringLiteral("A write") : k.what.described);
    if (restored.isEmpty())
        return {};
    settleKept(db);
    const QString server = here(db);
    QStringList told;
    for (const auto& [id, what] : std::as_const(restored)) {
        Kept* k = findKept(id);
        // Gone: the server answered that it did not make it.
        if (!k || k->state == Kept::State::Missing) {
            told << foundNotStoredText(what);
            drop(id);
            continue;
        }
        if (k->state == Kept::State::Stored) {
            told << foundStoredText(what);
            k->restored = false;  // kept for the Save that repeats it
        } else if (k->commit.transaction == 0 || (!server.isEmpty() && k->commit.server != server)) {
            // Never to be told here (another server cannot tell it either).
            told << foundLostText(what);
            drop(id);
        }
    }
    return told;
}

QString exitUnknownText()
{
    QStringList names;
    for (const Kept& k : std::as_const(keeper().kept))
        if (k.state == Kept::State::Unknown)
            names << (k.what.described.isEmpty() ? QStringLiteral("A write") : k.what.described);
    return exitText(names);
}

void namedAtExit()
{
    for (Kept& k : keeper().kept)
        k.named = k.named || k.state == Kept::State::Unknown;
}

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

QString UnsureWrite::record() const
{
    const Kept* k = m_id ? findKept(m_id) : nullptr;
    return k ? k->what.record : QString();
}

void UnsureWrite::keep(const UnsureCommit& commit)
{
    const SavedAtEnd savedAtEnd;
    if (Kept* k = m_id ? findKept(m_id) : nullptr)
        k->commit = commit;
}

UnsureWrite::Before UnsureWrite::before(const QSqlDatabase& db, const Written& what, QString* error)
{
    const SavedAtEnd savedAtEnd;
    m_spoke = false;
    stored = QVariant();
    answered.clear();
    answeredRecord.clear();
    lost = false;
    // A write inside another is part of it, which asked already; the kept
    // writes are asked in transactions of their own.
    if (inTransaction(db))
        return Before::Write;
    settleKept(db);
    if (keeper().kept.isEmpty())
        return Before::Write;
    const QString server = here(db);
    const auto ours = [&](const Kept& k) { return server.isEmpty() || k.commit.server == server; };
    Kept* k = m_id ? findKept(m_id) : nullptr;
    // Another record's Save is never answered by the window's last write;
    // a write of another database is no write of this one's records (one
    // whose server cannot be told now may be).
    if (!k || k->what.record != what.record) {
        k = nullptr;
        for (Kept& other : keeper().kept)
            if (other.what.record == what.record && other.what.values == what.values) {
                k = &other;
                break;
            }
    }
    // A key only offered: the same entry with the same values, kept under
    // the key its Save had, is this work entered again.
    if (!k && what.offered && !what.entry.isEmpty())
        for (Kept& other : keeper().kept)
            if (other.what.entry == what.entry && other.what.values == what.values && ours(other) &&
                other.state != Kept::State::Missing) {
                k = &other;
                break;
            }
    m_id = 0;
    if (!k) {
        // This Save writes the record anew: a write of it found stored, or
        // found missing, earlier answers no later Save.
        QList<Kept>& kept = keeper().kept;
        kept.removeIf([&](const Kept& other) {
            return other.state != Kept::State::Unknown && other.what.record == what.record;
        });
        return Before::Write;
    }
    m_spoke = true;
    if (k->state == Kept::State::Missing) {
        // Answered "committed" without its rows: told, and the next Save stores.
        put(error, rowsMissingText(button));
        drop(k->id);
        return Before::Unknown;
    }
    if (k->state == Kept::State::Unknown) {
        if (k->commit.transaction == 0 || !ours(*k)) {
            // Never to be told (another server cannot tell it either): the
            // user looks, once; the next Save asks where the register
            // holds what it would store again.
            put(error, told(lostText(button), k->why));
            stored = k->stored;
            lost = true;
            remember(k->what.record, k->stored);
            drop(k->id);
            return Before::Unknown;
        }
        m_id = k->id;
        put(error, told(unknownText(button), k->why));
        return Before::Unknown;
    }
    stored = k->stored;
    answered = k->what.described;
    answeredRecord = k->what.record;
    const bool same = k->what.values == what.values;
    remember(k->what.record, k->stored);
    drop(k->id);
    if (same) {
        m_spoke = false;
        return Before::Same;
    }
    put(error, storedBeforeText(answered));
    return Before::Differs;
}

UnsureWrite::Outcome UnsureWrite::failed(const QSqlDatabase& db, const Transaction& tx, const Written& what,
                                         QString* error, const Hold& hold)
{
    lost = false;
    const auto unsure = tx.unsure();
    if (!unsure)
        return Outcome::NotStored;
    const SavedAtEnd savedAtEnd;
    Kept kept;
    kept.id = ++keeper().lastId;
    kept.commit = *unsure;
    kept.what = what;
    kept.stored = stored;
    kept.hold = hold;
    keeper().kept.append(kept);
    m_id = kept.id;
    m_spoke = true;
    log(nameOf(kept) + QStringLiteral(" may have been stored: its commit went unanswered."));
    const QString cause = error ? *error : QString();
    QString why = cause;
    bool missing = false;
    // A server that did not answer is asked by the next write, not now.
    const CommitOutcome o = unsure->unanswered ? CommitOutcome::Unknown : ask(db, kept, &why, &missing);
    const bool keptOn = settled(kept.id, o, why, missing);
    if (!keptOn || missing) {
        drop(kept.id);
        m_id = 0;
        put(error, told(notStoredText(button), cause));
        return Outcome::NotStored;
    }
    if (o == CommitOutcome::Committed) {
        drop(kept.id);
        m_id = 0;
        m_spoke = false;
        put(error, QString());
        return Outcome::Stored;
    }
    if (o == CommitOutcome::Lost) {
        drop(kept.id);
        m_id = 0;
        lost = true;
        remember(what.record, stored);
        put(error, told(lostText(button), why));
        return Outcome::Unknown;
    }
    put(error, told(unknownText(button), why));
    return Outcome::Unknown;
}

}  // namespace Db
