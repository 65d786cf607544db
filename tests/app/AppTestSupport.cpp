/*
 * Gives each start-up test a fresh program folder, the SQLite main database, an in-memory keyring
 * backed by the fixture's own hash, and a handler that counts program ends instead of exiting,
 * then resets the login and language globals. TearDown undoes this in reverse: it unloads every
 * form, runs pending deletions, drops the handler, and removes the folder last. The helpers add
 * language files, companies and users directly to that folder and database.
 */
#include "AppTestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTest>

#include "kit/Forms.h"
#include "app/Module1.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Password.h"

namespace AppTest {

void StartupTest::SetUp()
{
    // The temporary home exists before the database is opened.
    home = std::make_unique<TestSupport::TempHome>();
    QString why;
    ASSERT_TRUE(TestSupport::openMain(TestSupport::Engine::SQLite, &why)) << why.toStdString();
    keyring.clear();
    Keyring::setBackend(std::make_unique<MemoryKeyring>(&keyring));
    ended = 0;
    // Ending the program only bumps ended, so a test can assert how often the end was requested.
    Module1::setEndProgramHandler([this] { ++ended; });
    gCompKey = 0;
    gUserKey = 0;
    gUserName.clear();
    gUserType.clear();
    gLangs.clear();
    gLangIndex = 0;
    gLangName = QStringLiteral("English");
    gTheme = QStringLiteral("Olive");
}

void StartupTest::TearDown()
{
    Forms::unloadAll();
    // Windows queued with deleteLater are destroyed now, before the handler and folder they may
    // use are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Module1::setEndProgramHandler({});
    home.reset();
}

void StartupTest::useLangFiles(const QList<QPair<QString, QByteArray>>& files)
{
    const QString dir = QDir(home->home()).filePath(QStringLiteral("LNG"));
    // Removed as a file first, so the removeRecursively that follows acts only on a real folder.
    QFile::remove(dir);  // the link to the shipped files
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (const auto& [name, bytes] : files)
        home->writeFile(QStringLiteral("LNG/") + name, bytes);
}

int StartupTest::addCompany(const QString& name, bool active)
{
    // Every company gets the same compCode 12222; the key returned is whatever Db::insert gives
    // for the new row.
    return Db::insert(Db::main(), QStringLiteral("tblCompMain"),
                      {{QStringLiteral("compCode"), 12222},
                       {QStringLiteral("displayname"), name},
                       {QStringLiteral("active"), active ? QStringLiteral("1") : QStringLiteral("0")}});
}

int StartupTest::addUser(int compKey, const QString& name, const QString& password, const QString& type)
{
    // Only the hash of the password is stored, and users are marked active with "Yes", unlike the
    // "1"/"0" used for companies.
    return Db::insert(Db::main(), QStringLiteral("tblLogin"),
                      {{QStringLiteral("compAutokey"), compKey},
                       {QStringLiteral("username1"), name},
                       {QStringLiteral("password1"), Password::hash(password)},
                       {QStringLiteral("usertype"), type},
                       {QStringLiteral("active"), QStringLiteral("Yes")}});
}

bool waitFor(const std::function<bool()>& cond, int ms)
{
    // Events keep running while waiting, until cond holds or ms milliseconds pass.
    return QTest::qWaitFor(cond, ms);
}

}  // namespace AppTest
