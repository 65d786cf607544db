// The print run: one row a tick through the cheque face, recorded when
// "Add to Report" is ticked, and stopped (never repeated) when a cheque
// cannot be printed or recorded.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "../print/PdfWords.h"
#include "BatchFixture.h"
#include "DisplayInput.h"
#include "TestSupport.h"
#include "app/Openers.h"
#include "data/RegisterChanges.h"

using namespace BatchFixture;
using EntryFixture::ChequeRow;

namespace {

class BatchRun : public BatchTest {};

// Every text of the page, in one line.
QString pageText(const QString& file) { return PdfWords::firstPage(file).texts().join(' '); }

TEST_P(BatchRun, ThreeRowsReachTheFaceInOrderAndTheFourthTickEndsTheRun)
{
    frmBPrint& w = batch();
    w.txtRef->setText("REF9");
    generate(w, "1000", "3");
    ASSERT_EQ(w.model->rowCount(), 3);
    // Row 2 dated 02-11-2024 would read as 11 February month first.
    Batch::Row second = w.model->row(2);
    second[Batch::ChequeDate] = "02-11-2024";
    w.model->setRow(2, second);

    QStringList filled;
    const auto note = [&filled](const char* name) {
        return [&filled, name] {
            if (filled.isEmpty() || filled.last() != name)
                filled << name;
        };
    };
    QObject::connect(face->Combo1, &QComboBox::editTextChanged, face.get(), note("payee"));
    QObject::connect(face->dt, &QDateEdit::dateChanged, face.get(), note("date"));
    QObject::connect(face->Text1, &QLineEdit::textChanged, face.get(), note("amount"));
    QObject::connect(face->Text3, &QPlainTextEdit::textChanged, face.get(), note("ref"));
    QObject::connect(face->txtCno, &QLineEdit::textChanged, face.get(), note("cno"));

    start(w);
    EXPECT_EQ(w.Timer1->interval(), 4000);
    EXPECT_TRUE(w.Timer1->isActive());
    for (int tick = 1; tick <= 3; ++tick) {
        filled.clear();
        w.Timer1_Timer();
        EXPECT_EQ(filled.mid(0, 5), (QStringList{"payee", "date", "amount", "ref", "cno"})) << tick;
        EXPECT_TRUE(w.Timer1->isActive());
        EXPECT_EQ(jobs().size(), tick);
    }
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << DialogSeam::messages().join('\n').toStdString();
    const QList<ChequeRow> rows = cheques();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].cdate, "2024-11-02");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].status, "Printed");
        EXPECT_EQ(rows[i].cno, 50 + i);
        EXPECT_EQ(rows[i].party, "ACME");
        EXPECT_EQ(rows[i].ref, "REF9");
        EXPECT_DOUBLE_EQ(rows[i].amt, i < 2 ? 333.33 : 333.34);
        EXPECT_EQ(rows[i].accKey, acc);
    }
    EXPECT_EQ(rows[0].cdate, "2024-08-31");
    EXPECT_EQ(rows[2].cdate, "2024-12-31");

    w.Timer1_Timer();
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_FALSE(w.running());
    EXPECT_FALSE(Forms::existing<frmPrevew>());
    EXPECT_EQ(w.model->rowCount(), 0);
    EXPECT_EQ(w.txtCno->text(), "000053");
    EXPECT_EQ(w.txtAmt->text(), "0.00");
    EXPECT_TRUE(w.txtRef->text().isEmpty());
    EXPECT_EQ(jobs().size(), 3);
    EXPECT_TRUE(gBatchPrint);  // batch mode lasts while the window is open

    // A print started at the face meanwhile still waits for Enter.
    DialogSeam::clear();
    face->Combo1->setEditText("DELTA");
    face->Text1->setText("5");
    face->Command2->click();
    EXPECT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(Forms::existing<frmPrevew>() && Forms::existing<frmPrevew>()->isVisible());
    EXPECT_EQ(jobs().size(), 3);
}

TEST_P(BatchRun, EveryPageCarriesTheFiguresAndWordsOfItsRowsAmount)
{
    frmBPrint& w = batch();
    w.model->setRows(Batch::paste("A\t31-08-2024\t1\t\t100\nB\t30-09-2024\t2\t\t250\nC\t31-10-2024\t3\t\t1000\n",
                                  EntryFixture::kToday, "HSB-001", 2)
                       .rows);
    face->chSec->setChecked(true);  // a security cheque would lose its date
    start(w);
    EXPECT_FALSE(face->chSec->isChecked());
    for (int tick = 0; tick < 4; ++tick)
        w.Timer1_Timer();
    const QStringList files = jobs();
    ASSERT_EQ(files.size(), 3);
    const QList<ChequeRow> rows = cheques();
    ASSERT_EQ(rows.size(), 3);
    const struct {
        const char* figures;
        const char* words;
    } expected[] = {{"100.00", "Hundred"}, {"250.00", "Fifty"}, {"1,000.00", "Thousand"}};
    for (int i = 0; i < 3; ++i) {
        const QString text = pageText(files[i]);
        EXPECT_TRUE(text.contains(expected[i].figures)) << text.toStdString();
        EXPECT_TRUE(rows[i].towords.contains(expected[i].words)) << rows[i].towords.toStdString();
        for (const QString& word : rows[i].towords.split(' ', Qt::SkipEmptyParts))
            EXPECT_TRUE(text.contains(word)) << i << word.toStdString() << " in " << text.toStdString();
        EXPECT_EQ(rows[i].sec, "0");
        EXPECT_NE(rows[i].cdate, "2000-01-01");
    }
}

TEST_P(BatchRun, WithoutAddToReportNothingIsRecordedAndTheFaceTakesTheAccountsNumber)
{
    addCheque(acc, 70, 10);
    frmBPrint& w = batch();
    generate(w, "100", "2");
    QTest::mouseClick(w.Check1, Qt::LeftButton);
    ASSERT_FALSE(w.Check1->isChecked());
    EXPECT_FALSE(gAddToReport);
    start(w);
    QStringList numbers;
    w.Timer1_Timer();
    numbers << face->txtCno->text();
    EXPECT_EQ(jobs().size(), 1);
    EXPECT_EQ(cheques().size(), 1);  // the one added above
    EXPECT_EQ(numbers, QStringList{"000071"});
    w.Timer1_Timer();
    w.Timer1_Timer();
    EXPECT_EQ(jobs().size(), 2);
    EXPECT_EQ(cheques().size(), 1);
}

TEST_P(BatchRun, StartPrintRefusesBadBatchesAndStartsNothingOnNoOrDuringARun)
{
    frmBPrint& w = batch();
    DialogSeam::queueButton(QMessageBox::Ok);
    w.Command1_Click();
    EXPECT_EQ(DialogSeam::messages(), QStringList{w.lbl[1]->text()});
    EXPECT_FALSE(w.running());

    generate(w, "100", "2");
    Batch::Row bad = w.model->row(2);
    bad[Batch::Amount] = "abc";
    w.model->setRow(2, bad);
    DialogSeam::clear();
    w.Command1_Click();
    EXPECT_EQ(DialogSeam::messages(), QStringList{w.lbl[0]->text()});
    EXPECT_FALSE(w.running());

    generate(w, "100", "2");
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::No);
    w.Command1_Click();
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Do you want to Print these cheques"});
    EXPECT_FALSE(w.running());
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_FALSE(gBatchPrint);

    start(w);
    w.Timer1_Timer();
    ASSERT_EQ(jobs().size(), 1);
    w.Command1_Click();  // only says so: the run goes on at row 2
    EXPECT_EQ(DialogSeam::messages(), QStringList{w.lblRunning->text()});
    EXPECT_EQ(w.run->cntr, 2);
    w.Timer1_Timer();
    EXPECT_EQ(jobs().size(), 2);
    EXPECT_EQ(cheques().size(), 2);

    w.Command5_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(gBatchPrint);
    EXPECT_FALSE(gAddToReport);
    EXPECT_FALSE(Forms::existing<frmBPrint>());
}

TEST_P(BatchRun, AZeroAmountNoAccountOrDesignModePrintsNothing)
{
    frmBPrint& w = batch();
    generate(w, "100", "2");
    Batch::Row zero = w.model->row(2);
    zero[Batch::Amount] = "0.00";
    w.model->setRow(2, zero);
    w.Command1_Click();
    EXPECT_EQ(DialogSeam::messages(), QStringList{w.lblNotPositive->text().arg(2).arg("0.00")});
    EXPECT_FALSE(w.running());

    generate(w, "100", "2");
    Openers::set("frmAccList.pick", [this] { gPickedAcc = QString::number(acc); });
    face->newbank_Click();  // design mode
    DialogSeam::clear();
    w.Command1_Click();
    EXPECT_EQ(DialogSeam::messages(), QStringList{"The Form is in Design Mode.Cannot Continue"});
    EXPECT_FALSE(w.running());
    face->newbank_Click();  // leaves it, storing the design
    Openers::clear();

    face->Label6->clear();
    DialogSeam::clear();
    w.Command1_Click();
    EXPECT_EQ(DialogSeam::messages(), QStringList{w.lblNoAccount->text()});
    EXPECT_FALSE(w.running());
    EXPECT_TRUE(jobs().isEmpty());
    EXPECT_TRUE(cheques().isEmpty());
}

TEST_P(BatchRun, APrinterFailingOnRowTwoStopsTheRunAndKeepsTheRowsNotPrinted)
{
    frmBPrint& w = batch();
    generate(w, "300", "3");
    start(w);
    w.Timer1_Timer();
    ASSERT_EQ(jobs().size(), 1);
    usePrinter(QDir(out.path()).filePath("missing/folder/cheque.pdf"));
    w.Timer1_Timer();
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_FALSE(w.running());
    const QStringList shown = DialogSeam::messages();
    ASSERT_EQ(shown.size(), 2);  // the print path's reason, then the stop
    EXPECT_EQ(shown[1], w.lblStopped->text().arg("000051").arg(2));
    EXPECT_EQ(cheques().size(), 1);
    EXPECT_EQ(cheques()[0].cno, 50);
    EXPECT_EQ(column(w, Batch::Cno), (QStringList{"000051", "000052"}));

    // Once the printer is back, a new Start Print goes on from there.
    usePrinter(printerPath());
    start(w);
    for (int tick = 0; tick < 3; ++tick)
        w.Timer1_Timer();
    EXPECT_FALSE(w.running());
    QList<int> numbers;
    for (const ChequeRow& r : cheques())
        numbers << r.cno;
    EXPECT_EQ(numbers, (QList<int>{50, 51, 52}));
    EXPECT_EQ(jobs().size(), 3);
}

TEST_P(BatchRun, ATickWhileAStepShowsADialogStartsNothing)
{
    frmBPrint& w = batch();
    generate(w, "200", "2");
    start(w);
    modReg::saveSetting("quillet", "sec", "ask", "1");
    PrintEngine::setCurrentPrinter(printerPath());  // what the dialog offers
    int inside = 0;
    bool timerOn = true;
    PrintEngine::setPrinterDialog([&](QPrinter&) {
        ++inside;
        timerOn = w.Timer1->isActive();
        w.Timer1_Timer();  // a tick arriving while the dialog runs
        return true;
    });
    w.Timer1_Timer();
    EXPECT_EQ(inside, 1) << DialogSeam::messages().join("\n").toStdString();
    EXPECT_FALSE(timerOn);
    EXPECT_EQ(jobs().size(), 1) << DialogSeam::messages().join("\n").toStdString();
    EXPECT_EQ(cheques().size(), 1);
    EXPECT_EQ(w.run->cntr, 2);
    EXPECT_TRUE(w.Timer1->isActive());
    PrintEngine::setPrinterDialog({});
    modReg::saveSetting("quillet", "sec", "ask", "0");
}

TEST_P(BatchRun, ACheckPrintedButNotRecordedStopsTheRunAndLeavesTheList)
{
    // The register refuses cheque 51 only.
    const QSqlDatabase db = Db::main();
    if (GetParam() == TestSupport::Engine::SQLite) {
        ASSERT_TRUE(Db::exec(db, "CREATE TRIGGER refuse51 BEFORE INSERT ON tblChequeDet WHEN NEW.cno = 51"
                                 " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    } else {
        ASSERT_TRUE(Db::exec(db, "CREATE FUNCTION refuse51() RETURNS trigger AS 'BEGIN IF NEW.cno = 51 THEN"
                                 " RAISE EXCEPTION ''refused''; END IF; RETURN NEW; END' LANGUAGE plpgsql"));
        ASSERT_TRUE(Db::exec(db, "CREATE TRIGGER refuse51 BEFORE INSERT ON tblChequeDet"
                                 " FOR EACH ROW EXECUTE FUNCTION refuse51()"));
    }
    frmBPrint& w = batch();
    generate(w, "300", "3");
    start(w);
    w.Timer1_Timer();
    w.Timer1_Timer();
    EXPECT_FALSE(w.running());
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(jobs().size(), 2);  // printed, not recorded
    ASSERT_FALSE(DialogSeam::messages().isEmpty());
    EXPECT_EQ(DialogSeam::messages().last(), w.lblNotRecorded->text().arg("000051").arg(2));
    EXPECT_EQ(cheques().size(), 1);
    EXPECT_EQ(column(w, Batch::Cno), QStringList{"000052"});  // cheque 51 is not printed again

    // The leaf waits on the cheque window: no run may overwrite it, and
    // Save records it under the number it was printed with.
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    DialogSeam::queueButton(QMessageBox::Ok);
    w.Command1_Click();
    EXPECT_FALSE(w.running());
    EXPECT_TRUE(DialogSeam::messages().join("|").contains("holds a printed cheque that is not recorded yet"))
        << DialogSeam::messages().join("|").toStdString();
    EXPECT_EQ(jobs().size(), 2);
    ASSERT_TRUE(Db::exec(db, "DROP TRIGGER refuse51" +
                                 QString(GetParam() == TestSupport::Engine::SQLite ? "" : " ON tblChequeDet")));
    EXPECT_EQ(face->txtCno->text(), "000051");
    DialogSeam::clear();
    face->Command5_Click();
    const auto rows = cheques();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].cno, 51);
    EXPECT_EQ(rows[1].status, "Printed");
}

// Numbers are settled before the first leaf: at Start another desk holds
// 000050 and two rows share 000051. No prints nothing; Yes renumbers the
// rows from the first free start. After the first leaf another desk records
// the next row's number: that leaf keeps it, is recorded under it, and the
// end message counts it. Every recorded number is the one its leaf was
// printed with, and the run records none twice.
TEST_P(BatchRun, NumbersAreSettledAtStartAndAPrintedLeafKeepsItsNumber)
{
    addCheque(acc, 50, 10);
    frmBPrint& w = batch();
    generate(w, "300", "3");
    Batch::Row third = w.model->row(3);
    third[Batch::Cno] = "000051";
    w.model->setRow(3, third);
    const auto label = [&w](const char* name) { return w.findChild<QLabel*>(name)->text(); };
    const QString question =
        label("lblRenumber")
            .arg(label("lblPartTaken").arg("000050") + "; " + label("lblPartShared").arg("2, 3 (000051)"), "000051");

    DialogSeam::queueButton(QMessageBox::No);
    w.Command1_Click();
    EXPECT_EQ(DialogSeam::messages(), QStringList{question});
    EXPECT_FALSE(w.running());
    EXPECT_EQ(column(w, Batch::Cno), (QStringList{"000050", "000051", "000051"}));

    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);  // renumber
    start(w);                                   // print
    EXPECT_EQ(column(w, Batch::Cno), (QStringList{"000051", "000052", "000053"}));
    EXPECT_TRUE(jobs().isEmpty());

    QStringList printedWith;
    w.Timer1_Timer();
    printedWith << face->txtCno->text();
    QString why;
    ASSERT_TRUE(TestSupport::otherDeskRecords(acc, 52, &why)) << why.toStdString();
    for (int tick = 0; tick < 2; ++tick) {
        w.Timer1_Timer();
        printedWith << face->txtCno->text();
    }
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << DialogSeam::messages().join('\n').toStdString();
    w.Timer1_Timer();
    EXPECT_EQ(jobs().size(), 3);
    EXPECT_EQ(printedWith, (QStringList{"000051", "000052", "000053"}));
    QStringList recorded;
    for (const ChequeRow& r : cheques())
        if (r.party == "ACME")
            recorded << Batch::chequeNo(r.cno);
    EXPECT_EQ(recorded, printedWith);
    EXPECT_EQ(DialogSeam::messages(),
              QStringList{label("lblEnded").arg(3).arg(3).arg(3) + " " + label("lblDuplicates").arg(1).arg("000052")});
}

QString progress(const frmBPrint& w, int n, int of)
{
    return "Batch Printing - " + w.findChild<QLabel*>("lblProgress")->text().arg(n).arg(of);
}

// Twelve cheques on the window's own timer: the caption counts them while
// they print, and the end says how many were printed and recorded.
TEST_P(BatchRun, TwelveChequesShowTheirProgressAndEndWithTheirCount)
{
    frmBPrint& w = batch();
    generate(w, "1200", "12");
    ASSERT_EQ(w.model->rowCount(), 12);
    // The caption while each cheque is in hand, read as the step fills the face.
    QStringList captions;
    QObject::connect(face->Text1, &QLineEdit::textChanged, &w, [&w, &captions](const QString& text) {
        // The step writes the amount, then its Words action formats it.
        if (!text.isEmpty() && (captions.isEmpty() || captions.last() != w.windowTitle()))
            captions << w.windowTitle();
    });
    start(w);
    EXPECT_EQ(w.windowTitle(), progress(w, 1, 12));
    w.Timer1->setInterval(1);  // the pace is not what is tested here
    EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.running(); }, 120000));
    QStringList expected;
    for (int n = 1; n <= 12; ++n)
        expected << progress(w, n, 12);
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(DialogSeam::messages(),
              QStringList{w.findChild<QLabel*>("lblEnded")->text().arg(12).arg(12).arg(12)});
    EXPECT_EQ(w.windowTitle(), "Batch Printing");
    EXPECT_EQ(jobs().size(), 12);
    EXPECT_EQ(cheques().size(), 12);
    EXPECT_EQ(w.model->rowCount(), 0);
}

// Esc, on the preview whose strip offers it or on the batch window, stops
// the run once the cheque in hand is printed and recorded: the rest stay in
// the list, and a new start prints each of them once.
class BatchRunEsc : public BatchTest {
protected:
    enum class Where { PreviewBetween, WindowDuring, PreviewDuring };
    void escAfterTheThirdCheque(Where where)
    {
        frmBPrint& w = batch();
        generate(w, "1200", "12");
        start(w);
        bool pressed = false;
        if (where != Where::PreviewBetween) {
            // While cheque 3 is in hand: the face is being filled from its row.
            QObject::connect(face->Text1, &QLineEdit::textChanged, &w, [&, where](const QString& text) {
                if (pressed || text.isEmpty() || w.run->cntr != 3)
                    return;
                pressed = true;
                if (where == Where::WindowDuring)
                    QTest::keyClick(&w, Qt::Key_Escape);
                else if (frmPrevew* preview = Forms::existing<frmPrevew>())
                    QTest::keyClick(preview, Qt::Key_Escape);
            });
        }
        for (int tick = 0; tick < 3 && w.running(); ++tick)
            w.Timer1_Timer();
        if (where == Where::PreviewBetween) {
            EXPECT_TRUE(w.running());
            frmPrevew* preview = Forms::existing<frmPrevew>();
            ASSERT_TRUE(preview && preview->isVisible());
            EXPECT_EQ(preview->Label11->text(), "The run prints by itself: 'Esc' stops it");
            QTest::keyClick(preview, Qt::Key_Escape);
        } else {
            EXPECT_TRUE(pressed);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(w.running());
        EXPECT_FALSE(w.Timer1->isActive());
        EXPECT_FALSE(Forms::existing<frmPrevew>());
        EXPECT_TRUE(Forms::existing<frmBPrint>()) << "Esc during a run keeps the window";
        ASSERT_FALSE(DialogSeam::messages().isEmpty());
        EXPECT_EQ(DialogSeam::messages().last(),
                  w.findChild<QLabel*>("lblCancelled")->text().arg(3).arg(12).arg(3));
        EXPECT_EQ(w.windowTitle(), "Batch Printing");
        EXPECT_EQ(jobs().size(), 3);
        EXPECT_EQ(cheques().size(), 3);
        ASSERT_EQ(w.model->rowCount(), 9);
        EXPECT_EQ(w.model->row(1).value(Batch::Cno), "000053");
        w.Timer1_Timer();  // a late tick prints nothing
        EXPECT_EQ(jobs().size(), 3);

        // Started again, the nine left print once each.
        start(w);
        for (int tick = 0; tick < 10; ++tick)
            w.Timer1_Timer();
        EXPECT_FALSE(w.running());
        EXPECT_EQ(DialogSeam::messages(),
                  QStringList{w.findChild<QLabel*>("lblEnded")->text().arg(9).arg(9).arg(9)});
        QList<int> numbers, all;
        for (const ChequeRow& r : cheques())
            numbers << r.cno;
        for (int n = 50; n < 62; ++n)
            all << n;
        EXPECT_EQ(numbers, all);
        EXPECT_EQ(jobs().size(), 12);
    }
};

// Esc that reaches the run while its last cheque is in hand finds nothing
// left to stop: the run is told as ended, all printed, over an empty list.
TEST_P(BatchRunEsc, WhileTheLastChequeIsInHandTellsAllPrinted)
{
    frmBPrint& w = batch();
    generate(w, "300", "3");
    start(w);
    bool pressed = false;
    QObject::connect(face->Text1, &QLineEdit::textChanged, &w, [&](const QString& text) {
        if (pressed || text.isEmpty() || w.run->cntr != 3)
            return;
        pressed = true;
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    for (int tick = 0; tick < 3 && w.running(); ++tick)
        w.Timer1_Timer();
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(w.running());
    EXPECT_EQ(DialogSeam::messages(),
              QStringList{w.findChild<QLabel*>("lblEnded")->text().arg(3).arg(3).arg(3)});
    EXPECT_EQ(cheques().size(), 3);
    EXPECT_EQ(w.model->rowCount(), 0);
}

TEST_P(BatchRunEsc, OnThePreviewBetweenCheques) { escAfterTheThirdCheque(Where::PreviewBetween); }
TEST_P(BatchRunEsc, OnTheBatchWindowWhileAChequeIsInHand) { escAfterTheThirdCheque(Where::WindowDuring); }
TEST_P(BatchRunEsc, OnThePreviewWhileAChequeIsInHand) { escAfterTheThirdCheque(Where::PreviewDuring); }
QUILLET_ENGINES(BatchRunEsc);

// The keys that print from a preview of the face's own print (and the space)
// pressed on a run's preview, between cheques and while one is in hand:
// every leaf prints once, the run goes on to its end, nothing is asked. The
// face's next print of its own invites Enter again.
TEST_P(BatchRun, NoKeyOnARunsPreviewPrintsALeafAgain)
{
    const auto press = [] {
        frmPrevew* preview = Forms::existing<frmPrevew>();
        ASSERT_TRUE(preview && preview->isVisible());
        EXPECT_TRUE(preview->driven());
        EXPECT_EQ(preview->Label11->text(), "The run prints by itself: 'Esc' stops it");
        QTest::keyClick(preview, Qt::Key_Return);
        QTest::keyClick(preview, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(preview, Qt::Key_Space);
    };
    frmBPrint& w = batch();
    generate(w, "300", "3");
    start(w);
    bool pressed = false;
    QObject::connect(face->Text1, &QLineEdit::textChanged, &w, [&](const QString& text) {
        if (!pressed && !text.isEmpty() && w.run->cntr == 3) {
            pressed = true;
            press();
        }
    });
    w.Timer1_Timer();
    press();  // between cheques 1 and 2
    w.Timer1_Timer();
    w.Timer1_Timer();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(jobs().size(), 3);
    w.Timer1_Timer();
    EXPECT_FALSE(w.running());
    EXPECT_EQ(jobs().size(), 3);
    EXPECT_EQ(DialogSeam::messages(), QStringList{w.findChild<QLabel*>("lblEnded")->text().arg(3).arg(3).arg(3)});
    QList<int> numbers;
    for (const ChequeRow& r : cheques())
        numbers << r.cno;
    EXPECT_EQ(numbers, (QList<int>{50, 51, 52}));

    DialogSeam::clear();
    face->Combo1->setEditText("DELTA");
    face->Text1->setText("5");
    face->Command2->click();
    frmPrevew* own = Forms::existing<frmPrevew>();
    ASSERT_TRUE(own);
    EXPECT_FALSE(own->driven());
    EXPECT_EQ(own->Label11->text(), "Press 'Enter' key to Print 'Esc' to Cancel");
}

// The face follows its desk's batch work while the window stays open: the
// end of a run and a store each give it the register's next number and the
// day's total with the stored rows in it.
TEST_P(BatchRun, RealDisplayTheFaceFollowsTheRunsAndStoresOfTheOpenBatchWindow)
{
    QUILLET_DISPLAY_OR_SKIP();
    ASSERT_EQ(face->txtCno->text(), "000001");
    frmBPrint& w = batch();
    generate(w, "100", "2");
    ASSERT_TRUE(w.Check1->isChecked());
    DialogSeam::queueButton(QMessageBox::Yes);
    // Where the window manager has the button once it has placed the window.
    ASSERT_TRUE(DisplayInput::clickWhen(w.Command1, [&] { return w.Command1->rect().center(); }, [] { return true; }));
    ASSERT_TRUE(DisplayInput::waitFor([&] { return w.running(); }, 30000)) << "Start Print";
    w.Timer1_Timer();
    w.Timer1_Timer();
    w.Timer1_Timer();
    ASSERT_FALSE(w.running());
    ASSERT_EQ(cheques().size(), 2);
    EXPECT_TRUE(DisplayInput::waitFor([&] { return face->txtCno->text() == "000052"; }))
        << face->txtCno->text().toStdString();

    // Two rows stored without printing, the first on the face's day.
    face->dt->setDate(EntryFixture::kToday);
    face->Text1->setText("1");
    ASSERT_EQ(face->Label8->text(), "Total Amount On 01-03-2024 1.00");
    generate(w, "50", "2", EntryFixture::kToday, "000060");
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    ASSERT_TRUE(DisplayInput::clickWhen(w.Command6, [&] { return w.Command6->rect().center(); }, [] { return true; }));
    ASSERT_TRUE(DisplayInput::waitFor([&] { return cheques().size() == 4; }, 30000)) << "Just Add To PDC";
    EXPECT_TRUE(DisplayInput::waitFor([&] {
        return face->txtCno->text() == "000062" && face->Label8->text() == "Total Amount On 01-03-2024 26.00";
    })) << face->txtCno->text().toStdString() << " | " << face->Label8->text().toStdString();
    EXPECT_TRUE(w.isVisible()) << "the window stays open";
    EXPECT_EQ(w.txtCno->text(), "000062");
}

// A run that records its cheques hands the face back once it ends: with the
// window left open, a cheque another window of this desk stores (the
// cheque-with-voucher's Save) moves the face's offered number on, and a
// newly chosen account offers its next number.
TEST_P(BatchRun, AfterARecordingRunTheFaceFollowsTheDesksOtherStores)
{
    frmBPrint& w = batch();
    generate(w, "100", "2");
    ASSERT_TRUE(w.Check1->isChecked());
    start(w);
    for (int tick = 0; tick < 3 && w.running(); ++tick)
        w.Timer1_Timer();
    ASSERT_FALSE(w.running());
    ASSERT_EQ(cheques().size(), 2);
    EXPECT_TRUE(DisplayInput::waitFor([&] { return face->txtCno->text() == "000052"; }))
        << face->txtCno->text().toStdString();
    addCheque(acc, 52, 5);
    RegisterChanges::written(acc);
    EXPECT_TRUE(DisplayInput::waitFor([&] { return face->txtCno->text() == "000053"; }))
        << face->txtCno->text().toStdString();
    EXPECT_TRUE(w.isVisible()) << "the window stays open";
}

// A run stopped with Esc leaves Starting CNo at the first free number: the
// next Generate numbers its rows from there, and they print with no question
// about their numbers.
TEST_P(BatchRun, AfterAStoppedRunGenerateNumbersFromAFreeNumber)
{
    frmBPrint& w = batch();
    generate(w, "300", "3");
    start(w);
    w.Timer1_Timer();
    QTest::keyClick(&w, Qt::Key_Escape);
    ASSERT_FALSE(w.running());
    ASSERT_EQ(cheques().size(), 1);
    EXPECT_EQ(w.txtCno->text(), "000051");

    DialogSeam::queueButton(QMessageBox::Discard);  // the rows not printed
    w.Command3_Click();
    EXPECT_EQ(column(w, Batch::Cno), (QStringList{"000051", "000052", "000053"}));
    DialogSeam::clear();
    start(w);
    for (int tick = 0; tick < 4; ++tick)
        w.Timer1_Timer();
    EXPECT_EQ(DialogSeam::messages(), QStringList{w.findChild<QLabel*>("lblEnded")->text().arg(3).arg(3).arg(3)});
    QList<int> numbers;
    for (const ChequeRow& r : cheques())
        numbers << r.cno;
    EXPECT_EQ(numbers, (QList<int>{50, 51, 52, 53}));
}

// Without a run, Esc closes the window as "&Close" does.
TEST_P(BatchRun, EscWithoutARunClosesTheWindow)
{
    frmBPrint& w = batch();
    QTest::keyClick(&w, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Forms::existing<frmBPrint>());
}

QUILLET_ENGINES(BatchRun);

}  // namespace
