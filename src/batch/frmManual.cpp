/*
 * Builds "Print from Manual Batch.", a grid of cheque rows filled from a saved batch's members,
 * from a worksheet import or by hand, then stored as issued or printed by a timed BatchRun. Rows
 * move between the QTableWidget and Batch::Rows through row and rows for reading (numbered from 1)
 * and writeRow and setRows for writing. Each change is made on a copy of all rows by the Batch or
 * BatchStore::Manual helpers and then written back. m_filling is raised during these writes so
 * that moving the current cell does not trigger the row-entry defaults. StartBox owns the
 * starting-number box, and the run calls back into the window to read rows, drop printed ones,
 * clear and renumber.
 */
#include "batch/frmManual.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

#include "kit/FaceLink.h"
#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "batch/BatchImport.h"
#include "batch/BatchRun.h"
#include "batch/BatchStore.h"
#include "workbook/WorksheetImport.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "kit/WindowKit.h"
#include "runtime/Dates.h"
#include "runtime/Numbers.h"
#include "ui/Dialogs.h"
#include "kit/ChequeFace.h"

using WindowKit::place;
using WindowKit::px;

namespace {

// A caption label at the fixed height of 255 in place's units.
QLabel* caption(QWidget* parent, const QString& name, const QString& text, int left, int top, int width)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    place(l, left, top, width, 255);
    return l;
}

// A line edit at the fixed height of 315, so boxes line up with the combos.
QLineEdit* box(QWidget* parent, const QString& name, const QString& text, int left, int top, int width)
{
    auto* t = new QLineEdit(text, parent);
    t->setObjectName(name);
    place(t, left, top, width, 315);
    return t;
}

// The grid's cells: calendars for the dates, the face's payees in a list
// that takes other text too, number cells with their limits.
class CellEditors : public QStyledItemDelegate {
public:
    // The delegate is parented to the window, so it is deleted with it; it keeps the window to
    // reach today().
    CellEditors(frmManual* window) : QStyledItemDelegate(window), m_window(window) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        switch (index.column()) {
        case Batch::Entered:
        // Both date columns get the same calendar editor.
        case Batch::ChequeDate: {
            auto* d = new QDateEdit(parent);
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
            return d;
        }
        case Batch::Payee: {
            auto* c = new QComboBox(parent);
            c->setEditable(true);
            c->setInsertPolicy(QComboBox::NoInsert);
            // With no cheque window open the list is empty but still takes typed text.
            if (const ChequeFace* face = ChequeFace::open())
                c->addItems(face->payeeNames());
            // Enter in the list's text ends the edit as in the other cells.
            auto* self = const_cast<CellEditors*>(this);
            // createEditor is const while the signals are not, hence the cast. commitData is
            // emitted before closeEditor so the typed text reaches the model before the editor
            // goes.
            connect(c->lineEdit(), &QLineEdit::returnPressed, self, [self, c] {
                emit self->commitData(c);
                emit self->closeEditor(c);
            });
            return c;
        }
        case Batch::Cno: {
            auto* e = new QLineEdit(parent);
            // Cheque numbers are limited to 0 through 999999, at most six digits.
            e->setValidator(new QIntValidator(0, 999999, e));
            return e;
        }
        case Batch::Amount: {
            auto* e = new QLineEdit(parent);
            // Up to seven whole digits and up to three decimals: "1234567.125" is accepted, while
            // "12345678" and "1.1234" are refused while typing.
            e->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,7}(\\.\\d{0,3})?")), e));
            return e;
        }
        default:
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data().toString();
        if (auto* d = qobject_cast<QDateEdit*>(editor)) {
            const QDate v = Runtime::toDate(text);
            // An empty or unreadable cell opens the calendar on the window's today.
            d->setDate(v.isValid() ? v : m_window->today());
        } else if (auto* c = qobject_cast<QComboBox*>(editor)) {
            // The text is set directly rather than by selecting an item, so a payee not in the
            // list is kept.
            c->setEditText(text);
        } else {
            QStyledItemDelegate::setEditorData(editor, index);
        }
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Dates are written back through dateText, so the cell holds the same form the store
        // reads.
        if (auto* d = qobject_cast<QDateEdit*>(editor))
            model->setData(index, BatchStore::Manual::dateText(d->date()));
        else if (auto* c = qobject_cast<QComboBox*>(editor))
            model->setData(index, c->currentText());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    frmManual* m_window;
};

WorksheetImport::Window importControls(frmManual* w)
{
    // Binds the path box and the worksheet combo for WorksheetImport.
    return WorksheetImport::listWindow(w, w->Text1, w->Combo1);
}

}  // namespace

frmManual::frmManual(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmManual"));
    setWindowTitle(QStringLiteral("Print from Manual Batch."));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    setFixedSize(px(11130), px(6780));
    setFont(WindowKit::tahoma(8.25));

    // The boxes above the grid, the period and the import beside each other,
    // so nothing covers the grid.
    caption(this, QStringLiteral("Label1(0)"), QStringLiteral("Date"), 120, 150, 600);
    dt = new QDateEdit(this);
    dt->setObjectName(QStringLiteral("dt"));
    dt->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    dt->setCalendarPopup(true);
    place(dt, 720, 120, 1500, 315);
    caption(this, QStringLiteral("Label1(1)"), QStringLiteral("Ref"), 2400, 150, 450);
    txtRef = box(this, QStringLiteral("txtRef"), QString(), 2880, 120, 2000);
    caption(this, QStringLiteral("Label1(2)"), QStringLiteral("Starting CNo."), 5040, 150, 1150);
    txtCno = box(this, QStringLiteral("txtCno"), QString(), 6240, 120, 1200);
    txtCno->setAlignment(Qt::AlignRight);
    caption(this, QStringLiteral("Label1(3)"), QStringLiteral("Amount"), 7620, 150, 700);
    txtAmt = box(this, QStringLiteral("txtAmt"), QStringLiteral("0.00"), 8340, 120, 1400);
    txtAmt->setAlignment(Qt::AlignRight);

    caption(this, QStringLiteral("Label1(4)"), QStringLiteral("Select Batch Name"), 120, 600, 1500);
    cmbBatch = new QComboBox(this);
    cmbBatch->setObjectName(QStringLiteral("cmbBatch"));
    place(cmbBatch, 1680, 570, 3200, 315);
    Command3 = WindowKit::button(this, QStringLiteral("Command3"), QStringLiteral("Set Data"), 5040, 540, 1300, 375);
    Command2 = WindowKit::button(this, QStringLiteral("Command2"), QStringLiteral("Clear Data"), 6480, 540, 1300, 375);
    Check1 = new QCheckBox(QStringLiteral("Add to Report"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setChecked(true);
    place(Check1, 7920, 600, 1800, 255);

    Frame1 = new QGroupBox(QStringLiteral("Period"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    place(Frame1, 120, 1020, 3300, 900);
    Option1 = new QRadioButton(QStringLiteral("Days"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option1->setChecked(true);
    place(Option1, 120, 270, 900, 255);
    Option2 = new QRadioButton(QStringLiteral("Month"), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    place(Option2, 120, 570, 900, 255);
    caption(Frame1, QStringLiteral("Label2"), QStringLiteral("Interval"), 1200, 300, 800);
    txtInt = box(Frame1, QStringLiteral("txtInt"), QStringLiteral("30"), 2040, 270, 1000);
    txtInt->setAlignment(Qt::AlignRight);

    // The import: each box with its caption, the columns the import reads below.
    Frame2 = new QGroupBox(QStringLiteral("Import From Excel"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    place(Frame2, 3540, 1020, 7470, 1260);
    caption(Frame2, QStringLiteral("Label1(5)"), QStringLiteral("Excel File"), 120, 300, 900);
    Text1 = box(Frame2, QStringLiteral("Text1"), QString(), 1080, 270, 3840);
    Text1->setReadOnly(true);
    Command8 = WindowKit::button(Frame2, QStringLiteral("Command8"), QStringLiteral("Open"), 5040, 240, 1000, 375);
    Command7 = WindowKit::button(Frame2, QStringLiteral("Command7"), QStringLiteral("Import Data"), 6120, 240, 1250, 375);
    caption(Frame2, QStringLiteral("Label4"), QStringLiteral("Worksheet"), 120, 690, 900);
    Combo1 = new QComboBox(Frame2);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    place(Combo1, 1080, 660, 3840, 315);
    caption(Frame2, QStringLiteral("Label3"),
            QStringLiteral("Columns: Pay Against, Cheque Date, Bank, Cheque#, Ref, Amount"), 120, 1000, 7200);

    fg = new QTableWidget(this);
    fg->setObjectName(QStringLiteral("fg"));
    // The column count comes from Batch::ColumnCount; the widths table in setfg is sized by the
    // same constant.
    fg->setColumnCount(Batch::ColumnCount);
    fg->setItemDelegate(new CellEditors(this));
    fg->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed starts an edit as soon as a key is typed on a cell.
    fg->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed);
    fg->verticalHeader()->hide();
    // Equal minimum and default sizes keep every row at one height.
    fg->verticalHeader()->setMinimumSectionSize(px(285));
    fg->verticalHeader()->setDefaultSectionSize(px(285));
    // The filter on the grid catches Delete before the table handles it.
    fg->installEventFilter(this);
    place(fg, 60, 2340, 11010, 3720);

    Picture1 = WindowKit::bottomBar(this, 11130, 660, 6780);
    Command9 = WindowKit::button(Picture1, QStringLiteral("Command9"), QStringLiteral("&Add Row"), 120, 150, 1600, 375);
    Command1 = WindowKit::button(Picture1, QStringLiteral("Command1"), QStringLiteral("Start Printing"), 5640, 150,
                                 1700, 375);
    Command6 = WindowKit::button(Picture1, QStringLiteral("Command6"), QStringLiteral("Just Add To PDC"), 7440, 150,
                                 1700, 375);
    Command5 = WindowKit::button(Picture1, QStringLiteral("Command5"), QStringLiteral("&Close"), 9300, 150, 1600, 375);
    Command4 = WindowKit::button(this, QStringLiteral("Command4"), QStringLiteral("Command4"), 10800, 120, 200, 200);
    Command4->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    auto message = [this](const char* name, const QString& text) {
        return WindowKit::hiddenLabel(this, QString::fromLatin1(name), text);
    };
    // The titles are split at '|'. The trailing bar yields a ninth, empty piece, so "S N" through
    // "Amount" name eight columns and the last one has a blank title.
    lbl8 = message("lbl8", QStringLiteral("S N|Entered Date|Pay Against|Cheque Date|Bank Name|Cheque#|Ref|Amount|"));
    lblCheckAmount = message("lblCheckAmount", QStringLiteral("Please check the amount "));
    lblCannot = message("lblCannot", QStringLiteral("Cannot Continue"));
    lblCheckColumns = message("lblCheckColumns", QStringLiteral("Check Date and the Amount Column"));
    lblAddQuestion = message("lblAddQuestion", QStringLiteral("Do you want to Add these cheques"));
    lblCopied = message("lblCopied", QStringLiteral("Successfully copied "));
    lblNoCheques = message("lblNoCheques", QStringLiteral("No Cheques to Print           "));
    lblPrintQuestion = message("lblPrintQuestion", QStringLiteral("Do you want to Print these cheques"));
    lblInvalid = message("lblInvalid", QStringLiteral("Every amount must be a number and every cheque date a "
                                                      "date. Correct the rows and try again."));
    messages = makeBatchMessages(this);

    // The run's callbacks work on this grid: read all rows, count them, read one row, drop printed
    // rows, clear, and renumber from a given first number.
    run = new BatchRun(
        Timer1,
        {[this] { return rows(); }, [this] { return fg->rowCount(); }, [this](int r) { return row(r); },
         [this](int n) {
             // Printed rows are removed from the top; the loop stops early if fewer than n rows
             // are left.
             for (int i = 0; i < n && fg->rowCount() > 0; ++i)
                 fg->removeRow(0);
         },
         [this] { clearData(); },
         [this](qint64 first) {
             // Every row is renumbered from first and the box is set to the same number, e.g.
             // first 1205 gives rows 1205, 1206 and so on, with 1205 in the box.
             Batch::Rows all = rows();
             Batch::numberFrom(all, first);
             setRows(all);
             txtCno->setText(Batch::chequeNo(first));
         }},
        runMessages(messages, lblInvalid), this);

    connect(Command1, &QPushButton::clicked, this, &frmManual::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmManual::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmManual::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, [this] { WindowKit::unloadSelf(this); });
    connect(Command5, &QPushButton::clicked, this, &frmManual::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &frmManual::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &frmManual::Command7_Click);
    connect(Command8, &QPushButton::clicked, this, &frmManual::Command8_Click);
    connect(Command9, &QPushButton::clicked, this, &frmManual::Command9_Click);
    connect(Check1, &QCheckBox::clicked, this, &frmManual::Check1_Click);
    connect(Timer1, &QTimer::timeout, this, &frmManual::Timer1_Timer);
    // The box's owner is made before txtCno's change handler is connected and before Form_Load,
    // since both reach it through GetNewNos.
    m_start = std::make_unique<StartBox>(txtCno);
    // When a run ends, the box offers a fresh number, because the printed ones are taken.
    connect(run, &BatchRun::ended, this, [this] { GetNewNos(); });
    connect(txtCno, &QLineEdit::textChanged, this, &frmManual::txtCno_Change);
    connect(txtInt, &QLineEdit::textChanged, this, &frmManual::txtInt_Change);
    connect(fg, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        // The row is passed numbered from 1. Moves within one row and moves made while m_filling
        // is raised are ignored.
        if (row >= 0 && row != previous && !m_filling)
            fg_RowEntered(row + 1);
    });
    // Any closed cell editor runs the end-of-edit formatting on the current row.
    connect(fg->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        if (fg->currentRow() >= 0)
            fg_EditEnded(fg->currentRow() + 1);
    });
    // The amount box's focus events are handled in eventFilter.
    txtAmt->installEventFilter(this);

    Form_Load();
}

frmManual::~frmManual()
{
    // The shared flags are cleared even if the window goes without a closeEvent.
    gBatchPrint = false;
    gAddToReport = false;
}

void frmManual::openWindow() { WindowKit::bringForward(Forms::get<frmManual>()); }

// setfg leaves one empty row before the box is offered a number. AddBatch leaves no batch chosen.
void frmManual::Form_Load()
{
    prepareWindow(this);
    MainMod::connectDb();
    txtAmt->setText(Batch::zeroAmount(decimals()));
    dt->setDate(today());
    setfg();
    GetNewNos();
    AddBatch();
}

int frmManual::decimals() const { return Batch::decimals(gDecimals); }

// --- the grid ---

Batch::Row frmManual::row(int r) const
{
    // Missing cells stay as in emptyRow; r is numbered from 1.
    Batch::Row row = Batch::emptyRow();
    for (int c = 0; c < Batch::ColumnCount; ++c)
        if (const QTableWidgetItem* i = fg->item(r - 1, c))
            row[c] = i->text();
    return row;
}

Batch::Rows frmManual::rows() const
{
    Batch::Rows out;
    out.reserve(fg->rowCount());
    for (int r = 1; r <= fg->rowCount(); ++r)
        out << row(r);
    return out;
}

void frmManual::writeRow(int r, const Batch::Row& row)
{
    for (int c = 0; c < Batch::ColumnCount; ++c) {
        QTableWidgetItem* i = fg->item(r - 1, c);
        // Items are created on first write. The serial, bank and spare columns are made read-only
        // only at creation.
        if (!i) {
            i = new QTableWidgetItem;
            // The serial and the bank are written by the window only.
            if (c == Batch::Serial || c == Batch::Bank || c == Batch::Spare)
                i->setFlags(i->flags() & ~Qt::ItemIsEditable);
            if (c == Batch::Cno || c == Batch::Amount)
                i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            fg->setItem(r - 1, c, i);
        }
        // Text is set only when it differs, which avoids needless change signals; row.value gives
        // an empty string past the row's end.
        if (i->text() != row.value(c))
            i->setText(row.value(c));
    }
}

void frmManual::setRows(const Batch::Rows& rows)
{
    // The rollback lowers m_filling when the scope ends. The row count goes to 0 first, so no old
    // item survives the refill.
    QScopedValueRollback<bool> filling(m_filling, true);
    fg->setRowCount(0);
    fg->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        writeRow(r + 1, rows[r]);
}

void frmManual::setfg()
{
    fg->setHorizontalHeaderLabels(lbl8->text().split(QLatin1Char('|')));
    fg->horizontalHeader()->setFixedHeight(px(350));
    static const int widths[Batch::ColumnCount] = {500, 1200, 2500, 1200, 1000, 1000, 1800, 1500, 2000};
    for (int c = 0; c < Batch::ColumnCount; ++c)
        fg->setColumnWidth(c, px(widths[c]));
    // A reset grid always has one empty row to type into.
    setRows({Batch::emptyRow()});
}

void frmManual::fg_RowEntered(int r)
{
    // Rows outside the grid are treated as empty. rowEntered fills defaults from today and the
    // face's account name.
    Batch::Row row = rows().value(r - 1, Batch::emptyRow());
    BatchStore::Manual::rowEntered(row, r, today(), FaceLink::accountName());
    QScopedValueRollback<bool> filling(m_filling, true);
    writeRow(r, row);
}

void frmManual::fg_EditEnded(int r)
{
    Batch::Row row = rows().value(r - 1, Batch::emptyRow());
    // The end-of-edit formatting uses the account's decimals.
    BatchStore::Manual::editEnded(row, decimals());
    QScopedValueRollback<bool> filling(m_filling, true);
    writeRow(r, row);
}

// Renumbers every row from the box after a deletion; nothing changes when no starting number can
// be had.
void frmManual::getSerial()
{
    if (!startAtFreeNumber())
        return;
    Batch::Rows all = rows();
    BatchStore::Manual::renumber(all, txtCno->text());
    setRows(all);
}

// Only rows without a number are numbered. The cells are written in place without resizing the
// grid.
bool frmManual::numberBlankRows()
{
    if (!startAtFreeNumber())
        return false;
    Batch::Rows all = rows();
    Batch::numberBlank(all, txtCno->text());
    QScopedValueRollback<bool> filling(m_filling, true);
    for (int r = 0; r < all.size(); ++r)
        writeRow(r + 1, all[r]);    return true;
}

void frmManual::setDate()
{
    Batch::Rows all = rows();
    // Dates are stepped from dt by the interval, in months when Option2 is checked and otherwise
    // in days.
    BatchStore::Manual::setDates(all, dt->date(), Batch::interval(txtInt->text()), Option2->isChecked());
    setRows(all);
}

bool frmManual::checkValid() const { return BatchStore::Manual::checkValid(rows()); }

void frmManual::Command9_Click()
{
    // The new row becomes current on the payee cell. m_filling is down, so the cell change runs
    // the row-entry defaults on it.
    const int r = fg->rowCount() + 1;
    fg->setRowCount(r);
    fg->setCurrentCell(r - 1, Batch::Payee);
}

bool frmManual::eventFilter(QObject* watched, QEvent* e)
{
    // Delete removes the current row with m_filling raised, so the move to another row fills no
    // defaults, then renumbers all rows. Delete is consumed even when no row is current.
    if (watched == fg && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        const int r = fg->currentRow();
        if (r >= 0) {
            {
                QScopedValueRollback<bool> filling(m_filling, true);
                fg->removeRow(r);
            }
            getSerial();
        }
        return true;
    }
    // On focus-in the select-all is deferred until the box's own focus handling has run, and
    // skipped if focus has already moved on.
    if (watched == txtAmt) {
        if (e->type() == QEvent::FocusOut)
            txtAmt_LostFocus();
        else if (e->type() == QEvent::FocusIn)
            QTimer::singleShot(0, this, [this] {
                if (txtAmt->hasFocus())
                    txtAmt_GotFocus();
            });
    }
    return QDialog::eventFilter(watched, e);
}

// --- the boxes ---

void frmManual::GetNewNos() { m_start->offer(); }

bool frmManual::startAtFreeNumber() { return m_start->ready(messages.startUnread); }

void frmManual::AddBatch()
{
    cmbBatch->clear();
    // No batch is chosen after the refill, so SetData leaves the grid empty until one is picked.
    cmbBatch->addItems(BatchStore::names(Db::main(), gCompKey));
    cmbBatch->setCurrentIndex(-1);
}

void frmManual::txtAmt_GotFocus() { txtAmt->selectAll(); }

void frmManual::txtAmt_LostFocus() { txtAmt->setText(Batch::totalLeft(txtAmt->text(), decimals())); }

void frmManual::txtCno_Change()
{
    // A box text that needs the first free number makes the box offer it.
    if (Batch::needsFirstFree(txtCno->text()))
        GetNewNos();
}

void frmManual::txtInt_Change()
{
    const QString kept = Batch::intervalChanged(txtInt->text());
    // The text is set only when it changes, which stops the textChanged signal from looping.
    if (kept != txtInt->text())
        txtInt->setText(kept);
}

void frmManual::Check1_Click() { gAddToReport = Check1->isChecked(); }

// --- fills ---

void frmManual::Command3_Click()
{
    // The amount check only warns; the rows are still built after it.
    if (!rowsMayBeReplaced(this, *run, messages.unstoredReplace))
        return;
    // Every row takes the whole amount: 0 at the account's decimals makes rows of nothing.
    if (Batch::zeroAt(txtAmt->text(), decimals()))
        MsgBox(lblCheckAmount->text());
    gAddToReport = Check1->isChecked();
    setfg();
    // Dates are set only when SetData succeeded.
    if (SetData())
        setDate();
}

bool frmManual::SetData()
{
    // The grid is emptied first, so a failed read leaves no rows. With no batch chosen it stays
    // empty and reports success.
    setRows({});
    if (cmbBatch->currentIndex() < 0)
        return true;
    if (!startAtFreeNumber())
        return false;
    QString error;
    const QStringList members = BatchStore::members(Db::main(), gCompKey, cmbBatch->currentText(), &error);
    if (!error.isEmpty()) {
        MsgBox(messages.noMembers->text().arg(error), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    // One row per member, numbered from the box, each with the ref and the whole amount.
    setRows(BatchStore::Manual::fill(members, txtCno->text(), txtRef->text(), txtAmt->text(),
                                     FaceLink::accountName(), today(), decimals()));
    return true;
}

void frmManual::Command2_Click()
{
    if (rowsMayBeReplaced(this, *run, messages.unstoredClear))
        clearData();
}

// The grid is reset to one empty row and the amount to zero at the account's decimals.
void frmManual::clearData()
{
    setfg();
    txtAmt->setText(Batch::zeroAmount(decimals()));
    txtRef->clear();
    GetNewNos();
}

void frmManual::Command8_Click() { WorksheetImport::listWorksheets(importControls(this)); }

void frmManual::Command7_Click()
{
    const auto table = WorksheetImport::readWorksheet(importControls(this));
    // No table means the import already stopped; the grid is untouched.
    if (!table)
        return;
    BatchImport::Result result = BatchImport::forManualGrid(*table, today(), FaceLink::accountName(), decimals());
    // An empty sheet leaves the grid as it was.
    // The sheet's own cheque numbers are kept.
    if (!result.rows.isEmpty()) {
        // The question about replacing rows is asked only when the sheet gave rows to put in.
        if (!rowsMayBeReplaced(this, *run, messages.unstoredReplace))
            return;
        setRows(result.rows);
    }
    if (!result.message.isEmpty())
        MsgBox(result.message, QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
}

// --- storing and printing ---

void frmManual::Command6_Click()
{
    // The checks run in order: valid cells, some rows, an account on the face, blank numbers
    // filled, then the store with its question.
    if (!checkValid()) {
        MsgBox(lblCannot->text() + QLatin1Char('\n') + lblCheckColumns->text());
        return;
    }
    if (rows().isEmpty())
        return;
    if (FaceLink::accountName().isEmpty()) {
        MsgBox(messages.noAccount->text());
        return;
    }
    if (!numberBlankRows())
        return;
    if (!storeAndSay(rows(), BatchStore::Kind::Issued, messages, lbl8->text(), txtCno, lblAddQuestion->text(),
                     Command6->text()))
        return;
    MsgBox(lblCopied->text());
    // The grid is reset only after a successful store.
    setfg();
    // The stored numbers are taken now.
    GetNewNos();
}

void frmManual::Command1_Click()
{
    // A press during a run is refused before any other check.
    if (run->refusedWhileRunning())
        return;
    if (!checkValid()) {
        MsgBox(lblCannot->text() + QLatin1Char('\n') + lblCheckColumns->text());
        return;
    }
    if (fg->rowCount() == 0) {
        MsgBox(lblNoCheques->text());
        return;
    }
    // Blank numbers are filled before the run starts, so every printed cheque has one.
    if (!numberBlankRows())
        return;
    run->start(lblPrintQuestion->text(), Check1->isChecked());
}

void frmManual::Timer1_Timer() { run->tick(); }

void frmManual::Command5_Click()
{
    // Rows not yet printed or stored are asked about first; a refusal keeps the window open.
    if (!rowsMayGo(this, *run, messages))
        return;
    gAddToReport = false;
    WindowKit::unloadSelf(this);
}

void frmManual::keyPressEvent(QKeyEvent* e)
{
    if (WindowKit::isCancelKey(e)) {
        // During a run Esc stops the printing; the window stays with the rows not printed.
        if (run->running())
            run->cancel();
        else
            Command5_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The argument is not used; closing under another window asks the same question.
bool frmManual::workMayGo(bool) { return rowsMayGo(this, *run, messages); }

void frmManual::closeEvent(QCloseEvent* e)
{
    // A refused close is ignored, so the window stays with its rows.
    if (!rowsMayClose(this, *run, messages)) {
        e->ignore();
        return;
    }
    // The run is stopped and the flags cleared before the base close. batchWritten is called last,
    // once the window has finished closing.
    run->stop();
    gBatchPrint = false;
    gAddToReport = false;
    WindowKit::tellUnsureOnClose(this, unsureStoreOf(this));
    QDialog::closeEvent(e);
    FaceLink::batchWritten();
}
