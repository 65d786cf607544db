#pragma once
// A worksheet's used range as batch rows: what the import of the batch
// window and of the manual batch grid copy into their grids. The first six
// columns are payee, cheque date, bank, cheque number, ref and amount; later
// columns are ignored, and the bank of every row is the face's account.

#include <QDate>
#include <QString>

#include "batch/BatchRules.h"
#include "workbook/Worksheet.h"

class QTableWidget;

namespace BatchImport {

struct Result {
    Batch::Rows rows;
    // At most one message for the whole sheet ("number - description"):
    // the columns a narrow sheet lacks (those cells stay empty), or that the
    // sheet holds nothing (no rows). Empty when the sheet was whole.
    QString message;
};

// Row 1 of the used range is data (a heading row becomes a row). Serials
// from 1, entered dates as given, cells as Worksheet::cellText writes them,
// amounts that read as numbers in the account's decimals (others unchanged).
Result rows(const Worksheet::Table& table, const QString& entered, const QString& bank, int decimals);

// The batch window's grid: entered dates in gDateFmt.
Result forBatchGrid(const Worksheet::Table& table, const QDate& today, const QString& bank, int decimals);
// The manual batch grid: entered dates in the system's short date form.
Result forManualGrid(const Worksheet::Table& table, const QDate& today, const QString& bank, int decimals);

// Puts rows into a grid below its header row (grid row 0): the grid gets
// rows.size() + 1 rows and at least nine columns; what it held below the
// header goes.
void fillGrid(QTableWidget* grid, const Batch::Rows& rows);

}  // namespace BatchImport
