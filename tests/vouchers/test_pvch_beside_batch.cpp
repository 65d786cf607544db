// The cheque with voucher window opened from the face while Batch Printing
// stands open with "Add to Report" ticked: its cheque takes the account's
// next number, and the face's number never falls below the account's.

#include <gtest/gtest.h>

#include <QCheckBox>

#include "../workspace/EntryFixture.h"
#include "app/Openers.h"
#include "batch/frmBPrint.h"
#include "kit/Forms.h"
#include "masters/Payees.h"
#include "vouchers/frmPVCh.h"

namespace {

class PVChBesideBatch : public EntryFixture::EntryFace {
protected:
    void TearDown() override
    {
        Forms::unload<frmPVCh>();
        Forms::unload<frmBPrint>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Openers::clear();
        Forms::registry().remove("frmMain");
        gBatchPrint = false;
        EntryFace::TearDown();
    }
};

TEST_P(PVChBesideBatch, TheVouchersChequeTakesTheAccountsNextNumber)
{
    const int acc = account(QStringLiteral("HBK2-2002"));
    addCheque(acc, 600, 10);
    ASSERT_TRUE(Payees::add(Db::main(), 1, QStringLiteral("ALPHA")));
    Openers::registerAll();
    frmMain& f = open();
    Forms::registry().insert("frmMain", QPointer<QWidget>(face.get()));
    ASSERT_EQ(f.txtCno->text(), "000601");

    // Batch Printing generates its rows, recording on.
    frmBPrint::openWindow("frmMain");
    frmBPrint* batch = Forms::existing<frmBPrint>();
    ASSERT_TRUE(batch);
    ASSERT_TRUE(batch->Check1->isChecked());
    batch->cmbBatch->setEditText("ACME");
    batch->txtAmt->setText("100");
    batch->txtNo->setText("2");
    QTest::mouseClick(batch->Command3, Qt::LeftButton);
    ASSERT_EQ(batch->model->rowCount(), 2);
    ASSERT_TRUE(gAddToReport);

    // The face's "Print Cheque+ PV".
    f.chpv->trigger();
    frmPVCh* w = Forms::existing<frmPVCh>();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->lblBank->currentText(), "HBK2-2002");
    EXPECT_EQ(w->lblCNo->text(), "000601") << "the account's next number is offered";
    w->txtPay->setEditText(QStringLiteral("ALPHA"));
    w->txtAmount->setText(QStringLiteral("250.00"));
    DialogSeam::clear();
    QTest::mouseClick(w->cmd, Qt::LeftButton);
    ASSERT_FALSE(w->lblRef->text().isEmpty()) << DialogSeam::messages().join(" | ").toStdString();
    EXPECT_EQ(w->lblCNo->text(), "000601");

    const QList<EntryFixture::ChequeRow> stored = cheques();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1].cno, 601);
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT cno FROM tblPV WHERE chkAutokey = ?", {w->lblRef->text().toInt()})
                  .toString()
                  .toInt(),
              601);
    // The face follows the store, on past the account's numbers.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.txtCno->text(), "000602");
}

// Typed over with 000000, the voucher's cheque is refused: no leaf is
// numbered 0, and nothing is stored.
TEST_P(PVChBesideBatch, AChequeNumberedZeroIsRefused)
{
    const int acc = account(QStringLiteral("HBK2-2002"));
    addCheque(acc, 600, 10);
    Openers::registerAll();
    frmMain& f = open();
    Forms::registry().insert("frmMain", QPointer<QWidget>(face.get()));
    f.chpv->trigger();
    frmPVCh* w = Forms::existing<frmPVCh>();
    ASSERT_TRUE(w);
    w->txtPay->setEditText(QStringLiteral("ALPHA"));
    w->txtAmount->setText(QStringLiteral("250.00"));
    w->lblCNo->setText(QStringLiteral("000000"));
    DialogSeam::clear();
    QTest::mouseClick(w->cmd, Qt::LeftButton);
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages()[0].contains("000000")) << DialogSeam::messages()[0].toStdString();
    EXPECT_EQ(cheques().size(), 1);
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT count(*) FROM tblPV").toInt(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.txtCno->text(), "000601");
}

QUILLET_ENGINES(PVChBesideBatch);

}  // namespace
