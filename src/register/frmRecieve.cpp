/*
 * The received-cheque dialog, built on ChequeDialog with its own status list and a grey window. It
 * renames the bank and party labels for the deposit side and hides Command4. Each call of
 * decimals() reads the places again from the account named in Combo2. The amount box turns a zero
 * into 1 and warns about it. save follows the issued dialog but asks no duplicate-number question,
 * writing through Register::updateReceived or addReceived.
 */
#include "register/frmRecieve.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "kit/DialogTwips.h"
#include "kit/Forms.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Lookups.h"
#include "register/RowRules.h"
#include "register/frmRep.h"
#include "runtime/Numbers.h"
#include "ui/Dialogs.h"

namespace {
constexpr int kWidth = 6495;
constexpr int kHeight = 4575;
}  // namespace

frmRecieve::frmRecieve(QWidget* parent)
    : ChequeDialog(QStringLiteral("frmRecieve"), QStringLiteral("Cheque Receive "), kWidth, kHeight,
                   {QString(), QStringLiteral("Received"), QStringLiteral("Cancelled"), QStringLiteral("Deposited"),
                    QStringLiteral("Cleared")},
                   parent)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    setPalette(pal);
    // These labels are looked up by object name among the dialog's children.
    findChild<QLabel*>(QStringLiteral("lblBank"))->setText(QStringLiteral("Deposit to Bank "));
    findChild<QLabel*>(QStringLiteral("lblParty"))->setText(QStringLiteral("Received From"));
    Command4->hide();
}

void frmRecieve::openNew() { Forms::get<frmRecieve>()->ChequeDialog::openNew(false); }

void frmRecieve::openEdit(QWidget* owner, int key) { Forms::get<frmRecieve>()->ChequeDialog::openEdit(owner, key); }

// The message is a fixed text here, not a hidden label.
QString frmRecieve::unknownBankMessage() const { return QStringLiteral("Enter a valid bank name"); }

int frmRecieve::decimals() const
{
    // The account the cheque is deposited to; two decimals until one is named.
    return Runtime::amountDecimals(MainMod::getBankDec(Combo2->currentText()));
}

void frmRecieve::Text1_LostFocus()
{
    const Register::ReceivedAmount a = Register::receivedAmountText(Text1->text(), decimals());
    // The warning is shown, and the box still takes the replaced text, 1 with the account's
    // decimals.
    if (a.zero)
        MsgBox(QStringLiteral("Cannot be Zero value"), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
    Text1->setText(a.text);
}

void frmRecieve::loadRow(const Register::StoredCheque& row)
{
    // The bank name comes from the row itself, with no account lookup that could fail.
    Combo2->setEditText(row.bank);
    if (row.cdate.isValid())
        dts->setDate(row.cdate);
    Combo1->setEditText(row.party);
    if (row.cno)
        TxtCno->setText(Runtime::formatNumber(double(*row.cno), u"000000"));
    if (row.amtRec)
        Text1->setText(Runtime::plainAmount(*row.amtRec, decimals()));
    txtRef->setPlainText(row.ref);
    showStatus(row.status);
}

void frmRecieve::save()
{
    if (noStatus(QStringLiteral(" Cannot save Please select a Status")))
        return;
    const int places = decimals();
    const auto e = entry(places);
    if (!e)
        return;
    QString error;
    if (editing()) {
        // The update also gets today's date from frmRep; Command2_Click runs only when written
        // reports success.
        if (written(Register::updateReceived(Db::main(), writer(), editedKey(), *e, frmRep::today(), &error), error))
            Command2_Click();
        return;
    }
    bool declined = false;
    // No forcing flag or taken pointer here, so a repeated cheque number raises no question.
    const int key = Register::addReceived(Db::main(), writer(), *e, frmRep::today(), &error, &m_hold,
                                          [this](const QString& stored) { return storeBeside(stored); }, &declined);
    // Declined: nothing stored, the entry stays as typed.
    if (!declined)
        added(key, error, places);
}
