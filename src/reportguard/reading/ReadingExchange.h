#pragma once
// What the desk and a reading's own process (quillet-reportread) hand each
// other over its pipes: the request on the child's standard input (the
// connection with its password, the company, the limits, the template's
// query and values), the answer on its standard output (the rows, or why
// there are none). The answer goes over in parts as the rows are read, so
// that the desk takes in one part while the next is read.

#include <QByteArray>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <functional>

#include "reportguard/ReportLimits.h"
#include "reportguard/ReportRefusal.h"
#include "reportguard/reading/RowSink.h"

namespace Reports {

struct ReadingRequest {
    QString driver;  // "QSQLITE" or "QPSQL"
    QString database, host, user, password, options;
    int port = -1;
    int companyKey = 0;
    QueryLimits limits;
    QString sql;
    QVariantList params;
};

struct ReadingAnswer {
    enum class Kind {
        Rows,         // read: `rows`
        Refused,      // `refusal`
        Unreachable,  // the server is out of reach: `detail`, else the refusal's own words
        NotOpened,    // the database could not be opened: `detail` says why
    };
    Kind kind = Kind::Refused;
    Refusal refusal;
    QString detail;
    QList<QSqlRecord> rows;
};

QByteArray encodeRequest(const ReadingRequest& request);
bool decodeRequest(const QByteArray& bytes, ReadingRequest* request);

// The first bytes of every answer. The reading's process writes them as
// soon as it is loaded, before it reads its request: the desk sees from them
// that a reader waits.
QByteArray answerStart();

// Writes an answer after its start, as its rows come: the columns, the rows in parts of about
// kAnswerPart bytes, each handed to `send` when full, then how the reading
// ended. Past `bound` bytes it takes no more rows.
class AnswerWriter : public RowSink {
public:
    AnswerWriter(qint64 bound, std::function<bool(const QByteArray&)> send);
    void columns(const QSqlRecord& shape) override;
    bool row(const QVariant* values) override;
    // The end (the answer's kind, refusal and detail; its rows are those
    // written before). False when `send` failed.
    bool end(const ReadingAnswer& how);
    // Whether the rows stopped at the bound, or `send` failed.
    bool pastBound() const { return pastBound_; }
    bool failed() const { return failed_; }

private:
    bool flush();

    qint64 bound_;
    std::function<bool(const QByteArray&)> send_;
    QByteArray part_;
    qint32 partRows_ = 0;
    qsizetype rowsAt_ = 0;
    qint64 sent_ = 0;
    int columns_ = 0;
    bool pastBound_ = false;
    bool failed_ = false;
};

// Reads an answer part by part as the bytes arrive, every read checked
// against the bytes there are, and none past `bound`.
class AnswerReader {
public:
    explicit AnswerReader(qint64 bound) : bound_(bound) {}
    // False once the answer is malformed or past its bound.
    bool feed(const QByteArray& bytes);
    bool pastBound() const { return pastBound_; }
    // Whether it reads no further: malformed or past its bound.
    bool refused() const { return bad_; }
    // Whether the end was read, and nothing after it.
    bool ended() const { return ended_ && !bad_ && held_.size() == at_; }
    // The answer read (call once it ended).
    ReadingAnswer take();

private:
    bool part(quint8 kind, const char* at, const char* end);

    qint64 bound_;
    qint64 received_ = 0;
    QByteArray held_;
    qsizetype at_ = 0;
    QSqlRecord shape_;
    bool markRead_ = false;
    bool columnsRead_ = false;
    bool ended_ = false;
    bool bad_ = false;
    bool pastBound_ = false;
    ReadingAnswer answer_;
};

constexpr qsizetype kAnswerPart = 128 * 1024;

// The whole answer at once (no bound).
QByteArray encodeAnswer(const ReadingAnswer& answer);
bool decodeAnswer(const QByteArray& bytes, ReadingAnswer* answer);

// The most an answer of a reading within `limits` may take on the pipe:
// the bytes of its values and column names as the reading counts them, and
// a few bytes more for each value's type. The reading's process refuses an
// answer past it; the desk reads no further.
qint64 answerBound(const QueryLimits& limits);

// The exit codes of the reading's process beside its answer.
constexpr int kReadingExitMemory = 70;  // an allocation failed: the memory bound was reached
constexpr int kReadingExitRequest = 71;  // the request could not be read

}  // namespace Reports
