/*
 * Collects names from the first column of a chosen worksheet into the list Lstcomp, lets the user
 * drop entries with Delete, and hands the remaining list to Payees::importNames in one call.
 * WorksheetImport reads the workbook path in Text1 and the sheet in Combo1 through the window
 * description that importControls builds. "Open" has listWorksheets fill the sheet list, and "Open
 * Excel" appends that sheet's names to the list. One shared instance comes from Forms::get. The
 * hidden labels lbl1 to lbl4 hold the message templates that the click handlers fill with counts,
 * positions and reasons.
 */
#include "masters/frmImportComp.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "kit/FormEvents.h"
#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "workbook/WorksheetImport.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "kit/DialogTwips.h"
#include "masters/Payees.h"
#include "kit/WindowKit.h"
#include "ui/Dialogs.h"

using DialogTwips::label;
using DialogTwips::make;
using WindowKit::tahoma;

frmImportComp::frmImportComp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportComp"));
    setWindowTitle(QStringLiteral("Import Party Names"));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    setFixedSize(DialogTwips::size(6495, 4170));
    setFont(tahoma(8.25));

    Frame2 = make<QGroupBox>(this, "Frame2", 120, 60, 6255, 1335, QStringLiteral("Import From Excel"));
    Frame2->setAutoFillBackground(true);
    QPalette white = Frame2->palette();
    white.setColor(QPalette::Window, Qt::white);
    Frame2->setPalette(white);
    Label1_6 = label(Frame2, "Label1(6)", QStringLiteral("Excel File"), 120, 330, 1095, 255);
    Text1 = make<QLineEdit>(Frame2, "Text1", 1320, 300, 3495, 315);
    Text1->setReadOnly(true);
    Command8 = make<QPushButton>(Frame2, "Command8", 4920, 300, 1215, 315, QStringLiteral("Open"));
    Label2 = label(Frame2, "Label2", QStringLiteral("Worksheet"), 120, 810, 1095, 255);
    Combo1 = make<QComboBox>(Frame2, "Combo1", 1320, 780, 3495, 315);
    Command7 = make<QPushButton>(Frame2, "Command7", 4920, 780, 1215, 315, QStringLiteral("Open Excel"));

    Check1 = make<QCheckBox>(this, "Check1", 240, 1500, 3495, 255, QStringLiteral("Available in All Companies"));
    Lstcomp = make<QListWidget>(this, "Lstcomp", 120, 1800, 6255, 1635);
    QFont listFont(QStringLiteral("MS Sans Serif"));
    listFont.setPointSizeF(8.25);
    Lstcomp->setFont(listFont);
    // The filter lets eventFilter see the list's key presses before the list handles them, so
    // Delete removes an entry.
    Lstcomp->installEventFilter(this);

    Picture1 = make<QWidget>(this, "Picture1", 0, 4170 - 660, 6495, 660);
    Picture1->setAutoFillBackground(true);
    Label3 = label(Picture1, "Label3", QStringLiteral("Use \"Del\" Key to Remove Selected."), 120, 220, 3135, 255);
    QPalette hint = Label3->palette();
    hint.setColor(QPalette::WindowText, Qt::white);
    Label3->setPalette(hint);
    Command2 = make<QPushButton>(Picture1, "Command2", 3360, 160, 1455, 375, QStringLiteral("&Import"));
    Command1 = make<QPushButton>(Picture1, "Command1", 4920, 160, 1455, 375, QStringLiteral("&Close"));
    // With auto-default off, Enter in the dialog does not press whichever button last had the
    // focus.
    for (QPushButton* b : {Command8, Command7, Command2, Command1})
        b->setAutoDefault(false);
    for (QPushButton* b : {Command2, Command1})
        b->setFont(tahoma(6.75, true));

    // The templates are never shown; the handlers read them with text() and fill them with arg(),
    // here %1 with the added count and %2 with the skipped count.
    lbl1 = DialogTwips::hiddenLabel(
        this, "lbl1", QStringLiteral("%1 names have been added. %2 names were stored already and have been left out."));
    lbl2 = DialogTwips::hiddenLabel(this, "lbl2", QStringLiteral("Entry %1, \"%2\", could not be stored: %3. Nothing was imported."));
    lbl3 = DialogTwips::hiddenLabel(this, "lbl3", QStringLiteral("it is longer than %1 characters"));
    lbl4 = DialogTwips::hiddenLabel(this, "lbl4", QStringLiteral("The worksheet holds no values. Nothing was added to the list."));

    connect(Command8, &QPushButton::clicked, this, &frmImportComp::Command8_Click);
    connect(Command7, &QPushButton::clicked, this, &frmImportComp::Command7_Click);
    connect(Command2, &QPushButton::clicked, this, &frmImportComp::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &frmImportComp::Command1_Click);
    FormEvents::onActivate(this, [this] { Form_Activate(); });
    Form_Load();
}

void frmImportComp::open(QWidget* owner)
{
    frmImportComp* f = Forms::get<frmImportComp>();
    // setParent without flags would turn the dialog into a child widget; passing its current
    // window flags keeps it a separate window that the owner now owns.
    if (owner && f->parentWidget() != owner)
        f->setParent(owner, f->windowFlags());
    f->show();
    f->raise();
    f->activateWindow();
}

void frmImportComp::Form_Load()
{
    // The import writes through the main connection that is open already.
    prepareWindow(this);
}

void frmImportComp::Form_Activate()
{
    // Each activation repaints the two worksheet buttons in the dialog's own window colour.
    for (QPushButton* b : {Command7, Command8}) {
        QPalette p = b->palette();
        p.setColor(QPalette::Button, palette().color(QPalette::Window));
        b->setPalette(p);
    }
}

void frmImportComp::keyPressEvent(QKeyEvent* e)
{
    // Only a plain Esc closes through Command1_Click; Esc with a modifier, and every other key, go
    // to QDialog's own handling.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        Command1_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool frmImportComp::eventFilter(QObject* watched, QEvent* e)
{
    // A Delete press on the list becomes Lstcomp_KeyDown(46), the one code that handler acts on,
    // and returning true stops the list from seeing it; all other events pass to the base filter.
    if (watched == Lstcomp && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        Lstcomp_KeyDown(46);
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void frmImportComp::closeEvent(QCloseEvent* e)
{
    // The payee list comes back to the front and refills itself.
    if (QWidget* owner = parentWidget())
        owner->activateWindow();
    QDialog::closeEvent(e);
}

namespace {
WorksheetImport::Window importControls(frmImportComp* w)
{
    // Bundles the dialog with its path box and sheet box, so each WorksheetImport call works on
    // the same two controls.
    return WorksheetImport::listWindow(w, w->Text1, w->Combo1);
}
}  // namespace

void frmImportComp::Command8_Click() { WorksheetImport::listWorksheets(importControls(this)); }

void frmImportComp::Command7_Click()
{
    // A missing table ends the click without a message from this window.
    const auto table = WorksheetImport::readWorksheet(importControls(this));
    if (!table)
        return;
    // A table with no rows gets the lbl4 message and leaves the list as it was. Otherwise names
    // are appended to what the list already holds, so several sheets can be read in turn. Only
    // column 0 is read, and each cell is trimmed, so "  North Store " becomes "North Store".
    if (table->rows == 0) {
        MsgBox(lbl4->text(), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    }
    // Empty rows give no entry: there is no payee without a name.
    for (int r = 0; r < table->rows; ++r)
        if (const QString name = Worksheet::cellText(table->at(r, 0)).trimmed(); !name.isEmpty())
            Lstcomp->addItem(name);
}

void frmImportComp::Lstcomp_KeyDown(int keyCode)
{
    if (keyCode != 46)
        return;
    // Only the first selected item goes; takeItem removes it from the list without freeing it, so
    // the delete frees it.
    const auto selected = Lstcomp->selectedItems();
    if (selected.isEmpty())
        return;
    delete Lstcomp->takeItem(Lstcomp->row(selected.first()));
}

void frmImportComp::Command2_Click()
{
    // Nothing is read or written until the user answers Yes.
    if (MsgBox(QStringLiteral("Do you want to add the Company names"), QMessageBox::Yes | QMessageBox::No,
               QMessageBox::NoIcon, QString(), this) != QMessageBox::Yes)
        return;
    // The names keep list order, so failedAt indexes both the list and names.
    QStringList names;
    for (int i = 0; i < Lstcomp->count(); ++i)
        names << Lstcomp->item(i)->text();
    int failedAt = -1, added = 0, skipped = 0;
    QString error;
    // importNames gets the login company gCompKey and, from Check1, whether the names are shared
    // by all companies; it reports through the four pointers.
    const auto r =
        Payees::importNames(Db::main(), gCompKey, names, Check1->isChecked(), &failedAt, &error, &added, &skipped);
    if (r == Payees::SaveResult::Saved) {
        // Example: added 12 and skipped 3 give "12 names have been added. 3 names were stored
        // already and have been left out."
        MsgBox(lbl1->text().arg(added).arg(skipped), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    }
    // A TooLong result names the limit from Payees::maxNameLength; any other failure shows the
    // text importNames wrote into error.
    const QString reason = r == Payees::SaveResult::TooLong ? lbl3->text().arg(Payees::maxNameLength()) : error;
    // failedAt stays -1 when no single entry is named; otherwise it counts from 0, so failedAt 4
    // is reported as entry 5 together with names.at(4).
    if (failedAt < 0)
        MsgBox(reason, QMessageBox::Ok, QMessageBox::Critical, QString(), this);
    else
        MsgBox(lbl2->text().arg(QString::number(failedAt + 1), names.at(failedAt), reason), QMessageBox::Ok,
               QMessageBox::Critical, QString(), this);
}

void frmImportComp::Command1_Click() { WindowKit::unloadSelf(this); }
