#include "app/Openers.h"

#include <QApplication>

#include "kit/Forms.h"
#include "kit/WindowKit.h"
#include "app/frmMdi.h"
#include "batch/frmBPrint.h"
#include "batch/frmBatch.h"
#include "batch/frmManual.h"
#include "masters/frmAccList.h"
#include "masters/frmCompLst.h"
#include "masters/frmDate.h"
#include "masters/frmPChange.h"
#include "masters/frmPartyLst.h"
#include "masters/frmSettings.h"
#include "masters/frmUser.h"
#include "register/frmRep.h"
#include "workspace/frmMain.h"
#include <QCursor>
#include <QMenu>
#include "app/frmReg.h"
#include "app/frmSQL.h"
#include "upgrade/frmBackup.h"
#include "upgrade/frmUpgrade.h"
#include "templates/frmAutoFormat.h"
#include "templates/frmPSeries.h"
#include "vouchers/VoucherWindows.h"
#include "vouchers/frmPVCh.h"

namespace Openers {
namespace {
// The cheque window, shown again when "Minimize" had put it away: the icons
// that work on it, or open a window it owns, bring it back.
frmMain* chequeWindow()
{
    frmMain* f = Forms::existing<frmMain>();
    if (f)
        f->bringBack();
    return f;
}
}  // namespace

void registerAll()
{
    set(QStringLiteral("frmSQL"), [] { frmSQL::showDialog(); });
    set(QStringLiteral("frmMdi"), [] { WindowKit::bringForward(Forms::get<frmMdi>()); });
    set(QStringLiteral("frmReg"), [] { frmReg::showDialog(QApplication::activeWindow()); });
    // Dialogs of the cheque face are owned by it when it is open.
    set(QStringLiteral("frmSettings"), [] { frmSettings::open(chequeWindow()); });
    set(QStringLiteral("frmDate"), [] { frmDate::openModal(chequeWindow()); });
    set(QStringLiteral("frmAccList"), [] { frmAccList::openManager(chequeWindow()); });
    set(QStringLiteral("frmBackup"), [] { frmBackup::openModal(Forms::existing<frmMain>()); });
    // The payee list is owned by the cheque window only when its menu opens it.
    setWith(QStringLiteral("frmPartyLst"), [](const QVariant& owner) {
        frmPartyLst::open(owner.toString() == QLatin1String("frmMain") ? Forms::existing<frmMain>() : nullptr);
    });
    // Modeless, without owner; it checks who asks.
    set(QStringLiteral("frmUpgrade"), [] { frmUpgrade::openWindow(); });
    // The template picker: modeless, without owner. The library's upkeep
    // behind the upgrade window's hot spot asks for its access code first.
    set(QStringLiteral("frmPSeries"), [] { frmPSeries::openWindow(); });
    set(QStringLiteral("frmAutoFormat"), [] { frmAutoFormat::enter(); });
    // The picker leaves the chosen account's key in gPickedAcc.
    set(QStringLiteral("frmAccList.pick"), [] { frmAccList::openPicker(Forms::existing<frmMain>()); });
    // Company and user windows: modeless, without owner; each checks who asks.
    set(QStringLiteral("frmCompLst"), [] { frmCompLst::openWindow(); });
    set(QStringLiteral("frmUser"), [] { frmUser::openWindow(); });
    set(QStringLiteral("frmPChange"), [] { frmPChange::openWindow(); });
    set(QStringLiteral("frmRep"), [] { frmRep::open(); });
    // The batch window: owned by the cheque window when it hands "frmMain",
    // else by the icon bar.
    setWith(QStringLiteral("frmBPrint"), [](const QVariant& owner) { frmBPrint::openWindow(owner.toString()); });
    // The voucher windows take the register cheque's key.
    setWith(QStringLiteral("frmPV"), [](const QVariant& key) { frmPV::openFor(key.toInt()); });
    setWith(QStringLiteral("frmRV"), [](const QVariant& key) { frmRV::openFor(key.toInt()); });
    // The cheque with its voucher: "lbldec" for a new one, "lblRef" for a found one.
    setWith(QStringLiteral("frmPVCh"), [](const QVariant& values) { frmPVCh::openWindow(values.toMap()); });
    // Saved batches: modal, owned by the cheque window.
    set(QStringLiteral("frmBatch"), [] { frmBatch::openWindow(); });
    // The manual batch: modeless, without owner.
    set(QStringLiteral("frmManual"), [] { frmManual::openWindow(); });
    set(QStringLiteral("frmMain.newbank_Click"), [] {
        if (frmMain* f = chequeWindow())
            f->newbank_Click();
    });
    set(QStringLiteral("frmMain.sssss"), [] {
        if (frmMain* f = chequeWindow())
            f->sssss->popup(QCursor::pos());
    });
    set(QStringLiteral("frmMain.ext_Click"), [] {
        if (frmMain* f = chequeWindow())
            f->ext_Click();
    });
}

}  // namespace Openers
