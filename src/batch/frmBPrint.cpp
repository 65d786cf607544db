/*
 * Runs the batch cheque window. Rows generated from a payee or a stored batch, pasted, or imported
 * from a worksheet fill a BatchModel grid. From there they are edited through frmAmount,
 * renumbered, stored to the register unprinted, or printed by a BatchRun that Timer1 ticks. The
 * starting cheque number is held by a StartBox on txtCno and offered again after register writes
 * for the face's account. followFaceAccount moves the rows onto the face's current account before
 * generating, storing or printing, and steps that would replace or drop rows first ask through
 * rowsMayBeReplaced or rowsMayGo.
 */
#include "batch/frmBPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTableView>
#include <QTimer>

#include "kit/FaceLink.h"
#include "kit/FormEvents.h"
#include "kit/ListGrid.h"
#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "kit/ShellLink.h"
#include "batch/BatchImport.h"
#include "workbook/WorksheetImport.h"
#include "batch/BatchRun.h"
#include "batch/frmAmount.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "data/RegisterChanges.h"
#include "kit/WindowKit.h"
#include "print/frmPrevew.h"
#include "runtime/Dates.h"
#include "runtime/Numbers.h"
#include "masters/Payees.h"
#include "ui/Autocomplete.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"
#include "kit/ChequeFace.h"

using WindowKit::place;
using WindowKit::px;

namespace {

// The confirmation handed to run->start when printing begins.
const QString kQuestion = QStringLiteral("Do you want to Print these cheques");

// Twips: the grid's top without and with the import strip above it.
constexpr int kGridTop = 2460;
constexpr int kGridBottom = 7425;  // the rows' sum stands below
// The import strip's place; showImport reads both values to push the grid below the strip.
constexpr int kImportTop = 2310;
constexpr int kImportHeight = 540;

// A named caption at twip coordinates with the standard 255-twip label height.
QLabel* caption(QWidget* parent, const QString& name, const QString& text, int left, int top, int width)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    place(l, left, top, width, 255);
    return l;
}

// A named one-line box at twip coordinates with the standard 315-twip box height.
QLineEdit* textBox(QWidget* parent, const QString& name, const QString& text, Qt::Alignment align, int left,
                   int top, int width)
{
    auto* t = new QLineEdit(text, parent);
    t->setObjectName(name);
    t->setAlignment(align);
    place(t, left, top, width, 315);
    return t;
}

// The payee stored by cmbBatch_LostFocus, or the empty default when none was saved.
QString lastPayee()
{
    return modReg::getSetting(QStringLiteral("Quillet"), QStringLiteral("Last"), QStringLiteral("Payee"),
                              QString());
}

}  // namespace

// Builds all controls before the signal connections and Form_Load, since the slots and Form_Load
// reach them through the member pointers set here.
frmBPrint::frmBPrint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBPrint"));
    setWindowTitle(QStringLiteral("Batch Printing"));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    setFixedSize(px(11475), px(8580));
    setFont(WindowKit::tahoma(8.25));

    Label4[0] = caption(this, QStringLiteral("Label4(0)"), QStringLiteral("Select"), 120, 180, 1000);
    OptCompany = new QRadioButton(QStringLiteral("Company"), this);
    OptCompany->setObjectName(QStringLiteral("OptCompany"));
    place(OptCompany, 1320, 150, 1300, 300);
    optBatch = new QRadioButton(QStringLiteral("Batch"), this);
    optBatch->setObjectName(QStringLiteral("optBatch"));
    place(optBatch, 2700, 150, 1000, 300);
    Label4[1] = caption(this, QStringLiteral("Label4(1)"), QStringLiteral("Period"), 5160, 180, 900);
    cmbMode = new QComboBox(this);
    cmbMode->setObjectName(QStringLiteral("cmbMode"));
    cmbMode->setEditable(true);
    cmbMode->addItems({QStringLiteral("Custom"), QStringLiteral("Monthly"), QStringLiteral("Quarterly"),
                       QStringLiteral("Half Yearly")});
    // The index is set before any signal is connected, so no preset is applied while the window is
    // built.
    cmbMode->setCurrentIndex(0);
    place(cmbMode, 6120, 150, 2000, 315);

    Label1[0] = caption(this, QStringLiteral("Label1(0)"), QStringLiteral("Select  Name"), 120, 630, 1150);
    cmbBatch = new QComboBox(this);
    cmbBatch->setObjectName(QStringLiteral("cmbBatch"));
    cmbBatch->setEditable(true);
    place(cmbBatch, 1320, 600, 3700, 315);
    // Payees and batches are shared: read again as the list opens.
    Autocomplete::attach(cmbBatch, [this]() -> std::optional<QStringList> {
        // With Company chosen the list is the payee names; with Batch it is the stored batch
        // names, and a read error yields nullopt rather than an empty list.
        if (!optBatch->isChecked())
            return Payees::reader()();
        QString error;
        QStringList names = BatchStore::names(Db::main(), gCompKey, &error);
        return error.isEmpty() ? std::optional<QStringList>(names) : std::nullopt;
    });
    Label1[1] = caption(this, QStringLiteral("Label1(1)"), QStringLiteral("Amount"), 5160, 630, 900);
    // The 0.00 shown here is replaced on each activation by the zero amount at the account's
    // places.
    txtAmt = textBox(this, QStringLiteral("txtAmt"), QStringLiteral("0.00"), Qt::AlignRight, 6120, 600, 2000);

    Label5 = caption(this, QStringLiteral("Label5"), QStringLiteral("No. of Chqs"), 120, 1080, 1150);
    // Empty until Form_Load sets the default count of 4.
    txtNo = textBox(this, QStringLiteral("txtNo"), QString(), Qt::AlignCenter, 1320, 1050, 900);
    Label1[2] = caption(this, QStringLiteral("Label1(2)"), QStringLiteral("Date"), 2400, 1080, 600);
    dt = new QDateEdit(this);
    dt->setObjectName(QStringLiteral("dt"));
    place(dt, 3060, 1050, 1960, 315);

    Frame1 = new QGroupBox(QStringLiteral("Period"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    place(Frame1, 5160, 960, 2960, 900);
    Option2 = new QRadioButton(QStringLiteral("Month"), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    place(Option2, 120, 270, 1000, 255);
    Option2->setChecked(true);
    Option1 = new QRadioButton(QStringLiteral("Days"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    place(Option1, 120, 570, 1000, 255);
    // Days stays hidden, so Month is the only period kind the user sees; cmbMode_Click also
    // re-checks Month.
    Option1->hide();
    Label1[5] = caption(Frame1, QStringLiteral("Label1(5)"), QStringLiteral("Interval"), 1200, 300, 800);
    txtInt = textBox(Frame1, QStringLiteral("txtInt"), QStringLiteral("3"), Qt::AlignRight, 2040, 270, 780);

    Label1[3] = caption(this, QStringLiteral("Label1(3)"), QStringLiteral("Ref"), 120, 1530, 1150);
    txtRef = textBox(this, QStringLiteral("txtRef"), QString(), Qt::AlignLeft, 1320, 1500, 3700);
    Label1[4] = caption(this, QStringLiteral("Label1(4)"), QStringLiteral("Starting CNo."), 120, 1980, 1150);
    txtCno = textBox(this, QStringLiteral("txtCno"), QString(), Qt::AlignRight, 1320, 1950, 1500);
    Check1 = new QCheckBox(QStringLiteral("Add to Report"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    // Checked by default; its state becomes gAddToReport on Generate and on its own click, and is
    // passed to each run as it starts.
    Check1->setChecked(true);
    place(Check1, 3060, 1980, 1960, 255);

    Command3 = WindowKit::button(this, QStringLiteral("Command3"), QStringLiteral("Generate"), 9480, 150, 1800, 420);
    Command2 = WindowKit::button(this, QStringLiteral("Command2"), QStringLiteral("Clear Data"), 9480, 690, 1800, 420);
    Command1 = WindowKit::button(this, QStringLiteral("Command1"), QStringLiteral("Start Print"), 9480, 1230, 1800, 420);
    Command6 = WindowKit::button(this, QStringLiteral("Command6"), QStringLiteral("Just Add To PDC"), 9480, 1770, 1800, 420);
    Command10 = WindowKit::button(this, QStringLiteral("Command10"), QStringLiteral("Add to Received"), 8300, 1770, 1100, 420);
    Command4 = WindowKit::button(this, QStringLiteral("Command4"), QString(), 8300, 150, 300, 300);
    // The import frame takes a strip of its own between the buttons and the
    // grid (showImport), so it covers none of the buttons above it.
    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    place(Frame2, 90, kImportTop, 11295, kImportHeight);
    Label1_6 = caption(Frame2, QStringLiteral("Label1(6)"), QStringLiteral("Excel File"), 120, 165, 900);
    Text1 = textBox(Frame2, QStringLiteral("Text1"), QString(), Qt::AlignLeft, 1080, 135, 5400);
    Text1->setReadOnly(true);
    Label2 = caption(Frame2, QStringLiteral("Label2"), QStringLiteral("Worksheet"), 6600, 165, 900);
    Combo1 = new QComboBox(Frame2);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    place(Combo1, 7560, 135, 3600, 315);
    Text2 = new QPlainTextEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    place(Text2, 8300, 600, 300, 300);
    // Command4, the import strip and Text2 start hidden; Text2 only holds the clipboard text that
    // Command9 parses.
    for (QWidget* w : std::initializer_list<QWidget*>{Command4, Frame2, Text2})
        w->hide();

    // The view shows model rows from 0, while this window's methods count rows from 1
    // (selectedRow, selectRow, model->row).
    model = new BatchModel(this);
    FG = new QTableView(this);
    FG->setObjectName(QStringLiteral("FG"));
    FG->setModel(model);
    ListGrid::prepare(FG);
    FG->installEventFilter(this);
    // With the strip hidden the grid is 7425 - 2460 = 4965 twips high.
    place(FG, 90, kGridTop, 11295, kGridBottom - kGridTop);
    // The rows' sum stands under the amount column.
    Label6 = caption(this, QStringLiteral("Label6"), QStringLiteral("Total"), 8370, 7500, 900);
    Label6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSum = new QLabel(this);
    lblSum->setObjectName(QStringLiteral("lblSum"));
    lblSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSum->setFrameShape(QFrame::Panel);
    lblSum->setFrameShadow(QFrame::Sunken);
    place(lblSum, 9330, 7470, 1800, 315);
    // The total is recomputed on resets, removals and cell edits, so each way this window loads or
    // changes rows refreshes it.
    connect(model, &QAbstractItemModel::modelReset, this, &frmBPrint::showSum);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &frmBPrint::showSum);
    connect(model, &QAbstractItemModel::dataChanged, this, &frmBPrint::showSum);

    Picture1 = WindowKit::bottomBar(this, 11475, 660, 8580);
    Command9 = WindowKit::button(Picture1, QStringLiteral("Command9"), QString(), 120, 150, 1800, 375);
    Command5 = WindowKit::button(Picture1, QStringLiteral("Command5"), QStringLiteral("&Close"), 9480, 150, 1800, 375);
    Command8 = WindowKit::button(Picture1, QStringLiteral("Command8"), QStringLiteral("Open"), 2040, 150, 1200, 375);
    Command7 = WindowKit::button(Picture1, QStringLiteral("Command7"), QStringLiteral("Import Data"), 3360, 150, 1500, 375);
    Label1_7 = new QLabel(QStringLiteral("Columns in order: party name, cheque date, bank name, cheque number, ref, amount"),
                          Picture1);
    Label1_7->setObjectName(QStringLiteral("Label1(7)"));
    Label1_7->setWordWrap(true);
    Label1_7->setStyleSheet(QStringLiteral("color: red"));
    place(Label1_7, 4980, 60, 4380, 540);
    // Starts with the import strip hidden; openWindow shows it only for the frmMain owner.
    showImport(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Each timeout calls Timer1_Timer, which ticks the run; ticks come 4000 ms apart while the
    // timer is active.
    Timer1->setInterval(4000);

    // Stored as lbl(0) to lbl(7) in this order: invalid rows, nothing to print, a zero amount, an
    // empty entry, the store question, stored, no worksheet, renumber.
    const QStringList messages{
        QStringLiteral("Every amount must be a number and every cheque date a date. Correct the rows and try again."),
        QStringLiteral("There are no cheques to print. Generate or paste them first."),
        QStringLiteral("The amount is %1."),
        QString(),
        QStringLiteral("Do you want to add these cheques to the register without printing them?"),
        QStringLiteral("The cheques have been added to the register."),
        QStringLiteral("Please choose a worksheet first."),
        QStringLiteral("Do you want to renumber the cheques?")};
    for (int n = 0; n < int(lbl.size()); ++n)
        lbl[n] = WindowKit::hiddenLabel(this, QStringLiteral("lbl(%1)").arg(n), messages.at(n));
    // The column titles, separated by |, which setfg hands to the model and storeRows to
    // storeAndSay.
    lbl8 = WindowKit::hiddenLabel(
        this, QStringLiteral("lbl8"),
        QStringLiteral("S N|Entered Date|Pay Against|Cheque Date|Bank Name|Cheque#|Ref|Amount|"));
    // makeBatchMessages builds the shared message labels; the lbl* members below point at those
    // same labels.
    m_messages = makeBatchMessages(this);
    const BatchMessages& m = m_messages;
    lblRunning = m.running;
    lblNotPositive = m.notPositive;
    lblNoAccount = m.noAccount;
    lblStopped = m.stopped;
    lblNotRecorded = m.notRecorded;
    lblUnreadable = m.unreadable;
    lblNotStored = m.notStored;
    lblNoMembers = m.noMembers;
    lblToAccount = WindowKit::hiddenLabel(
        this, QStringLiteral("lblToAccount"),
        QStringLiteral("Do you want to add these cheques to the register of the account %1 without printing them?"));
    lblPasteRefused = WindowKit::hiddenLabel(
        this, QStringLiteral("lblPasteRefused"),
        QStringLiteral("Nothing was pasted. These lines have a cheque date that is not a date, or an amount with more "
                       "decimals than the account's: %1"));
    lblZeroShare = WindowKit::hiddenLabel(
        this, QStringLiteral("lblZeroShare"),
        QStringLiteral("The amount %1 over %2 cheques leaves %3 of them at %4. A cheque must be for more than 0: "
                       "give a larger amount or fewer cheques."));
    // The run sees the grid only through these callbacks: all rows, the row count, one row counted
    // from 1, dropping the first n rows, clearing the window, and renumbering every row from a
    // given first number.
    run = new BatchRun(
        Timer1,
        {[this] { return model->rows(); }, [this] { return model->rowCount(); }, [this](int r) { return model->row(r); },
         [this](int n) { model->removeFirst(n); }, [this] { clearData(); },
         [this](qint64 first) {
             // For a first number of 1200 every row is numbered from 1200 on, and the start box
             // shows Batch::chequeNo(1200), so the box and the rows agree.
             Batch::Rows rows = model->rows();
             Batch::numberFrom(rows, first);
             model->setRows(std::move(rows));
             txtCno->setText(Batch::chequeNo(first));
         }},
        runMessages(m_messages, lbl[0]), this);
    connect(Command1, &QPushButton::clicked, this, &frmBPrint::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmBPrint::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmBPrint::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, [this] { WindowKit::unloadSelf(this); });
    connect(Command5, &QPushButton::clicked, this, &frmBPrint::Command5_Click);
    connect(Command9, &QPushButton::clicked, this, &frmBPrint::Command9_Click);
    connect(Command8, &QPushButton::clicked, this, &frmBPrint::Command8_Click);
    connect(Command7, &QPushButton::clicked, this, &frmBPrint::Command7_Click);
    connect(Check1, &QCheckBox::clicked, this, &frmBPrint::Check1_Click);
    connect(Timer1, &QTimer::timeout, this, &frmBPrint::Timer1_Timer);
    connect(cmbMode, &QComboBox::activated, this, &frmBPrint::cmbMode_Click);
    // Typing applies a preset only once the text names one, so partial text changes nothing;
    // choosing from the list goes through activated.
    connect(cmbMode, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (Batch::preset(text))
            cmbMode_Click();
    });
    connect(txtInt, &QLineEdit::textChanged, this, &frmBPrint::txtInt_Change);
    // m_start owns the starting number in txtCno; GetNewNos, registerWritten and followFaceAccount
    // all reach it through its offer.
    m_start = std::make_unique<StartBox>(txtCno);
    // After each run the starting number is offered again.
    connect(run, &BatchRun::ended, this, [this] { GetNewNos(); });
    connect(txtCno, &QLineEdit::textChanged, this, &frmBPrint::txtCno_Change);
    // Read once the write that told it is over, from the event loop.
    connect(&RegisterChanges::instance(), &RegisterChanges::changed, this,
            [this](int accKey) { registerWritten(accKey); }, Qt::QueuedConnection);
    connect(FG, &QTableView::doubleClicked, this, &frmBPrint::FG_DblClick);
    connect(OptCompany, &QRadioButton::clicked, this, &frmBPrint::OptCompany_Click);
    // Both radio buttons share one handler, which reads optBatch to choose which list to load.
    connect(optBatch, &QRadioButton::clicked, this, &frmBPrint::OptCompany_Click);
    connect(Command6, &QPushButton::clicked, this, &frmBPrint::Command6_Click);
    connect(Command10, &QPushButton::clicked, this, &frmBPrint::Command10_Click);
    // Focus-out on these three boxes and Enter or Delete on the grid are handled in eventFilter.
    for (QWidget* w : std::initializer_list<QWidget*>{txtNo, txtAmt, cmbBatch})
        w->installEventFilter(this);

    // Centred on the primary screen only when there is one; otherwise the window keeps its default
    // position.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    // Form_Activate runs on every activation, so the amount reset, list reload and account check
    // happen each time the window comes forward, including after frmAmount closes.
    FormEvents::onActivate(this, [this] { Form_Activate(); });
    Form_Load();
}

frmBPrint::~frmBPrint()
{
    // Clears the two global flags this window sets, so nothing reads them as still set once it is
    // gone.
    gBatchPrint = false;
    gAddToReport = false;
}

// The frmMain owner parents the window to the cheque face and shows the import strip; any other
// owner parents it to the icon bar with the strip hidden. The window is reparented only when the
// parent differs, and its own flags are kept.
void frmBPrint::openWindow(const QString& owner)
{
    QWidget* parent = nullptr;
    if (owner == QLatin1String("frmMain"))
        parent = ChequeFace::window();
    else
        parent = ShellLink::iconBar();
    frmBPrint* w = Forms::get<frmBPrint>();
    if (w->parentWidget() != parent)
        w->setParent(parent, w->windowFlags());
    w->showImport(owner == QLatin1String("frmMain"));
    WindowKit::bringForward(w);
}

// Runs once, from the constructor. It connects the database before the first starting-number
// offer, defaults the count to 4 and the date to today, and records the face's account so
// followFaceAccount can tell when that changes.
void frmBPrint::Form_Load()
{
    prepareWindow(this);
    Command3->setText(QStringLiteral("Generate"));
    MainMod::connectDb();
    txtNo->setText(QStringLiteral("4"));
    dt->setDisplayFormat(gDateFmt);
    dt->setDate(today());
    setfg();
    GetNewNos();
    m_account = FaceLink::accountName();
    // setChecked emits no clicked, so the payee list is filled on activation by Form_Activate's
    // call to OptCompany_Click.
    OptCompany->setChecked(true);
    WorksheetImport::restore(importControls());
}

void frmBPrint::Form_Activate()
{
    // The amount returns to zero at the account's places on each activation, discarding whatever
    // total was typed before.
    txtAmt->setText(Batch::zeroAmount(decimals()));
    OptCompany_Click();
    // false: a starting number that can't be read is not reported on activation.
    followFaceAccount(false);
}

void frmBPrint::OptCompany_Click()
{
    if (optBatch->isChecked())
        AddBatch();
    else
        addcomp();
}

// Batch mode hides the count box and its caption and lists the stored batch names; either mode
// restores the last payee as edit text.
void frmBPrint::AddBatch()
{
    cmbBatch->clear();
    cmbBatch->addItems(BatchStore::names(Db::main(), gCompKey));
    txtNo->hide();
    Label5->hide();
    cmbBatch->setEditText(lastPayee());
}

// Reads the members of the batch named in cmbBatch and builds rows for them from the current
// settings; a read error is shown with its text and yields nullopt, which stops Command3_Click.
std::optional<Batch::Rows> frmBPrint::SetData()
{
    QString error;
    const QStringList members = BatchStore::members(Db::main(), gCompKey, cmbBatch->currentText(), &error);
    if (!error.isEmpty()) {
        MsgBox(lblNoMembers->text().arg(error), QMessageBox::Ok, QMessageBox::Warning);
        return std::nullopt;
    }
    return BatchStore::batchRows(members, generation());
}

// Company mode lists the cheque face's payee names when a face is open, and leaves the list empty
// otherwise.
void frmBPrint::addcomp()
{
    cmbBatch->clear();
    if (const ChequeFace* face = ChequeFace::open())
        cmbBatch->addItems(face->payeeNames());
    txtNo->show();
    Label5->show();
    cmbBatch->setEditText(lastPayee());
}

int frmBPrint::decimals() const { return Batch::decimals(gDecimals); }

// Empties the grid and resets its titles and column widths; every path that loads new rows calls
// it first. widths holds one twip width per column.
void frmBPrint::setfg()
{
    model->setRows({});
    model->setTitles(lbl8->text());
    FG->horizontalHeader()->setFixedHeight(px(380));
    static const int widths[Batch::ColumnCount] = {500, 1200, 2500, 1200, 2800, 1000, 800, 1000, 2000};
    for (int c = 0; c < Batch::ColumnCount; ++c)
        FG->setColumnWidth(c, px(widths[c]));
}

void frmBPrint::showSum()
{
    const auto sum = Batch::total(model->rows());
    // No rows, or an empty result from Batch::total, blanks the label instead of showing a figure.
    lblSum->setText(model->rowCount() && sum ? Runtime::groupedAmount(*sum, decimals()) : QString());
}

void frmBPrint::GetNewNos() { m_start->offer(); }

void frmBPrint::registerWritten(int accKey)
{
    // A run numbers its rows itself.
    if (run->running() || !m_start->offered())
        return;
    // Only writes naming this face's account, or naming no account (0), matter; with no account of
    // its own (0) the window ignores them all.
    const int mine = FaceLink::accountKey();
    if (mine == 0 || (accKey != 0 && accKey != mine))
        return;
    // A connection closed, lost or amid another's transaction is left alone:
    // reading would reopen it, and a renewed connection tells this again.
    const QSqlDatabase db = Db::main();
    if (!db.isOpen() || Db::isLost(db.connectionName()) || Db::inTransaction(db))
        return;
    GetNewNos();
}

// Defers to the StartBox, handing it the startUnread label for whatever it has to say.
bool frmBPrint::startAtFreeNumber() { return m_start->ready(m_messages.startUnread); }

// Does nothing and returns true while a run is on, when the face has no account, or when the
// account is unchanged. For a new account the starting number is offered first; if that fails, the
// old account stays and the reason is shown only when tell is set. Only after that are m_account
// updated and the rows moved onto the account with the number in txtCno.
bool frmBPrint::followFaceAccount(bool tell)
{
    const QString account = FaceLink::accountName();
    if (running() || account.isEmpty() || account == m_account)
        return true;
    QString why;
    if (!m_start->offer(&why)) {
        if (tell)
            MsgBox(m_messages.startUnread->text().arg(why), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    m_account = account;
    Batch::Rows rows = model->rows();
    if (Batch::takeAccount(rows, account, txtCno->text()))
        model->setRows(std::move(rows));
    return true;
}

bool frmBPrint::checkValid() const { return Batch::checkValid(model->rows()); }

// Rows count from 1 here; 0 means the view has no current cell.
int frmBPrint::selectedRow() const
{
    const QModelIndex i = FG->currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

void frmBPrint::selectRow(int r)
{
    // Out-of-range rows, 0 included, leave the current cell where it is.
    if (r >= 1 && r <= model->rowCount())
        FG->setCurrentIndex(model->index(r - 1, 0));
}

// --- generation and the boxes ---

void frmBPrint::Command3_Click()
{
    // Order matters: confirm replacing unstored rows, take the report flag, then settle the
    // account and the starting number before setfg empties the grid, so a refusal at any of these
    // steps leaves the rows untouched.
    if (!rowsMayBeReplaced(this, *run, m_messages.unstoredReplace))
        return;
    gAddToReport = Check1->isChecked();
    if (!followFaceAccount(true) || !startAtFreeNumber())
        return;
    setfg();
    std::optional<Batch::Rows> rows = optBatch->isChecked() ? SetData() : Batch::generate(generation());
    if (!rows)
        return;
    // Said before the grid fills: a row of 0 at the account's decimals is a
    // cheque for nothing, which no run prints and no store keeps.
    const int places = decimals();
    // A zero total shows only lbl(2), never the share message, and after either message the rows
    // still go into the grid.
    if (Batch::zeroAt(txtAmt->text(), places))
        MsgBox(lbl[2]->text().arg(Batch::zeroAmount(places)));
    else if (const int zero = Batch::zeroRows(*rows, places))
        MsgBox(lblZeroShare->text()
                   .arg(Batch::totalLeft(txtAmt->text(), places))
                   .arg(rows->size())
                   .arg(zero)
                   .arg(Batch::zeroAmount(places)));
    model->setRows(std::move(*rows));
}

// Takes a snapshot of every box; the bank is the face's current account name and the places are
// those of decimals().
Batch::Generate frmBPrint::generation() const
{
    Batch::Generate g;
    g.payee = cmbBatch->currentText();
    g.total = txtAmt->text();
    g.count = txtNo->text();
    g.start = txtCno->text();
    g.reference = txtRef->text();
    g.bank = FaceLink::accountName();
    g.firstDate = dt->date();
    g.interval = txtInt->text();
    g.today = today();
    g.decimals = decimals();
    return g;
}

void frmBPrint::Command2_Click()
{
    // Rows that were never stored are cleared only after rowsMayBeReplaced agrees.
    if (rowsMayBeReplaced(this, *run, m_messages.unstoredClear))
        clearData();
}

// Also the run's clearing callback: it empties the grid, resets the amount and reference, and
// offers a fresh starting number.
void frmBPrint::clearData()
{
    setfg();
    txtAmt->setText(Batch::zeroAmount(decimals()));
    txtRef->clear();
    GetNewNos();
}

// A preset sets the count and the interval and forces month steps; text that names no preset
// changes nothing.
void frmBPrint::cmbMode_Click()
{
    const auto p = Batch::preset(cmbMode->currentText());
    if (!p)
        return;
    txtNo->setText(QString::number(p->count));
    Option2->setChecked(true);
    txtInt->setText(QString::number(p->interval));
}

// Writes back only when Batch::countLeft changes the text, and sets the interval only when the
// rule gives one.
void frmBPrint::txtNo_LostFocus()
{
    const Batch::CountRule rule = Batch::countLeft(txtNo->text());
    if (rule.countText != txtNo->text())
        txtNo->setText(rule.countText);
    if (rule.interval)
        txtInt->setText(QString::number(*rule.interval));
}

void frmBPrint::txtAmt_GotFocus() { txtAmt->setSelection(0, int(txtAmt->text().size())); }

// The total is rewritten on leaving the box into the form Batch::totalLeft gives it at the
// account's places.
void frmBPrint::txtAmt_LostFocus() { txtAmt->setText(Batch::totalLeft(txtAmt->text(), decimals())); }

// Writing back only when the text differs stops setText from re-entering this slot through
// textChanged forever.
void frmBPrint::txtInt_Change()
{
    const QString kept = Batch::intervalChanged(txtInt->text());
    if (kept != txtInt->text())
        txtInt->setText(kept);
}

// Only edits that Batch::needsFirstFree flags trigger a new offer of the starting number.
void frmBPrint::txtCno_Change()
{
    if (Batch::needsFirstFree(txtCno->text()))
        GetNewNos();
}

// Remembered for lastPayee, which AddBatch and addcomp restore.
void frmBPrint::cmbBatch_LostFocus()
{
    modReg::saveSetting(QStringLiteral("Quillet"), QStringLiteral("Last"), QStringLiteral("Payee"),
                        cmbBatch->currentText());
}

bool frmBPrint::eventFilter(QObject* watched, QEvent* e)
{
    // Focus-out on the three watched boxes runs their leave handlers, and the event still passes
    // on to the base filter.
    if (e->type() == QEvent::FocusOut) {
        if (watched == txtNo)
            txtNo_LostFocus();
        else if (watched == txtAmt)
            txtAmt_LostFocus();
        else if (watched == cmbBatch)
            cmbBatch_LostFocus();
    } else if (e->type() == QEvent::FocusIn && watched == txtAmt) {
        // After the focus has settled, or the click that gave it would undo it.
        QTimer::singleShot(0, this, [this] {
            if (txtAmt->hasFocus())
                txtAmt_GotFocus();
        });
    } else if (e->type() == QEvent::KeyPress && watched == FG) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            FG_DblClick();
            // Enter opens the row editor and Delete removes a row; both are consumed so the view
            // doesn't act on the key as well.
            return true;
        }
        if (k->key() == Qt::Key_Delete) {
            FG_Delete();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// --- editing ---

void frmBPrint::FG_DblClick()
{
    // Edits the current row in frmAmount; with no current cell nothing opens.
    const int r = selectedRow();
    if (r == 0)
        return;
    frmAmount::openFor(this, r);
}

void frmBPrint::FG_Delete()
{
    const int r = selectedRow();
    // The grid keeps its last data row; the question comes all the same.
    if (r >= 1 && model->rowCount() > 1)
        model->removeRowAt(r);
    // Yes renumbers every row from the starting number in txtCno; No keeps the numbers as they
    // stand, gaps included.
    if (MsgBox(lbl[7]->text(), QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        getSerial();
}

void frmBPrint::getSerial()
{
    // Renumbering needs a usable starting number; otherwise the rows keep their numbers.
    if (!startAtFreeNumber())
        return;
    Batch::Rows rows = model->rows();
    Batch::renumber(rows, txtCno->text());
    model->setRows(std::move(rows));
}

void frmBPrint::Command9_Click()
{
    Text2->setPlainText(QGuiApplication::clipboard()->text());
    // Parsed with today's date, the face's account and its places; a single refused line stops the
    // whole paste.
    Batch::Pasted pasted = Batch::paste(Text2->toPlainText(), today(), FaceLink::accountName(), decimals());
    if (!pasted.refused.isEmpty()) {
        // The grid keeps what it had.
        QStringList lines;
        for (int n : std::as_const(pasted.refused))
            lines << QString::number(n);
        MsgBox(lblPasteRefused->text().arg(lines.join(QStringLiteral(", "))), QMessageBox::Ok,
               QMessageBox::Warning, QString(), this);
        return;
    }
    // The replace question comes only after the paste parsed cleanly, so a refused paste never
    // asks it.
    if (!rowsMayBeReplaced(this, *run, m_messages.unstoredReplace))
        return;
    setfg();
    model->setRows(std::move(pasted.rows));
}

// --- the import from a worksheet ---

WorksheetImport::Window frmBPrint::importControls()
{
    // Describes this window's import controls; the filter offers .xls and .xlsx files, and both
    // trailing flags are on.
    return {this,
            Text1,
            Combo1,
            QStringLiteral("Text Files (*.xls);;Excel 2007 (*.xlsx)"),
            QStringLiteral("Cancelled"),
            lbl[6]->text(),
            true,
            true};
}

void frmBPrint::showImport(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Frame2, Command8, Command7, Label1_7})
        w->setVisible(on);
    // Shown, the strip puts the grid at 2310 + 540 + 60 = 2910 twips and makes it 7425 - 2910 =
    // 4515 high; hidden, the grid goes back to 2460.
    const int top = on ? kImportTop + kImportHeight + 60 : kGridTop;
    place(FG, 90, top, 11295, kGridBottom - top);
}

void frmBPrint::Command8_Click() { WorksheetImport::listWorksheets(importControls()); }

void frmBPrint::Command7_Click()
{
    const auto table = WorksheetImport::readWorksheet(importControls());
    if (!table)
        return;
    // Imported rows take today's date and the face's account at its places, as pasted rows do.
    BatchImport::Result result = BatchImport::forBatchGrid(*table, today(), FaceLink::accountName(), decimals());
    // An empty sheet leaves the grid as it was.
    if (!result.rows.isEmpty()) {
        if (!rowsMayBeReplaced(this, *run, m_messages.unstoredReplace))
            return;
        setfg();
        model->setRows(std::move(result.rows));
    }
    // The import's message shows whether or not rows were loaded, but not when the user declined
    // to replace the rows.
    if (!result.message.isEmpty())
        MsgBox(result.message, QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
}

// --- storing without printing ---

void frmBPrint::Command6_Click() { storeRows(BatchStore::Kind::Issued); }

// Issued and Received go through the same checks; only the kind and the button text named in the
// question differ.
void frmBPrint::Command10_Click() { storeRows(BatchStore::Kind::Received); }

// Checks come in order: valid rows, any rows, an account, then following the face's account, which
// can change the numbers. storeAndSay asks with a question naming the account and the pressed
// button, and a false answer or failure stops here. On success the grid empties and a new starting
// number is offered.
void frmBPrint::storeRows(BatchStore::Kind kind)
{
    if (!checkValid()) {
        MsgBox(lbl[0]->text());
        return;
    }
    if (model->rowCount() == 0)
        return;
    if (FaceLink::accountName().isEmpty()) {
        MsgBox(lblNoAccount->text());
        return;
    }
    // The rows go to the face's account, with its numbers: the question
    // names it.
    if (!followFaceAccount(true))
        return;
    if (!storeAndSay(model->rows(), kind, m_messages, lbl8->text(), txtCno,
                     lblToAccount->text().arg(FaceLink::accountName()),
                     (kind == BatchStore::Kind::Issued ? Command6 : Command10)->text()))
        return;
    MsgBox(lbl[5]->text());
    setfg();
    // The stored numbers are taken now.
    GetNewNos();
}

// --- the run ---

void frmBPrint::Check1_Click() { gAddToReport = Check1->isChecked(); }

// A start during a run is turned away by the run itself; after that the rows must be valid,
// present and on the face's account before the run starts with the report flag.
void frmBPrint::Command1_Click()
{
    if (run->refusedWhileRunning())
        return;
    if (!checkValid()) {
        MsgBox(lbl[0]->text());
        return;
    }
    if (model->rowCount() == 0) {
        MsgBox(lbl[1]->text());
        return;
    }
    if (!followFaceAccount(true))
        return;
    run->start(kQuestion, Check1->isChecked());
}

// Each timer tick hands control to the run.
void frmBPrint::Timer1_Timer() { run->tick(); }

void frmBPrint::Command5_Click()
{
    // A refusal from rowsMayGo about the rows keeps the window open with its rows.
    if (!rowsMayGo(this, *run, m_messages))
        return;
    gAddToReport = false;
    WindowKit::unloadSelf(this);
}

void frmBPrint::keyPressEvent(QKeyEvent* e)
{
    if (WindowKit::isCancelKey(e)) {
        // During a run Esc stops the printing; the window stays with the rows not printed.
        if (running())
            run->cancel();
        else
            Command5_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The bool argument is ignored; the answer is the one the Close button gets.
bool frmBPrint::workMayGo(bool) { return rowsMayGo(this, *run, m_messages); }

void frmBPrint::closeEvent(QCloseEvent* e)
{
    // A refused close is ignored, so the window stays open with its rows.
    if (!rowsMayClose(this, *run, m_messages)) {
        e->ignore();
        return;
    }
    // Stopping the run before the flags are cleared means no tick arrives after the window has let
    // them go.
    run->stop();
    gBatchPrint = false;
    gAddToReport = false;
    WindowKit::tellUnsureOnClose(this, unsureStoreOf(this));
    QDialog::closeEvent(e);
    FaceLink::batchWritten();
}
