/*
 * Lets the logged-in user change their own password: the three password boxes go to
 * Users::changePassword for the user gUserKey, and each of its four results gets its own message.
 * After a successful change, rememberNewPassword updates the password the login remembers, and
 * only when the stored login settings point at this user and company. openWindow brings one shared
 * instance forward.
 */
#include "masters/frmPChange.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "kit/ShellLink.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Login.h"
#include "data/MainMod.h"
#include "masters/Users.h"
#include "kit/WindowKit.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"

using WindowKit::place;
using WindowKit::px;
using WindowKit::tahoma;

frmPChange::frmPChange(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPChange"));
    setWindowTitle(QStringLiteral("Change Password"));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    setFixedSize(px(4560), px(2160));
    setFont(tahoma(8.25));
    WindowKit::whiteBackground(this);

    // Makes one caption label and one masked line edit at the same top and returns the edit. The
    // label comes back through the out-pointer, so each call fills two members.
    auto row = [&](const QString& labelName, const QString& caption, const char* boxName, const QString& tip,
                   int top, QLabel** label) {
        *label = new QLabel(caption, this);
        (*label)->setObjectName(labelName);
        place(*label, 240, top, 1575, 255);
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(boxName));
        e->setToolTip(tip);
        e->setEchoMode(QLineEdit::Password);
        place(e, 1920, top, 2415, 315);
        return e;
    };
    Text1 = row(QStringLiteral("Label1"), QStringLiteral("Old Password"), "Text1", QStringLiteral("Enter Old Password"),
                240, &Label1);
    // Only the first caption is bold.
    Label1->setFont(tahoma(8.25, true));
    Text2 = row(QStringLiteral("Label2(0)"), QStringLiteral("New Password"), "Text2", QStringLiteral("New Password"),
                600, &Label2_0);
    Text3 = row(QStringLiteral("Label2(1)"), QStringLiteral("Confirm Password"), "Text3",
                QStringLiteral("Confirm Password"), 960, &Label2_1);

    Picture1 = WindowKit::bottomBar(this, 4560, 615, 2160);
    Command1 = WindowKit::button(Picture1, QStringLiteral("Command1"), QStringLiteral("&Change"), 1800, 120, 1215, 375);
    Command2 = WindowKit::button(Picture1, QStringLiteral("Command2"), QStringLiteral("&Close"), 3120, 120, 1215, 375);

    lbl1 = WindowKit::hiddenLabel(this, QStringLiteral("lbl1"), QStringLiteral("Password Changed Successfully"));
    lbl2 = WindowKit::hiddenLabel(this, QStringLiteral("lbl2"),
                                  QStringLiteral("New Password and Confirm Password do not match"));
    lblFailed =
        WindowKit::hiddenLabel(this, QStringLiteral("lblFailed"), QStringLiteral("The password could not be changed."));

    connect(Command1, &QPushButton::clicked, this, &frmPChange::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmPChange::Command2_Click);
    // Enter in the confirmation box changes the password.
    connect(Text3, &QLineEdit::returnPressed, this, &frmPChange::Command1_Click);
    // Form_Load runs last, once every control and connection exists.
    Form_Load();
}

void frmPChange::openWindow()
{
    WindowKit::bringForward(Forms::get<frmPChange>());
}

void frmPChange::Form_Load()
{
    prepareWindow(this);
    // connectDb runs at load, before Command1_Click can use Db::main.
    MainMod::connectDb();
}

void frmPChange::keyPressEvent(QKeyEvent* e)
{
    // "&Close" is the window's cancel button.
    if (WindowKit::isCancelKey(e)) {
        Command2_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmPChange::Command1_Click()
{
    QString error;
    // changePassword gets all three texts, so both the old-password check and the
    // new-versus-confirm check happen there; error is shown only for the Failed result.
    switch (Users::changePassword(Db::main(), gUserKey, Text1->text(), Text2->text(), Text3->text(), &error)) {
    case Users::ChangeResult::WrongOld:
        MsgBox(QStringLiteral("Wrong Old Password                   "));
        return;
    case Users::ChangeResult::Mismatch:
        MsgBox(lbl2->text());
        return;
    case Users::ChangeResult::Failed:
        MsgBox(lblFailed->text() + QLatin1Char('\n') + error);
        return;
    // The remembered password is updated only on Changed, and before the success message.
    case Users::ChangeResult::Changed:
        rememberNewPassword();
        MsgBox(lbl1->text());
        return;
    }
}

void frmPChange::rememberNewPassword()
{
    // The login keeps one remembered password: the one of the remembered
    // user of the remembered company. When that is this user, it follows
    // the change.
    const QString app = QStringLiteral("Quillet");
    // Each check returns early. Remembering must be switched on, with "rem" equal to "1". The
    // remembered user must match gUserName ignoring case, so "CLERK" matches "clerk". The
    // remembered company must resolve through Login::companyKey to gCompKey.
    if (modReg::getSetting(app, QStringLiteral("Login"), QStringLiteral("rem")) != QLatin1String("1"))
        return;
    const QString user = modReg::getSetting(app, QStringLiteral("Login"), QStringLiteral("user"));
    if (user.compare(gUserName, Qt::CaseInsensitive) != 0)
        return;
    const QString company = modReg::getSetting(app, QStringLiteral("Settings"), QStringLiteral("loginBank"));
    if (Login::companyKey(Db::main(), company) != gCompKey)
        return;
    // Text2 holds the new password that changePassword accepted.
    ShellLink::rememberPassword(Text2->text());
}

void frmPChange::Command2_Click() { WindowKit::unloadSelf(this); }
