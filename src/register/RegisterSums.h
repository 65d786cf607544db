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
    // Cancels the job and closes the thread's connection; end also ends the
    // thread. Nothing to do once the thread has ended.
    void stop(bool end);
    struct Impl;
    Impl* d;
};

}  // namespace Register
