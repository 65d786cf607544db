/*
 * The user list window of the current company lists its users, and adds, edits, updates and
 * removes them through Users calls on the main database. Edit loads the selected user into the
 * boxes, keeps its key in the hidden lblRef and renames the Add button to Update, so that button's
 * next click updates the user instead of adding one. report turns each Users result into a message
 * built from the hidden labels and tells the caller whether to go on. Add, update and remove first
 * pass adminOrRefused, and each success rebuilds the list.
 */
#include "masters/frmUser.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "masters/TextLimits.h"
#include "kit/WindowKit.h"
#include "ui/Dialogs.h"

using WindowKit::place;
using WindowKit::px;
using WindowKit::tahoma;

namespace {
// Command1's caption doubles as its mode: updating() compares the caption with kUpdate, so these
// texts and the captions set on the button must stay identical.
const QString kAdd = QStringLiteral("&Add");
const QString kUpdate = QStringLiteral("&Update");

// The menu's answer to a user who is not "Admin"; the window gives it too.
bool adminOrRefused() { return WindowKit::adminOrRefused(QStringLiteral("Access denied  ")); }
}  // namespace

frmUser::frmUser(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUser"));
    setWindowTitle(QStringLiteral("User List"));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    setFixedSize(px(5535), px(4455));
    setFont(tahoma(8.25));
    WindowKit::whiteBackground(this);

    // Positions and sizes are in the units that place and px convert, the same as setFixedSize.
    // Every label sits at left 240, width 1095, and every edit at left 1440, width 1815, with rows
    // 480 apart.
    auto label = [&](const char* name, const QString& text, int top) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        place(l, 240, top, 1095, 255);
        return l;
    };
    auto edit = [&](const char* name, const QString& tip, int top) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(tip);
        place(e, 1440, top, 1815, 315);
        return e;
    };
    Label1 = label("Label1", QStringLiteral("User Name"), 240);
    Label1->setFont(tahoma(8.25, true));
    Text1 = edit("Text1", QStringLiteral("User Name"), 240);
    TextLimits::limit(Text1, QStringLiteral("tblLogin"), QStringLiteral("username1"));
    Label3 = label("Label3", QStringLiteral("Password"), 720);
    Text2 = edit("Text2", QStringLiteral("Password"), 720);
    Text2->setEchoMode(QLineEdit::Password);
    Label4 = label("Label4", QStringLiteral("User Type"), 1200);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setToolTip(QStringLiteral("User Type"));
    Combo1->addItems({QStringLiteral("Admin"), QStringLiteral("User")});
    // With index -1 no type is chosen, so currentText() stays empty until the user picks Admin or
    // User.
    Combo1->setCurrentIndex(-1);
    place(Combo1, 1440, 1200, 1815, 315);

    lstUser = new QListWidget(this);
    lstUser->setObjectName(QStringLiteral("lstUser"));
    lstUser->setToolTip(QStringLiteral("User List"));
    QFont listFont(QStringLiteral("MS Sans Serif"));
    listFont.setPointSizeF(8.25);
    lstUser->setFont(listFont);
    place(lstUser, 3480, 240, 1815, 3255);

    Picture1 = WindowKit::bottomBar(this, 5535, 735, 4455);
    auto button = [&](const char* name, const QString& text, int left) {
        return WindowKit::button(Picture1, QString::fromLatin1(name), text, left, 180, 1215, 375);
    };
    Command4 = button("Command4", QStringLiteral("&Edit"), 120);
    Command1 = button("Command1", kAdd, 1440);
    Command3 = button("Command3", QStringLiteral("&Delete"), 2760);
    Command2 = button("Command2", QStringLiteral("&Close"), 4080);

    auto hidden = [&](const char* name, const QString& text) {
        return WindowKit::hiddenLabel(this, QString::fromLatin1(name), text);
    };
    lbl1 = hidden("lbl1", QStringLiteral("This user has entered cheques and cannot be removed."));
    lbl2 = hidden("lbl2", QStringLiteral("The last user of the company cannot be removed."));
    lbl3 = hidden("lbl3", QStringLiteral("A user of that name exists already."));
    lblSelf = hidden("lblSelf", QStringLiteral("You cannot remove the user you are logged in as."));
    lblLastAdmin = hidden("lblLastAdmin",
                          QStringLiteral("The company needs an Admin: its last Admin cannot be removed or made a User."));
    lblFailed = hidden("lblFailed", QStringLiteral("The database refused the change."));
    lblRef = hidden("lblRef", QString());

    connect(Command1, &QPushButton::clicked, this, &frmUser::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmUser::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmUser::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmUser::Command4_Click);

    // The window is centred on the primary screen's free area. With no screen it keeps its default
    // position.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    // Form_Load runs last because getusers fills lstUser, which must already exist.
    Form_Load();
}

void frmUser::openWindow()
{
    if (!adminOrRefused())
        return;
    // The window is fetched through Forms::get and brought forward only after the Admin check
    // passes.
    WindowKit::bringForward(Forms::get<frmUser>());
}

void frmUser::Form_Load()
{
    prepareWindow(this);
    MainMod::connectDb();
    getusers();
}

void frmUser::keyPressEvent(QKeyEvent* e)
{
    // "&Close" is the window's cancel button.
    if (WindowKit::isCancelKey(e)) {
        Command2_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmUser::getusers()
{
    lstUser->clear();
    // The names go in at once, then each its key.
    const auto users = Users::list(Db::main(), gCompKey);
    QStringList names;
    names.reserve(users.size());
    for (const auto& u : users)
        names << u.name;
    lstUser->addItems(names);
    for (int i = 0; i < users.size(); ++i)
        lstUser->item(i)->setData(Qt::UserRole, users.at(i).key);
}

void frmUser::clear()
{
    Text1->clear();
    Text2->clear();
}

bool frmUser::updating() const { return Command1->text() == kUpdate; }

int frmUser::selectedKey() const
{
    const QListWidgetItem* item = lstUser->currentItem();
    // Without a current item, or with one that is no longer selected, the key is 0. Edit then
    // loads nothing, and Delete stops.
    return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : 0;
}

bool frmUser::report(Users::Result r, const QString& error)
{
    switch (r) {
    case Users::Result::Saved:
    case Users::Result::NotFound:
        return true;
    case Users::Result::MissingDetails:
        MsgBox(QStringLiteral("Enter all Details                "));
        return false;
    case Users::Result::NameTaken:
        MsgBox(lbl3->text());
        return false;
    case Users::Result::LastAdmin:
        MsgBox(lblLastAdmin->text());
        return false;
    case Users::Result::TooLong:
    case Users::Result::Failed:
        MsgBox(lblFailed->text() + QLatin1Char('\n') + error);
        return false;
    }
    return false;
}

void frmUser::Command1_Click()
{
    if (!adminOrRefused())
        return;
    if (updating())
        updateUser();
    else
        addUser();
}

void frmUser::addUser()
{
    QString error;
    if (!report(Users::add(Db::main(), gCompKey, Text1->text(), Text2->text(), Combo1->currentText(), nullptr,
                           &error),
                error))
        return;
    getusers();
    clear();
}

void frmUser::updateUser()
{
    // The user Edit loaded, whatever the list shows selected by now.
    QString error;
    // The key comes from lblRef, which Edit set. A later change of list selection does not
    // retarget the update.
    const Users::Result r = Users::update(Db::main(), gCompKey, lblRef->text().toInt(), Text1->text(),
                                          Text2->text(), Combo1->currentText(), &error);
    if (!report(r, error))
        return;
    // Only Saved brings back the Add mode. After NotFound the list and boxes refresh, but the
    // button still reads Update and lblRef keeps the old key.
    if (r == Users::Result::Saved)
        Command1->setText(kAdd);
    getusers();
    clear();
}

void frmUser::Command4_Click()
{
    const auto user = Users::load(Db::main(), gCompKey, selectedKey());
    if (!user)
        return;
    lblRef->setText(QString::number(user->key));
    Text1->setText(user->name);
    // The stored password is never shown; an empty box keeps it.
    Text2->clear();
    // A type missing from the combo leaves its current choice unchanged.
    if (const int i = Combo1->findText(user->type); i >= 0)
        Combo1->setCurrentIndex(i);
    Command1->setText(kUpdate);
}

void frmUser::Command3_Click()
{
    if (!adminOrRefused())
        return;
    // A list of one user refuses deletion before any selection is checked.
    if (lstUser->count() < 2) {
        MsgBox(lbl2->text());
        return;
    }
    const int key = selectedKey();
    if (key == 0)
        return;
    // Removing yourself and removing the last Admin are refused before the confirmation question
    // appears. Cheques are checked only after the user confirms.
    switch (Users::deleteBlock(Db::main(), gCompKey, key, gUserKey)) {
    case Users::DeleteBlock::Self:
        MsgBox(lblSelf->text());
        return;
    case Users::DeleteBlock::LastAdmin:
        MsgBox(lblLastAdmin->text());
        return;
    case Users::DeleteBlock::None:
        break;
    }
    if (MsgBox(QStringLiteral("Do you want to Remove the Selected User"), QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No, QMessageBox::NoIcon) != QMessageBox::Yes)
        return;
    if (Users::hasCheques(Db::main(), key)) {
        MsgBox(lbl1->text());
        return;
    }
    QString error;
    if (!Users::remove(Db::main(), gCompKey, key, &error))
        MsgBox(lblFailed->text() + QLatin1Char('\n') + error);
    // The list is rebuilt even when the removal failed, so it shows what the database holds.
    getusers();
}

// Escape reaches this same path through keyPressEvent.
void frmUser::Command2_Click() { WindowKit::unloadSelf(this); }
