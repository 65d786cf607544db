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
    // An empty text is stored as "", never NULL; a template row made by an
    // older start holds NULL there, which the copy does not pass on.
    const QString none = QStringLiteral("");
    const auto copied = [&tpl, &none](int k) { return tpl.value(k).isNull() ? QVariant(none) : tpl.value(k); };
    // font, style, printer, spare, decname, logo and align come from the
    // template; the date format, number style, divisor and symbol start fresh.
    const Db::Row row{{QStringLiteral("AccAutokey"), accKey},
                      {QStringLiteral("font"), copied(2)},
                      {QStringLiteral("style"), copied(3)},
                      {QStringLiteral("printer"), copied(4)},
                      {QStringLiteral("orient"), QStringLiteral("dd-MM-yyyy")},
                      {QStringLiteral("spare"), copied(6)},
                      {QStringLiteral("decname"), copied(7)},
                      {QStringLiteral("logo"), copied(8)},
                      {QStringLiteral("align"), copied(9)},
                      {QStringLiteral("lng"), QStringLiteral("E")},
                      {QStringLiteral("ar"), QStringLiteral("100")},
                      {QStringLiteral("arr"), none},
                      {QStringLiteral("symbol"), QStringLiteral("#")},
                      {QStringLiteral("curname"), none},
                      {QStringLiteral("block"), QStringLiteral("0")},
                      {QStringLiteral("ar1"), none},
                      {QStringLiteral("ar2"), none}};
    return Db::insert(db, QStringLiteral("tblBankSettings"), row, error) > 0;
}

}  // namespace BankSettings
