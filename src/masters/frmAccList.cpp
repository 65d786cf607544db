/*
 * Builds a fixed-size dialog in twips, fills its grid and search list from the login company's
 * bank accounts, and refreshes both each time the window is activated. The window serves two uses,
 * told apart only by whether "&Select" is enabled. openManager disables it and shows the list
 * modeless; openPicker leaves it enabled and runs the dialog modally until pick stores the chosen
 * key in gPickedAcc. gListRow carries the selected row across activations and openings. Every
 * close goes through WindowKit::unloadSelf.
 */
#include "masters/frmAccList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "kit/Forms.h"
#include "kit/MODThm.h"
#include "kit/WindowSetup.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "masters/Accounts.h"
#include "kit/FaceLink.h"
#include "kit/ListGrid.h"
#include "kit/WindowKit.h"
#include "masters/frmAccount.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"

using WindowKit::place;
using WindowKit::px;
using WindowKit::tahoma;

namespace {
// Registry place of the "Show All" choice, read in Form_Load and written on each toggle.
const QString kApp = QStringLiteral("Quillet");
const QString kShowSection = QStringLiteral("SecShow");
const QString kShowKey = QStringLiteral("Key");
}  // namespace

frmAccList::frmAccList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAccList"));
    setWindowTitle(QStringLiteral("Account List"));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    // 8760 by 5280 twips is 584 by 352 pixels.
    setFixedSize(px(8760), px(5280));
    setFont(tahoma(8.25));

    // Buttons are not auto-default, so focusing one does not make it the dialog's default button
    // for Enter.
    auto button = [&](QWidget* owner, const char* name, const QString& text, int left, int top, int width,
                      int height) {
        auto* b = new QPushButton(text, owner);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        place(b, left, top, width, height);
        return b;
    };

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setAutoFillBackground(true);
    place(Frame1, 120, 0, 8535, 625);
    Label1 = new QLabel(QStringLiteral("Search"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    place(Label1, 120, 240, 1695, 255);
    Combo1 = new QComboBox(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    place(Combo1, 1920, 240, 3255, 315);
    Command5 = button(Frame1, "Command5", QStringLiteral("Find"), 5400, 240, 1455, 315);

    FG = new QTableWidget(this);
    FG->setObjectName(QStringLiteral("FG"));
    ListGrid::prepare(FG);
    place(FG, 120, 720, 8535, 3855);

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    // The top is the window height minus the bar height, so the bar sits on the bottom edge.
    place(Picture1, 0, 5280 - 660, 8760, 660);
    chkAll = new QCheckBox(QStringLiteral("Show All"), Picture1);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    chkAll->setAutoFillBackground(true);
    place(chkAll, 120, 240, 1455, 255);
    Command4 = button(Picture1, "Command4", QStringLiteral("&Select"), 2280, 160, 1455, 375);
    Command3 = button(Picture1, "Command3", QStringLiteral("&Add New"), 3840, 160, 1455, 375);
    Command2 = button(Picture1, "Command2", QStringLiteral("&Edit"), 5400, 160, 1455, 375);
    Command1 = button(Picture1, "Command1", QStringLiteral("&Close"), 6960, 160, 1455, 375);
    for (QPushButton* b : {Command4, Command3, Command2, Command1})
        b->setFont(tahoma(6.75, true));

    // The hidden labels hold texts the code reads: lbl1 for a Select without a row, and lbl2 for
    // the header captions setfg hands to the grid.
    lbl1 = new QLabel(QStringLiteral("Please select a bank account from the list."), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->hide();
    lbl2 = new QLabel(QStringLiteral("|^S.No|<Bank Code|<Bank Name|<Account No|^Active||"), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    lbl2->hide();

    connect(chkAll, &QCheckBox::toggled, this, &frmAccList::chkAll_Click);
    // activated fires only on a user choice, so the programmatic reset in addCombo does not move
    // the grid selection.
    connect(Combo1, &QComboBox::activated, this, &frmAccList::Combo1_Click);
    connect(Command5, &QPushButton::clicked, this, &frmAccList::Command5_Click);
    connect(Command4, &QPushButton::clicked, this, &frmAccList::Command4_Click);
    connect(Command3, &QPushButton::clicked, this, &frmAccList::Command3_Click);
    connect(Command2, &QPushButton::clicked, this, &frmAccList::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &frmAccList::Command1_Click);
    connect(FG, &QTableWidget::cellDoubleClicked, this, &frmAccList::FG_DblClick);
    // Runs last, after every connection exists, so restoring the check box can reach chkAll_Click.
    Form_Load();
}

bool frmAccList::closeOtherUse(bool picker)
{
    // One list at a time, in one use: a list open for the other use is
    // closed as its "&Close" closes it (a picker hands back no account), and
    // the asked use opens anew from the designed caption and buttons.
    frmAccList* open = Forms::existing<frmAccList>();
    // With no list open, or one already in the asked use, the caller's Forms::get returns that
    // window as it is.
    if (!open || open->pickerUse() == picker)
        return true;
    // The editor the manager opened goes with it, never left behind half
    // filled; its typed entries are asked about, and staying keeps both.
    if (frmAccount* e = Forms::existing<frmAccount>(); e && !open->pickerUse()) {
        if (!e->mayLeave()) {
            WindowKit::bringForward(open);
            WindowKit::bringForward(e);
            return false;
        }
        // Reached only after mayLeave has agreed, saved or discarded.
        Forms::unload<frmAccount>();
    }
    open->Command1_Click();
    return true;
}

void frmAccList::openManager(QWidget* owner)
{
    // With false, the open list can only be a picker, so the editor branch never runs and the
    // answer is always true.
    closeOtherUse(false);
    frmAccList* f = Forms::get<frmAccList>();
    // Disabling "&Select" is what makes pickerUse report the manager.
    f->Command4->setEnabled(false);
    // Passing the window's own flags keeps it a separate window; a plain setParent resets the
    // flags and would make it a child widget.
    if (owner && f->parentWidget() != owner)
        f->setParent(owner, f->windowFlags());
    WindowKit::bringForward(f);
}

int frmAccList::openPicker(QWidget* owner)
{
    // Cleared before anything can return, so a refused open or a list closed without a pick yields
    // 0.
    gPickedAcc = QStringLiteral("0");
    if (!closeOtherUse(true))
        return 0;
    frmAccList* f = Forms::get<frmAccList>();
    f->setWindowTitle(f->windowTitle() + QStringLiteral("- Select a Bank"));
    f->Command2->setEnabled(false);
    f->Command3->setEnabled(false);
    if (owner && f->parentWidget() != owner)
        f->setParent(owner, f->windowFlags());
    // Blocks until pick or "&Close" closes the window through unloadSelf; the answer is then taken
    // from gPickedAcc.
    f->exec();
    return gPickedAcc.toInt();
}

void frmAccList::Form_Load()
{
    prepareWindow(this);
    MainMod::connectDb();
    // The grid is filled before the box is set because setChecked emits toggled only on a change:
    // with a stored "0" the box stays unticked and chkAll_Click does not run.
    addFG();
    FG->clearSelection();
    // Ticking the box stores the value and refills the grid, as a click does.
    chkAll->setChecked(modReg::getSetting(kApp, kShowSection, kShowKey) == QLatin1String("1"));
}

bool frmAccList::event(QEvent* e)
{
    // Runs on every activation, including a return from the editor, before the base handling.
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(e);
}

void frmAccList::keyPressEvent(QKeyEvent* e)
{
    // "&Close" is the window's cancel button.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        Command1_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmAccList::Form_Activate()
{
    // Reloading here shows what the editor saved; gListRow then restores the row chosen before.
    addFG();
    addCombo();
    selectGridRow(gListRow);
    // The search frame blends into the window; "Show All" into the bar.
    QPalette frame = Frame1->palette();
    frame.setColor(QPalette::Window, palette().color(QPalette::Window));
    Frame1->setPalette(frame);
    // A check box paints its background in its own role (the button colour).
    const QColor bar = MODThm::backgroundOf(Picture1);
    QPalette check = chkAll->palette();
    check.setColor(chkAll->backgroundRole(), bar);
    MODThm::setInk(check, chkAll->foregroundRole(), Qt::white, bar);
    chkAll->setPalette(check);
}

void frmAccList::setfg()
{
    // The widths are in twips; the first, 1, belongs to the key column.
    ListGrid::setColumns(FG, lbl2->text(), {1, 600, 1500, 2800, 2200, -1, -1, 800}, 300);
    FG->setColumnHidden(0, true);  // the key column: one twip wide
}

void frmAccList::addFG()
{
    setfg();
    // chkAll's state is passed to the query, so toggling it changes which accounts are listed.
    const auto rows = Accounts::listRows(Db::main(), gCompKey, chkAll->isChecked());
    QList<QStringList> cells;
    cells.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const auto& r = rows.at(i);
        // Column 0 holds the key read by rowKey, and column 1 a serial number from 1: the third
        // account gets "3".
        cells << QStringList{QString::number(r.key), QString::number(i + 1), r.code, r.bankName, r.accNo,
                             r.active ? QStringLiteral("Yes") : QStringLiteral("No")};
    }
    ListGrid::setRows(FG, cells);
}

void frmAccList::addCombo()
{
    Combo1->clear();
    // The entries come sorted: the names go in at once, then each its key.
    const auto entries = Accounts::nameEntries(Db::main(), gCompKey);
    QStringList names;
    names.reserve(entries.size());
    for (const auto& e : entries)
        names << e.name;
    Combo1->addItems(names);
    for (int i = 0; i < entries.size(); ++i)
        Combo1->setItemData(i, entries.at(i).key);
    // No entry is left chosen, so "Find" does nothing until the user picks one.
    Combo1->setCurrentIndex(-1);
}

void frmAccList::chkAll_Click()
{
    // Stored as "1" or "0", the form Form_Load compares against.
    modReg::saveSetting(kApp, kShowSection, kShowKey, chkAll->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    addFG();
}

int frmAccList::selectedRow() const { return ListGrid::selectedRow(FG); }

void frmAccList::selectGridRow(int row) { ListGrid::selectRow(FG, row); }

int frmAccList::rowKey(int row) const { return ListGrid::cell(FG, row, 0).toInt(); }

// Only openManager disables it; the constructor leaves it enabled.
bool frmAccList::pickerUse() const { return Command4->isEnabled(); }

void frmAccList::Combo1_Click()
{
    const int key = Combo1->currentData().toInt();
    // Rows are searched from 1; when none holds the key, the selection stays as it was.
    for (int r = 1; r <= FG->rowCount(); ++r) {
        if (rowKey(r) == key) {
            selectGridRow(r);
            return;
        }
    }
}

void frmAccList::pick(int key)
{
    // The key is stored before unloading, because openPicker reads it once exec returns.
    gPickedAcc = QString::number(key);
    WindowKit::unloadSelf(this);
}

void frmAccList::openEditor(int key)
{
    frmAccount* e = Forms::get<frmAccount>();
    e->lblRef->setText(QString::number(key));
    e->getDetails();
    e->show();
    e->raise();
    e->activateWindow();
}

void frmAccList::Command5_Click()
{
    // An index of -1 left by addCombo, or an empty name, means nothing was chosen.
    if (Combo1->currentIndex() < 0 || Combo1->currentText().isEmpty())
        return;
    const int key = Combo1->currentData().toInt();
    // The grid's current row is remembered for the next activation.
    gListRow = selectedRow();
    if (pickerUse())
        pick(key);
    else
        openEditor(key);
}

void frmAccList::Command2_Click()
{
    const int row = selectedRow();
    // 0 means no row is selected, and the button then does nothing.
    if (row == 0)
        return;
    gListRow = row;
    openEditor(rowKey(row));
}

void frmAccList::Command3_Click()
{
    // Unlike openEditor, no key is set here.
    frmAccount* e = Forms::get<frmAccount>();
    e->show();
    e->raise();
    e->activateWindow();
}

void frmAccList::Command4_Click()
{
    const int row = selectedRow();
    if (row == 0) {
        MsgBox(lbl1->text());
        return;
    }
    pick(rowKey(row));
}

void frmAccList::FG_DblClick()
{
    const int row = selectedRow();
    // A double-click picks only in the picker; in the manager it does nothing.
    if (!pickerUse() || row == 0)
        return;
    gListRow = row;
    pick(rowKey(row));
}

void frmAccList::Command1_Click()
{
    // The window still exists until this handler returns, so the menu refresh runs after the
    // unload has been requested.
    WindowKit::unloadSelf(this);
    FaceLink::refreshAccountMenu();
}
