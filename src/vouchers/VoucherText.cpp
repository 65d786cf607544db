#include "vouchers/VoucherText.h"

#include "app/modLang.h"

namespace VoucherText {

QString message(const QString& section, const QString& key, const QString& english)
{
    return modLang::message(section, key, english);
}

}  // namespace VoucherText
