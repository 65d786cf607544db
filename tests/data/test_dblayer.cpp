// The data layer's statement cache, streamed reads, batch inserts and write
// transactions, on both engines.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <limits>
#include <optional>

#include "TestSupport.h"
#include "data/Db.h"
#include "data/DbFailure.h"
#include "data/Globals.h"
#include "data/Login.h"
#include "data/Lookups.h"
#include "data/MainMod.h"
#include "data/SchemaCatalogue.h"

using TestSupport::EngineTest;

namespace {

bool pg() { return Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL; }

// n payees, payee i (from 1) with compAutokey i, in one batch.
void addPayees(int n)
{
    Db::BatchInsert batch(Db::main(), "tblPartyName", {"compAutokey", "partyname", "active"});
    for (int i = 1; i <= n; ++i)
        ASSERT_TRUE(batch.add({i, QStringLiteral("p%1").arg(i, 5, 10, QLatin1Char('0')), "1"}))
            << batch.error().toStdString();
    QString error;
    ASSERT_TRUE(batch.commit(&error)) << error.toStdString();
}

int payees() { return Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblPartyName").toInt(); }

class DbLayer : public EngineTest {};
QUILLET_ENGINES(DbLayer);

TEST_P(DbLayer, ACachedStatementIsReusedAfterAnErrorInThePreviousCall)
{
    const auto add = [](int key, QString* error) {
        return Db::insert(Db::main(), "tblPartyName", {{"partyAutokey", key}, {"compAutokey", 1}, {"partyname", "x"}},
                          error);
    };
    QString error;
    ASSERT_EQ(add(5, &error), 5) << error.toStdString();
    const int kept = Db::cachedStatements(Db::main());
    EXPECT_EQ(add(5, &error), -1);  // the key is taken
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_EQ(add(6, &error), 6) << error.toStdString();
    EXPECT_EQ(Db::cachedStatements(Db::main()), kept);  // the same statement served all three

    // A read that fails reports its reason; the same text then reads.
    const QString sql = pg() ? "SELECT partyname FROM tblPartyName WHERE partyAutokey = ?"
                             : "SELECT partyname FROM tblPartyName WHERE partyAutokey = abs(?)";
    const QVariant bad = pg() ? QVariant("not a number") : QVariant(std::numeric_limits<qint64>::min());
    EXPECT_EQ(Db::scalar(Db::main(), sql, {bad}, "none", &error).toString(), "none");
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Db::scalar(Db::main(), sql, {6}, "none", &error).toString(), "x");
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(Db::scalar(Db::main(), sql, {7}, "none", &error).toString(), "none");  // no row is no error
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(payees(), 2);
}

TEST_P(DbLayer, ARenewedConnectionDoesNotReuseAStatementOfTheOldOne)
{
    const QString sql = "SELECT COUNT(*) FROM tblPartyName WHERE compAutokey = ?";
    addPayees(3);
    EXPECT_EQ(Db::scalar(Db::main(), sql, {2}).toInt(), 1);
    EXPECT_GT(Db::cachedStatements(Db::main()), 0);
    if (!pg()) {
        // The renewed connection reaches another data folder: a statement of
        // the old one would still read the old file.
        QTemporaryDir other;
        qputenv("QUILLET_DATA_DIR", other.path().toLocal8Bit());
        ASSERT_TRUE(MainMod::connectDb(true));
        QString error;
        EXPECT_EQ(Db::scalar(Db::main(), sql, {2}, -1, &error).toInt(), 0) << error.toStdString();
        MainMod::closeAll();
        qputenv("QUILLET_DATA_DIR", home->data().toLocal8Bit());
    }
    ASSERT_TRUE(MainMod::connectDb(true));  // "Test Connection"
    QString error;
    EXPECT_EQ(Db::scalar(Db::main(), sql, {2}, -1, &error).toInt(), 1) << error.toStdString();
    EXPECT_EQ(Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 2}, {"partyname", "y"}}, &error) > 0, true)
        << error.toStdString();
    EXPECT_EQ(Db::scalar(Db::main(), sql, {2}).toInt(), 2);
}

TEST_P(DbLayer, AKeptStatementFollowsATableThatChangedShape)
{
    addPayees(2);
    const QString sql = "SELECT * FROM tblPartyName WHERE partyAutokey = ?";
    ASSERT_EQ(Db::Snapshot::open(Db::main(), sql, {1}).columnCount(), 4);
    ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblPartyName ADD COLUMN extra INTEGER"));
    const Db::Snapshot s = Db::Snapshot::open(Db::main(), sql, {1});
    EXPECT_TRUE(s.ok()) << s.error().toStdString();
    EXPECT_EQ(s.columnCount(), 5);
    EXPECT_EQ(s.text("partyname"), "p00001");
}

// A statement is kept for its next run, except one that reads every column
// with "*" on SQLite; a product or COUNT(*) is kept like any other.
TEST_P(DbLayer, OnlyAStatementOfEveryColumnIsPreparedAfresh)
{
    addPayees(2);
    const struct {
        const char* sql;
        bool kept;
    } cases[] = {
        {"SELECT COUNT(*) FROM tblPartyName WHERE compAutokey = ?", true},
        {"SELECT partyAutokey * 2 FROM tblPartyName WHERE partyAutokey = ?", true},
        {"SELECT partyAutokey*2, '*', ' SELECT *' FROM tblPartyName WHERE partyAutokey = ?", true},
        {"SELECT * FROM tblPartyName WHERE partyAutokey = ?", false},
        {"select distinct * FROM tblPartyName WHERE partyAutokey = ?", false},
        {"SELECT p.* FROM tblPartyName p WHERE p.partyAutokey = ?", false},
        {"SELECT partyname, * FROM tblPartyName WHERE partyAutokey = ?", false},
        {"SELECT 1 WHERE EXISTS (SELECT\n* FROM tblPartyName WHERE partyAutokey = ?)", false},
        {"SELECT /* the row */ * FROM tblPartyName WHERE partyAutokey = ?", false},
        {"SELECT partyname -- not *\n FROM tblPartyName WHERE partyAutokey = ?", true},
    };
    for (const auto& c : cases) {
        const int before = Db::cachedStatements(Db::main());
        for (int i = 0; i < 2; ++i) {
            const Db::Snapshot s = Db::Snapshot::open(Db::main(), QString::fromLatin1(c.sql), {1});
            ASSERT_TRUE(s.ok()) << c.sql << ": " << s.error().toStdString();
            EXPECT_EQ(s.count(), 1) << c.sql;
        }
        EXPECT_EQ(Db::cachedStatements(Db::main()) - before, c.kept || pg() ? 1 : 0) << c.sql;
    }
}

TEST_P(DbLayer, AStreamedReadSeesEveryRowOnceInOrder)
{
    constexpr int kRows = 10000;
    addPayees(kRows);
    Db::Stream s(Db::main(), "SELECT partyAutokey, compAutokey, partyname FROM tblPartyName WHERE active = ? "
                             "ORDER BY compAutokey",
                 {"1"});
    ASSERT_TRUE(s.ok()) << s.error().toStdString();
    EXPECT_EQ(s.columnCount(), 3);
    int seen = 0;
    while (s.next()) {
        ++seen;
        ASSERT_EQ(s.value(1).toInt(), seen);
        ASSERT_EQ(s.text("PARTYNAME"), QStringLiteral("p%1").arg(seen, 5, 10, QLatin1Char('0')));
    }
    EXPECT_TRUE(s.ok()) << s.error().toStdString();
    EXPECT_EQ(seen, kRows);
    EXPECT_FALSE(s.next());
    EXPECT_FALSE(s.value(0).isValid());
    // Once read, the connection is free for the next statement.
    EXPECT_EQ(payees(), kRows);
}

TEST_P(DbLayer, AFailureInTheMiddleOfAReadIsReportedNotTakenForTheEnd)
{
    addPayees(10000);
    // Row 5000 breaks the read: a division by zero on the server, an integer
    // overflow in SQLite.
    const QString sql =
        pg() ? "SELECT compAutokey, 1 / (compAutokey - ?) FROM tblPartyName ORDER BY partyAutokey"
             : "SELECT compAutokey, abs(CASE WHEN compAutokey = ? THEN -9223372036854775807 - 1 ELSE 1 END) "
               "FROM tblPartyName ORDER BY partyAutokey";
    Db::Stream s(Db::main(), sql, {5000});
    int seen = 0;
    while (s.next())
        ++seen;
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(s.error().isEmpty());
    EXPECT_LT(seen, 5000);
    if (!pg())
        EXPECT_EQ(seen, 4999);

    const Db::Snapshot snap = Db::Snapshot::open(Db::main(), sql, {5000});
    EXPECT_FALSE(snap.ok());
    EXPECT_EQ(snap.count(), 0);
    QString error;
    Db::scalar(Db::main(), "SELECT 1 / (compAutokey - ?) FROM tblPartyName WHERE compAutokey = 3", {3}, 0, &error);
    if (pg())
        EXPECT_FALSE(error.isEmpty());
    // The connection goes on working.
    EXPECT_EQ(payees(), 10000);
}

TEST_P(DbLayer, ABatchWithAFailedRowKeepsNothing)
{
    {
        Db::BatchInsert batch(Db::main(), "tblPartyName", {"partyAutokey", "partyname"});
        EXPECT_TRUE(batch.add({1, "a"}));
        EXPECT_TRUE(batch.add({2, "b"}));
        EXPECT_FALSE(batch.add({1, "again"}));  // the key is taken
        EXPECT_FALSE(batch.add({3, "c"}));      // the batch has failed
        QString error;
        EXPECT_FALSE(batch.commit(&error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(payees(), 0);
    {
        Db::BatchInsert batch(Db::main(), "tblPartyName", {"partyname); DROP TABLE tblLogin; --"});
        EXPECT_FALSE(batch.ok());
        EXPECT_FALSE(batch.add({"x"}));
    }
    {
        Db::BatchInsert batch(Db::main(), "tblPartyName", {"partyname"});
        EXPECT_FALSE(batch.add({"x", "y"}));  // more values than columns
        EXPECT_FALSE(batch.commit());
    }
    {
        // The column's length is checked as a single insert checks it, on both engines.
        Db::BatchInsert batch(Db::main(), "tblPartyName", {"PARTYNAME"});
        EXPECT_TRUE(batch.add({QString(255, 'p')}));
        EXPECT_FALSE(batch.add({QString(256, 'p')}));
        QString error;
        EXPECT_FALSE(batch.commit(&error));
        EXPECT_TRUE(error.contains("partyname")) << error.toStdString();
    }
    EXPECT_EQ(payees(), 0);
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblLogin").toInt(), 1);
}

TEST_P(DbLayer, ANewKeyBeyondAnIntIsRefusedAndNoRowIsKept)
{
    constexpr qint64 top = std::numeric_limits<int>::max();
    // The next key is the last an int holds.
    if (pg())
        ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblPartyName ALTER COLUMN partyAutokey RESTART WITH 2147483647"));
    else
        ASSERT_TRUE(Db::exec(Db::main(), "INSERT INTO sqlite_sequence (name, seq) VALUES ('tblPartyName', ?)", {top - 1}));
    auto payee = [](const QString& name, QString* error) {
        return Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", name}}, error);
    };
    QString error;
    EXPECT_EQ(payee("Last", &error), top) << error.toStdString();
    EXPECT_EQ(payee("Beyond", &error), -1);
    EXPECT_FALSE(error.isEmpty());
    if (!pg())  // the server's sequence gives its own reason
        EXPECT_TRUE(error.contains("2147483648")) << error.toStdString();
    // An explicit key beyond an int: the server's column refuses it, SQLite's row is taken back.
    error.clear();
    EXPECT_EQ(Db::insert(Db::main(), "tblPartyName", {{"partyAutokey", top + 1}, {"partyname", "Explicit"}}, &error), -1);
    EXPECT_FALSE(error.isEmpty());
    {
        Db::BatchInsert batch(Db::main(), "tblPartyName", {"compAutokey", "partyname"});
        EXPECT_FALSE(batch.add({1, "In A Batch"}));
        EXPECT_FALSE(batch.commit());
    }
    if (!pg()) {
        // Inside a transaction the refused row goes alone.
        Db::Transaction tx(Db::main());
        EXPECT_EQ(payee("Beyond In A Transaction", nullptr), -1);
        EXPECT_EQ(Db::insert(Db::main(), "tblPartyName", {{"partyAutokey", 7}, {"partyname", "Kept"}}), 7);
        ASSERT_TRUE(tx.commit());
    }
    const Db::Snapshot kept = Db::Snapshot::open(Db::main(), "SELECT partyname FROM tblPartyName ORDER BY partyAutokey");
    QStringList names;
    for (int i = 0; i < kept.count(); ++i)
        names << kept.at(i, 0).toString();
    EXPECT_EQ(names, pg() ? QStringList({"Last"}) : QStringList({"Kept", "Last"}));
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT max(partyAutokey) FROM tblPartyName").toLongLong(), top);
}

// SQLite: a second connection to the main database file, as another instance has.
struct Other {
    Other(const QString& name, const QString& file, int busyMs) : name(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyMs));
        db.open();
    }
    ~Other()
    {
        Db::close(name);
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }
    QString name;
};

TEST_P(DbLayer, AWriteTransactionThatReadsFirstWaitsForAnotherWriter)
{
    if (pg())
        GTEST_SKIP() << "SQLite's locking";
    const QString file = Db::main().databaseName();
    // This connection waits as its busy timeout would, and says when it
    // first does: the other writer keeps its write lock until then.
    struct Waiting {
        QSemaphore started;
        int turns = 0;
    } waiting;
    sqlite3* mine = Db::sqliteHandle(Db::main());
    ASSERT_TRUE(mine);
    sqlite3_busy_handler(
        mine,
        [](void* arg, int) -> int {
            auto* w = static_cast<Waiting*>(arg);
            if (w->turns++ == 0)
                w->started.release();
            sqlite3_sleep(5);
            return w->turns < 12000;  // a minute, only against a hang
        },
        &waiting);
    const auto restore = qScopeGuard([mine] { sqlite3_busy_timeout(mine, 5000); });
    QSemaphore writing, done;
    std::optional<bool> otherOk;
    bool heldWhileWaited = false;
    QThread* other = QThread::create([&] {
        {
            Other o("other-writer", file, 5000);
            Db::Transaction tx(o.db());
            Db::insert(o.db(), "tblPartyName", {{"compAutokey", 1}, {"partyname", "theirs"}});
            writing.release();
            heldWhileWaited = waiting.started.tryAcquire(1, 60000);
            otherOk = tx.commit();
        }
        done.release();
    });
    other->start();
    writing.acquire();
    {
        // Reads, then writes, while the other instance holds its write lock.
        Db::Transaction tx(Db::main());
        EXPECT_TRUE(tx.ok()) << tx.error().toStdString();
        const int before = payees();
        QString error;
        EXPECT_GT(Db::insert(Db::main(), "tblPartyName", {{"compAutokey", before}, {"partyname", "ours"}}, &error),
                  0)
            << error.toStdString();
        EXPECT_TRUE(tx.commit(&error)) << error.toStdString();
    }
    done.acquire();
    other->wait();
    delete other;
    EXPECT_TRUE(heldWhileWaited) << "this connection waited for the other writer";
    EXPECT_EQ(otherOk, true);
    EXPECT_EQ(payees(), 2);
    // The later writer read what the earlier one had committed.
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT compAutokey FROM tblPartyName WHERE partyname = ?", {"ours"}).toInt(),
              1);
}

TEST_P(DbLayer, ATransactionThatCannotStartWritesNothing)
{
    if (pg())
        GTEST_SKIP() << "SQLite's locking";
    Other holder("holder", Db::main().databaseName(), 5000);
    Other impatient("impatient", Db::main().databaseName(), 50);
    Db::Transaction held(holder.db());
    ASSERT_TRUE(held.ok());
    {
        Db::Transaction tx(impatient.db());
        EXPECT_FALSE(tx.ok());
        EXPECT_TRUE(tx.error().contains("locked")) << tx.error().toStdString();
        QString error;
        EXPECT_EQ(Db::insert(impatient.db(), "tblPartyName", {{"partyname", "stray"}}, &error), -1);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(tx.commit());
    }
    EXPECT_TRUE(held.commit());
    // Once that transaction has ended, the connection writes again.
    EXPECT_GT(Db::insert(impatient.db(), "tblPartyName", {{"partyname", "later"}}), 0);
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblPartyName WHERE partyname = ?", {"stray"}).toInt(), 0);
    EXPECT_EQ(payees(), 1);
}

// Two programs starting at once on an empty folder or server.
TEST_P(DbLayer, TwoFirstStartsAtOnceMakeOneSchemaAndAUsableLogin)
{
    MainMod::closeAll();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QTemporaryDir folder;
    if (pg()) {
        gSqlHost = TestSupport::pgHost();
        ASSERT_TRUE(MainMod::connectDb(true));
        ASSERT_TRUE(Db::exec(Db::main(), "DROP SCHEMA public CASCADE"));
        ASSERT_TRUE(Db::exec(Db::main(), "CREATE SCHEMA public"));
        MainMod::closeAll();
        env.insert("QUILLET_FIRST_START", gSqlDb);
    } else {
        env.insert("QUILLET_FIRST_START", "sqlite");
        env.insert("QUILLET_DATA_DIR", folder.path() + "/new");
    }
    const QString go = folder.filePath("go");
    env.insert("QUILLET_FIRST_START_GO", go);
    QList<QProcess*> starts;
    for (int i = 0; i < 2; ++i) {
        auto* p = new QProcess;
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=FirstStartChild.*"});
        ASSERT_TRUE(p->waitForStarted());
        starts << p;
    }
    EXPECT_TRUE(TestSupport::startWhenReady(go, starts)) << "a start never got to the start line";
    for (QProcess* p : starts) {
        EXPECT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
        delete p;
    }
    if (!pg())
        qputenv("QUILLET_DATA_DIR", (folder.path() + "/new").toLocal8Bit());
    ASSERT_TRUE(MainMod::connectDb(true));
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblCompMain").toInt(), 1);
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblLogin").toInt(), 1);
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblBankSettings").toInt(), 1);
    MainMod::closeAll();
    qputenv("QUILLET_DATA_DIR", home->data().toLocal8Bit());
}

// One of the two programs above: waits at the start line, then starts.
TEST(FirstStartChild, ConnectsAndLogsIn)
{
    const QString which = QString::fromLocal8Bit(qgetenv("QUILLET_FIRST_START"));
    if (which.isEmpty())
        GTEST_SKIP() << "run by TwoFirstStartsAtOnceMakeOneSchemaAndAUsableLogin";
    ASSERT_TRUE(TestSupport::waitAtStartLine(QString::fromLocal8Bit(qgetenv("QUILLET_FIRST_START_GO"))));
    if (which != "sqlite") {
        gSqlHost = TestSupport::pgHost();
        gSqlDb = which;
        gSqlUser = "postgres";
    }
    ASSERT_TRUE(MainMod::connectDb());
    const int comp = Login::companyKey(Db::main(), "Default Company");
    ASSERT_GT(comp, 0);
    EXPECT_TRUE(Login::check(Db::main(), comp, "Admin", "").has_value());
    MainMod::closeAll();
}

// A server restart between two actions, and a server that stays down. Runs
// alone (see tests/CMakeLists.txt): it takes the shared server away.
TEST(ServerRestart, TheNextActionReconnectsOnceThenReportsAndNothingIsLost)
{
    QUILLET_NEEDS_PG_CONTROL();
    TestSupport::PgKeptUp up;
    TestSupport::TempHome home;
    QString error;
    ASSERT_TRUE(TestSupport::openMain(TestSupport::Engine::PostgreSQL, &error)) << error.toStdString();
    gCompKey = Login::companyKey(Db::main(), "Default Company");
    const int acc = Db::insert(Db::main(), "tblAccount", {{"compAutokey", gCompKey}, {"AccBank", "ACC-1"}});
    ASSERT_GT(acc, 0);
    const auto addCheque = [&](int cno) {
        return Db::insert(Db::main(), "tblChequeDet", {{"AccAutokey", acc}, {"cno", cno}, {"amt", 10.0}}, &error);
    };
    const auto cheques = [] { return Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet").toInt(); };
    ASSERT_GT(addCheque(1), 0);
    ASSERT_EQ(GVariables::getAccKey("ACC-1"), acc);  // its statement is now kept

    // A read first after the restart.
    ASSERT_TRUE(TestSupport::pgCtl("-w -m fast restart"));
    EXPECT_EQ(GVariables::getAccKey("ACC-1", &error), acc) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    // A write first, its statement kept from before.
    ASSERT_GT(addCheque(2), 0);
    ASSERT_TRUE(TestSupport::pgCtl("-w -m fast restart"));
    EXPECT_GT(addCheque(3), 0) << error.toStdString();
    // A transaction first.
    ASSERT_TRUE(TestSupport::pgCtl("-w -m fast restart"));
    {
        Db::Transaction tx(Db::main());
        EXPECT_TRUE(tx.ok()) << tx.error().toStdString();
        EXPECT_GT(addCheque(4), 0) << error.toStdString();
        EXPECT_TRUE(tx.commit(&error)) << error.toStdString();
    }
    // A restart inside a transaction: it fails as a whole, nothing of it is
    // kept or written outside it, and the next action works.
    {
        Db::Transaction tx(Db::main());
        ASSERT_TRUE(tx.ok()) << tx.error().toStdString();
        EXPECT_GT(addCheque(100), 0) << error.toStdString();
        ASSERT_TRUE(TestSupport::pgCtl("-w -m fast restart"));
        EXPECT_EQ(addCheque(101), -1);
        EXPECT_EQ(addCheque(102), -1);
        EXPECT_FALSE(tx.commit(&error));
    }
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet WHERE cno >= ?", {100}, -1, &error).toInt(),
              0)
        << error.toStdString();
    // connectDb no longer trusts a connection that only calls itself open.
    ASSERT_TRUE(TestSupport::pgCtl("-w -m fast restart"));
    EXPECT_TRUE(MainMod::connectDb());
    EXPECT_EQ(cheques(), 4);

    // Down for good: every kind of statement reports, none reads as "no rows",
    // and each says that the server cannot be reached, the driver's text
    // kept only as detail.
    ASSERT_TRUE(TestSupport::pgCtl("-w -m fast stop"));
    const auto unreachable = [](const QString& e) {
        const Db::Told told = Db::splitDetail(e);
        return told.text == Db::unreachableText() && !told.detail.isEmpty();
    };
    EXPECT_EQ(GVariables::getAccKey("ACC-1", &error), 0);
    EXPECT_TRUE(unreachable(error)) << error.toStdString();
    const Db::Snapshot snapshot = Db::Snapshot::open(Db::main(), "SELECT * FROM tblAccount");
    EXPECT_FALSE(snapshot.ok());
    EXPECT_TRUE(unreachable(snapshot.error())) << snapshot.error().toStdString();
    Db::Stream stream(Db::main(), "SELECT * FROM tblChequeDet WHERE AccAutokey = ?", {acc});
    EXPECT_FALSE(stream.ok());
    EXPECT_TRUE(unreachable(stream.error())) << stream.error().toStdString();
    EXPECT_FALSE(stream.next());
    EXPECT_EQ(addCheque(5), -1);
    EXPECT_TRUE(unreachable(error)) << error.toStdString();
    {
        Db::Transaction tx(Db::main());
        EXPECT_FALSE(tx.ok());
        EXPECT_TRUE(unreachable(tx.error())) << tx.error().toStdString();
    }
    {
        Db::BatchInsert batch(Db::main(), "tblChequeDet", {"AccAutokey", "cno"});
        EXPECT_FALSE(batch.add({acc, 6}));
        EXPECT_TRUE(unreachable(batch.error())) << batch.error().toStdString();
    }

    // Back up: the next action works and every recorded cheque is there.
    ASSERT_TRUE(TestSupport::pgCtl("-w start"));
    EXPECT_EQ(GVariables::getAccKey("ACC-1", &error), acc) << error.toStdString();
    EXPECT_EQ(cheques(), 4);
    // A refusal by a server that answers keeps the database's reason.
    EXPECT_FALSE(Db::exec(Db::main(), "UPDATE tblAccount SET nosuchcolumn = ?", {1}, &error));
    EXPECT_TRUE(error.contains("nosuchcolumn")) << error.toStdString();
    EXPECT_TRUE(Db::splitDetail(error).detail.isEmpty());
}

// A restart in the middle of a batch insert and of a streamed read: each
// fails as a whole, and the next batch, read and single write all work.
// Runs alone, as the test above.
TEST(ServerRestart, ABatchOrAStreamCutByARestartFailsAndTheNextActionsWork)
{
    QUILLET_NEEDS_PG_CONTROL();
    TestSupport::PgKeptUp up;
    TestSupport::TempHome home;
    QString error;
    ASSERT_TRUE(TestSupport::openMain(TestSupport::Engine::PostgreSQL, &error)) << error.toStdString();
    const auto payees = [] { return Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblPartyName").toInt(); };
    const auto batchOf = [](int from, int n, bool restartHalfway) {
        Db::BatchInsert batch(Db::main(), "tblPartyName", {"compAutokey", "partyname", "active"});
        bool added = true;
        for (int i = from; i < from + n && added; ++i) {
            if (restartHalfway && i == from + n / 2)
                EXPECT_TRUE(TestSupport::pgCtl("-w -m fast restart"));
            added = batch.add({1, QStringLiteral("p%1").arg(i), "1"});
        }
        QString why;
        const bool stored = batch.commit(&why);
        EXPECT_EQ(stored, added);
        if (!stored)
            EXPECT_FALSE(why.isEmpty());
        return stored;
    };

    ASSERT_TRUE(batchOf(0, 2000, false));
    EXPECT_FALSE(batchOf(2000, 2000, true));
    EXPECT_EQ(payees(), 2000);  // nothing of the cut batch
    EXPECT_TRUE(batchOf(2000, 2000, false));
    EXPECT_GT(Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", "single"}}, &error), 0)
        << error.toStdString();
    EXPECT_EQ(payees(), 4001);

    // A restart while a streamed read is open, and a streamed read as the
    // first statement after a restart.
    int total = payees();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        {
            Db::Stream cut(Db::main(), "SELECT partyname FROM tblPartyName ORDER BY partyAutokey");
            ASSERT_TRUE(cut.next()) << cut.error().toStdString();
            ASSERT_TRUE(TestSupport::pgCtl("-w -m fast restart"));
            int rows = 1;
            while (cut.next())
                ++rows;
            // The rows the driver holds may all come, but never a shorter
            // list that calls itself whole.
            if (cut.ok())
                EXPECT_EQ(rows, total);
        }
        Db::Stream again(Db::main(), "SELECT partyname FROM tblPartyName WHERE compAutokey = ?", {1});
        int rows = 0;
        while (again.next())
            ++rows;
        EXPECT_TRUE(again.ok()) << again.error().toStdString();
        EXPECT_EQ(rows, total);
        EXPECT_TRUE(batchOf(10000 + round * 10, 10, false));
        EXPECT_GT(Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", "after"}}, &error), 0)
            << error.toStdString();
        total += 11;
    }
}

}  // namespace
