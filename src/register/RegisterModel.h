#pragma once
// The register grid's model: the rows of RegisterGrid for a QTableView. The
// view's row 0 is the grid's brought-forward row (the grid's row 0 is the
// view's header). A refresh reads the first page at once; the sums (brought
// forward, totals, row count) are read on their own thread, and when they
// arrive the view has every row, each read in its block when it is shown.
// Whatever needs the sums or the whole count calls fetchAll() first, which
// reads them now when they have not arrived.

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>

#include "register/RegisterGrid.h"

class QTimer;

namespace Register {

class RegisterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RegisterModel(QObject* parent = nullptr);

    // Runs a view: the first page at once, the brought-forward sums next.
    // False (and failed()) when a statement fails: the grid then has its
    // header row only.
    bool refresh(const ListQuery& query);
    // The header row only.
    void clearRows();
    // The sums and the count, read now when they have not arrived; false
    // (and failed()) on error.
    bool fetchAll();
    // A refresh's sums are still on their way, or the rows they counted
    // are still joining the view.
    bool sumsPending() const
    {
        return (m_grid.active() && !m_grid.broughtForwardLoaded() && !m_broken) || m_shown < modelRows();
    }

    void setTitles(const QStringList& titles);
    const RegisterGrid& grid() const { return m_grid; }
    // The grid's Rows: header, brought forward, cheques, total, empty.
    int gridRows() const { return m_grid.active() ? m_grid.map().rows() : 1; }
    QString text(int gridRow, int column, Form form = Form::Screen) const;
    // A cell's text as the workbook takes it: balances and totals at the
    // accounts' decimals (Form::Accounts).
    static constexpr int WorkbookTextRole = Qt::UserRole + 1;

    // Column 1's mark of every cheque row ("Deselect All" makes them white).
    void setAllMarks(Mark mark);
    // One cheque row's mark; "Select All" marks every issued cheque row.
    void setMark(int gridRow, Mark mark);
    void markIssued();
    // The register keys of the rows marked blue, and marking blue the rows
    // of such keys (after a refill: the rows a reprint left).
    QSet<int> markedKeys() const;
    void markKeys(const QSet<int>& keys);

    int pageSize = 200;
    // Rows per block of the grid (tests make it small); set before refresh.
    void setBlockRows(int rows) { m_blockRows = rows; }
    // Blocks far from any kept one are read on their own thread once the
    // view has stayed on them this long; their rows show empty until then.
    int pauseMs = 60;
    // Such a read asked for or running.
    bool blocksPending() const { return !m_wanted.isEmpty() || !m_reading.isEmpty(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    void failed(const QString& message);
    // The sums arrived: every row, "Total" and the count are there.
    void sumsShown();

private:
    bool fetchPage(int limit);
    void sumsArrived();
    void fail(const QString& message);
    void showRows(bool all);
    void checkBroken() const;
    int modelRows() const { return gridRows() - 1; }  // without the header
    // A far block a paint asked for; read when the view pauses on it.
    void want(int block) const;
    void readWanted();
    void dropBlockReads();

    RegisterGrid m_grid;
    QStringList m_titles;
    int m_generation = 0;  // the refresh a pending sum belongs to
    int m_shown = 0;       // rows the views have been told of
    bool m_broken = false; // a statement failed: nothing more to fetch
    mutable bool m_failQueued = false;
    int m_blockRows = RegisterGrid::kBlockRows;
    // The far blocks the latest paint asked for, and those being read.
    mutable QSet<int> m_wanted;
    mutable bool m_paintTurn = false;
    QSet<int> m_reading;
    QTimer* m_pause = nullptr;
};

}  // namespace Register
