#include "batch/BatchRun.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QScopedValueRollback>
#include <QTimer>
#include <memory>

#include "batch/BatchWork.h"
#include "kit/FaceLink.h"
#include "kit/Forms.h"
#include "data/ColumnFit.h"
#include "data/Db.h"
#include "data/DbFailure.h"
#include "data/Globals.h"
#include "data/NumberedCheque.h"
#include "kit/WindowKit.h"
#include "print/frmPrev.h"
#include "print/frmPrevew.h"
#include "runtime/Dates.h"
#include "runtime/ErrorDetail.h"
#include "runtime/Numbers.h"
#include "ui/DeskWait.h"
#include "ui/Dialogs.h"
#include "kit/ChequeFace.h"

namespace {
// A store or run of a batch window is over: the face follows the register
// again, unless another window's run still numbers it.
void tellFace()
{
    if (!BatchWork::printing())
        FaceLink::batchWritten();
}
}  // namespace

BatchRun::BatchRun(QTimer* timer, Grid grid, Messages messages, QObject* parent)
    : QObject(parent), m_timer(timer), m_grid(std::move(grid)), m_msg(messages)
{
}

BatchRun::~BatchRun() { BatchWork::runEnded(this); }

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
    return ChequeFace::open()->refusedWhileHolding();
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
    // A printed leaf keeps its number: what would clash is settled before the first.
    if (addToReport && !numbersChecked())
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
    BatchWork::runStarted(this);
    m_cancelled = false;
    m_printed = 0;
    m_recorded = 0;
    m_duplicates.clear();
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
    // Nor do ticks while other work holds a transaction open on the window's
    // connection (a store turning the events for its progress): the leaf
    // would be recorded in it and lost with its rollback. The timer goes on,
    // so a later tick prints it.
    if (m_stepping || !m_running || Db::inTransaction(Db::main()))
        return;
    m_timer->stop();
    QPointer<BatchRun> self(this);
    QScopedValueRollback<bool> stepping(m_stepping, true);
    // One row, not the whole grid: a long batch costs each tick the same.
    const int count = m_grid.count();
    if (cntr > count) {
        endRun();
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
    // A stop that comes as the last cheque is done has nothing left to stop:
    // the run has ended, and is told so.
    if (cntr > m_grid.count()) {
        endRun();
        return;
    }
    const int total = m_printed + m_grid.count() - (cntr - 1);
    m_timer->stop();
    m_running = false;
    finish();
    m_grid.removeFirst(cntr - 1);
    cntr = 1;
    MsgBox(withDuplicates(m_msg.cancelled->text().arg(m_printed).arg(total).arg(m_recorded)), QMessageBox::Ok,
           m_duplicates.isEmpty() ? QMessageBox::Information : QMessageBox::Warning);
}

void BatchRun::endRun()
{
    m_timer->stop();
    m_running = false;
    finish();
    m_grid.end();
    MsgBox(withDuplicates(m_msg.ended->text().arg(m_printed).arg(m_printed).arg(m_recorded)), QMessageBox::Ok,
           m_duplicates.isEmpty() ? QMessageBox::Information : QMessageBox::Warning);
}

void BatchRun::showProgress(int row, int of)
{
    if (auto* window = qobject_cast<QWidget*>(parent()))
        window->setWindowTitle(m_caption + QStringLiteral(" - ") + m_msg.progress->text().arg(row).arg(of));
}

void BatchRun::finish()
{
    BatchWork::runEnded(this);
    m_cancelled = false;
    frmPrevew::setDriverCancel({});
    // However the run ends, its preview goes with it: left open it would go
    // on saying the run prints by itself. Esc may come from the preview's own
    // key handler, so it is deleted later.
    PrintEngine::unloadLater<frmPrevew>();
    if (auto* window = qobject_cast<QWidget*>(parent()); window && !m_caption.isEmpty())
        window->setWindowTitle(m_caption);
    m_caption.clear();
    emit ended();
    tellFace();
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
    // (as "Printed", under the face's account and the row's number): no
    // query of the register.
    if (!record)
        return Outcome::Printed;
    if (!frmPrevew::recordedLast())
        return Outcome::NotRecorded;
    if (frmPrevew::duplicateLast())
        m_duplicates << BatchStore::numbersOf({row}).value(0);
    return Outcome::Printed;
}

bool BatchRun::numbersChecked()
{
    BatchStore::Numbers numbers;
    qint64 offered = 0;
    QString error;
    if (!BatchStore::checkNumbers(Db::main(), FaceLink::accountKey(), m_grid.rows(), &numbers, &offered, &error)) {
        MsgBox(m_msg.numbersUnread->text().arg(error), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    if (numbers.clean())
        return true;
    if (MsgBox(m_msg.renumber->text().arg(numbersText(numbers, *m_msg.parts), Batch::chequeNo(offered)),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) != QMessageBox::Yes)
        return false;
    m_grid.renumber(offered);
    return true;
}

namespace {
// A long list is cut: the first items and how many more.
template <class T, class Text>
QString cutList(const QList<T>& items, Text text)
{
    constexpr int kShown = 10;
    QStringList shown;
    for (int i = 0; i < items.size() && i < kShown; ++i)
        shown << text(items.at(i));
    QString list = shown.join(QStringLiteral(", "));
    if (items.size() > kShown)
        list += QStringLiteral(" (+%1)").arg(items.size() - kShown);
    return list;
}

QString listed(const QList<qint64>& numbers) { return cutList(numbers, NumberedCheque::sixDigits); }

QString rowList(const QList<int>& rows)
{
    return cutList(rows, [](int r) { return QString::number(r); });
}
}  // namespace

QString BatchRun::withDuplicates(const QString& message) const
{
    if (m_duplicates.isEmpty())
        return message;
    return message + QLatin1Char(' ') + m_msg.duplicates->text().arg(m_duplicates.size()).arg(listed(m_duplicates));
}

namespace {
// Rows sharing a number, a group per number: "1, 3 (000060); 2, 4 (000062)".
QString sharedText(const QList<BatchStore::Numbers::Shared>& shared)
{
    QStringList groups;
    for (const BatchStore::Numbers::Shared& s : shared)
        groups << rowList(s.rows) + QStringLiteral(" (") + NumberedCheque::sixDigits(s.number) + QLatin1Char(')');
    return groups.join(QStringLiteral("; "));
}
}  // namespace

QString numbersText(const BatchStore::Numbers& numbers, const NumberParts& parts)
{
    QStringList out;
    if (!numbers.taken.isEmpty())
        out << parts.taken->text().arg(listed(numbers.taken));
    if (!numbers.shared.isEmpty())
        out << parts.shared->text().arg(sharedText(numbers.shared));
    if (!numbers.unnumbered.isEmpty())
        out << parts.unnumbered->text().arg(rowList(numbers.unnumbered));
    return out.join(QStringLiteral("; "));
}

void BatchRun::stopAfter(int printedRows, const QString& message)
{
    m_timer->stop();
    m_running = false;
    finish();
    m_grid.removeFirst(printedRows);
    cntr = 1;
    MsgBox(withDuplicates(message), QMessageBox::Ok, QMessageBox::Warning);
}

void BatchRun::stop()
{
    m_timer->stop();
    // Without a run the preview and the driver's hook are another's.
    if (!m_running)
        return;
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
    const QString one =
        QStringLiteral("The list holds one cheque that is neither printed nor stored in the register. ");
    const QString mayMany = QStringLiteral(
        "The list holds %1 cheques that are not printed; they may have been stored in the register already. ");
    const QString mayOne = QStringLiteral(
        "The list holds one cheque that is not printed; it may have been stored in the register already. ");
    return {
        label("lblNotPositive",
              QStringLiteral("Row %1 has the amount %2. A cheque must be for more than 0: correct or delete the row.")),
        label("lblNoAccount", QStringLiteral("Select the bank account on the cheque window first.")),
        label("lblStopped", QStringLiteral("Cheque %1 (row %2) was not printed. ") + stopped),
        label("lblNotRecorded", QStringLiteral("Cheque %1 (row %2) was printed but could not be recorded. It stays on "
                                               "the cheque window; Save there records it. ") + stopped),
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
        label("lblTakenNumber",
              QStringLiteral("Nothing has been stored: the cheque number %1 is already recorded for this account. "
                             "The starting number box now offers %2, from which the numbers are free.")),
        label("lblBadNumbers", QStringLiteral("Nothing has been stored: %1. Give each row a number of its own.")),
        label("lblRenumber", QStringLiteral("These cheque numbers cannot be recorded as they stand: %1. Renumber the "
                                            "cheques from %2, from which the numbers are free? No prints nothing.")),
        label("lblNumbersUnread",
              QStringLiteral("The cheque numbers could not be checked, nothing has been printed: %1")),
        label("lblDuplicates", QStringLiteral("%1 of them went into the register under a number another desk had "
                                              "recorded meanwhile, so two cheques carry each of these numbers: %2.")),
        {label("lblPartTaken", QStringLiteral("already recorded for this account: %1")),
         label("lblPartShared", QStringLiteral("rows sharing one number: %1")),
         label("lblPartUnnumbered", QStringLiteral("rows without a number (000000): %1"))},
        label("lblStoring", QStringLiteral("Storing cheque %1 of %2 (Esc stops)")),
        label("lblStoreStopped", QStringLiteral("The storing was stopped: nothing has been stored.")),
        label("lblNotPositiveRows",
              QStringLiteral("Nothing has been stored. Rows with an amount of 0 or less: %1. A cheque must be for "
                             "more than 0: correct or delete them.")),
        label("lblStartUnread",
              QStringLiteral("The first free cheque number could not be read, so no cheque has been numbered: %1")),
        label("lblStoreTwice",
              QStringLiteral("The cheques %1 were stored before the connection to the database server was lost. "
                             "Store them again, so that the register holds them twice?")),
        label("lblStoreAgain", QStringLiteral("Store Them Again")),
        label("lblCancelStore", QStringLiteral("Cancel")),
        label("lblReceivedBefore",
              QStringLiteral("The register holds received cheques of these numbers already: %1. Store the rows "
                             "beside them as other cheques? Cancel stores nothing.")),
        label("lblStoreBeside", QStringLiteral("Store Them Beside")),
        label("lblSharedReceived",
              QStringLiteral("Rows of the list share a number: %1. Store each as a received cheque of its own, "
                             "beside the others of its number? Cancel stores nothing.")),
        label("lblSharedAndBefore",
              QStringLiteral("Rows of the list share a number: %1. The register holds received cheques of these "
                             "numbers already: %2. Store each row as a received cheque of its own, beside them? "
                             "Cancel stores nothing.")),
        label("lblLocked", QStringLiteral("Another program is using the database; press %1 again in a moment.")),
        {label("lblUnstored", QStringLiteral("The list holds %1 cheques that are neither printed nor stored in the "
                                             "register. Discard them and close the window?")),
         label("lblUnstoredOne", one + QStringLiteral("Discard it and close the window?")),
         label("lblUnstoredMay", mayMany + QStringLiteral("Discard them and close the window?")),
         label("lblUnstoredMayOne", mayOne + QStringLiteral("Discard it and close the window?"))},
        {label("lblUnstoredClear", QStringLiteral("The list holds %1 cheques that are neither printed nor stored in "
                                                  "the register. Discard them and clear the list?")),
         label("lblUnstoredClearOne", one + QStringLiteral("Discard it and clear the list?")),
         label("lblUnstoredClearMay", mayMany + QStringLiteral("Discard them and clear the list?")),
         label("lblUnstoredClearMayOne", mayOne + QStringLiteral("Discard it and clear the list?"))},
        {label("lblUnstoredReplace", QStringLiteral("The list holds %1 cheques that are neither printed nor stored in "
                                                    "the register. Discard them for the new ones?")),
         label("lblUnstoredReplaceOne", one + QStringLiteral("Discard it for the new ones?")),
         label("lblUnstoredReplaceMay", mayMany + QStringLiteral("Discard them for the new ones?")),
         label("lblUnstoredReplaceMayOne", mayOne + QStringLiteral("Discard it for the new ones?"))},
    };
}

Batch::Rows BatchRun::unprinted() const
{
    const Batch::Rows rows = m_grid.rows();
    return m_running ? rows.mid(cntr - 1) : rows;
}

QString RowsQuestion::text(int rows, bool mayBeStored) const
{
    if (mayBeStored)
        return rows == 1 ? mayOne->text() : mayMany->text().arg(rows);
    return rows == 1 ? one->text() : many->text().arg(rows);
}

namespace {
bool& mayBeStoredOf(QWidget* window);
}

bool rowsMayBeReplaced(QWidget* window, const BatchRun& run, const RowsQuestion& question)
{
    const int held = Batch::withWork(run.unprinted());
    bool& mayBeStored = mayBeStoredOf(window->window());
    const bool go = held == 0 || MsgBox(question.text(held, mayBeStored), QMessageBox::Discard | QMessageBox::Cancel,
                                        QMessageBox::Cancel, QMessageBox::Question, QString(), window) ==
                                     QMessageBox::Discard;
    if (go)
        mayBeStored = false;
    return go;
}

bool rowsMayGo(QWidget* window, const BatchRun& run, const BatchMessages& m)
{
    return rowsMayBeReplaced(window, run, m.unstored);
}

bool rowsMayClose(QWidget* window, const BatchRun& run, const BatchMessages& m)
{
    const bool programs = Forms::registry().value(window->metaObject()->className()) != window;
    return programs || rowsMayGo(window, run, m);
}

StartBox::StartBox(QLineEdit* box) : m_box(box)
{
    QObject::connect(box, &QLineEdit::textEdited, box, [this] { m_unread = false; });
}

bool StartBox::offer(QString* error)
{
    QString why;
    const QString next = Batch::firstFree(FaceLink::accountName(), &why);
    if (next.isEmpty()) {
        if (error)
            *error = why;
        m_unread = true;
        // An emptied box shows again the last number it offered.
        if (!Runtime::isNumber(m_box->text()) && !m_offered.isEmpty())
            m_box->setText(m_offered);
        return false;
    }
    m_unread = false;
    m_box->setText(next);
    m_offered = m_box->text();
    return true;
}

bool StartBox::ready(QLabel* unread)
{
    if (!m_unread && Batch::startNumber(m_box->text()) >= 1)
        return true;
    QString why;
    if (offer(&why))
        return true;
    MsgBox(unread->text().arg(why), QMessageBox::Ok, QMessageBox::Warning);
    return false;
}

bool StartBox::offered() const { return m_unread || m_box->text().isEmpty() || m_box->text() == m_offered; }

BatchRun::Messages runMessages(const BatchMessages& m, QLabel* invalid)
{
    return {invalid,    m.notPositive, m.noAccount, m.stopped,       m.notRecorded, m.running, m.progress,
            m.ended,    m.cancelled,   m.renumber,  m.numbersUnread, m.duplicates,  &m.parts};
}

namespace {
// The window's hold on its batch: the key every store of it sends, and its
// last store while whether the server stored it cannot be told.
class UnsureStore : public QObject {
public:
    using QObject::QObject;
    Db::UnsureWrite write;
    // The last store of the rows in the list was told they may have been
    // stored (or were stored before): a question about them says so.
    bool mayBeStored = false;
};

UnsureStore& unsureStoreObject(QWidget* window)
{
    for (QObject* child : window->children())
        if (auto* kept = dynamic_cast<UnsureStore*>(child))
            return *kept;
    auto* kept = new UnsureStore(window);
    kept->setObjectName(QStringLiteral("unsureStore"));
    return *kept;
}

bool& mayBeStoredOf(QWidget* window) { return unsureStoreObject(window).mayBeStored; }
}  // namespace

QString lockNamed(const QString& error, const QString& locked, const QString& button)
{
    const Db::Told why = Db::splitDetail(error);
    if (why.text != Db::lockedText())
        return error;
    return Db::withDetail(locked.arg(QString(button).remove(QLatin1Char('&'))), why.detail);
}

Db::UnsureWrite& unsureStoreOf(QWidget* window) { return unsureStoreObject(window).write; }

bool storeAndSay(const Batch::Rows& rows, BatchStore::Kind kind, const BatchMessages& m, const QString& titles,
                 QLineEdit* startBox, const QString& question, const QString& button)
{
    // As Start Print refuses while a run is going, in whichever batch window.
    if (BatchWork::printing()) {
        MsgBox(m.running->text());
        return false;
    }
    const auto refuseNotPositive = [&](const QList<int>& bad) {
        MsgBox(m.notPositiveRows->text().arg(rowList(bad)), QMessageBox::Ok, QMessageBox::Warning);
    };
    // As Start Print refuses them: a cheque for nothing is no cheque.
    if (const QList<int> bad = Batch::notPositive(rows); !bad.isEmpty()) {
        refuseNotPositive(bad);
        return false;
    }
    if (MsgBox(question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    // A text too long for the register is named by the grid's title.
    const Schema::FieldNames named(BatchStore::fieldNames(titles));
    Db::UnsureWrite& unsure = unsureStoreOf(startBox->window());
    unsure.button = button;
    const auto store = [&](bool again) {
        DeskWait::begin();
        // The store is one transaction on the window's connection: the events
        // turn between rows, user input only once the modal box is up (so no
        // other window's action joins the transaction). The box ends with the
        // store: its own show timer must never put it over the message below.
        // Nor over a wait for another desk before the rows: a progress box
        // shows by itself a few seconds after it is made, so it is made as
        // the first row is written.
        std::unique_ptr<QProgressDialog> box;
        const BatchStore::Progress progress = [&](int written, int total) {
            if (!box) {
                box = std::make_unique<QProgressDialog>(startBox->window());
                box->setWindowModality(Qt::ApplicationModal);
                box->setMinimumDuration(storeProgressAfterMs);
                box->setAutoReset(false);
                box->setAutoClose(false);
                box->setRange(0, int(rows.size()));
            }
            box->setLabelText(m.storing->text().arg(written).arg(total));
            box->setValue(written);
            QCoreApplication::processEvents(box->isVisible() ? QEventLoop::AllEvents
                                                             : QEventLoop::ExcludeUserInputEvents);
            return !box->wasCanceled();
        };
        return BatchStore::store(Db::main(), rows, kind,
                                 {FaceLink::accountKey(), FaceLink::accountName(), gCompKey, gUserKey}, progress,
                                 &unsure, again);
    };
    BatchStore::Outcome out = store(false);
    if (!out.storedBefore.isEmpty()) {
        const QList<MsgButton> answers{{QMessageBox::Yes, m.storeAgain->text()},
                                       {QMessageBox::Cancel, m.cancelStore->text()}};
        if (MsgBox(m.storedBefore->text().arg(listed(out.storedBefore)), answers, QMessageBox::Cancel,
                   QMessageBox::Question) != QMessageBox::Yes)
            return false;
        out = store(true);
    } else if (!out.receivedBefore.isEmpty() || !out.sharing.isEmpty()) {
        // One question for the batch, whether the register holds its
        // numbers or its rows share them; Enter stores nothing.
        const QList<MsgButton> answers{{QMessageBox::Yes, m.storeBeside->text()},
                                       {QMessageBox::Cancel, m.cancelStore->text()}};
        const QString before = out.receivedBefore.join(QStringLiteral("; "));
        const QString sharing = sharedText(out.sharing);
        const QString asked = out.sharing.isEmpty()        ? m.receivedBefore->text().arg(before)
                              : out.receivedBefore.isEmpty() ? m.sharedReceived->text().arg(sharing)
                                                             : m.sharedAndBefore->text().arg(sharing, before);
        if (MsgBox(asked, answers, QMessageBox::Cancel, QMessageBox::Question) != QMessageBox::Yes)
            return false;
        out = store(true);
    }
    // Whatever its outcome: one cut off may have stored its rows.
    tellFace();
    // Told what may have been stored: the rows left in the list may be in
    // the register, and a question about them says so.
    bool& mayBeStored = mayBeStoredOf(startBox->window());
    if (out.ok)
        mayBeStored = false;
    else if (out.told)
        mayBeStored = true;
    out.error = lockNamed(out.error, m.locked->text(), button);
    if (out.stopped) {
        MsgBox(m.storeStopped->text());
        return false;
    }
    if (!out.notPositive.isEmpty())
        refuseNotPositive(out.notPositive);
    else if (!out.taken.isEmpty() && out.offered > 0) {
        startBox->setText(Batch::chequeNo(out.offered));
        // One number is told in the singular.
        const QLabel* said = out.taken.size() == 1 ? m.takenOne : m.taken;
        MsgBox(said->text().arg(listed(out.taken), startBox->text()), QMessageBox::Ok, QMessageBox::Warning);
    } else if (!out.numbers.clean())
        MsgBox(m.badNumbers->text().arg(numbersText(out.numbers, m.parts)), QMessageBox::Ok, QMessageBox::Warning);
    else if (out.badRow)
        MsgBox(m.unreadable->text().arg(out.badRow), QMessageBox::Ok, QMessageBox::Warning);
    else if (Db::lockWaitStopped(out.error))
        // The user's Stop of the wait for another desk says itself that nothing was stored.
        MsgBox(out.error, QMessageBox::Ok, QMessageBox::Information);
    else if (!out.ok)
        // A store cut off says in its own sentence what may have been stored.
        MsgBox(out.told ? out.error : m.notStored->text().arg(out.error), QMessageBox::Ok, QMessageBox::Warning);
    return out.ok;
}
