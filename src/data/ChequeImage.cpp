/*
 * Reads an account's first stored picture (lowest picture key) from the picture database and
 * decodes it in memory.
 */
#include "data/ChequeImage.h"

#include "data/Db.h"

namespace Module1 {

QImage getChqImage(int key)
{
    const Db::Snapshot rs = Db::Snapshot::open(
        Db::images(), QStringLiteral("SELECT img FROM tblimg WHERE bankautokey = ? ORDER BY imgAutokey LIMIT 1"),
        {key});
    QImage img;
    if (rs.ok() && !rs.isEmpty())
        img.loadFromData(rs.value(0).toByteArray());
    return img;
}

}  // namespace Module1
