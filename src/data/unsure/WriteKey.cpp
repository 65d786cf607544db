#include "data/unsure/WriteKey.h"

#include <QDate>
#include <QRandomGenerator>

#include "data/Db.h"
#include "data/DbHealth.h"
#include "data/SchemaCatalogue.h"

namespace Db {

namespace {
// Asked in the statement itself, so that a key met in another write's
// transaction is waited for rather than failing this one.
const QString kStore = QStringLiteral(
    "INSERT INTO tblWriteKey (wkey, made) VALUES (?, ?) ON CONFLICT (wkey) DO NOTHING RETURNING wkey");
constexpr int kKeptDays = 30;
}  // namespace

QString newWriteKey()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString key;
    for (quint32 w : words)
        key += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    return key;
}

bool storeWriteKey(const QSqlDatabase& db, const QString& key, bool* refused, QString* error)
{
    *refused = false;
    QString why;
    const QVariant stored = scalar(db, kStore, {key, QDate::currentDate()}, QVariant(), &why);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    *refused = stored.isNull();
    return !*refused;
}

KeyAnswer askWriteKey(const QSqlDatabase& db, const QString& key, QString* why)
{
    Transaction tx(db);
    if (!tx.ok()) {
        *why = tx.error();
        return KeyAnswer::Unknown;
    }
    // A commit of the key still on its way holds it: waited for a while,
    // then told as not known yet.
    if (Schema::engineOf(db) == Schema::Engine::PostgreSQL &&
        !exec(db, QStringLiteral("SELECT set_config('lock_timeout', ?, true)"), {QString::number(kAnswerGraceMs)},
              why))
        return KeyAnswer::Unknown;
    bool refused = false;
    if (!storeWriteKey(db, key, &refused, why) && !refused)
        return KeyAnswer::Unknown;
    why->clear();
    return refused ? KeyAnswer::Stored : KeyAnswer::NotStored;
}

bool purgeWriteKeys(const QSqlDatabase& db, const QStringList& kept, QString* error)
{
    QString sql = QStringLiteral("DELETE FROM tblWriteKey WHERE made < ?");
    QVariantList params{QDate::currentDate().addDays(-kKeptDays)};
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
