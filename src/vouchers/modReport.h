#pragma once
// The report data source and the opening of a voucher template: the
// templates read the main database through a read-only connection of their
// own, and the program keeps the report opened last (gCrReport).

#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>

#include "vouchers/Report.h"

namespace modReport {

// Registers the report data source `name` (Db::kReport, "checkODBC") afresh:
// a read-only connection on the main database (in the embedded default the
// main local file dbPath is that database), left closed: a reading's own
// process opens it as registered. The request code, user and password of the
// older data-source registration have no part in it. Always answers 0.
int createDsn(int request, const QString& name, const QString& dbPath, const QString& user,
              const QString& password);

// The report opened last; each open that succeeds replaces it, one that
// fails empties it, so no older report is shown in its place.
inline std::shared_ptr<Reports::Report> gCrReport;

// A text the program puts in a template's control before it runs (the
// amount in words); a template without that control prints without it.
struct ControlText {
    QString section, name, text;
};

// Opens the template `file`, gives its parameters the values by position and
// runs its query on the report data source. Any failure (a missing,
// oversized, unreadable or foreign file, values short of the parameters, a
// query that cannot run, a non-empty selection formula) shows one message
// naming the file and answers false. Amounts whose pattern asks for the
// account's decimals show `amountDecimals` (Reports::Report::setAmountDecimals).
bool openReport(const QString& file, const QString& formula, const QVariantList& values, int amountDecimals = 2,
                const QList<ControlText>& texts = {});

// A template: folder ("Rpt" or "Reports") and a file name built from data
// (for example "rptPV" with the company key and ".rpx"). The data folder's
// copy when there is one, else the shipped sample (MainMod::templateFile). A
// name that is not a bare file name stays empty.
QString templatePath(const QString& folder, const QString& fileName);

// Loads a template for a caller that sets its parameters by name; shows the
// message and answers null on failure (the same messages as openReport).
std::shared_ptr<Reports::Report> loadTemplate(const QString& file);
// Runs a loaded template; shows the message and answers false on failure.
bool runTemplate(Reports::Report& report);

// The message shown for a failed template: the language file's text with the
// file and the reason, which ends with a full stop; a detail the reason
// carries stays its detail.
QString failureText(const QString& file, const QString& reason);

}  // namespace modReport
