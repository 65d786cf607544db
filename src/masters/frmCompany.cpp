/*
 * Builds the company editor: labelled boxes, each line edit limited through TextLimits by its
 * tblCompMain column, Save in a bottom bar and an out-of-sight Command2 that Esc reaches. loadData
 * fills the boxes from the company whose key stands in lblref. Save checks for "Admin", then
 * updates that company or, with lblref empty, creates a new one; the shared report helper turns
 * each result into a message or into leave to unload. A newly created company gets its layouts
 * copied under its new key before the editor unloads.
 */
#include "masters/frmCompany.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "kit/WindowSetup.h"
#include "data/Db.h"
#include "data/MainMod.h"
#include "masters/Companies.h"
#include "masters/TextLimits.h"
#include "kit/WindowKit.h"
#include "ui/Dialogs.h"

using WindowKit::place;
using WindowKit::px;
using WindowKit::tahoma;

frmCompany::frmCompany(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCompany"));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    setFixedSize(px(5040), px(4335));
    setFont(tahoma(8.25));
    WindowKit::whiteBackground(this);

    // The column names passed to TextLimits below are looked up in this table.
    const QString table = QStringLiteral("tblCompMain");
    // Every label shares left 240 and size 1335 by 255 twips; only its top differs.
    auto label = [&](const QString& name, const QString& text, int top) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        place(l, 240, top, 1335, 255);
        return l;
    };
    auto edit = [&](const char* name, const char* column, int top) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        // Each line edit is limited by its own column; the address box below gets no such call.
        TextLimits::limit(e, table, QString::fromLatin1(column));
        place(e, 1680, top, 3135, 315);
        return e;
    };

    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Company Name"), 240);
    Label1->setFont(tahoma(8.25, true));
    TxtName = edit("TxtName", "displayname", 240);
    Label2_0 = label(QStringLiteral("Label2(0)"), QStringLiteral("Address"), 600);
    txtAddress = new QPlainTextEdit(this);
    txtAddress->setObjectName(QStringLiteral("txtAddress"));
    // Tab moves to the next box instead of typing a tab into the address.
    txtAddress->setTabChangesFocus(true);
    place(txtAddress, 1680, 600, 3135, 855);
    Label2_4 = label(QStringLiteral("Label2(4)"), QStringLiteral("Company Phone"), 1560);
    txtPhone = edit("txtPhone", "phone", 1560);
    Label2_1 = label(QStringLiteral("Label2(1)"), QStringLiteral("Email"), 1920);
    txtemail = edit("txtemail", "email", 1920);
    Label2_2 = label(QStringLiteral("Label2(2)"), QStringLiteral("Contact Name"), 2280);
    txtCName = edit("txtCName", "cname", 2280);
    Label2_3 = label(QStringLiteral("Label2(3)"), QStringLiteral("Contact Phone"), 2640);
    txtCPhone = edit("txtCPhone", "cphone", 2640);
    Check1 = new QCheckBox(QStringLiteral("Active"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    place(Check1, 1680, 3000, 1815, 255);

    Picture1 = WindowKit::bottomBar(this, 5040, 615, 4335);
    Command1 = WindowKit::button(Picture1, QStringLiteral("Command1"), QStringLiteral("&Save"), 3240, 120, 1575, 375);
    Command1->setFont(tahoma(6.75, true));
    // The cancel button lies outside the window's visible area.
    Command2 = WindowKit::button(this, QStringLiteral("Command2"), QString(), 6000, 6000, 255, 255);
    // NoFocus keeps Tab from ever landing on the unseen button.
    Command2->setFocusPolicy(Qt::NoFocus);

    lblref = WindowKit::hiddenLabel(this, QStringLiteral("lblref"), QString());
    lblNoName = WindowKit::hiddenLabel(this, QStringLiteral("lblNoName"), QStringLiteral("Please enter the company name."));
    lblTaken = WindowKit::hiddenLabel(this, QStringLiteral("lblTaken"),
                                      QStringLiteral("A company of that name exists already."));
    lblFailed = WindowKit::hiddenLabel(this, QStringLiteral("lblFailed"), QStringLiteral("The company could not be saved."));

    connect(Command1, &QPushButton::clicked, this, &frmCompany::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmCompany::Command2_Click);
    Form_Load();
}

void frmCompany::Form_Load()
{
    prepareWindow(this);
    MainMod::connectDb();
}

void frmCompany::keyPressEvent(QKeyEvent* e)
{
    // Esc unloads the editor just as Command2 does, dropping anything typed.
    if (WindowKit::isCancelKey(e)) {
        Command2_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmCompany::Command2_Click() { WindowKit::unloadSelf(this); }

void frmCompany::Command1_Click()
{
    // Save refuses a non-"Admin" itself, whatever opened the editor.
    if (!WindowKit::adminOrRefused(Companies::noPermission()))
        return;
    // A key in lblref means the editor holds an existing company.
    if (!lblref->text().isEmpty())
        updateData();
    else
        saveData();
}

namespace {
Companies::Fields fieldsOf(const frmCompany* w)
{
    // The values are positional and must follow the order of Companies::Fields: name, address,
    // phone, email, contact, contact phone, active, as loadData reads them back.
    return {w->TxtName->text(),  w->txtAddress->toPlainText(), w->txtPhone->text(), w->txtemail->text(),
            w->txtCName->text(), w->txtCPhone->text(),         w->Check1->isChecked()};
}

// True when the editor may close: the company was stored (or is gone).
// Anything refused keeps the editor open with what was typed.
bool report(Companies::SaveResult r, const QString& error, const frmCompany* w)
{
    switch (r) {
    case Companies::SaveResult::Saved:
    // NotFound: the company went meanwhile, so there is nothing to store and the editor may close.
    case Companies::SaveResult::NotFound:
        return true;
    case Companies::SaveResult::EmptyName:
        MsgBox(w->lblNoName->text());
        return false;
    case Companies::SaveResult::NameTaken:
        MsgBox(w->lblTaken->text());
        return false;
    case Companies::SaveResult::TooLong:
    // An overlong entry shares the generic failure message, with the database's error on a second
    // line.
    case Companies::SaveResult::Failed:
        MsgBox(w->lblFailed->text() + QLatin1Char('\n') + error);
        return false;
    }
    // Reached only by a value outside the listed results; the editor then stays open.
    return false;
}
}  // namespace

void frmCompany::loadData()
{
    Companies::Fields f;
    // An empty or non-numeric lblref gives key 0; when load fails the boxes keep what they hold.
    if (!Companies::load(Db::main(), lblref->text().toInt(), &f))
        return;
    TxtName->setText(f.name);
    txtAddress->setPlainText(f.address);
    txtPhone->setText(f.phone);
    txtemail->setText(f.email);
    txtCName->setText(f.contact);
    txtCPhone->setText(f.contactPhone);
    Check1->setChecked(f.active);
}

void frmCompany::updateData()
{
    QString error;
    // The editor unloads only when report allows it; a refusal keeps the typed values.
    if (report(Companies::update(Db::main(), lblref->text().toInt(), fieldsOf(this), &error), error, this))
        WindowKit::unloadSelf(this);
}

void frmCompany::saveData()
{
    QString error;
    // create fills key with the new company's key, which the layout copy needs.
    int key = 0;
    if (!report(Companies::create(Db::main(), fieldsOf(this), &key, &error), error, this))
        return;
    // Layouts are copied only after the company was created; a failed copy is reported, yet the
    // company stays stored and the editor still unloads.
    createPV(key);
    WindowKit::unloadSelf(this);
}

void frmCompany::createPV(int key)
{
    QString error;
    // The error text is shown alone, without a leading message.
    if (!Companies::copyLayouts(key, &error))
        MsgBox(error);
}
