#pragma once
// The bill lines of a voucher window: the grid FG, edited in place through a
// floating text box (Text1) laid over the current cell, and its total. One
// component serves the voucher windows; what differs between them comes in
// as options.
//
// Rows count as the windows count them: row 0 is the headings (the grid's
// header), rows 1.. the bill lines. Column 0 is the serial number and never
// becomes the current cell; columns 1 to 4 are bill number, date,
// description and amount.
//
// Tab and Shift+Tab go from cell to cell (Bill No to Amount, line after
// line), an open edit committed through the rules, and leave the grid only
// from its last or its first cell.
//
// An edit ends in one of three ways: moving to another cell commits through
// the rules (a Date that is no date becomes today, an Amount that is no
// number "0.00"); the editor losing the focus, or the grid getting it,
// commits the text as typed; Escape drops it (where the window has the keys).

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "vouchers/VoucherRecords.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
struct VoucherFill;

class BillGrid : public QObject {
    Q_OBJECT
public:
    // The total at the decimals of the window's account (setDivisor).
    enum class Total {
        Payment,  // 3 decimals grouped for the divisor "1000", else "0.00"
        Receipt,  // "0.00", or "0.000" for the divisor "1000"
        Amount    // the same, also into the window's amount box
    };
    struct Options {
        QString section;              // saved widths: the window's name
        QList<int> widths;            // twips, columns 0..; a column beyond keeps the default
        int columns = 6;
        bool multiLine = false;       // Enter starts a new line; Description gets a taller editor
        bool editorKeys = false;      // Escape, Up and Down in the editor
        bool totalOnCellMove = false; // the total follows every change of the current cell
        Total total = Total::Payment;
        bool enterMoves = false;      // Enter: next column; from Amount on a new line's "Bill No"
        QLineEdit* amount = nullptr;  // Total::Amount: gets the total too; a plain commit recomputes
    };

    BillGrid(QTableWidget* grid, QPlainTextEdit* editor, QLabel* total, Options options,
             QObject* parent = nullptr);

    // Columns, headings (a format string: captions between "|", each may
    // start with an alignment mark), widths, saved widths, one empty line.
    void setfg(const QString& headings);
    // Appends the stored lines, numbered from 1 (the grid is used right after
    // set-up, so one empty line stays when there are none).
    void addFG(const QList<VoucherRecords::Line>& lines);
    // The sub-unit divisor of the voucher's account ("100", "1000"; anything
    // else counts as "100"): the total's decimals. The total is shown anew.
    void setDivisor(const QString& divisor);
    // The lines' sum, an open edit's text counted as typed, into the total
    // label, and into the window's amount box (Total::Amount) unless
    // intoAmount is false. It runs on every change of the lines, each key
    // of an edit included.
    void getTot(bool intoAmount = true);
    // The lines as the grid holds them, in order.
    QList<VoucherRecords::Line> lines() const;
    // The lines that are not blank, an open edit's text in its cell as typed:
    // what the window would lose if it went now.
    QList<VoucherRecords::Line> typedLines() const;
    // The line of a row (1..) as the grid holds it.
    VoucherRecords::Line line(int row) const;
    // The cell text of a row (1..) and column; "" when none.
    QString cell(int row, int column) const;
    // The bill lines' columns by their headings as the grid shows them
    // ("billno" is "Bill No"), for the messages that refuse a text.
    QHash<QString, QString> fieldNames() const;

    // Takes out the blank lines (VoucherRecords::blankLine), numbering the
    // others from 1 again; one empty line stays when none is left.
    void dropBlankLines();
    void addRow();  // "Add Row": an empty line at the end
    void remRow();  // "Rem Row": the current line, never the only one

    // Opens the editor over the current cell: a printable key other than the
    // space starts it with that character, anything else with the cell's text.
    void showEditor(int keyCode);
    bool editing() const;
    // Ends an open edit as typed (before the window stores or prints).
    void plainCommit();

    // The grid as the built-in layout takes it: headings, widths, texts of
    // the lines that are not blank, numbered from 1.
    void copyFlex(VoucherFill& fill) const;
    // Every row, headings included, columns 0 to 3 each through padCell("L", 30).
    QString textRendering() const;
    static QString padCell(const QString& text, const QString& side, int width);

    // Saves the widths under the section (the window calls it as it closes).
    void storeWidths() const;

    QTableWidget* grid() const { return m_grid; }
    QPlainTextEdit* editor() const { return m_editor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void validatedCommit(int row, int column);
    // Tab (forward) or Shift+Tab: the next or previous cell becomes current,
    // the grid holding the focus; false at the last or first cell.
    bool tabWithin(bool forward);
    void moveRow(int by);
    void setRows(int rows);

    QTableWidget* m_grid;
    QPlainTextEdit* m_editor;
    bool m_controlGone = false;  // the window is deleting its controls
    QLabel* m_total;
    Options m_opt;
    // The text of a row (1..) and column, an open edit's as typed.
    QString typedCell(int row, int column) const;

    QString m_divisor = QStringLiteral("100");
    int m_editRow = -1, m_editColumn = -1;
    bool m_editing = false;
};
