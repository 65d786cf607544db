#pragma once
// The voucher layout files of each company, in the program folder's "Rpt"
// folder: "rptPV" (payment) or "rptRV" (receipt), the company key in decimal
// digits and the layouts' extension. The voucher printing loads these names
// and a new company gets its copies under them, so both take them from here.

#include <QString>

namespace VoucherLayouts {

enum class Kind { Payment, Receipt };

// The layouts every new company starts from are those of company 1.
inline constexpr int kTemplateKey = 1;

// "rptPV12.rpx" for the payment layout of company 12.
QString fileName(Kind kind, int compKey);
// The program folder's "Rpt" folder, without a trailing separator.
QString folder();
// folder() joined with fileName().
QString path(Kind kind, int compKey);

}  // namespace VoucherLayouts
