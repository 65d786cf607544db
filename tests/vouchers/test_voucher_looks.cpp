// The voucher windows as a reader sees them, in English: the titles, and
// every caption whole, clear of the boxes beside it and inside the window.

#include <QCheckBox>

#include "VoucherWindowFixture.h"
#include "WindowGeometry.h"
#include "vouchers/frmPVCh.h"

namespace {

class VoucherLooks : public VoucherWindows {
protected:
    void TearDown() override
    {
        Forms::unload<frmPVCh>();
        gBatchPrint = false;
        VoucherWindows::TearDown();
    }
    static std::string faults(QWidget* w)
    {
        QCoreApplication::processEvents();
        return (WindowGeometry::cutCaptions(w) + WindowGeometry::overlaps(w)).join('\n').toStdString();
    }
};

TEST_P(VoucherLooks, CaptionsStandWholeAndClearOfTheirBoxes)
{
    frmRV* rv = open<frmRV>(addCheque(1, two, 0, 10));
    ASSERT_TRUE(rv);
    EXPECT_EQ(rv->windowTitle(), "Receipt Voucher");
    EXPECT_TRUE(rv->findChild<QCheckBox*>("Check1")->isVisibleTo(rv));
    EXPECT_EQ(faults(rv), "");

    frmPV* pv = open<frmPV>(addCheque(1, two, 10, 0));
    ASSERT_TRUE(pv);
    EXPECT_EQ(faults(pv), "");
    // Both logo buttons read as the payment voucher's, language applied.
    EXPECT_EQ(pv->Command4->text(), ">>");
    EXPECT_EQ(rv->Command4->text(), ">>");

    ASSERT_TRUE(Openers::open("frmPVCh", QVariantMap{{"lbldec", "100"}}));
    frmPVCh* ch = Forms::existing<frmPVCh>();
    ASSERT_TRUE(ch);
    QCoreApplication::processEvents();
    EXPECT_EQ(ch->windowTitle(), "Create Cheque+PV");
    EXPECT_EQ(faults(ch), "");
}

QUILLET_ENGINES(VoucherLooks);

}  // namespace
