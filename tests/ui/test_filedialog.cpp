#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>
#include <sys/inotify.h>
#include <unistd.h>

#include "TestSupport.h"
#include "data/Db.h"
#include "data/MainMod.h"
#include "ui/Dialogs.h"
#include "workspace/EntryRules.h"

using TestSupport::TempHome;

namespace {

const QStringList kDbFiles = {"Quillet.db", "Quillet.db-wal", "Quillet.db-shm",
                              "imData.db", "imData.db-wal", "imData.db-shm"};

// Every open of a file in one folder, by name (inotify IN_OPEN).
class OpenWatch {
public:
    explicit OpenWatch(const QString& dir) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(m_fd, QFile::encodeName(dir).constData(), IN_OPEN);
    }
    ~OpenWatch() { ::close(m_fd); }
    QStringList opened() const
    {
        QStringList names;
        alignas(inotify_event) char buf[8192];
        ssize_t n;
        while ((n = ::read(m_fd, buf, sizeof buf)) > 0) {
            for (char* p = buf; p < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len > 0)
                    names << QFile::decodeName(e->name);
                p += sizeof(inotify_event) + e->len;
            }
        }
        return names;
    }

private:
    int m_fd;
};

struct Shown {
    QString startDir;  // where the dialog opened
    bool listed = false;  // it listed folder's entries with their types
};

// Shows a real file dialog (the seam off), moves it to folder as a user
// would, and closes it once the entries are listed with their types: by
// then the dialog has looked at each file as far as it ever does.
Shown showReal(const std::function<void()>& open, const QString& folder, const QStringList& entries)
{
    Shown shown;
    QElapsedTimer since;
    since.start();
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        if (shown.startDir.isNull()) {
            shown.startDir = d->directory().absolutePath();
            d->setDirectory(folder);
        }
        const auto* model = d->findChild<QFileSystemModel*>();
        bool all = model != nullptr;
        for (const QString& name : entries) {
            const QModelIndex i = model ? model->index(QDir(folder).filePath(name)) : QModelIndex();
            all = all && i.isValid() && !model->type(i).isEmpty();
        }
        // The time limit only keeps a broken dialog from hanging the run.
        if (all || since.elapsed() > 30000) {
            shown.listed = all;
            d->reject();
        }
    });
    probe.start();
    DialogSeam::setActive(false);
    open();
    DialogSeam::setActive(true);
    return shown;
}

PreparedCheque::Cheque cheque(const QString& party)
{
    PreparedCheque::Cheque c;
    c.accKey = 1;
    c.compKey = 1;
    c.bank = "Bank";
    c.party = party;
    c.odate = c.cdate = QDate(2026, 12, 14);
    c.amount = 100;
    c.cno = 1;
    return c;
}

QStringList parties(const QSqlDatabase& db)
{
    QStringList out;
    QSqlQuery q(db);
    q.exec("SELECT party FROM tblChequeDet ORDER BY party");
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Runs this program's OtherProgram test as another process on the file.
bool otherProgram(const QString& test, const QString& file, const QString& out = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLET_OTHER_DB", file);
    env.insert("QUILLET_OTHER_OUT", out);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=OtherProgram." + test});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

// The other process of the tests below: work on the database named by
// QUILLET_OTHER_DB through a connection of its own, then close it.
void asOtherProgram(const std::function<void(QSqlDatabase&)>& work)
{
    const QString file = qEnvironmentVariable("QUILLET_OTHER_DB");
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the other process";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
        db.setDatabaseName(file);
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
        ASSERT_TRUE(db.open());
        work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase("other");
}

TEST(OtherProgram, SavesACheque)
{
    asOtherProgram([](QSqlDatabase& db) { ASSERT_GT(PreparedCheque::save(db, cheque("Other")).key, 0); });
}

TEST(OtherProgram, ListsCheques)
{
    asOtherProgram([](QSqlDatabase& db) {
        QFile out(qEnvironmentVariable("QUILLET_OTHER_OUT"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(parties(db).join(',').toUtf8());
    });
}

TEST(FileDialogs, ShowingTheDataFolderLeavesTheDatabaseToSqlite)
{
    TempHome home;
    // A user whose Documents folder exists.
    const QByteArray oldHome = qgetenv("HOME"), oldXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.home().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (!oldXdg.isNull())
            qputenv("XDG_CONFIG_HOME", oldXdg);
    });
    const QString documents = QDir(home.home()).filePath("Documents");
    QDir().mkpath(documents);
    ASSERT_EQ(FileDialog::documentsDir(), documents);
    ASSERT_TRUE(MainMod::connectDb());
    MainMod::openImgDb();
    const QString file = QDir(home.data()).filePath("Quillet.db");
    ASSERT_GT(PreparedCheque::save(Db::main(), cheque("Before")).key, 0);
    for (const QString& f : kDbFiles)
        ASSERT_TRUE(QFileInfo::exists(QDir(home.data()).filePath(f))) << f.toStdString();

    {
        OpenWatch watch(home.data());
        const Shown open = showReal([] { FileDialog::openFile("Open"); }, home.data(), kDbFiles);
        const Shown save = showReal([] { FileDialog::saveFile("Save"); }, home.data(), kDbFiles);
        QDir(home.data()).mkpath("Files");
        const Shown folder = showReal([] { FileDialog::folder("Folder"); }, home.data(), {"Files"});
        for (const Shown& s : {open, save, folder}) {
            EXPECT_TRUE(s.listed);
            EXPECT_EQ(s.startDir, documents);
        }
        EXPECT_EQ(watch.opened().join(", ").toStdString(), "");
    }

    ASSERT_TRUE(otherProgram("SavesACheque", file));
    ASSERT_GT(PreparedCheque::save(Db::main(), cheque("After")).key, 0);
    // Another program sees every cheque while this one still runs...
    const QString list = QDir(home.home()).filePath("list.txt");
    ASSERT_TRUE(otherProgram("ListsCheques", file, list));
    QFile listed(list);
    ASSERT_TRUE(listed.open(QIODevice::ReadOnly));
    EXPECT_EQ(listed.readAll().toStdString(), "After,Before,Other");
    // ...and after its connection closed.
    MainMod::closeAll();
    QSqlDatabase::removeDatabase(Db::kMain);
    ASSERT_TRUE(MainMod::connectDb());
    EXPECT_EQ(parties(Db::main()), QStringList({"After", "Before", "Other"}));
}
