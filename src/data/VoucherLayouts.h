#pragma once
// The voucher layout files of each company, in an "Rpt" folder: "rptPV"
// (payment) or "rptRV" (receipt), the company key in decimal digits and the
// layouts' extension. The voucher printing loads these names and a new
// company gets its copies under them, so both take them from here. Copies are
// written into the data folder's "Rpt"; a layout is read from there, else
// from the shipped samples (the program folder is never written).

#include <QString>

namespace VoucherLayouts {

enum class Kind { Payment, Receipt };

// The layouts every new company starts from are those of company 1.
inline constexpr int kTemplateKey = 1;

// "rptPV12.rpx" for the payment layout of company 12.
QString fileName(Kind kind, int compKey);
// The data folder's "Rpt" folder, without a trailing separator; "" when
// there is no usable data folder.
QString folder();
// Where the layout is written: folder() joined with fileName().
QString path(Kind kind, int compKey);
// Where the layout is read: the data folder's copy, else the shipped one.
QString existing(Kind kind, int compKey);

}  // namespace VoucherLayouts
