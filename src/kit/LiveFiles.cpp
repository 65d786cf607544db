/*
 * Decides whether a path names one of the database files this process has open. files derives the
 * live set from the main database path, isLive compares stat results, and refusal turns a match
 * into a message.
 */
#include "kit/LiveFiles.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/MainMod.h"
#include "kit/LangText.h"

namespace LiveFiles {

QStringList files()
{
    // Without a main database there are no live files, so isLive is false for every path.
    const QString main = MainMod::findDbPath();
    if (main.isEmpty())
        return {};
    const QDir dir = QFileInfo(main).absoluteDir();
    QStringList out;
    // Two databases with four endings each make eight paths; the empty ending is the database file
    // itself.
    for (const QString& db : {main, dir.filePath(QStringLiteral("imData.db"))})
        for (const char* side : {"", "-wal", "-shm", "-journal"})
            out << db + QLatin1String(side);
    return out;
}

bool isLive(const QString& path)
{
    if (path.isEmpty())
        return false;
    // stat() follows links and opens nothing.
    struct stat chosen {};
    // A path that cannot be stat'ed, for example one that does not exist, is never live.
    if (::stat(QFile::encodeName(path).constData(), &chosen) != 0)
        return false;
    for (const QString& f : files()) {
        struct stat live {};
        // Both the device and the inode must match, because inode numbers repeat across file
        // systems.
        if (::stat(QFile::encodeName(f).constData(), &live) == 0 && live.st_dev == chosen.st_dev &&
            live.st_ino == chosen.st_ino)
            return true;
    }
    return false;
}

QString refusal(const QString& path)
{
    if (!isLive(path))
        return QString();
    return LangText::message(QStringLiteral("LiveFiles"), QStringLiteral("lblLive"),
                             QStringLiteral("%1 is a database file in use by this program. Choose another file."))
        .arg(path);
}

}  // namespace LiveFiles
