/*
 * Turns kept records into an indented JSON array of objects, one per record, and reads such bytes
 * back. The values are written field by field and read back by the same names. On reading, a
 * record is dropped when its transaction reads as 0 or its server is empty after sameServer.
 */
#include "data/KeptWritesJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Db {

QByteArray keptJson(const QList<KeptRecord>& records)
{
    QJsonArray out;
    for (const KeptRecord& k : records)
        out.append(QJsonObject{{QStringLiteral("transaction"), QString::number(k.commit.transaction)},
                               {QStringLiteral("server"), k.commit.server},
                               {QStringLiteral("record"), k.what.record},
                               {QStringLiteral("values"), QJsonArray::fromStringList(k.what.values)},
                               {QStringLiteral("described"), k.what.described},
                               {QStringLiteral("entry"), k.what.entry},
                               {QStringLiteral("proof"), k.what.proof},
                               {QStringLiteral("proofValues"), QJsonArray::fromVariantList(k.what.proofValues)},
                               {QStringLiteral("stored"), QJsonValue::fromVariant(k.stored)}});
    // No records give empty bytes rather than "[]", so an empty file stands for none.
    return out.isEmpty() ? QByteArray() : QJsonDocument(out).toJson(QJsonDocument::Indented);
}

QList<KeptRecord> keptFromJson(const QByteArray& bytes)
{
    QList<KeptRecord> out;
    // Bytes that do not parse, or whose top is not an array, give an empty array and so no
    // records. An entry that is not an object reads as an empty object and is dropped by the check
    // below.
    const QJsonArray all = QJsonDocument::fromJson(bytes).array();
    for (const QJsonValue& v : all) {
        const QJsonObject o = v.toObject();
        KeptRecord k;
        // Kept as decimal text, so a 64-bit number keeps every digit where a JSON number (a
        // double) would round above 2^53. Missing or non-numeric text reads as 0, and the record
        // is dropped.
        k.commit.transaction = o.value(QStringLiteral("transaction")).toString().toLongLong();
        k.commit.server = sameServer(o.value(QStringLiteral("server")).toString());
        k.what.record = o.value(QStringLiteral("record")).toString();
        for (const QJsonValue& value : o.value(QStringLiteral("values")).toArray())
            k.what.values << value.toString();
        k.what.described = o.value(QStringLiteral("described")).toString();
        k.what.entry = o.value(QStringLiteral("entry")).toString();
        k.what.proof = o.value(QStringLiteral("proof")).toString();
        k.what.proofValues = o.value(QStringLiteral("proofValues")).toArray().toVariantList();
        // Through JSON the variant comes back as its JSON type: an int 5 stored returns as the
        // double 5.0.
        k.stored = o.value(QStringLiteral("stored")).toVariant();
        if (k.commit.transaction == 0 || k.commit.server.isEmpty())
            continue;
        out << k;
    }
    return out;
}

}  // namespace Db
