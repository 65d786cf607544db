/*
 * Builds the payee editor in twips, with a white body, a bottom bar holding Save and Close, and
 * hidden labels carrying the messages Save may show. getDetails fills the boxes from the payee
 * whose key stands in lblRef. Command2_Click, run by the Save button or by Return in the name box,
 * inserts a new payee when lblRef is empty and updates that key otherwise, in both cases under the
 * login's company gCompKey. A stored or vanished payee unloads the editor; a duplicate, an
 * overlong name or a database failure shows its message and keeps what was typed.
 */
#include "masters/frmAddParty.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "kit/WindowSetup.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "kit/DialogTwips.h"
#include "masters/Payees.h"
#include "kit/WindowKit.h"
#include "ui/Dialogs.h"

using DialogTwips::label;
using DialogTwips::make;
using WindowKit::tahoma;

frmAddParty::frmAddParty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddParty"));
    setWindowTitle(QStringLiteral("New Party Name"));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    setFixedSize(DialogTwips::size(6765, 2280));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Label1 = label(this, "Label1", QStringLiteral("Party/Payee Name"), 240, 300, 1815, 255);
    Label1->setFont(tahoma(8.25, true));
    txtParty = make<QLineEdit>(this, "txtParty", 2160, 270, 4335, 315);
    QFont nameFont(QStringLiteral("MS Sans Serif"));
    nameFont.setPointSizeF(8.25);
    nameFont.setBold(true);
    txtParty->setFont(nameFont);
    CheckActive = make<QCheckBox>(this, "CheckActive", 2160, 780, 1215, 255, QStringLiteral("Active"));
    // A new payee starts active; getDetails overwrites this with the stored state.
    CheckActive->setChecked(true);
    CheckAll = make<QCheckBox>(this, "CheckAll", 3480, 780, 3015, 255, QStringLiteral("Available in all Companies"));

    Picture1 = make<QWidget>(this, "Picture1", 0, 2280 - 660, 6765, 660);
    Picture1->setAutoFillBackground(true);
    Command2 = make<QPushButton>(Picture1, "Command2", 3480, 160, 1455, 375, QStringLiteral("&Save"));
    Command1 = make<QPushButton>(Picture1, "Command1", 5040, 160, 1455, 375, QStringLiteral("&Close"));
    for (QPushButton* b : {Command2, Command1}) {
        // No button is auto-default, so the dialog has no default button to press; Return in
        // txtParty saves only through the returnPressed connection below, once.
        b->setAutoDefault(false);
        b->setFont(tahoma(6.75, true));
    }

    lblRef = DialogTwips::hiddenLabel(this, "lblRef", QString());
    lbl1 = DialogTwips::hiddenLabel(this, "lbl1", QStringLiteral("This party name already exists."));
    // %1 is filled with Payees::maxNameLength() when Save reports TooLong.
    lbl2 = DialogTwips::hiddenLabel(this, "lbl2", QStringLiteral("A party name can hold at most %1 characters."));
    lbl3 = DialogTwips::hiddenLabel(this, "lbl3", QStringLiteral("The party name could not be saved."));

    connect(Command2, &QPushButton::clicked, this, &frmAddParty::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &frmAddParty::Command1_Click);
    connect(txtParty, &QLineEdit::returnPressed, this, &frmAddParty::Command2_Click);
    Form_Load();
}

void frmAddParty::Form_Load()
{
    prepareWindow(this);
    MainMod::connectDb();
}

void frmAddParty::showFor(QWidget* owner)
{
    // Reparents only when the owner changed; passing the current flags keeps the editor a separate
    // window rather than turning it into a child widget.
    if (parentWidget() != owner)
        setParent(owner, windowFlags());
    show();
    raise();
    activateWindow();
}

void frmAddParty::keyPressEvent(QKeyEvent* e)
{
    // Only a bare Esc closes; Esc with a modifier goes on to QDialog's own handling.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        Command1_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmAddParty::getDetails()
{
    // The key is read trimmed; toInt gives 0 for empty or non-numeric text.
    const auto p = Payees::load(Db::main(), gCompKey, lblRef->text().trimmed().toInt());
    // No such payee for this company: the boxes keep whatever they held.
    if (!p)
        return;
    CheckAll->setChecked(p->allCompanies);
    txtParty->setText(p->name);
    CheckActive->setChecked(p->active);
}

void frmAddParty::Command2_Click()
{
    const Payees::Payee p{txtParty->text(), CheckActive->isChecked(), CheckAll->isChecked()};
    QString error;
    // lblRef is tested untrimmed: only a truly empty text means a new payee.
    const auto r = lblRef->text().isEmpty()
                       ? Payees::insert(Db::main(), gCompKey, p, nullptr, &error)
                       : Payees::update(Db::main(), gCompKey, lblRef->text().trimmed().toInt(), p, &error);
    switch (r) {
    case Payees::SaveResult::Saved:
    case Payees::SaveResult::NotFound:  // gone meanwhile: nothing to store
        WindowKit::unloadSelf(this);
        return;
    case Payees::SaveResult::Duplicate:
        MsgBox(lbl1->text(), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    case Payees::SaveResult::TooLong:
        MsgBox(lbl2->text().arg(Payees::maxNameLength()), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    case Payees::SaveResult::Failed:
        // The database's error, when any, follows the message on a second line.
        MsgBox(lbl3->text() + QLatin1Char('\n') + error, QMessageBox::Ok, QMessageBox::Critical, QString(), this);
        return;
    }
}

void frmAddParty::Command1_Click() { WindowKit::unloadSelf(this); }
