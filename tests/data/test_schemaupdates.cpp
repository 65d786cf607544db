// The start-up schema checks on both engines: a complete database shows
// nothing; a missing piece is added once, with one "Database Updated", and
// the next start finds it.

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QGuiApplication>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "DisplayInput.h"
#include "Relay.h"
#include "SchemaLockDesk.h"
#include "ScreenGrab.h"
#include "TestSupport.h"
#include "app/frmLogin.h"
#include "data/Db.h"
#include "kit/Forms.h"
#include "data/DbConnections.h"
#include "data/DbHealth.h"
#include "data/SchemaSetup.h"
#include "data/DbFailure.h"
#include "data/SchemaUpdates.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "ui/Dialogs.h"
#include "vouchers/modReport.h"
#include "workspace/EntryRules.h"
#include "data/unsure/WriteKey.h"

using TestSupport::EngineTest;

namespace {

class SchemaUpdatesTest : public EngineTest {
protected:
    // Every check, as a start runs them.
    QStringList start()
    {
        DialogSeam::clear();
        for (int n = 1; n <= 6; ++n)
            SchemaUpdates::check(n);
        return DialogSeam::messages();
    }
    // As a start makes the login window: the update is its first check, and
    // a stall told ends the start. The messages shown, and whether it ended.
    QStringList startAsTheLoginWindow(bool* startEnds)
    {
        DialogSeam::clear();
        const Db::StartWork starting;
        frmLogin* login = Forms::get<frmLogin>();
        *startEnds = login->startEnds();
        Forms::registry().remove(frmLogin::staticMetaObject.className());
        delete login;
        return DialogSeam::messages();
    }
    void drop(const char* table, const char* column)
    {
        ASSERT_TRUE(QSqlQuery(Db::main()).exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column)))
            << table << "." << column;
    }
    bool has(const char* table, const char* column)
    {
        return Db::Snapshot::open(Db::main(), QStringLiteral("select %1 from %2").arg(column, table)).ok();
    }
    int addCheque(double amt, double amtRec)
    {
        return Db::insert(Db::main(), "tblChequeDet",
                          {{"compAutokey", 1}, {"party", "P"}, {"amt", amt}, {"amtRec", amtRec}});
    }
    // A register of one cheque without its status column, on the server
    // through a relay that stops answering once the update sends text (by
    // default the column's fill); null when that cannot be set up.
    std::unique_ptr<TestSupport::Relay> stallingFill(const QByteArray& text = "UPDATE tblChequeDet SET status")
    {
        if (addCheque(100, 0) <= 0 ||
            !QSqlQuery(Db::main()).exec(QStringLiteral("ALTER TABLE tblChequeDet DROP COLUMN status")))
            return nullptr;
        auto relay = TestSupport::relayMain();
        if (relay)
            relay->muteAfter(text);
        return relay;
    }
    // The start's login window made while the update stalls at text: the
    // messages shown, whether the start ended; a stall never given up is
    // ended by the relay after a long while, which fails the test.
    QStringList startStalledAt(TestSupport::Relay& relay, bool* startEnds)
    {
        std::mutex lock;
        std::condition_variable woken;
        bool done = false;
        std::thread guard([&] {
            std::unique_lock<std::mutex> held(lock);
            if (!woken.wait_for(held, std::chrono::seconds(150), [&] { return done; }))
                relay.dropCarried();
        });
        Module1::installHooks();
        const QStringList shown = startAsTheLoginWindow(startEnds);
        {
            std::lock_guard<std::mutex> held(lock);
            done = true;
        }
        woken.notify_all();
        guard.join();
        return shown;
    }
};

}  // namespace

TEST_P(SchemaUpdatesTest, ACompleteDatabaseShowsNothing)
{
    EXPECT_EQ(start(), QStringList());
}

TEST_P(SchemaUpdatesTest, AMissingWordsColumnIsAddedOnce)
{
    drop("tblChequeDet", "towords");
    EXPECT_EQ(start(), QStringList{"Database Updated"});
    EXPECT_TRUE(has("tblChequeDet", "towords"));
    ASSERT_GT(Db::insert(Db::main(), "tblChequeDet", {{"towords", QString(250, QLatin1Char('w'))}}), 0);
    EXPECT_EQ(start(), QStringList()) << "the next start shows nothing";
}

TEST_P(SchemaUpdatesTest, ANewStatusColumnIsFilledFromTheAmounts)
{
    const int issued = addCheque(100, 0);
    const int received = addCheque(0, 250);
    const int empty = Db::insert(Db::main(), "tblChequeDet", {{"party", "no amounts"}});
    drop("tblChequeDet", "status");
    drop("tblChequeDet", "sec");
    EXPECT_EQ(start(), (QStringList{"Database Updated", "Database Updated"}));
    const struct {
        int key;
        const char* status;
    } cases[] = {{issued, "Printed"}, {received, "Received"}, {empty, "Printed"}};
    for (const auto& c : cases) {
        Db::Snapshot rs = Db::Snapshot::open(Db::main(), "select status, sec from tblChequeDet where CAutokey = ?",
                                             {c.key});
        EXPECT_EQ(rs.text(0), c.status) << c.key;
        EXPECT_EQ(rs.text(1), "0") << c.key;
    }
    EXPECT_EQ(start(), QStringList());
}

TEST_P(SchemaUpdatesTest, OnlyTheMissingSettingsColumnsAreAdded)
{
    drop("tblBankSettings", "block");
    drop("tblBankSettings", "ar2");
    EXPECT_EQ(start(), (QStringList{"Database Updated", "Database Updated"}));
    for (const char* c : {"symbol", "curname", "block", "ar1", "ar2"})
        EXPECT_TRUE(has("tblBankSettings", c)) << c;
    EXPECT_EQ(start(), QStringList());
}

TEST_P(SchemaUpdatesTest, MissingBillLineTablesAreCreated)
{
    ASSERT_TRUE(QSqlQuery(Db::main()).exec("DROP TABLE tblPVDet"));
    ASSERT_TRUE(QSqlQuery(Db::main()).exec("DROP TABLE tblRVDet"));
    ASSERT_TRUE(QSqlQuery(Db::main()).exec("DROP TABLE tblWriteKey"));
    EXPECT_EQ(start(), QStringList{"Database Updated"});
    EXPECT_TRUE(Schema::hasTable(Db::main(), "tblPVDet"));
    EXPECT_TRUE(Schema::hasTable(Db::main(), "tblRVDet"));
    EXPECT_TRUE(Schema::hasTable(Db::main(), "tblWriteKey"));
    EXPECT_GT(Db::insert(Db::main(), "tblRVDet", {{"rvauto", 1}, {"billno", "B1"}, {"amount", 2.5}}), 0);
    EXPECT_EQ(start(), QStringList());
}

// A database kept in a schema of its own, which the login's search path
// names: every table is found where the statements find it. A start opens
// it without making any table again, and voucher tables standing only in
// another schema (out of the search path) count as missing and are made.
TEST_P(SchemaUpdatesTest, ADatabaseInASchemaOfItsOwnIsFoundWhereItsStatementsFindIt)
{
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "a schema of its own is the server's";
    const QString database = gSqlDb;
    const QStringList hp = gSqlHost.split(QLatin1Char(':'));
    auto admin = [&](const QStringList& statements) {
        QStringList failed;
        {
            QSqlDatabase a = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("schemaadmin"));
            a.setHostName(hp.value(0));
            a.setPort(hp.value(1).toInt());
            a.setDatabaseName(database);
            a.setUserName(gSqlUser);
            if (!a.open())
                failed << a.lastError().text();
            for (const QString& st : statements)
                if (QSqlQuery q(a); !q.exec(st))
                    failed << st + ": " + q.lastError().text();
            a.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("schemaadmin"));
        return failed;
    };
    MainMod::closeAll();
    const auto back = qScopeGuard([&] {
        MainMod::closeAll();
        admin({"ALTER DATABASE " + database + " RESET search_path", "DROP SCHEMA IF EXISTS books CASCADE"});
    });
    ASSERT_EQ(admin({"ALTER SCHEMA public RENAME TO books", "CREATE SCHEMA public",
                     "ALTER DATABASE " + database + " SET search_path = books"}),
              QStringList());
    ASSERT_TRUE(MainMod::connectDb(true));
    EXPECT_EQ(start(), QStringList());
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT count(*) FROM tblCompMain").toInt(), 1);

    ASSERT_EQ(admin({"ALTER TABLE books.tblPVDet SET SCHEMA public", "ALTER TABLE books.tblRVDet SET SCHEMA public"}),
              QStringList());
    EXPECT_FALSE(Schema::hasTable(Db::main(), "tblPVDet"));
    EXPECT_EQ(start(), QStringList{"Database Updated"});
    EXPECT_TRUE(Schema::hasTable(Db::main(), "tblRVDet"));
    EXPECT_GT(Db::insert(Db::main(), "tblRVDet", {{"rvauto", 1}, {"billno", "B1"}, {"amount", 2.5}}), 0);
    EXPECT_EQ(start(), QStringList());
}

// Another desk stores a cheque while this start's "Database Updated" is up:
// the status column was filled before the message, in the update's own
// transaction, so the other desk's row keeps the status it was stored with.
TEST_P(SchemaUpdatesTest, ARowStoredWhileTheUpdatedMessageIsUpKeepsItsStatus)
{
    const int issued = addCheque(100, 0);
    drop("tblChequeDet", "status");
    DialogSeam::clear();
    DialogSeam::onMessage([&](const QString& text) {
        if (text != "Database Updated")
            return;
        QString why;
        EXPECT_TRUE(TestSupport::otherDeskRuns(
            "INSERT INTO tblChequeDet (compAutokey, party, amt, amtRec, status) VALUES (1, 'Other', 5, 0, ?)",
            {"Prepared"}, &why))
            << why.toStdString();
    });
    for (int n = 1; n <= 6; ++n)
        SchemaUpdates::check(n);
    DialogSeam::onMessage({});
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Database Updated"});
    EXPECT_EQ(Db::scalar(Db::main(), "select status from tblChequeDet where CAutokey = ?", {issued}).toString(),
              "Printed");
    EXPECT_EQ(Db::scalar(Db::main(), "select status from tblChequeDet where party = 'Other'").toString(), "Prepared");
}

// An earlier version added the status and sec columns and was closed at its
// message, before it filled them: the next start fills them, saying nothing.
TEST_P(SchemaUpdatesTest, ColumnsAddedAndLeftEmptyAreFilledAtTheNextStart)
{
    const int issued = addCheque(100, 0);
    const int received = addCheque(0, 250);
    drop("tblChequeDet", "status");
    drop("tblChequeDet", "sec");
    for (const char* c : {"status", "sec"})
        ASSERT_TRUE(QSqlQuery(Db::main()).exec(QStringLiteral("ALTER TABLE tblChequeDet ADD COLUMN %1 VARCHAR(50)").arg(c)));
    EXPECT_EQ(start(), QStringList());
    const struct {
        int key;
        const char* status;
    } cases[] = {{issued, "Printed"}, {received, "Received"}};
    for (const auto& c : cases) {
        const Db::Snapshot rs =
            Db::Snapshot::open(Db::main(), "select status, sec from tblChequeDet where CAutokey = ?", {c.key});
        EXPECT_EQ(rs.text(0), c.status) << c.key;
        EXPECT_EQ(rs.text(1), "0") << c.key;
    }
    // A register whose rows carry statuses is left as it is.
    ASSERT_TRUE(Db::exec(Db::main(), "update tblChequeDet set status = ? where CAutokey = ?", {"Cancelled", issued}));
    ASSERT_GT(addCheque(5, 0), 0);  // stored without a status, as an import stores one
    EXPECT_EQ(start(), QStringList());
    EXPECT_EQ(Db::scalar(Db::main(), "select status from tblChequeDet where CAutokey = ?", {issued}).toString(),
              "Cancelled");
    EXPECT_EQ(Db::scalar(Db::main(), "select count(*) from tblChequeDet where status is null").toInt(), 1);
}

TEST_P(SchemaUpdatesTest, ChecksOnAClosedConnectionChangeNothingSilently)
{
    Db::main().close();
    DialogSeam::clear();
    for (int n : {1, 2, 3, 5, 6})
        SchemaUpdates::check(n);
    EXPECT_EQ(DialogSeam::messages(), QStringList());
    // The bill-line tables report why they could not be made.
    SchemaUpdates::check(4);
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_NE(DialogSeam::messages()[0], "Database Updated");
}

TEST_P(SchemaUpdatesTest, TheReportSourceReadsTheMainDatabaseOnly)
{
    EXPECT_EQ(modReport::createDsn(4, Db::kReport, QString(), "admin", QString()), 0);
    // Registered afresh at every start.
    EXPECT_EQ(modReport::createDsn(4, Db::kReport, QString(), "admin", QString()), 0);
    QSqlDatabase report = QSqlDatabase::database(Db::kReport);
    ASSERT_TRUE(report.isOpen());
    const int key = addCheque(10, 0);
    QSqlQuery q(report);
    ASSERT_TRUE(q.exec(QStringLiteral("select amt from tblChequeDet where CAutokey = %1").arg(key)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDouble(), 10.0);
    EXPECT_FALSE(QSqlQuery(report).exec("delete from tblChequeDet"));
    EXPECT_EQ(Db::scalar(Db::main(), "select count(*) from tblChequeDet").toInt(), 1);
}

namespace {

// The waiting note shown now, and its text ("" for none).
QLabel* noteLabel()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* note = qobject_cast<QLabel*>(w); note && note->objectName() == "deskWaitNote" && note->isVisible())
            return note;
    return nullptr;
}

QString shownNote() { return noteLabel() ? noteLabel()->text() : QString(); }

bool busyPointer()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

}  // namespace

QUILLET_ENGINES(SchemaUpdatesTest);

namespace {
class SchemaUpdatesLockTest : public SchemaUpdatesTest {
protected:
    static void admin(const QString& sql) { EXPECT_TRUE(Db::exec(Db::main(), sql)) << sql.toStdString(); }
    // A login of its own that may use every table but alter none (readme:
    // with the rights README names, on the tables there now).
    static QString makePlainLogin(bool readme = false)
    {
        const QString plain = Db::scalar(Db::main(), "SELECT current_database()").toString() + "_plain";
        if (Db::scalar(Db::main(), "SELECT COUNT(*) FROM pg_roles WHERE rolname = ?", {plain}).toInt() > 0)
            dropPlainLogin(plain);
        for (const QString& sql :
             {QStringLiteral("CREATE ROLE %1 LOGIN"), QStringLiteral("GRANT USAGE ON SCHEMA public TO %1"),
              readme ? QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1")
                     : QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1"),
              readme ? QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO %1")
                     : QStringLiteral("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO %1")})
            admin(sql.arg(plain));
        return plain;
    }
    static void dropPlainLogin(const QString& plain)
    {
        admin(QStringLiteral("DROP OWNED BY %1").arg(plain));
        admin(QStringLiteral("DROP ROLE %1").arg(plain));
    }
    // The main connection opened again as login.
    static bool asLogin(const QString& login)
    {
        // Its statements kept for the session that goes go with it.
        Db::forget(Db::kMain);
        QSqlDatabase db = Db::main();
        db.close();
        db.setUserName(login);
        return db.open() && Db::keepBound(db) &&
               Db::scalar(Db::main(), "SELECT current_user").toString() == login;
    }
    // Another desk (of otherLogin, when given) holds the schema lock, marked
    // as updating the tables; this desk (of thisLogin, when given) makes the
    // missing bill-line tables and waits on it: the questions it was asked,
    // each answered Cancel.
    QStringList askedWhileAnotherDeskUpdates(const QString& otherLogin = {}, const QString& thisLogin = {})
    {
        if (!QSqlQuery(Db::main()).exec("DROP TABLE tblPVDet") || !QSqlQuery(Db::main()).exec("DROP TABLE tblRVDet"))
            return {"the tables could not be dropped"};
        if (!otherLogin.isEmpty() && !asLogin(otherLogin))
            return {"the other desk could not be opened"};
        SchemaLockDesk first;
        if (!first.held() || !first.markUpdating())
            return {"the other desk: " + first.error()};
        if (!thisLogin.isEmpty() && !asLogin(thisLogin))
            return {"this desk could not be opened"};
        Module1::installHooks();
        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::Cancel);
        SchemaUpdates::check(4);
        return DialogSeam::messages();
    }
    const QStringList toldUpdating{
        "Another desk is updating the database and has not finished within ten seconds.\n"
        "Retry to wait for it again, or Cancel to go on without this update; the next start makes it."};
};
}  // namespace

// Two desks start on an older database at once. The first holds the schema
// lock while it adds the status column, fills it and makes the bill-line
// tables; the second waits for the lock as a start does (asked whether to
// wait on), then finds the work done: no message, no error, nothing filled
// twice.
TEST_P(SchemaUpdatesLockTest, ASecondDeskWaitsForTheUpdateAndFindsItDone)
{
    const int received = addCheque(0, 250);
    drop("tblChequeDet", "status");
    ASSERT_TRUE(QSqlQuery(Db::main()).exec("DROP TABLE tblPVDet"));
    ASSERT_TRUE(QSqlQuery(Db::main()).exec("DROP TABLE tblRVDet"));
    {
        SchemaLockDesk first;
        ASSERT_TRUE(first.held()) << first.error().toStdString();
        for (const QString& sql :
             {QStringLiteral("ALTER TABLE tblChequeDet ADD COLUMN status VARCHAR(50)"),
              QStringLiteral("UPDATE tblChequeDet SET status = CASE WHEN COALESCE(amtRec, 0) <> 0 THEN 'Received' "
                             "ELSE 'Printed' END WHERE status IS NULL"),
              Schema::createStatement(*Schema::findTable("tblPVDet"), Schema::Engine::PostgreSQL),
              Schema::createStatement(*Schema::findTable("tblRVDet"), Schema::Engine::PostgreSQL)})
            ASSERT_TRUE(first.run(sql)) << first.error().toStdString();
        first.commitWhenAsked();
        EXPECT_EQ(start(), QStringList()) << "no message, no error";
        EXPECT_EQ(first.asked(), 1);
    }
    EXPECT_EQ(Db::scalar(Db::main(), "select status from tblChequeDet where CAutokey = ?", {received}).toString(),
              "Received");
    EXPECT_TRUE(Schema::hasTable(Db::main(), "tblPVDet"));
    EXPECT_EQ(start(), QStringList());
}

// The user gives up waiting for the other desk at an update: the question
// says what Cancel does, nothing else is shown, the older tables stay as
// they are, and the next start makes what is missing.
TEST_P(SchemaUpdatesLockTest, AnUpdateGivenUpAtTheLockIsAskedOnceAndTheNextStartMakesIt)
{
    ASSERT_TRUE(QSqlQuery(Db::main()).exec("DROP TABLE tblPVDet"));
    ASSERT_TRUE(QSqlQuery(Db::main()).exec("DROP TABLE tblRVDet"));
    {
        SchemaLockDesk first;
        ASSERT_TRUE(first.held()) << first.error().toStdString();
        Module1::installHooks();
        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::Cancel);
        for (int n = 1; n <= 6; ++n)
            SchemaUpdates::check(n);
        const QStringList shown = DialogSeam::messages();
        ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
        EXPECT_TRUE(shown[0].endsWith("Cancel to go on without this update; the next start makes it."))
            << shown[0].toStdString();
    }
    EXPECT_FALSE(Schema::hasTable(Db::main(), "tblPVDet"));
    EXPECT_EQ(start(), QStringList{"Database Updated"});
    EXPECT_TRUE(Schema::hasTable(Db::main(), "tblPVDet"));
}

INSTANTIATE_TEST_SUITE_P(Engines, SchemaUpdatesLockTest, ::testing::Values(TestSupport::Engine::PostgreSQL),
                         [](const auto& info) { return std::string(TestSupport::engineName(info.param)); });

// Another desk holds the schema lock while it updates the tables: this
// desk's update, waiting on it, is told so whole.
TEST_P(SchemaUpdatesLockTest, ADeskWaitingOnAnUpdateIsToldAnotherDeskIsUpdatingTheDatabase)
{
    EXPECT_EQ(askedWhileAnotherDeskUpdates(), toldUpdating);
}

// Two desks of two logins, neither a superuser, on a server that shows a
// login nothing of other logins' sessions (its administrator withheld the
// activity view): the one updating the tables holds the schema lock; the
// other, waiting on it, is told that another desk is updating the database,
// from what every login may see of the server.
TEST_P(SchemaUpdatesLockTest, ADeskOfAnotherLoginWaitingOnAnUpdateIsToldAnotherDeskIsUpdatingTheDatabase)
{
    const QString database = Db::scalar(Db::main(), "SELECT current_database()").toString();
    const QString updater = database + "_updater", waiter = database + "_waiter";
    const auto admin = [&](const QString& sql) { EXPECT_TRUE(Db::exec(Db::main(), sql)) << sql.toStdString(); };
    for (const QString& login : {updater, waiter}) {
        Db::exec(Db::main(), QStringLiteral("DROP ROLE IF EXISTS %1").arg(login));
        admin(QStringLiteral("CREATE ROLE %1 LOGIN").arg(login));
    }
    // Given back whatever happens: the catalogue outlives the test's tables.
    struct Withheld {
        Withheld() { Db::exec(Db::main(), "REVOKE SELECT ON pg_catalog.pg_stat_activity FROM PUBLIC"); }
        ~Withheld()
        {
            QSqlDatabase admin = QSqlDatabase::cloneDatabase(Db::main(), "activity-admin");
            admin.setUserName("postgres");
            if (admin.open())
                QSqlQuery(admin).exec("GRANT SELECT ON pg_catalog.pg_stat_activity TO PUBLIC");
            admin = QSqlDatabase();
            QSqlDatabase::removeDatabase("activity-admin");
        }
    } withheld;
    EXPECT_EQ(askedWhileAnotherDeskUpdates(updater, waiter), toldUpdating);
    ASSERT_TRUE(asLogin("postgres"));
    for (const QString& login : {updater, waiter})
        admin(QStringLiteral("DROP ROLE %1").arg(login));
}

// A desk of a login that may use the tables but not alter them starts on
// an older database while a desk of the tables' owner is adding the missing
// status column (it holds the schema lock, marked as updating). It never
// tries the update itself: it is told that another desk is making it, and
// Retry waits for that desk and goes on with the column there, asked once.
TEST_P(SchemaUpdatesLockTest, ALoginThatMayNotAlterTheTablesIsToldAnotherDeskMakesTheUpdateAndWaitsForIt)
{
    drop("tblChequeDet", "status");
    const QString plain = makePlainLogin();
    {
        SchemaLockDesk owner;
        ASSERT_TRUE(owner.held() && owner.markUpdating()) << owner.error().toStdString();
        ASSERT_TRUE(owner.run("ALTER TABLE tblChequeDet ADD COLUMN status VARCHAR(50)")) << owner.error().toStdString();
        ASSERT_TRUE(asLogin(plain));
        Module1::installHooks();
        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::Retry);
        // Whatever this desk is asked, the owner's desk finishes then.
        DialogSeam::onMessage([&](const QString&) { owner.run("COMMIT"); });
        EXPECT_TRUE(SchemaUpdates::check(1, MainMod::SchemaWait::Start));
        DialogSeam::onMessage({});
        EXPECT_EQ(DialogSeam::messages(),
                  QStringList{"Another desk is making the update that the register's tables need "
                              "(tblChequeDet.status).\nRetry to wait for it, or Cancel to close Quillet."});
        EXPECT_TRUE(has("tblChequeDet", "status"));
    }
    ASSERT_TRUE(asLogin("postgres"));
    dropPlainLogin(plain);
}

// A login that may not make tables, on a database an earlier version made
// (no write keys): its connection opens, and its start is told which update
// waits for an owner and ends on Cancel, before any window could Save.
TEST_P(SchemaUpdatesLockTest, APlainLoginOnADatabaseWithoutWriteKeysIsToldWhichUpdateWaits)
{
    ASSERT_TRUE(Db::exec(Db::main(), "DROP TABLE tblWriteKey"));
    const QString plain = makePlainLogin();
    ASSERT_TRUE(asLogin(plain));
    QString error;
    EXPECT_TRUE(Schema::ensureMain(Db::main(), &error)) << error.toStdString();
    Module1::installHooks();
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Cancel);
    EXPECT_FALSE(SchemaUpdates::check(1, MainMod::SchemaWait::Start));
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages()[0].contains("tblWriteKey")) << DialogSeam::messages()[0].toStdString();
    EXPECT_FALSE(DialogSeam::messages()[0].contains("ERROR")) << "no server text";
    ASSERT_TRUE(asLogin("postgres"));
    dropPlainLogin(plain);
}

// A desk of the tables' owner starts on a database that lacks the status
// and sec columns: its start adds status and stands at its login window,
// sec to come after its login. Meanwhile its session holds nothing (no
// lock, no transaction), so no desk waits on it, whether its user sits at
// the window or the desk went away; its checks after the login add the rest.
TEST_P(SchemaUpdatesLockTest, AnOwnersDeskAtItsLoginWindowHoldsNothingAPlainLoginWaitsOn)
{
    drop("tblChequeDet", "status");
    drop("tblChequeDet", "sec");
    Module1::installHooks();
    DialogSeam::clear();
    EXPECT_TRUE(SchemaUpdates::check(1, MainMod::SchemaWait::Start));
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Database Updated"});
    EXPECT_FALSE(has("tblChequeDet", "sec"));
    const int owner = Db::scalar(Db::main(), "SELECT pg_backend_pid()").toInt();
    // As another desk sees the owner's session.
    {
        QSqlDatabase other = QSqlDatabase::cloneDatabase(Db::main(), "other-desk");
        ASSERT_TRUE(other.open());
        EXPECT_EQ(Db::scalar(other, "SELECT count(*) FROM pg_locks WHERE pid = ?", {owner}).toInt(), 0);
        EXPECT_EQ(Db::scalar(other, "SELECT state FROM pg_stat_activity WHERE pid = ?", {owner}).toString(), "idle");
        other.close();
    }
    QSqlDatabase::removeDatabase("other-desk");
    DialogSeam::clear();
    for (int n = 2; n <= 6; ++n)
        EXPECT_TRUE(SchemaUpdates::check(n)) << n;
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Database Updated"});
    EXPECT_TRUE(has("tblChequeDet", "sec"));
}

// A database an earlier version made (no write keys, no mark) is brought up
// to date by the owner's desk, as its start makes the tables or as its
// update does. A plain login granted as README says before that saves a
// cheque at once after it: every table added carries the register's
// rights; its start asks nothing, its identity holds the database's mark,
// and it removes old keys. Without the rights every Save needs on the
// write keys, its start names the grant, once, before any window; without
// the right to remove keys, removing them is left alone.
TEST_P(SchemaUpdatesLockTest, APlainLoginGrantedAsTheReadmeSaysSavesAChequeAtOnceAfterTheOwnersUpdate)
{
    QString plain;
    for (const bool byTheUpdate : {false, true}) {
        SCOPED_TRACE(byTheUpdate ? "made by the update" : "made with the tables");
        for (const char* table : {"tblWriteKey", "tblDbMark"})
            ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("DROP TABLE %1").arg(table)));
        plain = makePlainLogin(true);
        Module1::installHooks();
        QString error;
        if (!byTheUpdate)
            EXPECT_TRUE(Schema::ensureMain(Db::main(), &error)) << error.toStdString();
        EXPECT_EQ(start(), byTheUpdate ? QStringList{"Database Updated"} : QStringList());
        ASSERT_TRUE(Schema::hasTable(Db::main(), "tblDbMark"));

        ASSERT_TRUE(asLogin(plain));
        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::Cancel);  // a question would end the start
        EXPECT_TRUE(SchemaUpdates::check(1, MainMod::SchemaWait::Start));
        EXPECT_EQ(DialogSeam::messages(), QStringList());
        EXPECT_TRUE(Db::databaseIdentity(Db::main()).contains(" mark ")) << "the mark is read by this login";
        PreparedCheque::Cheque c;
        c.accKey = 1;
        c.compKey = 1;
        c.bank = "Bank";
        c.party = "Plain";
        c.odate = c.cdate = QDate(2026, 12, 14);
        c.amount = 100;
        c.cno = byTheUpdate ? 12 : 11;
        const NumberedCheque::Result saved = PreparedCheque::save(Db::main(), c, &error);
        EXPECT_EQ(saved.outcome, NumberedCheque::Outcome::Stored) << error.toStdString();
        bool skipped = true;
        EXPECT_TRUE(Db::purgeWriteKeys(Db::main(), {}, &error, &skipped)) << error.toStdString();
        EXPECT_FALSE(skipped);
        ASSERT_TRUE(asLogin("postgres"));
    }

    admin(QStringLiteral("REVOKE INSERT, DELETE ON tblWriteKey FROM %1").arg(plain));
    ASSERT_TRUE(asLogin(plain));
    bool skipped = false;
    QString error;
    EXPECT_TRUE(Db::purgeWriteKeys(Db::main(), {}, &error, &skipped)) << error.toStdString();
    EXPECT_TRUE(skipped) << "nothing the server would refuse is asked";
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Cancel);
    EXPECT_FALSE(SchemaUpdates::check(1, MainMod::SchemaWait::Start));
    EXPECT_EQ(DialogSeam::messages(),
              QStringList{"This login may not store the keys that keep a Save from being stored twice, so it could "
                          "save nothing; the server's administrator grants them once:\nGRANT SELECT, INSERT, DELETE "
                          "ON tblWriteKey TO " + plain + ";\nRetry once they are granted, or Cancel to close Quillet."});
    ASSERT_TRUE(asLogin("postgres"));
    dropPlainLogin(plain);
}

// A desk waits on another desk's schema lock (making or updating the
// tables): the busy pointer and the waiting note are up, drawn before the
// wait, not only once the question comes.
TEST_P(SchemaUpdatesLockTest, ADeskWaitingOnAnotherDesksSchemaLockShowsItsNoteWhileItWaits)
{
    SchemaLockDesk other;
    ASSERT_TRUE(other.held()) << other.error().toStdString();
    Module1::installHooks();
    QString error;
    bool busy = false;
    EXPECT_FALSE(Schema::ensureMain(Db::main(), &error, &busy));
    EXPECT_TRUE(busy) << error.toStdString();
    // They last until the event loop turns.
    EXPECT_EQ(shownNote(), "Waiting for the database...");
    EXPECT_TRUE(busyPointer());
    QCoreApplication::processEvents();
}

// A desk's update holds the register past the window's bound: a Save on
// this desk, waiting on it, is told that another desk is updating the
// database, not that the server cannot be reached; nothing is stored, and
// the connection goes on once the update is done.
TEST_P(SchemaUpdatesLockTest, ASaveWaitingPastTheBoundOnAnUpdateIsToldAnotherDeskIsUpdatingTheDatabase)
{
    Module1::installHooks();
    SchemaLockDesk other;
    ASSERT_TRUE(other.held()) << other.error().toStdString();
    ASSERT_TRUE(other.markUpdating()) << other.error().toStdString();
    ASSERT_TRUE(other.run("ALTER TABLE tblChequeDet ADD COLUMN fill_test VARCHAR(5)")) << other.error().toStdString();

    QString error;
    int key = 0;
    {
        Db::Transaction tx(Db::main());
        ASSERT_TRUE(tx.ok());
        key = Db::insert(Db::main(), "tblChequeDet", {{"compAutokey", 1}, {"party", "Waits"}, {"amt", 5}}, &error);
    }
    EXPECT_LE(key, 0);
    EXPECT_EQ(Db::splitDetail(error).text, "Another desk is updating the database; try again once it has finished.");
    EXPECT_TRUE(Db::splitDetail(error).detail.contains("statement timeout")) << error.toStdString();

    ASSERT_TRUE(other.run("ROLLBACK"));
    QCoreApplication::processEvents();
    EXPECT_GT(Db::insert(Db::main(), "tblChequeDet", {{"compAutokey", 1}, {"party", "Goes on"}, {"amt", 5}}), 0);
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet WHERE party = 'Waits'").toInt(), 0);
}


// The server stops answering once the new status column's fill is sent (the
// relay throws its answers away): the note said the database is being
// updated, under the busy pointer, and the update is given up within its
// bound and the watch's margin with the one message for a server out of
// reach, after which the start ends (no login window, no second message);
// nothing of it was stored, and the next start makes it.
TEST_P(SchemaUpdatesTest, AServerThatStopsAnsweringDuringTheFillIsGivenUpWithinTheBoundWithOneMessage)
{
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded database has no server to stop answering";
    const auto relay = stallingFill();
    ASSERT_TRUE(relay);

    // A fill never given up would wait for ever: after a long while the
    // relay drops the connection, which ends the wait and fails the test.
    std::mutex lock;
    std::condition_variable woken;
    bool done = false;
    std::thread guard([&] {
        std::unique_lock<std::mutex> held(lock);
        if (!woken.wait_for(held, std::chrono::seconds(150), [&] { return done; }))
            relay->dropCarried();
    });

    Module1::installHooks();
    QElapsedTimer clock;
    clock.start();
    bool startEnds = false;
    const QStringList shown = startAsTheLoginWindow(&startEnds);
    const qint64 ms = clock.elapsed();
    {
        std::lock_guard<std::mutex> held(lock);
        done = true;
    }
    woken.notify_all();
    guard.join();

    EXPECT_EQ(relay->muted, 1) << "the fill was sent";
    // Shown when the update began, they last until the event loop turns.
    EXPECT_EQ(shownNote(), "Updating the database\u2026");
    EXPECT_TRUE(busyPointer());
    EXPECT_EQ(shown, QStringList{Db::unreachableText()}) << "told once";
    EXPECT_TRUE(startEnds) << "no login window after it";
    RecordProperty("given_up_ms", std::to_string(ms));
    EXPECT_LT(ms, 90000) << "the bound of a one-row register is about 30 s, and the watch's margin 5 s";

    // The server rolled the update back once the desk gave the connection up.
    QCoreApplication::processEvents();
    ASSERT_TRUE(TestSupport::connectThrough(*relay));
    EXPECT_FALSE(has("tblChequeDet", "status"));
    EXPECT_EQ(start(), QStringList{"Database Updated"});
    Db::Snapshot rs = Db::Snapshot::open(Db::main(), "select status from tblChequeDet");
    ASSERT_TRUE(rs.ok());
    EXPECT_EQ(rs.text(0), "Printed");
}

// The server stops answering while the start's update adds the status
// column (its DDL, which runs unprepared): told once as a server out of
// reach, with the driver's words under details only, and the start ends
// there: no login window, no second message about the companies.
TEST_P(SchemaUpdatesTest, AStallDuringTheStartsColumnAdditionIsToldOnceAndEndsTheStart)
{
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded database has no server to stop answering";
    const auto relay = stallingFill("ALTER TABLE tblChequeDet ADD COLUMN status");
    ASSERT_TRUE(relay);
    bool startEnds = false;
    const QStringList shown = startStalledAt(*relay, &startEnds);
    EXPECT_EQ(relay->muted, 1) << "the addition was sent";
    EXPECT_EQ(shown, QStringList{Db::unreachableText()}) << shown.join(" | ").toStdString();
    EXPECT_TRUE(startEnds) << "no login window after it";
    QCoreApplication::processEvents();
    ASSERT_TRUE(TestSupport::connectThrough(*relay));
    EXPECT_FALSE(has("tblChequeDet", "status")) << "nothing of the update stands";
}

namespace {

// The share of the note's pixels, as it draws itself, that the screen shows
// where the note stands.
double noteOnScreen(const QImage& screen, const QImage& note, QPoint at)
{
    if (screen.isNull() || note.isNull())
        return 0;
    qint64 same = 0;
    for (int y = 0; y < note.height(); ++y)
        for (int x = 0; x < note.width(); ++x)
            if (screen.rect().contains(at + QPoint(x, y)) &&
                screen.pixel(at + QPoint(x, y)) == note.pixel(x, y))
                ++same;
    return double(same) / (qint64(note.width()) * note.height());
}

}  // namespace

// On the display server: the server stops answering once the new status
// column's fill is sent. From then until the update is given up, the screen
// shows the note "Updating the database…", drawn (its pixels where it
// stands), not only a window put up for it; it is looked at as soon as the
// fill is sent and again and again until the update ends.
TEST_P(SchemaUpdatesTest, TheUpdatingNoteIsDrawnWhileAFillWaitsRealDisplay)
{
    QUILLET_DISPLAY_OR_SKIP();
    if (!DisplayInput::real())
        GTEST_SKIP() << "the screen is read from the display server";
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded database has no server to stop answering";
    const auto relay = stallingFill();
    ASSERT_TRUE(relay);

    std::atomic<bool> done{false};
    QImage first, last;
    int looks = 0;
    std::thread looker([&] {
        const QByteArray display = qgetenv("DISPLAY");
        while (!done && relay->muted == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QElapsedTimer guard;
        guard.start();
        while (!done) {
            const QImage shot = ScreenGrab::screen(display);
            (looks++ == 0 ? first : last) = shot;
            // A fill never given up would wait for ever: the connection is
            // dropped after a long while, which fails the test.
            if (guard.elapsed() > 150000)
                relay->dropCarried();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });
    Module1::installHooks();
    bool startEnds = false;
    const QStringList shown = startAsTheLoginWindow(&startEnds);
    done = true;
    looker.join();

    EXPECT_EQ(relay->muted, 1) << "the fill was sent";
    EXPECT_EQ(shown, QStringList{Db::unreachableText()});
    EXPECT_TRUE(startEnds);
    // The note lasts until the event loop turns: it is read as it stands.
    QLabel* note = noteLabel();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), "Updating the database\u2026");
    const QImage drawn = note->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = note->mapToGlobal(QPoint(0, 0));
    ASSERT_GE(looks, 2) << "looked at while the fill waited";
    EXPECT_GT(noteOnScreen(first, drawn, at), 0.95) << "as the fill was sent";
    EXPECT_GT(noteOnScreen(last, drawn, at), 0.95) << "after " << looks << " looks, as the update ended";
    QCoreApplication::processEvents();
}
