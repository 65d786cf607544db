// "Print Cheque" of the cheque-with-voucher window through the real face:
// the voucher's account, payee, figures and words on the PDF, no register
// row added, and the face's batch switch held only while the window is open.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "DisplayInput.h"
#include "PdfPrintFixture.h"
#include "vouchers/frmPVCh.h"

using namespace EntryFixture;

namespace {

class PVChPrint : public PdfPrintFace {
protected:
    void SetUp() override
    {
        PdfPrintFace::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gUserType = gUserName = "Admin";
        account("AAA-001");
        hsb = account("HSB-001");
        addCheque(hsb, 57, 10);
        open();
        Forms::registry().insert("frmMain", QPointer<QWidget>(face.get()));
    }
    void TearDown() override
    {
        Forms::unload<frmPVCh>();
        Forms::registry().remove("frmMain");
        PdfPrintFace::TearDown();
    }
    frmPVCh* fill(const QString& bank, const QString& lines)
    {
        frmPVCh* w = frmPVCh::openWindow({{"lbldec", "100"}});
        w->lblBank->setEditText(bank);
        w->txtPay->setEditText("OMEGA");
        w->txtBeing->setText("RENT");
        QApplication::clipboard()->setText(lines);
        w->Command10->click();
        return w;
    }
    int hsb = 0;
};

TEST_P(PVChPrint, PrintChequePrintsTheBillTotalOnTheVouchersAccount)
{
    frmPVCh* w = fill("hsb-001", "B1\t\t\t100\r\nB2\t\t\t25.5\r\n");
    EXPECT_TRUE(gBatchPrint);
    EXPECT_EQ(w->lblCNo->text(), "000058");
    ASSERT_TRUE(w->cmd_Click()) << DialogSeam::messages().join('|').toStdString();
    ASSERT_FALSE(w->Command11->isHidden());
    ASSERT_TRUE(w->Command11_Click()) << DialogSeam::messages().join('|').toStdString();
    ASSERT_EQ(jobs().size(), 1);
    const PdfWords::Page page = PdfWords::firstPage(jobs().first());
    EXPECT_TRUE(page.find("OMEGA"));
    EXPECT_TRUE(wordWith(page, "125.50"));
    EXPECT_TRUE(page.find("Twenty"));
    EXPECT_EQ(face->Label6->text(), "HSB-001");
    EXPECT_EQ(face->txtCno->text(), "000059");
    // The saved row stays the only new one, still "Prepared".
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet").toInt(), 2);
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet WHERE status = 'Prepared'").toInt(), 1);

    w->close();
    EXPECT_FALSE(gBatchPrint);
    // The face prints on its own again: preview first, then the record question.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Forms::unload<frmPrevew>();
    DialogSeam::clear();
    typeInto(face->Combo1, "ZETA");
    DialogSeam::queueButton(QMessageBox::No);
    words("40");
    DialogSeam::queueButton(QMessageBox::Ok);
    QTest::mouseClick(face->Command2, Qt::LeftButton);
    frmPrevew* preview = Forms::existing<frmPrevew>();
    ASSERT_TRUE(preview && preview->isVisible());
    EXPECT_EQ(jobs().size(), 1);
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    QTest::keyClick(preview, Qt::Key_Return);
    EXPECT_TRUE(DialogSeam::messages().contains("Do you want to Record this Details?      "));
    EXPECT_EQ(jobs().size(), 2);
}

TEST_P(PVChPrint, PrintChequeRefusesWhatItCannotPrintRight)
{
    frmPVCh* w = fill("HSB-001", "B1\t\t\t10\r\n");
    ASSERT_TRUE(w->cmd_Click());
    // An account the face does not offer.
    w->lblBank->setEditText("NOWHERE");
    DialogSeam::clear();
    EXPECT_FALSE(w->Command11_Click());
    EXPECT_EQ(DialogSeam::messages().size(), 1);
    // The face in design mode.
    w->lblBank->setEditText("HSB-001");
    const int acc = hsb;
    Openers::set("frmAccList.pick", [acc] { gPickedAcc = QString::number(acc); });
    face->newbank_Click();
    DialogSeam::clear();
    EXPECT_FALSE(w->Command11_Click());
    EXPECT_EQ(DialogSeam::messages(), QStringList{"The Form is in Design Mode.Cannot Continue"});
    face->newbank_Click();
    EXPECT_TRUE(jobs().isEmpty());
}

// The face follows what the program stores on its account: a freshly chosen
// account offers its next number, a cheque the voucher window stores moves
// an offered number on, a number typed on the face stays even when another
// window stores it, and the face's own Save then asks about it.
TEST_P(PVChPrint, TheFaceMovesOnWhenAnotherWindowStoresAChequeOfItsAccountAndKeepsATypedNumber)
{
    face->chooseAccount("HSB-001");
    ASSERT_EQ(face->txtCno->text(), "000058") << "the account's next number, not its design's start";
    const auto storeVoucher = [&](const QString& cno) {
        frmPVCh* w = fill("HSB-001", "B1\t\t\t100\r\n");
        w->lblCNo->setFocus();
        w->lblCNo->selectAll();
        QTest::keyClicks(w->lblCNo, cno);
        DialogSeam::clear();
        QTest::mouseClick(w->cmd, Qt::LeftButton);
        Forms::unload<frmPVCh>();
        return Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet WHERE AccAutokey = ? AND cno = ?",
                          {hsb, cno.toInt()})
                   .toInt() == 1;
    };
    const auto shows = [&](const QString& cno) {
        return DisplayInput::waitFor([&] { return face->txtCno->text() == cno; });
    };
    ASSERT_TRUE(storeVoucher("000058")) << DialogSeam::messages().join('|').toStdString();
    EXPECT_TRUE(shows("000059")) << face->txtCno->text().toStdString();

    // Typed on the face, a number stays, free or stored by another window:
    // it is the leaf in hand.
    face->txtCno->setFocus();
    face->txtCno->selectAll();
    QTest::keyClicks(face->txtCno, "000070");
    face->Text3->setFocus();
    ASSERT_TRUE(storeVoucher("000059"));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(face->txtCno->text(), "000070");
    ASSERT_TRUE(storeVoucher("000070"));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(face->txtCno->text(), "000070");

    // The face's Save asks about it, and takes the next free number on the
    // question's default.
    DialogSeam::clear();
    typeInto(face->Combo1, "ZETA");
    face->Text1->clear();
    typeInto(face->Text1, "40");
    QTest::mouseClick(face->Command5, Qt::LeftButton);
    EXPECT_TRUE(DialogSeam::messages().contains(
        "The cheque number 000070 is already recorded for this account. Record this cheque as 000071?"))
        << DialogSeam::messages().join('|').toStdString();
    EXPECT_EQ(DialogSeam::messages().last(), "Record Saved ") << DialogSeam::messages().join('|').toStdString();
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet WHERE AccAutokey = ? AND cno = 71", {hsb})
                  .toInt(),
              1);
    EXPECT_TRUE(shows("000072"));
}

// The window stays open after its Save, as a user leaves it: the face's
// offered number moves on past the number the window just used, and stays
// there after the window's Print Cheque, so the face's own Save does not
// meet it taken.
TEST_P(PVChPrint, TheFaceMovesOnPastTheNumberTheOpenVoucherWindowJustUsed)
{
    face->chooseAccount("HSB-001");
    ASSERT_EQ(face->txtCno->text(), "000058");
    frmPVCh* w = fill("HSB-001", "B1\t\t\t100\r\n");
    ASSERT_EQ(w->lblCNo->text(), "000058");
    DialogSeam::clear();
    QTest::mouseClick(w->cmd, Qt::LeftButton);
    ASSERT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet WHERE AccAutokey = ? AND cno = 58", {hsb})
                  .toInt(),
              1)
        << DialogSeam::messages().join('|').toStdString();
    EXPECT_TRUE(DisplayInput::waitFor([&] { return face->txtCno->text() == "000059"; }))
        << face->txtCno->text().toStdString();
    // Its Print Cheque puts the window's cheque on the face to print it; the
    // face then offers the next free number again, not the one printed.
    ASSERT_TRUE(w->Command11_Click()) << DialogSeam::messages().join('|').toStdString();
    EXPECT_EQ(jobs().size(), 1);
    EXPECT_EQ(face->txtCno->text(), "000059");
}

QUILLET_ENGINES(PVChPrint);

}  // namespace
