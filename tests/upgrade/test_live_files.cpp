// Every file a user may name (older database, worksheet, design file read and
// written, picture, set to restore) is refused when it is one of the live
// database files, directly, through a link or as its -wal or -shm, before
// anything opens it: the locks SQLite holds on those files stay as they were.

#include <unistd.h>

#include <QFile>
#include <QTextStream>
#include <functional>

#include "BackupFixture.h"
#include "workbook/Worksheet.h"
#include "masters/ChequePicture.h"
#include "masters/ChqFile.h"
#include "kit/LiveFiles.h"
#include "upgrade/OldDatabase.h"

namespace {

// The POSIX locks this process holds on the file (by its inode), as
// /proc/locks lists them: sorted, each once. The kernel hands the list out
// in chunks, so while other processes take and release locks one read may
// repeat or skip a line; a lock is held when any of a few reads shows it.
QStringList locksOn(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    const QString pid = QString::number(::getpid());
    const QString inode = ":" + QString::number(st.st_ino);
    QStringList out;
    for (int read = 0; read < 3; ++read) {
        QFile f("/proc/locks");
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        for (const QString& line : QString::fromLatin1(f.readAll()).split('\n')) {
            const QStringList parts = line.simplified().split(' ');
            if (parts.size() >= 8 && parts[1] == "POSIX" && parts[4] == pid && parts[5].endsWith(inode))
                out << parts.mid(3).join(' ');
        }
    }
    out.sort();
    out.removeDuplicates();
    return out;
}

class LiveFileEntries : public BackupFixture {};

TEST_F(LiveFileEntries, EveryEntryPointRefusesTheLiveFilesBeforeOpeningThem)
{
    // A write, so the -wal holds pages and the connection its locks.
    addPayee("Acknowledged");
    const QString main = liveMain();
    const QStringList watched = {main, main + "-shm", liveImages(), liveImages() + "-shm"};
    QStringList locksBefore;
    for (const QString& f : watched)
        locksBefore << locksOn(f);
    ASSERT_FALSE(locksBefore.isEmpty()) << "SQLite holds locks on the live files";
    const QByteArray walBefore = bytes(main + "-wal");

    const QString links = setDir("links");
    ASSERT_TRUE(QFile::link(main, links + "/book.xlsx"));
    ASSERT_TRUE(QFile::link(main, links + "/old.mdb"));
    ASSERT_TRUE(QFile::link(main + "-wal", links + "/design.chq"));
    ASSERT_TRUE(QFile::link(liveImages(), links + "/logo.jpg"));
    const QStringList paths = {main,
                               QDir(dataDir()).filePath("../data/Quillet.db"),
                               main + "-wal",
                               main + "-shm",
                               liveImages(),
                               links + "/book.xlsx",
                               links + "/old.mdb",
                               links + "/design.chq",
                               links + "/logo.jpg"};
    const struct {
        const char* entry;
        std::function<QString(const QString&)> refusal;  // the message shown, "" when it went on
    } entries[] = {
        {"older database",
         [](const QString& p) {
             QString why;
             OldDatabase::Failure f = OldDatabase::Failure::None;
             auto db = OldDatabase::open(p, &why, &f);
             return f == OldDatabase::Failure::Live ? why : QString();
         }},
        {"worksheet list",
         [](const QString& p) {
             Worksheet::Error e;
             return Worksheet::sheetNames(p, &e) ? QString() : e.description;
         }},
        {"worksheet read",
         [](const QString& p) {
             Worksheet::Error e;
             return Worksheet::read(p, "Sheet1", &e) ? QString() : e.description;
         }},
        {"picture",
         [](const QString& p) {
             QByteArray b;
             QString why;
             return ChequePicture::readFile(p, &b, &why) ? QString() : why;
         }},
        {"design file import",
         [](const QString& p) {
             QString line, why;
             return ChqFile::readLastLine(p, &line, &why) ? QString() : why;
         }},
        {"design file export",
         [](const QString& p) {
             QString why;
             return ChqFile::appendLine(p, "1,2,3", &why) ? QString() : why;
         }},
    };
    for (const auto& e : entries) {
        for (const QString& p : paths) {
            SCOPED_TRACE(std::string(e.entry) + " " + p.toStdString());
            const QString shown = e.refusal(p);
            EXPECT_TRUE(shown.contains(LiveFiles::refusal(p))) << shown.toStdString();
            EXPECT_FALSE(LiveFiles::refusal(p).isEmpty());
            QStringList locks;
            for (const QString& f : watched)
                locks << locksOn(f);
            EXPECT_EQ(locks.join(" | ").toStdString(), locksBefore.join(" | ").toStdString())
                << "the locks of the live connections stay";
        }
    }
    EXPECT_EQ(bytes(main + "-wal"), walBefore);
    // The connection still writes and a reader of its own sees every row.
    addPayee("After");
    EXPECT_EQ(payees(main), QStringList({"Acknowledged", "After"}));
    // Other files pass the check.
    EXPECT_TRUE(LiveFiles::refusal(setDir("other") + "/Quillet.db").isEmpty());
    EXPECT_TRUE(LiveFiles::refusal(links + "/missing.xlsx").isEmpty());
}

}  // namespace
