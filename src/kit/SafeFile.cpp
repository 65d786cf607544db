/*
 * Opens user-chosen files for reading only after they are found to be regular files that are not
 * live databases, and commits whole writes through QSaveFile. Both functions report failure by
 * returning false and, when error is given, the reason.
 */
#include "kit/SafeFile.h"

#include "kit/LiveFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {
namespace {
bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}
}  // namespace

bool openRegular(const QString& path, QFile* file, QString* error)
{
    // Before the open: closing a live database file would drop SQLite's locks.
    if (const QString refused = LiveFiles::refusal(path); !refused.isEmpty())
        return fail(error, refused);
    // O_NONBLOCK keeps a FIFO from blocking the open while it waits for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    // fstat checks the descriptor that was opened rather than the path, so a swap after the open
    // does not matter.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(error, QStringLiteral("This is not a regular file."));
    }
    // On success the QFile owns the descriptor and closes it; on failure it is closed here.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(error, file->errorString());
    }
    return true;
}

bool commitWhole(QSaveFile& out, qint64 expectedSize, QString* error)
{
    if (!out.flush())
        return fail(error, out.errorString());
    // The size is checked after flush, so every buffered byte has been counted.
    if (out.size() != expectedSize)
        return fail(error, QStringLiteral("The file could not be written whole (is the disk full?)."));
    if (!out.commit())
        return fail(error, out.errorString());
    return true;
}

}  // namespace SafeFile
