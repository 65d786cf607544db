#pragma once
// The logo box and the Delete button that the voucher windows share: the
// payment and receipt windows and the cheque-with-voucher window.

#include <QString>

#include "vouchers/VoucherRecords.h"

class QEvent;
class QLineEdit;
class QObject;
class QWidget;

namespace VoucherActions {

// Asks for a logo picture; a choice goes into the box and into the setting
// "Quillet\<section>\Logo".
void chooseLogo(QWidget* window, QLineEdit* path, const QString& section, const QString& title);

// The Delete key in the logo box writes none into the box and the setting.
// True when the event was that key (the caller's filter then takes it).
bool clearLogo(QObject* watched, QEvent* event, QLineEdit* path, const QString& section, const QString& none);

// Asks question, then removes the cheque's voucher of that kind and unloads
// the window; a failure is shown with failedText ("%1" the reason).
void deleteVoucher(QWidget* window, const QString& question, VoucherRecords::Kind kind, int chequeKey,
                   const QString& failedText);

}  // namespace VoucherActions
