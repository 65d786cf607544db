/*
 * Turns the unknown writes and the rows found stored into one indented JSON array, and reads such
 * an array back. A write is an object with its key, database, ISO date, Written fields and stored
 * value. A rows-found entry is told apart by carrying the "rows found" field. keptFromJson sorts
 * each element into records, found rows or keyless descriptions, and gives a reason when the bytes
 * cannot be read as such an array.
 */
#include "data/unsure/KeptWritesJson.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <tuple>

namespace Db {

namespace {
// An entry of rows found stored, told from a kept write by this field.
const QString kFound = QStringLiteral("rows found");
}  // namespace

QByteArray keptJson(const QList<KeptRecord>& records, const QList<KeptFound>& found)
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
                               {QStringLiteral("parts"), QJsonArray::fromStringList(k.what.parts)},
                               {QStringLiteral("stored"), QJsonValue::fromVariant(k.stored)}});
    // In one order whatever the order found: the same rows, the same bytes.
    QList<KeptFound> sorted = found;
    // std::tie compares the database first, then the record, so ("", "z") sorts before ("a", "b").
    std::sort(sorted.begin(), sorted.end(), [](const KeptFound& a, const KeptFound& b) {
        return std::tie(a.database, a.record) < std::tie(b.database, b.record);
    });
    for (const KeptFound& f : std::as_const(sorted))
        out.append(QJsonObject{{QStringLiteral("record"), f.record},
                               {QStringLiteral("database"), f.database},
                               {kFound, QJsonArray::fromStringList(f.rows)}});
    // Nothing to keep gives empty bytes rather than "[]". keptFromJson reads empty bytes back as
    // nothing, and save() compares these bytes with the last saved ones to skip an unchanged file.
    return out.isEmpty() ? QByteArray() : QJsonDocument(out).toJson(QJsonDocument::Indented);
}

KeptRead keptFromJson(const QByteArray& bytes)
{
    KeptRead out;
    // Blank or whitespace-only bytes mean no file yet. They give an empty result with no reason
    // set in unreadable.
    if (bytes.trimmed().isEmpty())
        return out;
    QJsonParseError parsed;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parsed);
    if (parsed.error != QJsonParseError::NoError || !doc.isArray()) {
        // A parse failure reports Qt's message and the byte offset. Valid JSON that is not an
        // array, such as a single object, gets the fixed text instead.
        out.unreadable = parsed.error != QJsonParseError::NoError
                             ? QStringLiteral("%1 at byte %2").arg(parsed.errorString()).arg(parsed.offset)
                             : QStringLiteral("it holds no list of writes");
        return out;
    }
    // The key must be exactly 32 lowercase hexadecimal digits. Uppercase digits or 31 characters
    // fail the match.
    static const QRegularExpression keyShape(QStringLiteral("^[0-9a-f]{32}$"));
    for (const QJsonValue& v : doc.array()) {
        // An element that is not an object reads as an empty object. It then has no key and ends
        // up in keyless as "A write".
        const QJsonObject o = v.toObject();
        if (o.contains(kFound)) {
            // An earlier version kept them without their database.
            KeptFound f{o.value(QStringLiteral("database")).toString(), o.value(QStringLiteral("record")).toString(),
                        {}};
            const QJsonArray rows = o.value(kFound).toArray();
            f.rows.reserve(rows.size());
            for (const QJsonValue& row : rows)
                f.rows << row.toString();
            out.found << f;
            continue;
        }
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
        for (const QJsonValue& part : o.value(QStringLiteral("parts")).toArray())
            k.what.parts << part.toString();
        const QJsonValue stored = o.value(QStringLiteral("stored"));
        // A batch's rows come back as a list of texts, as they were kept.
        k.stored = stored.isArray() ? QVariant(stored.toVariant().toStringList()) : stored.toVariant();
        // The whole record is read before the key is checked, so a keyless write can still be
        // named by its description.
        if (!keyShape.match(k.commit.key).hasMatch()) {
            out.keyless << (k.what.described.isEmpty() ? QStringLiteral("A write") : k.what.described);
            continue;
        }
        out.records << k;
    }
    return out;
}

}  // namespace Db
