/*
 * Shows and tests the database connection settings. Form_Load has MainMod read the stored settings
 * into the globals and copies them into the boxes; Test Connection connects with those globals,
 * not the boxes' text, and Save writes the boxes' text. showDialog puts an optional reason under
 * the buttons and brings the one dialog forward.
 */
#include "app/frmSQL.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "kit/Forms.h"
#include "kit/WindowKit.h"
#include "kit/WindowSetup.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "vouchers/VoucherText.h"
#include "ui/Dialogs.h"

frmSQL::frmSQL(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSQL"));
    setWindowTitle(QStringLiteral("SQL Connection Settings"));
    setWindowFlags(WindowSetup::fixedDialogFlags());

    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog: nothing to resize or maximise
    // The label numbers do not follow the rows: Authentication is Label1(4) on row 0 and Host is
    // Label1(0) on row 1.
    auto label = [&](int index, const QString& text, int row) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QStringLiteral("Label1(%1)").arg(index));
        grid->addWidget(l, row, 0);
    };
    auto edit = [&](const char* name, int row) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        grid->addWidget(e, row, 1);
        return e;
    };
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems({QStringLiteral("Windows Authentication"), QStringLiteral("SQL Authentication")});
    label(4, QStringLiteral("Authentication"), 0);
    grid->addWidget(Combo1, 0, 1);
    label(0, QStringLiteral("Host"), 1);
    txthost = edit("txthost", 1);
    label(3, QStringLiteral("Database"), 2);
    txtData = edit("txtData", 2);
    label(1, QStringLiteral("Username"), 3);
    txtUser = edit("txtUser", 3);
    label(2, QStringLiteral("Password"), 4);
    txtPass = edit("txtPass", 4);
    txtPass->setEchoMode(QLineEdit::Password);

    auto* buttons = new QHBoxLayout;
    Command2 = new QPushButton(QStringLiteral("Test Connection"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3 = new QPushButton(QStringLiteral("Backup"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command1 = new QPushButton(QStringLiteral("Save"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Save starts hidden and disabled.
    Command1->setVisible(false);
    Command1->setEnabled(false);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    buttons->addWidget(Command1);
    grid->addLayout(buttons, 5, 0, 1, 2);
    lblReason = new QLabel(this);
    lblReason->setObjectName(QStringLiteral("lblReason"));
    // Plain text, so a reason holding "<" or "&" shows as written.
    lblReason->setTextFormat(Qt::PlainText);
    lblReason->setWordWrap(true);
    lblReason->setVisible(false);
    grid->addWidget(lblReason, 6, 0, 1, 2);

    connect(Command1, &QPushButton::clicked, this, &frmSQL::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmSQL::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmSQL::Command3_Click);
    Form_Load();
}

void frmSQL::showDialog(const QString& reason)
{
    frmSQL* f = Forms::get<frmSQL>();
    // The reason replaces any earlier one on the same dialog; an empty reason hides the line.
    f->lblReason->setText(reason);
    f->lblReason->setVisible(!reason.isEmpty());
    WindowKit::bringForward(f);
}

void frmSQL::Form_Load()
{
    // getDbPath and readPath fill gSqlHost, gSqlDb, gSqlUser and gSqlPass before the boxes copy
    // them.
    MainMod::getDbPath();
    MainMod::readPath();
    // On a combo box that is not editable this selects a matching item only; an unknown mode
    // leaves the current selection, the first item on first load.
    Combo1->setCurrentText(MainMod::authMode());
    txthost->setText(gSqlHost);
    txtData->setText(gSqlDb);
    txtUser->setText(gSqlUser);
    txtPass->setText(gSqlPass);
}

void frmSQL::Command1_Click()
{
    // The user's own copy: the shipped one is the system-wide default.
    QString error;
    // A successful save returns with no message; on failure savePath's error text fills the %1 of
    // the warning.
    if (MainMod::savePath(txthost->text(), txtData->text(), txtUser->text(), txtPass->text(), &error))
        return;
    MsgBox(VoucherText::message(QStringLiteral("frmSQL"), QStringLiteral("lblNotSaved"),
                                QStringLiteral("The connection settings could not be saved:\n%1"))
               .arg(error),
           QMessageBox::Ok, QMessageBox::Warning, QString(), this);
}

void frmSQL::Command2_Click()
{
    // Tests the values read when the dialog loaded; the boxes only show them.
    // A failure puts its reason in lblReason (through the failure hook).
    const bool ok = MainMod::connectDb(true);
    // lblReason is hidden only on success; the message box shows either way.
    if (ok)
        lblReason->hide();
    MsgBox(ok ? QStringLiteral("Connection Success") : QStringLiteral("Connection Failed"));
}

void frmSQL::Command3_Click() { BackUpDatabase(); }

bool frmSQL::BackUpDatabase() { return false; }
