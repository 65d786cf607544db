/*
 * Shows the grid lines' cell texts as a flat, display-only table; setLines swaps every row inside
 * a model reset so attached views refetch counts and cells.
 */
#include "upgrade/UpgradeGrid.h"

void UpgradeGrid::setLines(const QList<UpgradeCopy::GridLine>& lines)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(lines.size());
    for (const UpgradeCopy::GridLine& l : lines)
        m_rows.append(l.cells);
    endResetModel();
}

int UpgradeGrid::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int UpgradeGrid::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant UpgradeGrid::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    // value() gives an empty text past a line's last cell, so a line with fewer than nine cells
    // shows blanks.
    return m_rows.at(index.row()).value(index.column());
}

QVariant UpgradeGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Columns 0 and 8, the key and reference, carry no title.
    static const char* const titles[kColumns] = {"",          "S N",       "Pay Against", "Entry Date", "Cheque Date",
                                                 "Bank Name", "Cheque#",   "Amount",      ""};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromLatin1(titles[section]);
}
