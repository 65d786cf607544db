/*
 * Feeds a QTableView the rows of a RegisterGrid, view row r being grid row r+1. A refresh resets
 * the model, reads the first page on the main connection, then starts the sums on the sums thread;
 * when they arrive showRows adds the counted rows in steps. Cells of unread far blocks show empty
 * and queue their block through want(); once pauseMs passes with no new block asked, readWanted
 * reads them on blockThread into a detached grid copy and adopts the result. Each queued callback
 * carries m_generation and is dropped if a refresh, clear or failure came since; every failure
 * goes through fail().
 */
#include "register/RegisterModel.h"

#include <QTimer>

#include "data/Db.h"
#include "register/RegisterSums.h"

#include <memory>
#include "register/RowRules.h"

namespace Register {

// The timer is parented to the model, so it goes with it.
RegisterModel::RegisterModel(QObject* parent) : QAbstractTableModel(parent), m_pause(new QTimer(this))
{
    // Single-shot and restarted by each new block, so a read starts only after pauseMs with no new
    // block asked.
    m_pause->setSingleShot(true);
    connect(m_pause, &QTimer::timeout, this, &RegisterModel::readWanted);
}

void RegisterModel::want(int block) const
{
    // Called from the const data(), hence the mutable members; a block already being read is not
    // asked for again.
    if (m_reading.contains(block))
        return;
    // The blocks of one paint share a turn of the event loop: a new paint
    // forgets what the last one asked for, so a drag reads only where it stops.
    auto* self = const_cast<RegisterModel*>(this);
    if (!m_paintTurn) {
        m_paintTurn = true;
        m_wanted.clear();
        // This zero timer runs after the current paint, so the next paint opens a new turn and
        // clears m_wanted.
        QTimer::singleShot(0, self, [self] { self->m_paintTurn = false; });
    }
    if (!m_wanted.contains(block)) {
        m_wanted.insert(block);
        // Only a new block restarts the wait; the same block asked again in one paint does not
        // postpone it.
        m_pause->start(pauseMs);
    }
}

void RegisterModel::readWanted()
{
    if (m_wanted.isEmpty() || !m_grid.active())
        return;
    // From here until the answer, want() ignores these blocks.
    m_reading = m_wanted;
    m_wanted.clear();
    const QList<int> blocks = m_reading.values();
    // A copy with no connection, shared read-only; each worker grid is detached from it onto the
    // worker's connection.
    const auto proto = std::make_shared<const RegisterGrid>(m_grid.detached(QSqlDatabase()));
    const int gen = m_generation;
    // A newer read supersedes this one (its statement is stopped).
    blockThread().start(this, [this, gen, blocks, proto](const QSqlDatabase& db, const QString& openError,
                                                         const std::function<bool()>& stale) -> std::function<void()> {
        auto g = std::make_shared<RegisterGrid>(proto->detached(db));
        QString error = openError;
        // With no connection the loop is skipped and openError becomes the answer's error, so the
        // model fails.
        if (db.isValid())
            for (int b : blocks) {
                if (stale())
                    return {};
                // Block b starts at cheque b × blockRows: with 1000 rows per block, block 3 reads
                // from cheque 3000.
                if (g->readBlockOf(b * g->blockRows()))
                    continue;
                // A server's cancel meant for the read before may land on
                // this one: once more before it counts as failed.
                auto again = std::make_shared<RegisterGrid>(proto->detached(db));
                if (!stale() && again->readBlockOf(b * again->blockRows())) {
                    // The second grid takes the blocks already read into g, so none are lost.
                    again->adopt(std::move(*g));
                    g = again;
                    continue;
                }
                error = g->error();
                break;
            }
        // The grid handed to the window's thread keeps nothing of the worker's connection.
        g->forgetConnection();
        return [this, gen, blocks, g, error] {
            if (gen != m_generation)
                return;
            m_reading.clear();
            if (!error.isEmpty()) {
                fail(error);
                return;
            }
            m_grid.adopt(std::move(*g));
            for (int b : blocks) {
                // Clamped to the shown rows: with 1000 rows per block and 2500 shown, block 2
                // repaints view rows 2001 to 2499.
                const int first = qMin(b * m_grid.blockRows() + 1, m_shown - 1);
                const int last = qMin(first + m_grid.blockRows() - 1, m_shown - 1);
                // With no rows shown first is -1, so nothing is signalled.
                if (first >= 0 && last >= first)
                    emit dataChanged(index(first, 0), index(last, kColumns - 1), {Qt::DisplayRole});
            }
        };
    });
}

void RegisterModel::dropBlockReads()
{
    blockThread().cancel();
    m_pause->stop();
    m_wanted.clear();
    m_reading.clear();
}

bool RegisterModel::refresh(const ListQuery& query)
{
    // Raised before anything else, so every callback queued for the last run finds another
    // generation and does nothing.
    const int gen = ++m_generation;
    dropBlockReads();
    beginResetModel();
    m_grid.reset(query);
    m_grid.setBlockRows(m_blockRows);
    m_broken = false;
    m_failQueued = false;
    // Set inside the reset, so views learn the new count at endResetModel.
    m_shown = modelRows();
    endResetModel();
    // A failed first page has already gone through fail(); the sums are never started.
    if (!fetchPage(pageSize))
        return false;
    // The first rows are painted before any sum is read.
    SumsThread::instance().start(query, m_grid.decimals(), this,
                                 [this, gen](bool ok, const Sums& sums, const QString& error) {
                                     // When fetchAll loaded the sums itself, the thread's later
                                     // answer is ignored.
                                     if (gen != m_generation || m_grid.broughtForwardLoaded())
                                         return;
                                     if (!ok) {
                                         fail(error);
                                         return;
                                     }
                                     m_grid.setSums(sums);
                                     sumsArrived();
                                 });
    return true;
}

void RegisterModel::clearRows()
{
    ++m_generation;
    SumsThread::instance().cancel();
    dropBlockReads();
    beginResetModel();
    m_grid.clear();
    m_broken = false;
    m_shown = 0;
    endResetModel();
}

void RegisterModel::showRows(bool all)
{
    // A long list joins the view in steps, the loop turning between them
    // (each step costs the view's header time in proportion to its rows).
    constexpr int kRowsPerStep = 500000;
    // Example: 1,200,000 rows with 200 shown and all false go in up to 500,200, then 1,000,200,
    // then 1,200,000, over three turns.
    const int rows = modelRows();
    if (rows > m_shown) {
        const int upTo = all ? rows : qMin(rows, m_shown + kRowsPerStep);
        beginInsertRows(QModelIndex(), m_shown, upTo - 1);
        m_shown = upTo;
        endInsertRows();
        if (upTo < rows)
            QTimer::singleShot(0, this, [this, gen = m_generation] {
                if (gen == m_generation)
                    showRows(false);
            });
    } else if (rows < m_shown) {
        beginRemoveRows(QModelIndex(), rows, m_shown - 1);
        m_shown = rows;
        endRemoveRows();
    }
}

bool RegisterModel::fetchPage(int limit)
{
    QString error;
    if (!m_grid.fetchPage(Db::main(), limit, &error)) {
        fail(error);
        return false;
    }
    // A page's rows join at once.
    showRows(true);
    return true;
}

bool RegisterModel::fetchAll()
{
    // Reads the sums now on the main connection, cancelling the thread's job, whose answer would
    // be dropped anyway.
    if (m_grid.active() && !m_grid.broughtForwardLoaded()) {
        SumsThread::instance().cancel();
        QString error;
        if (!m_grid.loadBroughtForward(Db::main(), &error)) {
            fail(error);
            return false;
        }
        sumsArrived();
    }
    showRows(true);
    // True while the grid is active, or when it is inactive without a failure (cleared).
    return m_grid.active() || !m_broken;
}

void RegisterModel::sumsArrived()
{
    // Adds the counted rows in steps, then repaints every shown row in one signal.
    showRows(false);
    if (m_shown > 0)
        emit dataChanged(index(0, 0), index(m_shown - 1, kColumns - 1), {Qt::DisplayRole});
    emit sumsShown();
}

void RegisterModel::fail(const QString& message)
{
    // As clearRows, but m_broken stays true, so canFetchMore answers false until the next refresh.
    ++m_generation;
    SumsThread::instance().cancel();
    dropBlockReads();
    beginResetModel();
    m_grid.clear();
    m_broken = true;
    m_shown = 0;
    endResetModel();
    emit failed(message);
}

void RegisterModel::checkBroken() const
{
    // A block read inside a view's paint fails after the paint.
    if (!m_grid.broken() || m_failQueued)
        return;
    // One failure is queued at most; refresh clears the flag.
    m_failQueued = true;
    const int gen = m_generation;
    const QString message = m_grid.error();
    auto* self = const_cast<RegisterModel*>(this);
    QTimer::singleShot(0, self, [self, gen, message] {
        if (gen == self->m_generation)
            self->fail(message);
    });
}

QString RegisterModel::text(int gridRow, int column, Form form) const
{
    const QString t = m_grid.text(gridRow, column, form);
    // The grid may be broken once its text is read; checkBroken queues the failure for after the
    // paint.
    checkBroken();
    return t;
}

void RegisterModel::setTitles(const QStringList& titles)
{
    m_titles = titles;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void RegisterModel::setAllMarks(Mark mark)
{
    m_grid.setAllMarks(mark);
    if (m_shown > 0)
        emit dataChanged(index(0, 1), index(m_shown - 1, 1), {Qt::BackgroundRole});
}

void RegisterModel::setMark(int gridRow, Mark mark)
{
    m_grid.setMark(gridRow, mark);
    // Grid row 0 is the header and has no view row; grid row r is view row r-1.
    if (gridRow >= 1 && gridRow <= m_shown) {
        const QModelIndex i = index(gridRow - 1, 1);
        emit dataChanged(i, i, {Qt::BackgroundRole});
    }
}

void RegisterModel::markIssued()
{
    // fetchAll first, so every counted row is in the grid before marking.
    if (!fetchAll())
        return;
    const RowMap map = m_grid.map();
    // From grid row 2: past the header and the brought-forward row; column 7's text decides.
    for (int r = 2; r < map.rows(); ++r)
        if (map.kind(r) == RowMap::Cheque && isIssuedText(text(r, 7)))
            m_grid.setMark(r, Mark::Blue);
    if (m_shown > 0)
        emit dataChanged(index(0, 1), index(m_shown - 1, 1), {Qt::BackgroundRole});
}

QSet<int> RegisterModel::markedKeys() const
{
    QSet<int> out;
    const RowMap map = m_grid.map();
    for (int r = 2; r < map.rows(); ++r)
        if (m_grid.mark(r) == Mark::Blue)
            out.insert(m_grid.key(r));
    // Key 0 never appears in the answer.
    out.remove(0);
    return out;
}

void RegisterModel::markKeys(const QSet<int>& keys)
{
    // An empty set returns before loading the sums.
    if (keys.isEmpty() || !fetchAll())
        return;
    const RowMap map = m_grid.map();
    for (int r = 2; r < map.rows(); ++r)
        if (map.kind(r) == RowMap::Cheque && keys.contains(m_grid.key(r)))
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
    // View row 0 is grid row 1, the brought-forward row.
    const int gridRow = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case WorkbookTextRole: {
        // A row far from the kept blocks shows empty until its block, read
        // off the window's thread, arrives.
        const int cheque = m_grid.map().chequeIndex(gridRow);
        if (m_grid.map().kind(gridRow) == RowMap::Cheque && m_grid.needsPositionRead(cheque)) {
            // Example: cheque 2500 with 1000 rows per block asks for block 2.
            want(cheque / m_grid.blockRows());
            return QString();
        }
        return text(gridRow, index.column(), role == WorkbookTextRole ? Form::Accounts : Form::Screen);
    }
    case Qt::BackgroundRole: {
        const QColor c = m_grid.background(gridRow, index.column());
        // An invalid colour gives no background, leaving the view's own.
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
    // Before the count arrives the list grows a page at a time as it is
    // scrolled; after, every row is there and read when shown.
    if (canFetchMore(parent))
        fetchPage(qBound(pageSize, m_grid.count(), m_grid.blockRows()));
}

}  // namespace Register
