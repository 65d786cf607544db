#pragma once
// A report template's reading as the voucher windows run it: on a thread of
// its own while the window's events go on, a refusal told in the interface
// language.

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include "reportguard/ReportReading.h"

namespace Reports {

// readLimited on a thread of its own, on a fresh clone of the connection
// named `connection`, while this thread's events go on (timers, painting).
// When it takes more than a moment and there is a screen, a modal window
// says so and offers to stop it.
bool readInBackground(const QString& connection, const QString& sql, const QVariantList& params,
                      QList<QSqlRecord>* rows, QString* error);

}  // namespace Reports
