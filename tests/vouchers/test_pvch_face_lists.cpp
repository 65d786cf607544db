// The cheque with voucher window copies the cheque face's payee and account
// lists, each in the face's sorted order.

#include <gtest/gtest.h>

#include "../workspace/EntryFixture.h"
#include "app/Openers.h"
#include "kit/Forms.h"
#include "masters/Payees.h"
#include "vouchers/frmPVCh.h"

namespace {

class PVChFaceLists : public EntryFixture::EntryFace {};

QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

TEST_P(PVChFaceLists, PayeesAndBanksAreTheFacesSortedNames)
{
    for (const char* name : {"ZED-9", "abc-1", "MID-5"})
        account(QString::fromLatin1(name));
    for (const char* name : {"zulu", "Alpha", "mike"})
        ASSERT_TRUE(Payees::add(Db::main(), 1, QString::fromLatin1(name)));
    frmMain& f = open();
    Forms::registry().insert("frmMain", QPointer<QWidget>(face.get()));
    frmPVCh* w = frmPVCh::openWindow({{QStringLiteral("lbldec"), QStringLiteral("100")}});
    ASSERT_TRUE(w);
    EXPECT_EQ(itemsOf(w->txtPay), (QStringList{"Alpha", "mike", "zulu"}));
    EXPECT_EQ(itemsOf(w->txtPay), f.payeeNames());
    EXPECT_EQ(itemsOf(w->lblBank), (QStringList{"abc-1", "MID-5", "ZED-9"}));
    EXPECT_EQ(w->txtPay->currentText(), "");
    EXPECT_EQ(w->lblBank->currentText(), f.Label6->text());
    Forms::unload<frmPVCh>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Forms::registry().remove("frmMain");
    gBatchPrint = false;
}

// Opened from the face's menu on a three-decimal account, the window's
// amount box shows no amount at three decimals before anything is typed.
TEST_P(PVChFaceLists, TheAmountShowsTheFaceAccountsDecimalsBeforeAnythingIsTyped)
{
    account(QStringLiteral("HSB-3"), {{"ar", "1000"}});
    Openers::registerAll();
    frmMain& f = open();
    ASSERT_EQ(gDecimals, "1000");
    Forms::registry().insert("frmMain", QPointer<QWidget>(face.get()));
    f.chpv->trigger();
    frmPVCh* w = Forms::existing<frmPVCh>();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->lblBank->currentText(), "HSB-3");
    EXPECT_EQ(w->txtAmount->text(), "0.000");
    Forms::unload<frmPVCh>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Openers::clear();
    Forms::registry().remove("frmMain");
    gBatchPrint = false;
}

QUILLET_ENGINES(PVChFaceLists);

}  // namespace
