/*
 * Lists every company in a grid and opens the company editor to add or change one. addFG rebuilds
 * the grid on load and again each time the window is activated, so changes saved in the editor
 * show once the list comes back to the front. Each row keeps the company key in column 0 and a
 * serial number in hidden column 1; FG_DblClick copies that key into the editor's lblref and loads
 * it. Opening the list, adding and editing each check for "Admin" first and refuse anyone else.
 */
#include "masters/frmCompLst.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "data/Db.h"
#include "data/MainMod.h"
#include "masters/Companies.h"
#include "kit/ListGrid.h"
#include "kit/WindowKit.h"
#include "masters/frmCompany.h"

using WindowKit::bringForward;
using WindowKit::place;
using WindowKit::px;
using WindowKit::tahoma;

namespace {
// The menu's answer to a user who is not "Admin"; the windows give it too.
bool adminOrRefused() { return WindowKit::adminOrRefused(Companies::noPermission()); }
}  // namespace

frmCompLst::frmCompLst(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCompLst"));
    setWindowTitle(QStringLiteral("Company List"));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    // Sizes are in twips, converted to pixels by px.
    setFixedSize(px(9225), px(4365));
    setFont(tahoma(8.25));

    FG = new QTableWidget(this);
    FG->setObjectName(QStringLiteral("FG"));
    ListGrid::prepare(FG);
    place(FG, 120, 120, 8985, 3495);

    Picture1 = WindowKit::bottomBar(this, 9225, 660, 4365);
    Command3 = WindowKit::button(Picture1, QStringLiteral("Command3"), QStringLiteral("&Add New"), 4080, 160, 1455, 375);
    Command2 = WindowKit::button(Picture1, QStringLiteral("Command2"), QStringLiteral("&Edit"), 5640, 160, 1455, 375);
    Command1 = WindowKit::button(Picture1, QStringLiteral("Command1"), QStringLiteral("&Close"), 7200, 160, 1455, 375);
    for (QPushButton* b : {Command3, Command2, Command1})
        b->setFont(tahoma(6.75, true));

    // One caption per column, split by '|': eight fields, matching the eight widths setfg passes,
    // the last two empty.
    lbl1 = WindowKit::hiddenLabel(this, QStringLiteral("lbl1"),
                                  QStringLiteral("^No|^S.No|<Company Name|<Address|<Phone|^Active||"));

    connect(Command1, &QPushButton::clicked, this, &frmCompLst::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmCompLst::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmCompLst::Command3_Click);
    connect(FG, &QTableWidget::cellDoubleClicked, this, &frmCompLst::FG_DblClick);

    // Centres the list on the primary screen's free area; with no screen the default position
    // stays.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    Form_Load();
}

void frmCompLst::openWindow()
{
    // A refused user gets the message and no list is created or shown.
    if (!adminOrRefused())
        return;
    bringForward(Forms::get<frmCompLst>());
}

void frmCompLst::Form_Load()
{
    prepareWindow(this);
    MainMod::connectDb();
    addFG();
}

bool frmCompLst::event(QEvent* e)
{
    // Every activation rebuilds the grid before the base handling runs.
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(e);
}

void frmCompLst::keyPressEvent(QKeyEvent* e)
{
    // "&Close" is the window's cancel button.
    if (WindowKit::isCancelKey(e)) {
        Command1_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmCompLst::Form_Activate() { addFG(); }

void frmCompLst::setfg()
{
    ListGrid::setColumns(FG, lbl1->text(), {350, 1, 2900, 2800, 1200, -1, -1, 800}, 350);
    FG->setColumnHidden(1, true);  // the serial number: one twip wide
}

void frmCompLst::addFG()
{
    // Headers and widths are set again before each fill, since addFG runs on every activation.
    setfg();
    const auto rows = Companies::listRows(Db::main());
    QList<QStringList> cells;
    cells.reserve(rows.size());
    // The serial number counts from 1 in the order listRows returns: the third company shows 3.
    // Active shows "Yes" or "No".
    for (int i = 0; i < rows.size(); ++i) {
        const auto& r = rows.at(i);
        cells << QStringList{QString::number(r.key), QString::number(i + 1), r.name, r.address, r.phone,
                             r.active ? QStringLiteral("Yes") : QStringLiteral("No")};
    }
    ListGrid::setRows(FG, cells);
}

int frmCompLst::selectedRow() const { return ListGrid::selectedRow(FG); }

void frmCompLst::Command1_Click() { WindowKit::unloadSelf(this); }

// Edit does exactly what a double click does.
void frmCompLst::Command2_Click() { FG_DblClick(); }

void frmCompLst::Command3_Click()
{
    if (!adminOrRefused())
        return;
    // A new editor starts empty; an open one comes forward as it is.
    bringForward(Forms::get<frmCompany>());
}

void frmCompLst::FG_DblClick()
{
    const int row = selectedRow();
    // Row 0 means nothing is chosen; the admin check is skipped then, so no refusal message
    // appears for an empty choice.
    if (row == 0 || !adminOrRefused())
        return;
    frmCompany* e = Forms::get<frmCompany>();
    // Column 0 holds the company key; a filled lblref makes the editor's Save update that company.
    e->lblref->setText(ListGrid::cell(FG, row, 0));
    e->loadData();
    // Reparents only an editor owned elsewhere, keeping its flags so it stays its own window.
    if (e->parentWidget() != this)
        e->setParent(this, e->windowFlags());
    bringForward(e);
}
