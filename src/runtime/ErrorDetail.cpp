#include "runtime/ErrorDetail.h"

namespace Db {
namespace {

// Separates a message from its detail inside one error text: a control
// character no reason, caption or typed text carries.
constexpr QChar kDetail = QChar(0x1F);

}  // namespace

QString withDetail(const QString& message, const QString& detail)
{
    return detail.isEmpty() ? message : message + kDetail + detail;
}

Told splitDetail(const QString& errorText)
{
    const qsizetype at = errorText.indexOf(kDetail);
    if (at < 0)
        return {errorText, QString()};
    // Lines a caller added after the error belong to the detail too: they
    // came with it.
    return {errorText.left(at), errorText.mid(at + 1).remove(kDetail)};
}

}  // namespace Db
