/*
 * Hands the voucher windows' captions and messages to the shared language lookup.
 */
#include "vouchers/VoucherText.h"

#include "kit/LangText.h"

namespace VoucherText {

QString message(const QString& section, const QString& key, const QString& english)
{
    return LangText::message(section, key, english);
}

}  // namespace VoucherText
