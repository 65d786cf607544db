#pragma once
// The upgrade window's two grids: the texts of their lines, one row a line,
// under the window's column titles. Column 0 holds the row's key, hidden.

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include "upgrade/UpgradeCopy.h"

class UpgradeGrid : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    static constexpr int kColumns = 9;

    void setLines(const QList<UpgradeCopy::GridLine>& lines);
    void clear() { setLines({}); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<QStringList> m_rows;
};
