#include "app/Module1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <clocale>

#include "kit/FontMatch.h"
#include "kit/Forms.h"
#include "app/Openers.h"
#include "app/frmLogin.h"
#include "app/frmMdi.h"
#include "app/frmSQL.h"
#include "app/Keyring.h"
#include "kit/ShellLink.h"
#include "kit/WindowKit.h"
#include "kit/modLang.h"
#include "kit/KeptWritesFile.h"
#include "data/ProgramLog.h"
#include "workspace/frmMain.h"
#include "batch/frmBPrint.h"
#include "batch/frmManual.h"
#include "vouchers/VoucherWindows.h"
#include "vouchers/frmPVCh.h"
#include "data/DbConnections.h"
#include "data/DbFailure.h"
#include "data/DbTell.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "data/SchemaUpdates.h"
#include "ui/BoxGate.h"
#include "ui/DeskWait.h"
#include "data/unsure/UnsureWrite.h"
#include "data/unsure/UnsureTexts.h"
#include "data/unsure/WriteKey.h"
#include "ui/Dialogs.h"
#include "upgrade/BackupRules.h"

namespace Module1 {
namespace {

std::function<void()>& endHandler()
{
    static std::function<void()> h;
    return h;
}

// A message of the language file's section "MainMod", in the chosen
// language; english when the file has none.
QString mainModText(const char* key, const char* english)
{
    QString text = QString::fromUtf8(english);
    if (gLangIndex >= 0 && gLangIndex < gLangs.size())
        text = modLang::readIni(QDir(modLang::langDir()).filePath(gLangs.at(gLangIndex).file),
                                QStringLiteral("MainMod"), QString::fromLatin1(key), text)
                   .replace(QLatin1String("\\n"), QLatin1String("\n"));
    return text;
}

// The message for a failure, in the chosen language (section "MainMod").
QString failureText(const MainMod::Failure& f)
{
    using K = MainMod::Failure::Kind;
    struct Text {
        K kind;
        const char* key;
        const char* english;
    };
    static const Text texts[] = {
        {K::DataDat, "lblDataDat", "database.dat does not name a usable database file:\n%1\nNo database was opened."},
        {K::Folder, "lblFolder", "The data folder named in database.dat does not exist:\n%1\nNo database was opened."},
        {K::File, "lblFile", "The database file named in database.dat does not exist:\n%1\nNo database was opened."},
        {K::NoDataDir, "lblNoDataDir", "The data folder could not be created:\n%1"},
        {K::Locked, "lblLocked", "The data folder cannot be written:\n%1"},
        {K::Running, "lblRunning", "Quillet is already running on the data folder:\n%1"},
        {K::Embedded, "lblEmbedded", "The database file is damaged or cannot be read:\n%1"},
        {K::Server, "lblServer", "The database server %1 could not be reached."},
    };
    QString text;
    for (const Text& t : texts) {
        if (t.kind != f.kind)
            continue;
        text = mainModText(t.key, t.english);
    }
    text = text.arg(f.place);
    if (!f.reason.isEmpty())
        text += QLatin1Char('\n') + f.reason;
    return text;
}

// Only a server connection has settings to offer; any other failure has its
// reason told, naming the file or folder. A server that answers nothing is
// told as every action tells it: its settings are not what failed.
void reportFailure(const MainMod::Failure& f)
{
    if (f.kind == MainMod::Failure::Kind::Server && f.unreachable)
        MsgBox(Db::withDetail(Db::unreachableText(), f.reason), QMessageBox::Ok, QMessageBox::Warning);
    else if (f.kind == MainMod::Failure::Kind::Server)
        frmSQL::showDialog(failureText(f));
    else
        MsgBox(failureText(f), QMessageBox::Ok, QMessageBox::Warning);
}

// A voucher or batch window closed as by its close box asks about typed
// entries or rows first; the program ends only when every such window
// agreed to close.
bool vouchersMayEnd()
{
    // Every window holding work is asked before any closes: a Cancel at any
    // keeps them all.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : std::initializer_list<QWidget*>{Forms::existing<frmPV>(), Forms::existing<frmRV>(),
                                                      Forms::existing<frmPVCh>(), Forms::existing<frmBPrint>(),
                                                      Forms::existing<frmManual>()})
        if (w && w->isVisible())
            windows << w;
    return !WindowKit::askBeforeClosing(windows) && !WindowKit::closeAsked(windows);
}

}  // namespace

void installHooks()
{
    MainMod::setConnectFailedHandler(reportFailure);
    // Cancel ends a start; an update given up leaves the older tables as
    // they are, for the next start to bring up to date.
    // The desk that holds the lock says when it is updating the database.
    MainMod::setSchemaBusyHandler([](MainMod::SchemaWait wait) {
        const bool updating = SchemaUpdates::anotherDeskUpdating(Db::main());
        const QString text =
            updating && wait == MainMod::SchemaWait::Start
                ? mainModText("lblSchemaUpdating",
                              "Another desk is updating the database and has not finished within ten seconds.\n"
                              "Retry to wait for it again, or Cancel to close Quillet.")
            : updating ? mainModText("lblSchemaUpdatingUpdate",
                                     "Another desk is updating the database and has not finished within ten "
                                     "seconds.\nRetry to wait for it again, or Cancel to go on without this update; "
                                     "the next start makes it.")
            : wait == MainMod::SchemaWait::Start
                ? mainModText("lblSchemaBusy",
                              "Another desk is creating or updating the database's tables and has not finished "
                              "within ten seconds.\nRetry to wait for it again, or Cancel to close Quillet.")
                : mainModText("lblSchemaBusyUpdate",
                              "Another desk is creating or updating the database's tables and has not finished "
                              "within ten seconds.\nRetry to wait for it again, or Cancel to go on without this "
                              "update; the next start makes it.");
        return MsgBox(text, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Warning) == QMessageBox::Retry;
    });
    // An update that cannot take a table another desk holds says so: at the
    // start Cancel closes the program rather than go on without the columns.
    MainMod::setRegisterBusyHandler([](MainMod::SchemaWait wait) {
        const QString text =
            wait == MainMod::SchemaWait::Start
                ? mainModText("lblRegisterBusy",
                              "Another desk is using the register and has not let it go within ten seconds, so the "
                              "database cannot be updated.\nRetry to wait for it again, or Cancel to close Quillet.")
                : mainModText("lblRegisterBusyUpdate",
                              "Another desk is using the register and has not let it go within ten seconds, so the "
                              "database cannot be updated.\nRetry to wait for it again, or Cancel to go on without "
                              "this update; the next start makes it.");
        return MsgBox(text, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Warning) == QMessageBox::Retry;
    });
    // A login that may not alter the tables leaves their update to one that
    // owns them, and says which; it never goes on without it.
    MainMod::setOwnersUpdateHandler([](bool elsewhere, const QString& what) {
        const QString text =
            elsewhere ? mainModText("lblOwnersUpdating",
                                    "Another desk is making the update that the register's tables need (%1).\n"
                                    "Retry to wait for it, or Cancel to close Quillet.")
                      : mainModText("lblOwnersUpdate",
                                    "The register's tables need an update (%1) that a login owning them makes; this "
                                    "login may not make it.\nRetry once it has been made, or Cancel to close Quillet.");
        return MsgBox(text.arg(what), QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Warning) ==
               QMessageBox::Retry;
    });
    MainMod::setGrantHandler([](const QString& grant) {
        const QString text = mainModText("lblKeyGrant",
                                         "This login may not store the keys that keep a Save from being stored "
                                         "twice, so it could save nothing; the server's administrator grants them "
                                         "once:\n%1;\nRetry once they are granted, or Cancel to close Quillet.");
        return MsgBox(text.arg(grant), QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Warning) ==
               QMessageBox::Retry;
    });
    DeskWait::setNoteText([] { return mainModText("lblDbWait", "Waiting for the database..."); });
    // The data layer shows no window itself: its messages and its wait go
    // through these.
    Db::setTellHook([](const QString& text) { MsgBox(text); });
    Db::setWaitHooks([] { DeskWait::begin(); }, [](qint64 ms) { DeskWait::waited(ms); });
    Db::setUpdatingHook([] { DeskWait::noteNow(mainModText("lblDbUpdating", "Updating the database\u2026")); });
    Db::setLongWaitHook([] { DeskWait::noteNow(mainModText("lblDbWait", "Waiting for the database...")); });
    DeskWait::setStopText([] { return mainModText("lblDbWaitStop", "Stop"); });
    DeskWait::setStopNoteText([] {
        return mainModText("lblDbWaitStopNote", "Waiting for another desk that is saving on this account or this "
                                                "cheque number. Stop or Esc ends the wait; nothing is stored then.");
    });
    Db::setLockPauseHooks([](int ms) { return DeskWait::pause(ms); }, [] { DeskWait::pauseEnds(); });
    // No box waits for the user inside a write's transaction: the gate of
    // every box learns of them here.
    BoxGate::setWriteHooks(
        [] {
            return Db::writeOpenHere() ? BoxGate::Writes::Here
                   : Db::writeOpen()   ? BoxGate::Writes::Elsewhere
                                       : BoxGate::Writes::None;
        },
        [](std::function<void()> then) { Db::afterWrites(std::move(then)); });
    Db::setUnsureTexts([](const char* key, const char* english) { return mainModText(key, english); });
    Db::setKeptSaver(
        [](const QByteArray& saved, QString* why) { return KeptWritesFile::write(keptWritesFile(), saved, why); });
    Db::setLockedText(
        [] { return mainModText("lblDbLocked", "Another program is using the database; Save again in a moment."); });
    Db::setUpdatingElsewhereText([] {
        return mainModText("lblDbUpdatingElsewhere",
                           "Another desk is updating the database; try again once it has finished.");
    });
    Db::setAccountBusyText([] {
        return mainModText("lblAccountBusy", "Another desk is saving on this account and has not finished; nothing "
                                             "was stored. Save again in a moment.");
    });
    Db::setReceivedBusyText([] {
        return mainModText("lblReceivedBusy", "Another desk is storing a received cheque of this number and has not "
                                              "finished; nothing was stored. Save again in a moment.");
    });
    Db::setLockWaitStoppedText([] {
        return mainModText("lblAccountWaitStopped", "The wait for the other desk was stopped; nothing was stored.");
    });
    Db::setUnreachableText([] {
        return mainModText("lblUnreachable",
                           "The database server cannot be reached. Check the network or the server, then try again.");
    });
    Openers::registerAll();
    frmMdi::setProgramEnd([] { endProgram(); });
    frmMdi::setChequeWindowUnloader([] { Forms::unload<frmMain>(); });
    frmMdi::setChequeWindowQuery([] {
        frmMain* face = Forms::existing<frmMain>();
        return (!face || face->entryMayEnd()) && vouchersMayEnd();
    });
    ShellLink::install({[]() -> QWidget* { return Forms::existing<frmMdi>(); },
                        [] {
                            const frmMdi* bar = Forms::existing<frmMdi>();
                            return bar && bar->isVisible() ? bar->iconArea() : QRect();
                        },
                        [] { return frmMdi::unload(); },
                        [] { endProgram(); },
                        [](const QString& password) {
                            Keyring::write(frmLogin::rememberedPasswordKey(), password);
                        },
                        [] { return vouchersMayEnd(); }});
}

void endProgram()
{
    if (endHandler()) {
        endHandler()();
        return;
    }
    MainMod::closeAll();
    QCoreApplication::exit(0);
}

void setEndProgramHandler(std::function<void()> handler)
{
    endHandler() = std::move(handler);
}

void showOutsideWrites(const std::function<void()>& show) { BoxGate::showOutsideWrites(show); }

QString keptWritesFile()
{
    return gDataPath.isEmpty() ? QString() : QDir(gDataPath).filePath(QStringLiteral("UnsureWrites.json"));
}

void restoreKeptWrites()
{
    QString unread;
    const QByteArray saved = KeptWritesFile::read(keptWritesFile(), &unread);
    Db::restoreKept(saved, unread);
}

void tellKeptWrites(QWidget* parent)
{
    const QStringList told = Db::tellKept(Db::main());
    if (!told.isEmpty())
        MsgBox(told.join(QLatin1Char('\n')), QMessageBox::Ok, QMessageBox::Information, QString(), parent);
    // Keys no kept write can still ask about go after their days; a login
    // that may not remove them leaves them to one that may.
    QString why;
    bool skipped = false;
    if (!Db::purgeWriteKeys(Db::main(), Db::keptKeys(), &why, &skipped))
        ProgramLog::write(QStringLiteral("Database"), QStringLiteral("Old write keys were not removed: %1").arg(why));
    else if (skipped)
        ProgramLog::write(QStringLiteral("Database"),
                          QStringLiteral("Old write keys were left for a login that may remove them."));
    // What later Saves learn of writes no window asks for is told once, after
    // the Save that learnt it.
    Db::setKeptTeller([](const QStringList& outcomes) {
        showOutsideWrites([outcomes] {
            MsgBox(outcomes.join(QLatin1Char('\n')), QMessageBox::Ok, QMessageBox::Information);
        });
    });
}

bool start()
{
    // The start is one piece of work until the event loop runs: a server
    // given up in it is not asked again after its first message.
    const Db::StartWork starting;
    MainMod::readPath();
    if (!MainMod::claimDataFolder()) {
        reportFailure(MainMod::lastFailure());
        return false;
    }
    // Writes an earlier run could not tell are asked of the server before
    // any Save (and told once the main windows show).
    restoreKeptWrites();
    // A restore killed after its journal is completed before anything opens
    // the databases; temporaries of killed runs go.
    if (const BackupRules::Problem p = BackupRules::recoverLive())
        MsgBox(p.file + QStringLiteral(": ") + p.detail, QMessageBox::Ok, QMessageBox::Warning);
    // A failure is reported by the hook; with a server the connection dialog
    // opens and start-up goes on, an embedded database has nothing to offer.
    // A server that answers nothing, or a wait for another desk the user
    // gave up, ends the start: the login would only wait on it again.
    // No window stands yet for the busy pointer to show on: a server that
    // does not answer keeps the start waiting out its connect timeout, so
    // the note says so, drawn before the wait.
    if (!gSqlHost.isEmpty())
        Db::longWait();
    if (!MainMod::connectDb()) {
        const MainMod::Failure f = MainMod::lastFailure();
        if (gSqlHost.isEmpty() || f.unreachable || f.gaveUp)
            return false;
    }
    frmLogin* login = Forms::get<frmLogin>();
    if (login->startEnds()) {
        // Taken away unshown: closing it would end the program as its close
        // box does.
        Forms::registry().remove(frmLogin::staticMetaObject.className());
        delete login;
        return false;
    }
    login->show();
    return true;
}

int Main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillet"));
    // Numbers are formatted with fixed separators whatever the machine's locale.
    std::setlocale(LC_NUMERIC, "C");
    FontMatch::installSubstitutes();
    installHooks();

    if (!start()) {
        MainMod::closeAll();
        return 1;
    }
    const int rc = app.exec();
    Forms::unloadAll();
    MainMod::closeAll();
    return rc;
}

}  // namespace Module1
