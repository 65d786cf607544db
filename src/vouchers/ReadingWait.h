#pragma once
// A report template's reading as the voucher windows wait for it: the
// reading runs in the report reader (reportread/ReaderHost.h) while the
// window's events go on, under a box that offers to stop it when it takes
// more than a moment; a refusal is told in the interface language.

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include "reportguard/reading/ReportReading.h"
#include "reportread/ReaderHost.h"

namespace Reports {

// readLimited in the report reader, a child process bounded by the system in
// address space and CPU time, on a connection made as the one named
// `connection` (on SQLite read-only; on the server its password handed over
// the child's standard input), while this thread's events go on (timers,
// painting). When it takes more than a moment and there is a screen, an
// application-modal box says so and offers to stop it: other windows wait
// until the reading ends or is stopped. Stop and the reading's bound end the
// child at once; a child that fails in any way is told in a sentence.
bool readInBackground(const QString& connection, const QString& sql, const QVariantList& params,
                      QList<QSqlRecord>* rows, QString* error);

}  // namespace Reports
