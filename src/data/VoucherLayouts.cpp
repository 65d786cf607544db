#include "data/VoucherLayouts.h"

#include <QDir>

#include "data/MainMod.h"

namespace VoucherLayouts {

namespace {
const QString kExtension = QStringLiteral(".rpx");
}

QString fileName(Kind kind, int compKey)
{
    const QString base = kind == Kind::Payment ? QStringLiteral("rptPV") : QStringLiteral("rptRV");
    return base + QString::number(compKey) + kExtension;
}

QString folder() { return QDir(MainMod::programDir()).filePath(QStringLiteral("Rpt")); }

QString path(Kind kind, int compKey) { return QDir(folder()).filePath(fileName(kind, compKey)); }

}  // namespace VoucherLayouts
