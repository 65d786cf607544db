// MainMod::downloadFile: fetching a file to a local name. Only local files
// are fetched; the program never connects to the network.

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include "data/MainMod.h"
#include "kit/LiveFiles.h"

namespace MainMod {
namespace {

// The local file a source names, or "" when it names none (an address of
// another scheme). A one-letter scheme is a drive letter, not an address.
QString localPath(const QString& source)
{
    const QUrl url(source);
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
        return url.isLocalFile() ? url.toLocalFile() : QString();
    if (url.scheme().size() > 1 && source.contains(QLatin1Char(':')))
        return QString();
    return source;
}

}  // namespace

bool downloadFile(const QString& source, const QString& target)
{
    const QString path = localPath(source);
    if (path.isEmpty() || target.isEmpty())
        return false;
    // Only a regular file: a device would never end, a FIFO would wait. Never
    // a live database file or a target over one: our open and close of it
    // would drop SQLite's locks.
    if (!QFileInfo(path).isFile() || LiveFiles::isLive(path) || LiveFiles::isLive(target))
        return false;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly) || in.isSequential())
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    qint64 copied = 0;
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
        copied += chunk.size();
    }
    if (in.error() != QFileDevice::NoError || copied != in.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

}  // namespace MainMod
