#include "reportguard/ReadingExchange.h"

#include <QDataStream>
#include <QIODevice>
#include <QSqlField>

namespace Reports {

namespace {

constexpr quint32 kRequestMark = 0x51525231;  // "QRR1"
constexpr quint32 kAnswerMark = 0x51524131;   // "QRA1"

QDataStream& operator<<(QDataStream& out, const QueryLimits& l)
{
    return out << qint32(l.rows) << qint32(l.milliseconds) << qint64(l.bytes) << qint64(l.addressSpaceMb);
}

QDataStream& operator>>(QDataStream& in, QueryLimits& l)
{
    qint32 rows = 0, ms = 0;
    in >> rows >> ms >> l.bytes >> l.addressSpaceMb;
    l.rows = rows;
    l.milliseconds = ms;
    return in;
}

QDataStream& operator<<(QDataStream& out, const Refusal& r)
{
    return out << qint32(r.reason) << r.value << r.detail;
}

QDataStream& operator>>(QDataStream& in, Refusal& r)
{
    qint32 reason = 0;
    in >> reason >> r.value >> r.detail;
    r.reason = Reason(reason);
    return in;
}

}  // namespace

QByteArray encodeRequest(const ReadingRequest& r)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kRequestMark << r.driver << r.database << r.host << r.user << r.password << r.options << qint32(r.port)
        << qint32(r.companyKey) << r.limits << r.sql << r.params;
    return bytes;
}

bool decodeRequest(const QByteArray& bytes, ReadingRequest* r)
{
    QDataStream in(bytes);
    quint32 mark = 0;
    qint32 port = 0, company = 0;
    in >> mark;
    if (mark != kRequestMark)
        return false;
    in >> r->driver >> r->database >> r->host >> r->user >> r->password >> r->options >> port >> company >>
        r->limits >> r->sql >> r->params;
    r->port = port;
    r->companyKey = company;
    return in.status() == QDataStream::Ok;
}

// The rows as a header of the columns (name, type, length, precision: a
// report prints a number of fixed scale with its decimals) and the values
// row after row; every row of a reading has the same columns.
QByteArray encodeAnswer(const ReadingAnswer& a)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kAnswerMark << qint32(a.kind) << a.refusal << a.detail;
    const QSqlRecord shape = a.rows.isEmpty() ? QSqlRecord() : a.rows.first();
    out << qint32(shape.count());
    for (int c = 0; c < shape.count(); ++c) {
        const QSqlField f = shape.field(c);
        out << f.name() << qint32(f.metaType().id()) << qint32(f.length()) << qint32(f.precision());
    }
    out << qint32(a.rows.size());
    for (const QSqlRecord& row : a.rows)
        for (int c = 0; c < shape.count(); ++c)
            out << row.value(c);
    return bytes;
}

bool decodeAnswer(const QByteArray& bytes, ReadingAnswer* a)
{
    QDataStream in(bytes);
    quint32 mark = 0;
    qint32 kind = 0, columns = 0, count = 0;
    in >> mark;
    if (mark != kAnswerMark)
        return false;
    in >> kind >> a->refusal >> a->detail >> columns;
    if (in.status() != QDataStream::Ok || columns < 0 || columns > kMaxColumns)
        return false;
    a->kind = ReadingAnswer::Kind(kind);
    QSqlRecord shape;
    for (int c = 0; c < columns; ++c) {
        QString name;
        qint32 type = 0, length = 0, precision = 0;
        in >> name >> type >> length >> precision;
        QSqlField f(name, QMetaType(type));
        f.setLength(length);
        f.setPrecision(precision);
        shape.append(f);
    }
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0)
        return false;
    a->rows.clear();
    for (qint32 r = 0; r < count && in.status() == QDataStream::Ok; ++r) {
        QSqlRecord row = shape;
        for (int c = 0; c < columns; ++c) {
            QVariant v;
            in >> v;
            row.setValue(c, v);
        }
        a->rows.append(row);
    }
    return in.status() == QDataStream::Ok;
}

qint64 answerBound(const QueryLimits& l)
{
    // A value's type, null mark and length take at most 9 bytes more than
    // the reading counts it (an empty text counts nothing); a column's
    // name counts with the values, its type and sizes take 16 bytes.
    return l.bytes + qint64(l.rows) * kMaxColumns * 9 + kMaxColumns * 16 + 64 * 1024;
}

}  // namespace Reports
