#pragma once
// Captions and messages of the voucher windows in the chosen interface
// language, with the English text as the default.

#include <QString>

namespace VoucherText {

// The value of key in the language file's section; "\n" stands for a line
// break. The English text when the file, section or key is missing.
QString message(const QString& section, const QString& key, const QString& english);

}  // namespace VoucherText
