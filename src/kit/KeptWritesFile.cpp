#include "kit/KeptWritesFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "data/ProgramLog.h"
#include "kit/SafeFile.h"

namespace KeptWritesFile {

namespace {
void log(const QString& text) { ProgramLog::write(QStringLiteral("Database"), text); }
}  // namespace

QByteArray read(const QString& file)
{
    if (file.isEmpty() || (!QFileInfo(file).isSymLink() && !QFileInfo::exists(file)))
        return {};
    // A regular file only: a FIFO put in its place would hold the start.
    QFile in;
    QString why;
    if (!SafeFile::openRegular(file, &in, &why)) {
        log(QStringLiteral("The writes kept unsure were not read from %1: %2").arg(file, why));
        return {};
    }
    if (in.size() > kMaxBytes) {
        log(QStringLiteral("The writes kept unsure were not read from %1: it holds %2 bytes, more than the %3 it may.")
                .arg(file)
                .arg(in.size())
                .arg(kMaxBytes));
        return {};
    }
    // Read to the bound only, should the file grow meanwhile.
    return in.read(kMaxBytes);
}

void write(const QString& file, const QByteArray& saved)
{
    if (file.isEmpty())
        return;
    // QSaveFile writes a link's target: the link goes, and the file is made
    // in its place.
    if (QFileInfo(file).isSymLink() && !QFile::remove(file)) {
        log(QStringLiteral("The writes kept unsure could not be saved to %1: a link stands in its place.").arg(file));
        return;
    }
    if (saved.isEmpty()) {
        QFile::remove(file);
        return;
    }
    QSaveFile out(file);
    QString why;
    if (!out.open(QIODevice::WriteOnly) || out.write(saved) != saved.size() ||
        !SafeFile::commitWhole(out, saved.size(), &why))
        log(QStringLiteral("The writes kept unsure could not be saved to %1: %2")
                .arg(file, why.isEmpty() ? out.errorString() : why));
}

}  // namespace KeptWritesFile
