/*
 * Builds the cheque register window and refreshes its grid from whichever filter page is used. The
 * constructor lays out five filter pages, the grid FG and a bottom button bar in twips, then wires
 * each filter control to its page's refresh slot. Each slot reads its page into Register::Filters
 * and calls refreshView, which records the view and has the model rebuild from Register::build.
 * m_loading holds off every refresh until Form_Load finishes with one Interval refresh. Payee
 * lists wait for the grid's first paint or a reactivation (m_partiesPending), and fitFigures
 * widens columns once sums arrive, then re-lays out through Form_Resize.
 */
#include "register/frmRep.h"

#include <algorithm>

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <memory>
#include <vector>

#include "kit/FaceLink.h"
#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "kit/ShellLink.h"
#include "kit/WindowKit.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Login.h"
#include "data/Lookups.h"
#include "data/MainMod.h"
#include "masters/Payees.h"
#include "print/frmPrev.h"
#include "print/frmPrevew.h"
#include "register/RegisterCombo.h"
#include "register/RegisterGrid.h"
#include "register/RegisterModel.h"
#include "register/ViewGrid.h"
#include "workbook/eXportGrid.h"
#include "register/RowRules.h"
#include "ui/Autocomplete.h"
#include "ui/Dialogs.h"
#include "ui/WindowPlace.h"
#include "runtime/modReg.h"
#include "ui/saveWidths.h"
#include "workspace/EntryRules.h"
#include "workspace/ShellRules.h"
#include "kit/ChequeFace.h"
#include "ui/DeskWait.h"

using Register::addSorted;
using Register::shareEntries;
using Register::Filters;
using Register::View;
using WindowSetup::addControl;
using WindowSetup::placeTwips;
using WindowSetup::twipsToPixels;

namespace {

// The designed window width in twips; the constructor uses it unless the shown columns plus
// kGridMargins need more.
constexpr int kDesignedWidth = 12495;
// Beside the grid's columns: its margins in the window (450) and its frame
// and scroll bar (400), as the resize gives them.
constexpr int kGridMargins = 450 + 400;
// Designed window height in twips; Form_Resize derives the grid, label and bar positions from the
// live height instead.
constexpr int kHeight = 7125;
// kBarHeight is the bottom button bar's height, and kButtonWidth is each bar button's width and
// the step between buttons in Form_Resize.
constexpr int kBarHeight = 615;
constexpr int kButtonWidth = 1400;

// The first entry of the party, bank, status and user boxes; it stands for no filter on that
// field.
const QString kAll = QStringLiteral("All");

// A fixed 15 twips per pixel: a window 833 pixels wide counts as 12495 twips in Form_Resize.
int twips(int pixels) { return pixels * 15; }

QFont tahoma(double points, bool bold = false)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Shows text in the box: its entry when it has one spelled exactly so.
void setText(QComboBox* box, const QString& text)
{
    // The match must be exact and case-sensitive. With no match the index stays where it was, so a
    // non-editable box such as cmbStatus keeps its previous item, while an editable box still
    // shows the text.
    const int i = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        box->setCurrentIndex(i);
    if (box->isEditable())
        box->setEditText(text);
}

// The header captions come as a format string: "|" between columns, an
// alignment mark ("<", "^", ">") before each caption.
QStringList headerTitles(const QString& format)
{
    // lbl1's text starts with "|", so the first piece is empty and column 0 gets no caption;
    // "^S.No" loses its mark and becomes "S.No" for column 1. The list is then padded with empty
    // captions or cut to Register::kColumns.
    QStringList titles = format.split(QLatin1Char('|'));
    for (QString& t : titles)
        if (!t.isEmpty() && QStringLiteral("<^>").contains(t.at(0)))
            t.remove(0, 1);
    while (titles.size() < Register::kColumns)
        titles << QString();
    return titles.mid(0, Register::kColumns);
}

// Where a widget stands in its window's keyboard order, from 0.
int keyboardPosition(QWidget* window, QWidget* target)
{
    // Walks the focus chain once from the window. It counts only tab-focusable descendants met
    // before the target, and returns the full count when the target is never met.
    int pos = 0;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (w == target)
            return pos;
        if (window->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            ++pos;
    }
    return pos;
}

}  // namespace

// The default gives the system date; Form_Load reads it once for every starting date.
std::function<QDate()> frmRep::today = [] { return QDate::currentDate(); };

frmRep::frmRep(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmRep"));
    setWindowTitle(QStringLiteral("PDC Details.."));
    setFont(tahoma(8.25));
    // Wide enough for every column at its width, the status column whole.
    resize(twipsToPixels(std::max(kDesignedWidth, Register::shownColumnsTwips() + kGridMargins)),
           twipsToPixels(kHeight));

    // Helpers that create each page's controls, with positions and sizes in twips as in the rest
    // of the window.
    auto label = [](QWidget* page, const char* name, const QString& text, int left, int top, int width) {
        return addControl<QLabel>(page, QString::fromLatin1(name), left, top, width, 255, text);
    };
    auto combo = [](QWidget* page, const char* name, int left, int top, int width, bool editable = true) {
        auto* c = addControl<QComboBox>(page, QString::fromLatin1(name), left, top, width, 315);
        c->setEditable(editable);
        // Typed text is never added as an entry, so the lists stay exactly as adbank, adparty and
        // addUser fill them.
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    auto date = [](QWidget* page, const char* name, int left, int top) {
        auto* d = addControl<QDateEdit>(page, QString::fromLatin1(name), left, top, 1700, 315);
        d->setCalendarPopup(true);
        return d;
    };
    auto button = [](QWidget* owner, const char* name, const QString& text, int left, int top) {
        auto* b = addControl<QPushButton>(owner, QString::fromLatin1(name), left, top, kButtonWidth, 375, text);
        // Without this, Enter in a box could press a button; Enter in txtCno goes to cmbFind_Click
        // through returnPressed instead.
        b->setAutoDefault(false);
        return b;
    };

    FrameTab1 = addControl<QTabWidget>(this, QStringLiteral("FrameTab1"), 120, 120, 12255, 1695);
    QWidget* pages[5];
    // Placeholder tab texts: Form_Load replaces them with the cap labels' texts, and
    // FrameTab1_Click finds the view by comparing tab text with those labels.
    const char* designCaptions[5] = {"Day Wise", "Interval", "Prepared", "Find", "Security Cheque"};
    for (int i = 0; i < 5; ++i) {
        pages[i] = new QWidget;
        pages[i]->setObjectName(QStringLiteral("FrameTab1Page%1").arg(i));
        FrameTab1->addTab(pages[i], QString::fromLatin1(designCaptions[i]));
    }

    QWidget* p = pages[0];
    label(p, "Label1", QStringLiteral("Date"), 120, 150, 1000);
    dt = date(p, "dt", 1200, 120);
    label(p, "Label2", QStringLiteral("Pay Aqainst"), 3240, 150, 1150);
    Combo1 = combo(p, "Combo1", 4440, 120, 3000);
    label(p, "Label3", QStringLiteral("Bank"), 7680, 150, 650);
    Combo2 = combo(p, "Combo2", 8400, 120, 2500);
    cmd1 = button(p, "cmd1", QStringLiteral("&Refresh"), 1200, 600);
    Cmd7 = button(p, "Cmd7", QStringLiteral("&Print"), 2760, 600);
    // The day-wise print button is created but hidden, like cmd6 on the Interval page.
    Cmd7->hide();

    p = pages[1];
    label(p, "Label4", QStringLiteral("From"), 120, 150, 900);
    dt1 = date(p, "dt1", 1080, 120);
    label(p, "Label5", QStringLiteral("To"), 2880, 150, 500);
    dt2 = date(p, "dt2", 3420, 120);
    label(p, "Label6", QStringLiteral("Pay Against"), 5280, 150, 1100);
    Combo3 = combo(p, "Combo3", 6420, 120, 2700);
    label(p, "Label7", QStringLiteral("Bank"), 9240, 150, 600);
    Combo4 = combo(p, "Combo4", 9900, 120, 2200);
    label(p, "Label8", QStringLiteral("Cheque Status"), 120, 600, 1300);
    // The status box alone is fixed to its list, so only the listed statuses reach the Interval
    // filter.
    cmbStatus = combo(p, "cmbStatus", 1440, 570, 1700, false);
    cmbStatus->addItems({kAll, QStringLiteral("Printed"), QStringLiteral("Cancelled"), QStringLiteral("Issued"),
                         QStringLiteral("Cleared"), QStringLiteral("Prepared"), QStringLiteral("Deposited"),
                         QStringLiteral("Received")});
    label(p, "Label9", QStringLiteral("User"), 3300, 600, 600);
    cmbUser = combo(p, "cmbUser", 3960, 570, 2000);
    cmd2 = button(p, "cmd2", QStringLiteral("&Refresh"), 6420, 540);
    cmd6 = button(p, "cmd6", QStringLiteral("&Print"), 7920, 540);
    cmd6->hide();

    p = pages[2];
    label(p, "Label10", QStringLiteral("Pay Aqainst"), 120, 150, 1100);
    PcmbParty = combo(p, "PcmbParty", 1260, 120, 3000);
    label(p, "Label11", QStringLiteral("Printed Date"), 4440, 150, 1200);
    PDt = date(p, "PDt", 5700, 120);
    label(p, "Label12", QStringLiteral("Bank"), 7560, 150, 600);
    pcmbBank = combo(p, "pcmbBank", 8220, 120, 2500);
    cmbStat = combo(p, "cmbStat", 1260, 570, 1700);
    cmbStat->addItems({kAll, QStringLiteral("Printed"), QStringLiteral("Prepared"), QStringLiteral("Cancelled"),
                       QStringLiteral("Issued")});
    cmd11 = button(p, "cmd11", QStringLiteral("Refresh"), 3120, 540);
    Command10 = button(p, "Command10", QStringLiteral("Print Selected"), 4620, 540);
    Command11 = button(p, "Command11", QStringLiteral("Select All"), 6120, 540);
    Command13 = button(p, "Command13", QStringLiteral("Deselect All"), 7620, 540);

    p = pages[3];
    label(p, "Label13", QStringLiteral("Enter Cheque Number"), 120, 150, 2000);
    txtCno = addControl<QLineEdit>(p, QStringLiteral("txtCno"), 2160, 120, 2000, 315);
    txtCno->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmbFind = button(p, "cmbFind", QStringLiteral("Find"), 4320, 90);

    p = pages[4];
    label(p, "Label14", QStringLiteral("Pay Against"), 120, 150, 1100);
    cmbSComp = combo(p, "cmbSComp", 1260, 120, 3000);
    label(p, "Label15", QStringLiteral("Bank"), 4440, 150, 600);
    cmbSbank = combo(p, "cmbSbank", 5100, 120, 2500);
    DTS1 = date(p, "DTS1", 7800, 120);
    DTS2 = date(p, "DTS2", 9600, 120);
    Command7 = button(p, "Command7", QStringLiteral("&Refresh"), 7800, 540);
    // The security page's date range and refresh button are hidden; Command7_Click still reads
    // DTS1 and DTS2, which Form_Load sets to 1 Jan 2000.
    for (QWidget* w : std::initializer_list<QWidget*>{DTS1, DTS2, Command7})
        w->hide();

    FG = addControl<QTableView>(this, QStringLiteral("FG"), 120, 1920, 12255, 4095);
    model = new Register::RegisterModel(this);
    FG->setModel(model);
    FG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FG->verticalHeader()->hide();
    // Rows keep a fixed 300-twip height, and the user cannot resize them.
    FG->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FG->verticalHeader()->setDefaultSectionSize(twipsToPixels(300));
    FG->horizontalHeader()->setFixedHeight(twipsToPixels(350));
    FG->setWordWrap(false);
    QPalette grid = FG->palette();
    grid.setColor(QPalette::Base, Qt::white);  // the area no cell covers
    FG->setPalette(grid);

    // Plain text, so reference text that looks like markup is shown as typed.
    lblRef = addControl<QLabel>(this, QStringLiteral("lblRef"), 120, 5400, 7455, 615);
    lblRef->setTextFormat(Qt::PlainText);

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    QPalette bar = Picture1->palette();
    bar.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    Picture1->setPalette(bar);
    // A thin strip across the top of the bar; Form_Resize stretches it to the window width.
    Image1 = addControl<QWidget>(Picture1, QStringLiteral("Image1"), 0, 0, 11640, 105);
    // The bar buttons all start at x 0; Form_Resize places them right to left in the order of the
    // loop below.
    Command4 = button(Picture1, "Command4", QStringLiteral("&Close"), 0, 120);
    Command3 = button(Picture1, "Command3", QStringLiteral("&Delete"), 0, 120);
    Command5 = button(Picture1, "Command5", QStringLiteral("Cheque Entry"), 0, 120);
    Command8 = button(Picture1, "Command8", QStringLiteral("Edit"), 0, 120);
    Command9 = button(Picture1, "Command9", QStringLiteral("To Excel"), 0, 120);
    Command12 = button(Picture1, "Command12", QStringLiteral("Create PV"), 0, 120);
    Command2 = button(Picture1, "Command2", QStringLiteral("Create RV"), 0, 120);
    Command1 = button(Picture1, "Command1", QStringLiteral("Dep./Rec Chq"), 0, 120);
    for (QPushButton* b : {Command4, Command3, Command5, Command8, Command9, Command12, Command2, Command1}) {
        b->setFont(tahoma(6.75, true));
        QPalette pb = b->palette();
        pb.setColor(QPalette::Button, QColor(0x85, 0xCD, 0x8E));
        b->setPalette(pb);
    }
    // "Dep./Rec Chq", "Create PV" and "Create RV" are shown: without them no
    // received cheque can be keyed in and no voucher window opens.
    Command8->setToolTip(QStringLiteral("Edit Details"));
    Command5->setToolTip(QStringLiteral("Enter Witten Cheques "));
    Command3->setToolTip(QStringLiteral("Delete Cheques"));
    Command4->setToolTip(QStringLiteral("Close This"));
    // A 15 by 195 twip button that closes the window; Form_Resize keeps it at the left edge just
    // above the bar.
    Command6 = addControl<QPushButton>(this, QStringLiteral("Command6"), 0, 0, 15, 195);
    Command6->setAutoDefault(false);

    // Hidden caption holders; prepareWindow can set their texts, and they are the single source
    // for tab texts and for FrameTab1_Click's matching.
    const char* caps[6] = {"Day Wise", "Interval", "Prepared", "Find", "Security Cheque", ""};
    for (int i = 0; i < 6; ++i) {
        cap[i] = new QLabel(QString::fromLatin1(caps[i]), this);
        cap[i]->setObjectName(QStringLiteral("cap(%1)").arg(i));
        cap[i]->hide();
    }
    // Not shown; setfg turns this format string into the grid's captions through headerTitles.
    lbl1 = new QLabel(QStringLiteral("|^S.No|^Entry Date|<Pay Against|^Cheque Date|<Bank|^Cheque No|>Received|>Amount"
                                     "|>Balance|<Reference|<User|<Status"),
                      this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->hide();
    lblMsg = new QLabel(QStringLiteral("Are you sure you want to delete this cheque?"), this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->hide();
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // A one-second tick handed to the reprint run below, which drives it.
    Timer2->setInterval(1000);
    // The run counts rows through Rows(), which reads the whole list first. It visits only rows
    // the user marked blue, and calls reprintEnded when done.
    m_run = new Register::ReprintRun(Timer2, this);
    m_run->rows = [this] { return Rows(); };
    m_run->marked = [this](int row) { return model->grid().mark(row) == Register::Mark::Blue; };
    m_run->visit = [this](int row) { reprintRow(row); };
    m_run->finished = [this] { reprintEnded(); };

    for (QComboBox* c : {Combo1, Combo2, Combo3, Combo4, pcmbBank, PcmbParty})
        Autocomplete::attach(c);
    // Every key in the "Prepared" party box refreshes with the completed
    // text: the refresh is queued behind the type-ahead.
    PcmbParty->installEventFilter(this);
    // The viewport's first paint after m_partiesPending is set triggers the delayed payee fill in
    // eventFilter.
    FG->viewport()->installEventFilter(this);

    connect(model, &Register::RegisterModel::sumsShown, this, &frmRep::fitFigures);
    connect(model, &Register::RegisterModel::failed, this, [this](const QString& message) {
        MsgBox(message, QMessageBox::Ok, QMessageBox::Critical, QString(), this);
    });
    connect(FrameTab1, &QTabWidget::currentChanged, this, &frmRep::FrameTab1_Click);
    // Date changes and box picks refresh at once; during Form_Load m_loading makes these refreshes
    // return at once.
    connect(dt, &QDateEdit::dateChanged, this, &frmRep::cmd1_Click);
    connect(Combo1, &QComboBox::activated, this, &frmRep::cmd1_Click);
    connect(Combo2, &QComboBox::activated, this, &frmRep::Combo2_Click);
    connect(cmd1, &QPushButton::clicked, this, &frmRep::cmd1_Click);
    connect(dt1, &QDateEdit::dateChanged, this, &frmRep::cmd2_Click);
    connect(dt2, &QDateEdit::dateChanged, this, &frmRep::cmd2_Click);
    connect(Combo4, &QComboBox::activated, this, &frmRep::Combo4_Click);
    connect(cmbStatus, &QComboBox::activated, this, &frmRep::cmd2_Click);
    connect(cmbUser, &QComboBox::activated, this, &frmRep::cmd2_Click);
    // The user box refreshes on every typed character as well as on a pick.
    connect(cmbUser, &QComboBox::editTextChanged, this, &frmRep::cmd2_Click);
    connect(cmd2, &QPushButton::clicked, this, &frmRep::cmd2_Click);
    connect(PDt, &QDateEdit::dateChanged, this, &frmRep::cmd11_Click);
    connect(pcmbBank, &QComboBox::activated, this, &frmRep::cmd11_Click);
    connect(PcmbParty, &QComboBox::activated, this, &frmRep::cmd11_Click);
    connect(cmd11, &QPushButton::clicked, this, &frmRep::cmd11_Click);
    connect(Command13, &QPushButton::clicked, this, &frmRep::Command13_Click);
    connect(Command9, &QPushButton::clicked, this, &frmRep::Command9_Click);
    connect(Command12, &QPushButton::clicked, this, &frmRep::Command12_Click);
    connect(Command2, &QPushButton::clicked, this, &frmRep::Command2_Click);
    connect(cmbFind, &QPushButton::clicked, this, &frmRep::cmbFind_Click);
    connect(txtCno, &QLineEdit::returnPressed, this, &frmRep::cmbFind_Click);
    // The security page has no visible refresh button, so each edit of either box refreshes.
    for (QComboBox* c : {cmbSbank, cmbSComp}) {
        connect(c, &QComboBox::editTextChanged, this, &frmRep::Command7_Click);
        connect(c, &QComboBox::activated, this, &frmRep::Command7_Click);
    }
    connect(DTS1, &QDateEdit::dateChanged, this, &frmRep::Command7_Click);
    connect(DTS2, &QDateEdit::dateChanged, this, &frmRep::Command7_Click);
    connect(Command7, &QPushButton::clicked, this, &frmRep::Command7_Click);
    connect(FG, &QTableView::clicked, this, &frmRep::FG_Click);
    connect(FG, &QTableView::doubleClicked, this, &frmRep::FG_DblClick);
    connect(Command11, &QPushButton::clicked, this, &frmRep::Command11_Click);
    connect(Command10, &QPushButton::clicked, this, &frmRep::Command10_Click);
    connect(Command8, &QPushButton::clicked, this, &frmRep::Command8_Click);
    connect(Command3, &QPushButton::clicked, this, &frmRep::Command3_Click);
    connect(Command5, &QPushButton::clicked, this, &frmRep::Command5_Click);
    connect(Command1, &QPushButton::clicked, this, &frmRep::Command1_Click);
    connect(cmd6, &QPushButton::clicked, this, &frmRep::cmd6_Click);
    connect(Cmd7, &QPushButton::clicked, this, &frmRep::Cmd7_Click);
    connect(Command4, &QPushButton::clicked, this, &QWidget::close);
    connect(Command6, &QPushButton::clicked, this, &QWidget::close);

    // Runs from the constructor, so every window is filled and refreshed before open places it.
    Form_Load();
}

void frmRep::open()
{
    frmRep* f = Forms::get<frmRep>();
    // Passing the current flags keeps the window a top-level window, because setParent alone would
    // reset its flags.
    if (QWidget* owner = ShellLink::iconBar(); owner && f->parentWidget() != owner)
        f->setParent(owner, f->windowFlags());
    // Only a hidden window is fitted and centred; an open one keeps its place and is just raised.
    if (!f->isVisible()) {
        // On a screen smaller than the window it takes the screen's width or
        // height, frame included.
        WindowPlace::fitWindow(f, true);
        WindowPlace::centre(f);
    }
    WindowKit::bringForward(f);
}

void frmRep::Form_Load()
{
    // Set until the end of loading, so the many setDate and setText calls below trigger no
    // refresh.
    m_loading = true;
    prepareWindow(this);  // captions of the language, colours of the theme
    for (QDateEdit* d : {PDt, dt, dt1, dt2, DTS1, DTS2})
        d->setDisplayFormat(gDateFmt);
    MainMod::connectDb();
    adbank();
    // "All" now; the payees after the first rows are painted.
    shareEntries({Combo1, Combo3, PcmbParty}, {kAll});
    shareEntries({cmbSComp}, {kAll});
    // The payee boxes hold only "All" until the grid's first paint calls ensureParties.
    m_partiesPending = true;
    addUser();

    setText(Combo1, kAll);
    Combo2->setCurrentIndex(0);
    bankLookup(Combo2);
    setText(Combo3, kAll);
    // Only an admin may pick another user; others see their own name, greyed out, and cmd2_Click
    // enforces the same rule.
    if (Login::isAdmin(gUserType)) {
        setText(cmbUser, kAll);
    } else {
        setText(cmbUser, gUserName);
        cmbUser->setEnabled(false);
    }
    Combo4->setCurrentIndex(0);
    bankLookup(Combo4);
    cmbSComp->setCurrentIndex(0);
    cmbSbank->setCurrentIndex(0);
    setText(PcmbParty, kAll);
    pcmbBank->setCurrentIndex(0);
    setText(cmbStatus, kAll);
    setText(cmbStat, QStringLiteral("Prepared"));

    // Opens on the Interval page; m_loading keeps this change from firing FrameTab1_Click.
    FrameTab1->setCurrentIndex(int(View::Interval));
    for (int i = 0; i < 5; ++i)
        FrameTab1->setTabText(i, cap[i]->text());
    setText(Combo4, kAll);
    bankLookup(Combo4);

    const QDate now = today();
    dt->setDate(now);
    dt1->setDate(now);
    // The hidden security range starts and ends on 1 Jan 2000.
    DTS1->setDate(QDate(2000, 1, 1));
    DTS2->setDate(QDate(2000, 1, 1));
    // The interval runs from today to 30 days ahead: 10 March gives 10 March to 9 April.
    dt2->setDate(now.addDays(30));
    PDt->setDate(now);
    setfg();
    Form_Resize();

    m_loading = false;
    // The single refresh of loading: the Interval view with the filters just set.
    cmd2_Click();
}

void frmRep::adbank()
{
    // All four bank boxes are emptied before refill, so repeated calls never duplicate entries.
    for (QComboBox* c : {Combo2, Combo4, pcmbBank, cmbSbank})
        c->clear();
    cmbSbank->addItem(kAll);
    // Only the company's accounts whose active flag is "1" are listed.
    const Db::Snapshot rs = Db::Snapshot::open(
        Db::main(), QStringLiteral("SELECT AccBank FROM tblAccount WHERE compAutokey = ? AND active = ?"),
        {gCompKey, QStringLiteral("1")});
    QStringList names;
    for (int i = 0; i < rs.count(); ++i)
        names << rs.at(i, 0).toString();
    // The Prepared page's bank box gets the names without "All"; the day-wise and interval boxes
    // get "All" as well.
    addSorted(pcmbBank, names);
    names.prepend(kAll);
    for (QComboBox* c : {Combo2, Combo4})
        addSorted(c, names);
}

void frmRep::adparty()
{
    // Read afresh: other desks add payees while this one runs. A failed read
    // keeps the lists as they are; an unchanged list keeps its model.
    bool ok = false;
    QStringList payees = Payees::list(Db::main(), gCompKey, &ok);
    if (!ok)
        return;
    const QStringList first = Register::withFirst(kAll, payees);
    // Equal lists leave every box untouched, keeping its model and the user's current entry.
    const auto* shown = qobject_cast<const QStringListModel*>(Combo1->model());
    if (shown && shown->stringList() == first)
        return;
    shareEntries({Combo1, Combo3, PcmbParty}, first);
    // The security box gets "All" before the payees in the order Payees::list returned them.
    payees.prepend(kAll);
    shareEntries({cmbSComp}, payees);
}

void frmRep::ensureParties()
{
    // The flag is cleared first, so the several singleShot calls that paints and activation can
    // queue do one fill between them.
    if (!m_partiesPending)
        return;
    m_partiesPending = false;
    // The boxes keep what they show; filling them is no choice of the user.
    const QList<QComboBox*> boxes{Combo1, Combo3, PcmbParty, cmbSComp};
    QStringList shown;
    // Blockers stay alive until the function returns, so neither adparty nor the restoring setText
    // calls fire activated or editTextChanged refreshes.
    std::vector<std::unique_ptr<QSignalBlocker>> quiet;
    for (QComboBox* c : boxes) {
        shown << c->currentText();
        quiet.push_back(std::make_unique<QSignalBlocker>(c));
    }
    adparty();
    for (int i = 0; i < boxes.size(); ++i)
        setText(boxes[i], shown[i]);
}

void frmRep::addUser()
{
    // Rebuilt from scratch: "All", then each distinct login name of the company in name order.
    cmbUser->clear();
    cmbUser->addItem(kAll);
    const Db::Snapshot rs = Db::Snapshot::open(
        Db::main(),
        QStringLiteral("SELECT DISTINCT username1 FROM tblLogin WHERE compAutokey = ? ORDER BY username1"),
        {gCompKey});
    QStringList names;
    for (int i = 0; i < rs.count(); ++i)
        names << rs.at(i, 0).toString();
    cmbUser->addItems(names);
}

void frmRep::setfg()
{
    model->setTitles(headerTitles(lbl1->text()));
    for (int c = 0; c < Register::kColumns; ++c) {
        // Starting widths from Register::kColumnTwips; hidden columns follow
        // Register::isHiddenColumn.
        FG->setColumnWidth(c, twipsToPixels(Register::kColumnTwips[c]));
        FG->setColumnHidden(c, Register::isHiddenColumn(c));
    }
}

void frmRep::fitFigures()
{
    // Measured as the grid's cells measure their text (the style's margins),
    // the grid line added.
    QStyleOptionViewItem option;
    option.initFrom(FG->viewport());
    option.font = FG->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.widget = FG;
    const auto needs = [&](const QString& text) {
        option.text = text;
        // The style's content width plus one pixel for the grid line gives the width a figure
        // needs to show whole.
        return FG->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), FG).width() + 1;
    };
    bool grown = false;
    // The last column, status, is skipped: Form_Resize gives it whatever space is left.
    for (int c = 0; c < Register::kColumns - 1; ++c) {
        if (FG->isColumnHidden(c))
            continue;
        // Only ever wider: a column the user widened keeps its width.
        int width = FG->columnWidth(c);
        for (const QString& text : Register::figureTexts(model->grid(), c))
            width = qMax(width, needs(text));
        if (width > FG->columnWidth(c)) {
            FG->setColumnWidth(c, width);
            grown = true;
        }
    }
    // Any wider column shrinks the space left for the status column, so the layout is redone.
    if (grown)
        Form_Resize();
}

void frmRep::bankLookup(const QComboBox* box)
{
    // Other windows may read the divisor; the grid shows every row at its
    // own account's decimals whatever it holds.
    const QString bank = box->currentText();
    // The divisor for "All" is looked up with account key 0, and it is stored in the shared
    // gVchDec.
    gVchDec = Register::bankDivisor(Db::main(), bank, Register::isAll(bank) ? 0 : GVariables::getAccKey(bank));
}

void frmRep::refreshView(View view, const Filters& f)
{
    // The view is recorded before the rebuild, so shownView already reports it while rows load.
    m_view = view;
    DeskWait::begin();
    // "All" passes bank key 0; any other text is resolved to its account key.
    const int bankKey = Register::isAll(f.bank) ? 0 : GVariables::getAccKey(f.bank);
    model->refresh(Register::build(view, f, gCompKey, bankKey));
}

void frmRep::cmd1_Click()
{
    if (m_loading)
        return;
    Filters f;
    f.day = dt->date();
    f.bank = Combo2->currentText();
    f.party = Combo1->currentText();
    refreshView(View::DayWise, f);
}

void frmRep::cmd2_Click()
{
    if (m_loading)
        return;
    Filters f;
    f.from = dt1->date();
    f.to = dt2->date();
    f.bank = Combo4->currentText();
    f.party = Combo3->currentText();
    f.status = cmbStatus->currentText();
    // A user who is not "Admin" sees only the cheques he stored.
    f.user = Login::isAdmin(gUserType) ? cmbUser->currentText() : gUserName;
    refreshView(View::Interval, f);
}

void frmRep::cmd11_Click()
{
    if (m_loading)
        return;
    Filters f;
    f.day = PDt->date();
    f.bank = pcmbBank->currentText();
    f.party = PcmbParty->currentText();
    f.status = cmbStat->currentText();
    // After a Prepared refresh the layout is redone and every mark cleared, so no earlier
    // selection reaches "Print Selected".
    refreshView(View::Prepared, f);
    Form_Resize();
    Command13_Click();
}

void frmRep::cmbFind_Click()
{
    if (m_loading)
        return;
    // The grid empties first, so a number that does not parse leaves the box cleared and the grid
    // empty.
    m_view = View::Find;
    model->clearRows();
    const auto n = Register::findNumber(txtCno->text());
    if (!n) {
        txtCno->clear();
        return;
    }
    // The box shows the number in the form findNumber returned.
    txtCno->setText(n->boxText);
    Filters f;
    f.number = n->number;
    refreshView(View::Find, f);
    FG->setVisible(true);
}

void frmRep::Command7_Click()
{
    if (m_loading)
        return;
    Filters f;
    f.from = DTS1->date();
    f.to = DTS2->date();
    f.bank = cmbSbank->currentText();
    f.party = cmbSComp->currentText();
    refreshView(View::Security, f);
}

void frmRep::Command13_Click() { model->setAllMarks(Register::Mark::White); }

void frmRep::Command9_Click()
{
    // The whole list as it stands, not only the rows scrolled to so far; a
    // failed read has already been reported and leaves nothing to export.
    if (!model->fetchAll())
        return;
    // One fixed column in the workbook: the first column.
    eXportGrid::ViewGrid grid(*FG);
    grid.setFixedCols(1);
    // Money at the accounts' decimals, balances and totals included.
    grid.setTextRole(Register::RegisterModel::WorkbookTextRole);
    // The row key, Received, Balance and Reference are a twip wide: unseen
    // on screen, yet in the workbook. Any other hidden column stays out.
    grid.setHiddenColWidths([](int c) {
        return c < Register::kColumns && Register::isHiddenColumn(c) ? Register::kColumnTwips[c] : 0;
    });
    eXportGrid::exportGrid(grid, QStringLiteral("Cheque List"), true, true);
}

void frmRep::Combo2_Click()
{
    // The divisor follows the chosen bank before the view refreshes.
    bankLookup(Combo2);
    cmd1_Click();
}

void frmRep::Combo4_Click()
{
    bankLookup(Combo4);
    cmd2_Click();
}

void frmRep::FrameTab1_Click(int index)
{
    // A negative index means no tab is current.
    if (m_loading || index < 0)
        return;
    const QString caption = FrameTab1->tabText(index);
    int match = -1;
    // The first cap label equal to the tab text picks the view; no match does nothing.
    for (int i = 0; i < 5 && match < 0; ++i)
        if (caption == cap[i]->text())
            match = i;
    switch (match) {
    case 0:
        cmd1_Click();
        break;
    case 1:
        cmd2_Click();
        break;
    case 2:
        // On the Prepared page, an account name from FaceLink becomes the bank filter when there
        // is one.
        if (const QString face = FaceLink::accountName(); !face.isEmpty())
            setText(pcmbBank, face);
        cmd11_Click();
        break;
    case 3:
        cmbFind_Click();
        break;
    case 4:
        Command7_Click();
        break;
    default:
        break;
    }
}

int frmRep::Rows()
{
    // The whole list is read first, so the count covers every cheque, not only rows fetched so
    // far.
    model->fetchAll();
    return model->gridRows();
}

QString frmRep::TextMatrix(int row, int column) const
{
    // The balances and totals the row actions read are there.
    model->fetchAll();
    return model->text(row, column);
}

void frmRep::Form_Resize()
{
    // Layout works in twips from the live window size.
    const int W = twips(width());
    const int H = twips(height());
    // Sizes a very small window cannot take are skipped.
    auto setWidth = [](QWidget* w, int t) {
        // A width of zero or less is skipped, and the control keeps its previous size.
        if (t > 0)
            w->resize(twipsToPixels(t), w->height());
    };
    setWidth(FrameTab1, W - 300);
    setWidth(FG, W - 450);
    if (H - 3500 > 0)
        FG->resize(FG->width(), twipsToPixels(H - 3500));
    // The status column takes what the other shown columns leave.
    int others = 0;
    for (int c = 0; c < Register::kColumns - 1; ++c)
        if (!FG->isColumnHidden(c))
            others += twips(FG->columnWidth(c));
    // For example, W 12495 and other columns 9000 twips give 12495 − 450 − 9000 − 400 = 2645
    // twips; wider columns can push it down to the 1500-twip floor.
    FG->setColumnWidth(12, twipsToPixels(qMax(1500, W - 450 - others - 400)));
    if (H - 1700 > 0)
        lblRef->move(lblRef->x(), twipsToPixels(H - 1700));
    if (H - kBarHeight > 0)
        placeTwips(Picture1, 0, H - kBarHeight, W, kBarHeight);
    setWidth(Image1, W);
    // At W 12495 "&Close" sits at 10845 twips, each next button 1400 further left, and "Dep./Rec
    // Chq" at 1045; a button whose left would be negative keeps its last place.
    int left = W - kButtonWidth - 250;
    for (QPushButton* b : {Command4, Command3, Command5, Command8, Command9, Command12, Command2, Command1}) {
        if (left >= 0)
            b->move(twipsToPixels(left), b->y());
        left -= kButtonWidth;
    }
    if (H - kBarHeight - 195 > 0)
        placeTwips(Command6, 0, H - kBarHeight - 195, 15, 195);
}

void frmRep::Form_Activate()
{
    // The payee boxes are read again as the window comes back, after its
    // first rows are painted as at its opening.
    if (!m_partiesPending) {
        m_partiesPending = true;
        QTimer::singleShot(0, this, &frmRep::ensureParties);
    }
    QPalette pal = FG->palette();
    // Selected text takes the bar's grey background colour.
    pal.setColor(QPalette::HighlightedText, Picture1->palette().color(QPalette::Window));
    FG->setPalette(pal);
    // Arabic lays the grid out right to left; any other language, left to right.
    FG->setLayoutDirection(gLangName == QLatin1String("Arabic") ? Qt::RightToLeft : Qt::LeftToRight);
}

void frmRep::Form_Unload()
{
    // Column widths are saved under "frmRep", and FrameTab1's keyboard position under the "tab"
    // setting.
    saveWidths::saveColWidths(FG, QStringLiteral("frmRep"));
    modReg::saveSetting(QStringLiteral("quillet"), QStringLiteral("tab"), QStringLiteral("no"),
                        QString::number(keyboardPosition(this, FrameTab1)));
    // A run still printing cancels the preview's driver and unloads the preview later.
    if (m_run->running()) {
        frmPrevew::setDriverCancel({});
        // The run's preview would go on saying the run prints it.
        PrintEngine::unloadLater<frmPrevew>();
    }
    // The reprint run stops and the shared reprint state is cleared on every close.
    m_run->stop();
    gReprint = false;
    gReprintBank.clear();
    gReprintAccKey = 0;
}

bool frmRep::event(QEvent* e)
{
    // Activation runs Form_Activate before the normal handling.
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(e);
}

void frmRep::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void frmRep::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    // Closing is always accepted once Form_Unload has run.
    e->accept();
}

void frmRep::keyPressEvent(QKeyEvent* e)
{
    // Esc closes like "&Close", through closeEvent and so Form_Unload.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool frmRep::eventFilter(QObject* watched, QEvent* e)
{
    // Queued, so the payee read runs after this paint, and the first rows show before the lists
    // load.
    if (e->type() == QEvent::Paint && watched == FG->viewport() && m_partiesPending)
        QTimer::singleShot(0, this, &frmRep::ensureParties);
    // The filter still returns the base result, so the key reaches the box before the queued
    // refresh reads its text.
    if (e->type() == QEvent::KeyPress && watched == PcmbParty)
        QMetaObject::invokeMethod(this, &frmRep::cmd11_Click, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, e);
}
