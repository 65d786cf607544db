/*
 * Holds batch rows as a flat table model for a view. The view uses 0-based indices, while row,
 * setRow and removeRowAt take the grid's 1-based row numbers and ignore numbers outside
 * 1..rowCount.
 */
#include "batch/BatchModel.h"

int BatchModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int BatchModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Batch::ColumnCount; }

QVariant BatchModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    // value() gives an empty text for a column that a row lacks.
    return m_rows.at(index.row()).value(index.column());
}

QVariant BatchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    return m_titles.value(section);
}

void BatchModel::setRows(Batch::Rows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

Batch::Row BatchModel::row(int r) const
{
    return r >= 1 && r <= m_rows.size() ? m_rows.at(r - 1) : Batch::emptyRow();
}

void BatchModel::setRow(int r, const Batch::Row& row)
{
    if (r < 1 || r > m_rows.size())
        return;
    m_rows[r - 1] = row;
    emit dataChanged(index(r - 1, 0), index(r - 1, Batch::ColumnCount - 1));
}

void BatchModel::removeRowAt(int r)
{
    if (r < 1 || r > m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), r - 1, r - 1);
    m_rows.removeAt(r - 1);
    endRemoveRows();
}

void BatchModel::removeFirst(int count)
{
    // A count above the row count removes every row; a count of zero or less changes nothing.
    count = std::min<int>(count, int(m_rows.size()));
    if (count <= 0)
        return;
    beginRemoveRows(QModelIndex(), 0, count - 1);
    m_rows.remove(0, count);
    endRemoveRows();
}

void BatchModel::setTitles(const QString& format)
{
    // A format with fewer than nine titles leaves the rest blank, since headerData reads them with
    // value().
    m_titles = format.split(QLatin1Char('|'));
    emit headerDataChanged(Qt::Horizontal, 0, Batch::ColumnCount - 1);
}
