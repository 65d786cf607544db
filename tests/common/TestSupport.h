#pragma once
// Shared test fixtures: a private program folder, data folder and settings
// store per test, dialogs answered through the seam, and the main database
// on either engine.

#include <gtest/gtest.h>

#include <QList>
#include <QMessageBox>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "ui/BoxGate.h"

class QDateTimeEdit;
class QProcess;

class QWidget;

// How long a window may take to show or become active: on a loaded machine
// the window manager takes far longer than the test library's five seconds.
constexpr int kWindowWaitMs = 30000;

namespace TestSupport {

// Called once by the test main: dialog seam on, settings in a temp folder,
// and the check that fails a test whose box waits for the user while a
// write's transaction is open (Db::writeOpen): through the seam or shown
// for real, modal.
void initProcess();

// While one lives, the check of boxes inside a write's transaction, and
// the program's own gate (BoxGate), let them through: for a test that does
// there what no user can (starts another window's work from a timer while
// a store's modal box is up), to see that the program stays sound even so.
class BoxesInsideWritesAllowed {
public:
    BoxesInsideWritesAllowed();
    ~BoxesInsideWritesAllowed();
    BoxesInsideWritesAllowed(const BoxesInsideWritesAllowed&) = delete;
    BoxesInsideWritesAllowed& operator=(const BoxesInsideWritesAllowed&) = delete;

private:
    // The program's own gate lets them through as well.
    BoxGate::LetThrough m_gateOpen;
};

// The shipped resources (language files, stamps) of the build.
QString resourceDir();

// A fresh program folder ($QUILLET_HOME, with the shipped resources linked
// in), data folder and settings store, for the lifetime of the object. Closes
// the connections and clears the dialog seam on both ends.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString home() const;  // the program folder
    QString data() const;  // the data folder
    QString config() const;
    // Writes a file into the program folder.
    void writeFile(const QString& name, const QByteArray& content) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome, m_oldData;
};

// The labels of every window alive whose text holds marker and that would
// read it as markup, as "window/label" names; none should.
QStringList labelsReadingMarkup(const QString& marker);

// Clicks a date box's text between the first two characters of its
// section'th section (0 = the first), where a user's click leaves the caret
// inside it.
void clickInsideSection(QDateTimeEdit* box, int section);

// A real message box as action shows it (the seam is off meanwhile): its
// title, text, detail, size and buttons, read while it is open; then it is
// answered with Enter, as every box after it. Empty when none was shown.
struct RealBox {
    QString title, text, detail;
    QSize size;
    bool shown = false;
    QMessageBox::StandardButtons buttons;
    QStringList texts;  // every box's, in the order shown
};
RealBox realMessageBox(const std::function<void()>& action);

// The PostgreSQL server of the test run ("host:port"), "" when none.
QString pgHost();

// A local port that nobody listens on (a server that is away).
int unusedPort();
// Runs the test server's control command ($QUILLET_TEST_PG_CTL: pg_ctl with
// the server's folder and options) with an action such as "-w -m fast
// restart". False when there is no such command or the action failed.
bool pgCtl(const QString& action);
bool canControlPg();
// Skips a test that stops and starts the test server where it may not.
#define QUILLET_NEEDS_PG_CONTROL()         \
    if (!TestSupport::canControlPg())       \
    GTEST_SKIP() << "no control of the test server (QUILLET_TEST_PG_CTL unset)"
// Starts the test server again when it goes out of scope, whatever happened
// to the test that stopped it.
struct PgKeptUp {
    ~PgKeptUp() { pgCtl(QStringLiteral("-w start")); }
};

// The test server's main process (postmaster), read from its data folder;
// 0 when there is no server under the test's control or it may not be
// signalled.
int serverPostmaster();
// Every process of the test server (the postmaster and its children)
// stopped with SIGSTOP, as a server whose processes do not run at all (its
// system still answers the network), and resumed with SIGCONT by resume()
// or when the object goes, whatever happened to the test meanwhile. It
// resumes them even when something else stopped them.
class ServerPaused {
public:
    explicit ServerPaused(int postmaster) : m_postmaster(postmaster) {}
    ~ServerPaused() { resume(); }
    ServerPaused(const ServerPaused&) = delete;
    ServerPaused& operator=(const ServerPaused&) = delete;
    // False when a process could not be signalled.
    bool stop();
    void resume();

private:
    int m_postmaster = 0;
};

// Looks, from a thread of its own, for the window showing that it waits
// (ui/DeskWait.h) from its making on: how long after that the application's
// override cursor first was the busy pointer, and the note or a box showed;
// -1 for never. Ends when it goes.
class WaitSeen {
public:
    WaitSeen();
    ~WaitSeen();
    WaitSeen(const WaitSeen&) = delete;
    WaitSeen& operator=(const WaitSeen&) = delete;
    // Since its making.
    qint64 elapsedMs() const;
    qint64 pointerAfterMs() const { return m_pointer; }
    // The last time it was seen up.
    qint64 pointerLastMs() const { return m_pointerLast; }
    qint64 noteAfterMs() const { return m_note; }

private:
    std::atomic<qint64> m_start{0};
    std::atomic<qint64> m_pointer{-1}, m_pointerLast{-1}, m_note{-1};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// The window showed the busy pointer within about a second of from (ms after
// seen's making; the ceiling is generous for a loaded machine) and kept
// showing it to near the wait's end (waited ms).
void expectWaitShown(const WaitSeen& seen, qint64 waited, qint64 from = 0);

enum class Engine { SQLite, PostgreSQL };
const char* engineName(Engine e);

// Opens the main database on the engine with a fresh schema and first data,
// in the current TempHome. False (with a reason) when that engine is missing.
bool openMain(Engine e, QString* why = nullptr);
// Drops the PostgreSQL databases this process made (at the program's end):
// the server's copies and backups stay small whatever the number of entries.
void dropMadeDatabases();

// A start line for child processes of a test, kept in files beside go: each
// child marks itself ready and waits for go (false when it never came); the
// parent writes go once every child is ready (false, and go is not written,
// when one ended or never got ready).
bool waitAtStartLine(const QString& go);
bool startWhenReady(const QString& go, const QList<QProcess*>& children);

// Two desks recording cheques on one account at the same moment: two child
// processes of this test program, each running the tests filter names on
// the main database of the test (engine e). Their lines "stored N" give
// stored; lines starting with other are counted.
struct DeskRace {
    QList<int> stored;
    int other = 0;
};
DeskRace raceDesks(Engine e, int accKey, const QString& filter, const QByteArray& other);
// In a desk: connects to the race's database and waits for the start shared
// with the other desk; the account of the race. 0 when this process is no
// desk (the test then skips).
int joinRace();
// The account's rows number rows, no number among them twice, and each
// number of acknowledged is among them.
void expectEachNumberOnce(int accKey, const QList<int>& acknowledged, int rows);

// Another desk on the main database records an issued cheque numbered cno
// on the account, on a connection of its own, committed before it returns.
// False with the reason when it fails.
bool otherDeskRecords(int accKey, int cno, QString* why = nullptr);
// The user goes to another window of the program and comes back to window,
// which is activated again; false when it did not become active.
bool comeBackTo(QWidget* window);

// Another desk runs one statement with values bound, on a connection of its
// own to the main database, committed before it returns.
bool otherDeskRuns(const QString& sql, const QVariantList& values, QString* why = nullptr);

// A fixture that runs each test on both engines; the PostgreSQL run is
// skipped when no server was started.
class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<TempHome> home;
};

// The one write the kept file's bytes hold, kept again as sent to another
// database (the desk moved since): the data layer forgets what it kept and
// keeps that alone. False when the bytes hold no single write.
bool keepForAnotherDatabase(const QByteArray& saved);

}  // namespace TestSupport

#define QUILLET_ENGINES(suite)                                                          \
    INSTANTIATE_TEST_SUITE_P(Engines, suite,                                              \
                             ::testing::Values(TestSupport::Engine::SQLite,               \
                                               TestSupport::Engine::PostgreSQL),          \
                             [](const auto& info) {                                       \
                                 return std::string(TestSupport::engineName(info.param)); \
                             })
