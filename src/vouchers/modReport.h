#pragma once
// The report data source: the voucher templates read the main database
// through a read-only connection of its own.

#include <QString>

namespace modReport {

// Registers the report data source `name` (Db::kReport, "checkODBC") afresh:
// a read-only connection on the main database (in the embedded default the
// main local file dbPath is that database). The request code, user and
// password of the older data-source registration have no part in it. Always
// answers 0.
int createDsn(int request, const QString& name, const QString& dbPath, const QString& user,
              const QString& password);

}  // namespace modReport
