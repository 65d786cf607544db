// MainMod::downloadFile: local files are copied whole or not at all, and no
// address makes the program connect anywhere.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include "TestSupport.h"
#include "data/MainMod.h"

namespace {

// Returns the marker text when the file cannot be opened, so a missing file never compares equal
// to a real file that happens to be empty.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The ASSERT_TRUE inside this void helper returns only from the helper on a failed open, so the
// calling test goes on and fails at its own checks.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(DownloadFile, CopiesAPathOrAFileAddressOverTheTarget)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("a b.jpg"), target = dir.filePath("out.jpg");
    // The source is 3 << 20 = 3,145,728 bytes of 'x' followed by "end", so a copy that stops early
    // loses the tail and fails the comparison.
    write(src, QByteArray(3 << 20, 'x') + "end");
    write(target, "earlier");
    // Runs once with the plain path and once with its file: address built by QUrl, both naming a
    // file whose name holds a space.
    for (const QString& source : {src, QUrl::fromLocalFile(src).toString()}) {
        // The target is reset on each pass, so the second pass cannot succeed on bytes left by the
        // first.
        write(target, "earlier");
        EXPECT_TRUE(MainMod::downloadFile(source, target)) << source.toStdString();
        EXPECT_EQ(contentOf(target), contentOf(src));
    }
}

TEST(DownloadFile, AFailedFetchLeavesTheTargetAsItWas)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("out.jpg");
    write(target, "earlier");
    // Each source must fail: a missing file, a missing file: address, a directory, an endless
    // device and an empty string.
    for (const QString& source : {dir.filePath("missing.jpg"), QStringLiteral("file:///no/such/file.jpg"),
                                  dir.path(), QStringLiteral("/dev/zero"), QString()}) {
        EXPECT_FALSE(MainMod::downloadFile(source, target)) << source.toStdString();
        EXPECT_EQ(contentOf(target), "earlier");
    }
    // Listing hidden files too shows that no partial or temporary file was left beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.jpg"}));
}

TEST(DownloadFile, AnAddressAnswersFalseWithoutConnecting)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("out.jpg");
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost));
    const int closed = TestSupport::unusedPort();
    for (const QString& source :
         {QStringLiteral("http://127.0.0.1:%1/x.jpg").arg(listening.serverPort()),
          QStringLiteral("https://127.0.0.1:%1/x.jpg").arg(listening.serverPort()),
          QStringLiteral("http://127.0.0.1:%1/x.jpg").arg(closed),
          QStringLiteral("ftp://127.0.0.1:%1/x.jpg").arg(listening.serverPort())}) {
        EXPECT_FALSE(MainMod::downloadFile(source, target)) << source.toStdString();
        // The directory is fresh, so any file here could only have been written by downloadFile.
        EXPECT_FALSE(QFile::exists(target));
    }
    // Lets queued events run so any connection attempt reaches the server before the final check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(listening.waitForNewConnection(100));
}
