// The register's row actions: marking rows and reprinting the marked ones
// through the cheque face, the cheque dialogs, and deleting a row.

#include <QDateEdit>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "kit/Forms.h"
#include "kit/OpenerTable.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Login.h"
#include "print/frmPrev.h"
#include "print/frmPrevew.h"
#include "register/ChequeRecords.h"
#include "register/RegisterModel.h"
#include "register/RowRules.h"
#include "register/frmAdj.h"
#include "register/frmRecieve.h"
#include "register/frmRep.h"
#include "runtime/Numbers.h"
#include "ui/Dialogs.h"
#include "ui/modPrint.h"
#include "vouchers/VoucherText.h"
#include "kit/ChequeFace.h"

namespace {

// Returns the Latin-1 text followed by `blanks` spaces; the two Access Denied messages below pass
// 27 and 25.
QString padded(const char* text, int blanks) { return QString::fromLatin1(text) + QString(blanks, QLatin1Char(' ')); }

}  // namespace

// Converts the view's current index to a 1-based row, so model row 4 gives 5; with no valid
// current index it returns 0, which every caller treats as no row.
int frmRep::rowSel() const
{
    const QModelIndex i = FG->currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

void frmRep::FG_Click()
{
    // Row 1 (model row 0) and no selection both stop here, so only rows from 2 on carry reference
    // text or marks.
    const int row = rowSel();
    if (row < 2)
        return;
    lblRef->setText(Register::infoText(TextMatrix(row, 10), TextMatrix(row, 11)));
    // Re-selects column 1 of the same row: the 1-based row 5 is model row 4.
    FG->setCurrentIndex(model->index(row - 1, 1));
    // Whether a row can be marked depends on its kind in the grid's map and its column-7 text;
    // other rows only update the reference label.
    if (!Register::markable(model->grid().map().kind(row), TextMatrix(row, 7)))
        return;
    // The new mark comes from the row's current mark, so repeated clicks step through whatever
    // sequence clickedMark defines.
    model->setMark(row, Register::clickedMark(model->grid().mark(row)));
}

void frmRep::FG_DblClick()
{
    // Double-clicking a row past the first opens it for editing, as the edit button does.
    if (rowSel() > 1)
        Command8_Click();
}

void frmRep::Command11_Click() { model->markIssued(); }

// "Create PV": the payment voucher of the selected issued cheque.
void frmRep::Command12_Click()
{
    const int row = rowSel();
    const QString key = row > 0 ? TextMatrix(row, 0) : QString();
    if (key.isEmpty()) {
        MsgBox(QStringLiteral("First select a valid row"));
        return;
    }
    const QString received = TextMatrix(row, 7);
    // The text is compared literally, so only "0.000" or "0.00" pass; "0" or "1.00" get the
    // message.
    if (received != QLatin1String("0.000") && received != QLatin1String("0.00")) {
        MsgBox(QStringLiteral("Amount is Zero,Select a valid entry"));
        return;
    }
    Openers::open(QStringLiteral("frmPV"), key.toInt());
}

// "Create RV": the receipt voucher of the selected received cheque.
void frmRep::Command2_Click()
{
    const int row = rowSel();
    // Excludes the first row and the last three: with Rows() at 20, only rows 2 to 17 open a
    // voucher.
    if (row < 2 || row > Rows() - 3)
        return;
    // Column-7 text that does not parse counts as 0 and is refused.
    if (Runtime::toNumber(TextMatrix(row, 7)).value_or(0) == 0) {
        MsgBox(QStringLiteral("Amount is Zero,Select a valid entry"));
        return;
    }
    Openers::open(QStringLiteral("frmRV"), TextMatrix(row, 0).toInt());
}

void frmRep::Command10_Click()
{
    // A restart would print the cheques already handed over a second time.
    if (m_run->running())
        return;
    if (MsgBox(QStringLiteral("Do you want to print the selected "), QMessageBox::Yes | QMessageBox::No,
               QMessageBox::Question, QString(), this) != QMessageBox::Yes)
        return;
    if (ChequeFace* face = ChequeFace::open(); face && face->refusedWhileHolding())
        return;
    // Cleared before the run so reprintEnded counts only the cheques from this run.
    m_reprinted.clear();
    // The cancel hook is installed only when the run started; the QPointer keeps a run that has
    // since been destroyed from being cancelled.
    if (m_run->start()) {
        // Esc on the preview, whose hint offers it, ends the run.
        frmPrevew::setDriverCancel([run = QPointer<Register::ReprintRun>(m_run)] {
            if (run)
                run->cancel();
        });
    }
}

// Each timer tick moves the reprint run forward one step.
void frmRep::Timer2_Timer() { m_run->tick(); }

void frmRep::reprintRow(int row)
{
    // Only rows marked Blue are reprinted; any other row is skipped without a message.
    if (model->grid().mark(row) != Register::Mark::Blue)
        return;
    ChequeFace* face = ChequeFace::open();
    if (!face || face->refusedInDesign())
        return;
    const int key = TextMatrix(row, 0).toInt();
    // The stored amount, never the grid's text, and the row's own account,
    // never one found by its bank text: a reprint is the same cheque as the
    // first print, on its account's design and at its decimals.
    QString error;
    // An empty result means the amount could not be read and `error` says why; a zero account key
    // means the account is no longer listed.
    const auto stored = Register::reprinted(Db::main(), gCompKey, key, &error);
    if (!stored || stored->accKey == 0) {
        const QString why =
            stored ? VoucherText::message(objectName(), QStringLiteral("lblNoAccount"),
                                          QStringLiteral("Cheque %1 was not printed: its account is no longer in the "
                                                         "list of accounts."))
                         .arg(TextMatrix(row, 6))
                   : VoucherText::message(objectName(), QStringLiteral("lblNoAmount"),
                                          QStringLiteral("Cheque %1 was not printed: its amount could not be read "
                                                         "from the register.\n%2"))
                         .arg(TextMatrix(row, 6), error);
        MsgBox(why.trimmed(), QMessageBox::Ok, QMessageBox::Warning, QString(), this);
        return;
    }
    // The reprint globals are set before printDriven uses the face and are reset only in
    // reprintEnded.
    gReprint = true;
    face->loadAccount(stored->accKey);
    gReprintBank = stored->account;
    gReprintAccKey = stored->accKey;
    // The decimals come from the stored divisor, and a zero stored amount is passed as empty text.
    const int decimals = Runtime::amountDecimals(stored->divisor);
    const ChequeFace::DrivenCheque cheque{TextMatrix(row, 3),
                                       QDate::fromString(TextMatrix(row, 4), QStringLiteral("dd-MM-yyyy")),
                                       stored->amount.raw() != 0 ? Runtime::plainAmount(stored->amount, decimals)
                                                                 : QString(),
                                       TextMatrix(row, 10), std::nullopt};
    // Only a cheque the face printed counts as printed.
    if (!face->printDriven(cheque))
        return;
    // The key is recorded before the register write, so a cheque whose printed flag fails to save
    // still counts as reprinted.
    m_reprinted.insert(key);
    if (Register::setPrinted(Db::main(), gCompKey, key, &error) == Register::WriteResult::Failed)
        MsgBox(error, QMessageBox::Ok, QMessageBox::Critical, QString(), this);
}

void frmRep::reprintEnded()
{
    // Removes the Esc hook first, so a later Esc cannot reach a run that has ended.
    frmPrevew::setDriverCancel({});
    // The preview goes with the run: it would go on saying the run prints it.
    // Esc may come from the preview's own key handler.
    PrintEngine::unloadLater<frmPrevew>();
    // The marked rows not reprinted keep their marks through the refresh,
    // so the user sees which cheques are still to print.
    const QSet<int> left = model->markedKeys() - m_reprinted;
    // Example: 5 marked, 3 reprinted leaves 2 in `left`; the message reads "3 of 5", and a warning
    // notes the rest stay marked.
    const int reprinted = int(m_reprinted.size());
    m_reprinted.clear();
    // The refresh clears the marks, so the rows still to print are marked again right after it.
    cmd11_Click();
    model->markKeys(left);
    gReprint = false;
    gReprintBank.clear();
    gReprintAccKey = 0;
    QString text = m_run->cancelled()
                       ? VoucherText::message(objectName(), QStringLiteral("lblReprintStopped"),
                                              QStringLiteral("The reprint was stopped: %1 of %2 marked cheques "
                                                             "reprinted."))
                       : VoucherText::message(objectName(), QStringLiteral("lblReprintEnded"),
                                              QStringLiteral("The reprint has ended: %1 of %2 marked cheques "
                                                             "reprinted."));
    text = text.arg(reprinted).arg(reprinted + int(left.size()));
    if (!left.isEmpty())
        text += QLatin1Char(' ') + VoucherText::message(objectName(), QStringLiteral("lblStillMarked"),
                                                        QStringLiteral("The cheques not reprinted stay marked."));
    MsgBox(text, QMessageBox::Ok, left.isEmpty() ? QMessageBox::Information : QMessageBox::Warning, QString(), this);
}

void frmRep::Command8_Click()
{
    // Only admin users may edit; everyone else gets the padded denial.
    if (!Login::isAdmin(gUserType)) {
        MsgBox(padded("Access Denied", 27), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    }
    const int row = rowSel();
    const QString key = TextMatrix(row, 0);
    if (row < 2 || key.isEmpty())
        return;
    // A non-zero column 7 opens the receipt editor, and zero or unparseable text opens the
    // adjustment editor.
    if (Runtime::toNumber(TextMatrix(row, 7)).value_or(0) != 0)
        frmRecieve::openEdit(this, key.toInt());
    else
        frmAdj::openEdit(this, key.toInt());
}

void frmRep::Command3_Click()
{
    if (!Login::isAdmin(gUserType)) {
        MsgBox(padded("Access denied", 25), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    }
    const int row = rowSel();
    const QString key = row >= 2 ? TextMatrix(row, 0) : QString();
    if (!key.isEmpty()) {
        QString error;
        // A load error is reported and nothing is deleted; an empty result with no error also
        // skips the confirmation.
        const auto stored = Register::loadCheque(Db::main(), gCompKey, key.toInt(), &error);
        if (!error.isEmpty()) {
            MsgBox(error, QMessageBox::Ok, QMessageBox::Critical, QString(), this);
        } else if (stored && MsgBox(lblMsg->text(), QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                                    QMessageBox::Question, QString(), this) == QMessageBox::Yes) {
            const Register::Writer w{gCompKey, gUserKey, true};
            if (Register::deleteCheque(Db::main(), w, key.toInt(), &error) == Register::WriteResult::Failed)
                MsgBox(error, QMessageBox::Ok, QMessageBox::Critical, QString(), this);
        }
    }
    // The visible tab is refreshed even when no row was chosen or the deletion was declined.
    refreshCurrent();
}

void frmRep::refreshCurrent()
{
    // The refresh is chosen by matching the current tab's caption against the cap labels; a
    // caption matching none of them falls through to Command7_Click.
    const QString caption = FrameTab1->tabText(FrameTab1->currentIndex());
    if (caption == cap[0]->text())
        cmd1_Click();
    else if (caption == cap[1]->text())
        cmd2_Click();
    else if (caption == cap[2]->text())
        cmd11_Click();
    else if (caption == cap[3]->text())
        cmbFind_Click();
    else
        Command7_Click();
}

void frmRep::Command5_Click() { frmAdj::openNew(dt->date()); }

void frmRep::Command1_Click() { frmRecieve::openNew(); }

void frmRep::cmd6_Click() { modPrint::printGrid(FG, 2, 40, 1000, 200, 0); }

// The second print button prints the grid the same way as cmd6.
void frmRep::Cmd7_Click() { cmd6_Click(); }
