#include "batch/BatchRun.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QScopedValueRollback>
#include <QTimer>

#include "kit/FaceLink.h"
#include "kit/Forms.h"
#include "data/ColumnFit.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/NumberedCheque.h"
#include "kit/WindowKit.h"
#include "print/frmPrev.h"
#include "print/frmPrevew.h"
#include "runtime/Dates.h"
#include "ui/Dialogs.h"
#include "kit/ChequeFace.h"

BatchRun::BatchRun(QTimer* timer, Grid grid, Messages messages, QObject* parent)
    : QObject(parent), m_timer(timer), m_grid(std::move(grid)), m_msg(messages)
{
}

bool BatchRun::refusedWhileRunning()
{
    if (!m_running)
        return false;
    MsgBox(m_msg.running->text());
    return true;
}

bool BatchRun::refused()
{
    if (FaceLink::inDesignMode()) {
        if (ChequeFace* face = ChequeFace::open())
            face->refusedInDesign();
        return true;
    }
    if (FaceLink::accountName().isEmpty() || !ChequeFace::open()) {
        MsgBox(m_msg.noAccount->text());
        return true;
    }
    return false;
}

bool BatchRun::start(const QString& question, bool addToReport)
{
    const Batch::Rows rows = m_grid.rows();
    if (const int bad = Batch::firstNotPositive(rows)) {
        MsgBox(m_msg.notPositive->text().arg(bad).arg(rows.at(bad - 1).value(Batch::Amount)));
        return false;
    }
    if (refused())
        return false;
    if (MsgBox(question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    gBatchPrint = true;
    gAddToReport = addToReport;
    // A security cheque prints without its date: no batch cheque is one.
    if (ChequeFace* face = ChequeFace::open())
        face->clearSecurityCheque();
    cntr = 1;
    m_running = true;
    m_cancelled = false;
    m_printed = 0;
    m_recorded = 0;
    if (auto* window = qobject_cast<QWidget*>(parent()); window && m_caption.isEmpty())
        m_caption = window->windowTitle();
    // Esc on the preview, whose strip advertises it, stops the run too.
    frmPrevew::setDriverCancel([self = QPointer<BatchRun>(this)] {
        if (self)
            self->cancel();
    });
    showProgress(1, m_grid.count());
    m_timer->start();
    return true;
}

void BatchRun::tick()
{
    // A message inside a step runs its own event loop: its ticks start nothing.
    if (m_stepping || !m_running)
        return;
    m_timer->stop();
    QPointer<BatchRun> self(this);
    QScopedValueRollback<bool> stepping(m_stepping, true);
    // One row, not the whole grid: a long batch costs each tick the same.
    const int count = m_grid.count();
    if (cntr > count) {
        m_running = false;
        finish();
        Forms::unload<frmPrevew>();
        m_grid.end();
        MsgBox(m_msg.ended->text().arg(m_printed).arg(m_printed).arg(m_recorded), QMessageBox::Ok,
               QMessageBox::Information);
        return;
    }
    const int r = cntr;
    const Batch::Row row = m_grid.row(r);
    showProgress(r, count);
    const Outcome outcome = printRow(r, row);
    if (!self)
        return;
    switch (outcome) {
    case Outcome::Printed:
        ++cntr;
        ++m_printed;
        if (gAddToReport)
            ++m_recorded;
        if (m_cancelled) {
            m_stepping = false;
            cancel();
        } else if (m_running) {
            m_timer->start();
        }
        return;
    case Outcome::NotPrinted:
        stopAfter(r - 1, m_msg.stopped->text().arg(row.value(Batch::Cno)).arg(r));
        return;
    case Outcome::NotRecorded:
        ++m_printed;
        stopAfter(r, m_msg.notRecorded->text().arg(row.value(Batch::Cno)).arg(r));
        return;
    }
}

void BatchRun::cancel()
{
    if (!m_running)
        return;
    if (m_stepping) {
        // The cheque in hand is printed and recorded first.
        m_cancelled = true;
        return;
    }
    const int total = m_printed + m_grid.count() - (cntr - 1);
    m_timer->stop();
    m_running = false;
    finish();
    m_grid.removeFirst(cntr - 1);
    cntr = 1;
    // Esc may come from the preview's own key handler.
    PrintEngine::unloadLater<frmPrevew>();
    MsgBox(m_msg.cancelled->text().arg(m_printed).arg(total).arg(m_recorded), QMessageBox::Ok,
           QMessageBox::Information);
}

void BatchRun::showProgress(int row, int of)
{
    if (auto* window = qobject_cast<QWidget*>(parent()))
        window->setWindowTitle(m_caption + QStringLiteral(" - ") + m_msg.progress->text().arg(row).arg(of));
}

void BatchRun::finish()
{
    m_cancelled = false;
    frmPrevew::setDriverCancel({});
    if (auto* window = qobject_cast<QWidget*>(parent()); window && !m_caption.isEmpty())
        window->setWindowTitle(m_caption);
    m_caption.clear();
}

BatchRun::Outcome BatchRun::printRow(int r, const Batch::Row& row)
{
    if (!Batch::checkValid({row})) {
        MsgBox(m_msg.invalid->text());
        return Outcome::NotPrinted;
    }
    if (Batch::firstNotPositive({row})) {
        MsgBox(m_msg.notPositive->text().arg(r).arg(row.value(Batch::Amount)));
        return Outcome::NotPrinted;
    }
    if (refused())
        return Outcome::NotPrinted;
    ChequeFace* face = ChequeFace::open();
    const bool record = gAddToReport;
    ChequeFace::DrivenCheque cheque{row.value(Batch::Payee), Runtime::toDate(row.value(Batch::ChequeDate)),
                                 row.value(Batch::Amount), row.value(Batch::Ref), row.value(Batch::Cno)};
    cheque.needsWords = true;
    if (!face->printDriven(cheque))
        return Outcome::NotPrinted;
    // The print's own record tells whether the cheque went into the register
    // (as "Printed", under the face's account): no query of the register.
    if (!record || frmPrevew::recordedLast())
        return Outcome::Printed;
    return Outcome::NotRecorded;
}

void BatchRun::stopAfter(int printedRows, const QString& message)
{
    m_timer->stop();
    m_running = false;
    finish();
    m_grid.removeFirst(printedRows);
    cntr = 1;
    MsgBox(message, QMessageBox::Ok, QMessageBox::Warning);
}

void BatchRun::stop()
{
    m_timer->stop();
    m_running = false;
    finish();
}

BatchMessages makeBatchMessages(QWidget* window)
{
    auto label = [window](const char* name, const QString& text) {
        return WindowKit::hiddenLabel(window, QString::fromLatin1(name), text);
    };
    const QString stopped = QStringLiteral(
        "The printing has stopped: the cheques printed so far have left the list, the others are still in it.");
    return {
        label("lblNotPositive",
              QStringLiteral("Row %1 has the amount %2. A cheque must be for more than 0: correct or delete the row.")),
        label("lblNoAccount", QStringLiteral("Select the bank account on the cheque window first.")),
        label("lblStopped", QStringLiteral("Cheque %1 (row %2) was not printed. ") + stopped),
        label("lblNotRecorded", QStringLiteral("Cheque %1 (row %2) was printed but could not be recorded. ") + stopped),
        label("lblRunning", QStringLiteral("The cheques are being printed. Wait until the run has ended.")),
        label("lblProgress", QStringLiteral("Printing cheque %1 of %2 (Esc stops)")),
        label("lblEnded", QStringLiteral("The printing has ended: %1 of %2 cheques printed, %3 recorded in the register.")),
        label("lblCancelled", QStringLiteral("The printing was stopped: %1 of %2 cheques printed, %3 recorded in the "
                                             "register. The cheques not printed are still in the list.")),
        label("lblUnreadable", QStringLiteral("Row %1 cannot be stored: its dates, cheque number or amount cannot be "
                                              "read. Nothing has been stored.")),
        label("lblNotStored", QStringLiteral("The cheques could not be stored, none of them has been added: %1")),
        label("lblNoMembers", QStringLiteral("The members of the batch could not be read: %1")),
        label("lblTakenNumbers",
              QStringLiteral("Nothing has been stored: the cheque numbers %1 are already recorded for this account. "
                             "The starting number box now offers %2, from which the numbers are free.")),
        label("lblStoring", QStringLiteral("Storing cheque %1 of %2 (Esc stops)")),
        label("lblStoreStopped", QStringLiteral("The storing was stopped: nothing has been stored.")),
    };
}

bool storeAndSay(const Batch::Rows& rows, BatchStore::Kind kind, const BatchMessages& m, const QString& titles,
                 QLineEdit* startBox)
{
    // A text too long for the register is named by the grid's title.
    const Schema::FieldNames named(BatchStore::fieldNames(titles));
    // The store is one transaction on the window's connection: the events
    // turn between rows, user input only once the modal box is up (so no
    // other window's action joins the transaction).
    QProgressDialog box(startBox->window());
    box.setWindowModality(Qt::ApplicationModal);
    box.setMinimumDuration(storeProgressAfterMs);
    box.setAutoReset(false);
    box.setAutoClose(false);
    box.setRange(0, int(rows.size()));
    const BatchStore::Progress progress = [&](int written, int total) {
        box.setLabelText(m.storing->text().arg(written).arg(total));
        box.setValue(written);
        QCoreApplication::processEvents(box.isVisible() ? QEventLoop::AllEvents
                                                        : QEventLoop::ExcludeUserInputEvents);
        return !box.wasCanceled();
    };
    const BatchStore::Outcome out = BatchStore::store(
        Db::main(), rows, kind, {FaceLink::accountKey(), FaceLink::accountName(), gCompKey, gUserKey}, progress);
    box.hide();
    if (out.stopped) {
        MsgBox(m.storeStopped->text());
        return false;
    }
    if (!out.taken.isEmpty() && out.offered > 0) {
        // A long list is cut: the first numbers and how many more.
        constexpr int kShown = 10;
        QStringList numbers;
        for (int i = 0; i < out.taken.size() && i < kShown; ++i)
            numbers << NumberedCheque::sixDigits(out.taken.at(i));
        QString list = numbers.join(QStringLiteral(", "));
        if (out.taken.size() > kShown)
            list += QStringLiteral(" (+%1)").arg(out.taken.size() - kShown);
        startBox->setText(Batch::chequeNo(out.offered));
        MsgBox(m.taken->text().arg(list, startBox->text()), QMessageBox::Ok, QMessageBox::Warning);
    } else if (out.badRow)
        MsgBox(m.unreadable->text().arg(out.badRow), QMessageBox::Ok, QMessageBox::Warning);
    else if (!out.ok)
        MsgBox(m.notStored->text().arg(out.error), QMessageBox::Ok, QMessageBox::Warning);
    return out.ok;
}
