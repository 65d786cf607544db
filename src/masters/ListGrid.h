#pragma once
// The grid handling the master lists share (accounts, payees): header
// captions from a format string, widths in twips, the selected row counted
// from 1 (0 = none, the header row), and the remembered row brought back
// selected at the top.

#include <QList>
#include <QString>

class QTableWidget;

namespace ListGrid {

// Empties the grid and gives it its columns: captions from format ("|"
// between columns, an alignment mark "<", "^" or ">" before each caption),
// widths in twips (0 or less: the caption's width and a margin), the header
// row's height in twips. Column 0, the key, is hidden.
void setUp(QTableWidget* grid, const QString& format, const QList<int>& widths, int headerTwips);

// The selected row from 1; 0 when none.
int selectedRow(const QTableWidget* grid);

// Selects row (from 1) across all columns and makes it the top visible row;
// a row outside the grid clears the selection.
void selectRow(QTableWidget* grid, int row);

// Column 0 of row (from 1) as a number; 0 when there is none.
int rowKey(const QTableWidget* grid, int row);

}  // namespace ListGrid
