// The preview window and the hand-off's own rules: keys, blinking hint,
// band and frame, the interactive checks, the CASH rule, and one print at a
// time.

#include <gtest/gtest.h>

#include <QLabel>
#include <QFrame>
#include <QPrinter>
#include <QTest>
#include <QTimer>

#include "PdfWords.h"
#include "PrintRig.h"
#include "TestSupport.h"
#include "kit/Forms.h"
#include "data/Globals.h"
#include "print/ChequePrinter.h"
#include "print/PrintHandoff.h"
#include "print/frmPrevew.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"

using namespace PrintEngine;
using PrintHandoff::Origin;

namespace {

// Each test gets its own temporary home and print rig; the rig counts what the hand-off did (jobs
// written, menus opened, face clears) so tests can check it afterwards.
class PreviewTest : public ::testing::Test {
protected:
    TestSupport::TempHome home;
    PrintRig rig;

    // A print started by the user returns false even when it opens the preview, so the result is
    // whatever preview now exists, or null when the hand-off refused before opening one.
    frmPrevew* openPreview(const FaceSnapshot& face = sampleFace())
    {
        EXPECT_FALSE(PrintHandoff::print(face, {}, Origin::User));
        return Forms::existing<frmPrevew>();
    }
    // Answers the hand-off's message, then No to the record question.
    static void declineRecording()
    {
        // Queued in the order the dialogs come up: Ok answers the hand-off's message, and only
        // then does No answer the record question.
        DialogSeam::queueButton(QMessageBox::Ok);
        DialogSeam::queueButton(QMessageBox::No);
    }
};

TEST_F(PreviewTest, TheWindowTakesTheChequesSizeWithItsBandHintAndFrame)
{
    FaceSnapshot face = sampleFace();
    face.chequeSize = QSize(7200, 3000);
    frmPrevew* p = openPreview(face);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isVisible());
    // The sizes here come out at 15 twips per pixel: 7200 x 3000 twips gives 480 x 200, and a top
    // of 2720 gives 181.
    EXPECT_EQ(p->size(), QSize(480, 200));
    EXPECT_EQ(p->Label6->geometry(), QRect(0, 160, 480, 41));  // top 2400, 615 high
    EXPECT_EQ(p->Label11->y(), 181);                           // top 2720
    EXPECT_EQ(p->Shape1->size(), QSize(481, 200));             // 7220 x 3000
    EXPECT_EQ(p->Label11->text(), QStringLiteral("Press 'Enter' key to Print 'Esc' to Cancel"));

    // The hint blinks: black, red, black.
    auto colour = [&] { return p->Label11->palette().color(QPalette::WindowText); };
    EXPECT_EQ(colour(), QColor(Qt::black));
    EXPECT_EQ(p->Timer1->interval(), 300);
    // Calling the timer's slot directly advances the blink one step without waiting for the 300 ms
    // tick.
    p->Timer1_Timer();
    EXPECT_EQ(colour(), QColor(200, 0, 0));
    p->Timer1_Timer();
    EXPECT_EQ(colour(), QColor(Qt::black));

    // The preview's fields: the payee left-aligned at the face's place, the
    // date in the cheque's format, the grey captions raised above the face's.
    const ChequeItem* date = findItem(p->fields(), QStringLiteral("Label17"));
    ASSERT_TRUE(date);
    EXPECT_EQ(date->field.text, QStringLiteral("15-03-2024"));
    EXPECT_EQ(date->field.rect, QRect(8800, 400, 1575, 285));
    const ChequeItem* caption = findItem(p->fields(), QStringLiteral("Label2"));
    ASSERT_TRUE(caption);
    // The caption tops are raised above the face's own tops by 52 and 50 twips (1200 and 1800).
    EXPECT_EQ(caption->field.rect.top(), 1200 - 52);
    EXPECT_EQ(findItem(p->fields(), QStringLiteral("Label3"))->field.rect.top(), 1800 - 50);

    // A right click anywhere on the preview opens the rig's menu exactly once.
    QTest::mouseClick(p, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(rig.menus, 1);
}

TEST_F(PreviewTest, EscClosesThePreviewAndEmptiesOnlyTheSecondPayeeLine)
{
    frmPrevew* p = openPreview();
    ASSERT_TRUE(p);
    QTest::keyClick(p, Qt::Key_Escape);
    EXPECT_EQ(Forms::existing<frmPrevew>(), nullptr);
    // Esc empties only the second payee line; the full clear is not run and nothing is printed.
    EXPECT_EQ(rig.payee2Cleared, 1);
    EXPECT_EQ(rig.cleared, 0);
    EXPECT_TRUE(rig.jobs().isEmpty());
}

TEST_F(PreviewTest, NoCopiesPrintsNothingAndKeepsThePreview)
{
    // A copy count of zero makes Enter do nothing: no job, the copy number stays 0, and the same
    // preview stays open.
    gPrintCount = 0;
    frmPrevew* p = openPreview();
    ASSERT_TRUE(p);
    QTest::keyClick(p, Qt::Key_Return);
    EXPECT_TRUE(rig.jobs().isEmpty());
    EXPECT_EQ(gCopyNo, 0);
    EXPECT_EQ(Forms::existing<frmPrevew>(), p);
}

TEST_F(PreviewTest, TheInteractiveChecksWarnOnNoAccountAndStopOnABlankPayee)
{
    PrintHandoff::Messages texts;
    texts.noPayee = QStringLiteral("NOPAYEE");
    texts.noAccount = QStringLiteral("NOACCOUNT");
    texts.ready = QStringLiteral("READY");

    FaceSnapshot face = sampleFace();
    // A missing account only warns: the NOACCOUNT message is followed by READY and the preview
    // opens.
    face.accountName.clear();
    face.accountKey = 0;
    EXPECT_FALSE(PrintHandoff::print(face, texts, Origin::User));
    EXPECT_EQ(DialogSeam::messages(), (QStringList{QStringLiteral("NOACCOUNT"), QStringLiteral("READY")}));
    EXPECT_TRUE(Forms::existing<frmPrevew>());
    Forms::unload<frmPrevew>();

    DialogSeam::clear();
    face = sampleFace();
    // A payee of nothing but blanks counts as empty, so NOPAYEE stops the print before the preview
    // opens.
    face.payee.text = QStringLiteral("   ");
    EXPECT_FALSE(PrintHandoff::print(face, texts, Origin::User));
    EXPECT_EQ(DialogSeam::messages(), QStringList{QStringLiteral("NOPAYEE")});
    EXPECT_EQ(Forms::existing<frmPrevew>(), nullptr);
    EXPECT_TRUE(rig.jobs().isEmpty());
}

TEST_F(PreviewTest, ACashChequePrintsWithoutTheStampAndTheNextOneWithIt)
{
    rig.use(QStringLiteral("Landscape"));
    FaceSnapshot face = sampleFace();
    face.stamp = {redPicture(130, 34), QRect(600, 300, 1950, 510)};
    struct Case {
        const char* payee;
        int pictures;
    };
    // The face is reused across cases, so a cheque after a cash one must get its stamp back. The
    // match ignores letter case but not blanks: " CASH" with a leading space keeps the stamp. Jobs
    // accumulate, so last() is the job this case wrote.
    for (const Case c : {Case{"cash", 0}, Case{"BETA", 1}, Case{"Cash", 0}, Case{" CASH", 1}}) {
        SCOPED_TRACE(c.payee);
        face.payee.text = QString::fromLatin1(c.payee);
        declineRecording();
        frmPrevew* p = openPreview(face);
        ASSERT_TRUE(p);
        QTest::keyClick(p, Qt::Key_Return);
        ASSERT_FALSE(rig.jobs().isEmpty());
        EXPECT_EQ(PdfWords::imageCount(rig.jobs().last()), c.pictures);
    }
}

TEST_F(PreviewTest, WhileOnePrintRunsASecondEnterOrADriversTickStartsNothing)
{
    gPrintCount = 1;
    modReg::saveSetting(QStringLiteral("quillet"), QStringLiteral("sec"), QStringLiteral("ask"), QStringLiteral("1"));
    declineRecording();
    frmPrevew* p = openPreview();
    ASSERT_TRUE(p);
    bool driverPrinted = true;
    // This callback runs in the middle of the first Enter's print. The nested Enter and the
    // driver's print must start nothing. Returning true accepts the dialog and sends that one job
    // to the rig's PDF path.
    setPrinterDialog([&](QPrinter& printer) {
        // The printer dialog lets events through: another Enter, a batch tick.
        QTest::keyClick(p, Qt::Key_Return);
        gBatchPrint = true;
        FaceSnapshot other = sampleFace();
        other.payee.text = QStringLiteral("BETA");
        driverPrinted = PrintHandoff::print(other, {}, Origin::Driver);
        // The refused driver print must not have put its BETA face into the open preview.
        EXPECT_EQ(p->face().payee.text, QStringLiteral("ALPHA"));  // not refilled mid-print
        gBatchPrint = false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(rig.printerPath());
        return true;
    });
    QTest::keyClick(p, Qt::Key_Return);
    EXPECT_FALSE(driverPrinted);
    EXPECT_TRUE(PdfWords::firstPage(rig.printerPath()).find(QStringLiteral("ALPHA")));
    // One clear and one record question show that only the outer print ran.
    EXPECT_EQ(rig.cleared, 1);
    EXPECT_EQ(DialogSeam::messages().count(QStringLiteral("Do you want to Record this Details?      ")), 1);
}

TEST_F(PreviewTest, AVoucherPrintClosesThePreviewAndClearsItsSwitch)
{
    rig.use(QStringLiteral("Portrait"));
    gBatchPrint = true;
    // A voucher print from a driver closes the preview, resets the switch and writes exactly one
    // job.
    gPVPrint = true;
    EXPECT_TRUE(PrintHandoff::print(sampleFace(), {}, Origin::Driver));
    EXPECT_FALSE(gPVPrint);
    EXPECT_EQ(Forms::existing<frmPrevew>(), nullptr);
    EXPECT_EQ(rig.jobs().size(), 1);
}

}  // namespace
