#include "kit/KeptWritesFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "data/ProgramLog.h"
#include "kit/SafeFile.h"

namespace KeptWritesFile {

namespace {
void log(const QString& text) { ProgramLog::write(QStringLiteral("Database"), text); }

// The user is told which file, so that it can be looked at or made room for.
QString named(const QString& file, const QString& why)
{
    QString reason = why;
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), reason);
}
}  // namespace

QByteArray read(const QString& file, QString* unread)
{
    const QFileInfo info(file);
    if (file.isEmpty() || (!info.isSymLink() && !info.exists()))
        return {};
    const auto refuse = [&](const QString& why) {
        log(QStringLiteral("The writes kept unsure were not read from %1: %2").arg(file, why));
        if (unread)
            *unread = named(file, why);
        return QByteArray();
    };
    // Never read through a link: it may point anywhere.
    if (info.isSymLink())
        return refuse(QStringLiteral("a link stands in its place."));
    // A regular file only: a FIFO put in its place would hold the start.
    QFile in;
    QString why;
    if (!SafeFile::openRegular(file, &in, &why))
        return refuse(why);
    if (in.size() > kMaxBytes)
        return refuse(QStringLiteral("it holds %1 bytes, more than the %2 it may.").arg(in.size()).arg(kMaxBytes));
    // Read to the bound only, should the file grow meanwhile.
    return in.read(kMaxBytes);
}

bool write(const QString& file, const QByteArray& saved, QString* why)
{
    if (file.isEmpty())
        return true;
    const auto failed = [&](const QString& reason) {
        log(QStringLiteral("The writes kept unsure could not be saved to %1: %2").arg(file, reason));
        if (why)
            *why = named(file, reason);
        return false;
    };
    // QSaveFile writes a link's target: the link goes, and the file is made
    // in its place.
    if (QFileInfo(file).isSymLink() && !QFile::remove(file))
        return failed(QStringLiteral("a link stands in its place"));
    if (saved.isEmpty()) {
        QFile gone(file);
        return !gone.exists() || gone.remove() || failed(gone.errorString());
    }
    QSaveFile out(file);
    QString reason;
    if (!out.open(QIODevice::WriteOnly) || out.write(saved) != saved.size() ||
        !SafeFile::commitWhole(out, saved.size(), &reason))
        return failed(reason.isEmpty() ? out.errorString() : reason);
    return true;
}

}  // namespace KeptWritesFile
