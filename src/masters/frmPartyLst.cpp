/*
 * Shows the payees of the login company gCompKey in the table FG and the editable combo cmbComp.
 * Its buttons lead to the editor frmAddParty, the import window or Payees::remove. addFG rebuilds
 * both the table and the combo from Payees::listRows at load, on every activation and after each
 * delete, so changes made in other windows show when the list comes forward. gListRow carries the
 * row being edited across that refill so Form_Activate can select it again. Closing always asks
 * FaceLink to refresh the payees.
 */
#include "masters/frmPartyLst.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "kit/FaceLink.h"
#include "kit/FormEvents.h"
#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "kit/DialogTwips.h"
#include "kit/ListGrid.h"
#include "masters/Payees.h"
#include "kit/WindowKit.h"
#include "masters/frmAddParty.h"
#include "masters/frmImportComp.h"
#include "ui/Autocomplete.h"
#include "ui/Dialogs.h"

using DialogTwips::label;
using DialogTwips::make;
using WindowKit::tahoma;

frmPartyLst::frmPartyLst(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPartyLst"));
    setWindowTitle(QStringLiteral("Party Name List"));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    setFixedSize(DialogTwips::size(8685, 5610));
    setFont(tahoma(8.25));

    Frame1 = make<QGroupBox>(this, "Frame1", 120, 0, 8415, 705, QStringLiteral("Select Company"));
    Frame1->setAutoFillBackground(true);
    Label1 = label(Frame1, "Label1", QStringLiteral("Select Party Name"), 120, 300, 1815, 255);
    cmbComp = make<QComboBox>(Frame1, "cmbComp", 2040, 270, 4455, 315);
    cmbComp->setEditable(true);
    QFont nameFont(QStringLiteral("MS Sans Serif"));
    nameFont.setPointSizeF(8.25);
    nameFont.setBold(true);
    cmbComp->setFont(nameFont);
    Autocomplete::attach(cmbComp);
    Command6 = make<QPushButton>(Frame1, "Command6", 6720, 270, 1455, 315, QStringLiteral("Find"));

    FG = make<QTableWidget>(this, "FG", 120, 795, 8415, 4035);
    ListGrid::prepare(FG);

    Picture1 = make<QWidget>(this, "Picture1", 0, 5610 - 660, 8685, 660);
    Picture1->setAutoFillBackground(true);
    Command4 = make<QPushButton>(Picture1, "Command4", 600, 160, 1455, 375, QStringLiteral("&Import"));
    Command5 = make<QPushButton>(Picture1, "Command5", 2160, 160, 1455, 375, QStringLiteral("&Delete"));
    Command3 = make<QPushButton>(Picture1, "Command3", 3720, 160, 1455, 375, QStringLiteral("&Add New"));
    Command2 = make<QPushButton>(Picture1, "Command2", 5280, 160, 1455, 375, QStringLiteral("&Edit"));
    Command1 = make<QPushButton>(Picture1, "Command1", 6840, 160, 1455, 375, QStringLiteral("&Close"));
    for (QPushButton* b : {Command4, Command5, Command3, Command2, Command1})
        b->setFont(tahoma(6.75, true));
    // With auto-default off, Enter in the name box reaches only the returnPressed connection to
    // Command6_Click, not a focused button.
    for (QPushButton* b : {Command6, Command4, Command5, Command3, Command2, Command1})
        b->setAutoDefault(false);

    lbl1 = DialogTwips::hiddenLabel(this, "lbl1", QStringLiteral("|^S.No|<Party Name|^Active|"));
    lbl2 = DialogTwips::hiddenLabel(this, "lbl2", QStringLiteral("Do you want to delete the selected party name?"));
    lbl3 = DialogTwips::hiddenLabel(this, "lbl3", QStringLiteral("The party name could not be deleted."));

    connect(Command6, &QPushButton::clicked, this, &frmPartyLst::Command6_Click);
    // Enter in the combo's line edit runs the same search as "Find".
    connect(cmbComp->lineEdit(), &QLineEdit::returnPressed, this, &frmPartyLst::Command6_Click);
    connect(Command4, &QPushButton::clicked, this, &frmPartyLst::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &frmPartyLst::Command5_Click);
    connect(Command3, &QPushButton::clicked, this, &frmPartyLst::Command3_Click);
    connect(Command2, &QPushButton::clicked, this, &frmPartyLst::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &frmPartyLst::Command1_Click);
    connect(FG, &QTableWidget::cellDoubleClicked, this, &frmPartyLst::FG_DblClick);
    FormEvents::onActivate(this, [this] { Form_Activate(); });
    Form_Load();
}

void frmPartyLst::open(QWidget* owner)
{
    frmPartyLst* f = Forms::get<frmPartyLst>();
    // Passing the current window flags to setParent keeps the list a separate window while owner
    // takes ownership.
    if (owner && f->parentWidget() != owner)
        f->setParent(owner, f->windowFlags());
    WindowKit::bringForward(f);
}

void frmPartyLst::Form_Load()
{
    prepareWindow(this);
    MainMod::connectDb();
    // The grid starts with nothing selected, so Edit and Delete do nothing until the user picks a
    // row.
    addFG();
    FG->clearSelection();
}

void frmPartyLst::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        Command1_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmPartyLst::closeEvent(QCloseEvent* e)
{
    // However the list closes, the cheque window offers what it now holds.
    FaceLink::refreshPayees();
    QDialog::closeEvent(e);
}

void frmPartyLst::Form_Activate()
{
    addFG();
    // After the refill, the row last opened for editing (counted from 1) is selected again.
    selectGridRow(gListRow);
}

void frmPartyLst::setfg()
{
    // The column widths go with the header captions in lbl1; the first column, which holds the
    // payee key, gets width 1.
    ListGrid::setUp(FG, lbl1->text(), {1, 600, 3500, 2800, 3200}, 350);
}

void frmPartyLst::addFG()
{
    setfg();
    const auto rows = Payees::listRows(Db::main(), gCompKey);
    FG->setRowCount(int(rows.size()));
    // The typed search text is saved before clear() and put back afterwards, so a refill does not
    // wipe what the user was typing.
    const QString typed = cmbComp->currentText();
    cmbComp->clear();
    for (int i = 0; i < rows.size(); ++i) {
        const auto& r = rows.at(i);
        // Example: the second row from listRows, with key 17, name "Bay Traders" and active false,
        // becomes the cells "17", "2", "Bay Traders", "No".
        const QStringList cells{QString::number(r.key), QString::number(i + 1), r.name,
                                r.active ? QStringLiteral("Yes") : QStringLiteral("No")};
        for (int c = 0; c < cells.size(); ++c)
            FG->setItem(i, c, new QTableWidgetItem(cells.at(c)));
        cmbComp->addItem(r.name);  // the rows are in name order already
    }
    // Index -1 chooses no item, so the restored text stands alone in the edit field.
    cmbComp->setCurrentIndex(-1);
    cmbComp->setEditText(typed);
}

int frmPartyLst::selectedRow() const { return ListGrid::selectedRow(FG); }

void frmPartyLst::selectGridRow(int row) { ListGrid::selectRow(FG, row); }

int frmPartyLst::rowKey(int row) const { return ListGrid::rowKey(FG, row); }

void frmPartyLst::openEditor(int key, QWidget* owner)
{
    frmAddParty* e = Forms::get<frmAddParty>();
    // The editor learns the payee key through lblRef's text and loads it with getDetails before it
    // is shown for owner.
    e->lblRef->setText(QString::number(key));
    e->getDetails();
    e->showFor(owner);
}

void frmPartyLst::Command6_Click()
{
    // Payees::find matches the typed text within gCompKey; with no match nothing opens, and a
    // match opens the editor with no owner, unlike Edit, which passes this.
    const auto key = Payees::find(Db::main(), gCompKey, cmbComp->currentText());
    if (key)
        openEditor(*key, nullptr);
}

void frmPartyLst::Command2_Click()
{
    const int row = selectedRow();
    // Row 0 means no selection; otherwise the row goes into gListRow for reselection on the next
    // activation.
    if (row == 0)
        return;
    gListRow = row;
    openEditor(rowKey(row), this);
}

void frmPartyLst::FG_DblClick() { Command2_Click(); }

// An editor that Forms::existing finds comes forward with its own parent kept; only when none
// exists is one made through Forms::get, shown with no owner.
void frmPartyLst::Command3_Click()
{
    // An open editor comes forward as it is.
    frmAddParty* e = Forms::existing<frmAddParty>();
    (e ? e : Forms::get<frmAddParty>())->showFor(e ? e->parentWidget() : nullptr);
}

void frmPartyLst::Command4_Click() { frmImportComp::open(this); }

void frmPartyLst::Command5_Click()
{
    const int row = selectedRow();
    if (row == 0)
        return;
    // No is the default answer, so Enter alone does not delete.
    if (MsgBox(lbl2->text(), QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::NoIcon, QString(),
               this) != QMessageBox::Yes)
        return;
    QString error;
    // Only a Failed result gets the lbl3 message; the grid is refilled either way.
    if (Payees::remove(Db::main(), gCompKey, rowKey(row), &error) == Payees::SaveResult::Failed)
        MsgBox(lbl3->text() + QLatin1Char('\n') + error, QMessageBox::Ok, QMessageBox::Critical, QString(), this);
    addFG();
}

void frmPartyLst::Command1_Click() { WindowKit::unloadSelf(this); }
