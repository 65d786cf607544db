#pragma once
// What a payment or receipt voucher prints: the choice between the
// company's template and the built-in page, the amount in figures and in
// words, and the template's file.

#include <QString>
#include <memory>
#include <optional>

#include "vouchers/VoucherRecords.h"

class QPrinter;
struct VoucherFill;

namespace VoucherPrint {

// The company's name and address at the head of a voucher page.
void fillCompany(VoucherFill& fill, int compKey);

// Settings\Custom: any number but 0 chooses the template; 0, nothing or a
// text that is no number the built-in page.
bool useTemplate(const QString& custom);

// Decimals of the voucher's figures: 3 for the divisor "1000", else 2.
int decimals(const QString& divisor);

// The amount as printing takes it from the window's amount text: rounded to
// the decimals, its whole units as plain digits and its fraction digits.
struct Amount {
    double rounded = 0;
    QString whole;
    QString fraction;
};
std::optional<Amount> amountOf(const QString& text, int decimals);

// The figures: "0,000.00" from 1000 up, "0.00" below (three decimals alike).
QString figures(const Amount& a, int decimals);

// The words of the amount in the words language, closed by the fraction's
// ending ("***", or "- 50/100 ***"); Arabic words stand alone. A language
// with no routine gives the ending alone. inRange false: the routine cannot
// write this amount, and text is empty.
struct Words {
    QString text;
    bool inRange = true;
};
Words words(const QString& language, const QString& amountText, const QString& divisor);

// The voucher printer for one job, as every voucher print takes it:
// Settings\Printer1 when it is an installed printer (exact name) or a PDF
// file, else the program's current printer. Null, with the reason, when there
// is none to print on.
std::unique_ptr<QPrinter> voucherPrinter(QString* error);

// The company's template file name ("rptPV12.rpx", "rptRV12.rpx").
QString templateName(VoucherRecords::Kind kind, int compKey);

}  // namespace VoucherPrint
