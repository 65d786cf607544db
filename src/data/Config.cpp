/*
 * Finds the program's configuration and data files. A file in the user's configuration folder wins
 * over the one beside the program. database.dat names the main database file: its last
 * comma-separated field is checked and turned into the data folder, which getDbPath stores in the
 * globals gDataPath and gDbDir for later callers. path.txt holds the SQL connection values, joined
 * by ";" inside one quoted field, and is read into globals and written back.
 */
#include "data/Config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include "data/Globals.h"
#include "runtime/modReg.h"

namespace MainMod {
namespace {

// Reads a configuration file; exists tells whether it is there. A file that is
// there but cannot be read gives its reason in error (when asked for).
QString readTextFile(const QString& path, bool* exists, QString* error = nullptr)
{
    QFile f(path);
    *exists = f.exists();
    // A missing file fails to open as well, but exists stays false and error stays untouched, so
    // callers can tell "absent" from "unreadable".
    if (!f.open(QIODevice::ReadOnly)) {
        if (*exists && error)
            *error = f.errorString();
        return QString();
    }
    const QByteArray bytes = f.readAll();
    // The files are plain text; take UTF-8 and fall back to Latin-1 for
    // files written in an older single-byte code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Any invalid UTF-8 sequence makes the whole file be re-read as Latin-1, which never fails.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

QString lastField(const QString& fileName, bool* exists, QString* error = nullptr)
{
    const QString text = readTextFile(configFile(fileName), exists, error);
    const QStringList fields = readFields(text);
    return fields.isEmpty() ? QString() : fields.last();
}

QString withSlash(const QString& dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// A name database.dat can mean: a whole path to a file, in plain characters.
bool usablePath(const QString& named)
{
    // Only an absolute path that does not end in "/" and is at most 4096 characters long is
    // accepted.
    if (named.isEmpty() || named.size() > 4096 || !QDir::isAbsolutePath(named) ||
        named.endsWith(QLatin1Char('/')))
        return false;
    for (const QChar c : named) {
        if (c.category() == QChar::Other_Control || c.isNonCharacter())
            return false;
    }
    return true;
}

// The place database.dat names: the main database file and the data folder.
// Nothing is created here except the default data folder.
bool locate(QString* dir, QString* file, Failure* failure)
{
    using K = Failure::Kind;
    bool exists = false;
    QString unreadable;
    const QString named = lastField(QStringLiteral("database.dat"), &exists, &unreadable);
    // Without database.dat the default folder is used and created, but the database file itself is
    // not checked for there.
    if (!exists) {
        *dir = defaultDataDir();
        *file = QDir(*dir).filePath(QStringLiteral("Quillet.db"));
        if (!QDir().mkpath(*dir)) {
            *failure = {K::NoDataDir, *dir, QString()};
            return false;
        }
        return true;
    }
    if (!unreadable.isEmpty()) {
        *failure = {K::DataDat, configFile(QStringLiteral("database.dat")), unreadable};
        return false;
    }
    if (!usablePath(named)) {
        *failure = {K::DataDat, named, QString()};
        return false;
    }
    const QFileInfo fi(named);
    *dir = fi.absolutePath();
    // The folder holding the named file must already exist; it is never created here.
    if (!QFileInfo(*dir).isDir()) {
        *failure = {K::Folder, *dir, QString()};
        return false;
    }
    // An older installation names "Quillet.mdb": the folder is what counts,
    // and the first start there creates the embedded database beside it.
    const bool legacy = named.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive);
    *file = legacy ? QDir(*dir).filePath(QStringLiteral("Quillet.db")) : fi.absoluteFilePath();
    // For a legacy name it is enough that either the .mdb file or Quillet.db beside it exists.
    const bool there = legacy ? fi.isFile() || QFileInfo(*file).isFile() : fi.isFile();
    if (!there) {
        *failure = {fi.exists() ? K::DataDat : K::File, named, QString()};
        return false;
    }
    return true;
}

}  // namespace

QString programDir()
{
    const QByteArray env = qgetenv("QUILLET_HOME");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    const QDir exe(QCoreApplication::applicationDirPath());
    const QString installed = QDir::cleanPath(exe.filePath(QStringLiteral(QUILLET_SHARE_FROM_BIN)));
    // The install-relative share folder is used when it exists; otherwise the executable's own
    // folder is.
    return QFileInfo(installed).isDir() ? installed : exe.path();
}

QString helperProgram(const QString& name)
{
    const QDir exe(QCoreApplication::applicationDirPath());
    const QString beside = exe.filePath(name);
    if (QFileInfo(beside).isFile())
        return beside;
    return QDir::cleanPath(exe.filePath(QStringLiteral(QUILLET_LIBEXEC_FROM_BIN) + QLatin1Char('/') + name));
}

bool isBareName(const QString& name)
{
    // Rejects separators, "." and "..", NUL and ":" so that the name cannot leave the folder it is
    // joined to, including by a drive prefix.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QChar(0)) &&
           !name.contains(QLatin1Char(':'));
}

QString configDir() { return modReg::root(); }

QString userConfigFile(const QString& name) { return QDir(configDir()).filePath(name); }

QString configFile(const QString& name)
{
    const QString own = userConfigFile(name);
    return QFileInfo::exists(own) ? own : QDir(programDir()).filePath(name);
}

QString dataTemplateFile(const QString& folder, const QString& name)
{
    if (!isBareName(folder) || !isBareName(name))
        return QString();
    // The data folder as database.dat names it now.
    const QString main = getDbPath();
    if (main.isEmpty())
        return QString();
    return QDir(QDir(QFileInfo(main).absolutePath()).filePath(folder)).filePath(name);
}

QString templateFile(const QString& folder, const QString& name)
{
    if (!isBareName(folder) || !isBareName(name))
        return QString();
    const QString own = dataTemplateFile(folder, name);
    if (!own.isEmpty() && QFileInfo::exists(own))
        return own;
    return QDir(QDir(programDir()).filePath(folder)).filePath(name);
}

QString defaultDataDir()
{
    const QByteArray env = qgetenv("QUILLET_DATA_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QStringList readFields(const QString& text)
{
    // Splits fields on commas and line ends. Unquoted fields are trimmed, while quoted ones are
    // kept exactly. A quote opens a field only when nothing but blanks precede it, and anything
    // after the closing quote up to the next comma is dropped. Example: ` "a, b" x ,c` followed by
    // two line breaks gives "a, b" and "c".
    QStringList fields;
    QString cur;
    bool quoted = false, inQuotes = false, any = false;
    auto endField = [&] {
        fields << (quoted ? cur : cur.trimmed());
        cur.clear();
        quoted = inQuotes = any = false;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"'))
                inQuotes = false;
            else
                cur += c;
            continue;
        }
        if (c == QLatin1Char('"') && cur.trimmed().isEmpty() && !quoted) {
            cur.clear();
            quoted = inQuotes = any = true;
        } else if (c == QLatin1Char(',')) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // A blank line adds no field, but an empty quoted field ("") still does.
            if (any || !cur.isEmpty())
                endField();
            // A CR LF pair ends the line only once.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (!quoted) {
            cur += c;
            any = true;
        }
    }
    if (any || !cur.isEmpty())
        endField();
    return fields;
}

void readPath()
{
    bool exists = false;
    // Missing parts become empty through value(), and only the host is trimmed.
    const QStringList parts = lastField(QStringLiteral("path.txt"), &exists).split(QLatin1Char(';'));
    gSqlHost = parts.value(0).trimmed();
    gSqlDb = parts.value(1);
    gSqlUser = parts.value(2);
    gSqlPass = parts.value(3);
}

bool savePath(const QString& host, const QString& database, const QString& user, const QString& password,
              QString* error)
{
    const QStringList values{host.trimmed(), database, user, password};
    for (const QChar c : values.join(QString())) {
        // These characters would break the single quoted, ";"-separated field that readPath
        // splits.
        if (c == QLatin1Char(';') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            *error = QStringLiteral("a value holds a \";\", a double quote or a line break");
            return false;
        }
    }
    if (!QDir().mkpath(configDir())) {
        *error = QStringLiteral("%1: the folder cannot be created").arg(configDir());
        return false;
    }
    // One quoted field: commas in the values stay part of it.
    QSaveFile f(userConfigFile(QStringLiteral("path.txt")));
    // The file is limited to its owner because it holds the password. QSaveFile replaces the old
    // file only on a successful commit, so any failure leaves it as it was.
    if (!f.open(QIODevice::WriteOnly) ||
        !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        f.write(QByteArray("\"") + values.join(QLatin1Char(';')).toUtf8() + QByteArray("\"\n")) < 0 || !f.commit()) {
        *error = QStringLiteral("%1: %2").arg(f.fileName(), f.errorString());
        return false;
    }
    return true;
}

QString getDbPath(Failure* failure)
{
    QString dir, file;
    Failure why;
    if (!locate(&dir, &file, &why)) {
        // Clearing the globals keeps later code from using a folder found by an earlier, now
        // invalid, lookup.
        gDataPath.clear();
        gDbDir.clear();
        if (failure)
            *failure = why;
        return QString();
    }
    gDataPath = gDbDir = withSlash(dir);
    return file;
}

QString findDbPath()
{
    QString dir, file;
    Failure why;
    // Does the same lookup as getDbPath but leaves the globals untouched.
    return locate(&dir, &file, &why) ? file : QString();
}

QString authMode()
{
    return modReg::getSetting(QStringLiteral("Queue"), QStringLiteral("Sql"), QStringLiteral("aut"));
}

}  // namespace MainMod
