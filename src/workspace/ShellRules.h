#pragma once
// Rules of the cheque window's shell, its menu and its header strip, apart
// from the windows: who may use the functions reserved to administrators,
// reading the answers typed into Find Voucher and the copies box, and the
// voucher lookup.

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace ShellRules {

// The voucher number typed into Find Voucher as a whole number (a half to
// the even one); 0 for an empty answer, one that is not a number, or one
// beyond the 32-bit range, all of which end the search without a word.
int voucherNumber(const QString& answer);

// The cheque key (chkAutokey) of the company's payment voucher carrying
// that number, the first one stored when several do; nullopt when none
// does or the lookup fails; a failed lookup also sets error (when given) to
// the database's reason, "" otherwise. Voucher numbers are stored as
// five-digit text ("00012"), so the number is compared without its leading
// zeros.
std::optional<int> findVoucher(const QSqlDatabase& db, int number, int compKey, QString* error = nullptr);

// The number of prints the header strip's copies box stands for: its number
// brought to a whole number (a half to the even one); nullopt when the text
// is not a number or lies beyond a 16-bit count, and the box then becomes 1.
std::optional<int> copies(const QString& text);

}  // namespace ShellRules
