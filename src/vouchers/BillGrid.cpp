/*
 * Turns a QTableWidget and a floating QPlainTextEdit into an in-place editor for bill lines with a
 * running total. The constructor turns off the grid's own editing and Tab handling and puts one
 * event filter on the grid, its viewport and the editor; eventFilter maps keys, double-clicks and
 * focus changes onto showEditor, tabWithin and the two commits. An open edit is held in m_editing,
 * m_editRow and m_editColumn, with a 0-based row, while public row arguments start at 1 and cell
 * subtracts one. getTot reads through typedCell, so text still in the editor counts. setfg must
 * run first: it sets the columns and the one starting row that addFG and setRows build on.
 */
#include "vouchers/BillGrid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>

#include "kit/WindowSetup.h"
#include "data/Globals.h"
#include "runtime/Dates.h"
#include "runtime/Numbers.h"
#include "ui/saveWidths.h"
#include "vouchers/VoucherPage.h"

namespace {
// Column 1 is the bill number; 0 is the serial, which setRows disables.
constexpr int kDate = 2, kDescription = 3, kAmount = 4;
// The Description editor's height when Options::multiLine is set, converted by
// WindowSetup::twipsToPixels.
constexpr int kTallEditorTwips = 600;

// 1 for Tab, -1 for Shift+Tab, 0 for any other key.
int tabDirection(const QKeyEvent* k)
{
    // A chord with Ctrl, Alt or Meta is left to the grid, so Ctrl+Tab never moves between cells
    // here.
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    // Shift+Tab can arrive either as Key_Backtab or as Key_Tab with Shift held; both count as
    // backward.
    if (k->key() == Qt::Key_Backtab || (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ShiftModifier)))
        return -1;
    return k->key() == Qt::Key_Tab ? 1 : 0;
}
}  // namespace

BillGrid::BillGrid(QTableWidget* grid, QPlainTextEdit* editor, QLabel* total, Options options, QObject* parent)
    : QObject(parent), m_grid(grid), m_editor(editor), m_total(total), m_opt(std::move(options))
{
    // Qt's item editor never opens; every edit goes through m_editor, placed over the cell by
    // showEditor.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // With a minimum of 1, small converted or saved widths stay as given and are not raised to
    // Qt's default minimum.
    m_grid->horizontalHeader()->setMinimumSectionSize(1);
    QPalette p = m_grid->palette();
    p.setColor(QPalette::Base, Qt::white);
    // The serial column is disabled (never current) but reads as text.
    p.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
    m_grid->setPalette(p);
    // Tab is the grid's own (tabWithin); at its ends it moves the focus on.
    m_grid->setTabKeyNavigation(false);
    // Double-clicks go to the viewport, not the table itself, so the viewport needs the filter
    // too.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);

    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(m_grid->font());
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No Tab character is ever typed into the editor; the filter turns the key into a cell move
    // before the editor sees it.
    m_editor->setTabChangesFocus(true);
    m_editor->hide();
    m_editor->installEventFilter(this);
    // Either control being destroyed sets m_controlGone, which makes eventFilter ignore both from
    // then on.
    for (QObject* control : {static_cast<QObject*>(m_grid), static_cast<QObject*>(m_editor)})
        connect(control, &QObject::destroyed, this, [this] { m_controlGone = true; });
    // The total follows an edit as it is typed.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        // Only edits in the Amount column can change the sum.
        if (m_editing && m_editColumn == kAmount)
            getTot();
    });

    // This also fires on setCurrentCell calls from tabWithin and the Enter handling.
    // validatedCommit is given the stored edit cell, which is the cell being left, not the new
    // one.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) {
        // A move to another cell ends an open edit through the rules.
        if (m_editing)
            validatedCommit(m_editRow, m_editColumn);
        if (m_opt.totalOnCellMove)
            getTot();
    });
}

// Creates the column 0 item of each row that lacks one, with no flags, so it is disabled and can
// never become current. Cells in other columns stay without items, and cell reads those as "".
void BillGrid::setRows(int rows)
{
    m_grid->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        QTableWidgetItem* serial = m_grid->item(r, 0);
        if (!serial) {
            serial = new QTableWidgetItem();
            m_grid->setItem(r, 0, serial);
        }
        serial->setFlags(Qt::NoItemFlags);
    }
}

void BillGrid::setfg(const QString& headings)
{
    m_editing = false;
    m_editor->hide();
    // clear() removes the items and header texts; setRowCount(0) then drops the old rows so
    // setRows(1) builds one fresh row.
    m_grid->clear();
    m_grid->setRowCount(0);
    m_grid->setColumnCount(m_opt.columns);
    // Each caption loses a leading alignment mark, so "<Bill No" becomes "Bill No".
    QStringList captions = headings.split(QLatin1Char('|'));
    for (QString& c : captions)
        if (!c.isEmpty() && QStringLiteral("<^>").contains(c.at(0)))
            c.remove(0, 1);
    // Missing captions become empty ones, and mid() drops any captions beyond the column count.
    while (captions.size() < m_opt.columns)
        captions << QString();
    m_grid->setHorizontalHeaderLabels(captions.mid(0, m_opt.columns));
    m_grid->horizontalHeader()->setFixedHeight(WindowSetup::twipsToPixels(350));
    // Widths come in twips; a column past the end of the list keeps the header's default size.
    for (int c = 0; c < m_opt.columns; ++c)
        m_grid->setColumnWidth(c, c < m_opt.widths.size() ? WindowSetup::twipsToPixels(m_opt.widths.at(c))
                                                          : m_grid->horizontalHeader()->defaultSectionSize());
    setRows(1);
    // Loaded after the defaults, so a width saved under the section overrides the one in the
    // options.
    saveWidths::loadColWidths(m_grid, m_opt.section);
    // Blocking signals keeps the lambda on currentCellChanged from committing or totalling while
    // the grid is set up.
    const QSignalBlocker quiet(m_grid);
    m_grid->setCurrentCell(0, 1);
}

// Rows are only ever added. With three lines and one row, rows 2 and 3 are created; rows beyond
// the lines keep what they held. Columns 1 to 4 get new items and column 0 gets the number.
void BillGrid::addFG(const QList<VoucherRecords::Line>& lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (m_grid->rowCount() < i + 1)
            setRows(i + 1);
        const VoucherRecords::Line& l = lines.at(i);
        m_grid->item(i, 0)->setText(QString::number(i + 1));
        const QStringList texts{l.billNo, l.billDate, l.description, l.amount};
        for (int c = 0; c < texts.size(); ++c)
            m_grid->setItem(i, c + 1, new QTableWidgetItem(texts.at(c)));
    }
}

QString BillGrid::cell(int row, int column) const
{
    // Row 1 reads grid row 0; a row or column without an item gives "".
    const QTableWidgetItem* it = m_grid->item(row - 1, column);
    return it ? it->text() : QString();
}

QHash<QString, QString> BillGrid::fieldNames() const
{
    QHash<QString, QString> out;
    // Index 0 is never read; keys exist for columns 1 to 3 only, so Amount has no entry, and a
    // column without a header item is left out.
    const char* columns[] = {nullptr, "billno", "billdate", "descr"};
    for (int c = 1; c <= kDescription; ++c)
        if (const QTableWidgetItem* h = m_grid->horizontalHeaderItem(c))
            out.insert(QString::fromLatin1(columns[c]), h->text());
    return out;
}

// Columns 1 to 4 in the order of VoucherRecords::Line: bill number, date, description and amount.
VoucherRecords::Line BillGrid::line(int row) const { return {cell(row, 1), cell(row, 2), cell(row, 3), cell(row, 4)}; }

QList<VoucherRecords::Line> BillGrid::lines() const
{
    QList<VoucherRecords::Line> out;
    for (int r = 1; r <= m_grid->rowCount(); ++r)
        out.append(line(r));
    return out;
}

void BillGrid::dropBlankLines()
{
    // The open edit goes into its cell first, so a line that has only just been typed is not taken
    // as blank.
    plainCommit();
    // Walking from the bottom means removing a row never shifts rows still to be checked. The
    // rowCount check keeps the last remaining row even when it is blank.
    for (int r = m_grid->rowCount(); r >= 1; --r)
        if (VoucherRecords::blankLine(line(r)) && m_grid->rowCount() > 1)
            m_grid->removeRow(r - 1);
    // Only rows that already show a serial are numbered again. A row from addRow has an empty
    // serial and stays blank; rows "1", blank "2" and "3" become "1" and "2".
    int n = 0;
    for (int r = 1; r <= m_grid->rowCount(); ++r)
        if (QTableWidgetItem* serial = m_grid->item(r - 1, 0); serial && !serial->text().isEmpty())
            serial->setText(QString::number(++n));
}

void BillGrid::setDivisor(const QString& divisor)
{
    m_divisor = divisor;
    // false keeps the amount box as it is when only the divisor changes.
    getTot(false);
}

QString BillGrid::typedCell(int row, int column) const
{
    // m_editRow is 0-based and row starts at 1, hence the +1.
    if (m_editing && row == m_editRow + 1 && column == m_editColumn)
        return m_editor->toPlainText();
    return cell(row, column);
}

QList<VoucherRecords::Line> BillGrid::typedLines() const
{
    QList<VoucherRecords::Line> out;
    for (int r = 1; r <= m_grid->rowCount(); ++r) {
        const VoucherRecords::Line l{typedCell(r, 1), typedCell(r, 2), typedCell(r, kDescription),
                                     typedCell(r, kAmount)};
        if (!VoucherRecords::blankLine(l))
            out.append(l);
    }
    return out;
}

void BillGrid::getTot(bool intoAmount)
{
    // Added as currency numbers: the total is the lines' exact sum.
    Runtime::Currency sum;
    for (int r = 1; r <= m_grid->rowCount(); ++r)
        if (const auto n = Runtime::Currency::fromText(typedCell(r, kAmount))) {
            qint64 raw = 0;
            if (!__builtin_add_overflow(sum.raw(), n->raw(), &raw))
                sum = Runtime::Currency::fromRaw(raw);
        }
    const int decimals = Runtime::amountDecimals(m_divisor);
    // Only a Payment total at three decimals is grouped (1234.5 shows "1,234.500"); every other
    // case uses plainAmount at the divisor's decimals.
    const QString text = m_opt.total == Total::Payment && decimals == 3 ? Runtime::formatNumber(sum, u"#,##0.000")
                                                                         : Runtime::plainAmount(sum, decimals);
    m_total->setText(text);
    // The amount box is filled only when the options gave one and the caller did not pass false.
    if (m_opt.amount && intoAmount)
        m_opt.amount->setText(text);
}

// The new row gets a serial item with empty text, so dropBlankLines leaves it unnumbered.
void BillGrid::addRow() { setRows(m_grid->rowCount() + 1); }

void BillGrid::remRow()
{
    const int r = m_grid->currentRow();
    // Does nothing when there is no current row or when the row is the only one left.
    if (r < 0 || m_grid->rowCount() <= 1)
        return;
    m_grid->removeRow(r);
    getTot();
}

bool BillGrid::editing() const { return m_editing; }

void BillGrid::showEditor(int keyCode)
{
    const int row = m_grid->currentRow(), column = m_grid->currentColumn();
    // No current cell, or the disabled serial column: no editor.
    if (row < 0 || column < 1)
        return;
    // Scrolling first makes visualRect give the on-screen place of the cell.
    m_grid->scrollToItem(m_grid->item(row, 0));
    const QRect cellRect = m_grid->visualRect(m_grid->model()->index(row, column));
    // visualRect is in viewport coordinates; the editor is placed in its parent's coordinates.
    QRect box(m_grid->viewport()->mapTo(m_editor->parentWidget(), cellRect.topLeft()), cellRect.size());
    if (m_opt.multiLine && column == kDescription)
        box.setHeight(WindowSetup::twipsToPixels(kTallEditorTwips));
    m_editor->setGeometry(box);
    m_editRow = row;
    m_editColumn = column;
    m_editing = true;
    // A code above 32 starts the editor with that character: typing "5" (53) replaces the cell
    // with "5". The space that a double-click passes (32) and control codes open it with the
    // cell's current text.
    if (keyCode > 32 || keyCode < 0)
        m_editor->setPlainText(QString(QChar(keyCode)));
    else
        m_editor->setPlainText(cell(row + 1, column));
    // The cursor goes to the end so further typing appends.
    m_editor->moveCursor(QTextCursor::End);
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void BillGrid::plainCommit()
{
    if (!m_editing)
        return;
    // m_editing is cleared before hide(): hiding the focused editor sends a FocusOut, and the
    // filter commits only while m_editing is set, so no second commit happens.
    m_editing = false;
    m_grid->setItem(m_editRow, m_editColumn, new QTableWidgetItem(m_editor->toPlainText()));
    m_editor->hide();
    getTot();
}

// row and column are 0-based grid positions. A Date "31-02" that is no date becomes today in
// gDateFmt; an Amount "abc" becomes "0.00"; other columns keep the text as typed.
void BillGrid::validatedCommit(int row, int column)
{
    QString text = m_editor->toPlainText();
    if (column == kDate && !Runtime::isDate(text))
        text = Runtime::formatDate(QDate::currentDate(), gDateFmt);
    else if (column == kAmount && !Runtime::isNumber(text))
        text = QStringLiteral("0.00");
    // Cleared before hide() for the same reason as in plainCommit.
    m_editing = false;
    m_grid->setItem(row, column, new QTableWidgetItem(text));
    m_editor->hide();
    getTot();
}

bool BillGrid::tabWithin(bool forward)
{
    int r = m_grid->currentRow(), c = m_grid->currentColumn();
    if (r < 0)
        return false;
    // With 3 rows, forward from row 0 Amount goes to row 1 Bill No, and forward from row 2 Amount
    // returns false. Backward from a column past Amount lands on Amount.
    if (forward && c < kAmount)
        ++c;
    else if (forward && r + 1 < m_grid->rowCount())
        ++r, c = 1;
    else if (!forward && c > 1)
        c = qMin(c - 1, kAmount);
    else if (!forward && r > 0)
        --r, c = kAmount;
    else
        return false;
    m_grid->setCurrentCell(r, c);  // commits an open edit through the rules
    // The focus goes back to the grid even when the key came from the editor.
    m_grid->setFocus(Qt::TabFocusReason);
    return true;
}

void BillGrid::moveRow(int by)
{
    // The grid takes the focus first, which commits the text as typed; the
    // row then moves with no edit open.
    m_grid->setFocus(Qt::OtherFocusReason);
    // Events posted by the focus change are handled before the current cell is read.
    QCoreApplication::processEvents();
    const int r = m_grid->currentRow(), c = m_grid->currentColumn();
    // At the last or first row the key does nothing.
    if (by > 0 && r < m_grid->rowCount() - 1)
        m_grid->setCurrentCell(r + 1, c);
    else if (by < 0 && r > 0)
        m_grid->setCurrentCell(r - 1, c);
}

bool BillGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The window deletes its grid and editor before this filter (made after
    // them): the last events of the one left must not reach the one gone.
    if (m_controlGone)
        return false;
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (const int tab = tabDirection(k))
            return tabWithin(tab > 0);  // at an end the key moves the focus on
        const QString text = k->text();
        // Any printable text without Ctrl, Tab aside, opens the editor with its first character.
        if (!text.isEmpty() && text != QLatin1String("\t") && !(k->modifiers() & Qt::ControlModifier)) {
            showEditor(text.at(0).unicode());
            return true;
        }
    } else if (watched == m_grid && event->type() == QEvent::FocusIn && m_editing) {
        // A click on another cell moves the current cell right after the
        // focus: that move commits through the rules, so the plain commit
        // waits until the click is done.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            QTimer::singleShot(0, this, [this] { plainCommit(); });
        else
            plainCommit();
    } else if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // 32 makes showEditor start with the cell's text; consuming the event stops anything else
        // from acting on it.
        showEditor(32);
        return true;
    } else if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (const int tab = tabDirection(k)) {
            if (!tabWithin(tab > 0)) {
                // The grid's last (first) cell: the edit ends as typed and the
                // focus goes on from the grid, as if it had the key.
                plainCommit();
                m_grid->setFocus(Qt::TabFocusReason);
                // A fresh copy goes to the grid: its filter finds no cell to move to and lets the
                // default handling move the focus on.
                QKeyEvent again(QEvent::KeyPress, k->key(), k->modifiers());
                QCoreApplication::sendEvent(m_grid, &again);
            }
            return true;
        }
        // Arrow keys on the keypad carry KeypadModifier, so they still count as plain.
        const bool plain = k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier;
        if (k->key() == Qt::Key_Escape && plain) {
            // Escape is consumed either way, so it goes no further than the editor. When the keys
            // are on, the cell keeps its old text, and m_editing is cleared before hide() so the
            // FocusOut commits nothing.
            if (m_opt.editorKeys) {
                m_editing = false;
                m_editor->hide();
                m_grid->setFocus(Qt::OtherFocusReason);
                getTot();  // without the dropped text
            }
            return true;
        }
        if (m_opt.editorKeys && plain && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
            moveRow(k->key() == Qt::Key_Down ? 1 : -1);
            return true;
        }
        // Moving the current cell commits the edit through the rules. From Amount a row is
        // appended at the end, and the row after the current one becomes current at Bill No.
        if (m_opt.enterMoves && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            const int r = m_grid->currentRow(), c = m_grid->currentColumn();
            if (c < kAmount) {
                m_grid->setCurrentCell(r, c + 1);
            } else {
                addRow();
                m_grid->setCurrentCell(r + 1, 1);
            }
            m_grid->setFocus(Qt::OtherFocusReason);
            return true;
        }
        // A single-line editor takes Enter without typing a line break.
        if (!m_opt.multiLine && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter))
            return true;
    } else if (watched == m_editor && event->type() == QEvent::FocusOut && m_editing) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        // Another window in front (a message box) is no loss of focus; a
        // click into the grid is left to the grid.
        const bool toGrid = why == Qt::MouseFocusReason && QApplication::focusWidget() == m_grid;
        // A message box or popup taking the focus leaves the edit open; a mouse move into the grid
        // is handled by the grid's FocusIn branch.
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason && !toGrid)
            plainCommit();
    }
    return QObject::eventFilter(watched, event);
}

void BillGrid::copyFlex(VoucherFill& fill) const
{
    fill.billHeader.clear();
    fill.billWidths.clear();
    fill.billRows.clear();
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        const QTableWidgetItem* h = m_grid->horizontalHeaderItem(c);
        fill.billHeader << (h ? h->text() : QString());
        // Pixels times 15 gives twips at 96 DPI.
        fill.billWidths << m_grid->columnWidth(c) * 15;
    }
    for (int r = 1; r <= m_grid->rowCount(); ++r) {
        if (VoucherRecords::blankLine(line(r)))
            continue;
        QStringList row;
        for (int c = 0; c < m_grid->columnCount(); ++c)
            row << (c == 0 && !cell(r, c).isEmpty() ? QString::number(fill.billRows.size() + 1) : cell(r, c));
        fill.billRows << row;
    }
}

QString BillGrid::padCell(const QString& text, const QString& side, int width)
{
    // Text of the width or longer is cut to it. Shorter text gets a tab after it ("L") or before
    // it, so padCell("Bill", "L", 30) is "Bill\t".
    if (text.size() >= width)
        return text.left(width);
    return side == QLatin1String("L") ? text + QLatin1Char('\t') : QLatin1Char('\t') + text;
}

QString BillGrid::textRendering() const
{
    QString out;
    // Row 0 is the headings and rows 1 to rowCount the lines, read through cell, so an open edit
    // is not included.
    for (int r = 0; r <= m_grid->rowCount(); ++r) {
        // Columns 0 to 3 only: the serial, bill number, date and description, without the amount.
        for (int c = 0; c <= 3; ++c) {
            QString text;
            if (r == 0) {
                if (const QTableWidgetItem* h = m_grid->horizontalHeaderItem(c))
                    text = h->text();
            } else {
                text = cell(r, c);
            }
            out += padCell(text, QStringLiteral("L"), 30);
        }
        // Each row ends with a CR LF pair.
        out += QStringLiteral("\r\n");
    }
    return out;
}

void BillGrid::storeWidths() const { saveWidths::saveColWidths(m_grid, m_opt.section); }
