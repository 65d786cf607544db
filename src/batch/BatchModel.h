#pragma once
// The batch grid's rows as a plain table model: nine text columns, no item
// objects, so a large batch costs only its texts.

#include <QAbstractTableModel>
#include <QStringList>

#include "batch/BatchRules.h"

class BatchModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const Batch::Rows& rows() const { return m_rows; }
    void setRows(Batch::Rows rows);
    // The row counted from 1 as the grid counts it; an empty row when none.
    Batch::Row row(int r) const;
    void setRow(int r, const Batch::Row& row);
    void removeRowAt(int r);
    // Drops rows 1 .. count.
    void removeFirst(int count);
    // The titles, from a format string ("|" between the nine titles).
    void setTitles(const QString& format);

private:
    Batch::Rows m_rows;
    QStringList m_titles;
};
