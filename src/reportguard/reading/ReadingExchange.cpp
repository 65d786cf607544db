#include "reportguard/reading/ReadingExchange.h"

#include <climits>
#include <cstring>
#include <limits>
#include <utility>

#include <QDataStream>
#include <QDate>
#include <QIODevice>
#include <QSqlField>
#include <QVarLengthArray>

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

// Appends raw bytes (QByteArray's own append takes the long way round for a
// few bytes at a time).
void putRaw(QByteArray& out, const void* bytes, qsizetype n)
{
    const qsizetype at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, bytes, size_t(n));
}

template <typename T>
void put(QByteArray& out, T v)
{
    putRaw(out, &v, sizeof v);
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
        putRaw(out, text.utf16(), text.size() * 2);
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
    bool atEnd() const { return at_ == end_; }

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

// The answer: its mark, then parts, each a kind, its length and its bytes:
// the columns once, the rows in parts, and the end, last.
namespace {
constexpr quint8 kColumnsPart = 'C';
constexpr quint8 kRowsPart = 'R';
constexpr quint8 kEndPart = 'E';
constexpr int kPartHead = 1 + 4;

void putHead(QByteArray& out, quint8 kind, quint32 length)
{
    put(out, kind);
    put(out, length);
}

QByteArray streamed(const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    write(out);
    return bytes;
}
}  // namespace

AnswerWriter::AnswerWriter(qint64 bound, std::function<bool(const QByteArray&)> send)
    : bound_(bound), send_(std::move(send))
{
    // Room for a whole part and its last row, kept from part to part.
    part_.reserve(2 * kAnswerPart);
}

QByteArray answerStart()
{
    QByteArray bytes;
    put(bytes, kAnswerMark);
    return bytes;
}

void AnswerWriter::columns(const QSqlRecord& shape)
{
    columns_ = shape.count();
    const QByteArray bytes = streamed([&](QDataStream& out) {
        out << qint32(shape.count());
        for (int c = 0; c < shape.count(); ++c) {
            const QSqlField f = shape.field(c);
            out << f.name() << qint32(f.metaType().id()) << qint32(f.length()) << qint32(f.precision());
        }
    });
    putHead(part_, kColumnsPart, quint32(bytes.size()));
    part_ += bytes;
}

bool AnswerWriter::row(const QVariant* values)
{
    if (pastBound_ || failed_)
        return false;
    if (partRows_ == 0) {
        rowsAt_ = part_.size();
        putHead(part_, kRowsPart, 0);
        put(part_, quint32(0));
    }
    const qsizetype before = part_.size();
    for (int c = 0; c < columns_; ++c)
        putValue(part_, values[c]);
    ++partRows_;
    if (sent_ + part_.size() > bound_) {
        // The rows stop here; what is sent stays within the bound.
        part_.truncate(partRows_ == 1 ? rowsAt_ : before);
        --partRows_;
        pastBound_ = true;
        return false;
    }
    return part_.size() < kAnswerPart || flush();
}

bool AnswerWriter::flush()
{
    if (partRows_ > 0) {
        const quint32 length = quint32(part_.size() - rowsAt_ - kPartHead);
        std::memcpy(part_.data() + rowsAt_ + 1, &length, sizeof length);
        const quint32 count = quint32(partRows_);
        std::memcpy(part_.data() + rowsAt_ + kPartHead, &count, sizeof count);
        partRows_ = 0;
    }
    if (part_.isEmpty())
        return true;
    if (!send_(part_)) {
        failed_ = true;
        return false;
    }
    sent_ += part_.size();
    part_.resize(0);
    return true;
}

bool AnswerWriter::end(const ReadingAnswer& how)
{
    const QByteArray bytes =
        streamed([&](QDataStream& out) { out << qint32(how.kind) << how.refusal << how.detail; });
    if (partRows_ > 0 && !flush())
        return false;
    putHead(part_, kEndPart, quint32(bytes.size()));
    part_ += bytes;
    return flush();
}

bool AnswerReader::feed(const QByteArray& bytes)
{
    if (bad_)
        return false;
    received_ += bytes.size();
    if (received_ > bound_) {
        pastBound_ = bad_ = true;
        held_.clear();
        return false;
    }
    held_ += bytes;
    if (!markRead_) {
        if (held_.size() < qsizetype(sizeof kAnswerMark))
            return true;
        quint32 mark = 0;
        std::memcpy(&mark, held_.constData(), sizeof mark);
        if (mark != kAnswerMark)
            return !(bad_ = true);
        markRead_ = true;
        at_ = sizeof mark;
    }
    while (held_.size() - at_ >= kPartHead) {
        quint8 kind = 0;
        quint32 length = 0;
        std::memcpy(&kind, held_.constData() + at_, 1);
        std::memcpy(&length, held_.constData() + at_ + 1, sizeof length);
        if (quint64(held_.size() - at_ - kPartHead) < length)
            break;  // the rest of the part is still on its way
        const char* from = held_.constData() + at_ + kPartHead;
        if (ended_ || !part(kind, from, from + length))
            return !(bad_ = true);
        at_ += kPartHead + qsizetype(length);
    }
    held_.remove(0, at_);
    at_ = 0;
    return true;
}

bool AnswerReader::part(quint8 kind, const char* at, const char* end)
{
    const QByteArray bytes = QByteArray::fromRawData(at, end - at);
    switch (kind) {
    case kColumnsPart: {
        if (columnsRead_)
            return false;
        QDataStream in(bytes);
        qint32 columns = 0;
        in >> columns;
        if (in.status() != QDataStream::Ok || columns < 0 || columns > kMaxColumns)
            return false;
        for (int c = 0; c < columns; ++c) {
            QString name;
            qint32 type = 0, length = 0, precision = 0;
            in >> name >> type >> length >> precision;
            QSqlField f(name, QMetaType(type));
            f.setLength(length);
            f.setPrecision(precision);
            shape_.append(f);
        }
        columnsRead_ = true;
        return in.status() == QDataStream::Ok && in.atEnd();
    }
    case kRowsPart: {
        ValueReader values(at, end);
        const quint32 count = values.take<quint32>();
        const int columns = shape_.count();
        // A row takes at least a few bytes a value: a count past what the
        // bytes hold is refused before anything is kept for it.
        if (!columnsRead_ || !values.ok() || columns == 0 || quint64(count) * columns * 5 > quint64(end - at))
            return false;
        answer_.rows.reserve(answer_.rows.size() + count);
        for (quint32 r = 0; r < count && values.ok(); ++r) {
            QSqlRecord row = shape_;
            for (int c = 0; c < columns; ++c)
                row.setValue(c, values.value());
            answer_.rows.append(row);
        }
        return values.ok() && values.atEnd();
    }
    case kEndPart: {
        QDataStream in(bytes);
        qint32 how = 0;
        in >> how >> answer_.refusal >> answer_.detail;
        if (in.status() != QDataStream::Ok || !in.atEnd() || how < 0 || how > int(ReadingAnswer::Kind::NotOpened))
            return false;
        answer_.kind = ReadingAnswer::Kind(how);
        ended_ = true;
        return true;
    }
    default:
        return false;
    }
}

ReadingAnswer AnswerReader::take()
{
    ReadingAnswer taken = std::move(answer_);
    answer_ = ReadingAnswer();
    return taken;
}

QByteArray encodeAnswer(const ReadingAnswer& a)
{
    QByteArray bytes = answerStart();
    AnswerWriter out(std::numeric_limits<qint64>::max(), [&](const QByteArray& part) {
        bytes += part;
        return true;
    });
    const QSqlRecord shape = a.rows.isEmpty() ? QSqlRecord() : a.rows.first();
    out.columns(shape);
    QVarLengthArray<QVariant, 16> values(shape.count());
    for (const QSqlRecord& row : a.rows) {
        for (int c = 0; c < shape.count(); ++c)
            values[c] = row.value(c);
        out.row(values.data());
    }
    out.end(a);
    return bytes;
}

bool decodeAnswer(const QByteArray& bytes, ReadingAnswer* a)
{
    AnswerReader in(std::numeric_limits<qint64>::max());
    if (!in.feed(bytes) || !in.ended())
        return false;
    *a = in.take();
    return true;
}

qint64 answerBound(const QueryLimits& l)
{
    // A value's type, null mark and length take at most 9 bytes beside its
    // text or bytes, within what the reading counts it (kValueBytes), and a
    // moment or a time in Qt's own form a few more; a column's name counts
    // with the values, its type and sizes take 16 bytes.
    return l.bytes + qint64(l.rows) * kMaxColumns * 9 + kMaxColumns * 16 + 64 * 1024;
}

}  // namespace Reports
