#include "batch/BatchRun.h"

#include <QLabel>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

#include "app/FaceLink.h"
#include "app/Forms.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "masters/WindowKit.h"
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
    const Batch::Rows rows = m_grid.rows();
    if (cntr > rows.size()) {
        m_running = false;
        Forms::unload<frmPrevew>();
        m_grid.end();
        return;
    }
    const int r = cntr;
    const Batch::Row row = rows.at(r - 1);
    const Outcome outcome = printRow(r, row);
    if (!self)
        return;
    switch (outcome) {
    case Outcome::Printed:
        ++cntr;
        if (m_running)
            m_timer->start();
        return;
    case Outcome::NotPrinted:
        stopAfter(r - 1, m_msg.stopped->text().arg(row.value(Batch::Cno)).arg(r));
        return;
    case Outcome::NotRecorded:
        stopAfter(r, m_msg.notRecorded->text().arg(row.value(Batch::Cno)).arg(r));
        return;
    }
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
    const int account = FaceLink::accountKey();
    const QVariant before = record ? Db::scalar(Db::main(), QStringLiteral("SELECT MAX(CAutokey) FROM tblChequeDet"))
                                   : QVariant();
    ChequeFace::DrivenCheque cheque{row.value(Batch::Payee), Runtime::toDate(row.value(Batch::ChequeDate)),
                                 row.value(Batch::Amount), row.value(Batch::Ref), row.value(Batch::Cno)};
    cheque.needsWords = true;
    if (!face->printDriven(cheque))
        return Outcome::NotPrinted;
    if (!record)
        return Outcome::Printed;
    const QVariant added = Db::scalar(
        Db::main(),
        QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE CAutokey > ? AND AccAutokey = ? AND status = ?"),
        {before.isNull() ? QVariant(0) : before, account, QStringLiteral("Printed")}, 0);
    return added.toInt() > 0 ? Outcome::Printed : Outcome::NotRecorded;
}

void BatchRun::stopAfter(int printedRows, const QString& message)
{
    m_timer->stop();
    m_running = false;
    m_grid.removeFirst(printedRows);
    cntr = 1;
    MsgBox(message, QMessageBox::Ok, QMessageBox::Warning);
}

void BatchRun::stop()
{
    m_timer->stop();
    m_running = false;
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
        label("lblUnreadable", QStringLiteral("Row %1 cannot be stored: its dates, cheque number or amount cannot be "
                                              "read. Nothing has been stored.")),
        label("lblNotStored", QStringLiteral("The cheques could not be stored, none of them has been added: %1")),
        label("lblNoMembers", QStringLiteral("The members of the batch could not be read: %1")),
    };
}

bool storeAndSay(const Batch::Rows& rows, BatchStore::Kind kind, const BatchMessages& m)
{
    const BatchStore::Outcome out = BatchStore::store(
        Db::main(), rows, kind, {FaceLink::accountKey(), FaceLink::accountName(), gCompKey, gUserKey});
    if (out.badRow)
        MsgBox(m.unreadable->text().arg(out.badRow), QMessageBox::Ok, QMessageBox::Warning);
    else if (!out.ok)
        MsgBox(m.notStored->text().arg(out.error), QMessageBox::Ok, QMessageBox::Warning);
    return out.ok;
}
