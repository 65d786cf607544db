#include "data/unsure/WriteKey.h"

#include <QCryptographicHash>
#include <QDate>
#include <QRandomGenerator>

#include "data/Db.h"
#include "data/DbHealth.h"
#include "data/SchemaCatalogue.h"

namespace Db {

namespace {
// Asked in the statement itself, so that a key met in another write's
// transaction is waited for rather than failing this one. Dated by the
// server's own day (the desk's clock may be anything); on SQLite, where the
// desk is the server, by the desk's.
const QString kStoreServer = QStringLiteral(
    "INSERT INTO tblWriteKey (wkey, made) VALUES (?, CURRENT_DATE) ON CONFLICT (wkey) DO NOTHING RETURNING made");
const QString kStoreDesk = QStringLiteral(
    "INSERT INTO tblWriteKey (wkey, made) VALUES (?, ?) ON CONFLICT (wkey) DO NOTHING RETURNING made");

bool onServer(const QSqlDatabase& db) { return Schema::engineOf(db) == Schema::Engine::PostgreSQL; }
}  // namespace

QString namedWriteKey(const QStringList& work)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Each part with its length: no two lists give the same bytes.
    for (const QString& part : work) {
        const QByteArray bytes = part.toUtf8();
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    }
    return QString::fromLatin1(hash.result().left(16).toHex());
}

QString newWriteKey()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString key;
    for (quint32 w : words)
        key += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    return key;
}

bool storeWriteKey(const QSqlDatabase& db, const QString& key, bool* refused, QString* error, QDate* made)
{
    *refused = false;
    QString why;
    const QVariant stored = onServer(db) ? scalar(db, kStoreServer, {key}, QVariant(), &why)
                                         : scalar(db, kStoreDesk, {key, QDate::currentDate()}, QVariant(), &why);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    *refused = stored.isNull();
    if (made)
        *made = stored.toDate();
    return !*refused;
}

KeyAnswer askWriteKey(const QSqlDatabase& db, const QString& key, QString* why, const std::optional<QDate>& made)
{
    Transaction tx(db);
    if (!tx.ok()) {
        *why = tx.error();
        return KeyAnswer::Unknown;
    }
    // A commit of the key still on its way holds it: waited for a while,
    // then told as not known yet.
    if (onServer(db) &&
        !exec(db, QStringLiteral("SELECT set_config('lock_timeout', ?, true)"), {QString::number(kAnswerGraceMs)},
              why))
        return KeyAnswer::Unknown;
    bool refused = false;
    QDate today;
    if (!storeWriteKey(db, key, &refused, why, &today) && !refused)
        return KeyAnswer::Unknown;
    why->clear();
    if (refused)
        return KeyAnswer::Stored;
    // Not there: never stored, or stored so long ago that its key is gone.
    const bool young = !made || (made->isValid() && made->daysTo(today) < kWriteKeyDays);
    return young ? KeyAnswer::NotStored : KeyAnswer::Forgotten;
}

bool purgeWriteKeys(const QSqlDatabase& db, const QStringList& kept, QString* error, bool* skipped)
{
    if (skipped)
        *skipped = false;
    // A login that may not remove keys leaves them to one that may, asking
    // nothing the server would refuse.
    if (onServer(db)) {
        QString why;
        const QVariant may = scalar(db, QStringLiteral("SELECT has_table_privilege(CAST(to_regclass(?) AS oid), "
                                                       "'DELETE')"),
                                    {QStringLiteral("tblWriteKey")}, QVariant(), &why);
        if (!why.isEmpty()) {
            if (error)
                *error = why;
            return false;
        }
        if (!may.toBool()) {
            if (skipped)
                *skipped = true;
            return true;
        }
    }
    QString sql = onServer(db) ? QStringLiteral("DELETE FROM tblWriteKey WHERE made < CURRENT_DATE - CAST(? AS integer)")
                               : QStringLiteral("DELETE FROM tblWriteKey WHERE made < ?");
    QVariantList params{onServer(db) ? QVariant(kWriteKeyDays) : QVariant(QDate::currentDate().addDays(-kWriteKeyDays))};
    if (!kept.isEmpty()) {
        QStringList marks;
        for (const QString& key : kept) {
            marks << QStringLiteral("?");
            params << key;
        }
        sql += QStringLiteral(" AND wkey NOT IN (%1)").arg(marks.join(QStringLiteral(", ")));
    }
    Transaction tx(db);
    return tx.ok() && exec(db, sql, params, error) && tx.commit(error);
}

}  // namespace Db
