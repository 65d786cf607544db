#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLockFile>
#include <QProcess>

#include "AppTestSupport.h"
#include "kit/Forms.h"
#include "app/Module1.h"
#include "app/frmLogin.h"
#include "app/frmSQL.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "ui/Dialogs.h"

namespace {

class StartUp : public AppTest::StartupTest {
protected:
    void SetUp() override
    {
        AppTest::StartupTest::SetUp();
        MainMod::closeAll();
        QFile::remove(QDir(home->data()).filePath("Quillet.db"));
    }

    // The process that holds the data folder's lock, 0 when none.
    qint64 lockHolder() const
    {
        qint64 pid = 0;
        QString host, app;
        QLockFile lock(QDir(home->data()).filePath("Quillet.lock"));
        return lock.getLockInfo(&pid, &host, &app) ? pid : 0;
    }
};

TEST_F(StartUp, ASecondInstanceOnTheDataFolderIsRefused)
{
    // The program itself, on the same program and data folders.
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUILLET_HOME", home->home());
    env.insert("QUILLET_DATA_DIR", home->data());
    env.insert("QUILLET_CONFIG_DIR", home->config());
    first.setProcessEnvironment(env);
    first.start(QCoreApplication::applicationDirPath() + "/quillet", {});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(AppTest::waitFor([&] { return lockHolder() == first.processId(); }, 60000));

    EXPECT_FALSE(Module1::start());
    EXPECT_EQ(DialogSeam::messages(), QStringList({"Quillet is already running on the data folder:\n" + home->data()}));
    EXPECT_FALSE(Db::main().isOpen());
    EXPECT_EQ(Forms::existing<frmLogin>(), nullptr);
    EXPECT_EQ(lockHolder(), first.processId());

    // A first instance that died leaves no hold on the folder.
    first.kill();
    first.waitForFinished();
    DialogSeam::clear();
    EXPECT_TRUE(Module1::start());
    EXPECT_EQ(DialogSeam::messages(), QStringList());
    EXPECT_TRUE(Db::main().isOpen());
    ASSERT_NE(Forms::existing<frmLogin>(), nullptr);
    EXPECT_TRUE(Forms::existing<frmLogin>()->isVisible());
    EXPECT_EQ(lockHolder(), QCoreApplication::applicationPid());
}

TEST_F(StartUp, AFailedConnectionIsToldAndOnlyAServerIsOffered)
{
    const QString host = QStringLiteral("127.0.0.1:%1").arg(TestSupport::unusedPort());
    const struct {
        const char* what;
        QByteArray databaseDat, pathTxt, dbBytes;
        bool goesOn;
        QString message;  // the start of what the user is told
    } cases[] = {
        {"missing folder", (home->data() + "/gone/Quillet.mdb").toUtf8(), {}, {}, false,
         "The data folder named in database.dat does not exist:\n" + home->data() + "/gone\n"},
        {"damaged database", {}, {}, QByteArray(4096, 'x'), false,
         "The database file is damaged or cannot be read:\n" + home->data() + "/Quillet.db\n"},
        {"server away", {}, (host + ";db;user;pw").toUtf8(), {}, true,
         "The database server " + host + " could not be reached.\n"},
    };
    for (const auto& c : cases) {
        Forms::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainMod::closeAll();
        DialogSeam::clear();
        QFile::remove(QDir(home->home()).filePath("database.dat"));
        QFile::remove(QDir(home->home()).filePath("path.txt"));
        QFile::remove(QDir(home->data()).filePath("Quillet.db"));
        if (!c.databaseDat.isEmpty())
            home->writeFile("database.dat", c.databaseDat);
        if (!c.pathTxt.isEmpty())
            home->writeFile("path.txt", c.pathTxt);
        if (!c.dbBytes.isEmpty()) {
            QFile f(QDir(home->data()).filePath("Quillet.db"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.dbBytes);
        }

        EXPECT_EQ(Module1::start(), c.goesOn) << c.what;
        EXPECT_FALSE(Db::main().isOpen()) << c.what;
        frmSQL* dlg = Forms::existing<frmSQL>();
        if (c.goesOn) {
            // The connection dialog carries the reason; the login is shown.
            ASSERT_NE(dlg, nullptr) << c.what;
            EXPECT_TRUE(dlg->lblReason->text().startsWith(c.message)) << c.what;
            EXPECT_TRUE(Forms::existing<frmLogin>() && Forms::existing<frmLogin>()->isVisible()) << c.what;
        } else {
            EXPECT_EQ(dlg, nullptr) << c.what;
            EXPECT_EQ(Forms::existing<frmLogin>(), nullptr) << c.what;
            ASSERT_EQ(DialogSeam::messages().size(), 1) << c.what;
            EXPECT_TRUE(DialogSeam::messages().first().startsWith(c.message))
                << DialogSeam::messages().first().toStdString();
        }
    }
    gSqlHost.clear();
}

}  // namespace
