/*
 * Dialog that stores a chosen older design as a library template. The constructor builds the
 * widgets, then calls Form_Load. Form_Load has the open upgrade window reconnect its older
 * database, then fills the three lists from that database and from the main one. Save checks the
 * three choices, calls TemplateLibrary::saveFromOld and shows one hidden label's text per result.
 * Close, Esc and the close box all unload the window.
 */
#include "templates/frmAutoFormat.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "data/Db.h"
#include "kit/DialogTwips.h"
#include "kit/WindowKit.h"
#include "templates/ListFill.h"
#include "templates/TemplateLibrary.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"
#include "upgrade/UpgradeCopy.h"
#include "upgrade/frmUpgrade.h"

using WindowKit::tahoma;

frmAutoFormat::frmAutoFormat(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAutoFormat"));
    setWindowTitle(QStringLiteral("Copy to Server"));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    setFixedSize(DialogTwips::size(5940, 2940));
    setFont(tahoma(8.25));

    Label1_1 = DialogTwips::label(this, "Label1(1)", QStringLiteral("Select Bank(OLD)"), 360, 240, 2055, 255);
    cmbBank = DialogTwips::make<QComboBox>(this, "cmbBank", 2040, 240, 2055, 315);
    cmbBank->setEditable(true);
    Label1_2 = DialogTwips::label(this, "Label1(2)", QStringLiteral("Select Printer Series"), 360, 600, 2055, 255);
    lstP = DialogTwips::make<QComboBox>(this, "lstP", 2040, 600, 2895, 315);
    lstP->setFont(tahoma(8.25, true));
    Label1_0 = DialogTwips::label(this, "Label1(0)", QStringLiteral("Select New Bank"), 360, 960, 2055, 255);
    cmbPBank = DialogTwips::make<QComboBox>(this, "cmbPBank", 2040, 960, 2055, 315);
    cmbPBank->setEditable(true);
    for (QComboBox* c : {cmbBank, cmbPBank})
        c->setInsertPolicy(QComboBox::NoInsert);
    Command1 = WindowKit::button(this, QStringLiteral("Command1"), QStringLiteral("&Save"), 3360, 2400, 1215, 375);
    Command2 = WindowKit::button(this, QStringLiteral("Command2"), QStringLiteral("&Close"), 4680, 2400, 1095, 375);
    // Plain text is set only on the captions made so far; the hidden message labels below are
    // created afterwards.
    for (QLabel* l : findChildren<QLabel*>())
        l->setTextFormat(Qt::PlainText);

    // Message texts live in hidden labels and are read back with text() when shown.
    auto hidden = [this](const char* name, const QString& text) {
        return WindowKit::hiddenLabel(this, QString::fromLatin1(name), text);
    };
    lblNoDesign1 = hidden("lblNoDesign1", QStringLiteral("Cannot Copy the design "));
    lblNoDesign2 = hidden("lblNoDesign2", QStringLiteral("The selected Bank Design not Exist."));
    lblCopied = hidden("lblCopied", QStringLiteral("Design Copied Successfully "));
    lblUpdated = hidden("lblUpdated", QStringLiteral("Design Updated Successfully "));
    lblFailed = hidden("lblFailed", QStringLiteral("Nothing was stored; the database refused it: %1"));
    lblNoSeries = hidden("lblNoSeries", QStringLiteral("Select a printer series first."));
    lblOutOfLimits = hidden("lblOutOfLimits",
                            QStringLiteral("The design %1 cannot be copied: %2 lies outside what design mode allows."));

    connect(Command1, &QPushButton::clicked, this, &frmAutoFormat::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmAutoFormat::Command2_Click);
    Form_Load();
}

void frmAutoFormat::enter()
{
    // Without an upgrade window nothing happens. With one, an empty path or a wrong or empty
    // answer also keeps the window closed, and an empty answer is refused even when the stored
    // code is empty.
    frmUpgrade* up = Forms::existing<frmUpgrade>();
    if (!up)
        return;
    if (up->txtPath->text().isEmpty()) {
        MsgBox(up->lblFirstSelect->text(), QMessageBox::Ok, QMessageBox::NoIcon, QString(), up);
        return;
    }
    bool ok = false;
    const QString answer = PasswordBox(up->lblPassword->text(), QString(), &ok, up);
    // Compared exactly: letter case and blanks count.
    const QString code =
        modReg::getSetting(QStringLiteral("Quillet"), QStringLiteral("Security"), QStringLiteral("templateCode"));
    if (ok && !answer.isEmpty() && answer == code)
        WindowKit::bringForward(Forms::get<frmAutoFormat>());
}

void frmAutoFormat::Form_Load()
{
    // m_upgrade is a QPointer, so it reads null if the upgrade window is destroyed later; addBank
    // and doInsert check for that.
    m_upgrade = Forms::existing<frmUpgrade>();
    // Connects the older database anew; a failure shows the upgrade
    // window's message and leaves its list of older designs empty.
    if (m_upgrade)
        m_upgrade->con1();
    // addBank reads m_upgrade->cco(), so it must run after con1.
    addList();
    addBank();
    addCheque();
}

void frmAutoFormat::say(const QString& text) { MsgBox(text, QMessageBox::Ok, QMessageBox::NoIcon, QString(), this); }

// A list that cannot be filled stays empty.
void frmAutoFormat::addList()
{
    QStringList names;
    TemplateLibrary::seriesNames(Db::main(), &names);
    ListFill::fill(lstP, names);
}

void frmAutoFormat::addBank()
{
    QStringList names;
    // With no upgrade window or no older database, the design list is simply emptied.
    if (m_upgrade && m_upgrade->cco())
        UpgradeCopy::oldBankNames(*m_upgrade->cco(), &names);
    ListFill::fill(cmbBank, names);
}

void frmAutoFormat::addCheque()
{
    QStringList names;
    TemplateLibrary::templateNames(Db::main(), &names);
    ListFill::fill(cmbPBank, names);
}

void frmAutoFormat::Command1_Click()
{
    // A missing series is reported; a missing design or template name returns without any message.
    if (lstP->currentText().isEmpty()) {
        say(lblNoSeries->text());
        return;
    }
    if (cmbPBank->currentText().isEmpty() || cmbBank->currentText().isEmpty())
        return;
    doInsert();
}

void frmAutoFormat::doInsert()
{
    QString why;
    const OldDatabase* old = m_upgrade ? m_upgrade->cco() : nullptr;
    // The arguments follow saveFromOld's order: older design name, series, then template name. why
    // receives the reason for OutOfLimits and Failed.
    switch (TemplateLibrary::saveFromOld(Db::main(), old, cmbBank->currentText(), lstP->currentText(),
                                         cmbPBank->currentText(), &why)) {
    case TemplateLibrary::SaveResult::Added:
        say(lblCopied->text());
        break;
    case TemplateLibrary::SaveResult::Updated:
        say(lblUpdated->text());
        break;
    case TemplateLibrary::SaveResult::NoOldDesign:
        say(lblNoDesign1->text() + QStringLiteral("\r\n") + lblNoDesign2->text());
        break;
    case TemplateLibrary::SaveResult::OutOfLimits:
        // The design's name fills %1 and the refused value from why fills %2.
        say(lblOutOfLimits->text().arg(cmbBank->currentText(), why));
        break;
    case TemplateLibrary::SaveResult::Failed:
        say(lblFailed->text().arg(why));
        break;
    }
}

void frmAutoFormat::Command2_Click() { WindowKit::unloadSelf(this); }

// Esc goes through the same unload as Close.
void frmAutoFormat::reject() { Command2_Click(); }

void frmAutoFormat::closeEvent(QCloseEvent* e)
{
    // The registry entry is dropped only while it still points to this window, so a newer instance
    // under the same class name stays registered.
    if (Forms::registry().value(staticMetaObject.className()) == this)
        Forms::registry().remove(staticMetaObject.className());
    e->accept();
}
