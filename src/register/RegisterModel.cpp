#include "register/RegisterModel.h"

#include <QTimer>

#include "data/Db.h"
#include "register/RowRules.h"

namespace Register {

namespace {
constexpr int kLargestPage = 50000;
}

RegisterModel::RegisterModel(QObject* parent) : QAbstractTableModel(parent) {}

bool RegisterModel::refresh(const ListQuery& query, const QString& vchDec)
{
    const int gen = ++m_generation;
    beginResetModel();
    m_grid.reset(query, vchDec);
    m_broken = false;
    m_shown = modelRows();
    endResetModel();
    if (!fetchPage(pageSize))
        return false;
    QTimer::singleShot(0, this, [this, gen] {
        if (gen == m_generation)
            loadBroughtForward();
    });
    return true;
}

void RegisterModel::clearRows()
{
    ++m_generation;
    beginResetModel();
    m_grid.clear();
    m_broken = false;
    m_shown = 0;
    endResetModel();
}

bool RegisterModel::fetchPage(int limit)
{
    QString error;
    if (!m_grid.fetchPage(Db::main(), limit, &error)) {
        fail(error);
        return false;
    }
    const int rows = modelRows();
    if (rows > m_shown) {
        beginInsertRows(QModelIndex(), m_shown, rows - 1);
        m_shown = rows;
        endInsertRows();
    }
    return true;
}

bool RegisterModel::fetchAll()
{
    while (m_grid.active() && !m_grid.complete())
        if (!fetchPage(kLargestPage))
            return false;
    if (m_grid.active() && !m_grid.broughtForwardLoaded())
        loadBroughtForward();
    return m_grid.active() || !m_broken;
}

void RegisterModel::loadBroughtForward()
{
    QString error;
    if (!m_grid.loadBroughtForward(Db::main(), &error)) {
        fail(error);
        return;
    }
    if (m_shown > 0)
        emit dataChanged(index(0, 0), index(m_shown - 1, kColumns - 1), {Qt::DisplayRole});
}

void RegisterModel::fail(const QString& message)
{
    ++m_generation;
    beginResetModel();
    m_grid.clear();
    m_broken = true;
    m_shown = 0;
    endResetModel();
    emit failed(message);
}

void RegisterModel::setTitles(const QStringList& titles)
{
    m_titles = titles;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void RegisterModel::setAllMarks(Mark mark)
{
    if (!fetchAll())
        return;
    m_grid.setAllMarks(mark);
    if (m_shown > 0)
        emit dataChanged(index(0, 1), index(m_shown - 1, 1), {Qt::BackgroundRole});
}

void RegisterModel::setMark(int gridRow, Mark mark)
{
    m_grid.setMark(gridRow, mark);
    if (gridRow >= 1 && gridRow <= m_shown) {
        const QModelIndex i = index(gridRow - 1, 1);
        emit dataChanged(i, i, {Qt::BackgroundRole});
    }
}

void RegisterModel::markIssued()
{
    if (!fetchAll())
        return;
    const RowMap map = m_grid.map();
    for (int r = 2; r < map.rows(); ++r)
        if (map.kind(r) == RowMap::Cheque && isIssuedText(m_grid.text(r, 7)))
            m_grid.setMark(r, Mark::Blue);
    if (m_shown > 0)
        emit dataChanged(index(0, 1), index(m_shown - 1, 1), {Qt::BackgroundRole});
}

int RegisterModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_shown; }

int RegisterModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant RegisterModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown)
        return QVariant();
    const int gridRow = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return m_grid.text(gridRow, index.column());
    case Qt::BackgroundRole: {
        const QColor c = m_grid.background(gridRow, index.column());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::TextAlignmentRole:
        if (index.column() >= 7 && index.column() <= 9)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant RegisterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_titles.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool RegisterModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_grid.active() && !m_grid.complete() && !m_broken;
}

void RegisterModel::fetchMore(const QModelIndex& parent)
{
    // Pages grow with the list, so scrolling to the end of a long one takes
    // few statements and few insertions into the view.
    if (canFetchMore(parent))
        fetchPage(qBound(pageSize, m_grid.count(), kLargestPage));
}

}  // namespace Register
