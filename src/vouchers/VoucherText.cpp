#include "vouchers/VoucherText.h"

#include "ui/LangText.h"

namespace VoucherText {

QString message(const QString& section, const QString& key, const QString& english)
{
    return LangText::message(section, key, english);
}

}  // namespace VoucherText
