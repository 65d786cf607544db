#include "data/unsure/UnsureWrite.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <utility>

#include "data/Db.h"
#include "data/ProgramLog.h"
#include "data/unsure/KeptWritesJson.h"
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

void put(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A write kept while its outcome is not known, or found stored and not yet
// taken up by the Save that repeats it.
struct Kept : KeptRecord {
    enum class State { Unknown, Stored };
    quint64 id = 0;
    State state = State::Unknown;
    QString why;  // why it cannot be told, as last asked
    // No window will ask for it (an earlier run's, or its window closed):
    // its outcome is told through the teller once known.
    bool orphan = false;
    bool named = false;  // named by Exit
};

// The rows of one record found stored on one database, in the order found,
// each once.
struct FoundRows {
    QStringList rows;
    QSet<QString> has;
};

struct Keeper {
    QList<Kept> kept;
    quint64 lastId = 0;
    std::function<bool(const QByteArray&, QString*)> saver;
    std::function<void(const QStringList&)> teller;
    QByteArray saved;  // what the saver last kept
    // The keys of the writes that file holds, and why the last change could
    // not be kept ("" when it was).
    QSet<QString> inFile;
    QString notSaved;
    // rowsFound(): by the database the rows were found on, then by record.
    QHash<QString, QHash<QString, FoundRows>> found;
    QStringList toTell;  // outcomes of orphans, not yet told
};

// The window's thread alone writes, as every Save runs there.
Keeper& keeper()
{
    static Keeper k;
    return k;
}

// Hands the kept writes to the saver when the scope that may change them ends.
struct SavedAtEnd {
    SavedAtEnd() = default;
    SavedAtEnd(const SavedAtEnd&) = delete;
    SavedAtEnd& operator=(const SavedAtEnd&) = delete;
    ~SavedAtEnd();
};

Kept* findKept(quint64 id)
{
    for (Kept& k : keeper().kept)
        if (k.id == id)
            return &k;
    return nullptr;
}

void drop(quint64 id)
{
    keeper().kept.removeIf([id](const Kept& k) { return k.id == id; });
}

QString describedOf(const Kept& k)
{
    return k.what.described.isEmpty() ? QStringLiteral("A write") : k.what.described;
}

QString whereOf(const Kept& k) { return seenText(k.what.record); }

QString nameOf(const Kept& k) { return QStringLiteral("%1 (write key %2)").arg(describedOf(k), k.commit.key); }

void log(const QString& text) { ProgramLog::write(QStringLiteral("Database"), text); }

// The rows of a record found stored that are kept for later runs: the
// newest, far more than any batch a window stores at once.
constexpr int kFoundRows = 5000;

// The rows a write of many rows stored on database, once it is found
// stored. In time linear in the rows, however many a kept file holds.
void remember(const QString& database, const QString& record, const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QStringList && stored.typeId() != QMetaType::QVariantList)
        return;
    FoundRows& found = keeper().found[database][record];
    for (const QString& row : stored.toStringList())
        if (!found.has.contains(row)) {
            found.has.insert(row);
            found.rows << row;
        }
    if (found.rows.size() > kFoundRows) {
        const qsizetype over = found.rows.size() - kFoundRows;
        for (qsizetype i = 0; i < over; ++i)
            found.has.remove(found.rows.at(i));
        found.rows.remove(0, over);
    }
}

// Hands the writes still unknown, and the rows found stored, to the saver
// when they changed: the next start settles the one and asks about the
// other. Writes found stored are this run's to take up.
void save()
{
    Keeper& kp = keeper();
    QList<KeptRecord> unknown;
    QSet<QString> keys;
    for (const Kept& k : std::as_const(kp.kept))
        if (k.state == Kept::State::Unknown) {
            unknown << k;
            keys.insert(k.commit.key);
        }
    QList<KeptFound> found;
    for (auto db = kp.found.cbegin(); db != kp.found.cend(); ++db)
        for (auto record = db->cbegin(); record != db->cend(); ++record)
            found << KeptFound{db.key(), record.key(), record->rows};
    const QByteArray bytes = keptJson(unknown, found);
    if (bytes == kp.saved || !kp.saver)
        return;
    QString why;
    if (!kp.saver(bytes, &why)) {
        // The file holds what it held: a write not in it is this run's alone.
        kp.notSaved = why.isEmpty() ? QStringLiteral("it could not be written") : why;
        return;
    }
    kp.saved = bytes;
    kp.inFile = keys;
    kp.notSaved.clear();
}

// Whether the next start will know of the kept write: the kept file holds
// it (or nothing keeps writes past the program, as in a test).
bool keptForNextStart(const Kept& k)
{
    return !keeper().saver || keeper().inFile.contains(k.commit.key);
}

// What the user is told of a write whose outcome is unknown: asked at the
// next press; and, when the kept file could not take it, that the next
// start will not know of it.
QString unknownTold(const Kept& k, const QString& button)
{
    const QString text = unknownText(button);
    return keptForNextStart(k) ? text
                               : text + QLatin1Char(' ') + notKeptText(describedOf(k), keeper().notSaved, whereOf(k));
}

SavedAtEnd::~SavedAtEnd() { save(); }

// The database the desk is on ("" when it cannot be read now).
QString here(const QSqlDatabase& db)
{
    QString unread;
    const QString id = databaseIdentity(db, &unread);
    return unread.isEmpty() ? id : QString();
}

// A kept write is asked only of the database it was sent to; one whose
// identity cannot be read now is taken for it.
bool ours(const Kept& k, const QString& database)
{
    return database.isEmpty() || k.commit.database.isEmpty() || sameDatabase(k.commit.database, database);
}

// Records the database's answer about the kept write's key; false when it
// is no longer kept (not stored).
bool settled(quint64 id, KeyAnswer answer, const QString& why)
{
    Kept* k = findKept(id);
    if (!k)
        return false;
    switch (answer) {
    case KeyAnswer::Stored:
        log(nameOf(*k) + QStringLiteral(", whose commit went unanswered, was found stored."));
        k->state = Kept::State::Stored;
        remember(k->commit.database, k->what.record, k->stored);
        // Kept for the Save that repeats it; told now where no window asks.
        if (k->orphan)
            keeper().toTell << foundStoredText(describedOf(*k));
        k->orphan = false;
        return true;
    case KeyAnswer::NotStored:
        log(nameOf(*k) + QStringLiteral(", whose commit went unanswered, was found not stored."));
        if (k->orphan)
            keeper().toTell << foundNotStoredText(describedOf(*k));
        drop(id);
        return false;
    case KeyAnswer::Forgotten:
        // Its key is past its days, or an earlier version kept it undated
        // and its age is not known: whatever window waits, no database can
        // tell it now.
        if (k->commit.made.isValid()) {
            log(nameOf(*k) + QStringLiteral(", whose commit went unanswered, was sent too long ago to be asked."));
            keeper().toTell << foundTooOldText(describedOf(*k), whereOf(*k));
        } else {
            log(nameOf(*k) + QStringLiteral(", kept undated by an earlier version, was not found: it may not have "
                                            "been stored."));
            keeper().toTell << foundUndatedText(describedOf(*k), whereOf(*k));
        }
        drop(id);
        return false;
    case KeyAnswer::Unknown:
        k->why = why;
        return true;
    }
    return true;
}

// Gives the outcomes of orphans first known now to the teller, once.
void tellOrphans()
{
    Keeper& kp = keeper();
    if (kp.toTell.isEmpty() || !kp.teller)
        return;
    const QStringList told = kp.toTell;
    kp.toTell.clear();
    kp.teller(told);
}
}  // namespace

void settleKept(const QSqlDatabase& db)
{
    const SavedAtEnd savedAtEnd;
    QList<quint64> ids;
    for (const Kept& k : std::as_const(keeper().kept))
        if (k.state == Kept::State::Unknown)
            ids << k.id;
    if (ids.isEmpty())
        return;
    const QString database = here(db);
    for (quint64 id : std::as_const(ids)) {
        const Kept* k = findKept(id);
        // Another database's write waits for its own, unasked here.
        if (!k || !ours(*k, database))
            continue;
        QString why;
        const KeyAnswer answer = askWriteKey(db, k->commit.key, &why, k->commit.made);
        settled(id, answer, why);
        // A database that cannot answer one cannot answer the others now.
        if (answer == KeyAnswer::Unknown)
            break;
    }
    tellOrphans();
}

void forgetKept()
{
    keeper().kept.clear();
    keeper().saved.clear();
    keeper().inFile.clear();
    keeper().notSaved.clear();
    keeper().found.clear();
    keeper().toTell.clear();
}

QStringList rowsFound(const QSqlDatabase& db, const QString& record)
{
    // Rows found on another database are none of this one's; those whose
    // database could not be read, or an earlier version kept without it,
    // are asked of any.
    const QString database = here(db);
    QStringList rows;
    for (auto it = keeper().found.cbegin(); it != keeper().found.cend(); ++it)
        if (database.isEmpty() || it.key().isEmpty() || sameDatabase(it.key(), database))
            rows += it->value(record).rows;
    return rows;
}

int keptUnknown()
{
    int n = 0;
    for (const Kept& k : std::as_const(keeper().kept))
        n += k.state == Kept::State::Unknown;
    return n;
}

QStringList keptKeys()
{
    QStringList keys;
    for (const Kept& k : std::as_const(keeper().kept))
        keys << k.commit.key;
    return keys;
}

void setKeptSaver(std::function<bool(const QByteArray&, QString*)> saver)
{
    keeper().saver = std::move(saver);
    keeper().inFile.clear();
    keeper().notSaved.clear();
}

void setKeptTeller(std::function<void(const QStringList&)> teller) { keeper().teller = std::move(teller); }

int restoreKept(const QByteArray& saved, const QString& unreadable)
{
    Keeper& kp = keeper();
    const KeptRead read = keptFromJson(saved);
    const QString why = unreadable.isEmpty() ? read.unreadable : unreadable;
    if (!why.isEmpty()) {
        log(QStringLiteral("The writes kept unsure could not be read: %1.").arg(why));
        kp.toTell << keptFileUnreadableText(why);
    }
    for (const QString& what : read.keyless) {
        log(what + QStringLiteral(", kept by an earlier version without a write key, cannot be asked about."));
        kp.toTell << foundLostText(what);
    }
    for (const KeptFound& found : std::as_const(read.found))
        remember(found.database, found.record, QVariant(found.rows));
    QSet<QString> keys;
    for (const Kept& k : std::as_const(kp.kept))
        keys.insert(k.commit.key);
    int n = 0;
    for (const KeptRecord& record : read.records) {
        // The same write kept already (restored twice, or twice in a
        // damaged file) is one.
        if (keys.contains(record.commit.key))
            continue;
        keys.insert(record.commit.key);
        kp.inFile.insert(record.commit.key);
        Kept k;
        static_cast<KeptRecord&>(k) = record;
        k.id = ++kp.lastId;
        k.orphan = true;
        kp.kept.append(k);
        log(nameOf(k) + QStringLiteral(", kept by an earlier run, may have been stored."));
        ++n;
    }
    kp.saved = saved;
    return n;
}

QStringList tellKept(const QSqlDatabase& db)
{
    // What the start tells is given here, not to the teller.
    auto teller = std::exchange(keeper().teller, {});
    settleKept(db);
    keeper().teller = std::move(teller);
    return std::exchange(keeper().toTell, {});
}

QString exitUnknownText()
{
    QStringList names, notKept;
    for (const Kept& k : std::as_const(keeper().kept))
        if (k.state == Kept::State::Unknown)
            keptForNextStart(k) ? names << describedOf(k) : notKept << lookInText(describedOf(k), whereOf(k));
    return exitText(names, notKept, keeper().notSaved);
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
    // Another work than the one in hand: that one is let go, and this one
    // is written under a key of its own.
    if (m_sent && !sameWork(m_work, what))
        release();
    // Another window's write answers this Save only while its outcome is
    // unknown as the Save begins: one known stored before is told already,
    // and a Save of like values after it is new work.
    QList<quint64> unsure;
    for (const Kept& other : std::as_const(keeper().kept))
        if (other.state == Kept::State::Unknown)
            unsure << other.id;
    settleKept(db);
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
    const bool same = k->what.values == what.values;
    drop(k->id);
    m_id = 0;
    if (same) {
        m_spoke = false;
        done();
        return Before::Same;
    }
    // The key stays with the work: a next press of it is refused by it.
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
    log(described + QStringLiteral(" was refused: its write key %1 is stored already.").arg(m_key));
    m_spoke = true;
    put(error, sent.values == what.values ? storedOnceText(described) : storedBeforeText(described));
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

// The door's steps, in the one order every repeatable write takes.
class RepeatDoor {
public:
    static Repeated run(const QSqlDatabase& db, UnsureWrite& hold, Written& what, const RepeatWork& work,
                        QString* error)
    {
        // Part of another write, which asked and keyed: its work alone.
        if (inTransaction(db)) {
            Transaction tx(db);
            if (!tx.ok())
                return fail(error, tx.error());
            if (!work(what, error))
                return Repeated::Stopped;
            return tx.commit(error) ? Repeated::Stored : Repeated::Failed;
        }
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
        if (!hold.sign(db, tx, what, error))
            return hold.spoke() ? Repeated::Refused : Repeated::Failed;
        if (!work(what, error))
            return Repeated::Stopped;
        // From here the work may be stored: its key stays with it.
        hold.m_work = what;
        hold.m_sent = true;
        if (tx.commit(error)) {
            hold.done();
            return Repeated::Stored;
        }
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

Repeated repeatWrite(const QSqlDatabase& db, UnsureWrite& hold, Written what, const RepeatWork& work, QString* error)
{
    return RepeatDoor::run(db, hold, what, work, error);
}

}  // namespace Db
