#include "data/UnsureWrite.h"

#include <QStringList>

#include "data/Db.h"
#include "ui/ErrorDetail.h"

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
}  // namespace

QString notStoredText()
{
    return text("lblNotStored", "The connection to the database server was lost while it stored this; the server "
                                "did not store it. Save it again.");
}

QString unknownText()
{
    return text("lblUnsure", "The connection to the database server was lost while it stored this, and whether it "
                             "was stored cannot be told until the server answers again. The next Save asks the "
                             "server first and never stores it twice.");
}

void setUnsureTexts(std::function<QString(const char*, const char*)> hook) { textHook() = std::move(hook); }

void UnsureWrite::forget()
{
    m_commit.reset();
    stored = QVariant();
}

UnsureWrite::Outcome UnsureWrite::failed(const QSqlDatabase& db, const Transaction& tx, QString* error,
                                         const Hold& hold)
{
    const auto unsure = tx.unsure();
    if (!unsure)
        return Outcome::NotStored;
    m_commit = unsure;
    const QString lost = error ? *error : QString();
    QString why = lost;
    // A server that did not answer is asked by the next attempt, not now.
    const Outcome o = unsure->unanswered ? Outcome::Unknown : settle(db, &why, hold);
    if (error)
        *error = o == Outcome::Stored ? QString() : told(o == Outcome::NotStored ? notStoredText() : unknownText(),
                                                         o == Outcome::NotStored ? lost : why);
    return o;
}

UnsureWrite::Outcome UnsureWrite::settle(const QSqlDatabase& db, QString* error, const Hold& hold)
{
    if (!m_commit)
        return Outcome::NotStored;
    QString why;
    CommitOutcome o = CommitOutcome::Unknown;
    {
        // Asked in a transaction of its own, which ends unwritten.
        Transaction tx(db, hold ? Transaction::Mode::Write : Transaction::Mode::ReadOnly);
        if (!tx.ok())
            why = tx.error();
        else if (!hold || hold(&why))
            o = commitOutcome(db, *m_commit, &why);
    }
    switch (o) {
    case CommitOutcome::Committed:
        m_commit.reset();
        return Outcome::Stored;
    case CommitOutcome::RolledBack:
        forget();
        return Outcome::NotStored;
    case CommitOutcome::Unknown:
        break;
    }
    if (error)
        *error = told(unknownText(), why);
    return Outcome::Unknown;
}

}  // namespace Db
