/*
 * The issued-cheque dialog, built on ChequeDialog with its own status list and a white window. It
 * adds a Security Cheque box and three hidden labels whose texts serve as its messages. decimals()
 * reads the chosen account's divisor into gVchDec each time it is called, and the amount box,
 * loadRow and save all use it. save checks the status and builds the entry, then writes it through
 * Register::updateIssued or addIssued. When the cheque number is taken, it asks lbl3's question
 * and writes again with the final flag set.
 */
#include "register/frmAdj.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "kit/Forms.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Lookups.h"
#include "kit/DialogTwips.h"
#include "register/RegisterViews.h"
#include "register/RowRules.h"
#include "register/frmRep.h"
#include "runtime/Numbers.h"
#include "kit/LangText.h"
#include "ui/Dialogs.h"

namespace {
constexpr int kWidth = 6315;
constexpr int kHeight = 5010;
}  // namespace

frmAdj::frmAdj(QWidget* parent)
    : ChequeDialog(QStringLiteral("frmAdj"), QStringLiteral("Cheque Issued"), kWidth, kHeight,
                   {QString(), QStringLiteral("Printed"), QStringLiteral("Cancelled"), QStringLiteral("Issued"),
                    QStringLiteral("Cleared"), QStringLiteral("Prepared")},
                   parent)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Placed at twip coordinates through DialogTwips; the right-to-left direction puts the box
    // after its text.
    chkSec = DialogTwips::make<QCheckBox>(this, "chkSec", 240, 3480, 2100, 255, QStringLiteral("Security Cheque"));
    chkSec->setLayoutDirection(Qt::RightToLeft);  // the text on the left
    // Hidden labels keep the message texts on the dialog, so the messages come from their text.
    lbl1 = DialogTwips::hiddenLabel(this, "lbl1", QStringLiteral("Enter a valid bank name"));
    lbl2 = DialogTwips::hiddenLabel(this, "lbl2", QStringLiteral("Please select a Status"));
    lbl3 = DialogTwips::hiddenLabel(
        this, "lbl3", QStringLiteral("This cheque number is already entered for this bank. Add it again?"));
    connect(Combo2, &QComboBox::activated, this, &frmAdj::Combo2_Click);
    connect(chkSec, &QCheckBox::toggled, this, &frmAdj::chkSec_Click);
    setTabOrder(cmbStatus, chkSec);
}

void frmAdj::openNew(const QDate& day)
{
    frmAdj* f = Forms::get<frmAdj>();
    // A dialog already open and editing a row keeps its date; only a hidden or new-entry dialog
    // takes day.
    if (!(f->editing() && f->isVisible()))
        f->dts->setDate(day);
    f->ChequeDialog::openNew(true);
}

void frmAdj::openEdit(QWidget* owner, int key) { Forms::get<frmAdj>()->ChequeDialog::openEdit(owner, key); }

QString frmAdj::unknownBankMessage() const { return lbl1->text(); }

void frmAdj::Combo2_Click() { decimals(); }

int frmAdj::decimals()
{
    // The chosen account's, read when used: another window may have set
    // the divisor since the bank was clicked, or the name was typed.
    const QString bank = Combo2->currentText();
    // An empty bank name gives divisor "100"; otherwise the divisor comes from the account key of
    // the typed or chosen name.
    gVchDec = bank.isEmpty() ? QStringLiteral("100")
                             : Register::bankDivisor(Db::main(), bank, GVariables::getAccKey(bank));
    return Runtime::amountDecimals(gVchDec);
}

void frmAdj::chkSec_Click()
{
    // Checking the box sets the cheque date to 1 January 2000; unchecking leaves the date as it
    // is.
    if (chkSec->isChecked())
        dts->setDate(QDate(2000, 1, 1));
}

void frmAdj::Text1_LostFocus()
{
    Text1->setText(Register::issuedAmountText(Text1->text(), decimals()));
}

void frmAdj::loadRow(const Register::StoredCheque& row)
{
    QString why;
    const QString accBank = GVariables::getAccBank(row.accKey, &why);
    // When the account lookup fails, its message is shown and no field of the row is loaded.
    if (!why.isEmpty()) {
        LangText::showAccountFailure(this, why);
        return;
    }
    Combo2->setEditText(accBank);
    // Read after the bank name is set, so the amount is written with that account's places.
    const int places = decimals();
    if (row.cdate.isValid())
        dts->setDate(row.cdate);
    Combo1->setEditText(row.party);
    if (row.cno)
        TxtCno->setText(Runtime::formatNumber(double(*row.cno), u"000000"));
    if (row.amt)
        Text1->setText(Runtime::plainAmount(*row.amt, places));
    txtRef->setPlainText(row.ref);
    showStatus(row.status);
    // A sec text of "1" checks the box; text that is not a number counts as 0.
    chkSec->setChecked(Runtime::toNumber(row.sec).value_or(0) == 1);
    // For a security cheque this replaces the loaded cheque date with 1 January 2000.
    chkSec_Click();
}

void frmAdj::save()
{
    // When noStatus reports true, nothing is saved; lbl2's text is the message it is given.
    if (noStatus(lbl2->text()))
        return;
    const int places = decimals();
    // An entry that does not build stops the save.
    auto e = entry(places);
    if (!e)
        return;
    e->security = chkSec->isChecked();
    QString error;
    // The number is checked inside the write; the question comes after that
    // transaction has ended, so no lock waits on the answer.
    const auto again = [this] {
        return MsgBox(lbl3->text(), QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::Question,
                      QString(), this) == QMessageBox::Yes;
    };
    if (editing()) {
        Register::WriteResult r = Register::updateIssued(Db::main(), writer(), editedKey(), *e, &error);
        // Taken: this cheque number is already stored for the bank. Only a Yes answer writes
        // again, with the trailing true.
        if (r == Register::WriteResult::Taken) {
            if (!again())
                return;
            r = Register::updateIssued(Db::main(), writer(), editedKey(), *e, &error, true);
        }
        if (written(r, error))
            Command2_Click();
        return;
    }
    bool taken = false;
    bool declined = false;
    // The false and &taken arguments let addIssued report a taken number instead of storing it.
    // storeBeside is handed the stored value, and declined reports a refusal.
    const int key = Register::addIssued(Db::main(), writer(), *e, frmRep::today(), &error, false, &taken, &m_hold,
                                        [this](const QString& stored) { return storeBeside(stored); }, &declined);
    // Declined: nothing stored, the entry stays as typed.
    if (declined)
        return;
    if (taken) {
        if (!again())
            return;
        // The second write passes true and no taken pointer; a negative key is reported through
        // written as a failure.
        if (Register::addIssued(Db::main(), writer(), *e, frmRep::today(), &error, true, nullptr, &m_hold) < 0)
            written(Register::WriteResult::Failed, error);
        return;
    }
    added(key, error, places);
}
