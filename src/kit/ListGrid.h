#pragma once
// The grid of the master-data lists (accounts, companies, payees): whole
// rows are selected one at a time, nothing is edited in place, the empty
// area is white, and the header captions come as a format string from a
// hidden label. Rows count from 1 as the lists count them; 0 is the header.

#include <QList>
#include <QString>
#include <QStringList>

class QTableView;
class QTableWidget;

namespace ListGrid {

// Row selection, no editing, no row header, a white empty area (the batch
// grid too).
void prepare(QTableView* grid);

// Empties grid and gives it one column per width (twips; 0 or less: as
// wide as its caption), the captions of format ("|" between columns, an
// alignment mark "<", "^" or ">" before each) and a header headerTwips high.
void setColumns(QTableWidget* grid, const QString& format, const QList<int>& widths, int headerTwips);

// Puts the rows of texts below the header in one go (the grid's rows are
// made at once, not one by one).
void setRows(QTableWidget* grid, const QList<QStringList>& rows);

// The selected row (from 1); 0 when none.
int selectedRow(const QTableWidget* grid);
// Selects row (from 1) across all columns, at the top of the view; any other
// number clears the selection.
void selectRow(QTableWidget* grid, int row);
// The text of row (from 1) in column; "" when there is none.
QString cell(const QTableWidget* grid, int row, int column);

// setColumns with column 0, the key, hidden.
void setUp(QTableWidget* grid, const QString& format, const QList<int>& widths, int headerTwips);

// Column 0 of row (from 1) as a number; 0 when there is none.
int rowKey(const QTableWidget* grid, int row);

}  // namespace ListGrid
