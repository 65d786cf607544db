#include "upgrade/BackupRules.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "data/Schema.h"

namespace BackupRules {
namespace {

std::function<int(sqlite3_backup*)>& stepSeam()
{
    static std::function<int(sqlite3_backup*)> s;
    return s;
}

// A connection of our own, closed when it goes out of scope. Opened without
// URI names, so a file name is only ever a file name.
struct Conn {
    sqlite3* db = nullptr;
    int rc = SQLITE_OK;
    Conn(const QString& file, int flags)
    {
        rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
        if (db)
            sqlite3_busy_timeout(db, 5000);
    }
    ~Conn() { sqlite3_close_v2(db); }
    bool ok() const { return rc == SQLITE_OK; }
    QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)); }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;
};

struct Stmt {
    sqlite3_stmt* st = nullptr;
    int rc = SQLITE_OK;
    Stmt(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr); }
    ~Stmt() { sqlite3_finalize(st); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
};

Problem failed(const QString& file, const QString& detail) { return {Problem::Kind::Failed, file, detail}; }

// The live databases' folder, or "" with why.
QString liveFolder(QString* why)
{
    MainMod::Failure f;
    const QString main = MainMod::getDbPath(&f);
    if (main.isEmpty()) {
        if (why)
            *why = f.reason.isEmpty() ? f.place : f.place + QStringLiteral(": ") + f.reason;
        return QString();
    }
    return QFileInfo(main).absolutePath();
}

// A consistent copy of the database file into the (empty) file out.
Problem vacuumInto(const QString& file, const QString& out)
{
    if (!QFileInfo(file).isFile())
        return {Problem::Kind::Missing, file, QString()};
    Conn c(file, SQLITE_OPEN_READONLY);
    if (!c.ok())
        return failed(file, c.error());
    Stmt st(c.db, "VACUUM INTO ?");
    if (st.rc != SQLITE_OK)
        return failed(file, c.error());
    const QByteArray name = QFile::encodeName(out);
    sqlite3_bind_text(st.st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st.st) != SQLITE_DONE)
        return failed(out, c.error());
    return {};
}

}  // namespace

QString liveMain(QString* why)
{
    const QString dir = liveFolder(why);
    return dir.isEmpty() ? QString() : QDir(dir).filePath(kMainName);
}

QString liveImages(QString* why)
{
    const QString dir = liveFolder(why);
    return dir.isEmpty() ? QString() : QDir(dir).filePath(kImagesName);
}

bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

bool nameAccepted(const QString& chosen) { return chosen.contains(kMainName, Qt::CaseSensitive); }

QString pictureSource(const QString& chosen)
{
    QString s = chosen;
    return s.replace(kMainName, kImagesName, Qt::CaseSensitive);
}

bool confirmed(const QString& answer) { return answer.toUpper() == QLatin1String("YES"); }

bool mayRestore(const QString& userType) { return userType == QLatin1String("Admin"); }

bool onServer() { return !gSqlHost.isEmpty(); }

void closeConnections()
{
    for (const QString& name : {Db::kMain, Db::kImages}) {
        if (QSqlDatabase::contains(name))
            QSqlDatabase::database(name, false).close();
    }
}

Problem writeSet(const QString& folder)
{
    QString why;
    const QString dir = liveFolder(&why);
    if (dir.isEmpty())
        return failed(QString(), why);
    const QString sources[] = {QDir(dir).filePath(kMainName), QDir(dir).filePath(kImagesName)};
    const QString names[] = {kMainName, kImagesName};
    std::unique_ptr<QTemporaryFile> temps[2];
    for (int i = 0; i < 2; ++i) {
        // Hidden beside the set's file, so the rename stays on one disk.
        temps[i] = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QLatin1Char('.') + names[i] +
                                                                          QStringLiteral(".XXXXXX")));
        if (!temps[i]->open())
            return failed(folder, temps[i]->errorString());
        temps[i]->close();
        if (Problem p = vacuumInto(sources[i], temps[i]->fileName()))
            return p;
    }
    for (int i = 0; i < 2; ++i) {
        const QString target = QDir(folder).filePath(names[i]);
        // rename() replaces the target in one step; QFile::rename would not.
        if (std::rename(QFile::encodeName(temps[i]->fileName()).constData(), QFile::encodeName(target).constData()) !=
            0)
            return failed(target, QString::fromLocal8Bit(std::strerror(errno)));
        temps[i]->setAutoRemove(false);
    }
    return {};
}

QStringList mainTables()
{
    QStringList names;
    for (const Schema::Table& t : Schema::mainTables())
        names << t.name;
    return names;
}

QStringList imageTables()
{
    QStringList names;
    for (const Schema::Table& t : Schema::imageTables())
        names << t.name;
    return names;
}

Problem checkFile(const QString& file, const QStringList& tables)
{
    if (!QFileInfo(file).isFile())
        return {Problem::Kind::Missing, file, QString()};
    Conn c(file, SQLITE_OPEN_READONLY);
    if (!c.ok())
        return {Problem::Kind::NotDatabase, file, c.error()};
    // Anything SQLite cannot read as a database fails here.
    auto readFailure = [&](int rc) {
        const int primary = rc & 0xff;
        return Problem{primary == SQLITE_NOTADB ? Problem::Kind::NotDatabase : Problem::Kind::Damaged, file,
                       c.error()};
    };
    {
        Stmt st(c.db, "PRAGMA integrity_check");
        if (st.rc != SQLITE_OK)
            return readFailure(st.rc);
        const int rc = sqlite3_step(st.st);
        if (rc != SQLITE_ROW)
            return readFailure(rc);
        const QString first = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0)));
        if (first != QLatin1String("ok"))
            return {Problem::Kind::Damaged, file, first};
    }
    QSet<QString> present;
    {
        Stmt st(c.db, "SELECT name FROM sqlite_master WHERE type = 'table'");
        if (st.rc != SQLITE_OK)
            return readFailure(st.rc);
        int rc;
        while ((rc = sqlite3_step(st.st)) == SQLITE_ROW)
            present.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0))).toLower());
        if (rc != SQLITE_DONE)
            return readFailure(rc);
    }
    for (const QString& t : tables) {
        if (!present.contains(t.toLower()))
            return {Problem::Kind::NoTable, file, t};
    }
    return {};
}

Problem replace(const QString& source, const QString& target)
{
    if (!QFileInfo(source).isFile())
        return {Problem::Kind::Missing, source, QString()};
    Conn src(source, SQLITE_OPEN_READONLY);
    if (!src.ok())
        return failed(source, src.error());
    Conn dst(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!dst.ok())
        return failed(target, dst.error());
    sqlite3_backup* b = sqlite3_backup_init(dst.db, "main", src.db, "main");
    if (!b)
        return failed(target, dst.error());
    // All pages in one step: the target's write transaction commits only
    // when the whole content is there.
    const int rc = stepSeam() ? stepSeam()(b) : sqlite3_backup_step(b, -1);
    const int finished = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        return failed(target, QString::fromUtf8(sqlite3_errstr(rc)));
    if (finished != SQLITE_OK)
        return failed(target, dst.error());
    return {};
}

void setStepSeam(std::function<int(sqlite3_backup*)> step) { stepSeam() = std::move(step); }

}  // namespace BackupRules
