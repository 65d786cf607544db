#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QTest>

#include "TestSupport.h"
#include "app/Forms.h"
#include "app/frmSQL.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "ui/Dialogs.h"
#include "ui/modReg.h"

using TestSupport::TempHome;

TEST(ConfigFiles, FieldReaderTakesTheLastFieldOfPathTxt)
{
    const struct {
        const char* file;
        const char *host, *db, *user, *pass;
    } cases[] = {
        {"\"a,b\",x\r\nhost;db;user;pass\r\n", "host", "db", "user", "pass"},
        {"h;d;u;\n", "h", "d", "u", ""},
        {"h;d;u;p;extra\n", "h", "d", "u", "p"},
        {"first line\nx,h2;d2;u2;p2", "h2", "d2", "u2", "p2"},
        {"h;d;u;p' x = 'y\n", "h", "d", "u", "p' x = 'y"},
    };
    for (const auto& c : cases) {
        TempHome home;
        home.writeFile("path.txt", c.file);
        MainMod::readPath();
        EXPECT_EQ(gSqlHost, c.host) << c.file;
        EXPECT_EQ(gSqlDb, c.db) << c.file;
        EXPECT_EQ(gSqlUser, c.user) << c.file;
        EXPECT_EQ(gSqlPass, QString::fromLatin1(c.pass)) << c.file;
    }
}

TEST(ConfigFiles, QuotedFieldKeepsCommasAndLosesQuotes)
{
    EXPECT_EQ(MainMod::readFields("\"a,b\",x\n\"c\"\n"), QStringList({"a,b", "x", "c"}));
    EXPECT_EQ(MainMod::readFields(""), QStringList());
}

TEST(ConfigFiles, DatabaseDatNamesTheDataFolder)
{
    TempHome home;
    const QString folder = QDir(home.home()).filePath("srv/data");
    home.writeFile("database.dat", (folder + "/Quillet.mdb\r\n").toUtf8());
    const QString file = MainMod::getDbPath();
    EXPECT_EQ(gDataPath, folder + "/");
    EXPECT_EQ(gDbDir, folder + "/");
    EXPECT_EQ(file, folder + "/Quillet.db");
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(ConfigFiles, WithoutDatabaseDatTheDefaultDataFolderHoldsBothDatabases)
{
    TempHome home;
    ASSERT_TRUE(MainMod::connectDb());
    MainMod::openImgDb();
    EXPECT_EQ(gDataPath, home.data() + "/");
    EXPECT_TRUE(QFileInfo(QDir(home.data()).filePath("Quillet.db")).isFile());
    EXPECT_TRUE(QFileInfo(QDir(home.data()).filePath("imData.db")).isFile());
    EXPECT_TRUE(Db::images().isOpen());
    // The first data of a new database.
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT displayname FROM tblCompMain").toString(), "Default Company");
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT usertype FROM tblLogin").toString(), "Admin");
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblBankSettings WHERE BSAutokey = 1").toInt(), 1);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
}

TEST(Connection, UnreachableServerShowsTheDialogAndTheCallerGoesOn)
{
    TempHome home;
    // A local port that nobody listens on.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();
    home.writeFile("path.txt", QStringLiteral("127.0.0.1:%1;db;user;pa'ss; x\n").arg(port).toUtf8());
    MainMod::readPath();
    EXPECT_FALSE(MainMod::connectDb());
    frmSQL* dlg = Forms::existing<frmSQL>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->txthost->text(), QStringLiteral("127.0.0.1:%1").arg(port));
    EXPECT_EQ(dlg->txtPass->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dlg->Command1->isVisible());

    // "Test Connection" tests the file's values, not what was typed.
    dlg->txthost->setText("somewhere-else");
    DialogSeam::clear();
    QTest::mouseClick(dlg->Command2, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList({"Connection Failed"}));
    EXPECT_EQ(gSqlHost, QStringLiteral("127.0.0.1:%1").arg(port));
    Forms::unload<frmSQL>();
}

TEST(Connection, SqlAuthenticationPasswordReachesTheServerUnchanged)
{
    const QString pg = TestSupport::pgHost();
    if (pg.isEmpty())
        GTEST_SKIP() << "no PostgreSQL server for this run";
    TempHome home;
    QString why;
    ASSERT_TRUE(TestSupport::openMain(TestSupport::Engine::PostgreSQL, &why)) << why.toStdString();
    // A login whose password holds quotes and blanks.
    const QString password = QStringLiteral("p'w x = 'y");
    Db::exec(Db::main(), "DROP ROLE IF EXISTS quillet_clerk");
    ASSERT_TRUE(Db::exec(Db::main(),
                         QStringLiteral("CREATE ROLE quillet_clerk LOGIN PASSWORD 'p''w x = ''y'")));
    MainMod::closeAll();
    home.writeFile("path.txt", QStringLiteral("%1;%2;quillet_clerk;%3\n").arg(pg, gSqlDb, password).toUtf8());
    MainMod::readPath();
    EXPECT_EQ(gSqlPass, password);
    // The test server trusts every login, so this shows the values travel as
    // fields: a concatenated string would have broken at the quote.
    EXPECT_TRUE(MainMod::connectDb(true));
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT current_user").toString(), "quillet_clerk");
}
