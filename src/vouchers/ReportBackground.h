#pragma once
// A report template's reading as the voucher windows run it: in a process of
// its own (the report reader) while the window's events go on, a refusal
// told in the interface language.

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include "reportguard/ReportReading.h"

namespace Reports {

// readLimited in the report reader, a child process bounded by the system in
// address space and CPU time, on a connection made as the one named
// `connection` (on SQLite read-only; on the server its password handed over
// the child's standard input), while this thread's events go on (timers,
// painting). When it takes more than a moment and there is a screen, a
// modal window says so and offers to stop it. Stop and the reading's bound
// end the child at once; a child that fails in any way is told in a sentence.
bool readInBackground(const QString& connection, const QString& sql, const QVariantList& params,
                      QList<QSqlRecord>* rows, QString* error);

// Starts a report reader for the connection named `connection` to wait,
// loaded, for the next reading (each reading leaves one so), so that a
// reading does not wait for the program to load. It takes no CPU time and
// holds no connection until a reading comes, and goes with the application.
void readyReader(const QString& connection);

// Whether a reader waits loaded for the next reading, given up to `waitMs`
// to finish loading.
bool readerWaiting(int waitMs = 0);

}  // namespace Reports
