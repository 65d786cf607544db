#include "data/MainMod.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringDecoder>

#include "data/Db.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "ui/Dialogs.h"
#include "ui/modReg.h"

namespace MainMod {
namespace {

std::function<void()>& failedHandler()
{
    static std::function<void()> h;
    return h;
}

QString readTextFile(const QString& path, bool* exists)
{
    QFile f(path);
    *exists = f.open(QIODevice::ReadOnly);
    if (!*exists)
        return QString();
    const QByteArray bytes = f.readAll();
    // The files are plain text; take UTF-8 and fall back to Latin-1 for
    // files written in an older single-byte code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

QString lastField(const QString& fileName, bool* exists)
{
    const QString text = readTextFile(QDir(programDir()).filePath(fileName), exists);
    const QStringList fields = readFields(text);
    return fields.isEmpty() ? QString() : fields.last();
}

QString withSlash(const QString& dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

bool openSqlite(QSqlDatabase& db, const QString& file, QString* error)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    return true;
}

}  // namespace

QString programDir()
{
    const QByteArray env = qgetenv("QUILLET_HOME");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QCoreApplication::applicationDirPath();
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
            if (any || !cur.isEmpty())
                endField();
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
    const QStringList parts = lastField(QStringLiteral("path.txt"), &exists).split(QLatin1Char(';'));
    gSqlHost = parts.value(0).trimmed();
    gSqlDb = parts.value(1);
    gSqlUser = parts.value(2);
    gSqlPass = parts.value(3);
}

QString getDbPath()
{
    bool exists = false;
    const QString named = lastField(QStringLiteral("database.dat"), &exists);
    QString dir, file;
    if (exists && !named.isEmpty()) {
        const QFileInfo fi(named);
        dir = fi.absolutePath();
        // An older installation names "Quillet.mdb": the folder is what counts.
        file = named.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)
                   ? QDir(dir).filePath(QStringLiteral("Quillet.db"))
                   : fi.absoluteFilePath();
    } else {
        dir = defaultDataDir();
        file = QDir(dir).filePath(QStringLiteral("Quillet.db"));
    }
    QDir().mkpath(dir);
    gDataPath = gDbDir = withSlash(dir);
    return file;
}

QString authMode()
{
    return modReg::getSetting(QStringLiteral("Queue"), QStringLiteral("Sql"), QStringLiteral("aut"));
}

bool connectDb(bool renew)
{
    QString error;
    {
        // An open server connection may have been lost (a server restart):
        // it is trusted only when it answers, or once it is open again.
        QSqlDatabase existing = QSqlDatabase::database(Db::kMain, false);
        if (existing.isValid() && existing.isOpen() && !renew && Db::ensureOpen(existing))
            return true;
    }
    if (QSqlDatabase::contains(Db::kMain)) {
        Db::close(Db::kMain);
        QSqlDatabase::removeDatabase(Db::kMain);
    }
    bool ok = false;
    if (gSqlHost.isEmpty()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Db::kMain);
        ok = openSqlite(db, getDbPath(), &error);
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), Db::kMain);
        // Values go to the driver as fields, never inside a connection string.
        QString host = gSqlHost;
        const int colon = host.lastIndexOf(QLatin1Char(':'));
        if (colon > 0 && !host.contains(QLatin1Char(']'), Qt::CaseInsensitive) &&
            host.count(QLatin1Char(':')) == 1) {
            db.setPort(host.mid(colon + 1).toInt());
            host = host.left(colon);
        }
        db.setHostName(host);
        db.setDatabaseName(gSqlDb);
        if (authMode() == QLatin1String("SQL Authentication")) {
            db.setUserName(gSqlUser);
            db.setPassword(gSqlPass);
        }
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        ok = db.open();
        if (!ok)
            error = db.lastError().text();
    }
    if (ok)
        ok = Schema::ensureMain(Db::main(), &error);
    if (!ok) {
        Db::close(Db::kMain);
        if (failedHandler())
            failedHandler()();
    }
    return ok;
}

void openImgDb()
{
    {
        QSqlDatabase existing = QSqlDatabase::database(Db::kImages, false);
        if (existing.isValid() && existing.isOpen())
            return;
    }
    if (QSqlDatabase::contains(Db::kImages)) {
        Db::forget(Db::kImages);
        QSqlDatabase::removeDatabase(Db::kImages);
    }
    QString error;
    const QString dir = QFileInfo(getDbPath()).absolutePath();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Db::kImages);
    bool ok = openSqlite(db, QDir(dir).filePath(QStringLiteral("imData.db")), &error);
    if (ok)
        ok = Schema::ensureImages(db, &error);
    if (!ok) {
        db.close();
        MsgBox(QStringLiteral("Image File Not Found") + QString(15, QLatin1Char(' ')) + error);
    }
}

void closeAll()
{
    for (const QString& name : {Db::kMain, Db::kImages, Db::kReport})
        Db::close(name);
}

void setConnectFailedHandler(std::function<void()> handler)
{
    failedHandler() = std::move(handler);
}

}  // namespace MainMod
