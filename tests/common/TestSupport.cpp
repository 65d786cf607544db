/*
 * Holds the shared helpers of the tests: process setup, a temporary home per test, and a watch
 * that fails any test whose modal box opens inside a write's transaction. It also controls and
 * pauses the PostgreSQL test server, watches the busy pointer from a second thread, opens the main
 * database for each engine, and runs two-process desk races. State lives in function-local statics
 * (the resource path, the box-check allowance, the databases this process made) and in the
 * program's gSql globals. initProcess runs before any test. EngineTest::SetUp makes a TempHome
 * before openMain, because TempHome clears the gSql globals that openMain then sets.
 */
#include "TestSupport.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCursor>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QTest>
#include <QLabel>
#include <QTextDocument>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QThread>
#include <clocale>
#include <csignal>
#include <sys/types.h>

#include "kit/FontMatch.h"
#include "app/Module1.h"
#include "data/Db.h"
#include "data/DbConnections.h"
#include "data/unsure/UnsureWrite.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "data/SchemaCatalogue.h"
#include "ui/DeskWait.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"

namespace TestSupport {

namespace {
// A function-local static: initProcess sets it once, and resourceDir and TempHome read it.
QString& resources()
{
    static QString r;
    return r;
}
}  // namespace

namespace {
// Counts the live BoxesInsideWritesAllowed guards; while it is above zero the check is off, so
// nested guards work.
int& boxesAllowed()
{
    static int allowed = 0;
    return allowed;
}

// Whether a box asked now waits for the user inside a write's transaction.
bool insideWrite() { return boxesAllowed() == 0 && Db::writeOpen(); }

QString insideWriteText(const QString& what)
{
    return QStringLiteral("A box that waits for the user (%1) opened while a write's transaction is open").arg(what);
}

// Every modal window shown (a real message box, a window's own dialog run
// by exec or open): none may wait for a person inside a write's
// transaction. A work's progress box is no question: the work goes on.
class BoxesInsideWrites : public QObject {
protected:
    // Only the Show event of a top-level modal QDialog that is not a progress dialog is checked.
    // It always returns false, so the window still shows and the check only records a failure.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* w = qobject_cast<QDialog*>(watched);
        if (!w || !w->isWindow() || !w->isModal() || qobject_cast<QProgressDialog*>(w))
            return false;
        if (insideWrite())
            ADD_FAILURE() << insideWriteText(QStringLiteral("%1 \"%2\"")
                                                 .arg(QString::fromLatin1(w->metaObject()->className()),
                                                      w->windowTitle()))
                                 .toStdString();
        return false;
    }
};

// The static pointer installs the event filter only once per process, while the DialogSeam watch
// is registered on every call.
void checkBoxesOutsideWrites()
{
    static BoxesInsideWrites* filter = nullptr;
    if (!filter) {
        filter = new BoxesInsideWrites;
        qApp->installEventFilter(filter);
    }
    DialogSeam::watch([](const DialogSeam::Shown& shown) {
        if (insideWrite())
            ADD_FAILURE() << insideWriteText(shown.kind + QStringLiteral(" \"") + shown.text + QLatin1Char('"'))
                                 .toStdString();
    });
}
}  // namespace

BoxesInsideWritesAllowed::BoxesInsideWritesAllowed() { ++boxesAllowed(); }
BoxesInsideWritesAllowed::~BoxesInsideWritesAllowed() { --boxesAllowed(); }

// LC_NUMERIC "C" makes C-library number formatting and parsing use '.' whatever the environment's
// locale.
void initProcess()
{
    std::setlocale(LC_NUMERIC, "C");
    resources() = QString::fromLocal8Bit(qgetenv("QUILLET_HOME"));
    if (resources().isEmpty())
        resources() = QCoreApplication::applicationDirPath();
    FontMatch::installSubstitutes();
    DialogSeam::setActive(true);
    checkBoxesOutsideWrites();
    Module1::installHooks();
    // Static, so the directory outlives every test and modReg's root stays valid until the process
    // exits.
    static QTemporaryDir config;
    modReg::setRoot(config.path());
}

QString resourceDir() { return resources(); }

// The previous QUILLET_HOME and QUILLET_DATA_DIR are saved for the destructor to put back. The
// open connections are closed and the server globals cleared, so each test starts with no database
// chosen.
TempHome::TempHome()
{
    m_oldHome = qgetenv("QUILLET_HOME");
    m_oldData = qgetenv("QUILLET_DATA_DIR");
    QDir d(m_dir.path());
    d.mkpath(QStringLiteral("home"));
    d.mkpath(QStringLiteral("data"));
    d.mkpath(QStringLiteral("config"));
    // The shipped resources, as they stand beside the program.
    const QDir res(resources());
    // Only directories are linked, each under its own name in home, so files at the top of the
    // resource folder are not seen there.
    for (const QString& entry : res.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QFile::link(res.filePath(entry), d.filePath(QStringLiteral("home/") + entry));
    qputenv("QUILLET_HOME", home().toLocal8Bit());
    qputenv("QUILLET_DATA_DIR", data().toLocal8Bit());
    MainMod::closeAll();
    modReg::setRoot(config());
    DialogSeam::clear();
    gSqlHost.clear();
    gSqlDb.clear();
    gSqlUser.clear();
    gSqlPass.clear();
}

// closeAll comes before every named connection is removed, and the environment is then restored as
// the constructor found it.
TempHome::~TempHome()
{
    MainMod::closeAll();
    for (const QString& name : QSqlDatabase::connectionNames())
        QSqlDatabase::removeDatabase(name);
    DialogSeam::clear();
    qputenv("QUILLET_HOME", m_oldHome);
    qputenv("QUILLET_DATA_DIR", m_oldData);
}

QString TempHome::home() const { return QDir(m_dir.path()).filePath(QStringLiteral("home")); }
QString TempHome::data() const { return QDir(m_dir.path()).filePath(QStringLiteral("data")); }
QString TempHome::config() const { return QDir(m_dir.path()).filePath(QStringLiteral("config")); }

// name is relative to home; when the file cannot be opened, nothing is written and no error is
// given.
void TempHome::writeFile(const QString& name, const QByteArray& content) const
{
    QFile f(QDir(home()).filePath(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

// Gives "window/label" object names for each label whose text contains marker and would be drawn
// as rich text. With AutoText, a text like "<b>x</b>" counts because Qt::mightBeRichText says so,
// while a PlainText label never counts.
QStringList labelsReadingMarkup(const QString& marker)
{
    QStringList out;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* l = qobject_cast<QLabel*>(w);
        if (!l || !l->text().contains(marker))
            continue;
        const bool rich = l->textFormat() == Qt::RichText ||
                          (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
        if (rich)
            out << l->window()->objectName() + QLatin1Char('/') + l->objectName();
    }
    return out;
}

// Walks the caret from position 0 up to the text's length, and start is the first position where
// the box reports the wanted section.
void clickInsideSection(QDateTimeEdit* box, int section)
{
    auto* edit = box->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    // The section under each caret position, as the box itself tells it.
    int start = -1;
    for (int pos = 0; pos <= edit->text().size() && start < 0; ++pos) {
        edit->setCursorPosition(pos);
        if (box->currentSectionIndex() == section)
            start = pos;
    }
    ASSERT_GE(start, 0) << "no section " << section << " in " << edit->text().toStdString();
    // The caret goes one past the section's start, so its rectangle lies inside the section; it
    // goes back to 0 before the click, so only the click can move it there.
    edit->setCursorPosition(start + 1);
    const QPoint at = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    edit->setCursorPosition(0);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, at);
}

// DialogSeam is switched off so a real QMessageBox shows. A 10 ms timer, which only fires while
// the event loop turns (as inside the box's own exec), presses Return on the last visible message
// box among the top-level windows.
RealBox realMessageBox(const std::function<void()>& action)
{
    RealBox seen;
    QTimer look;
    look.setInterval(10);
    QPointer<QMessageBox> last;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                box = b;
        if (!box)
            return;
        // Only the first box fills the title, details, size and buttons. Each new box, told apart
        // from the last through the QPointer, adds its text, so the first box's text is also the
        // first entry of texts.
        if (!seen.shown)
            seen = {box->windowTitle(), box->text(), box->detailedText(), box->size(), true, box->standardButtons(), {}};
        if (box != last)
            seen.texts << box->text();
        last = box;
        QTest::keyClick(box, Qt::Key_Return);
    });
    look.start();
    DialogSeam::setActive(false);
    action();
    DialogSeam::setActive(true);
    return seen;
}

// "host:port" of the test server; an empty value means the run has no server.
QString pgHost() { return QString::fromLocal8Bit(qgetenv("QUILLET_TEST_PG")); }

// Listens on a port the system picks, and the probe stops listening when it goes out of scope at
// return.
int unusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

bool canControlPg() { return !pgHost().isEmpty() && !qgetenv("QUILLET_TEST_PG_CTL").isEmpty(); }

// Runs "/bin/sh -c '<QUILLET_TEST_PG_CTL> <action>'" with its output passed through. It is true
// only when that exits normally with code 0 within 120 seconds.
bool pgCtl(const QString& action)
{
    if (!canControlPg())
        return false;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QString::fromLocal8Bit(qgetenv("QUILLET_TEST_PG_CTL")) + QLatin1Char(' ') + action});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

namespace {
// The processes whose parent is pid.
QList<int> childrenOf(int pid)
{
    // Every numeric entry of /proc is a process; one that ends before its stat file is opened is
    // skipped.
    QList<int> out;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int child = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const QByteArray line = stat.readAll();
        // The search starts after the last ')' because the name may hold one. For "42 (a b) S 7
        // ...", the text after ") " is "S 7 ...", which splits into state "S" and parent pid 7.
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1 && after.at(1).toInt() == pid)
            out << child;
    }
    return out;
}
}  // namespace

// The pid is the first line of postmaster.pid in the data directory the server reports, so the
// file must be readable from this process. kill with signal 0 only checks that the process exists
// and may be signalled.
int serverPostmaster()
{
    if (!canControlPg() || !Db::main().isOpen())
        return 0;
    const QString dir = Db::scalar(Db::main(), QStringLiteral("SHOW data_directory")).toString();
    QFile file(QDir(dir).filePath(QStringLiteral("postmaster.pid")));
    if (dir.isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0;
    const int pid = file.readLine().trimmed().toInt();
    return pid > 0 && ::kill(pid, 0) == 0 ? pid : 0;
}

bool ServerPaused::stop()
{
    // A work that met the server before has ended once the event loop
    // turned (its mark of a server given up goes then): the action after
    // the stop meets the stopped server itself, and waits on it.
    if (Db::givenUp(Db::kMain))
        (void)QTest::qWaitFor([] { return !Db::givenUp(Db::kMain); }, kWindowWaitMs);
    // The postmaster first, so that no child starts after the list is read.
    if (m_postmaster <= 0 || ::kill(m_postmaster, SIGSTOP) != 0)
        return false;
    // kill runs before the && so every child is still stopped after one fails, and all then stays
    // false.
    bool all = true;
    for (int child : childrenOf(m_postmaster))
        all = ::kill(child, SIGSTOP) == 0 && all;
    return all;
}

// The children are continued first and the postmaster last, the reverse of stop, so the list is
// read while the postmaster is still stopped.
void ServerPaused::resume()
{
    if (m_postmaster <= 0)
        return;
    for (int child : childrenOf(m_postmaster))
        ::kill(child, SIGCONT);
    ::kill(m_postmaster, SIGCONT);
}

namespace {
qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// The busy pointer as the application holds it (what the window system is
// given), read from the looking thread while the window's thread waits.
bool busyPointer()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}
}  // namespace

// The thread polls every 10 ms until the destructor. It keeps the first and last times, in ms
// since construction, that the busy pointer showed, and the first time the wait note showed; a
// negative value means not seen.
WaitSeen::WaitSeen() : m_start(nowMs())
{
    m_thread = std::thread([this] {
        while (!m_done) {
            const qint64 now = elapsedMs();
            if (busyPointer()) {
                if (m_pointer < 0)
                    m_pointer = now;
                m_pointerLast = now;
            }
            if (m_note < 0 && DeskWait::noteShown())
                m_note = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

// The thread reads this object's members, so it must be joined before they go.
WaitSeen::~WaitSeen()
{
    m_done = true;
    m_thread.join();
}

qint64 WaitSeen::elapsedMs() const { return nowMs() - m_start; }

// With waited 8000 and from 1000, the pointer must first show before 6000 ms and last show after
// 3000 ms.
void expectWaitShown(const WaitSeen& seen, qint64 waited, qint64 from)
{
    EXPECT_GE(seen.pointerAfterMs(), 0) << "the busy pointer showed";
    // Generous: a loaded machine's thread may look late.
    EXPECT_LT(seen.pointerAfterMs(), from + 5000);
    EXPECT_GT(seen.pointerLastMs(), waited - 5000) << "and stayed while the window waited";
}

const char* engineName(Engine e) { return e == Engine::SQLite ? "SQLite" : "PostgreSQL"; }

namespace {
// The databases this process made, not those a parent made for its children.
QStringList& madeDatabases()
{
    static QStringList made;
    return made;
}

// Runs statements as the test server's administrator on dbName: false when
// it cannot connect; done tells whether every statement ran.
bool pgAdmin(const QString& dbName, const QStringList& statements, bool* done = nullptr)
{
    const QStringList hp = pgHost().split(QLatin1Char(':'));
    bool ok = false, all = true;
    {
        QSqlDatabase a = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pgadmin"));
        a.setHostName(hp.value(0));
        a.setPort(hp.value(1).toInt());
        a.setDatabaseName(dbName);
        a.setUserName(QStringLiteral("postgres"));
        ok = a.open();
        for (const QString& st : statements)
            all = QSqlQuery(a).exec(st) && all;
        a.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pgadmin"));
    if (done)
        *done = ok && all;
    return ok;
}
}  // namespace

// Every connection of this process is closed first, then each made database is dropped WITH
// (FORCE), which also ends other sessions on it. The list is emptied, so a second call does
// nothing.
void dropMadeDatabases()
{
    if (madeDatabases().isEmpty())
        return;
    MainMod::closeAll();
    for (const QString& name : QSqlDatabase::connectionNames())
        QSqlDatabase::removeDatabase(name);
    for (const QString& db : madeDatabases())
        pgAdmin(QStringLiteral("postgres"), {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db)});
    madeDatabases().clear();
}

// For PostgreSQL, the database name is built from the application name lowered and stripped of
// '-'. An application "My-App" with QUILLET_TEST_ENTRY "a", run on the display, uses
// "quillet_myapp_a_display".
bool openMain(Engine e, QString* why)
{
    MainMod::closeAll();
    // A fresh database: what the data layer kept of the last one's writes
    // is none of its own.
    Db::forgetKept();
    if (e == Engine::SQLite) {
        gSqlHost.clear();
    } else {
        if (pgHost().isEmpty()) {
            if (why)
                *why = QStringLiteral("no PostgreSQL server (QUILLET_TEST_PG unset)");
            return false;
        }
        gSqlHost = pgHost();
        // One database per test program and ctest entry (QUILLET_TEST_ENTRY),
        // so entries run side by side; the program's run on the display
        // server has its own beside its offscreen runs.
        gSqlDb = QStringLiteral("quillet_") +
                 QCoreApplication::applicationName().toLower().remove(QLatin1Char('-'));
        const QString entry = qEnvironmentVariable("QUILLET_TEST_ENTRY");
        if (!entry.isEmpty())
            gSqlDb += QLatin1Char('_') + entry;
        if (qEnvironmentVariableIsSet("QUILLET_TEST_ON_DISPLAY"))
            gSqlDb += QStringLiteral("_display");
        gSqlUser = QStringLiteral("postgres");
        gSqlPass.clear();
        // CREATE is tried once per name per process; a database that already existed is used but
        // not recorded, so it is never dropped.
        static QSet<QString> tried;
        if (!tried.contains(gSqlDb)) {
            bool made = false;
            pgAdmin(QStringLiteral("postgres"), {QStringLiteral("CREATE DATABASE ") + gSqlDb}, &made);
            tried.insert(gSqlDb);
            if (made)
                madeDatabases() << gSqlDb;
        }
        // Start from an empty database: drop what an earlier test made.
        if (!pgAdmin(gSqlDb, {QStringLiteral("DROP SCHEMA public CASCADE"), QStringLiteral("CREATE SCHEMA public")})) {
            if (why)
                *why = QStringLiteral("cannot reach the PostgreSQL server");
            return false;
        }
    }
    if (!MainMod::connectDb(true)) {
        if (why)
            *why = QStringLiteral("connectDb failed");
        return false;
    }
    MainMod::openImgDb();
    return true;
}

// TempHome is made before the skip, so TearDown always has a home to reset. GTEST_SKIP and
// ASSERT_TRUE both end SetUp at once.
void EngineTest::SetUp()
{
    home = std::make_unique<TempHome>();
    QString why;
    if (GetParam() == Engine::PostgreSQL && pgHost().isEmpty())
        GTEST_SKIP() << "no PostgreSQL server for this run";
    ASSERT_TRUE(openMain(GetParam(), &why)) << why.toStdString();
}

void EngineTest::TearDown() { home.reset(); }

namespace {
constexpr int kStartLineMs = 60000;
const QString kReady = QStringLiteral(".ready.");
}  // namespace

// Creates "<go>.ready.<pid>", for example "/tmp/x/go.ready.123", then polls every 5 ms for go
// itself; it gives up after 60 seconds.
bool waitAtStartLine(const QString& go)
{
    QFile(go + kReady + QString::number(QCoreApplication::applicationPid())).open(QIODevice::WriteOnly);
    QDeadlineTimer deadline(kStartLineMs);
    while (!QFile::exists(go)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

// Waits until the go file's folder holds exactly one ready mark per child. It fails as soon as any
// child has exited or 60 seconds pass, and creating go then releases every child at once.
bool startWhenReady(const QString& go, const QList<QProcess*>& children)
{
    const QFileInfo goFile(go);
    const QStringList pattern{goFile.fileName() + kReady + QLatin1Char('*')};
    QDeadlineTimer deadline(kStartLineMs);
    for (;;) {
        if (goFile.dir().entryList(pattern, QDir::Files).size() == children.size())
            break;
        for (QProcess* p : children)
            if (p->state() == QProcess::NotRunning)
                return false;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return QFile(go).open(QIODevice::WriteOnly);
}

// Starts two copies of this test program, filtered to one test, whose environment names the
// database, account and go file read by joinRace. Each must exit with 0 within 300 seconds; its
// standard error is shown otherwise.
DeskRace raceDesks(Engine e, int accKey, const QString& filter, const QByteArray& other)
{
    QTemporaryDir folder;
    const QString go = folder.filePath(QStringLiteral("go"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLET_DESK_DB"), e == Engine::PostgreSQL ? gSqlDb : QStringLiteral("sqlite"));
    env.insert(QStringLiteral("QUILLET_DESK_ACC"), QString::number(accKey));
    env.insert(QStringLiteral("QUILLET_DESK_GO"), go);
    QList<QProcess*> desks;
    for (int i = 0; i < 2; ++i) {
        auto* p = new QProcess;
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
        EXPECT_TRUE(p->waitForStarted());
        desks << p;
    }
    EXPECT_TRUE(startWhenReady(go, desks)) << "a desk never got to the start line";
    DeskRace race;
    for (QProcess* p : desks) {
        EXPECT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
            // "stored " is 7 characters, so "stored 15" records 15; a line starting with other is
            // only counted.
            if (line.startsWith("stored "))
                race.stored << line.mid(7).toInt();
            else if (line.startsWith(other))
                ++race.other;
        }
        delete p;
    }
    return race;
}

// 0 means this process is not a desk, or could not connect or reach the start line. It connects
// before waiting, so the race starts with every connection open, and qEnvironmentVariableIntValue
// gives 0 for an unset or non-numeric account.
int joinRace()
{
    const QString which = QString::fromLocal8Bit(qgetenv("QUILLET_DESK_DB"));
    if (which.isEmpty())
        return 0;
    const QString go = QString::fromLocal8Bit(qgetenv("QUILLET_DESK_GO"));
    if (which != QLatin1String("sqlite")) {
        gSqlHost = pgHost();
        gSqlDb = which;
        gSqlUser = QStringLiteral("postgres");
    }
    if (!MainMod::connectDb())
        return 0;
    gCompKey = 1;
    if (!waitAtStartLine(go))
        return 0;
    return qEnvironmentVariableIntValue("QUILLET_DESK_ACC");
}

// Checks the row count, then the count of distinct numbers. With rows 3 and stored numbers 5, 6,
// 6, the first check passes but the set holds 2, so the repeat fails; every acknowledged number
// must also be stored.
void expectEachNumberOnce(int accKey, const QList<int>& acknowledged, int rows)
{
    const Db::Snapshot rs =
        Db::Snapshot::open(Db::main(), QStringLiteral("SELECT cno FROM tblChequeDet WHERE AccAutokey = ?"), {accKey});
    ASSERT_TRUE(rs.ok()) << rs.error().toStdString();
    EXPECT_EQ(rs.count(), rows);
    QSet<int> stored;
    for (int r = 0; r < rs.count(); ++r)
        stored.insert(rs.at(r, 0).toInt());
    EXPECT_EQ(stored.size(), rows);
    for (int n : acknowledged)
        EXPECT_TRUE(stored.contains(n)) << n;
}

bool otherDeskRecords(int accKey, int cno, QString* why)
{
    return otherDeskRuns(QStringLiteral("INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, amt, amtRec, cno,"
                                        " status, sec) VALUES (?, 1, 'Other desk', 1, 0, ?, 'Printed', '0')"),
                         {accKey, cno}, why);
}

// Shows a throwaway window and waits for it to become active, then activates window again. False
// if either does not happen within kWindowWaitMs; the throwaway window is destroyed on return.
bool comeBackTo(QWidget* window)
{
    QWidget other;
    other.show();
    other.activateWindow();
    if (!QTest::qWaitForWindowActive(&other, kWindowWaitMs))
        return false;
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, kWindowWaitMs);
}

// Uses a clone of the main connection's settings under its own name. Values are bound by position,
// and why takes the query's error or, when the connection does not open, the connection's.
bool otherDeskRuns(const QString& sql, const QVariantList& values, QString* why)
{
    const QString name = QStringLiteral("other-desk");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(Db::main(), name);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values.at(i));
            ok = q.exec();
            if (!ok && why)
                *why = q.lastError().text();
        } else if (why) {
            *why = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Expects exactly one kept entry and rewrites its "database" field. It forgets what was kept and
// restores the rewritten entry; true only when restoreKept returns 1.
bool keepForAnotherDatabase(const QByteArray& saved)
{
    const QJsonArray kept = QJsonDocument::fromJson(saved).array();
    if (kept.size() != 1)
        return false;
    QJsonObject elsewhere = kept[0].toObject();
    elsewhere[QStringLiteral("database")] = QStringLiteral("database elsewhere");
    Db::forgetKept();
    return Db::restoreKept(QJsonDocument(QJsonArray{elsewhere}).toJson()) == 1;
}

}  // namespace TestSupport
