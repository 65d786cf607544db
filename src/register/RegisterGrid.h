#pragma once
// The register grid's content without a widget: the row numbering that the
// row actions, the reprint run and the export read, the cheque rows in a
// compact form, the brought-forward sums, the running balance and the
// totals, and the text of every cell (formatted when asked for).
//
// Grid rows: 0 the header, 1 brought forward, 2 .. N + 1 the cheques,
// N + 2 "Total", N + 3 empty; N + 4 rows in all once the list is complete.
// Amounts are kept as shown (rounded to the grid's amount form) in currency
// numbers, so the balance and the totals add exactly what the grid shows.
//
// The list is read in pages, each a bounded statement of its own that goes
// on after the last row read, so no statement stays open between pages.

#include <QColor>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>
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

// "0.00", or "0.000" when the divisor is "1000".
int decimalsFor(const QString& vchDec);
// An amount as the grid shows it, in currency numbers.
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

class RegisterGrid {
public:
    // Starts a new list; nothing is read yet. Without a brought-forward
    // statement the brought-forward row holds only its balance.
    void reset(const ListQuery& query, const QString& vchDec);
    // No list at all: the grid has its header row only.
    void clear();

    bool active() const { return m_active; }
    bool complete() const { return m_complete; }
    int count() const { return m_count; }
    RowMap map() const { return {count(), m_complete}; }

    // Reads the next page of at most limit rows; the list is complete when a
    // page comes back short. False with the database's message on failure.
    bool fetchPage(const QSqlDatabase& db, int limit, QString* error = nullptr);
    bool fetchAll(const QSqlDatabase& db, QString* error = nullptr);
    // Runs the brought-forward statement (once).
    bool loadBroughtForward(const QSqlDatabase& db, QString* error = nullptr);
    bool broughtForwardLoaded() const { return m_bfLoaded; }

    // A cell's text by grid row; "" outside the grid. The balances and the
    // sums are empty until the brought-forward sums are loaded.
    QString text(int gridRow, int column) const;
    // Colour of a cell, invalid for the grid's default.
    QColor background(int gridRow, int column) const;

    Mark mark(int gridRow) const;
    void setMark(int gridRow, Mark m);
    void setAllMarks(Mark m);  // every cheque row read so far

    int key(int gridRow) const;  // CAutokey of a cheque row, 0 otherwise
    int decimals() const { return m_decimals; }

private:
    struct Row {
        qint64 amt = 0, amtRec = 0;  // currency raw, as shown
        qint64 cum = 0;              // received - issued over the cheque rows up to this one
        qint32 key = 0, odate = 0, cdate = 0, cno = 0;
        qint32 party = -1, bank = -1, user = -1, ref = -1, status = -1;  // string pool, -1 null
        quint8 nulls = 0;
        Mark mark = Mark::None;
    };
    enum NullBit : quint8 { NoOdate = 1, NoCdate = 2, NoCno = 4, NoAmt = 8, NoAmtRec = 16 };

    qint32 intern(const QVariant& v);
    const QString& str(qint32 i) const;
    QString chequeText(const Row& r, int index, int column) const;
    Runtime::Currency bfBalance() const;
    qint64 lastCum() const { return m_count ? row(m_count - 1).cum : 0; }
    // Rows live in fixed blocks, so a growing list never copies the rows
    // it has (and never holds two copies of them at once).
    static constexpr int kBlockBits = 12;
    Row& row(int i) { return m_blocks[size_t(i) >> kBlockBits][size_t(i) & ((1u << kBlockBits) - 1)]; }
    const Row& row(int i) const
    {
        return m_blocks[size_t(i) >> kBlockBits][size_t(i) & ((1u << kBlockBits) - 1)];
    }
    void append(const Row& r);

    ListQuery m_query;
    bool m_active = false;
    bool m_complete = false;
    int m_decimals = 2;
    std::vector<std::unique_ptr<Row[]>> m_blocks;
    int m_count = 0;
    QStringList m_strings;
    QHash<QString, qint32> m_stringIndex;
    QVariant m_lastOrder;  // the order value of the last row read
    qint64 m_sumIssued = 0, m_sumReceived = 0;
    bool m_bfLoaded = false;
    std::optional<qint64> m_bfIssued, m_bfReceived;
};

}  // namespace Register
