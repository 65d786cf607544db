// The saved-batch window and the batch window's Batch mode and storing
// buttons, driven as a user does, with what lands in the register.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>

#include <sqlite3.h>

#include "BatchColumns.h"
#include "BatchFixture.h"
#include "DisplayInput.h"
#include "app/Openers.h"
#include "batch/BatchRun.h"
#include "batch/BatchStore.h"
#include "batch/frmBatch.h"
#include "batch/frmManual.h"
#include "data/DbFailure.h"
#include "data/NumberedCheque.h"
#include "data/unsure/WriteKey.h"
#include "data/unsure/UnsureWrite.h"
#include "data/unsure/UnsureTexts.h"
#include "runtime/ErrorDetail.h"
#include "vouchers/BillGrid.h"
#include "vouchers/VoucherWindows.h"
#include "vouchers/frmPVCh.h"

using namespace BatchFixture;

namespace {

class StoreWindows : public BatchTest {
protected:
    void TearDown() override
    {
        Forms::unload<frmBatch>();
        Forms::unload<frmManual>();
        Forms::unload<frmPV>();
        Forms::unload<frmRV>();
        Forms::unload<frmPVCh>();
        gBatchPrint = false;
        Openers::clear();
        BatchTest::TearDown();
    }
    static QStringList listed(const frmBatch& w)
    {
        QStringList out;
        for (int i = 0; i < w.lstComp->count(); ++i)
            out << w.lstComp->item(i)->text();
        return out;
    }
    static QStringList members(int comp, const QString& batch)
    {
        return BatchStore::members(Db::main(), comp, batch);
    }
    // The storing buttons' question, naming the face's account.
    QString question(const frmBPrint& w) const { return w.lblToAccount->text().arg(face->Label6->text()); }
    // Presses a storing button and answers its question.
    static void press(QPushButton* b, QMessageBox::StandardButton answer = QMessageBox::Yes)
    {
        DialogSeam::clear();
        DialogSeam::queueButton(answer);
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

TEST_P(StoreWindows, TheMenuOpensTheBatchWindowWhereMembersAreAddedAndDeleted)
{
    Openers::registerAll();
    face->refreshMenuItems();
    ASSERT_TRUE(face->cbatch->isEnabled());
    BatchStore::add(Db::main(), 2, "RENT", "Other company");
    face->cbatch->trigger();
    frmBatch* w = Forms::existing<frmBatch>();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWidget(), face.get());
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(w->windowTitle(), "Create New Batch.");
    EXPECT_EQ(w->cmbBatch->count(), 0);  // another company's batch is not offered

    w->cmbBatch->setEditText("rent");
    w->cmbComp->setEditText("O'Brien");
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    w->cmbComp->setEditText("Acme");
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(listed(*w), (QStringList{"Acme", "O'Brien"}));  // alphabetical
    EXPECT_EQ(members(1, "RENT"), (QStringList{"O'Brien", "Acme"}));
    EXPECT_EQ(BatchStore::names(Db::main(), 1), QStringList{"RENT"});

    DialogSeam::clear();
    w->cmbComp->setEditText("o'brien");
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_EQ(DialogSeam::messages()[0], "o'brien is already a member of the batch RENT.");
    w->cmbComp->setEditText("");
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(members(1, "RENT").size(), 2);

    // Delete with nothing selected removes nothing; the selected one goes.
    w->lstComp->setCurrentRow(-1);
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    EXPECT_EQ(listed(*w).size(), 2);
    w->lstComp->setCurrentRow(1);
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    EXPECT_EQ(listed(*w), QStringList{"Acme"});
    EXPECT_EQ(members(1, "RENT"), QStringList{"Acme"});
    EXPECT_EQ(members(2, "RENT"), QStringList{"Other company"});
}

TEST_P(StoreWindows, JustAddToPdcStoresEveryRowInOneGoThenEmptiesTheGrid)
{
    frmBPrint& w = batch();
    ASSERT_TRUE(w.Command6->isVisible());
    ASSERT_TRUE(w.Command10->isVisible());
    generate(w, "1000", "3");
    press(w.Command6, QMessageBox::No);
    EXPECT_TRUE(Reader::cheques().isEmpty());
    EXPECT_EQ(w.model->rowCount(), 3);

    press(w.Command6);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{question(w), w.lbl[5]->text()}));
    EXPECT_EQ(w.model->rowCount(), 0);
    EXPECT_EQ(w.txtCno->text(), "000053");  // the first number after the stored ones
    const auto rows = Reader::cheques();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].accKey, acc);
    EXPECT_EQ(rows[0].bank, "HSB-001");
    EXPECT_EQ(rows[0].odate, "2024-03-01");
    EXPECT_EQ(rows[2].cdate, "2024-12-31");
    EXPECT_EQ(rows[2].cno, 52);
    EXPECT_DOUBLE_EQ(rows[1].amt, 333.33);
    EXPECT_EQ(rows[1].status, "Printed");
    EXPECT_EQ(rows[1].sec, "0");

    generate(w, "1000", "3");
    press(w.Command10);
    const auto all = Reader::cheques();
    ASSERT_EQ(all.size(), 6);
    EXPECT_DOUBLE_EQ(all[5].amt, 0);
    EXPECT_DOUBLE_EQ(all[5].amtRec, 333.34);
    EXPECT_EQ(all[5].status, "Received");

    // The title row alone: no question, no message.
    DialogSeam::clear();
    QTest::mouseClick(w.Command6, Qt::LeftButton);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
}

// The face changed its account after the rows were made: both stores ask
// naming the face's account, which the rows go to, numbers and all; No
// stores nothing.
TEST_P(StoreWindows, AStoresQuestionNamesTheFacesAccountTheRowsGoTo)
{
    frmBPrint& w = batch();
    generate(w, "1000", "2");
    const int other = account("CITI-002");
    face->loadAccount(other);
    ASSERT_EQ(face->Label6->text(), "CITI-002");
    const QString asked = "Do you want to add these cheques to the register of the account CITI-002 without "
                          "printing them?";
    for (QPushButton* store : {w.Command6, w.Command10}) {
        SCOPED_TRACE(store->text().toStdString());
        press(store, QMessageBox::No);
        EXPECT_EQ(DialogSeam::messages(), QStringList{asked});
        EXPECT_TRUE(Reader::cheques().isEmpty());
    }
    press(w.Command6);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{asked, w.lbl[5]->text()}));
    const auto rows = Reader::cheques();
    ASSERT_EQ(rows.size(), 2);
    for (const auto& row : rows) {
        EXPECT_EQ(row.accKey, other);
        EXPECT_EQ(row.bank, "CITI-002");
    }
    // The account's own numbers, not the ones typed for the other account.
    EXPECT_EQ(rows[0].cno, 1);
    EXPECT_EQ(rows[1].cno, 2);
}

// The face changes its account from the menu while Batch Printing holds
// rows made for the old one: back on Batch Printing the rows show the new
// account and its first free numbers, and they are stored so; the face
// goes on from them, not from the old account's numbers.
TEST_P(StoreWindows, RowsTakeTheAccountTheFaceChangesToAndItsNumbers)
{
    addCheque(acc, 3098, 10);
    frmBPrint& w = batch();
    ASSERT_EQ(w.txtCno->text(), "003099");
    generate(w, "1000", "2", QDate(2024, 8, 31), "003099");
    ASSERT_EQ(column(w, Batch::Cno), (QStringList{"003099", "003100"}));
    const int other = account("DLT4");
    addCheque(other, 41, 10);
    face->admenu();
    face->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(face.get(), kWindowWaitMs));
    const int index = [&] {
        for (int i = 2; i <= face->banknameCount(); ++i)
            if (face->banknameCaption(i) == "DLT4")
                return i;
        return 0;
    }();
    ASSERT_GT(index, 0);
    face->bankname[index]->trigger();
    ASSERT_EQ(face->Label6->text(), "DLT4");
    ASSERT_EQ(face->txtCno->text(), "000042");

    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, kWindowWaitMs));
    ASSERT_TRUE(DisplayInput::waitFor([&] { return column(w, Batch::Bank).value(0) == "DLT4"; }))
        << column(w, Batch::Bank).join(",").toStdString();
    EXPECT_EQ(column(w, Batch::Bank), (QStringList{"DLT4", "DLT4"}));
    EXPECT_EQ(column(w, Batch::Cno), (QStringList{"000042", "000043"}));
    EXPECT_EQ(w.txtCno->text(), "000042");

    press(w.Command6);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{question(w), w.lbl[5]->text()}));
    const auto rows = Reader::cheques();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[2].accKey, other);
    EXPECT_EQ(rows[2].cno, 42);
    EXPECT_EQ(rows[3].cno, 43);
    QCoreApplication::processEvents();
    EXPECT_EQ(face->txtCno->text(), "000044");
    EXPECT_EQ(w.txtCno->text(), "000044");
}

// A long store keeps the events turning: a timer fires while it runs, and
// the progress box's Cancel, clicked from that timer, stops it with nothing
// stored and the rows kept in the grid. Left alone, it stores every row.
TEST_P(StoreWindows, ALongStoreKeepsTheEventsTurningAndItsCancelStoresNothing)
{
    storeProgressAfterMs = 0;
    frmBPrint& w = batch();
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel);
        generate(w, "2000", "2000");
        int ticks = 0;
        bool clicked = false;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            ++ticks;
            QProgressDialog* box = w.findChild<QProgressDialog*>();
            if (cancel && !clicked && box && box->isVisible()) {
                clicked = true;
                QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
            }
        });
        tick.start(0);
        press(w.Command6);
        tick.stop();
        EXPECT_GT(ticks, 0) << "no timer fired during the store";
        if (cancel) {
            EXPECT_TRUE(clicked) << "the progress box never showed";
            EXPECT_EQ(DialogSeam::messages(),
                      (QStringList{question(w), w.findChild<QLabel*>("lblStoreStopped")->text()}));
            EXPECT_TRUE(Reader::cheques().isEmpty());
            EXPECT_EQ(w.model->rowCount(), 2000);
        } else {
            EXPECT_EQ(DialogSeam::messages(), (QStringList{question(w), w.lbl[5]->text()}));
            EXPECT_EQ(Reader::cheques().size(), 2000);
        }
    }
    storeProgressAfterMs = 400;
}

// A manual grid of count valid rows, numbered from first.
Batch::Rows manualRows(int count, int first)
{
    Batch::Rows rows;
    for (int i = 0; i < count; ++i)
        rows << Batch::Row{"", "01-03-2024", "ZED", "31-08-2024", "HSB-001", Batch::chequeNo(first + i), "", "10.00", ""};
    return rows;
}

// Every store, in the run's window and in the other batch window, pressed
// between two leaves of a run: refused as Start Print is during a run, with
// nothing stored; the run goes on and each leaf it prints is in the register.
TEST_P(StoreWindows, AStorePressedDuringARunIsRefusedAndEveryLeafIsRecorded)
{
    frmBPrint& w = batch();
    generate(w, "300", "3");
    start(w);
    w.Timer1_Timer();
    ASSERT_EQ(jobs().size(), 1);
    frmManual::openWindow();
    frmManual* m = Forms::existing<frmManual>();
    ASSERT_TRUE(m);
    m->setRows(manualRows(1, 70));
    const struct {
        QPushButton* button;
        QString refusal;
    } stores[] = {{w.Command6, w.lblRunning->text()},
                  {w.Command10, w.lblRunning->text()},
                  {m->Command6, m->messages.running->text()}};
    for (const auto& store : stores) {
        SCOPED_TRACE(store.button->text().toStdString());
        press(store.button);
        EXPECT_EQ(DialogSeam::messages(), QStringList{store.refusal});
        EXPECT_EQ(Reader::cheques().size(), 1);
    }
    EXPECT_EQ(w.model->rowCount(), 3);
    EXPECT_EQ(m->rows().size(), 1);

    DialogSeam::clear();
    for (int tick = 0; tick < 3; ++tick)
        w.Timer1_Timer();
    EXPECT_FALSE(w.running());
    EXPECT_EQ(DialogSeam::messages(), QStringList{w.findChild<QLabel*>("lblEnded")->text().arg(3).arg(3).arg(3)});
    QList<int> numbers;
    for (const auto& row : Reader::cheques())
        numbers << row.cno;
    EXPECT_EQ(numbers, (QList<int>{50, 51, 52}));
    EXPECT_EQ(jobs().size(), 3);

    // With the run over, the stores store again.
    press(m->Command6);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{m->lblAddQuestion->text(), m->lblCopied->text()}));
    EXPECT_EQ(Reader::cheques().size(), 4);
}

// Whatever starts a run while a store writes (no click can: the store's box
// is modal), the run's ticks print nothing until the store has ended, so no
// leaf goes into the store's transaction to be lost with its rollback.
TEST_P(StoreWindows, ARunsTicksWaitWhileAStoreWritesThenRecordEveryLeaf)
{
    storeProgressAfterMs = 0;
    const auto restore = qScopeGuard([] { storeProgressAfterMs = 400; });
    frmBPrint& w = batch();
    generate(w, "200", "2");
    frmManual::openWindow();
    frmManual* m = Forms::existing<frmManual>();
    ASSERT_TRUE(m);
    m->setRows(manualRows(2000, 100));

    // The run's question, asked from the timer inside the store's
    // transaction, is what no user can bring about there.
    const TestSupport::BoxesInsideWritesAllowed impossible;
    bool started = false;
    bool cancelled = false;
    int ticksInStore = 0;
    int printedInStore = -1;
    QObject::connect(w.Timer1, &QTimer::timeout, &w, [&] {
        if (started && !cancelled)
            ++ticksInStore;
    });
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QProgressDialog* box = m->findChild<QProgressDialog*>();
        if (cancelled || !box || !box->isVisible())
            return;
        if (!started) {
            started = true;
            DialogSeam::queueButton(QMessageBox::Yes);
            w.Command1_Click();
            w.Timer1->setInterval(0);
        } else if (ticksInStore >= 3) {
            cancelled = true;
            printedInStore = int(jobs().size());
            QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
        }
    });
    driver.start(0);
    press(m->Command6);
    driver.stop();
    ASSERT_TRUE(started) << "the progress box never showed";
    ASSERT_TRUE(cancelled) << "the run's timer did not fire during the store";
    EXPECT_EQ(printedInStore, 0);
    ASSERT_FALSE(DialogSeam::messages().isEmpty());
    EXPECT_EQ(DialogSeam::messages().last(), m->findChild<QLabel*>("lblStoreStopped")->text());
    EXPECT_EQ(m->rows().size(), 2000);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.running(); }, 120000));
    QList<int> numbers;
    for (const auto& row : Reader::cheques())
        numbers << row.cno;
    EXPECT_EQ(numbers, (QList<int>{50, 51}));
    EXPECT_EQ(jobs().size(), 2);
}

// Another desk records one of the batch's numbers after the rows were made
// and before "Just Add To PDC": nothing is stored, the message names the
// taken numbers, and the starting-number box offers the first free start.
TEST_P(StoreWindows, JustAddToPdcRefusesABatchWhoseNumberAnotherDeskTook)
{
    frmBPrint& w = batch();
    generate(w, "1000", "3");
    const Batch::Rows before = w.model->rows();
    QString why;
    ASSERT_TRUE(TestSupport::otherDeskRecords(acc, 51, &why))
        << why.toStdString();
    press(w.Command6);
    // One number is told in the singular.
    EXPECT_EQ(DialogSeam::messages(),
              (QStringList{question(w),
                           "Nothing has been stored: the cheque number 000051 is already recorded for this account. "
                           "The starting number box now offers 000052, from which the numbers are free."}));
    EXPECT_EQ(w.txtCno->text(), "000052");
    EXPECT_EQ(w.model->rows(), before);
    EXPECT_EQ(Reader::cheques().size(), 1);  // the other desk's alone

    // Made again from the offered start, the batch is stored.
    generate(w, "1000", "3", QDate(2024, 8, 31), w.txtCno->text());
    press(w.Command6);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{question(w), w.lbl[5]->text()}));
    EXPECT_EQ(Reader::cheques().size(), 4);
}

// A pasted batch with two rows of one number: Just Add to PDC refuses it
// (one leaf, one number) and names the rows; Add to Received asks once,
// naming them (two drawers' cheques may carry one number): its default
// stores nothing, "Store Them Beside" stores both rows.
TEST_P(StoreWindows, APastedBatchWithTwoRowsOfOneNumberIsRefusedIssuedAndAskedReceived)
{
    frmBPrint& w = batch();
    QGuiApplication::clipboard()->setText("A\t31-08-2024\t000060\t\t100\nB\t30-09-2024\t000060\t\t250\n");
    w.Command9_Click();
    QGuiApplication::clipboard()->clear();
    ASSERT_EQ(w.model->rowCount(), 2);
    const QString refused = w.findChild<QLabel*>("lblBadNumbers")->text().arg(
        w.findChild<QLabel*>("lblPartShared")->text().arg("1, 2 (000060)"));
    press(w.Command6);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{question(w), refused}));
    EXPECT_EQ(w.model->rowCount(), 2);
    EXPECT_TRUE(Reader::cheques().isEmpty());

    press(w.Command10);  // the question below is not answered: its default
    const QString asked = "Rows of the list share a number: 1, 2 (000060). Store each as a received cheque of its "
                          "own, beside the others of its number? Cancel stores nothing.";
    EXPECT_EQ(DialogSeam::messages(), (QStringList{question(w), asked}));
    ASSERT_EQ(DialogSeam::taken().size(), 2);
    EXPECT_EQ(DialogSeam::taken()[1].buttons, (QStringList{"Store Them Beside", "Cancel"}));
    EXPECT_EQ(w.model->rowCount(), 2);
    EXPECT_TRUE(Reader::cheques().isEmpty());

    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    DialogSeam::queueButton(QMessageBox::Yes);
    QTest::mouseClick(w.Command10, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{question(w), asked, w.lbl[5]->text()}));
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT count(*) FROM tblChequeDet WHERE cno = 60 AND amtRec > 0").toInt(), 2);
    EXPECT_EQ(w.model->rowCount(), 0);
}

TEST_P(StoreWindows, StoringRefusesUnreadableRowsAFailingWriteAndAFaceWithoutAccount)
{
    frmBPrint& w = batch();
    const struct {
        int column;
        QString text;
        bool asked;       // the question comes before the refusal
        QString message;  // of the refusal
    } cases[] = {
        {Batch::ChequeDate, "abc", false, w.lbl[0]->text()},
        {Batch::Cno, "12a", true, w.lblUnreadable->text().arg(2)},
        {Batch::Payee, QString(300, 'x'), true, ""},
    };
    for (const auto& c : cases) {
        generate(w, "1000", "3");
        Batch::Row row = w.model->row(2);
        row[c.column] = c.text;
        w.model->setRow(2, row);
        const Batch::Rows before = w.model->rows();
        press(w.Command6);
        const QStringList shown = DialogSeam::messages();
        ASSERT_EQ(shown.size(), c.asked ? 2 : 1);
        if (!c.message.isEmpty())
            EXPECT_EQ(shown.last(), c.message);
        else
            EXPECT_TRUE(shown.last().startsWith("The cheques could not be stored")) << shown.last().toStdString();
        EXPECT_TRUE(Reader::cheques().isEmpty());
        EXPECT_EQ(w.model->rows(), before);
    }
    generate(w, "1000", "3");
    face->Label6->clear();
    press(w.Command6);
    EXPECT_EQ(DialogSeam::messages(), QStringList{w.lblNoAccount->text()});
    EXPECT_TRUE(Reader::cheques().isEmpty());
}

// Generate over a total of 0.00, a pasted row below 0, a manual row of 0:
// every store refuses before its question, naming the rows (a long list
// cut), and stores nothing; the rows stay for correcting.
TEST_P(StoreWindows, EveryStoreRefusesRowsOfAmountZeroOrBelowAndNamesThem)
{
    frmBPrint& w = batch();
    const QString refusal = w.findChild<QLabel*>("lblNotPositiveRows")->text();
    ASSERT_TRUE(refusal.contains("%1"));
    generate(w, "0.00", "12");
    ASSERT_EQ(w.model->rowCount(), 12);
    ASSERT_EQ(w.model->row(12).value(Batch::Amount), "0.00");
    for (QPushButton* b : {w.Command6, w.Command10}) {
        press(b);
        EXPECT_EQ(DialogSeam::messages(), QStringList{refusal.arg("1, 2, 3, 4, 5, 6, 7, 8, 9, 10 (+2)")})
            << b->text().toStdString();
        EXPECT_EQ(w.model->rowCount(), 12);
    }

    QGuiApplication::clipboard()->setText("A\t31-08-2024\t000060\t\t100\nB\t30-09-2024\t000061\t\t-5\n");
    DialogSeam::queueButton(QMessageBox::Discard);  // the rows generated
    w.Command9_Click();
    QGuiApplication::clipboard()->clear();
    ASSERT_EQ(w.model->rowCount(), 2);
    for (QPushButton* b : {w.Command6, w.Command10}) {
        press(b);
        EXPECT_EQ(DialogSeam::messages(), QStringList{refusal.arg("2")}) << b->text().toStdString();
    }

    frmManual::openWindow();
    frmManual* m = Forms::existing<frmManual>();
    ASSERT_TRUE(m);
    Batch::Rows rows;
    for (const char* amount : {"10.00", "0.00", "25.00"})
        rows << Batch::Row{"", "01-03-2024", "ACME", "31-08-2024", "HSB-001", "000070", "", amount, ""};
    rows[1][Batch::Cno] = "000071";
    rows[2][Batch::Cno] = "000072";
    m->setRows(rows);
    press(m->Command6);
    EXPECT_EQ(DialogSeam::messages(), QStringList{m->findChild<QLabel*>("lblNotPositiveRows")->text().arg("2")});
    EXPECT_EQ(m->rows().size(), 3);
    EXPECT_TRUE(Reader::cheques().isEmpty());
}

// A store refused once its progress box has begun: when the refusal is
// shown, the box is gone, so its own timer cannot put an empty box with
// "Cancel" over the message.
TEST_P(StoreWindows, NoProgressBoxOutlivesARefusedStore)
{
    storeProgressAfterMs = 0;
    frmBPrint& w = batch();
    generate(w, "1000", "3");
    Batch::Row row = w.model->row(3);
    row[Batch::Payee] = QString(300, 'x');  // refused by the database as the rows are written
    w.model->setRow(3, row);
    const auto boxes = [] {
        int n = 0;
        for (QWidget* widget : QApplication::allWidgets())
            n += qobject_cast<QProgressDialog*>(widget) != nullptr;
        return n;
    };
    QStringList boxesAtMessage;
    DialogSeam::clear();
    DialogSeam::onMessage([&](const QString& text) {
        if (text == question(w))
            return;  // the question, before the store
        // Whatever timer is due runs now, as it would under the message.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        boxesAtMessage << QString::number(boxes());
    });
    DialogSeam::queueButton(QMessageBox::Yes);
    QTest::mouseClick(w.Command6, Qt::LeftButton);
    storeProgressAfterMs = 400;
    const QStringList shown = DialogSeam::messages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].startsWith("The cheques could not be stored")) << shown[1].toStdString();
    EXPECT_EQ(boxesAtMessage, QStringList{"0"});
    EXPECT_TRUE(Reader::cheques().isEmpty());
}

TEST_P(StoreWindows, BatchModeMakesOneRowPerMemberOfTheCompanysBatch)
{
    for (const char* p : {"Zed", "Amy", "O'Brien"})
        BatchStore::add(Db::main(), 1, "rent", p);
    BatchStore::add(Db::main(), 2, "RENT", "Other");
    frmBPrint& w = batch();
    QTest::mouseClick(w.optBatch, Qt::LeftButton);
    EXPECT_TRUE(w.txtNo->isHidden());
    EXPECT_TRUE(w.Label5->isHidden());
    EXPECT_EQ(w.cmbBatch->count(), 1);
    EXPECT_EQ(w.cmbBatch->itemText(0), "RENT");

    w.cmbBatch->setEditText("rent");
    w.txtAmt->setText("1000");
    w.txtNo->setText("7");  // hidden, and not counted
    w.txtInt->setText("1");
    w.txtCno->setText("000200");
    w.dt->setDate(QDate(2024, 1, 31));
    QTest::mouseClick(w.Command3, Qt::LeftButton);
    EXPECT_EQ(columnOf(w.model->rows(), Batch::Payee), (QStringList{"Zed", "Amy", "O'Brien"}));
    EXPECT_EQ(columnOf(w.model->rows(), Batch::Cno), (QStringList{"000200", "000201", "000202"}));
    EXPECT_EQ(columnOf(w.model->rows(), Batch::Amount), (QStringList{"333.33", "333.33", "333.34"}));
    EXPECT_EQ(columnOf(w.model->rows(), Batch::ChequeDate),
              (QStringList{"31-01-2024", "29-02-2024", "31-03-2024"}));

    w.cmbBatch->setEditText("unknown");
    DialogSeam::queueButton(QMessageBox::Discard);  // the rows generated
    QTest::mouseClick(w.Command3, Qt::LeftButton);
    EXPECT_EQ(w.model->rowCount(), 0);

    QTest::mouseClick(w.OptCompany, Qt::LeftButton);
    EXPECT_FALSE(w.txtNo->isHidden());
    EXPECT_EQ(w.cmbBatch->count(), face->Combo1->count());
}

TEST_P(StoreWindows, AMemberReadThatFailsEndsTheFillWithAMessage)
{
    frmBPrint& w = batch();
    QTest::mouseClick(w.optBatch, Qt::LeftButton);
    w.txtAmt->setText("1000");
    ASSERT_TRUE(Db::exec(Db::main(), "DROP TABLE tblbatchmain"));
    w.cmbBatch->setEditText("RENT");
    DialogSeam::clear();
    QTest::mouseClick(w.Command3, Qt::LeftButton);
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages()[0].startsWith("The members of the batch could not be read: "))
        << DialogSeam::messages()[0].toStdString();
    EXPECT_EQ(w.model->rowCount(), 0);
}

TEST_P(StoreWindows, ATextTooLongIsNamedAsTheWindowCaptionsItsField)
{
    // Every column written here holds at most 255 characters, a bill line's
    // number and date 50.
    const QString tooLong(256, QLatin1Char('X')), tooLongLine(51, QLatin1Char('B'));
    const int cheque = Db::insert(Db::main(), "tblChequeDet",
                                  {{"AccAutokey", acc}, {"compAutokey", gCompKey}, {"party", "ALPHA"},
                                   {"cdate", QDate(2024, 3, 15)}, {"amt", 10.0}, {"cno", 7}, {"status", "Printed"}});
    ASSERT_GT(cheque, 0);
    Openers::registerAll();
    face->refreshMenuItems();
    const auto billCell = [](QTableWidget* fg, int column, const QString& text) {
        fg->setItem(0, column, new QTableWidgetItem(text));
    };
    // A voucher window opened for the cheque: a box too long, or a bill line
    // (with an amount, which a receipt needs to keep a line) too long.
    using Open = std::function<VoucherWindow*(int)>;
    const Open pv = [](int key) -> VoucherWindow* { return frmPV::openFor(key); };
    const Open rv = [](int key) -> VoucherWindow* { return frmRV::openFor(key); };
    // Each case in a fresh window: one still holding the refused text of the
    // case before would first ask whether to save it.
    const auto fresh = [] {
        Forms::unload<frmPV>();
        Forms::unload<frmRV>();
        Forms::unload<frmPVCh>();
    };
    const auto voucher = [&](const Open& open, QLineEdit* VoucherWindow::*box, int lineColumn) {
        fresh();
        VoucherWindow* w = open(cheque);
        ASSERT_TRUE(w);
        if (box) {
            (w->*box)->setText(tooLong);
        } else {
            billCell(w->FG, lineColumn, tooLongLine);
            billCell(w->FG, 4, "5");
        }
        QTest::mouseClick(w->cmd, Qt::LeftButton);
    };
    const auto withVoucher = [&](bool payee, int lineColumn) {
        fresh();
        frmPVCh* w = frmPVCh::openWindow({{"lbldec", "100"}});
        ASSERT_TRUE(w);
        w->lblBank->setEditText("HSB-001");
        w->txtPay->setEditText(payee ? tooLong : QStringLiteral("ALPHA"));
        billCell(w->FG, 4, "10");
        if (!payee)
            billCell(w->FG, lineColumn, tooLongLine);
        w->grid->getTot();
        QTest::mouseClick(w->cmd, Qt::LeftButton);
    };
    const auto batchStore = [&](QPushButton* (*button)(frmBPrint&), int column) {
        frmBPrint& w = batch();
        generate(w, "100", "1");
        Batch::Row row = w.model->row(1);
        row[column] = tooLong;
        w.model->setRow(1, row);
        press(button(w));
    };

    const struct {
        const char* what;
        std::function<void()> act;  // a field too long, then Save (or the store)
        const char* caption;        // as the window shows it
        const char* table;          // where nothing lands
    } cases[] = {
        {"payment voucher, payee", [&] { voucher(pv, &VoucherWindow::txtPay, 0); }, "Paid To", "tblPV"},
        {"payment voucher, bill number", [&] { voucher(pv, nullptr, 1); }, "Bill No", "tblPV"},
        {"receipt voucher, payer", [&] { voucher(rv, &VoucherWindow::txtPay, 0); }, "Received From", "tblRV"},
        {"receipt voucher, purpose", [&] { voucher(rv, &VoucherWindow::txtBeing, 0); }, "Being For", "tblRV"},
        {"receipt voucher, bill date", [&] { voucher(rv, nullptr, 2); }, "Date", "tblRV"},
        {"cheque with voucher, payee", [&] { withVoucher(true, 0); }, "Paid To", "tblChequeDet"},
        {"cheque with voucher, bill number", [&] { withVoucher(false, 1); }, "Bill No", "tblChequeDet"},
        {"batch, just add to PDC", [&] { batchStore([](frmBPrint& w) { return w.Command6; }, Batch::Payee); },
         "Pay Against", "tblChequeDet"},
        {"batch, add to received", [&] { batchStore([](frmBPrint& w) { return w.Command10; }, Batch::Ref); },
         "Ref", "tblChequeDet"},
        {"manual batch, just add to PDC",
         [&] {
             frmManual::openWindow();
             frmManual* w = Forms::existing<frmManual>();
             ASSERT_TRUE(w);
             Batch::Row row = Batch::emptyRow();
             BatchStore::Manual::rowEntered(row, 1, EntryFixture::kToday, "HSB-001");
             row[Batch::Payee] = tooLong;
             row[Batch::ChequeDate] = "31-08-2024";
             row[Batch::Cno] = "000050";
             row[Batch::Amount] = "100.00";
             w->setRows({row});
             press(w->Command6);
         },
         "Pay Against", "tblChequeDet"},
        {"saved batch, its name",
         [&] {
             face->cbatch->trigger();
             frmBatch* w = Forms::existing<frmBatch>();
             ASSERT_TRUE(w);
             w->cmbBatch->setEditText(tooLong);
             w->cmbComp->setEditText("Acme");
             QTest::mouseClick(w->Command1, Qt::LeftButton);
         },
         "Batch Name", "tblbatchmain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString counted = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(c.table));
        const int before = Db::scalar(Db::main(), counted).toInt();
        DialogSeam::clear();
        c.act();
        const QString said = DialogSeam::messages().join(QLatin1Char('|'));
        EXPECT_TRUE(said.contains(QStringLiteral("The text for \"%1\" is too long").arg(c.caption)))
            << said.toStdString();
        EXPECT_EQ(Db::scalar(Db::main(), counted).toInt(), before);
    }
}

// Another program holds the embedded database's write lock past the wait:
// a store or a change says so naming the button that was pressed, with the
// engine's text under the details, and stores nothing.
TEST_P(StoreWindows, AWriteRefusedByAnotherProgramsLockNamesTheButtonPressed)
{
    if (GetParam() != TestSupport::Engine::SQLite)
        GTEST_SKIP() << "the embedded database's write lock";
    const struct {
        const char* what;
        std::function<void()> press;
        const char* told;  // the last message, whole
    } cases[] = {
        {"the batch window's Just Add To PDC",
         [&] {
             frmBPrint& w = batch();
             generate(w, "1000", "2");
             press(w.Command6);
         },
         "The cheques could not be stored, none of them has been added: Another program is using the database; press "
         "Just Add To PDC again in a moment."},
        {"the saved batches' Add",
         [&] {
             face->cbatch->trigger();
             frmBatch* w = Forms::existing<frmBatch>();
             ASSERT_TRUE(w);
             w->cmbBatch->setEditText("RENT");
             w->cmbComp->setEditText("Acme");
             DialogSeam::clear();
             QTest::mouseClick(w->Command1, Qt::LeftButton);
         },
         "The batches could not be read or changed: Another program is using the database; press Add again in a "
         "moment."},
    };
    Openers::registerAll();
    face->refreshMenuItems();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Db::main().databaseName().toUtf8().constData(), &other), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closed(other, sqlite3_close);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        c.press();
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        const QList<DialogSeam::Shown> told = DialogSeam::taken();
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.last().text, c.told);
        EXPECT_TRUE(told.last().detail.contains("locked")) << told.last().detail.toStdString();
    }
    EXPECT_TRUE(Reader::cheques().isEmpty());
    EXPECT_TRUE(members(1, "RENT").isEmpty());
}

// Add to Received cut off after the server stored the rows: edited, the
// batch is told what the register holds; pressed again, it asks before
// storing a row twice, and Cancel stores nothing. The same rows sent again
// in another order (a sheet imported again) are found stored.
TEST_P(StoreWindows, AReceivedBatchCutOffIsStoredOnceWhateverIsPressedAfter)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    frmBPrint& w = batch();
    const auto received = [](int from) {
        return QStringList{
            Db::scalar(Db::main(), "SELECT count(*) FROM tblChequeDet WHERE status = 'Received' AND cno BETWEEN ? AND ?",
                       {from, from + 1})
                .toString(),
            Db::scalar(Db::main(),
                       "SELECT sum(amtRec) FROM tblChequeDet WHERE status = 'Received' AND cno BETWEEN ? AND ?",
                       {from, from + 1})
                .toString()};
    };
    const auto cutOff = [&] {
        TestSupport::answerLost(*relay, [&] { press(w.Command10); });
        ASSERT_EQ(DialogSeam::messages().size(), 2);
        EXPECT_EQ(Db::splitDetail(DialogSeam::messages()[1]).text, Db::unknownText("Add to Received"));
    };
    generate(w, "20", "2", QDate(2024, 8, 31), "000050");
    cutOff();
    Batch::Row row = w.model->row(1);
    row[Batch::Amount] = "11.00";
    w.model->setRow(1, row);
    press(w.Command10);
    EXPECT_EQ(DialogSeam::messages(),
              (QStringList{question(w), "The batch of 2 cheques numbered 000050 to 000051 was stored before the "
                                             "connection was lost; your changes are not saved."}));
    press(w.Command10);  // the question below is not answered: Cancel
    EXPECT_EQ(DialogSeam::messages(),
              (QStringList{question(w), "The cheques 000050, 000051 were stored before the connection to the "
                                             "database server was lost. Store them again, so that the register "
                                             "holds them twice?"}));
    EXPECT_EQ(received(50), (QStringList{"2", "20"}));
    // The rows left in the list were stored before: Clear Data says so.
    const auto cleared = [&] {
        DialogSeam::clear();
        w.Command2_Click();  // not answered: Cancel keeps the rows
        EXPECT_EQ(w.model->rowCount(), 2);
        return DialogSeam::messages();
    };
    const QString mayBeStored = "The list holds 2 cheques that are not printed; they may have been stored in the "
                                "register already. Discard them and clear the list?";
    EXPECT_EQ(cleared(), QStringList{mayBeStored});

    generate(w, "20", "2", QDate(2024, 8, 31), "000060");
    cutOff();
    EXPECT_EQ(cleared(), QStringList{mayBeStored});
    Batch::Rows rows = w.model->rows();
    std::reverse(rows.begin(), rows.end());
    w.model->setRows(std::move(rows));
    press(w.Command10);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{question(w), w.lbl[5]->text()}));
    EXPECT_EQ(received(60), (QStringList{"2", "20"}));
    EXPECT_EQ(w.model->rowCount(), 0);
    // Rows made after the store was told are neither printed nor stored.
    generate(w, "20", "2", QDate(2024, 8, 31), "000070");
    EXPECT_EQ(cleared(), QStringList{"The list holds 2 cheques that are neither printed nor stored in the register. "
                                     "Discard them and clear the list?"});
}

// Just Add to PDC cut off after its commit, a row corrected and pressed
// again: told once that the batch was stored and nothing of the
// correction; the next press is new work, met by the register's numbers
// (the next free ones offered), and made again from there it is stored
// beside: never "not saved" for good, never a row twice without a word.
TEST_P(StoreWindows, AnIssuedBatchCorrectedAfterALostStoreIsToldOnceThenMeetsItsNumbers)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    frmBPrint& w = batch();
    generate(w, "20", "2", QDate(2024, 8, 31), "000070");
    TestSupport::answerLost(*relay, [&] { press(w.Command6); });
    ASSERT_EQ(DialogSeam::messages().size(), 2);
    EXPECT_EQ(Db::splitDetail(DialogSeam::messages()[1]).text, Db::unknownText("Just Add To PDC"));
    Batch::Row row = w.model->row(1);
    row[Batch::Amount] = "11.00";
    w.model->setRow(1, row);
    press(w.Command6);
    EXPECT_EQ(DialogSeam::messages(),
              (QStringList{question(w), "The batch of 2 cheques numbered 000070 to 000071 was stored before the "
                                             "connection was lost; your changes are not saved."}));
    press(w.Command6);
    EXPECT_EQ(DialogSeam::messages(),
              (QStringList{question(w),
                           "Nothing has been stored: the cheque numbers 000070, 000071 are already recorded for this "
                           "account. The starting number box now offers 000072, from which the numbers are free."}));
    EXPECT_EQ(Reader::cheques().size(), 2) << "the first store, once";
    generate(w, "20", "2", QDate(2024, 8, 31), w.txtCno->text());
    press(w.Command6);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{question(w), w.lbl[5]->text()}));
    EXPECT_EQ(Reader::cheques().size(), 4);
}

// Add to Received of rows whose numbers the register holds as received,
// stored with no key (an older version, another path) and in another of
// the company's accounts: one question names the register's cheques (a
// row of a number not held is not named); its default stores nothing;
// "Store Them Beside" stores every row, another drawer's cheque beside the
// register's. Two like rows without a number stay two rows.
TEST_P(StoreWindows, AReceivedBatchMeetingTheRegistersNumbersAsksOnceAndItsDefaultStoresNothing)
{
    const int second = account("XYZ-002");
    const QDate day(2024, 8, 1);
    // Other drawers' cheques for the rows' amount: each could be the row's.
    for (const auto& [key, number, drawer] :
         {std::tuple{acc, 8001, "ZENITH POWER"}, std::tuple{second, 8002, "ORION LTD"}})
        ASSERT_GT(Db::insert(Db::main(), "tblChequeDet",
                             {{"AccAutokey", key}, {"compAutokey", 1}, {"party", drawer}, {"odate", day},
                              {"cdate", day}, {"amt", 0.0}, {"amtRec", 10.0}, {"cno", number},
                              {"userAutokey", 1}, {"status", "Received"}}),
                  0);
    const auto received = [](const QString& where) {
        return Db::scalar(Db::main(), "SELECT count(*) FROM tblChequeDet WHERE amtRec > 0 AND " + where).toInt();
    };
    frmBPrint& w = batch();
    generate(w, "30", "3", QDate(2024, 8, 31), "008001");
    press(w.Command10);
    ASSERT_EQ(DialogSeam::messages().size(), 2);
    EXPECT_EQ(DialogSeam::messages()[1],
              "The register holds received cheques of these numbers already: The received cheque 008001 from "
              "ZENITH POWER for 10.00 dated 01-08-2024 in HSB-001; The received cheque 008002 from ORION LTD for "
              "10.00 dated 01-08-2024 in XYZ-002. Store the rows beside them as other cheques? Cancel stores "
              "nothing.");
    EXPECT_EQ(DialogSeam::taken()[1].buttons, (QStringList{"Store Them Beside", "Cancel"}));
    EXPECT_EQ(received("cno BETWEEN 8001 AND 8003"), 2);
    EXPECT_EQ(w.model->rowCount(), 3);

    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    DialogSeam::queueButton(QMessageBox::Yes);
    QTest::mouseClick(w.Command10, Qt::LeftButton);
    EXPECT_EQ(received("cno BETWEEN 8001 AND 8003"), 5);
    EXPECT_EQ(received("cno = 8001 AND party = 'ACME'"), 1);
    EXPECT_EQ(w.model->rowCount(), 0);
    // Each row sent the key a Receive of its account and number sends.
    QString why;
    EXPECT_EQ(Db::askWriteKey(Db::main(), NumberedCheque::receivedKey(1, acc, 8003), &why), Db::KeyAnswer::Stored)
        << why.toStdString();

    // Two rows alike without a number: the batch's own rows witness nothing.
    generate(w, "20", "2", QDate(2024, 9, 30), "000001");
    Batch::Rows rows = w.model->rows();
    for (Batch::Row& r : rows) {
        r[Batch::Cno] = "000000";
        r[Batch::ChequeDate] = "30-09-2024";
    }
    w.model->setRows(std::move(rows));
    press(w.Command10);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{question(w), w.lbl[5]->text()}));
    EXPECT_EQ(received("cno = 0 AND party = 'ACME'"), 2);
}

// Add to Received cut off after the server stored the rows, then the
// program started again without its kept file: the same rows in a new
// window are asked, the register's cheques named, and the question's
// default stores nothing.
TEST_P(StoreWindows, AReceivedBatchAfterARestartWithoutTheKeptFileIsAsked)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    const auto received = [] {
        return Db::scalar(Db::main(), "SELECT count(*) FROM tblChequeDet WHERE amtRec > 0 AND cno IN (8001, 8002)")
            .toInt();
    };
    {
        frmBPrint& w = batch();
        generate(w, "20", "2", QDate(2024, 8, 31), "008001");
        TestSupport::answerLost(*relay, [&] { press(w.Command10); });
        ASSERT_EQ(DialogSeam::messages().size(), 2);
        EXPECT_EQ(Db::splitDetail(DialogSeam::messages()[1]).text, Db::unknownText("Add to Received"));
        ASSERT_EQ(received(), 2) << "the server made the commit";
    }
    Forms::unload<frmBPrint>();
    Db::forgetKept();
    frmBPrint& w = batch();
    generate(w, "20", "2", QDate(2024, 8, 31), "008001");
    press(w.Command10);
    ASSERT_EQ(DialogSeam::messages().size(), 2);
    EXPECT_TRUE(DialogSeam::messages()[1].startsWith("The register holds received cheques of these numbers already: "
                                                     "The received cheque 008001 from ACME for 10.00 dated "
                                                     "31-08-2024 in HSB-001; The received cheque 008002 from ACME"))
        << DialogSeam::messages()[1].toStdString();
    EXPECT_EQ(received(), 2);
    EXPECT_EQ(w.model->rowCount(), 2);
}

// An Add whose answer was lost (the server stored the member) and a Remove
// of that member are two works: Remove, pressed twice, removes it.
TEST_P(StoreWindows, AMemberWhoseAddLostItsAnswerIsRemovedByRemove)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    ASSERT_EQ(BatchStore::add(Db::main(), 1, "TEAM", "BRAVO"), BatchStore::Added::Added);
    Openers::registerAll();
    face->refreshMenuItems();
    face->cbatch->trigger();
    frmBatch* w = Forms::existing<frmBatch>();
    ASSERT_TRUE(w);
    w->cmbBatch->setEditText("TEAM");
    w->cmbComp->setEditText("ALPHA");
    DialogSeam::clear();
    TestSupport::answerLost(*relay, [&] { QTest::mouseClick(w->Command1, Qt::LeftButton); });
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_EQ(Db::splitDetail(DialogSeam::messages()[0]).text, Db::unknownText(w->Command1->text()));
    ASSERT_EQ(members(1, "TEAM"), (QStringList{"BRAVO", "ALPHA"})) << "the server stored it";

    // The connection the cut dropped opened again, the batch chosen again
    // from its list lists the member.
    ASSERT_TRUE(TestSupport::connectThrough(*relay));
    DialogSeam::clear();
    const int team = w->cmbBatch->findText("TEAM");
    ASSERT_GE(team, 0);
    w->cmbBatch->showPopup();
    QAbstractItemView* v = w->cmbBatch->view();
    QTest::qWait(QApplication::doubleClickInterval() + 50);  // the list ignores a click right after opening
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(team, 0)).center());
    ASSERT_EQ(listed(*w), (QStringList{"ALPHA", "BRAVO"})) << DialogSeam::messages().join(" | ").toStdString();
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        DialogSeam::clear();
        const QList<QListWidgetItem*> alpha = w->lstComp->findItems("ALPHA", Qt::MatchExactly);
        if (!alpha.isEmpty())
            w->lstComp->setCurrentItem(alpha.first());
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        for (const QString& m : DialogSeam::messages())
            EXPECT_FALSE(m.contains("stored before")) << m.toStdString();
        EXPECT_EQ(members(1, "TEAM"), QStringList{"BRAVO"});
        EXPECT_EQ(listed(*w), QStringList{"BRAVO"});
    }
}

QUILLET_ENGINES(StoreWindows);

// Runs alone (see tests/CMakeLists.txt): it stops the shared server.
class ServerRestartStoreWindows : public StoreWindows {};

// Every process of the server stopped (kill -STOP): Just Add To PDC shows
// the busy pointer within about a second of its question and ends past its
// bound with the message for a server out of reach; once the server runs
// again, the next store keeps the rows.
TEST_P(ServerRestartStoreWindows, AStoreOnAStoppedServerShowsTheBusyPointerAndTheNextOneStores)
{
    QUILLET_NEEDS_PG_CONTROL();
    frmBPrint& w = batch();
    generate(w, "1000", "3");
    const int postmaster = TestSupport::serverPostmaster();
    if (postmaster == 0)
        GTEST_SKIP() << "the test server's processes cannot be signalled";
    {
        TestSupport::ServerPaused paused(postmaster);
        ASSERT_TRUE(paused.stop());
        TestSupport::WaitSeen seen;
        press(w.Command6);
        const qint64 waited = seen.elapsedMs();
        EXPECT_LT(waited, 45000) << "the bound is about 35 s";
        const QStringList shown = DialogSeam::messages();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.first(), question(w));
        EXPECT_TRUE(shown.join('|').contains(Db::unreachableText())) << shown.join('|').toStdString();
        TestSupport::expectWaitShown(seen, waited);
    }
    // The next action comes through the event loop: the work that met the
    // stopped server has ended.
    QCoreApplication::processEvents();
    press(w.Command6);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{question(w), w.lbl[5]->text()}));
    EXPECT_EQ(Reader::cheques().size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerRestartStoreWindows, ::testing::Values(TestSupport::Engine::PostgreSQL),
                         [](const auto& info) { return std::string(TestSupport::engineName(info.param)); });

}  // namespace
