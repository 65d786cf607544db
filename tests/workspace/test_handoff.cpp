// The Print action on the real face: a cheque filled and printed to PDF as
// the user does it, the checks and the CASH rule, and the windows that drive
// the face in batch and reprint mode.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "../print/PdfWords.h"
#include "DisplayInput.h"
#include "PdfPrintFixture.h"
#include "kit/Forms.h"
#include "app/Openers.h"
#include "app/frmSQL.h"
#include "data/ProgramLog.h"
#include "print/ChequePrinter.h"
#include "print/PrintForm.h"
#include "print/frmPrev.h"
#include "print/frmPrevew.h"

using namespace EntryFixture;

namespace {

const QString kReady = "Put the cheque leaf in the printer, then press Enter in the preview to print it.";
const QString kNoAccount = "Please select a Bank Account";
const QString kNoPayee = "Please enter the Payee Name";

class HandoffTest : public PdfPrintFace {
protected:
    // Payee and amount typed, then "&Words".
    // A new payee is not kept in the payee list.
    void fill(const QString& payee, const QString& amount)
    {
        DialogSeam::clear();
        typeInto(face->Combo1, payee);
        DialogSeam::queueButton(QMessageBox::No);
        words(amount);
        ASSERT_EQ(DialogSeam::messages(), QStringList{"Do you want to save the Payee Name?"});
        DialogSeam::clear();
    }
    // "&Print" at the face, closing its message with Ok.
    void pressPrint()
    {
        DialogSeam::queueButton(QMessageBox::Ok);
        QTest::mouseClick(face->Command2, Qt::LeftButton);
    }
    // Enter in the open preview; answer goes to the record question.
    void enterInPreview(QMessageBox::StandardButton answer)
    {
        frmPrevew* preview = Forms::existing<frmPrevew>();
        ASSERT_TRUE(preview);
        DialogSeam::queueButton(answer);
        QTest::keyClick(preview, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    bool previewShown() const
    {
        const frmPrevew* p = Forms::existing<frmPrevew>();
        return p && p->isVisible();
    }
};

TEST_P(HandoffTest, ACheckPrintedFromTheFaceLandsAtItsPlacesAndIsRecordedOnYes)
{
    const int acc = account("HSB-001");
    open();
    fill("ALPHA", "1250");
    const QString words = gWords;
    ASSERT_FALSE(words.isEmpty());
    const QRectF payee = face->twipsOf(face->Combo1), figures = face->twipsOf(face->Text1),
                 date = face->twipsOf(face->dt);
    const QString cno = face->txtCno->text();
    const QString dateText = PrintEngine::chequeDateText(kToday);

    pressPrint();
    EXPECT_EQ(DialogSeam::messages(), QStringList{kReady});
    ASSERT_TRUE(previewShown());
    EXPECT_EQ(Forms::existing<frmPrevew>()->parentWidget(), face.get());
    EXPECT_TRUE(jobs().isEmpty());  // the preview waits for Enter
    DialogSeam::clear();

    enterInPreview(QMessageBox::Yes);
    ASSERT_EQ(jobs().size(), 1);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{"Do you want to Record this Details?      ",
                                                   "The cheque was printed to the file " + jobs().first()}));
    const PdfWords::Page page = PdfWords::firstPage(jobs().first());
    EXPECT_FALSE(page.landscape());
    const PdfWords::Word* p = page.find("ALPHA");
    const PdfWords::Word* f = wordWith(page, "1,250.00");
    const PdfWords::Word* d = wordWith(page, dateText.section(' ', 0, 0));
    ASSERT_TRUE(p && f && d) << page.texts().join(' ').toStdString();
    EXPECT_NEAR(p->xMin, payee.left() / 20, 0.5);
    EXPECT_NEAR(f->xMin, figures.left() / 20, 0.5);
    EXPECT_NEAR(d->xMin, date.left() / 20, 0.5);
    EXPECT_NEAR(p->xMin, 1500 / 20.0, 0.5);  // the design's payee column
    // Heights are compared between fields: each word's top keeps its box's.
    EXPECT_NEAR(f->yMin - p->yMin, (figures.top() - payee.top()) / 20, 1.0);
    EXPECT_NEAR(d->yMin - p->yMin, (date.top() - payee.top()) / 20, 1.0);

    const QList<ChequeRow> rows = cheques();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].status, "Printed");
    EXPECT_EQ(rows[0].accKey, acc);
    EXPECT_EQ(rows[0].bank, "HSB-001");
    EXPECT_EQ(rows[0].party, "ALPHA");
    EXPECT_DOUBLE_EQ(rows[0].amt, 1250);
    EXPECT_EQ(rows[0].cno, cno.toInt());
    EXPECT_EQ(rows[0].cdate, kToday.toString("yyyy-MM-dd"));
    EXPECT_EQ(rows[0].towords, words);
    EXPECT_EQ(rows[0].sec, "0");

    // The face is cleared for the next cheque and the preview has closed;
    // the number box offers the number after the one recorded.
    EXPECT_TRUE(face->Combo1->currentText().isEmpty());
    EXPECT_TRUE(face->Text1->text().isEmpty());
    EXPECT_FALSE(Forms::existing<frmPrevew>());
    EXPECT_TRUE(DisplayInput::waitFor([&] { return face->txtCno->text().toInt() == cno.toInt() + 1; }))
        << cno.toStdString() << " then " << face->txtCno->text().toStdString();
}

TEST_P(HandoffTest, EnterAfterTheAmountThenEnterOnPrintPrintsFromTheKeyboard)
{
    account("HSB-001");
    open();
    DialogSeam::clear();
    typeInto(face->Combo1, "ALPHA");
    DialogSeam::queueButton(QMessageBox::No);  // not kept in the payee list
    face->Text1->clear();
    typeInto(face->Text1, "75");
    enter(face->Text1);
    ASSERT_FALSE(gWords.isEmpty());
    ASSERT_EQ(QApplication::focusWidget(), face->Command2) << "the focus goes to Print";

    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Ok);
    enter(QApplication::focusWidget());
    EXPECT_EQ(DialogSeam::messages(), QStringList{kReady});
    ASSERT_TRUE(previewShown());
    enterInPreview(QMessageBox::Yes);
    EXPECT_EQ(jobs().size(), 1);
    EXPECT_EQ(cheques().size(), 1);
}

TEST_P(HandoffTest, TheChequeDateIsPrintedInTheAccountsPatternAsUsersWriteIt)
{
    account("HSB-001", {{"orient", "dd/mm/yyyy"}});
    open();
    ASSERT_EQ(gChqDateFmt, "dd/mm/yyyy");
    gBatchPrint = true;
    ASSERT_TRUE(face->printDriven({"THETA", QDate(2024, 7, 9), "8", "", std::nullopt}));
    ASSERT_EQ(jobs().size(), 1);
    EXPECT_TRUE(PdfWords::firstPage(jobs().first()).find("09/07/2024"))
        << PdfWords::firstPage(jobs().first()).texts().join(' ').toStdString();
}

TEST_P(HandoffTest, WithoutAnAccountThePrintActionWarnsAndGoesOn)
{
    open();
    ASSERT_TRUE(face->Label6->text().isEmpty());
    face->Combo1->setEditText("ALPHA");
    DialogSeam::queueButton(QMessageBox::Ok);
    DialogSeam::queueButton(QMessageBox::Ok);
    face->Command2->click();
    EXPECT_EQ(DialogSeam::messages(), (QStringList{kNoAccount, kReady}));
    EXPECT_TRUE(previewShown());
}

TEST_P(HandoffTest, APayeeTooWideForItsBoxEvenWhenShrunkIsRefusedByNameAndKeptOnTheFace)
{
    account("HSB-001");
    open();
    const QString payee = QString(300, 'M');
    face->Combo1->setEditText(payee);
    face->Text1->setText("75");
    DialogSeam::clear();
    face->Command2->click();
    EXPECT_EQ(DialogSeam::messages(),
              QStringList{"The payee does not fit its box on the cheque, even in 6 point letters. Shorten it, or "
                          "widen its box in the cheque design. Nothing was printed."});
    EXPECT_FALSE(previewShown());
    EXPECT_TRUE(jobs().isEmpty());
    EXPECT_EQ(face->Combo1->currentText(), payee);
}

TEST_P(HandoffTest, AnEmptyOrBlankPayeeStopsThePrintAndKeepsTheEntry)
{
    account("HSB-001");
    open();
    for (const QString payee : {"", "   "}) {
        SCOPED_TRACE(payee.size());
        DialogSeam::clear();
        face->Combo1->setEditText(payee);
        face->Text1->setText("75");
        DialogSeam::queueButton(QMessageBox::Ok);
        face->Command2->click();
        EXPECT_EQ(DialogSeam::messages(), QStringList{kNoPayee});
        EXPECT_FALSE(previewShown());
        EXPECT_EQ(face->Text1->text(), "75");
        EXPECT_TRUE(jobs().isEmpty());
    }
}

TEST_P(HandoffTest, ACashChequePrintsWithoutTheStampAndTheNextOneHasItAgain)
{
    account("HSB-001");
    open();
    face->apay_Click();  // the crossing stamp on
    ASSERT_FALSE(face->Image3->pixmap().isNull());

    fill("cash", "10");
    pressPrint();
    enterInPreview(QMessageBox::No);
    fill("BETA", "20");
    pressPrint();
    enterInPreview(QMessageBox::No);

    ASSERT_EQ(jobs().size(), 2);
    EXPECT_TRUE(PdfWords::firstPage(jobs()[0]).find("cash"));
    EXPECT_EQ(PdfWords::imageCount(jobs()[0]), 0);
    EXPECT_TRUE(PdfWords::firstPage(jobs()[1]).find("BETA"));
    EXPECT_GT(PdfWords::imageCount(jobs()[1]), 0);
    EXPECT_FALSE(face->Image3->pixmap().isNull());
    EXPECT_TRUE(face->apay->isChecked());
    EXPECT_TRUE(cheques().isEmpty());
}

TEST_P(HandoffTest, ABatchDriverPrintsAtOnceAndRecordsWithoutAQuestion)
{
    const int acc = account("HSB-001");
    open();
    gBatchPrint = gAddToReport = true;
    const bool printed = face->printDriven({"GAMMA", QDate(2024, 4, 2), "300", "R1", QString("000777")});
    EXPECT_TRUE(printed);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    ASSERT_EQ(jobs().size(), 1);
    EXPECT_TRUE(PdfWords::firstPage(jobs().first()).find("GAMMA"));
    const QList<ChequeRow> rows = cheques();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].accKey, acc);
    EXPECT_EQ(rows[0].party, "GAMMA");
    EXPECT_EQ(rows[0].cno, 777);
    EXPECT_EQ(rows[0].ref, "R1");
    EXPECT_DOUBLE_EQ(rows[0].amt, 300);
    EXPECT_EQ(rows[0].cdate, "2024-04-02");
    EXPECT_TRUE(face->Combo1->currentText().isEmpty());  // cleared for the next row

    // The user's own print at the face meanwhile waits for Enter as always.
    fill("DELTA", "5");
    pressPrint();
    EXPECT_EQ(DialogSeam::messages(), QStringList{kReady});
    EXPECT_TRUE(previewShown());
    EXPECT_EQ(jobs().size(), 1);
}

TEST_P(HandoffTest, AReprintPrintsOnlyForTheFacesAccountAndRecordsNothing)
{
    account("HSB-001");
    open();
    gReprint = true;
    gReprintBank = "OTHER-002";
    DialogSeam::queueButton(QMessageBox::Ok);
    EXPECT_FALSE(face->printDriven({"EPSILON", kToday, "40", "", std::nullopt}));
    EXPECT_EQ(DialogSeam::messages(), QStringList{kNoAccount});
    EXPECT_TRUE(jobs().isEmpty());
    EXPECT_EQ(face->Combo1->currentText(), "EPSILON");  // the entry stays
    DialogSeam::clear();

    gReprintBank = "hsb-001";  // letter case counts
    DialogSeam::queueButton(QMessageBox::Ok);
    EXPECT_FALSE(face->printDriven({"EPSILON", kToday, "40", "", std::nullopt}));
    EXPECT_TRUE(jobs().isEmpty());
    DialogSeam::clear();

    gReprintBank = "HSB-001";
    EXPECT_TRUE(face->printDriven({"EPSILON", kToday, "40", "", std::nullopt}));
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    ASSERT_EQ(jobs().size(), 1);
    EXPECT_TRUE(PdfWords::firstPage(jobs().first()).find("EPSILON"));
    EXPECT_TRUE(cheques().isEmpty());
}

TEST_P(HandoffTest, AFailedDriverPrintIsReportedAndStoresNothing)
{
    account("HSB-001");
    open();
    usePrinter(QDir(out.path()).filePath("missing/folder/cheque.pdf"));
    gBatchPrint = gAddToReport = true;
    DialogSeam::queueButton(QMessageBox::Ok);
    EXPECT_FALSE(face->printDriven({"ZETA", kToday, "60", "", QString("000042")}));
    EXPECT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(cheques().isEmpty());
    EXPECT_EQ(face->Combo1->currentText(), "ZETA");  // nothing cleared
}

TEST_P(HandoffTest, DriversAreRefusedWhileTheFaceIsDesigned)
{
    const int acc = account("HSB-001");
    open();
    EXPECT_FALSE(face->refusedInDesign());
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    Openers::set("frmAccList.pick", [acc] { gPickedAcc = QString::number(acc); });
    face->newbank_Click();
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Ok);
    EXPECT_TRUE(face->refusedInDesign());
    EXPECT_EQ(DialogSeam::messages(), QStringList{"The Form is in Design Mode.Cannot Continue"});
}

TEST_P(HandoffTest, YesToAnExistingChequeNumberOpensThePreview)
{
    const int acc = account("HSB-001");
    addCheque(acc, 5, 100);
    open();
    gBatchPrint = true;  // left set by a batch window: the user's print stays interactive
    face->Combo1->setEditText("ETA");
    face->Text1->setText("12");
    face->setChequeNo("5");
    DialogSeam::queueButton(QMessageBox::Yes);
    DialogSeam::queueButton(QMessageBox::Ok);
    face->cngChno();
    ASSERT_EQ(DialogSeam::messages().size(), 2);
    EXPECT_EQ(DialogSeam::messages()[1], kReady);
    EXPECT_TRUE(previewShown());
    EXPECT_TRUE(jobs().isEmpty());
}

// The leaf is printed but the record fails: the preview goes (no second
// leaf from another Enter), the face keeps the cheque, and Save records it,
// as printed, once.
TEST_P(HandoffTest, AnUnrecordedPrintClosesThePreviewAndSaveRecordsItOnce)
{
    const int acc = account("HSB-001");
    addCheque(acc, 45, 10);
    open();
    fill("ALPHA", "1250");
    ASSERT_EQ(face->txtCno->text(), "000046");
    const QString figures = face->Text1->text();
    Db::exec(Db::main(), "DELETE FROM tblChequeDet");
    ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblChequeDet RENAME TO tblChequeAway"));

    pressPrint();
    DialogSeam::clear();
    enterInPreview(QMessageBox::Yes);
    EXPECT_EQ(jobs().size(), 1);
    // One warning says both, in sentences: not recorded, and where the leaf
    // was printed; the database's own words wait under the details.
    const QList<DialogSeam::Shown> shown = DialogSeam::taken();
    ASSERT_EQ(shown.size(), 2) << DialogSeam::messages().join("|").toStdString();
    EXPECT_EQ(shown[0].text, "Do you want to Record this Details?      ");
    EXPECT_EQ(shown[1].text, "The cheque was printed but not recorded. It stays on the cheque window; Save records "
                             "it.\nThe database did not take the record; Show Details gives its reason.\nThe cheque "
                             "was printed to the file " +
                                 jobs().first());
    EXPECT_TRUE(shown[1].detail.contains("tblChequeDet", Qt::CaseInsensitive)) << shown[1].detail.toStdString();
    EXPECT_FALSE(Forms::existing<frmPrevew>());
    EXPECT_EQ(face->Combo1->currentText(), "ALPHA");
    EXPECT_EQ(face->Text1->text(), figures);
    EXPECT_EQ(face->txtCno->text(), "000046");

    // Enter again reaches no preview: nothing more is printed.
    QTest::keyClick(face.get(), Qt::Key_Return);
    EXPECT_EQ(jobs().size(), 1);
    // Nothing that drives the face may overwrite the kept leaf before Save.
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Ok);
    EXPECT_TRUE(face->refusedWhileHolding());
    EXPECT_EQ(DialogSeam::messages(), QStringList{"The cheque window holds a printed cheque that is not recorded yet. "
                                                  "Save it there first; nothing has been printed."});
    EXPECT_EQ(face->Combo1->currentText(), "ALPHA");

    // Save while the register is still away says so the same way.
    DialogSeam::clear();
    QTest::mouseClick(face->Command5, Qt::LeftButton);
    const QList<DialogSeam::Shown> refused = DialogSeam::taken();
    ASSERT_EQ(refused.size(), 1) << DialogSeam::messages().join("|").toStdString();
    EXPECT_EQ(refused[0].text, "The cheque could not be saved.\r\nThe database did not take the record; Show Details "
                               "gives its reason.");
    EXPECT_TRUE(refused[0].detail.contains("tblChequeDet", Qt::CaseInsensitive)) << refused[0].detail.toStdString();

    ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblChequeAway RENAME TO tblChequeDet"));
    DialogSeam::clear();
    QTest::mouseClick(face->Command5, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Record Saved "});
    QTest::mouseClick(face->Command5, Qt::LeftButton);  // the emptied face saves nothing more
    const QList<ChequeRow> rows = cheques();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].status, "Printed");
    EXPECT_EQ(rows[0].party, "ALPHA");
    EXPECT_DOUBLE_EQ(rows[0].amt, 1250);
    EXPECT_EQ(rows[0].cno, 46);
    // The next cheque is an ordinary prepared one again.
    face->Combo1->setEditText("BETA");
    face->Text1->setText("5");
    face->Command5_Click();
    ASSERT_EQ(cheques().size(), 2);
    EXPECT_EQ(cheques()[1].status, "Prepared");
    EXPECT_FALSE(face->refusedWhileHolding());
}

// Another desk records the number while the printed leaf waits for its
// record: the leaf keeps its number, is recorded under it and the user is
// told that two cheques now carry it; no other number is offered. A leaf
// whose record failed is kept by the face, and Save records it the same way.
TEST_P(HandoffTest, APrintedLeafIsRecordedUnderItsPrintedNumberWhenAnotherDeskTookItMeanwhile)
{
    const int acc = account("HSB-001");
    addCheque(acc, 45, 10);
    open();
    const QString duplicate = face->lblDuplicate->text();
    fill("ALPHA", "1250");
    ASSERT_EQ(face->txtCno->text(), "000046");
    pressPrint();
    ASSERT_TRUE(Forms::existing<frmPrevew>());
    const QString told = Forms::existing<frmPrevew>()->lblDuplicate->text().arg("000046");
    DialogSeam::clear();
    DialogSeam::onMessage([&](const QString& text) {
        if (text == "Do you want to Record this Details?      ") {
            QString why;
            EXPECT_TRUE(TestSupport::otherDeskRecords(acc, 46, &why)) << why.toStdString();
        }
    });
    enterInPreview(QMessageBox::Yes);
    EXPECT_EQ(jobs().size(), 1);
    ASSERT_GE(DialogSeam::messages().size(), 2);  // then the file written
    EXPECT_EQ(DialogSeam::messages()[1], told);
    QList<ChequeRow> rows = cheques();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].cno, 46);
    EXPECT_EQ(rows[2].party, "ALPHA");

    // Printed, the record failed, another desk took the number, then Save.
    fill("BETA", "75");
    ASSERT_EQ(face->txtCno->text(), "000047");
    ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblChequeDet RENAME TO tblChequeAway"));
    pressPrint();
    DialogSeam::clear();
    enterInPreview(QMessageBox::Yes);
    ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblChequeAway RENAME TO tblChequeDet"));
    QString why;
    ASSERT_TRUE(TestSupport::otherDeskRecords(acc, 47, &why)) << why.toStdString();
    DialogSeam::clear();
    face->Command5_Click();
    EXPECT_EQ(DialogSeam::messages(), (QStringList{duplicate.arg("000047"), "Record Saved "}));
    rows = cheques();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[4].cno, 47);
    EXPECT_EQ(rows[4].party, "BETA");
    EXPECT_EQ(rows[4].status, "Printed");
    EXPECT_EQ(face->txtCno->text(), "000048");
}

// Words on the face that keeps a printed, unrecorded leaf reads no new
// number: the leaf keeps the one it was printed with, taken meanwhile or not.
TEST_P(HandoffTest, WordsOnAKeptPrintedLeafKeepsItsNumber)
{
    const int acc = account("HSB-001");
    addCheque(acc, 45, 10);
    open();
    fill("ALPHA", "1250");
    ASSERT_EQ(face->txtCno->text(), "000046");
    ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblChequeDet RENAME TO tblChequeAway"));
    pressPrint();
    enterInPreview(QMessageBox::Yes);
    ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblChequeAway RENAME TO tblChequeDet"));
    QString why;
    ASSERT_TRUE(TestSupport::otherDeskRecords(acc, 46, &why)) << why.toStdString();
    QTest::mouseClick(face->Command1, Qt::LeftButton);
    EXPECT_EQ(face->txtCno->text(), "000046");
    DialogSeam::clear();
    face->Command5_Click();
    EXPECT_EQ(DialogSeam::messages(), (QStringList{face->lblDuplicate->text().arg("000046"), "Record Saved "}));
    const QList<ChequeRow> rows = cheques();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].cno, 46);
    EXPECT_EQ(rows[2].status, "Printed");
}

// The leaf went out with 000000 (Print before Words on a new account): its
// record takes the account's next number, never 000000.
TEST_P(HandoffTest, ALeafPrintedWithoutANumberIsRecordedUnderTheNextOne)
{
    const int acc = account("HSB-001");
    open();
    face->Combo1->setEditText("ALPHA");
    face->Text1->setText("12");
    face->setChequeNo("000000");
    pressPrint();
    DialogSeam::clear();
    enterInPreview(QMessageBox::Yes);
    ASSERT_EQ(cheques().size(), 1);
    EXPECT_EQ(cheques()[0].cno, 1);
    addCheque(acc, 2, 10);
    face->Combo1->setEditText("BETA");
    face->Text1->setText("12");
    face->setChequeNo("");
    pressPrint();
    enterInPreview(QMessageBox::Yes);
    ASSERT_EQ(cheques().size(), 3);
    EXPECT_EQ(cheques()[2].cno, 3);
}

// The face holds a printed leaf whose record failed: account HSB-001,
// number 000046, ALPHA, 1,250.00; a second account HSB-002 is listed.
class HeldLeaf : public HandoffTest {
protected:
    void holdLeaf()
    {
        first = account("HSB-001");
        second = account("HSB-002");
        addCheque(first, 45, 10);
        open();
        ASSERT_EQ(face->MBankauto, first);
        fill("ALPHA", "1250");
        ASSERT_EQ(face->txtCno->text(), "000046");
        printedWords = gWords;
        ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblChequeDet RENAME TO tblChequeAway"));
        pressPrint();
        enterInPreview(QMessageBox::Yes);
        ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblChequeAway RENAME TO tblChequeDet"));
        ASSERT_TRUE(face->holding());
        ASSERT_EQ(jobs().size(), 1);
        DialogSeam::clear();
    }
    // The boxes changed after the print: none of this may reach the register.
    void editBoxes()
    {
        face->Combo1->setEditText("OTHER");
        face->Text1->setText("5");
        face->setChequeNo("000099");
        face->dt->setDate(kToday.addDays(3));
    }
    // The register holds the printed leaf once, as it went to the printer.
    void expectRecordedAsPrinted()
    {
        const QList<ChequeRow> rows = cheques();
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[1].accKey, first);
        EXPECT_EQ(rows[1].bank, "HSB-001");
        EXPECT_EQ(rows[1].cno, 46);
        EXPECT_EQ(rows[1].party, "ALPHA");
        EXPECT_DOUBLE_EQ(rows[1].amt, 1250);
        EXPECT_EQ(rows[1].cdate, kToday.toString("yyyy-MM-dd"));
        EXPECT_EQ(rows[1].towords, printedWords);
        EXPECT_EQ(rows[1].status, "Printed");
        EXPECT_FALSE(face->holding());
    }
    QString question() const { return "The cheque window holds the printed cheque 000046 to ALPHA for #1,250.00"; }
    int first = 0, second = 0;
    QString printedWords;
};

TEST_P(HeldLeaf, TheAccountStaysAndSaveRecordsTheLeafAsPrintedWhateverTheBoxesShow)
{
    holdLeaf();
    // Another account, from the list or by a design: refused, saying what
    // was refused and why.
    for (int i = 2; i <= face->banknameCount(); ++i)
        if (face->banknameCaption(i) == "HSB-002") {
            DialogSeam::queueButton(QMessageBox::Ok);
            face->bankname_Click(i);
        }
    Openers::set("frmAccList.pick", [this] { gPickedAcc = QString::number(second); });
    face->newbank_Click();
    EXPECT_EQ(DialogSeam::messages(),
              (QStringList{"The cheque window holds a printed cheque that is not recorded yet. Save it first; until "
                           "then no other account can be chosen.",
                           "The cheque window holds a printed cheque that is not recorded yet. Save it first; until "
                           "then the cheque design cannot be opened."}));
    EXPECT_FALSE(face->Text4->isVisible()) << "no design was opened";
    EXPECT_EQ(face->MBankauto, first);
    EXPECT_EQ(face->Label6->text(), "HSB-001");
    // The same account again keeps the leaf on the face.
    DialogSeam::clear();
    face->chooseAccount("HSB-001");
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << DialogSeam::messages().join('|').toStdString();
    EXPECT_EQ(face->Combo1->currentText(), "ALPHA");
    EXPECT_EQ(face->txtCno->text(), "000046");
    // A print at the face would put a second leaf out under its number.
    DialogSeam::queueButton(QMessageBox::Ok);
    QTest::mouseClick(face->Command2, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{face->lblHolding->text()});
    EXPECT_EQ(jobs().size(), 1);

    editBoxes();
    DialogSeam::clear();
    QTest::mouseClick(face->Command5, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Record Saved "});
    expectRecordedAsPrinted();
    EXPECT_EQ(face->txtCno->text(), "000047");
    // The face is free again.
    face->chooseAccount("HSB-002");
    EXPECT_EQ(face->MBankauto, second);
}

TEST_P(HeldLeaf, ClearAsksFirstNamingTheLeaf)
{
    holdLeaf();
    // Cancel: everything stays.
    DialogSeam::queueButton(QMessageBox::Cancel);
    face->ren_Click();
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages()[0].startsWith(question())) << DialogSeam::messages()[0].toStdString();
    EXPECT_TRUE(face->holding());
    EXPECT_EQ(face->Combo1->currentText(), "ALPHA");
    EXPECT_EQ(cheques().size(), 1);

    // Yes: recorded as printed, then cleared.
    editBoxes();
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    face->ren_Click();
    EXPECT_EQ(DialogSeam::messages().size(), 2);
    expectRecordedAsPrinted();
    EXPECT_EQ(face->Combo1->currentText(), "");
}

TEST_P(HeldLeaf, LeftUnrecordedOnTheUsersWordTheLogKeepsItsNumber)
{
    holdLeaf();
    QFile::remove(ProgramLog::path());
    DialogSeam::queueButton(QMessageBox::No);
    face->ren_Click();
    EXPECT_FALSE(face->holding());
    EXPECT_EQ(face->Combo1->currentText(), "");
    EXPECT_EQ(cheques().size(), 1) << "nothing recorded";
    QFile log(ProgramLog::path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << ProgramLog::path().toStdString();
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains("Printed cheque 000046 of the account \"HSB-001\"")) << logged.toStdString();
    EXPECT_TRUE(logged.contains("\"ALPHA\" for #1,250.00")) << logged.toStdString();
    // Nothing is held: the next Clear asks nothing.
    DialogSeam::clear();
    face->ren_Click();
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
}

TEST_P(HeldLeaf, ClosingTheWindowAndQuittingAskFirst)
{
    holdLeaf();
    DialogSeam::queueButton(QMessageBox::Cancel);
    EXPECT_FALSE(face->close());
    EXPECT_TRUE(face->isVisible());
    EXPECT_TRUE(face->holding());
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages()[0].startsWith(question()));

    // Exit: Yes to leaving, then Cancel to the leaf: the program stays.
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    DialogSeam::queueButton(QMessageBox::Cancel);
    face->ext_Click();
    ASSERT_EQ(DialogSeam::messages().size(), 2);
    EXPECT_TRUE(DialogSeam::messages()[1].startsWith(question()));
    EXPECT_TRUE(Db::main().isOpen()) << "nothing closed";
    EXPECT_TRUE(face->holding());

    // Closing with Yes records the leaf, then the window goes.
    editBoxes();
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    EXPECT_TRUE(face->close());
    EXPECT_FALSE(face->isVisible());
    expectRecordedAsPrinted();
}

QUILLET_ENGINES(HeldLeaf);

QUILLET_ENGINES(HandoffTest);

// Runs alone (see tests/CMakeLists.txt): it stops and starts the shared
// server. A number box that kept its number while the server was down holds
// no number of the register: Save and the print's record read it again.
class ServerRestartHandoff : public HandoffTest {};

TEST_P(ServerRestartHandoff, ANumberFromAFailedReadIsReadAgainBySaveAndByThePrintsRecord)
{
    QUILLET_NEEDS_PG_CONTROL();
    TestSupport::PgKeptUp up;
    const int acc = account("HSB-001");
    addCheque(acc, 45, 10);
    open();
    face->Combo1->setEditText("ALPHA");
    const auto wordsWithTheServerDown = [&] {
        const QString shown = face->txtCno->text();
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_TRUE(TestSupport::pgCtl("-w -m fast stop"));
        DialogSeam::clear();
        QTest::mouseClick(face->Command1, Qt::LeftButton);
        EXPECT_TRUE(DialogSeam::messages().join('|').contains("The next cheque number could not be read."))
            << DialogSeam::messages().join('|').toStdString();
        EXPECT_EQ(face->txtCno->text(), shown) << "the box keeps the last number it showed";
        EXPECT_TRUE(face->cnoFromFailure);
        EXPECT_TRUE(TestSupport::pgCtl("-w start"));
        DialogSeam::clear();
    };

    face->Text1->setText("12");
    wordsWithTheServerDown();
    face->Command5_Click();
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Record Saved "});
    ASSERT_EQ(cheques().size(), 2);
    EXPECT_EQ(cheques()[1].cno, 46);
    EXPECT_EQ(face->txtCno->text(), "000047");

    face->Combo1->setEditText("BETA");
    face->Text1->setText("15");
    wordsWithTheServerDown();
    pressPrint();
    enterInPreview(QMessageBox::Yes);
    ASSERT_EQ(cheques().size(), 3);
    EXPECT_EQ(cheques()[2].cno, 47);
    EXPECT_EQ(cheques()[2].party, "BETA");
    EXPECT_EQ(jobs().size(), 1);
}

// The record after a print meets the outage first: it says so without the
// connection dialog, and Save records the cheque once the server is back.
TEST_P(ServerRestartHandoff, AnOutageMetByThePrintsRecordSaysSoAndSaveRecordsOnceTheServerIsBack)
{
    QUILLET_NEEDS_PG_CONTROL();
    TestSupport::PgKeptUp up;
    account("HSB-001");
    open();
    fill("ALPHA", "1250");
    pressPrint();
    ASSERT_TRUE(previewShown());
    ASSERT_TRUE(TestSupport::pgCtl("-w -m fast stop"));
    DialogSeam::clear();
    enterInPreview(QMessageBox::Yes);
    EXPECT_EQ(jobs().size(), 1);
    const QList<DialogSeam::Shown> told = DialogSeam::taken();
    const auto unrecorded = std::find_if(told.begin(), told.end(), [](const DialogSeam::Shown& box) {
        return box.text.startsWith("The cheque was printed but not recorded.");
    });
    ASSERT_NE(unrecorded, told.end()) << DialogSeam::messages().join('|').toStdString();
    // The message itself names the file printed to, as on the embedded
    // database; only the driver's text waits under the details.
    EXPECT_EQ(unrecorded->text, "The cheque was printed but not recorded. It stays on the cheque window; Save "
                                "records it.\nThe database server cannot be reached. Check the network or the "
                                "server, then try again.\nThe cheque was printed to the file " +
                                    jobs().first())
        << unrecorded->text.toStdString();
    EXPECT_TRUE(unrecorded->detail.contains("connect")) << "the driver's text, under details: "
                                                        << unrecorded->detail.toStdString();
    EXPECT_FALSE(unrecorded->detail.contains(jobs().first())) << unrecorded->detail.toStdString();
    EXPECT_EQ(Forms::existing<frmSQL>(), nullptr) << "the connection dialog opened mid-work";

    ASSERT_TRUE(TestSupport::pgCtl("-w start"));
    DialogSeam::clear();
    face->Command5_Click();
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Record Saved "});
    ASSERT_EQ(cheques().size(), 1);
    EXPECT_EQ(cheques()[0].party, "ALPHA");
    EXPECT_EQ(Forms::existing<frmSQL>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerRestartHandoff, ::testing::Values(TestSupport::Engine::PostgreSQL),
                         [](const auto& info) { return std::string(TestSupport::engineName(info.param)); });

}  // namespace
