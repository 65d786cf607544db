#include "data/MainMod.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringDecoder>

#include <sqlite3.h>

#include "data/Db.h"
#include "data/DbFailure.h"
#include "data/DbTell.h"
#include "data/Globals.h"
#include "data/SchemaSetup.h"
#include "runtime/modReg.h"

namespace MainMod {
namespace {

std::function<void(const Failure&)>& failedHandler()
{
    static std::function<void(const Failure&)> h;
    return h;
}

std::function<bool(SchemaWait)>& schemaBusyHandler()
{
    static std::function<bool(SchemaWait)> h;
    return h;
}

Failure& lastFailed()
{
    static Failure f;
    return f;
}

// Reads a configuration file; exists tells whether it is there. A file that is
// there but cannot be read gives its reason in error (when asked for).
QString readTextFile(const QString& path, bool* exists, QString* error = nullptr)
{
    QFile f(path);
    *exists = f.exists();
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
    if (!QFileInfo(*dir).isDir()) {
        *failure = {K::Folder, *dir, QString()};
        return false;
    }
    // An older installation names "Quillet.mdb": the folder is what counts,
    // and the first start there creates the embedded database beside it.
    const bool legacy = named.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive);
    *file = legacy ? QDir(*dir).filePath(QStringLiteral("Quillet.db")) : fi.absoluteFilePath();
    const bool there = legacy ? fi.isFile() || QFileInfo(*file).isFile() : fi.isFile();
    if (!there) {
        *failure = {fi.exists() ? K::DataDat : K::File, named, QString()};
        return false;
    }
    return true;
}

// Whether a failed opening met a server that did not answer in time or a
// network that failed on the way, rather than a refusal (no server at that
// address, an unknown host, a login or database the server turned down):
// settings would not mend it.
bool unanswered(const QString& driverText)
{
    for (const char* words : {"timeout expired", "timed out", "No route to host", "Network is unreachable"})
        if (driverText.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    return false;
}

// How long a statement waits for another desk's write lock.
constexpr int kLockWaitMs = 5000;

// Waits out another desk's lock as the busy timeout would, and lets the
// window show that it waits (the window's thread paints nothing meanwhile).
int waitOutLock(void*, int count)
{
    thread_local QElapsedTimer clock;
    if (count == 0)
        clock.start();
    const qint64 waited = clock.elapsed();
    if (waited >= kLockWaitMs)
        return 0;
    Db::waited(waited);
    sqlite3_sleep(count < 10 ? 5 : 25);
    return 1;
}

bool openSqlite(QSqlDatabase& db, const QString& file, QString* error)
{
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // In place of the option's busy timeout (which clones of it keep).
    if (sqlite3* handle = Db::sqliteHandle(db))
        sqlite3_busy_handler(handle, waitOutLock, nullptr);
    Db::addFunctions(db);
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

bool savePath(const QString& host, const QString& database, const QString& user, const QString& password,
              QString* error)
{
    const QStringList values{host.trimmed(), database, user, password};
    for (const QChar c : values.join(QString())) {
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
    return locate(&dir, &file, &why) ? file : QString();
}

bool claimDataFolder()
{
    // Held until the process ends. A lock left by a process that has ended is
    // taken over, so a crash never keeps the folder taken.
    static std::unique_ptr<QLockFile> held;
    Failure why;
    const QString file = getDbPath(&why);
    if (file.isEmpty()) {
        lastFailed() = why;
        return false;
    }
    const QString dir = QFileInfo(file).absolutePath();
    const QString lockPath = QDir(dir).filePath(QStringLiteral("Quillet.lock"));
    if (held && held->fileName() == lockPath && held->isLocked())
        return true;
    auto lock = std::make_unique<QLockFile>(lockPath);
    // A running instance keeps its lock however long it runs.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        lastFailed() = {lock->error() == QLockFile::LockFailedError ? Failure::Kind::Running
                                                                    : Failure::Kind::Locked,
                        dir, QString()};
        return false;
    }
    held = std::move(lock);
    return true;
}

Failure lastFailure()
{
    return lastFailed();
}

QString authMode()
{
    return modReg::getSetting(QStringLiteral("Queue"), QStringLiteral("Sql"), QStringLiteral("aut"));
}

bool connectDb(bool renew)
{
    Db::waitBegins();
    QString error;
    // A server that cannot be reached leaves the connection marked lost, so
    // the next statement opens it again once the server is back. When it
    // was lost mid-work (it was open, or an earlier opening failed), the
    // failure is the action's to report (Db::failureMessage): the settings
    // dialog of the handler is for a connection not tried yet, or renewed.
    bool midWork = false;
    {
        // An open server connection may have been lost (a server restart):
        // it is trusted only when it answers, or once it is open again.
        QSqlDatabase existing = QSqlDatabase::database(Db::kMain, false);
        if (existing.isValid() && existing.isOpen() && !renew) {
            if (Db::ensureOpen(existing, &error))
                return true;
            // ensureOpen tried opening it again; that failed too.
            if (Db::isLost(Db::kMain)) {
                lastFailed() = {Failure::Kind::Server, gSqlHost, error};
                return false;
            }
        }
        midWork = !renew && existing.isValid() && Db::isLost(Db::kMain);
        // A server that answered nothing in this work is not waited for again.
        if (midWork && Db::givenUp(Db::kMain, &error)) {
            lastFailed() = {Failure::Kind::Server, gSqlHost, error, true};
            return false;
        }
    }
    if (QSqlDatabase::contains(Db::kMain)) {
        Db::close(Db::kMain);
        QSqlDatabase::removeDatabase(Db::kMain);
    }
    bool ok = false;
    Failure failure;
    if (gSqlHost.isEmpty()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Db::kMain);
        const QString file = getDbPath(&failure);
        ok = !file.isEmpty() && openSqlite(db, file, &error);
        if (!file.isEmpty())
            failure = {Failure::Kind::Embedded, file, QString()};
    } else {
        failure = {Failure::Kind::Server, gSqlHost, QString()};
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
        db.setConnectOptions(Db::serverOptions());
        ok = db.open();
        if (!ok) {
            error = db.lastError().text();
            failure.unreachable = unanswered(error);
        } else if (!(ok = Db::keepBound(db, &error))) {
            // The server took the connection and answers nothing.
            failure.unreachable = true;
        }
    }
    // Another desk making or updating the tables is waited for a while at a
    // time; the user says whether to wait once more.
    bool busy = false;
    if (ok) {
        while (!(ok = Schema::ensureMain(Db::main(), &error, &busy)) && busy && schemaBusyHandler() &&
               schemaBusyHandler()(SchemaWait::Start))
            ;
    }
    if (!ok) {
        failure.reason = error;
        failure.gaveUp = busy && schemaBusyHandler();
        if (failure.kind == Failure::Kind::Server && !failure.unreachable)
            failure.unreachable = Db::splitDetail(error).text == Db::unreachableText();
        lastFailed() = failure;
        const bool server = failure.kind == Failure::Kind::Server;
        if (server)
            Db::closeLost(Db::kMain);
        else
            Db::close(Db::kMain);
        // A wait the user gave up on was told already.
        if (!(midWork && server) && !failure.gaveUp && failedHandler())
            failedHandler()(failure);
    } else {
        lastFailed() = Failure();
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
    Failure failure;
    const QString main = getDbPath(&failure);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Db::kImages);
    // No data folder, no picture database: nothing is created elsewhere.
    bool ok = !main.isEmpty();
    if (ok)
        ok = openSqlite(db, QDir(QFileInfo(main).absolutePath()).filePath(QStringLiteral("imData.db")), &error);
    else
        error = failure.place;
    if (ok)
        ok = Schema::ensureImages(db, &error);
    if (!ok) {
        db.close();
        Db::tell(QStringLiteral("Image File Not Found") + QString(15, QLatin1Char(' ')) + error);
    }
}

namespace {
std::vector<std::function<void()>>& closers()
{
    static std::vector<std::function<void()>> c;
    return c;
}
}  // namespace

void addCloser(std::function<void()> closer) { closers().push_back(std::move(closer)); }

void closeAll()
{
    for (const auto& close : closers())
        close();
    for (const QString& name : {Db::kMain, Db::kImages, Db::kReport})
        Db::close(name);
}

void setConnectFailedHandler(std::function<void(const Failure&)> handler)
{
    failedHandler() = std::move(handler);
}

void setSchemaBusyHandler(std::function<bool(SchemaWait)> handler) { schemaBusyHandler() = std::move(handler); }

bool waitForSchemaAgain() { return schemaBusyHandler() && schemaBusyHandler()(SchemaWait::Update); }

}  // namespace MainMod
