#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTest>

#include "TestSupport.h"
#include "kit/Forms.h"
#include "app/frmSQL.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"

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
    // The legacy name means its folder; a name of the embedded file counts
    // as it stands. The folder and the file it names exist.
    TempHome home;
    const QString folder = QDir(home.home()).filePath("srv/data");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile(folder + "/Quillet.mdb").open(QIODevice::WriteOnly);
    home.writeFile("database.dat", (folder + "/Quillet.mdb\r\n").toUtf8());
    EXPECT_EQ(MainMod::getDbPath(), folder + "/Quillet.db");
    EXPECT_EQ(gDataPath, folder + "/");
    EXPECT_EQ(gDbDir, folder + "/");
    ASSERT_TRUE(MainMod::connectDb());
    MainMod::openImgDb();
    EXPECT_TRUE(QFileInfo(folder + "/imData.db").isFile());
    MainMod::closeAll();

    QFile::remove(folder + "/Quillet.mdb");
    home.writeFile("database.dat", QStringLiteral("\"x,y\",%1/Quillet.db\n").arg(folder).toUtf8());
    EXPECT_EQ(MainMod::getDbPath(), folder + "/Quillet.db");
    EXPECT_TRUE(MainMod::connectDb());
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
}

TEST(ConfigFiles, DatabaseDatNamingNothingUsableOpensNoDatabase)
{
    using K = MainMod::Failure::Kind;
    const struct {
        const char* content;  // %1: a folder that exists
        K kind;
        const char* named;    // what the message names (%1 as above)
    } cases[] = {
        {"%1/gone/Quillet.mdb\r\n", K::Folder, "%1/gone"},
        {"%1/gone/Quillet.db", K::Folder, "%1/gone"},
        {"%1/Quillet.mdb", K::File, "%1/Quillet.mdb"},
        {"%1/Quillet.db", K::File, "%1/Quillet.db"},
        {"%1/Other.db", K::File, "%1/Other.db"},
        {"%1", K::DataDat, "%1"},                          // a folder, not a file
        {"%1/", K::DataDat, "%1/"},
        {"data/Quillet.mdb", K::DataDat, "data/Quillet.mdb"},  // relative to nothing
        {"C:\\Data\\Quillet.mdb", K::DataDat, "C:\\Data\\Quillet.mdb"},
        {"", K::DataDat, ""},
        {"%1/\x01\x7f\x1b[2J.db", K::DataDat, "%1/\x01\x7f\x1b[2J.db"},
    };
    for (const auto& c : cases) {
        TempHome home;
        const QString folder = QDir(home.home()).filePath("named");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString content = QString::fromUtf8(c.content).replace("%1", folder);
        const QString named = QString::fromUtf8(c.named).replace("%1", folder);
        home.writeFile("database.dat", content.toUtf8());
        const QStringList before = QDir(home.home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QStringList folderBefore = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        EXPECT_FALSE(MainMod::connectDb()) << c.content;
        EXPECT_FALSE(Db::main().isOpen()) << c.content;
        EXPECT_EQ(MainMod::lastFailure().kind, c.kind) << c.content;
        EXPECT_EQ(MainMod::lastFailure().place, named) << c.content;
        EXPECT_TRUE(gDataPath.isEmpty()) << c.content;
        MainMod::openImgDb();
        EXPECT_FALSE(Db::images().isOpen()) << c.content;
        // The message names what database.dat names; no server dialog.
        ASSERT_EQ(DialogSeam::messages().size(), 2) << c.content;
        EXPECT_TRUE(DialogSeam::messages().first().contains(named)) << c.content;
        EXPECT_TRUE(DialogSeam::messages().first().contains("No database was opened.")) << c.content;
        EXPECT_EQ(Forms::existing<frmSQL>(), nullptr) << c.content;
        // Nothing was created: not the named place, not the default folder.
        EXPECT_EQ(QDir(home.home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before) << c.content;
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), folderBefore) << c.content;
        EXPECT_TRUE(QDir(home.data()).isEmpty()) << c.content;
    }
}

TEST(Connection, DamagedEmbeddedDatabaseIsReportedWithItsFile)
{
    // Not a database, and a file that cannot be read as one (a folder in
    // its place); the server dialog is not offered, and the file is kept.
    for (const bool folderInPlace : {false, true}) {
        TempHome home;
        const QString file = QDir(home.data()).filePath("Quillet.db");
        const QByteArray junk(8192, 'x');
        if (folderInPlace) {
            ASSERT_TRUE(QDir().mkpath(file));
        } else {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(junk);
        }
        EXPECT_FALSE(MainMod::connectDb());
        EXPECT_EQ(MainMod::lastFailure().kind, MainMod::Failure::Kind::Embedded);
        ASSERT_EQ(DialogSeam::messages().size(), 1);
        const QString msg = DialogSeam::messages().first();
        EXPECT_TRUE(msg.startsWith("The database file is damaged or cannot be read:\n" + file + "\n")) << msg.toStdString();
        EXPECT_GT(msg.size(), ("The database file is damaged or cannot be read:\n" + file + "\n").size());
        EXPECT_EQ(Forms::existing<frmSQL>(), nullptr);
        if (!folderInPlace) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), junk);
        }
    }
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
    const int port = TestSupport::unusedPort();
    home.writeFile("path.txt", QStringLiteral("127.0.0.1:%1;db;user;pa'ss; x\n").arg(port).toUtf8());
    MainMod::readPath();
    EXPECT_FALSE(MainMod::connectDb());
    frmSQL* dlg = Forms::existing<frmSQL>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->txthost->text(), QStringLiteral("127.0.0.1:%1").arg(port));
    EXPECT_EQ(dlg->txtPass->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dlg->Command1->isVisible());
    // The reason is shown in the dialog, as plain text, with no box on top.
    EXPECT_TRUE(dlg->lblReason->isVisible());
    EXPECT_EQ(dlg->lblReason->textFormat(), Qt::PlainText);
    EXPECT_TRUE(dlg->lblReason->text().startsWith(QStringLiteral("The database server 127.0.0.1:%1 could not be reached.\n").arg(port)));
    EXPECT_GT(dlg->lblReason->text().count('\n'), 0);
    EXPECT_EQ(MainMod::lastFailure().kind, MainMod::Failure::Kind::Server);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());

    // "Test Connection" tests the file's values, not what was typed.
    dlg->txthost->setText("somewhere-else");
    DialogSeam::clear();
    QTest::mouseClick(dlg->Command2, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList({"Connection Failed"}));
    EXPECT_EQ(gSqlHost, QStringLiteral("127.0.0.1:%1").arg(port));
    Forms::unload<frmSQL>();
}

// The main database on the PostgreSQL server of the run; skipped without one.
class ServerConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (pg.isEmpty())
            GTEST_SKIP() << "no PostgreSQL server for this run";
        home = std::make_unique<TempHome>();
        QString why;
        ASSERT_TRUE(TestSupport::openMain(TestSupport::Engine::PostgreSQL, &why)) << why.toStdString();
    }
    const QString pg = TestSupport::pgHost();
    std::unique_ptr<TempHome> home;
};

TEST_F(ServerConnection, SqlAuthenticationPasswordReachesTheServerUnchanged)
{
    // A login whose password holds quotes and blanks.
    const QString password = QStringLiteral("p'w x = 'y");
    Db::exec(Db::main(), "DROP ROLE IF EXISTS quillet_clerk");
    ASSERT_TRUE(Db::exec(Db::main(),
                         QStringLiteral("CREATE ROLE quillet_clerk LOGIN PASSWORD 'p''w x = ''y'")));
    // The login reaches the tables' schema, as a desk's login does: the
    // start finds them where its statements do.
    ASSERT_TRUE(Db::exec(Db::main(), "GRANT USAGE ON SCHEMA public TO quillet_clerk"));
    MainMod::closeAll();
    home->writeFile("path.txt", QStringLiteral("%1;%2;quillet_clerk;%3\n").arg(pg, gSqlDb, password).toUtf8());
    MainMod::readPath();
    EXPECT_EQ(gSqlPass, password);
    // The test server trusts every login, so this shows the values travel as
    // fields: a concatenated string would have broken at the quote.
    EXPECT_TRUE(MainMod::connectDb(true));
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT current_user").toString(), "quillet_clerk");
}

// A start with a login that may use the tables but does not own them: the
// indexes the owner made are looked up, not made again, so the server's log
// gains no refusal of the start's statements.
TEST_F(ServerConnection, AStartWithALoginThatDoesNotOwnTheTablesLeavesTheServerLogClean)
{
    const QString logPath = qEnvironmentVariable("QUILLET_TEST_PG_LOG");
    if (logPath.isEmpty())
        GTEST_SKIP() << "no server log for this run (QUILLET_TEST_PG_LOG unset)";
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.errorString().toStdString();
    if (Db::scalar(Db::main(), "SELECT COUNT(*) FROM pg_roles WHERE rolname = 'quillet_plain'").toInt() > 0) {
        ASSERT_TRUE(Db::exec(Db::main(), "DROP OWNED BY quillet_plain"));
        ASSERT_TRUE(Db::exec(Db::main(), "DROP ROLE quillet_plain"));
    }
    ASSERT_TRUE(Db::exec(Db::main(), "CREATE ROLE quillet_plain LOGIN"));
    for (const char* grant : {"GRANT USAGE ON SCHEMA public TO quillet_plain",
                              "GRANT ALL ON ALL TABLES IN SCHEMA public TO quillet_plain",
                              "GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO quillet_plain"})
        ASSERT_TRUE(Db::exec(Db::main(), grant)) << grant;
    const QString db = gSqlDb;
    MainMod::closeAll();
    const qint64 from = log.size();

    home->writeFile("path.txt", QStringLiteral("%1;%2;quillet_plain;\n").arg(pg, db).toUtf8());
    MainMod::readPath();
    ASSERT_TRUE(MainMod::connectDb(true));
    ASSERT_EQ(Db::scalar(Db::main(), "SELECT current_user").toString(), "quillet_plain");
    // A mark logged after the start: once it is in the log, so is all the
    // start left there.
    const QString mark = QStringLiteral("quillet start mark %1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("DO $$BEGIN RAISE LOG '%1'; END$$").arg(mark)));
    QString since;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            log.seek(from);
            since = QString::fromUtf8(log.readAll());
            return since.contains(mark);
        },
        30000))
        << "the mark never reached the log";
    EXPECT_FALSE(since.contains("must be owner")) << since.toStdString();
}

TEST_F(ServerConnection, ASuccessfulTestClearsTheReason)
{
    const QString db = gSqlDb;
    MainMod::closeAll();
    home->writeFile("path.txt", QStringLiteral("127.0.0.1:%1;%2;postgres;\n").arg(TestSupport::unusedPort()).arg(db).toUtf8());
    MainMod::readPath();
    EXPECT_FALSE(MainMod::connectDb());
    frmSQL* dlg = Forms::existing<frmSQL>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->lblReason->isVisible());

    // The server is named right and the dialog loads anew.
    home->writeFile("path.txt", QStringLiteral("%1;%2;postgres;\n").arg(pg, db).toUtf8());
    dlg->Form_Load();
    QTest::mouseClick(dlg->Command2, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList({"Connection Success"}));
    EXPECT_FALSE(dlg->lblReason->isVisible());
    Forms::unload<frmSQL>();
}

TEST(ConfigFiles, TheUsersCopyComesBeforeTheSharedDefault)
{
    TempHome home;
    const QString own = QDir(home.config()).filePath("path.txt");
    home.writeFile("path.txt", "shared;db;u;p\n");
    MainMod::readPath();
    EXPECT_EQ(gSqlHost, "shared") << "no copy of the user's: the shared default";

    // The connection dialog's Save writes the user's copy, the user's alone.
    frmSQL* dlg = Forms::get<frmSQL>();
    dlg->txthost->setText(" own:5433 ");
    dlg->txtData->setText("books, 2024");
    dlg->txtUser->setText("clerk");
    dlg->txtPass->setText("pa ss'x,y");
    dlg->Command1_Click();
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    EXPECT_EQ(QFileInfo(own).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup), 0);
    MainMod::readPath();
    EXPECT_EQ(gSqlHost, "own:5433");
    EXPECT_EQ(gSqlDb, "books, 2024");
    EXPECT_EQ(gSqlUser, "clerk");
    EXPECT_EQ(gSqlPass, "pa ss'x,y");
    {
        QFile shared(QDir(home.home()).filePath("path.txt"));
        ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
        EXPECT_EQ(shared.readAll(), "shared;db;u;p\n") << "the shared default is never written";
    }

    // A value the file cannot hold keeps the earlier copy and says why.
    for (const char* bad : {"a\"b", "a;b", "a\nb"}) {
        DialogSeam::clear();
        dlg->txtUser->setText(bad);
        dlg->Command1_Click();
        ASSERT_EQ(DialogSeam::messages().size(), 1) << bad;
        EXPECT_TRUE(DialogSeam::messages().first().startsWith("The connection settings could not be saved:\n"));
        MainMod::readPath();
        EXPECT_EQ(gSqlUser, "clerk") << bad;
    }
    Forms::unloadAll();

    // database.dat and search.dat are looked up the same way.
    const QString folder = QDir(home.home()).filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile(folder + "/Quillet.db").open(QIODevice::WriteOnly);
    home.writeFile("database.dat", "/nowhere/Quillet.db\n");
    {
        QFile f(QDir(home.config()).filePath("database.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((folder + "/Quillet.db\n").toUtf8());
    }
    EXPECT_EQ(MainMod::getDbPath(), folder + "/Quillet.db");
    EXPECT_EQ(MainMod::configFile("search.dat"), QDir(home.home()).filePath("search.dat"));
    gSqlHost.clear();
}

TEST(ConfigFiles, TemplatesAreReadFromTheDataFolderFirstAndWrittenOnlyThere)
{
    TempHome home;
    const QDir shipped(QDir(home.home()).filePath("Reports"));
    // The shipped samples, as beside a build-folder program.
    const QString sample = shipped.filePath("rptChPv1.rpt");
    EXPECT_EQ(MainMod::templateFile("Reports", "rptChPv1.rpt"), sample);
    EXPECT_EQ(MainMod::dataTemplateFile("Reports", "rptChPv1.rpt"),
              QDir(home.data()).filePath("Reports/rptChPv1.rpt"));
    ASSERT_TRUE(QDir(home.data()).mkpath("Reports"));
    QFile(QDir(home.data()).filePath("Reports/rptChPv1.rpt")).open(QIODevice::WriteOnly);
    EXPECT_EQ(MainMod::templateFile("Reports", "rptChPv1.rpt"), QDir(home.data()).filePath("Reports/rptChPv1.rpt"));
    for (const char* bad : {"../rptChPv1.rpt", "a/b.rpt", ""}) {
        EXPECT_EQ(MainMod::templateFile("Reports", bad), "") << bad;
        EXPECT_EQ(MainMod::dataTemplateFile("Reports", bad), "") << bad;
    }
    EXPECT_EQ(MainMod::templateFile("..", "x.rpt"), "");

    // No usable data folder: nowhere to write, the shipped sample still read.
    QFile::remove(QDir(home.data()).filePath("Reports/rptChPv1.rpt"));
    home.writeFile("database.dat", "/nowhere/Quillet.db\n");
    EXPECT_EQ(MainMod::dataTemplateFile("Reports", "rptChPv1.rpt"), "");
    EXPECT_EQ(MainMod::templateFile("Reports", "rptChPv1.rpt"), sample);
}
