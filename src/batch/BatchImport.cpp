/*
 * Turns a worksheet table into numbered batch rows and reports, in one message, either an empty
 * sheet or the columns a narrow sheet lacks. rows() does the work. The two grid entry points only
 * choose how today's date is written in the entered column, and fillGrid copies finished rows into
 * a QTableWidget below its header row.
 */
#include "batch/BatchImport.h"

#include <QLocale>
#include <QTableWidget>

#include "data/Globals.h"
#include "runtime/Currency.h"
#include "runtime/Dates.h"

namespace BatchImport {
namespace {

// The six sheet columns and where each lands in a batch row.
struct Column {
    Batch::Col col;
    const char* meaning;
};
// The order is the sheet's column order: sheet column k goes to kColumns[k].col.
constexpr Column kColumns[] = {{Batch::Payee, "party name"}, {Batch::ChequeDate, "cheque date"},
                               {Batch::Bank, "bank name"},   {Batch::Cno, "cheque number"},
                               {Batch::Ref, "ref"},          {Batch::Amount, "amount"}};
constexpr int kSheetColumns = int(std::size(kColumns));

QString failure(int number, const QString& description)
{
    return Worksheet::Error{number, description}.text();
}

}  // namespace

Result rows(const Worksheet::Table& table, const QString& entered, const QString& bank, int decimals)
{
    Result out;
    if (table.rows == 0) {
        out.message = failure(Worksheet::Error::EmptySheet,
                              QStringLiteral("The worksheet holds no values: no rows were added."));
        return out;
    }
    out.rows.reserve(table.rows);
    // Columns past the sixth are never read; a sheet of 4 columns gives taken = 4, and ref and
    // amount are named as missing.
    const int taken = std::min(table.columns, kSheetColumns);
    for (int r = 0; r < table.rows; ++r) {
        Batch::Row row = Batch::emptyRow();
        row[Batch::Serial] = QString::number(r + 1);
        row[Batch::Entered] = entered;
        for (int k = 0; k < taken; ++k)
            row[kColumns[k].col] = Worksheet::cellText(table.at(r, k));
        // This is set after the cell loop, so the sheet's bank column is always replaced by the
        // given bank.
        row[Batch::Bank] = bank;
        // Only amounts that parse are rewritten, e.g. "12.5" at 2 decimals becomes "12.50"; other
        // texts stay as read.
        if (const auto v = Runtime::Currency::fromText(row[Batch::Amount]))
            row[Batch::Amount] = Batch::amountText(*v, decimals);
        out.rows << std::move(row);
    }
    if (taken < kSheetColumns) {
        QStringList missing;
        for (int k = taken; k < kSheetColumns; ++k)
            missing << QString::fromLatin1(kColumns[k].meaning);
        out.message = failure(Worksheet::Error::FewColumns,
                              QStringLiteral("The worksheet has %1 of the six columns; these stay empty: %2.")
                                  .arg(taken)
                                  .arg(missing.join(QStringLiteral(", "))));
    }
    return out;
}

Result forBatchGrid(const Worksheet::Table& table, const QDate& today, const QString& bank, int decimals)
{
    return rows(table, Runtime::formatDate(today, gDateFmt), bank, decimals);
}

Result forManualGrid(const Worksheet::Table& table, const QDate& today, const QString& bank, int decimals)
{
    // The short date form is the program's fixed one on every machine.
    return rows(table, today.toString(QStringLiteral("dd-MM-yyyy")), bank, decimals);
}

void fillGrid(QTableWidget* grid, const Batch::Rows& rows)
{
    const bool updates = grid->updatesEnabled();
    grid->setUpdatesEnabled(false);
    // Shrinking to the header row first drops every old row, so no previous cell survives,
    // including those in columns past the ninth.
    grid->setRowCount(1);
    grid->setRowCount(int(rows.size()) + 1);
    if (grid->columnCount() < Batch::ColumnCount)
        grid->setColumnCount(Batch::ColumnCount);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < Batch::ColumnCount; ++c)
            grid->setItem(r + 1, c, new QTableWidgetItem(rows[r].value(c)));
    // This restores the earlier state rather than enabling updates, so a caller that had turned
    // them off keeps them off.
    grid->setUpdatesEnabled(updates);
}

}  // namespace BatchImport
