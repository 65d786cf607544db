#pragma once
// What the desk and a reading's own process (quillet-reportread) hand each
// other over its pipes: the request on the child's standard input (the
// connection with its password, the company, the limits, the template's
// query and values), the answer on its standard output (the rows, or why
// there are none).

#include <QByteArray>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include "reportguard/ReportLimits.h"
#include "reportguard/ReportRefusal.h"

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
