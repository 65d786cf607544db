#include "vouchers/VoucherText.h"

#include <QDir>

#include "app/modLang.h"
#include "data/Globals.h"

namespace VoucherText {

QString message(const QString& section, const QString& key, const QString& english)
{
    QString text = english;
    if (gLangIndex >= 0 && gLangIndex < gLangs.size())
        text = modLang::readIni(QDir(modLang::langDir()).filePath(gLangs.at(gLangIndex).file), section, key,
                                english);
    return text.replace(QLatin1String("\\n"), QLatin1String("\n"));
}

}  // namespace VoucherText
