#pragma once
// The logo box and the Delete button that the voucher windows share: the
// payment and receipt windows and the cheque-with-voucher window.

#include <QHash>
#include <QString>

#include "vouchers/VoucherRecords.h"

class BillGrid;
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

// What a voucher's Save puts in force (Schema::FieldNames): the voucher's
// and the register row's columns by the captions of their boxes ("Paid To",
// "Received From", "Being For"), the bill lines' by the grid's headings.
QHash<QString, QString> fieldNames(const QWidget* window, const BillGrid& grid);

}  // namespace VoucherActions
