#include "data/BankSettings.h"

#include "data/Db.h"

namespace BankSettings {

bool copyFromTemplate(const QSqlDatabase& db, int accKey, QString* error)
{
    if (error)
        error->clear();
    const Db::Snapshot tpl =
        Db::Snapshot::open(db, QStringLiteral("SELECT * FROM tblBankSettings WHERE BSAutokey = ?"), {1});
    if (!tpl.ok()) {
        if (error)
            *error = tpl.error();
        return false;
    }
    if (tpl.isEmpty())
        return false;
    // font, style, printer, spare, decname, logo and align come from the
    // template; the date format, number style, divisor and symbol start fresh.
    const Db::Row row{{QStringLiteral("AccAutokey"), accKey},
                      {QStringLiteral("font"), tpl.value(2)},
                      {QStringLiteral("style"), tpl.value(3)},
                      {QStringLiteral("printer"), tpl.value(4)},
                      {QStringLiteral("orient"), QStringLiteral("dd-MM-yyyy")},
                      {QStringLiteral("spare"), tpl.value(6)},
                      {QStringLiteral("decname"), tpl.value(7)},
                      {QStringLiteral("logo"), tpl.value(8)},
                      {QStringLiteral("align"), tpl.value(9)},
                      {QStringLiteral("lng"), QStringLiteral("E")},
                      {QStringLiteral("ar"), QStringLiteral("100")},
                      {QStringLiteral("arr"), QString()},
                      {QStringLiteral("symbol"), QStringLiteral("#")},
                      {QStringLiteral("curname"), QString()},
                      {QStringLiteral("block"), QStringLiteral("0")},
                      {QStringLiteral("ar1"), QString()},
                      {QStringLiteral("ar2"), QString()}};
    return Db::insert(db, QStringLiteral("tblBankSettings"), row, error) > 0;
}

}  // namespace BankSettings
