#include "data/unsure/UnsureKeeper.h"

#include <QVariant>
#include <utility>

#include "data/DbTransaction.h"
#include "data/ProgramLog.h"
#include "data/unsure/UnsureTexts.h"

namespace Db {

namespace unsure {

namespace {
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
    keeper().kept.removeIf([id](const Kept& k) { return k.id == id; });
}

QString describedOf(const Kept& k)
{
    return k.what.described.isEmpty() ? QStringLiteral("A write") : k.what.described;
}

QString whereOf(const Kept& k) { return seenText(k.what.record); }

QString nameOf(const Kept& k) { return QStringLiteral("%1 (write key %2)").arg(describedOf(k), k.commit.key); }

void log(const QString& text) { ProgramLog::write(QStringLiteral("Database"), text); }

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

bool keptForNextStart(const Kept& k)
{
    return !keeper().saver || keeper().inFile.contains(k.commit.key);
}

QString unknownTold(const Kept& k, const QString& button)
{
    const QString text = unknownText(button);
    return keptForNextStart(k) ? text
                               : text + QLatin1Char(' ') + notKeptText(describedOf(k), keeper().notSaved, whereOf(k));
}

SavedAtEnd::~SavedAtEnd() { save(); }

QString here(const QSqlDatabase& db)
{
    QString unread;
    const QString id = databaseIdentity(db, &unread);
    return unread.isEmpty() ? id : QString();
}

bool ours(const Kept& k, const QString& database)
{
    return database.isEmpty() || k.commit.database.isEmpty() || sameDatabase(k.commit.database, database);
}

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

}  // namespace unsure

using namespace unsure;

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

}  // namespace Db
