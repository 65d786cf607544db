/*
 * Builds each layout's file name from its kind and company key, then resolves it through MainMod's
 * template lookups. path() and folder() go through dataTemplateFile, and existing() goes through
 * templateFile.
 */
#include "data/VoucherLayouts.h"

#include <QFileInfo>

#include "data/MainMod.h"

namespace VoucherLayouts {

namespace {
const QString kExtension = QStringLiteral(".rpx");
const QString kFolder = QStringLiteral("Rpt");
}

// The receipt layout of company 7 is "rptRV7.rpx".
QString fileName(Kind kind, int compKey)
{
    const QString base = kind == Kind::Payment ? QStringLiteral("rptPV") : QStringLiteral("rptRV");
    return base + QString::number(compKey) + kExtension;
}

QString folder()
{
    const QString any = MainMod::dataTemplateFile(kFolder, fileName(Kind::Payment, kTemplateKey));
    // The folder comes from company 1's payment layout path, with QFileInfo::path() dropping the
    // file name. An empty lookup stays empty, because QFileInfo("").path() would give ".".
    return any.isEmpty() ? QString() : QFileInfo(any).path();
}

QString path(Kind kind, int compKey) { return MainMod::dataTemplateFile(kFolder, fileName(kind, compKey)); }

QString existing(Kind kind, int compKey) { return MainMod::templateFile(kFolder, fileName(kind, compKey)); }

}  // namespace VoucherLayouts
