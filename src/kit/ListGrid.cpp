/*
 * Sets up and fills the list grids, translating between the lists' 1-based row numbers and the
 * table's 0-based rows. setColumns or setUp shapes an emptied grid from a caption format and twip
 * widths, and setRows then fills it. selectedRow, selectRow, cell and rowKey all add or take away
 * that one row. Column 0 holds a numeric key that setUp hides and rowKey reads.
 */
#include "kit/ListGrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>

#include "kit/WindowKit.h"

namespace ListGrid {

void prepare(QTableView* grid)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    QPalette p = grid->palette();
    p.setColor(QPalette::Base, Qt::white);  // the grid's empty area
    grid->setPalette(p);
}

void setColumns(QTableWidget* grid, const QString& format, const QList<int>& widths, int headerTwips)
{
    const int columns = int(widths.size());
    grid->clear();
    grid->setRowCount(0);
    grid->setColumnCount(columns);
    QStringList captions = format.split(QLatin1Char('|'));
    // Only a leading "<", "^" or ">" is dropped, so "<Name" becomes "Name" while "Name>" stays as
    // it is.
    for (QString& c : captions)
        if (!c.isEmpty() && QStringLiteral("<^>").contains(c.at(0)))
            c.remove(0, 1);
    // A format with fewer captions than widths leaves the remaining headers blank, and any extra
    // captions are cut off by mid.
    while (captions.size() < columns)
        captions << QString();
    grid->setHorizontalHeaderLabels(captions.mid(0, columns));
    grid->horizontalHeader()->setFixedHeight(WindowKit::px(headerTwips));
    const QFontMetrics fm(grid->horizontalHeader()->font());
    for (int c = 0; c < columns; ++c)
        grid->setColumnWidth(c, widths.at(c) > 0 ? WindowKit::px(widths.at(c))
                                                 : fm.horizontalAdvance(captions.at(c)) + WindowKit::px(240));
}

void setRows(QTableWidget* grid, const QList<QStringList>& rows)
{
    // A row with fewer texts than columns leaves its remaining cells without items, so cell and
    // rowKey return "" and 0 for them.
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(rows.at(r).at(c)));
}

int selectedRow(const QTableWidget* grid)
{
    const auto rows = grid->selectionModel()->selectedRows();
    // Under single selection there is at most one row; adding 1 turns table row 0 into list row 1.
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

void selectRow(QTableWidget* grid, int row)
{
    // Row 0, which is the header, and any row past the end both clear the selection.
    if (row < 1 || row > grid->rowCount()) {
        grid->clearSelection();
        return;
    }
    grid->selectRow(row - 1);
    // Scrolls by column 1, which stays visible when setUp hides the key column 0.
    grid->scrollTo(grid->model()->index(row - 1, 1), QAbstractItemView::PositionAtTop);
}

QString cell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* it = grid->item(row - 1, column);
    return it ? it->text() : QString();
}

void setUp(QTableWidget* grid, const QString& format, const QList<int>& widths, int headerTwips)
{
    setColumns(grid, format, widths, headerTwips);
    grid->setColumnHidden(0, true);  // the key column: one twip wide
}

int rowKey(const QTableWidget* grid, int row)
{
    const QTableWidgetItem* it = grid->item(row - 1, 0);
    // A key text that is not a number also gives 0, through toInt.
    return it ? it->text().toInt() : 0;
}

}  // namespace ListGrid
