#pragma once
// Column widths of a window's grid kept across runs: application
// "SaveFlexWidths", section = the window's name, keys "Col0", "Col1", ...,
// each value the column's width in twips (15 to the pixel) as decimal text.

#include <QString>

class QTableView;

namespace saveWidths {

// Writes the width of every column, hidden ones as 0.
void saveColWidths(const QTableView* grid, const QString& section);
// Sets every visible column to its stored width. A column without a stored
// value, or with one that is not a whole number of twips from 0 up, keeps
// its present width; hidden columns stay as the window set them.
void loadColWidths(QTableView* grid, const QString& section);

}  // namespace saveWidths
