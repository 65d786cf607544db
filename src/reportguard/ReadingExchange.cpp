#include "reportguard/ReadingExchange.h"

#include <climits>
#include <cstring>

#include <QDataStream>
#include <QDate>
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
// row after row; every row of a reading has the same columns. A value is its
// own type (SQLite's may differ from its column's), a null mark and its raw
// bytes in the machine's order: both ends are the same program's build on
// the same machine, and streaming each value as a QVariant took longer than
// reading it.
namespace {

constexpr quint8 kNull = 1;

template <typename T>
void put(QByteArray& out, T v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void putValue(QByteArray& out, const QVariant& v)
{
    const int type = v.metaType().id();
    put(out, qint32(type));
    put(out, quint8(v.isNull() ? kNull : 0));
    if (v.isNull())
        return;
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        put(out, v.toLongLong());
        return;
    case QMetaType::Double:
        put(out, v.toDouble());
        return;
    case QMetaType::Bool:
        put(out, quint8(v.toBool()));
        return;
    case QMetaType::QString: {
        const QString text = v.toString();
        put(out, quint32(text.size()));
        out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        put(out, quint32(bytes.size()));
        out.append(bytes);
        return;
    }
    case QMetaType::QDate:
        put(out, v.toDate().toJulianDay());
        return;
    default: {
        // Any other type the drivers give (a time, a moment) in Qt's own form.
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        v.metaType().save(s, v.constData());
        out.append(bytes);
    }
    }
}

// Reads the values of the answer's rows, each within the bytes left.
class ValueReader {
public:
    ValueReader(const char* at, const char* end) : at_(at), end_(end) {}
    bool ok() const { return ok_; }

    template <typename T>
    T take()
    {
        T v{};
        if (end_ - at_ < qptrdiff(sizeof v)) {
            ok_ = false;
            return v;
        }
        std::memcpy(&v, at_, sizeof v);
        at_ += sizeof v;
        return v;
    }

    const char* span(quint32 n)
    {
        if (quint64(end_ - at_) < n) {
            ok_ = false;
            return nullptr;
        }
        const char* from = at_;
        at_ += n;
        return from;
    }

    QVariant value()
    {
        const int type = take<qint32>();
        const bool null = take<quint8>() == kNull;
        if (!ok_)
            return {};
        const QMetaType meta(type);
        if (null)
            return QVariant(meta);
        switch (type) {
        case QMetaType::Int:
            return int(take<qint64>());
        case QMetaType::UInt:
            return uint(take<qint64>());
        case QMetaType::LongLong:
            return take<qint64>();
        case QMetaType::ULongLong:
            return qulonglong(take<qint64>());
        case QMetaType::Double:
            return take<double>();
        case QMetaType::Bool:
            return take<quint8>() != 0;
        case QMetaType::QString: {
            const quint32 n = take<quint32>();
            const char* chars = ok_ && n <= quint32(INT_MAX / 2) ? span(n * 2) : nullptr;
            if (!chars) {
                ok_ = false;
                return {};
            }
            QString text(qsizetype(n), Qt::Uninitialized);
            std::memcpy(text.data(), chars, size_t(n) * 2);
            return text;
        }
        case QMetaType::QByteArray: {
            const quint32 n = take<quint32>();
            const char* bytes = ok_ ? span(n) : nullptr;
            return bytes ? QVariant(QByteArray(bytes, n)) : QVariant();
        }
        case QMetaType::QDate:
            return QDate::fromJulianDay(take<qint64>());
        default: {
            if (!meta.isValid()) {
                ok_ = false;
                return {};
            }
            QVariant v(meta);
            QDataStream s(QByteArray::fromRawData(at_, end_ - at_));
            ok_ = meta.load(s, v.data()) && s.status() == QDataStream::Ok;
            at_ += s.device()->pos();
            return v;
        }
        }
    }

private:
    const char* at_;
    const char* end_;
    bool ok_ = true;
};

}  // namespace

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
            putValue(bytes, row.value(c));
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
    ValueReader values(bytes.constData() + in.device()->pos(), bytes.constData() + bytes.size());
    // A row takes at least a few bytes a value: a count past what the bytes
    // hold is refused before anything is kept for it.
    if (columns > 0 && qint64(count) * columns * 5 > bytes.size())
        return false;
    a->rows.reserve(count);
    for (qint32 r = 0; r < count && values.ok(); ++r) {
        QSqlRecord row = shape;
        for (int c = 0; c < columns; ++c)
            row.setValue(c, values.value());
        a->rows.append(row);
    }
    return values.ok();
}

qint64 answerBound(const QueryLimits& l)
{
    // A value's type, null mark and length take at most 9 bytes more than
    // the reading counts it (an empty text counts nothing); a column's
    // name counts with the values, its type and sizes take 16 bytes.
    return l.bytes + qint64(l.rows) * kMaxColumns * 9 + kMaxColumns * 16 + 64 * 1024;
}

}  // namespace Reports
