#pragma once
// Reading a report template's query, guarded: the company's rows of the
// report tables only, within the limits, stoppable, and on the server as
// the database's report role after its plan was judged.

#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include "reportguard/reading/QueryStop.h"
#include "reportguard/ReportLimits.h"
#include "reportguard/text/ReportQueryCheck.h"
#include "reportguard/ReportRefusal.h"
#include "reportguard/ReportScope.h"
#include "reportguard/reading/RowSink.h"

namespace Reports {

// Reads the rows of a checked query on the given connection in a read-only
// transaction of its own, within the limits: a timer stops the statement
// while it runs (and lets a server connection go that a stop does not end),
// values are bounded in bytes inside the engine and in what reaches us, no
// query may be recursive, and only report tables may be read, and of them
// only the rows of the login's company (gCompKey), whatever name the query
// gives them (on SQLite an authorizer on the handle; on the server the
// relations of the server's own plan, and the rights of the database's
// report role, which the reading runs as). False with the reason. A stop
// requested through `stop` ends it early.
bool readLimited(const QSqlDatabase& db, const QString& sql, const QVariantList& params, QList<QSqlRecord>* rows,
                 Refusal* why, QueryStop* stop = nullptr);

// The same reading with each row handed to `sink` as it is read; after a
// refusal the sink may have taken rows, which are not the reading's.
bool readLimited(const QSqlDatabase& db, const QString& sql, const QVariantList& params, RowSink& sink,
                 Refusal* why, QueryStop* stop = nullptr);

}  // namespace Reports
