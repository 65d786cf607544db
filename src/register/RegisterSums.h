#pragma once
// The register's sums (brought forward, totals, the row count) read on a
// connection of their own in a thread of their own, so the window paints its
// first rows and answers while the aggregates run. One job at a time: a new
// one, or cancel(), stops the one running (SQLite is interrupted; a server
// statement runs out and its answer is dropped).

#include <QObject>
#include <QPointer>
#include <functional>

#include "register/RegisterGrid.h"

class QThread;

namespace Register {

// A thread with a connection of its own to the main database's engine and
// file or server, running one job at a time: a new job, or cancel(), stops
// the one running.
class ReadThread {
public:
    explicit ReadThread(const QString& connectionName);

    // Runs in the thread on its connection (invalid, with openError, when it
    // could not be opened); stale() tells that a newer job or a cancel came.
    // What it returns runs on the window's thread, unless receiver is gone or
    // another job (or cancel) came first.
    using Job = std::function<std::function<void()>(const QSqlDatabase& db, const QString& openError,
                                                    const std::function<bool()>& stale)>;
    void start(QObject* receiver, Job job);
    void cancel();
    // Waits until the jobs started so far have ended: what they hand to the
    // window's thread is posted by then.
    void waitForJobs();

private:
    // Cancels the job and closes the thread's connection; end also ends the
    // thread. Nothing to do once the thread has ended.
    void stop(bool end);
    struct Impl;
    Impl* d;
};

class SumsThread {
public:
    static SumsThread& instance();

    using Done = std::function<void(bool ok, const Sums& sums, const QString& error)>;
    // Reads the sums of query on the main database's engine and file or
    // server; done runs on the window's thread, unless receiver is gone or
    // another job (or cancel) came first.
    void start(const ListQuery& query, const Decimals& decimals, QObject* receiver, Done done);
    void cancel();

private:
    SumsThread();
    ReadThread m_thread;
};

// Register blocks far from any kept one, read by position off the window's
// thread: one request at a time, a newer one superseding it.
ReadThread& blockThread();

}  // namespace Register
