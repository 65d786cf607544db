#pragma once
// A data folder with the embedded main and picture databases open, payee rows
// to tell databases apart, and ways to read a database file from outside the
// program's connections.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <csignal>
#include <memory>

#include "TestSupport.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "upgrade/BackupRules.h"

class BackupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = std::make_unique<TestSupport::TempHome>();
        QString why;
        ASSERT_TRUE(TestSupport::openMain(TestSupport::Engine::SQLite, &why)) << why.toStdString();
        ASSERT_TRUE(Db::images().isOpen());
        ASSERT_TRUE(sets.isValid());
    }
    void TearDown() override
    {
        BackupRules::setStepSeam({});
        BackupRules::setCheckSeam({});
        home.reset();
    }

    static QString liveMain() { return BackupRules::liveMain(); }
    static QString liveImages() { return BackupRules::liveImages(); }
    QString dataDir() const { return home->data(); }
    // A folder for sets, made under the test's own temporary folder.
    QString setDir(const QString& name) const
    {
        QDir(sets.path()).mkpath(name);
        return QDir(sets.path()).filePath(name);
    }

    static void addPayee(const QString& name, const QSqlDatabase& db = Db::main())
    {
        ASSERT_GT(Db::insert(db, "tblPartyName", {{"compAutokey", 1}, {"partyname", name}, {"active", "1"}}), 0);
    }
    static void addPicture(int bank, const QByteArray& bytes)
    {
        ASSERT_GT(Db::insert(Db::images(), "tblimg", {{"bankautokey", bank}, {"img", bytes}}), 0);
    }

    // A query on a connection of its own to file; {} when it cannot be read.
    static QStringList column(const QString& file, const QString& sql)
    {
        QStringList out;
        const QString name = QStringLiteral("probe");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(file);
            db.setConnectOptions("QSQLITE_OPEN_READONLY");
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql))
                    while (q.next())
                        out << q.value(0).toString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return out;
    }
    static QStringList payees(const QString& file)
    {
        return column(file, "SELECT partyname FROM tblPartyName ORDER BY partyname");
    }
    static QString integrity(const QString& file) { return column(file, "PRAGMA integrity_check").value(0); }

    // Bytes of a file; only with the program's connections to it closed.
    static QByteArray bytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void writeFile(const QString& file, const QByteArray& content)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    static QStringList entries(const QString& dir)
    {
        return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    std::unique_ptr<TestSupport::TempHome> home;
    QTemporaryDir sets;
};

// While it lives, no file of the process may grow beyond limit bytes: a
// full disk for whatever writes past it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = m_old;
        l.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

// While it lives, nobody may add files to the folder: its write permission
// is taken away, or, for root (whom permissions do not stop), it is made
// immutable. ok() is false where neither can be done.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString& dir) : m_path(QFile::encodeName(dir))
    {
        if (geteuid() != 0) {
            m_ok = ::chmod(m_path.constData(), 0555) == 0;
            return;
        }
        m_fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY);
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &m_flags) == 0) {
            int flags = m_flags | FS_IMMUTABLE_FL;
            m_ok = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    ~UnwritableFolder()
    {
        if (geteuid() != 0)
            ::chmod(m_path.constData(), 0755);
        else if (m_ok)
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &m_flags);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_ok; }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

private:
    QByteArray m_path;
    int m_fd = -1;
    int m_flags = 0;
    bool m_ok = false;
};
