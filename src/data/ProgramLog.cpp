#include "data/ProgramLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cstdio>

#include "data/MainMod.h"

Q_LOGGING_CATEGORY(programLog, "quillet")

namespace ProgramLog {

QString path()
{
    const QString main = MainMod::findDbPath();
    return main.isEmpty() ? QString() : QFileInfo(main).absoluteDir().filePath(QStringLiteral("Quillet.log"));
}

namespace {
QString previousOf(const QString& file) { return file.isEmpty() ? QString() : file + QStringLiteral(".1"); }
}  // namespace

QString previousPath() { return previousOf(path()); }

void write(const QString& source, const QString& text)
{
    qCWarning(programLog).noquote() << source << text;
    const QString file = path();
    if (file.isEmpty())
        return;
    // A full log becomes the previous generation in one step (rename replaces
    // the older one atomically); when that fails the log grows on rather than
    // lose its notes.
    if (QFileInfo(file).size() > (1 << 20))
        std::rename(QFile::encodeName(file).constData(), QFile::encodeName(previousOf(file)).constData());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.write((QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + source + QStringLiteral(": ") +
             text + QLatin1Char('\n'))
                .toUtf8());
}

}  // namespace ProgramLog
