#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "AppTestSupport.h"
#include "kit/Forms.h"
#include "app/Module1.h"
#include "app/frmLogin.h"
#include "app/frmMdi.h"
#include "app/frmSQL.h"
#include "app/frmSplash.h"
#include "data/Db.h"
#include "data/DbFailure.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "data/SchemaUpdates.h"
#include "ui/Dialogs.h"
#include "runtime/ErrorDetail.h"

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

// A start on the server of the run: path.txt names it (the database of the
// test program, its tables made), the data folder as for any start.
class ServerStart : public StartUp {
protected:
    void SetUp() override
    {
        StartUp::SetUp();
        if (TestSupport::pgHost().isEmpty())
            GTEST_SKIP() << "no PostgreSQL server for this run";
        QString why;
        ASSERT_TRUE(TestSupport::openMain(TestSupport::Engine::PostgreSQL, &why)) << why.toStdString();
        home->writeFile("path.txt", QStringLiteral("%1;%2;postgres;\n").arg(TestSupport::pgHost(), gSqlDb).toUtf8());
        MainMod::closeAll();
        DialogSeam::clear();
    }
    void TearDown() override
    {
        MainMod::closeAll();
        gSqlHost.clear();
        StartUp::TearDown();
    }
    // Another desk's connection to the start's database, named name.
    static QSqlDatabase otherDesk(const QString& name)
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QPSQL", name);
        other.setHostName(TestSupport::pgHost().section(':', 0, 0));
        other.setPort(TestSupport::pgHost().section(':', 1).toInt());
        other.setDatabaseName(gSqlDb);
        other.setUserName("postgres");
        EXPECT_TRUE(other.open()) << other.lastError().text().toStdString();
        return other;
    }
};

// Another desk holds the schema lock (it makes or updates the tables) for
// longer than a start waits: the start asks once per wait; Cancel ends the
// start, as the question says, with no login and no connection dialog;
// Retry, once the other desk is done, goes on to the login.
TEST_F(ServerStart, CancelOverAnotherDesksSchemaLockEndsTheStartAndRetryAfterItGoesOn)
{
    const QString name = QStringLiteral("schema-holder");
    {
        QSqlDatabase other = otherDesk(name);
        ASSERT_TRUE(other.isOpen());
        QSqlQuery hold(other);
        const auto take = [&] {
            ASSERT_TRUE(hold.exec("BEGIN"));
            ASSERT_TRUE(hold.exec("SELECT pg_advisory_xact_lock(22928568764622196)"))
                << hold.lastError().text().toStdString();
        };
        take();
        const QString question = "Another desk is creating or updating the database's tables";

        DialogSeam::queueButton(QMessageBox::Cancel);
        EXPECT_FALSE(Module1::start());
        QStringList shown = DialogSeam::messages();
        ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
        EXPECT_TRUE(shown[0].startsWith(question)) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains("Cancel to close Quillet")) << shown[0].toStdString();
        EXPECT_EQ(Forms::existing<frmLogin>(), nullptr) << "the start ended";
        EXPECT_EQ(Forms::existing<frmSQL>(), nullptr);
        EXPECT_FALSE(Db::main().isOpen());

        // The other desk finishes while the question is read: Retry goes on.
        MainMod::closeAll();
        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::Retry);
        DialogSeam::onMessage([&](const QString& text) {
            if (text.startsWith(question))
                hold.exec("COMMIT");
        });
        EXPECT_TRUE(Module1::start()) << MainMod::lastFailure().reason.toStdString();
        DialogSeam::onMessage({});
        shown = DialogSeam::messages();
        ASSERT_EQ(shown.size(), 1) << "asked once: " << shown.join(" | ").toStdString();
        EXPECT_TRUE(Db::main().isOpen());
        ASSERT_NE(Forms::existing<frmLogin>(), nullptr);
        EXPECT_TRUE(Forms::existing<frmLogin>()->isVisible());
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// An older database (the register without its status column) while another
// desk reads the register in a transaction it keeps open: the start's update
// cannot take the register past its wait, and says so. Cancel ends the start
// with no login and nothing of the update made; Retry, once the other desk
// has let go, makes the update and goes on to the login.
TEST_F(ServerStart, AnUpdateThatCannotTakeTheRegisterAsksCancelEndsTheStartAndRetryAfterItGoesOn)
{
    const QString name = QStringLiteral("register-reader");
    {
        QSqlDatabase other = otherDesk(name);
        ASSERT_TRUE(other.isOpen());
        QSqlQuery reader(other);
        ASSERT_TRUE(reader.exec("ALTER TABLE tblChequeDet DROP COLUMN status"));
        const auto read = [&] {
            ASSERT_TRUE(reader.exec("BEGIN"));
            ASSERT_TRUE(reader.exec("SELECT COUNT(*) FROM tblChequeDet")) << reader.lastError().text().toStdString();
        };
        read();
        const QString question =
            "Another desk is using the register and has not let it go within ten seconds, so the database cannot be "
            "updated.\nRetry to wait for it again, or Cancel to close Quillet.";

        DialogSeam::queueButton(QMessageBox::Cancel);
        EXPECT_FALSE(Module1::start());
        EXPECT_EQ(DialogSeam::messages(), QStringList{question});
        EXPECT_EQ(Forms::existing<frmLogin>(), nullptr) << "the start ended";
        EXPECT_EQ(Forms::existing<frmSQL>(), nullptr);
        ASSERT_TRUE(reader.exec("COMMIT"));
        EXPECT_FALSE(QSqlQuery(other).exec("SELECT status FROM tblChequeDet")) << "nothing of the update was made";

        read();
        MainMod::closeAll();
        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::Retry);
        DialogSeam::onMessage([&](const QString& text) {
            if (text == question)
                reader.exec("COMMIT");
        });
        EXPECT_TRUE(Module1::start()) << MainMod::lastFailure().reason.toStdString();
        DialogSeam::onMessage({});
        EXPECT_EQ(DialogSeam::messages(), (QStringList{question, "Database Updated"}));
        ASSERT_NE(Forms::existing<frmLogin>(), nullptr);
        EXPECT_TRUE(Forms::existing<frmLogin>()->isVisible());
        EXPECT_TRUE(QSqlQuery(other).exec("SELECT status FROM tblChequeDet"));
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The lines the server's log gained since a mark was taken, once a line
// logged after them is there.
class ServerLogSince {
public:
    ServerLogSince() : m_log(qEnvironmentVariable("QUILLET_TEST_PG_LOG"))
    {
        if (m_log.open(QIODevice::ReadOnly))
            m_from = m_log.size();
    }
    bool open() const { return m_log.isOpen(); }
    QString read(const QSqlDatabase& db)
    {
        const QString mark = QStringLiteral("quillet log mark %1").arg(QCoreApplication::applicationPid());
        QSqlQuery(db).exec(QStringLiteral("DO $$BEGIN RAISE LOG '%1'; END$$").arg(mark));
        QString since;
        QTest::qWaitFor(
            [&] {
                m_log.seek(m_from);
                since = QString::fromUtf8(m_log.readAll());
                return since.contains(mark);
            },
            30000);
        return since;
    }

private:
    QFile m_log;
    qint64 m_from = 0;
};

// A login that may use the tables but not alter them starts on an older
// database (the register without its status column) while the owner's
// desk, whose update of it waited on a lock, asks whether to wait on and
// holds nothing. The start says that a login owning the tables makes the
// update: Cancel ends it without the login window; Retry, once the owner's
// desk made the update, goes on to the login window with the column there.
// Neither start leaves an error in the server's log (the plain login's
// statements are logged, so its sessions are known by their process).
TEST_F(ServerStart, APlainLoginOnAnOlderDatabaseIsToldTheOwnersUpdateAndNeverReachesTheLoginWithoutIt)
{
    ServerLogSince log;
    if (!log.open())
        GTEST_SKIP() << "no server log for this run (QUILLET_TEST_PG_LOG unset)";
    const QString plain = gSqlDb + "_plain";
    const QString owner = QStringLiteral("tables-owner");
    {
        QSqlDatabase other = otherDesk(owner);
        QSqlQuery admin(other);
        const auto run = [&](const QString& sql) {
            EXPECT_TRUE(admin.exec(sql)) << sql.toStdString() << ": " << admin.lastError().text().toStdString();
        };
        if (QSqlQuery q(other); q.exec(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = '%1'").arg(plain)) &&
                                q.next()) {
            run(QStringLiteral("DROP OWNED BY %1").arg(plain));
            run(QStringLiteral("DROP ROLE %1").arg(plain));
        }
        for (const QString& sql : {QStringLiteral("CREATE ROLE %1 LOGIN"),
                                   QStringLiteral("GRANT USAGE ON SCHEMA public TO %1"),
                                   QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1"),
                                   QStringLiteral("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO %1"),
                                   QStringLiteral("ALTER ROLE %1 SET log_statement = 'all'")})
            run(sql.arg(plain));
        run("ALTER TABLE tblChequeDet DROP COLUMN status");
        home->writeFile("path.txt", QStringLiteral("%1;%2;%3;\n").arg(TestSupport::pgHost(), gSqlDb, plain).toUtf8());
        const QString question =
            "The register's tables need an update (tblChequeDet.status) that a login owning them makes; this login "
            "may not make it.\nRetry once it has been made, or Cancel to close Quillet.";

        DialogSeam::queueButton(QMessageBox::Cancel);
        EXPECT_FALSE(Module1::start());
        EXPECT_EQ(DialogSeam::messages(), QStringList{question});
        EXPECT_EQ(Forms::existing<frmLogin>(), nullptr) << "the start ended";
        EXPECT_EQ(Forms::existing<frmSQL>(), nullptr);

        MainMod::closeAll();
        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::Retry);
        DialogSeam::onMessage([&](const QString& text) {
            if (text == question)
                run("ALTER TABLE tblChequeDet ADD COLUMN status VARCHAR(50)");
        });
        EXPECT_TRUE(Module1::start()) << MainMod::lastFailure().reason.toStdString();
        DialogSeam::onMessage({});
        EXPECT_EQ(DialogSeam::messages(), QStringList{question});
        ASSERT_NE(Forms::existing<frmLogin>(), nullptr);
        EXPECT_TRUE(Forms::existing<frmLogin>()->isVisible());
        EXPECT_EQ(Db::scalar(Db::main(), "SELECT current_user").toString(), plain);
        EXPECT_TRUE(QSqlQuery(Db::main()).exec("SELECT status FROM tblChequeDet"));

        // The plain login's sessions, by the process its logged statements
        // name; none of them logged an error.
        const QStringList lines = log.read(other).split('\n');
        QSet<QString> sessions;
        const QRegularExpression process(QStringLiteral("\\[(\\d+)\\]"));
        for (const QString& line : lines)
            if (line.contains("LOG:  statement:") || line.contains("LOG:  execute"))
                if (const auto m = process.match(line); m.hasMatch())
                    sessions.insert(m.captured(1));
        EXPECT_FALSE(sessions.isEmpty()) << "the plain login's statements were logged";
        for (const QString& line : lines) {
            const auto m = process.match(line);
            EXPECT_FALSE(m.hasMatch() && sessions.contains(m.captured(1)) && line.contains("ERROR:"))
                << line.toStdString();
        }
        MainMod::closeAll();
        run(QStringLiteral("DROP OWNED BY %1").arg(plain));
        run(QStringLiteral("DROP ROLE %1").arg(plain));
        other.close();
    }
    QSqlDatabase::removeDatabase(owner);
}

// A login that may use the tables but not alter them starts while the
// owner's desk is between the two steps of its update: it added the status
// column before its login window and waits there, holding nothing, the sec
// column (which every Save of a cheque writes) to come after its Login. The
// plain start says which update waits for a login owning the tables: Cancel
// ends it there, no login window reached; Retry, once the owner's desk has
// added the rest, goes on to the login window with the column there. No
// message holds the server's words.
TEST_F(ServerStart, APlainLoginStartedBetweenTheOwnersTwoStepsNeverReachesAWindowThatCannotSave)
{
    const QString plain = gSqlDb + "_plain";
    const QString owner = QStringLiteral("owners-desk");
    {
        QSqlDatabase other = otherDesk(owner);
        QSqlQuery admin(other);
        const auto run = [&](const QString& sql) {
            EXPECT_TRUE(admin.exec(sql)) << sql.toStdString() << ": " << admin.lastError().text().toStdString();
        };
        if (QSqlQuery q(other); q.exec(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = '%1'").arg(plain)) &&
                                q.next()) {
            run(QStringLiteral("DROP OWNED BY %1").arg(plain));
            run(QStringLiteral("DROP ROLE %1").arg(plain));
        }
        run("ALTER TABLE tblChequeDet DROP COLUMN sec");
        for (const QString& sql : {QStringLiteral("CREATE ROLE %1 LOGIN"),
                                   QStringLiteral("GRANT USAGE ON SCHEMA public TO %1"),
                                   QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1"),
                                   QStringLiteral("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO %1")})
            run(sql.arg(plain));
        home->writeFile("path.txt", QStringLiteral("%1;%2;%3;\n").arg(TestSupport::pgHost(), gSqlDb, plain).toUtf8());
        const QString question = "The register's tables need an update (tblChequeDet.sec) that a login owning them "
                                 "makes; this login may not make it.\nRetry once it has been made, or Cancel to close "
                                 "Quillet.";
        const auto noServerWords = [](const QStringList& shown) {
            for (const QString& text : shown)
                EXPECT_FALSE(text.contains("ERROR") || text.contains("does not exist") || text.contains("QPSQL"))
                    << text.toStdString();
        };

        DialogSeam::queueButton(QMessageBox::Cancel);
        EXPECT_FALSE(Module1::start());
        EXPECT_EQ(DialogSeam::messages(), QStringList{question});
        noServerWords(DialogSeam::messages());
        EXPECT_EQ(Forms::existing<frmLogin>(), nullptr) << "the start ended before the login window";

        MainMod::closeAll();
        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::Retry);
        DialogSeam::onMessage([&](const QString& text) {
            if (text == question) {
                run("ALTER TABLE tblChequeDet ADD COLUMN sec VARCHAR(50)");
            }
        });
        EXPECT_TRUE(Module1::start()) << MainMod::lastFailure().reason.toStdString();
        DialogSeam::onMessage({});
        EXPECT_EQ(DialogSeam::messages(), QStringList{question});
        noServerWords(DialogSeam::messages());
        ASSERT_NE(Forms::existing<frmLogin>(), nullptr);
        EXPECT_TRUE(Forms::existing<frmLogin>()->isVisible());
        EXPECT_EQ(Db::scalar(Db::main(), "SELECT current_user").toString(), plain);
        EXPECT_TRUE(QSqlQuery(Db::main()).exec("SELECT sec FROM tblChequeDet")) << "reached with the column there";

        // While this desk waits at its login window the owner's desk brings
        // back an older copy, without the words column. After the Login the
        // splash's check says so; its hand-over falls due while it asks, and
        // Cancel closes the program: no main window shown.
        run("ALTER TABLE tblChequeDet DROP COLUMN towords");
        DialogSeam::clear();
        frmSplash* splash = Forms::get<frmSplash>();
        DialogSeam::queueButton(QMessageBox::Cancel);
        DialogSeam::onMessage([&](const QString&) { splash->Timer1_Timer(); });
        splash->show();
        QCoreApplication::processEvents();
        DialogSeam::onMessage({});
        EXPECT_EQ(DialogSeam::messages(),
                  QStringList{"The register's tables need an update (tblChequeDet.towords) that a login owning them "
                              "makes; this login may not make it.\nRetry once it has been made, or Cancel to close "
                              "Quillet."});
        noServerWords(DialogSeam::messages());
        EXPECT_EQ(ended, 1) << "the program ended";
        EXPECT_FALSE(Forms::existing<frmMdi>() && Forms::existing<frmMdi>()->isVisible()) << "no main window";
        Forms::unloadAll();
        run("ALTER TABLE tblChequeDet ADD COLUMN towords VARCHAR(250)");
        MainMod::closeAll();
        run(QStringLiteral("DROP OWNED BY %1").arg(plain));
        run(QStringLiteral("DROP ROLE %1").arg(plain));
        Db::forget(owner);
        other.close();
    }
    QSqlDatabase::removeDatabase(owner);
}

// Stops every process of the shared server: runs alone (the "_restart"
// entry). A start while the server's processes do not run meets the
// connect timeout and says the server cannot be reached, once, without the
// connection dialog (the settings are not what failed), and ends; the window
// shows that it waits meanwhile. The next start after the server runs again
// goes on to the login.
TEST_F(ServerStart, ServerRestartAStartOnAStoppedServerSaysItCannotBeReachedAndTheNextOneGoesOn)
{
    QUILLET_NEEDS_PG_CONTROL();
    ASSERT_TRUE(MainMod::connectDb(true));
    const int postmaster = TestSupport::serverPostmaster();
    if (postmaster == 0)
        GTEST_SKIP() << "the test server's processes cannot be signalled";
    MainMod::closeAll();
    DialogSeam::clear();
    {
        TestSupport::ServerPaused paused(postmaster);
        ASSERT_TRUE(paused.stop());
        TestSupport::WaitSeen seen;
        EXPECT_FALSE(Module1::start());
        const qint64 waited = seen.elapsedMs();
        EXPECT_LT(waited, 45000) << "the connect timeout is 10 s";
        const QList<DialogSeam::Shown> shown = DialogSeam::taken();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].text, Db::unreachableText());
        EXPECT_FALSE(shown[0].detail.isEmpty()) << "the driver's words, under details";
        EXPECT_EQ(Forms::existing<frmSQL>(), nullptr);
        EXPECT_EQ(Forms::existing<frmLogin>(), nullptr);
        TestSupport::expectWaitShown(seen, waited);
        // No window stands yet for the pointer: the note is drawn at once.
        EXPECT_GE(seen.noteAfterMs(), 0) << "the note showed";
        // Far below the connect timeout's 10 s, with room for a loaded machine.
        EXPECT_LT(seen.noteAfterMs(), 5000) << "within a moment of the start";
    }
    MainMod::closeAll();
    DialogSeam::clear();
    EXPECT_TRUE(Module1::start()) << MainMod::lastFailure().reason.toStdString();
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << DialogSeam::messages().join(" | ").toStdString();
    ASSERT_NE(Forms::existing<frmLogin>(), nullptr);
    EXPECT_TRUE(Forms::existing<frmLogin>()->isVisible());
}

}  // namespace
