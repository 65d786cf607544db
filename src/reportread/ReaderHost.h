#pragma once
// The desk's side of the report reader, the reading's own process
// (quillet-reportread, main.cpp beside this): it starts a reader under the
// system's bounds, keeps one waiting loaded for the next reading, hands a
// reading's request over and takes its answer in as it comes (the exchange
// between the two: reportguard/reading/ReadingExchange.h), and tells how the reader
// ended. The window's wait around a reading, its box and Stop, is
// vouchers/ReadingWait.h.

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

#include "reportguard/reading/ReadingExchange.h"

namespace Reports {

class ReaderProcess;

// One reading in a reader process, from the hand-over to how it ended.
class ReaderReading {
public:
    // A reading of `sql` with `params` on a connection made as the one named
    // `connection` (its password handed over the reader's input).
    ReaderReading(const QString& connection, const QString& sql, const QVariantList& params);
    // A reader still running is ended; a reader waits loaded for the next
    // reading however this one ended.
    ~ReaderReading();
    ReaderReading(const ReaderReading&) = delete;
    ReaderReading& operator=(const ReaderReading&) = delete;

    // Hands the request to the reader waiting under this reading's bounds,
    // alive, else to a new one. False with why when no reader started.
    bool start(Refusal* why);
    // Calls `changed` (on this thread's events, in `context`) when the
    // answer stopped being read (past its bound, malformed) or the reader
    // ended; the answer is taken in as its parts come.
    void watch(QObject* context, std::function<void()> changed);
    // Whether the reader reads on: it runs and its answer is read.
    bool reading() const;
    // How long the desk gives the reading in all: its bound, and a margin
    // for the reader to tell how it ended.
    int deadlineMs() const;
    // Ends the reading: a reader still running is ended at once (Stop, the
    // deadline, an answer refused), on the server its session with its
    // connection. Then the answer read, or why there is none; `timedOut`
    // when the desk's deadline ended it.
    ReadingAnswer finish(bool timedOut);

private:
    ReadingRequest request_;
    std::unique_ptr<ReaderProcess> reader_;
    AnswerReader answer_;
};

// Starts a report reader for the connection named `connection` to wait,
// loaded, for the next reading (each reading leaves one so), so that a
// reading does not wait for the program to load. It takes no CPU time and
// holds no connection until a reading comes, and goes with the application.
void readyReader(const QString& connection);

// Whether a reader waits loaded for the next reading, given up to `waitMs`
// to finish loading.
bool readerWaiting(int waitMs = 0);

}  // namespace Reports
