// The batch window driven as a user does: its openers, the boxes' rules,
// Generate, the payee kept across activations, the row editor, Delete with
// renumbering and the paste.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGroupBox>
#include <QRadioButton>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableView>
#include <functional>
#include <tuple>
#include <vector>

#include "BatchFixture.h"
#include "app/Openers.h"
#include "batch/frmAmount.h"
#include "kit/ShellLink.h"

using namespace BatchFixture;

namespace {

class BatchWindow : public BatchTest {
protected:
    void TearDown() override
    {
        Forms::unload<frmAmount>();
        Openers::clear();
        BatchTest::TearDown();
    }
    // Types text into a box that has the focus, then leaves it.
    static void typeAndLeave(QWidget* box, const QString& text, QWidget* next)
    {
        box->setFocus(Qt::OtherFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(box))
            e->selectAll();
        QTest::keyClicks(box, text);
        next->setFocus(Qt::OtherFocusReason);
    }
    // The editor is not the active window offscreen: its box is told it lost the focus.
    static void leave(QWidget* box)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }
    static void clickRow(frmBPrint& w, int r)
    {
        const QRect cell = w.FG->visualRect(w.model->index(r - 1, 2));
        QTest::mouseClick(w.FG->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

TEST_P(BatchWindow, TheMenuItemsAndTheIconOpenTheOneWindow)
{
    Openers::registerAll();
    face->refreshMenuItems();
    EXPECT_TRUE(face->bprint->isEnabled());
    EXPECT_TRUE(face->impExcel->isEnabled());
    face->impExcel_Click();
    frmBPrint* w = Forms::existing<frmBPrint>();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWidget(), face.get());
    EXPECT_EQ(w->windowTitle(), "Batch Printing");
    // "Import From Excel" shows the import frame and its two buttons.
    EXPECT_TRUE(w->Frame2->isVisible());
    EXPECT_TRUE(w->Command8->isVisible());
    EXPECT_TRUE(w->Command7->isVisible());
    EXPECT_TRUE(w->optBatch->isVisible());
    face->bprint_Click();
    EXPECT_EQ(Forms::existing<frmBPrint>(), w);
    EXPECT_NE(w->parentWidget(), face.get());  // the icon bar's
    EXPECT_FALSE(w->Frame2->isVisible());
    EXPECT_FALSE(w->Command8->isVisible());
    EXPECT_FALSE(w->Command7->isVisible());
    EXPECT_EQ(w->model->headerData(7, Qt::Horizontal).toString(), "Amount");
    EXPECT_EQ(w->Command3->text(), "Generate");
    EXPECT_EQ(w->txtNo->text(), "4");
    EXPECT_EQ(w->txtInt->text(), "3");
    EXPECT_EQ(w->txtCno->text(), "000001");
    EXPECT_EQ(w->dt->date(), QDate::currentDate());
}

TEST_P(BatchWindow, TheBoxesKeepTheirRules)
{
    frmBPrint& w = batch();
    const struct {
        const char* count;
        const char* shown;
        const char* interval;
    } cases[] = {{"2", "2", "6"}, {"3", "3", "4"}, {"4", "4", "3"}, {"6", "6", "2"},
                 {"12", "12", "1"}, {"5", "5", "1"}, {"x", "1", "1"}};
    for (const auto& c : cases) {
        typeAndLeave(w.txtNo, c.count, w.txtRef);
        EXPECT_EQ(w.txtNo->text(), c.shown) << c.count;
        EXPECT_EQ(w.txtInt->text(), c.interval) << c.count;
    }

    w.txtInt->setFocus();
    w.txtInt->selectAll();
    QTest::keyClick(w.txtInt, Qt::Key_Backspace);
    EXPECT_EQ(w.txtInt->text(), "1");

    w.txtCno->setText("000050");
    w.txtCno->setFocus();
    w.txtCno->end(false);
    QTest::keyClicks(w.txtCno, "a");
    EXPECT_EQ(w.txtCno->text(), "000001");

    typeAndLeave(w.txtAmt, "1234.5", w.txtRef);
    EXPECT_EQ(w.txtAmt->text(), "1234.50");
    typeAndLeave(w.txtAmt, "abc", w.txtRef);
    EXPECT_EQ(w.txtAmt->text(), "0.00");

    w.cmbMode->setCurrentIndex(w.cmbMode->findText("Quarterly"));
    emit w.cmbMode->activated(w.cmbMode->currentIndex());
    EXPECT_EQ(w.txtNo->text(), "4");
    EXPECT_EQ(w.txtInt->text(), "3");
    EXPECT_TRUE(w.Option2->isChecked());
    w.cmbMode->setCurrentIndex(w.cmbMode->findText("Custom"));
    emit w.cmbMode->activated(w.cmbMode->currentIndex());
    EXPECT_EQ(w.txtNo->text(), "4");
    w.cmbMode->setEditText("Half Yearly");  // typed
    EXPECT_EQ(w.txtNo->text(), "2");
    EXPECT_EQ(w.txtInt->text(), "6");
}

TEST_P(BatchWindow, AClickInTheDateSelectsTheSectionThatTypingReplaces)
{
    frmBPrint& w = batch();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, kWindowWaitMs));
    w.dt->setDate(QDate(2024, 3, 14));
    TestSupport::clickInsideSection(w.dt, 1);
    QTest::keyClicks(QApplication::focusWidget(), "05");
    TestSupport::clickInsideSection(w.dt, 0);
    QTest::keyClicks(QApplication::focusWidget(), "31");
    EXPECT_EQ(w.dt->date(), QDate(2024, 5, 31));
    w.cmbBatch->setEditText("ACME");
    w.txtAmt->setText("200");
    w.txtNo->setText("2");
    w.txtInt->setText("1");
    w.Command3_Click();
    EXPECT_EQ(column(w, Batch::ChequeDate), (QStringList{"31-05-2024", "30-06-2024"}));
}

TEST_P(BatchWindow, GenerateWarnsOfAZeroTotalAndGoesOn)
{
    frmBPrint& w = batch();
    generate(w, "0.00", "3");
    EXPECT_EQ(DialogSeam::messages(), QStringList{"The amount is 0.00."});
    EXPECT_EQ(column(w, Batch::Amount), QStringList(3, "0.00"));
    EXPECT_EQ(column(w, Batch::Bank), QStringList(3, "HSB-001"));

    gDecimals = "1000";
    generate(w, "1000", "3");
    EXPECT_EQ(column(w, Batch::Amount), (QStringList{"333.333", "333.333", "333.334"}));
}

// Generate says so before the grid fills whenever a row would be of 0 at the
// account's decimals: a total of 0 there, or one too small for the count
// (the shares round to 0, or leave the last row nothing); then it goes on.
TEST_P(BatchWindow, GenerateSaysSoBeforeTheGridFillsWhenARowWouldBeOfNothing)
{
    frmBPrint& w = batch();
    const QString share = w.findChild<QLabel*>("lblZeroShare")->text();
    const struct {
        const char* divisor;
        const char* total;
        const char* count;
        QString said;  // empty: nothing
        const char* last;
    } cases[] = {
        {"100", "100", "20000", share.arg("100.00").arg(20000).arg(19999).arg("0.00"), "100.00"},
        {"100", "0.10", "11", share.arg("0.10").arg(11).arg(1).arg("0.00"), "0.00"},
        {"1000", "1", "1001", share.arg("1.000").arg(1001).arg(1).arg("0.000"), "0.000"},
        {"1000", "0.000", "3", "The amount is 0.000.", "0.000"},
        {"100", "0.001", "2", "The amount is 0.00.", "0.00"},
        {"100", "100", "3", "", "33.34"},
        {"1000", "0.003", "3", "", "0.001"},
    };
    int rowsAtMessage = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.total) + " / " + c.count);
        gDecimals = c.divisor;
        generate(w, "5", "1");  // rows the next Generate must first clear
        w.txtAmt->setText(c.total);
        w.txtNo->setText(c.count);
        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::Discard);  // the row generated above
        rowsAtMessage = -1;
        DialogSeam::onMessage([&](const QString&) { rowsAtMessage = w.model->rowCount(); });
        QTest::mouseClick(w.Command3, Qt::LeftButton);
        const QStringList asked = DialogSeam::messages();
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.mid(1), c.said.isEmpty() ? QStringList() : QStringList{c.said});
        if (!c.said.isEmpty())
            EXPECT_EQ(rowsAtMessage, 0);
        ASSERT_EQ(w.model->rowCount(), QString(c.count).toInt());
        EXPECT_EQ(w.model->row(w.model->rowCount()).value(Batch::Amount), c.last);
    }
    DialogSeam::clear();
    // Clear Data leaves the total at the account's decimals.
    DialogSeam::queueButton(QMessageBox::Discard);
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_EQ(w.txtAmt->text(), "0.000");
}

TEST_P(BatchWindow, TheRowsAddUpToTheTotalShownBesideTheGrid)
{
    frmBPrint& w = batch();
    EXPECT_TRUE(w.lblSum->isVisible());
    EXPECT_EQ(w.lblSum->text(), "");
    const struct {
        const char* divisor;
        const char* total;
        const char* count;
        const char* last;
        const char* sum;
    } cases[] = {{"100", "10000.00", "12", "833.37", "10,000.00"}, {"1000", "10000.000", "12", "833.337", "10,000.000"},
                 {"100", "100.00", "3", "33.34", "100.00"},        {"1000", "100.000", "3", "33.334", "100.000"},
                 {"100", "1000.00", "7", "142.84", "1,000.00"},    {"1000", "1000.000", "7", "142.858", "1,000.000"}};
    for (const auto& c : cases) {
        gDecimals = c.divisor;
        generate(w, c.total, c.count);
        EXPECT_EQ(column(w, Batch::Amount).last(), c.last) << c.total << " / " << c.count;
        EXPECT_EQ(w.lblSum->text(), c.sum) << c.total << " / " << c.count;
    }
    // The sum follows the rows: a row deleted, then none.
    clickRow(w, 7);
    DialogSeam::queueButton(QMessageBox::No);
    QTest::keyClick(w.FG, Qt::Key_Delete);
    EXPECT_EQ(w.lblSum->text(), "857.142");
    DialogSeam::queueButton(QMessageBox::Discard);
    w.Command2_Click();
    EXPECT_EQ(w.lblSum->text(), "");
}

TEST_P(BatchWindow, AnEmptiedStartingNumberIsTheFirstFreeOneOfTheAccount)
{
    addCheque(acc, 20, 5);
    frmBPrint& w = batch();
    w.txtCno->setText("000050");
    w.txtCno->setFocus();
    w.txtCno->selectAll();
    QTest::keyClick(w.txtCno, Qt::Key_Backspace);
    EXPECT_EQ(w.txtCno->text(), "000021");
    w.txtAmt->setText("300");
    w.txtNo->setText("3");
    w.Command3_Click();
    EXPECT_EQ(column(w, Batch::Cno), (QStringList{"000021", "000022", "000023"}));
    // A start of 000000 is no leaf's number: Generate starts at the first free one.
    w.txtCno->setText("000000");
    DialogSeam::queueButton(QMessageBox::Discard);
    w.Command3_Click();
    EXPECT_EQ(column(w, Batch::Cno), (QStringList{"000021", "000022", "000023"}));
    EXPECT_EQ(w.txtCno->text(), "000021");
}

// A first free number that cannot be read (an outage) never puts 000001 in
// the starting-number box: it keeps the number it showed, an emptied box
// shows it again, and Generate numbers no row until the number is read.
TEST_P(BatchWindow, AStartingNumberThatCannotBeReadKeepsTheLastOneAndGenerateWaitsForIt)
{
    addCheque(acc, 20, 5);
    frmBPrint& w = batch();
    ASSERT_EQ(w.txtCno->text(), "000021");
    registerOut();
    QTest::mouseClick(w.Command2, Qt::LeftButton);  // Clear Data reads the first free number
    EXPECT_EQ(w.txtCno->text(), "000021");
    w.txtCno->setFocus();
    w.txtCno->selectAll();
    QTest::keyClick(w.txtCno, Qt::Key_Backspace);
    EXPECT_EQ(w.txtCno->text(), "000021");
    w.txtAmt->setText("300");
    w.txtNo->setText("3");
    DialogSeam::clear();
    QTest::mouseClick(w.Command3, Qt::LeftButton);
    expectStartUnread();
    EXPECT_EQ(w.model->rowCount(), 0);
    EXPECT_EQ(w.txtCno->text(), "000021");

    registerBack();
    addCheque(acc, 21, 5);  // another desk took the number meanwhile
    DialogSeam::clear();
    QTest::mouseClick(w.Command3, Qt::LeftButton);
    EXPECT_EQ(column(w, Batch::Cno), (QStringList{"000022", "000023", "000024"}));
    EXPECT_EQ(w.txtCno->text(), "000022");
}

// The starting number follows the register as the face's does: a cheque of
// the account stored from the face moves an offered number on, and Generate
// starts past it; a number the user typed stays.
TEST_P(BatchWindow, AnOfferedStartingNumberMovesOnWhenAnotherWindowStoresAChequeAndATypedOneStays)
{
    addCheque(acc, 20, 5);
    frmBPrint& w = batch();
    ASSERT_EQ(w.txtCno->text(), "000021");
    const auto saveOnFace = [&](int cno) {
        face->Combo1->setEditText("Payee");
        face->Text1->setText("12");
        face->setChequeNo(QString::number(cno));
        DialogSeam::clear();
        QTest::mouseClick(face->Command5, Qt::LeftButton);
        ASSERT_EQ(DialogSeam::messages(), QStringList{"Record Saved "});
        QCoreApplication::processEvents();  // the register's word comes queued
    };
    saveOnFace(21);
    saveOnFace(22);
    EXPECT_EQ(w.txtCno->text(), "000023");
    w.txtAmt->setText("300");
    w.txtNo->setText("3");
    w.Command3_Click();
    EXPECT_EQ(column(w, Batch::Cno), (QStringList{"000023", "000024", "000025"}));

    w.txtCno->setText("000050");
    saveOnFace(23);
    EXPECT_EQ(w.txtCno->text(), "000050");
}

TEST_P(BatchWindow, ThePayeeIsKeptOnLeavingAndComesBackAtActivationWhichResetsOnlyTheTotal)
{
    frmBPrint& w = batch();
    w.cmbBatch->setFocus();
    QTest::keyClicks(w.cmbBatch, "NEW PAYEE");
    w.txtRef->setFocus();
    EXPECT_EQ(modReg::getSetting("Quillet", "Last", "Payee", ""), "NEW PAYEE");
    generate(w, "100", "2");
    w.txtAmt->setText("55.00");
    w.cmbBatch->setEditText("OTHER");

    face->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(face.get(), kWindowWaitMs));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, kWindowWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.cmbBatch->currentText(), "NEW PAYEE");
    EXPECT_EQ(w.txtAmt->text(), "0.00");
    EXPECT_EQ(w.model->rowCount(), 2);
}

TEST_P(BatchWindow, TheRowEditorWritesFourColumnsOfTheRow)
{
    gDecimals = "1000";
    // The editor offers the company's active payees only.
    for (const auto& [comp, name, active] : {std::tuple{1, "P1", "1"}, {0, "SHARED", "1"}, {1, "OFF", "0"},
                                              {2, "OTHER", "1"}, {1, "P2", "1"}})
        ASSERT_GT(Db::insert(Db::main(), "tblPartyName",
                             {{"compAutokey", comp}, {"partyname", name}, {"active", active}}),
                  0);
    frmBPrint& w = batch();
    generate(w, "100", "2");
    const Batch::Row before = w.model->row(2);
    clickRow(w, 2);
    QTest::mouseDClick(w.FG->viewport(), Qt::LeftButton, {}, w.FG->visualRect(w.model->index(1, 2)).center());
    frmAmount* e = Forms::existing<frmAmount>();
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(e->isModal() || e->windowModality() != Qt::NonModal);
    EXPECT_EQ(e->cmbComp->currentText(), "ACME");
    QStringList offered;
    for (int i = 0; i < e->cmbComp->count(); ++i)
        offered << e->cmbComp->itemText(i);
    EXPECT_EQ(offered, (QStringList{"P1", "P2"}));
    EXPECT_EQ(e->txtAmt->text(), "50.000");
    EXPECT_EQ(e->txtCno->text(), "000051");
    EXPECT_EQ(e->dt->date(), QDate(2024, 10, 31));

    e->cmbComp->setEditText("ZED");
    e->txtCno->selectAll();
    QTest::keyClicks(e->txtCno, "123");
    leave(e->txtCno);
    EXPECT_EQ(e->txtCno->text(), "000123");
    e->dt->setDate(QDate(2025, 1, 2));
    e->txtAmt->selectAll();
    QTest::keyClicks(e->txtAmt, "12.3456");
    QTest::keyClick(e->txtAmt, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Forms::existing<frmAmount>());
    Batch::Row after = before;
    after[Batch::Payee] = "ZED";
    after[Batch::Amount] = "12.346";
    after[Batch::ChequeDate] = "02-01-2025";
    after[Batch::Cno] = "000123";
    EXPECT_EQ(w.model->row(2), after);
    EXPECT_EQ(w.model->row(1)[Batch::Payee], "ACME");

    // Enter on the grid opens it too; "abc" and "12a" give zeros.
    clickRow(w, 1);
    QTest::keyClick(w.FG, Qt::Key_Return);
    e = Forms::existing<frmAmount>();
    ASSERT_TRUE(e);
    e->txtCno->setFocus();
    e->txtCno->selectAll();
    QTest::keyClicks(e->txtCno, "12a");
    leave(e->txtCno);
    e->txtAmt->selectAll();
    QTest::keyClicks(e->txtAmt, "abc");
    QTest::mouseClick(e->Command1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.model->row(1)[Batch::Amount], "0.00");
    EXPECT_EQ(w.model->row(1)[Batch::Cno], "000000");

    // Nothing opens without a row: the grid emptied, Enter on it.
    w.setfg();
    QTest::keyClick(w.FG, Qt::Key_Return);
    EXPECT_FALSE(Forms::existing<frmAmount>());
}

TEST_P(BatchWindow, DeleteAsksAndRenumbersOnlyOnYes)
{
    frmBPrint& w = batch();
    generate(w, "300", "3");
    clickRow(w, 2);
    DialogSeam::queueButton(QMessageBox::No);
    QTest::keyClick(w.FG, Qt::Key_Delete);
    EXPECT_EQ(DialogSeam::messages(), QStringList{w.lbl[7]->text()});
    EXPECT_EQ(column(w, Batch::Serial), (QStringList{"1", "3"}));
    EXPECT_EQ(column(w, Batch::Cno), (QStringList{"000050", "000052"}));

    // Yes numbers the rows left as Generate numbered them: the first keeps
    // the starting number, so no leaf's number moves up.
    generate(w, "300", "3");
    clickRow(w, 3);
    DialogSeam::queueButton(QMessageBox::Yes);
    QTest::keyClick(w.FG, Qt::Key_Delete);
    EXPECT_EQ(column(w, Batch::Serial), (QStringList{"1", "2"}));
    EXPECT_EQ(column(w, Batch::Cno), (QStringList{"000050", "000051"}));
    // A starting number of 0 numbers no leaf: the first free one replaces it.
    w.txtCno->setText("0");
    clickRow(w, 1);
    DialogSeam::queueButton(QMessageBox::Yes);
    QTest::keyClick(w.FG, Qt::Key_Delete);
    EXPECT_EQ(column(w, Batch::Cno), QStringList{"000001"});
    EXPECT_EQ(w.txtCno->text(), "000001");

    generate(w, "300", "1");
    clickRow(w, 1);
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::No);
    QTest::keyClick(w.FG, Qt::Key_Delete);
    EXPECT_EQ(DialogSeam::messages(), QStringList{w.lbl[7]->text()});
    EXPECT_EQ(w.model->rowCount(), 1);
}

TEST_P(BatchWindow, ThePasteReplacesTheRowsWithTheClipboards)
{
    frmBPrint& w = batch();
    generate(w, "300", "3");
    QGuiApplication::clipboard()->setText("B\t\t7\tX\t12.5\r\nC\r\nD\t01-02-2025");
    DialogSeam::queueButton(QMessageBox::Discard);  // the rows generated
    QTest::mouseClick(w.Command9, Qt::LeftButton);
    ASSERT_EQ(w.model->rowCount(), 2);
    EXPECT_EQ(w.model->row(1), (Batch::Row{"1", "01-03-2024", "B", "01-03-2024", "HSB-001", "7", "X", "12.50", ""}));
    EXPECT_EQ(w.model->row(2), (Batch::Row{"2", "01-03-2024", "C", "", "HSB-001", "", "", "", ""}));

    QGuiApplication::clipboard()->setText("B\t\t7\tX\t12.5\nC\nD\t01-02-2025");
    DialogSeam::queueButton(QMessageBox::Discard);
    QTest::mouseClick(w.Command9, Qt::LeftButton);
    EXPECT_EQ(w.model->rowCount(), 2);

    QGuiApplication::clipboard()->clear();
    DialogSeam::queueButton(QMessageBox::Discard);
    QTest::mouseClick(w.Command9, Qt::LeftButton);
    EXPECT_EQ(w.model->rowCount(), 0);
    EXPECT_EQ(w.FG->horizontalHeader()->count(), 9);
}

TEST_P(BatchWindow, APasteWithUnreadableDatesOrTooManyDecimalsIsRefusedWhole)
{
    frmBPrint& w = batch();
    generate(w, "300", "3");
    const Batch::Rows before = w.model->rows();
    QGuiApplication::clipboard()->setText("A\t25-01-2025\t1\tR\t10\r\nB\tnot a date\t2\tR\t10\r\n"
                                          "C\t25-01-2025\t3\tR\t99.999\r\n");
    QTest::mouseClick(w.Command9, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{w.lblPasteRefused->text().arg("2, 3")});
    EXPECT_EQ(w.model->rows(), before);
    EXPECT_EQ(w.lblSum->text(), "300.00");

    // Three decimals are the account's own on a three-decimal account.
    gDecimals = "1000";
    DialogSeam::clear();
    QGuiApplication::clipboard()->setText("C\t25-01-2025\t3\tR\t99.999\r\n");
    DialogSeam::queueButton(QMessageBox::Discard);  // the rows generated
    QTest::mouseClick(w.Command9, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{w.findChild<QLabel*>("lblUnstoredReplace")->text().arg(3)});
    ASSERT_EQ(w.model->rowCount(), 1);
    EXPECT_EQ(w.model->row(1)[Batch::Amount], "99.999");
}

// Rows generated and neither printed nor stored are asked about by every
// way the window closes (its Close, Esc, the close box, the program's end):
// Cancel keeps the window with its rows, Discard closes it. Stored rows
// have left the list, and the window then goes unasked.
TEST_P(BatchWindow, RowsNeitherPrintedNorStoredAreAskedAboutBeforeTheWindowCloses)
{
    const std::vector<std::pair<const char*, std::function<void(frmBPrint&)>>> closers{
        {"Close", [](frmBPrint& w) { QTest::mouseClick(w.Command5, Qt::LeftButton); }},
        {"Esc", [](frmBPrint& w) { QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Escape); }},
        {"close box", [](frmBPrint& w) { w.close(); }},
        {"program's end", [](frmBPrint&) { ShellLink::otherWindowsMayEnd(); }},
    };
    const auto generated = [this] {
        frmBPrint& w = batch();
        w.cmbBatch->setEditText("ACME");
        w.txtAmt->setText("300");
        w.txtNo->setText("3");
        QTest::mouseClick(w.Command3, Qt::LeftButton);
        return QPointer<frmBPrint>(&w);
    };
    for (const auto& [how, close] : closers) {
        SCOPED_TRACE(how);
        QPointer<frmBPrint> w = generated();
        const Batch::Rows rows = w->model->rows();
        ASSERT_EQ(rows.size(), 3);
        const QString asked = w->findChild<QLabel*>("lblUnstored")->text().arg(3);
        for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Discard}) {
            DialogSeam::clear();
            DialogSeam::queueButton(answer);
            close(*w);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(DialogSeam::messages(), QStringList{asked});
            if (answer == QMessageBox::Cancel) {
                ASSERT_TRUE(w && w->isVisible());
                EXPECT_EQ(w->model->rows(), rows);
            }
        }
        EXPECT_FALSE(w && w->isVisible());
        Forms::unload<frmBPrint>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Just Add To PDC stores the rows and empties the list: Close asks nothing.
    QPointer<frmBPrint> w = generated();
    QTest::mouseClick(w->Command6, Qt::LeftButton);
    ASSERT_EQ(Reader::cheques().size(), 3);
    ASSERT_EQ(w->model->rowCount(), 0);
    DialogSeam::clear();
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << DialogSeam::messages().join(" | ").toStdString();
    EXPECT_FALSE(w);
}

// Clear Data, Generate and a paste let rows neither printed nor stored go
// only on the user's word: Enter keeps them (a real box), Discard lets them
// go. An empty list is filled unasked.
TEST_P(BatchWindow, RowsNeitherPrintedNorStoredGoOnlyWhenTheUserSaysSo)
{
    frmBPrint& w = batch();
    const QString clear = w.findChild<QLabel*>("lblUnstoredClear")->text().arg(3);
    const QString replace = w.findChild<QLabel*>("lblUnstoredReplace")->text().arg(3);
    const struct {
        const char* how;
        QString asked;
        std::function<void()> act;
    } cases[] = {
        {"Clear Data", clear, [&] { QTest::mouseClick(w.Command2, Qt::LeftButton); }},
        {"Generate", replace,
         [&] {
             w.txtNo->setText("2");
             QTest::mouseClick(w.Command3, Qt::LeftButton);
         }},
        {"paste", replace,
         [&] {
             QGuiApplication::clipboard()->setText("B\t\t7\tX\t12.5");
             QTest::mouseClick(w.Command9, Qt::LeftButton);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        generate(w, "300", "3");
        const Batch::Rows rows = w.model->rows();
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(TestSupport::realMessageBox(c.act).text, c.asked);
        EXPECT_EQ(w.model->rows(), rows);

        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::Discard);
        c.act();
        EXPECT_EQ(DialogSeam::messages().value(0), c.asked);
        EXPECT_NE(w.model->rows(), rows);
    }
    // Nothing left to lose: nothing asked.
    DialogSeam::queueButton(QMessageBox::Discard);
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    ASSERT_EQ(w.model->rowCount(), 0);
    DialogSeam::clear();
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << DialogSeam::messages().join(" | ").toStdString();
    EXPECT_EQ(w.model->rowCount(), 0);
}

// One row at stake is told in the singular, by each question that asks
// before rows go; Cancel keeps it.
TEST_P(BatchWindow, OneRowAtStakeIsToldInTheSingular)
{
    frmBPrint& w = batch();
    const QString held = QStringLiteral("The list holds one cheque that is neither printed nor stored in the register. ");
    const struct {
        const char* how;
        QString asked;
        std::function<void()> act;
    } cases[] = {
        {"Clear Data", held + "Discard it and clear the list?", [&] { QTest::mouseClick(w.Command2, Qt::LeftButton); }},
        {"Generate", held + "Discard it for the new ones?",
         [&] {
             w.txtNo->setText("2");
             QTest::mouseClick(w.Command3, Qt::LeftButton);
         }},
        {"Close", held + "Discard it and close the window?", [&] { QTest::mouseClick(w.Command5, Qt::LeftButton); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        generate(w, "300", "1");
        ASSERT_EQ(w.model->rowCount(), 1);
        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::Cancel);
        c.act();
        EXPECT_EQ(DialogSeam::messages(), QStringList{c.asked});
        EXPECT_EQ(w.model->rowCount(), 1);
    }
}

QUILLET_ENGINES(BatchWindow);

}  // namespace
