#include "data/unsure/KeptWritesJson.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace Db {

QByteArray keptJson(const QList<KeptRecord>& records)
{
    QJsonArray out;
    for (const KeptRecord& k : records)
        out.append(QJsonObject{{QStringLiteral("key"), k.commit.key},
                               {QStringLiteral("database"), k.commit.database},
                               {QStringLiteral("made"), k.commit.made.toString(Qt::ISODate)},
                               {QStringLiteral("record"), k.what.record},
                               {QStringLiteral("values"), QJsonArray::fromStringList(k.what.values)},
                               {QStringLiteral("described"), k.what.described},
                               {QStringLiteral("entry"), k.what.entry},
                               {QStringLiteral("stored"), QJsonValue::fromVariant(k.stored)}});
    return out.isEmpty() ? QByteArray() : QJsonDocument(out).toJson(QJsonDocument::Indented);
}

KeptRead keptFromJson(const QByteArray& bytes)
{
    KeptRead out;
    if (bytes.trimmed().isEmpty())
        return out;
    QJsonParseError parsed;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parsed);
    if (parsed.error != QJsonParseError::NoError || !doc.isArray()) {
        out.unreadable = parsed.error != QJsonParseError::NoError
                             ? QStringLiteral("%1 at byte %2").arg(parsed.errorString()).arg(parsed.offset)
                             : QStringLiteral("it holds no list of writes");
        return out;
    }
    static const QRegularExpression keyShape(QStringLiteral("^[0-9a-f]{32}$"));
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        KeptRecord k;
        k.commit.key = o.value(QStringLiteral("key")).toString();
        k.commit.database = o.value(QStringLiteral("database")).toString();
        // Undated (an earlier version's): its age is not known.
        k.commit.made = QDate::fromString(o.value(QStringLiteral("made")).toString(), Qt::ISODate);
        k.what.record = o.value(QStringLiteral("record")).toString();
        for (const QJsonValue& value : o.value(QStringLiteral("values")).toArray())
            k.what.values << value.toString();
        k.what.described = o.value(QStringLiteral("described")).toString();
        k.what.entry = o.value(QStringLiteral("entry")).toString();
        const QJsonValue stored = o.value(QStringLiteral("stored"));
        // A batch's rows come back as a list of texts, as they were kept.
        k.stored = stored.isArray() ? QVariant(stored.toVariant().toStringList()) : stored.toVariant();
        if (!keyShape.match(k.commit.key).hasMatch()) {
            out.keyless << (k.what.described.isEmpty() ? QStringLiteral("A write") : k.what.described);
            continue;
        }
        out.records << k;
    }
    return out;
}

}  // namespace Db
