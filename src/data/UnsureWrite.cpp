#include "data/UnsureWrite.h"

#include <QList>
#include <QStringList>

#include "data/Db.h"
#include "data/ProgramLog.h"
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

std::function<QString(const char*, const char*)>& textHook()
{
    static std::function<QString(const char*, const char*)> hook;
    return hook;
}

QString text(const char* key, const char* english)
{
    const QString fromHook = textHook() ? textHook()(key, english) : QString();
    return fromHook.isEmpty() ? QString::fromUtf8(english) : fromHook;
}

void put(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A button's caption as the user reads it.
QString plain(QString button) { return button.remove(QLatin1Char('&')); }

// A write kept while its outcome is not known, or found stored and not yet
// taken up by the Save that repeats it.
struct Kept {
    enum class State { Unknown, Stored };
    quint64 id = 0;
    UnsureCommit commit;
    Written what;
    QVariant stored;
    UnsureWrite::Hold hold;
    State state = State::Unknown;
    QString why;  // why it cannot be told, as last asked
};

struct Keeper {
    QList<Kept> kept;
    quint64 lastId = 0;
};

// The window's thread alone writes, as every Save runs there.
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

QString named(const Kept& k)
{
    return QStringLiteral("%1 (transaction %2)")
        .arg(k.what.described.isEmpty() ? QStringLiteral("A write") : k.what.described)
        .arg(k.commit.transaction);
}

void log(const QString& text) { ProgramLog::write(QStringLiteral("Database"), text); }

// Asks the server whether the kept write was committed, in a transaction
// of its own that ends unwritten, holding the lock the write held.
CommitOutcome ask(const QSqlDatabase& db, const Kept& k, QString* why)
{
    Transaction tx(db, k.hold ? Transaction::Mode::Write : Transaction::Mode::ReadOnly);
    if (!tx.ok()) {
        *why = tx.error();
        return CommitOutcome::Unknown;
    }
    if (k.hold && !k.hold(db, why))
        return CommitOutcome::Unknown;
    return commitOutcome(db, k.commit, why);
}

// Records what the server answered of the kept write; false when it is
// no longer kept (not stored, or never to be told).
bool settled(quint64 id, CommitOutcome o, const QString& why)
{
    Kept* k = findKept(id);
    if (!k)
        return false;
    switch (o) {
    case CommitOutcome::Committed:
        k->state = Kept::State::Stored;
        log(named(*k) + QStringLiteral(", whose commit went unanswered, was found stored."));
        return true;
    case CommitOutcome::RolledBack:
        log(named(*k) + QStringLiteral(", whose commit went unanswered, was found not stored."));
        drop(id);
        return false;
    case CommitOutcome::Lost:
        log(named(*k) + QStringLiteral(", whose commit went unanswered, may be in the register: the server can no "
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

bool askable(const Kept& k) { return k.state == Kept::State::Unknown && k.commit.transaction != 0; }
}  // namespace

QString writtenAmount(double amount)
{
    const QString three = QString::number(amount, 'f', 3);
    return three.endsWith(QLatin1Char('0')) ? three.chopped(1) : three;
}

QString notStoredText(const QString& button)
{
    return text("lblNotStored", "The connection to the database server was lost while it stored this, and the "
                                "server did not store it: press %1 again to store it.")
        .arg(plain(button));
}

QString unknownText(const QString& button)
{
    return text("lblUnsure", "The connection to the database server was lost while it stored this, so it may have "
                             "been stored; the server cannot tell yet, and the next %1 asks it first and never "
                             "stores it twice.")
        .arg(plain(button));
}

QString storedBeforeText(const QString& described)
{
    return text("lblStoredBefore", "%1 was stored before the connection was lost; your changes are not saved.")
        .arg(described);
}

QString lostText(const QString& button)
{
    return text("lblUnsureLost", "The connection to the database server was lost while it stored this, so it may "
                                 "have been stored, and the server can no longer tell: look for it in the register, "
                                 "and press %1 again only if it is not there.")
        .arg(plain(button));
}

QString closedUnknownText()
{
    return text("lblUnsureClosed", "What you last saved in this window may have been stored, which the server could "
                                   "not tell yet: look for it in the register before you enter it again.");
}

void setUnsureTexts(std::function<QString(const char*, const char*)> hook) { textHook() = std::move(hook); }

void settleKept(const QSqlDatabase& db)
{
    QList<quint64> ids;
    for (const Kept& k : std::as_const(keeper().kept))
        if (askable(k))
            ids << k.id;
    for (quint64 id : std::as_const(ids)) {
        const Kept* k = findKept(id);
        if (!k)
            continue;
        QString why;
        const CommitOutcome o = ask(db, *k, &why);
        settled(id, o, why);
        // A server that cannot answer one cannot answer the others now.
        if (o == CommitOutcome::Unknown)
            return;
    }
}

void forgetKept() { keeper().kept.clear(); }

int keptUnknown()
{
    int n = 0;
    for (const Kept& k : std::as_const(keeper().kept))
        n += k.state == Kept::State::Unknown;
    return n;
}

bool UnsureWrite::pending() const
{
    const Kept* k = m_id ? findKept(m_id) : nullptr;
    return k && k->state == Kept::State::Unknown;
}

void UnsureWrite::keep(const UnsureCommit& commit)
{
    if (Kept* k = m_id ? findKept(m_id) : nullptr)
        k->commit = commit;
}

UnsureWrite::Before UnsureWrite::before(const QSqlDatabase& db, const Written& what, QString* error)
{
    m_spoke = false;
    m_what = what;
    stored = QVariant();
    // A write inside another is part of it, which asked already; the kept
    // writes are asked in transactions of their own.
    if (inTransaction(db))
        return Before::Write;
    settleKept(db);
    if (keeper().kept.isEmpty())
        return Before::Write;
    Kept* k = m_id ? findKept(m_id) : nullptr;
    // Another record's Save is never answered by the window's last write;
    // a write of another database is no write of this one's records (one
    // whose server cannot be told now may be).
    QString unread;
    const QString server = serverIdentity(db, &unread);
    if (!k || k->what.record != what.record) {
        k = nullptr;
        for (Kept& other : keeper().kept)
            if (other.what.record == what.record && other.what.values == what.values &&
                (!unread.isEmpty() || other.commit.server == server)) {
                k = &other;
                break;
            }
    }
    m_id = 0;
    if (!k) {
        // This Save writes the record anew: a write of it found stored
        // earlier answers no later Save.
        QList<Kept>& kept = keeper().kept;
        kept.removeIf([&](const Kept& other) {
            return other.state == Kept::State::Stored && other.what.record == what.record;
        });
        return Before::Write;
    }
    m_spoke = true;
    if (k->state == Kept::State::Unknown) {
        if (k->commit.transaction == 0) {
            // Never to be told: the user looks, and may press again.
            put(error, told(lostText(button), k->why));
            drop(k->id);
            return Before::Unknown;
        }
        m_id = k->id;
        put(error, told(unknownText(button), k->why));
        return Before::Unknown;
    }
    stored = k->stored;
    const bool same = k->what.values == what.values;
    const QString described = k->what.described;
    drop(k->id);
    if (same) {
        m_spoke = false;
        return Before::Same;
    }
    put(error, storedBeforeText(described));
    return Before::Differs;
}

UnsureWrite::Outcome UnsureWrite::failed(const QSqlDatabase& db, const Transaction& tx, QString* error,
                                         const Hold& hold)
{
    const auto unsure = tx.unsure();
    if (!unsure)
        return Outcome::NotStored;
    Kept kept;
    kept.id = ++keeper().lastId;
    kept.commit = *unsure;
    kept.what = m_what;
    kept.stored = stored;
    kept.hold = hold;
    keeper().kept.append(kept);
    m_id = kept.id;
    m_spoke = true;
    log(named(kept) + QStringLiteral(" may have been stored: its commit went unanswered."));
    const QString lost = error ? *error : QString();
    QString why = lost;
    // A server that did not answer is asked by the next write, not now.
    const CommitOutcome o = unsure->unanswered ? CommitOutcome::Unknown : ask(db, kept, &why);
    if (!settled(kept.id, o, why)) {
        m_id = 0;
        put(error, told(notStoredText(button), lost));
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
        put(error, told(lostText(button), why));
        return Outcome::Unknown;
    }
    put(error, told(unknownText(button), why));
    return Outcome::Unknown;
}

}  // namespace Db
