#pragma once
// The register grid's content without a widget: the row numbering that the
// row actions, the reprint run and the export read, the cheque rows, the
// brought-forward sums, the running balance and the totals, and the text of
// every cell.
//
// Grid rows: 0 the header, 1 brought forward, 2 .. N + 1 the cheques,
// N + 2 "Total", N + 3 empty; N + 4 rows in all once the count is known.
// Each row shows its amounts at its own account's decimals. The brought-
// forward sums, the totals and the row count come from aggregate statements
// that round every stored amount to its account's decimals before adding
// (Sums), so balances and totals add exactly what the rows show.
//
// Rows are read in blocks, each a bounded statement of its own that goes on
// from a neighbouring block (or from the end of the list, or by position),
// and only a fixed number of blocks is kept: memory stays the same whatever
// the list's length, and the last rows need only the rows near them.

#include <QColor>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "register/RegisterViews.h"
#include "runtime/Currency.h"

namespace Register {

constexpr int kColumns = 13;
// Widths in twips; the window sets column 12's anew on every resize.
extern const int kColumnTwips[kColumns];
bool isHiddenColumn(int column);  // 0, 7, 9, 10: one twip wide
// The twips the shown columns take at their widths above.
int shownColumnsTwips();

// The light orange of the brought-forward and total rows (&HC0E0FF).
QColor bandColour();

// Column 1's mark on a cheque row: never set, white, or blue (selected).
enum class Mark : quint8 { None = 0, White = 1, Blue = 2 };

// An amount at decimals as a row shows it, in currency numbers.
Runtime::Currency shownAmount(double value, int decimals);
// "," between thousands, "." before three decimals, "-" in front.
QString balanceText(Runtime::Currency value);

// Where a grid row lies in the layout above.
struct RowMap {
    enum Kind { Header, BroughtForward, Cheque, Total, Empty, Outside };
    int cheques = 0;        // cheque rows known so far
    bool complete = false;  // the total and the empty row are there
    Kind kind(int gridRow) const;
    int chequeIndex(int gridRow) const { return gridRow - 2; }  // for Cheque rows
    int gridRowOf(int chequeIndex) const { return chequeIndex + 2; }
    int rows() const { return 2 + cheques + (complete ? 2 : 0); }  // the grid's Rows
};

// A view's sums, in currency numbers: brought forward (none without a
// brought-forward statement, or over no cheque), the list's totals, and its
// row count.
struct Sums {
    std::optional<qint64> bfIssued, bfReceived;
    int bfDecimals = 2;  // the most decimals among the accounts brought forward
    qint64 issued = 0, received = 0;
    int decimals = 2;  // the most decimals among the list's accounts
    qint64 count = 0;
};

// Runs one statement and gives its first row; false with the reason when it
// fails. The window's thread reads through the data layer, the sums' own
// thread through its own connection.
using SumsReader = std::function<bool(const Statement&, QVariantList* row, QString* error)>;
SumsReader snapshotReader(const QSqlDatabase& db);
// The sums of a view; stop(), when given, is asked between statements.
bool computeSums(const QSqlDatabase& db, const ListQuery& q, const Decimals& decimals, const SumsReader& read,
                 Sums* out, QString* error, const std::function<bool()>& stop = {});

class RegisterGrid;
// The texts that decide how wide a column of counts or sums must be, once
// the sums are in: the last serial (column 1), the brought-forward and total
// figures (columns 7 to 9); none for the other columns, which their designed
// widths hold.
QStringList figureTexts(const RegisterGrid& grid, int column);

// How balances and totals are written: in the screen's balance form (three
// decimals), or at the decimals of the accounts they add up (the workbook,
// beside rows at their own decimals).
enum class Form { Screen, Accounts };

class RegisterGrid {
public:
    // Starts a new list; nothing is read yet.
    void reset(const ListQuery& query);
    // No list at all: the grid has its header row only.
    void clear();

    bool active() const { return m_active; }
    // The row count is known: the total and the empty row are there.
    bool complete() const { return m_countKnown; }
    int count() const { return m_countKnown ? m_count : m_known; }
    RowMap map() const { return {count(), m_countKnown}; }
    const ListQuery& query() const { return m_query; }
    // The accounts' decimals, read with the first page.
    const Decimals& decimals() const { return m_decimals; }

    // Reads the rows after those read so far, at most limit; the count is
    // known when a page comes back short. False with the database's message
    // on failure.
    bool fetchPage(const QSqlDatabase& db, int limit, QString* error = nullptr);
    // Reads the sums (and with them the count) now, when not read yet.
    bool loadBroughtForward(const QSqlDatabase& db, QString* error = nullptr);
    bool fetchAll(const QSqlDatabase& db, QString* error = nullptr) { return loadBroughtForward(db, error); }
    bool broughtForwardLoaded() const { return m_sums.has_value(); }
    // Sums read elsewhere (the sums' own thread).
    void setSums(const Sums& sums);

    // A cell's text by grid row, reading the row's block when it is not
    // kept; "" outside the grid. Balances and sums are empty until the sums
    // are loaded.
    QString text(int gridRow, int column, Form form = Form::Screen) const;
    // Colour of a cell, invalid for the grid's default.
    QColor background(int gridRow, int column) const;

    Mark mark(int gridRow) const;
    void setMark(int gridRow, Mark m);
    void setAllMarks(Mark m);  // every cheque row

    int key(int gridRow) const;  // CAutokey of a cheque row, 0 otherwise

    // A block read that failed: its reason; the list is then of no use.
    bool broken() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    // Cheque rows held in memory (bounded whatever the list's length).
    int rowsHeld() const;

    static constexpr int kBlockRows = 256;
    static constexpr int kMaxBlocks = 48;
    // Rows per block (kBlockRows; tests make it small). Set before reading.
    int blockRows() const { return m_blockRows; }
    void setBlockRows(int rows) { m_blockRows = qMax(1, rows); }

    // The cheque row (by index) would be read by its position, far from any
    // kept block: an OFFSET read and a sum of the rows on one side, too slow
    // for the window's thread on a long list.
    bool needsPositionRead(int index) const;
    // A grid for another thread: this one's list, decimals, count and sums,
    // no rows, reading on db. readBlockOf() then reads the block of a row
    // there with its balance.
    RegisterGrid detached(const QSqlDatabase& db) const;
    bool readBlockOf(int index);
    // Lets go of the connection given to detached(), before the grid leaves
    // that connection's thread.
    void forgetConnection() { m_db = QSqlDatabase(); }
    // Takes the blocks another grid read for the same list (kept ones stay).
    void adopt(RegisterGrid&& other);

private:
    struct Row {
        qint64 amt = 0, amtRec = 0;  // currency raw, at the row's decimals
        qint64 cum = 0;              // received - issued within the block up to this row
        qint32 key = 0, odate = 0, cdate = 0, cno = 0;
        QString party, bank, user, ref, status;
        QVariant order;  // the order column exactly as stored
        quint8 nulls = 0;
        quint8 decimals = 2;
    };
    enum NullBit : quint8 { NoOdate = 1, NoCdate = 2, NoCno = 4, NoAmt = 8, NoAmtRec = 16 };
    struct Block {
        std::vector<Row> rows;
        std::optional<qint64> before;  // received - issued of the rows before it
        std::optional<qint64> after;   // and of those after it (a complete block)
        qint64 net = 0;
        quint64 used = 0;
    };
    enum class Seek { After, Before, FromEnd, Offset, OffsetFromEnd };

    QSqlDatabase db() const;
    bool readDecimals() const;
    bool read(Seek seek, const Row* from, int limit, int offset, std::vector<Row>* out) const;
    static void finish(Block& b);
    // nullptr when it cannot be read. Reading keeps a bounded cache, so the
    // reads are "const".
    const Row* row(int index) const;
    std::optional<qint64> before(int blockIndex) const;
    QString chequeText(const Row& r, int index, int column, Form form) const;
    QString balance(qint64 raw, Form form) const;
    qint64 bfNet() const;
    void evict(int keep) const;

    ListQuery m_query;
    QSqlDatabase m_db;
    mutable Decimals m_decimals;
    mutable bool m_decimalsRead = false;
    bool m_active = false;
    bool m_countKnown = false;
    int m_count = 0;
    // The rows read forward from the start before the count is known.
    int m_known = 0;
    QVariant m_tailOrder;
    qint32 m_tailKey = 0;
    qint64 m_tailNet = 0;
    mutable std::map<int, Block> m_blocks;
    mutable quint64 m_clock = 0;
    std::optional<Sums> m_sums;
    QHash<int, Mark> m_marks;
    Mark m_allMark = Mark::None;
    mutable QString m_error;
    int m_blockRows = kBlockRows;
};

}  // namespace Register
