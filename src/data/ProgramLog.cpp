#include "data/ProgramLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include "data/MainMod.h"

Q_LOGGING_CATEGORY(programLog, "quillet")

namespace ProgramLog {

QString path()
{
    const QString main = MainMod::findDbPath();
    return main.isEmpty() ? QString() : QFileInfo(main).absoluteDir().filePath(QStringLiteral("Quillet.log"));
}

void write(const QString& source, const QString& text)
{
    qCWarning(programLog).noquote() << source << text;
    const QString file = path();
    if (file.isEmpty())
        return;
    QFile f(file);
    const bool restart = f.size() > (1 << 20);
    if (!f.open(QIODevice::WriteOnly | (restart ? QIODevice::Truncate : QIODevice::Append)))
        return;
    f.write((QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + source + QStringLiteral(": ") +
             text + QLatin1Char('\n'))
                .toUtf8());
}

}  // namespace ProgramLog
