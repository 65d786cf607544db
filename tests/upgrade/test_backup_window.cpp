// The backup and restore window driven as a user drives it: folder and file
// choices, the question and the typed confirmation answered through the
// dialog seam, and what lands in the set folder and the live databases.

#include <sqlite3.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "BackupFixture.h"
#include "kit/Forms.h"
#include "app/Openers.h"
#include "data/SchemaCatalogue.h"
#include "ui/Dialogs.h"
#include "upgrade/frmBackup.h"

// This lets googletest print QString values in failure messages as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Before each test, English, the Olive theme and the Admin role are set. The window's labels then
// get their words from the language file, and Restore is allowed.
class BackupWindow : public BackupFixture {
protected:
    void SetUp() override
    {
        BackupFixture::SetUp();
        if (HasFatalFailure())
            return;
        gLangs = {{"English", "English_lng.ini"}};
        gLangIndex = 0;
        gTheme = "Olive";
        gUserType = "Admin";
    }
    void TearDown() override
    {
        // Every form is unloaded and posted deletions are run. The next test's Forms::get() then
        // builds a new window, and the role does not carry over.
        Forms::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gUserType.clear();
        BackupFixture::TearDown();
    }

    frmBackup* open()
    {
        frmBackup* w = Forms::get<frmBackup>();
        w->show();
        return w;
    }
    // True only while both the main and the picture connections are open. The tests use it to see
    // a command close them and the window's closing open them again.
    static bool connectionsOpen() { return Db::main().isOpen() && Db::images().isOpen(); }

    // The choices go through the dialog seam, as a user makes them.
    static void chooseFolder(frmBackup* w, const QString& folder)
    {
        // The answer is queued before the click, because the click runs the dialog through the
        // seam and takes the next queued answer.
        DialogSeam::queueText(folder);
        QTest::mouseClick(w->Command5, Qt::LeftButton);
    }
    static void chooseFile(frmBackup* w, const QString& file)
    {
        DialogSeam::queueText(file);
        QTest::mouseClick(w->Command2, Qt::LeftButton);
    }
    // Backup with its question answered.
    static void backup(frmBackup* w, QMessageBox::StandardButton answer = QMessageBox::Yes)
    {
        // Backup's question is a Yes or No box, so the answer is queued as a button.
        DialogSeam::queueButton(answer);
        QTest::mouseClick(w->Command4, Qt::LeftButton);
    }
    static void restore(frmBackup* w, const QString& answer = "Yes")
    {
        // Restore's confirmation is typed, so its answer is queued as text.
        DialogSeam::queueText(answer);
        QTest::mouseClick(w->Command3, Qt::LeftButton);
    }
    // Chooses file, restores, and gives what was shown from then on.
    static QList<DialogSeam::Shown> restoreFrom(frmBackup* w, const QString& file)
    {
        chooseFile(w, file);
        // The seam is cleared after the file choice, so that taken() returns only the confirmation
        // and what follows it.
        DialogSeam::clear();
        restore(w);
        return DialogSeam::taken();
    }
    // Restore refused before its confirmation: nothing queued for it.
    static void restoreRefused(frmBackup* w) { QTest::mouseClick(w->Command3, Qt::LeftButton); }
    static QString text(QLabel* l) { return l->text(); }

    // Closes the window one of the three ways; true when it is gone.
    static bool closeBy(frmBackup* w, int how)
    {
        // The QPointer turns null once the window is deleted. Posted deletions are run first, so
        // that a deletion the close asked for has happened before the check.
        QPointer<frmBackup> p(w);
        // 0 is the Close button, 1 is the Escape key, and anything else is the window system
        // closing the window.
        if (how == 0)
            QTest::mouseClick(w->Command1, Qt::LeftButton);
        else if (how == 1)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            w->windowHandle()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return p.isNull();
    }

    // A set written by the program itself, with the given payee.
    QString makeSet(const QString& name, const QString& payee)
    {
        // The payee goes into the set and is then deleted from the live database, so that a
        // restore can be told apart from the live rows by this name.
        addPayee(payee);
        const QString set = setDir(name);
        EXPECT_FALSE(BackupRules::writeSet(set));
        EXPECT_TRUE(Db::exec(Db::main(), "DELETE FROM tblPartyName WHERE partyname = ?", {payee}));
        return set;
    }
    QStringList messages() { return DialogSeam::messages(); }
};

// This checks the window's captions, which paths may be typed, the hidden message labels,
// cancelled choices, and opening through the menu's opener.
TEST_F(BackupWindow, LooksAsDesignedAndOpensFromItsOpener)
{
    frmBackup* w = open();
    EXPECT_EQ(w->windowTitle(), "Backup & Restore");
    EXPECT_EQ(w->Frame2->title(), "Backup");
    EXPECT_EQ(w->Frame1->title(), "Restore");
    EXPECT_EQ(w->Label2->text(), "Backup To");
    EXPECT_EQ(w->Label1->text(), "Restore From");
    EXPECT_EQ(w->Command1->text(), "&Close");
    // Both path boxes accept typing, and both start empty.
    EXPECT_FALSE(w->Text1->isReadOnly() || w->Text2->isReadOnly());  // paths may be typed
    EXPECT_TRUE(w->Text1->text().isEmpty() && w->Text2->text().isEmpty());
    // The language file gives the six messages their words.
    for (QLabel* l : {w->lbl1, w->lbl2, w->lbl3, w->lbl4, w->lbl5, w->lbl6}) {
        // Each of the six hidden labels must have text, because the window shows their words as
        // its messages.
        EXPECT_FALSE(l->text().isEmpty()) << l->objectName().toStdString();
        EXPECT_FALSE(l->isVisible());
    }
    // Cancelled choices change nothing; the folder choice says what to do.
    DialogSeam::queueCancel();
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    DialogSeam::queueCancel();
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    EXPECT_TRUE(w->Text1->text().isEmpty() && w->Text2->text().isEmpty());
    const auto shown = DialogSeam::taken();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].kind, "folder");
    EXPECT_EQ(shown[0].text, "Click on a directory to Backup ");
    EXPECT_EQ(shown[1].kind, "open");
    chooseFolder(w, "/some/folder");
    chooseFile(w, "/some/Quillet.db");
    EXPECT_EQ(w->Text2->text(), "/some/folder");
    EXPECT_EQ(w->Text1->text(), "/some/Quillet.db");
    ASSERT_TRUE(closeBy(w, 0));

    // The menu's opener shows it modal; closing it ends the modal run.
    Openers::registerAll();
    ASSERT_TRUE(Openers::has("frmBackup"));
    bool wasModal = false;
    // Openers::open() runs the window modally and returns only when it closes. So the check and
    // the click on Close are scheduled with a zero timer, which fires inside that modal run.
    QTimer::singleShot(0, [&] {
        frmBackup* m = Forms::existing<frmBackup>();
        wasModal = m && m->isModal() && m->isVisible();
        if (m)
            QTest::mouseClick(m->Command1, Qt::LeftButton);
    });
    Openers::open("frmBackup");
    // The openers are cleared so that no later test finds frmBackup registered.
    Openers::clear();
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(Forms::existing<frmBackup>(), nullptr);
}

TEST_F(BackupWindow, BackupWritesTheSetWithRowsStillInTheWal)
{
    addPayee("Committed");
    QSqlDatabase writer = QSqlDatabase::addDatabase("QSQLITE", "writer");
    writer.setDatabaseName(liveMain());
    ASSERT_TRUE(writer.open());
    // As in the rules test, the writer keeps its rows in the WAL. The window's backup must still
    // include them.
    QSqlQuery(writer).exec("PRAGMA wal_autocheckpoint=0");
    addPayee("Only In The Wal", writer);

    frmBackup* w = open();
    const QString set = setDir("set");
    chooseFolder(w, set);
    backup(w);
    // The question, then the done message. Both texts come from the hidden labels.
    EXPECT_EQ(messages(), QStringList({text(w->lbl3), text(w->lbl6)}));
    // The command leaves both connections closed. Only closing the window opens them again, as the
    // last check shows.
    EXPECT_FALSE(connectionsOpen());
    EXPECT_EQ(entries(set), QStringList({"Quillet.db", "imData.db"}));
    EXPECT_EQ(integrity(set + "/Quillet.db"), "ok");
    EXPECT_EQ(payees(set + "/Quillet.db"), QStringList({"Committed", "Only In The Wal"}));

    // A set already there is overwritten without a question of its own.
    addPayee("Second", writer);
    DialogSeam::clear();
    backup(w);
    EXPECT_EQ(messages(), QStringList({text(w->lbl3), text(w->lbl6)}));
    EXPECT_EQ(payees(set + "/Quillet.db"), QStringList({"Committed", "Only In The Wal", "Second"}));
    EXPECT_EQ(entries(set), QStringList({"Quillet.db", "imData.db"}));
    // The writer is closed and its handle dropped before removeDatabase(). Qt refuses to remove a
    // connection that is still in use.
    writer.close();
    writer = QSqlDatabase();
    QSqlDatabase::removeDatabase("writer");
    EXPECT_TRUE(closeBy(w, 2));
    EXPECT_TRUE(connectionsOpen());
}

TEST_F(BackupWindow, BackupRefusalsWriteNothing)
{
    const QString links = setDir("links");
    ASSERT_TRUE(QFile::link(dataDir(), links + "/data"));
    // A snapshot of the live folder's listing. At the end it must be unchanged: no set and no
    // temporary may land there.
    const QString liveBefore = entries(dataDir()).join(",");
    // A path one level under the "no" folder that does not exist, so typing it cannot create
    // anything.
    const QString nowhere = setDir("no") + "/not-there";
    const struct {
        const char* name;
        QString folder;
        bool typed;
        QMessageBox::StandardButton answer;
        QLabel* frmBackup::*refusal;  // nullptr: no message after the question
        bool asked;                   // the question comes before the refusal
    } cases[] = {
        {"answered No", setDir("no"), false, QMessageBox::No, nullptr, true},
        {"no folder", QString(), false, QMessageBox::Yes, &frmBackup::lbl5, false},
        {"only blanks typed", "   ", true, QMessageBox::Yes, &frmBackup::lbl5, false},
        {"a typed folder that is not there", nowhere, true, QMessageBox::Yes, &frmBackup::lblNoFolder, false},
        {"the live folder", dataDir(), false, QMessageBox::Yes, &frmBackup::lbl4, true},
        {"the live folder, typed", dataDir(), true, QMessageBox::Yes, &frmBackup::lbl4, true},
        {"the live folder, spelled otherwise", dataDir() + "/./", false, QMessageBox::Yes, &frmBackup::lbl4, true},
        {"a link to the live folder, typed", links + "/data", true, QMessageBox::Yes, &frmBackup::lbl4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(connectionsOpen());
        DialogSeam::clear();
        frmBackup* w = open();
        // Typed cases go through the key events of the Backup To box. An empty folder is neither
        // typed nor chosen.
        if (c.typed)
            QTest::keyClicks(w->Text2, c.folder);
        else if (!c.folder.isEmpty())
            chooseFolder(w, c.folder);
        // A button is queued only where the question comes first. Refusals before the question
        // click with nothing to answer.
        if (c.asked)
            backup(w, c.answer);
        else
            QTest::mouseClick(w->Command4, Qt::LeftButton);  // nothing to answer
        // The connections are closed before any message.
        QStringList expected;
        if (c.asked)
            expected << text(w->lbl3);
        // The refusal names the folder exactly as given, blanks and "./" included. So %1 is filled
        // with c.folder as it stands.
        if (c.refusal)
            expected << text(w->*c.refusal).replace("%1", c.folder);
        EXPECT_EQ(messages(), expected);
        EXPECT_FALSE(connectionsOpen());
        // The "no" folder stays empty for every case. This covers both the "answered No" case and
        // the parent of the typed folder that is not there.
        EXPECT_TRUE(entries(setDir("no")).isEmpty());
        // Escape closes the window, which reopens the connections before the next case asserts
        // them.
        ASSERT_TRUE(closeBy(w, 1));
    }
    EXPECT_TRUE(connectionsOpen());
    EXPECT_EQ(entries(dataDir()).join(","), liveBefore);
}

TEST_F(BackupWindow, AFullDiskKeepsTheEarlierSet)
{
    const QString set = makeSet("set", "Earlier");
    BackupRules::closeConnections();
    const QByteArray oldMain = bytes(set + "/Quillet.db"), oldImages = bytes(set + "/imData.db");
    MainMod::connectDb();
    MainMod::openImgDb();
    addPicture(1, QByteArray(2 << 20, 'x'));
    frmBackup* w = open();
    chooseFolder(w, set);
    {
        // The same limit as in the rules test: the live main file, its WAL and 262,144 bytes. The
        // 2 MiB picture cannot fit.
        FileSizeLimit full(QFileInfo(liveMain()).size() + QFileInfo(liveMain() + "-wal").size() + (256 << 10));
        backup(w);
    }
    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], text(w->lbl3));
    // A failed write is reported as "Error " and a line break, followed by the cause.
    EXPECT_TRUE(shown[1].startsWith("Error \n")) << shown[1].toStdString();
    EXPECT_EQ(entries(set), QStringList({"Quillet.db", "imData.db"}));
    EXPECT_EQ(bytes(set + "/Quillet.db"), oldMain);
    EXPECT_EQ(bytes(set + "/imData.db"), oldImages);
    EXPECT_TRUE(closeBy(w, 0));
    EXPECT_TRUE(connectionsOpen());
}

TEST_F(BackupWindow, AnUnwritableFolderKeepsTheEarlierSet)
{
    const QString set = makeSet("set", "Earlier");
    BackupRules::closeConnections();
    const QByteArray oldMain = bytes(set + "/Quillet.db"), oldImages = bytes(set + "/imData.db");
    MainMod::connectDb();
    MainMod::openImgDb();
    addPayee("Newer");
    frmBackup* w = open();
    chooseFolder(w, set);
    {
        // Without root the folder loses its write permission; as root it is made immutable. The
        // destructor restores it at the end of the block.
        UnwritableFolder locked(set);
        // GTEST_SKIP() returns from the test. locked still undoes its change as the block is left.
        if (!locked.ok())
            GTEST_SKIP() << "cannot make a folder unwritable here";
        backup(w);
    }
    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], text(w->lbl3));
    // Here the cause after "Error " begins with the set folder's path.
    EXPECT_TRUE(shown[1].startsWith("Error \n" + set)) << shown[1].toStdString();
    EXPECT_EQ(entries(set), QStringList({"Quillet.db", "imData.db"}));
    EXPECT_EQ(bytes(set + "/Quillet.db"), oldMain);
    EXPECT_EQ(bytes(set + "/imData.db"), oldImages);
}

TEST_F(BackupWindow, RestoreNameTestAndConfirmation)
{
    const QString set = makeSet("set", "From The Set");
    addPayee("Live");
    // Refused by the name test, saying what is wrong and what to choose;
    // connections untouched.
    for (const QString& chosen : {QString(), set + "/quillet.db", set + "/QUILLET.DB"}) {
        DialogSeam::clear();
        frmBackup* w = open();
        if (!chosen.isEmpty())
            chooseFile(w, chosen);
        restoreRefused(w);
        const QString said = chosen.isEmpty() ? text(w->lblNoFile)
                                              : text(w->lblNotSet).arg(chosen) + " " + text(w->lblChooseSet);
        EXPECT_EQ(messages(), QStringList{said}) << chosen.toStdString();
        // The message must say what is wrong and name the file to choose, not just say "Error".
        EXPECT_NE(said, "Error");
        EXPECT_TRUE(said.contains("Quillet.db")) << said.toStdString();
        // The name test refuses before the connections are closed.
        EXPECT_TRUE(connectionsOpen());
        ASSERT_TRUE(closeBy(w, 0));
    }
    // The live file itself, however it is spelled: lbl1, closed until the window closes.
    const QString links = setDir("links");
    // The folder link's name contains "Quillet.db", and the file link is named Quillet.db. The
    // name test passes for both, so only the same-file test can stop them.
    ASSERT_TRUE(QFile::link(dataDir(), links + "/Quillet.db dir"));
    ASSERT_TRUE(QFile::link(liveMain(), links + "/Quillet.db"));
    // The live main file spelled four ways: directly, through "..", through the folder link, and
    // as the file link itself.
    for (const QString& chosen : {liveMain(), dataDir() + "/../data/Quillet.db", links + "/Quillet.db dir/Quillet.db",
                                  links + "/Quillet.db"}) {
        DialogSeam::clear();
        frmBackup* w = open();
        chooseFile(w, chosen);
        restoreRefused(w);
        EXPECT_EQ(messages(), QStringList{text(w->lbl1)}) << chosen.toStdString();
        // This refusal comes after the connections are closed. They stay closed until the window
        // closes, and then they reopen.
        EXPECT_FALSE(connectionsOpen());
        ASSERT_TRUE(closeBy(w, 1));
        EXPECT_TRUE(connectionsOpen());
    }
    // Answers that do not confirm end the command without a message.
    DialogSeam::clear();
    frmBackup* w = open();
    chooseFile(w, set + "/Quillet.db");
    // Each answer that does not confirm ends the command silently. The live payees, checked below,
    // are untouched.
    for (const QString& answer : {QString("y"), QString(" yes"), QString("no")}) {
        DialogSeam::clear();
        restore(w, answer);
        EXPECT_TRUE(messages().isEmpty()) << answer.toStdString();
    }
    // Cancelling the typed confirmation also ends the command. The last dialog recorded is the
    // input, with its prompt.
    DialogSeam::queueCancel();
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    const auto shown = DialogSeam::taken();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().kind, "input");
    EXPECT_EQ(shown.last().text, "Type 'Yes' to Restore ");
    EXPECT_EQ(payees(liveMain()), QStringList{"Live"});
    // "YES" restores.
    DialogSeam::clear();
    // "YES" confirms, because the answer is compared without regard to letter case. lbl2 reports
    // the restore.
    restore(w, "YES");
    EXPECT_EQ(messages(), QStringList{text(w->lbl2)});
    ASSERT_TRUE(closeBy(w, 2));
    // After the window closes, the reopened main connection reads the set's payee rather than
    // "Live".
    EXPECT_EQ(Db::Snapshot::open(Db::main(), "SELECT partyname FROM tblPartyName").text(0), "From The Set");
}

TEST_F(BackupWindow, RestoreOfABadFileReplacesNothing)
{
    const QString good = makeSet("good", "Good");
    addPayee("Live");
    addPicture(3, "live picture");
    QByteArray damaged = bytes(good + "/Quillet.db");
    // The loop is bounded by the file's size, because this set may be shorter than five blocks.
    for (int i = 4096; i < 5 * 4096 && i < damaged.size(); ++i)
        damaged[i] = char(i * 7);
    const QString other = setDir("other") + "/Quillet.db";
    {
        QSqlDatabase o = QSqlDatabase::addDatabase("QSQLITE", "other");
        o.setDatabaseName(other);
        ASSERT_TRUE(o.open());
        QSqlQuery(o).exec("CREATE TABLE notes (x)");
        o.close();
    }
    QSqlDatabase::removeDatabase("other");
    writeFile(setDir("text") + "/Quillet.db", "not a database\n");
    writeFile(setDir("damaged") + "/Quillet.db", damaged);
    // A good main file beside a picture file that is text.
    const QString badPicture = setDir("badpicture");
    QFile::copy(good + "/Quillet.db", badPicture + "/Quillet.db");
    writeFile(badPicture + "/imData.db", "not a database\n");

    // The live bytes are read with the connections closed, then the connections are reopened for
    // the window.
    BackupRules::closeConnections();
    const QByteArray liveMainBytes = bytes(liveMain()), liveImageBytes = bytes(liveImages());
    MainMod::connectDb();
    MainMod::openImgDb();
    const struct {
        QString chosen;
        QString reported;  // the file the report names
        QLabel* frmBackup::*message;
    } cases[] = {
        {setDir("text") + "/Quillet.db", setDir("text") + "/Quillet.db", &frmBackup::lblNotDb},
        {setDir("damaged") + "/Quillet.db", setDir("damaged") + "/Quillet.db", &frmBackup::lblDamaged},
        {other, other, &frmBackup::lblNoTable},
        {badPicture + "/Quillet.db", badPicture + "/imData.db", &frmBackup::lblNotDb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        DialogSeam::clear();
        frmBackup* w = open();
        chooseFile(w, c.chosen);
        restore(w);
        const auto shown = DialogSeam::taken();
        // Three dialogs: the file choice, the typed confirmation, and the report. No done message
        // comes in between.
        ASSERT_EQ(shown.size(), 3);  // the file choice, the confirmation, the report
        EXPECT_EQ(shown[2].title, appTitle());
        // The text of each message label up to its "%2" is fixed, with %1 filled by the reported
        // file. What takes the place of %2 is the database's own error text, so only the fixed
        // start is compared, and the message must be longer than it.
        const QString start = text(w->*c.message).section("%2", 0, 0).arg(c.reported);
        EXPECT_TRUE(shown[2].text.startsWith(start)) << shown[2].text.toStdString();
        EXPECT_GT(shown[2].text.size(), start.size());
        // The database's own words end as a sentence before the next one.
        EXPECT_TRUE(shown[2].text.endsWith(". " + text(w->lblChooseSet))) << shown[2].text.toStdString();
        // The live files' bytes are unchanged, because a refused set never reaches the
        // replacement.
        EXPECT_EQ(bytes(liveMain()), liveMainBytes);
        EXPECT_EQ(bytes(liveImages()), liveImageBytes);
        ASSERT_TRUE(closeBy(w, 0));
        BackupRules::closeConnections();
    }
    MainMod::connectDb();
    EXPECT_EQ(payees(liveMain()), QStringList{"Live"});
}

TEST_F(BackupWindow, ASetWithoutItsPictureFileRestoresTheMainDatabase)
{
    const QString set = makeSet("set", "From The Set");
    addPicture(4, "live picture");
    // The set loses its picture file, but the main file is still a sound set.
    QFile::remove(set + "/imData.db");
    frmBackup* w = open();
    const auto shown = restoreFrom(w, set + "/Quillet.db");
    ASSERT_EQ(shown.size(), 3);
    // The restore still reports success. Then lblMissing names the picture file that was not
    // found.
    EXPECT_EQ(shown[1].text, text(w->lbl2));
    EXPECT_EQ(shown[2].text, text(w->lblMissing).arg(set + "/imData.db"));
    EXPECT_EQ(shown[2].title, appTitle());
    ASSERT_TRUE(closeBy(w, 0));
    EXPECT_TRUE(connectionsOpen());
    EXPECT_EQ(Db::Snapshot::open(Db::main(), "SELECT partyname FROM tblPartyName").text(0), "From The Set");
    // The live picture database is kept as it was, because only the main database came back.
    EXPECT_EQ(Db::scalar(Db::images(), "SELECT img FROM tblimg WHERE bankautokey = 4").toByteArray(), "live picture");
}

TEST_F(BackupWindow, AGoodSetComesBackThroughTheReopenedConnections)
{
    addPicture(5, "saved picture");
    // The folder name itself contains "Quillet.db". By the name rule, the picture file of a set in
    // it lies in "Old imData.db sets".
    const QString set = setDir("Old Quillet.db sets");
    // A set under other names: every "Quillet.db" in the chosen path, the
    // folder's included, names the picture file.
    addPayee("Saved");
    ASSERT_FALSE(BackupRules::writeSet(set));
    // The main file becomes OldQuillet.db. The picture file moves to the folder and name the rule
    // gives: "Old imData.db sets/OldimData.db".
    ASSERT_TRUE(QFile::rename(set + "/Quillet.db", set + "/OldQuillet.db"));
    ASSERT_TRUE(QFile::rename(set + "/imData.db", setDir("Old imData.db sets") + "/OldimData.db"));
    // The live rows are replaced by one new payee and no pictures, so every row after the restore
    // must come from the set.
    ASSERT_TRUE(Db::exec(Db::main(), "DELETE FROM tblPartyName"));
    ASSERT_TRUE(Db::exec(Db::images(), "DELETE FROM tblimg"));
    addPayee("Made Since");

    frmBackup* w = open();
    chooseFile(w, set + "/OldQuillet.db");
    DialogSeam::clear();
    // A lowercase "yes" confirms as well.
    restore(w, "yes");
    EXPECT_EQ(messages(), QStringList{text(w->lbl2)});
    ASSERT_TRUE(closeBy(w, 1));
    ASSERT_TRUE(connectionsOpen());
    EXPECT_EQ(Db::Snapshot::open(Db::main(), "SELECT partyname FROM tblPartyName").text(0), "Saved");
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT count(*) FROM tblPartyName").toInt(), 1);
    EXPECT_EQ(Db::scalar(Db::images(), "SELECT img FROM tblimg WHERE bankautokey = 5").toByteArray(), "saved picture");
    // The restored database keeps WAL as its journal mode.
    EXPECT_EQ(Db::scalar(Db::main(), "PRAGMA journal_mode").toString(), "wal");
}

// Each browser starts at the path typed in its box: the folder or file
// when it exists, else the nearest folder above it, else Documents.
TEST_F(BackupWindow, TheBrowsersStartAtThePathInTheirBox)
{
    const QString set = makeSet("start", "Saved");
    const QString db = set + "/Quillet.db";
    frmBackup* w = open();
    // The real dialog, read as it shows and then cancelled.
    const auto startOf = [&](QPushButton* browse) {
        // The seam is turned off, so the real QFileDialog shows. A 10 ms timer looks for it as the
        // active modal widget, records where it starts, and rejects it so that the click returns.
        QString seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); d && d->isVisible()) {
                seen = QFileInfo(d->directory().absolutePath()).canonicalFilePath();
                const QStringList chosen = d->selectedFiles();
                // For the file dialog, an existing file that is already selected counts as the
                // start. The folder dialog gives its directory.
                if (d->fileMode() != QFileDialog::Directory && !chosen.isEmpty() && QFileInfo(chosen[0]).isFile())
                    seen = QFileInfo(chosen[0]).canonicalFilePath();
                d->reject();
            }
        });
        poll.start(10);
        DialogSeam::setActive(false);
        QTest::mouseClick(browse, Qt::LeftButton);  // returns as the dialog closes
        DialogSeam::setActive(true);
        return seen;
    };
    // Canonical paths make links and "." segments compare equal. A path that does not exist gives
    // an empty text.
    const auto real = [](const QString& path) { return QFileInfo(path).canonicalFilePath(); };
    const struct {
        QLineEdit* box;
        QPushButton* browse;
        QString typed, start;
    } cases[] = {
        {w->Text2, w->Command5, set, set},
        {w->Text2, w->Command5, "  " + set + "/not/yet ", set},
        {w->Text2, w->Command5, QString(), FileDialog::documentsDir()},
        {w->Text1, w->Command2, db, db},
        {w->Text1, w->Command2, set + "/gone/Quillet.db", set},
        {w->Text1, w->Command2, QString(), FileDialog::documentsDir()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        c.box->setText(c.typed);
        EXPECT_EQ(startOf(c.browse), real(c.start));
        // After a cancel, the box keeps the typed text exactly, blanks included.
        EXPECT_EQ(c.box->text(), c.typed);  // cancelled: the box keeps its path
    }
    ASSERT_TRUE(closeBy(w, 0));
}

// The window blocks the program while Backup or Restore works: keys typed
// then (toward another window) reach it afterwards, and Space or Enter
// there starts no second run and asks nothing again. The keyboard reaches
// both by their mnemonics.
TEST_F(BackupWindow, SpaceOrEnterAfterAWorkStartsNothing)
{
    const QString set = makeSet("keys", "Saved");
    frmBackup* w = open();
    // The window must be active, so that keys sent to its window handle reach it.
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, kWindowWaitMs));
    // After a command, Space, Return and Enter must start nothing. No restore input and no backup
    // question may appear, and neither command button may keep the focus that would let those keys
    // press it.
    const auto keysAfter = [&](const char* what) {
        SCOPED_TRACE(what);
        DialogSeam::clear();
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(w->windowHandle(), key);
            QCoreApplication::processEvents();
        }
        for (const DialogSeam::Shown& shown : DialogSeam::taken()) {
            EXPECT_NE(shown.kind, "input") << "the restore's question: " << shown.text.toStdString();
            EXPECT_NE(shown.text, text(w->lbl3)) << "the backup's question";
        }
        for (QPushButton* b : {w->Command3, w->Command4})
            EXPECT_FALSE(b->hasFocus()) << b->text().toStdString();
    };
    EXPECT_EQ(w->Command3->text(), "&Restore");
    EXPECT_EQ(w->Command4->text(), "&Backup");
    chooseFile(w, set + "/Quillet.db");
    DialogSeam::clear();
    DialogSeam::queueText("Yes");
    // Alt+R reaches Restore through the "&" in its caption. The wait allows up to 30 seconds for
    // the done message.
    QTest::keyClick(w->windowHandle(), Qt::Key_R, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages().isEmpty(); }, 30000)) << "Alt+R restored nothing";
    ASSERT_EQ(messages(), QStringList{text(w->lbl2)});
    keysAfter("after Restore");
    const QString again = setDir("again");
    chooseFolder(w, again);
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    QTest::keyClick(w->windowHandle(), Qt::Key_B, Qt::AltModifier);
    // Backup is done when two messages are recorded: its question and its done message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages().size() == 2; }, 30000)) << "Alt+B backed nothing up";
    EXPECT_EQ(messages(), QStringList({text(w->lbl3), text(w->lbl6)}));
    EXPECT_EQ(entries(again), QStringList({"Quillet.db", "imData.db"}));
    keysAfter("after Backup");
    // Tab walks past both.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), w->Command3);
        EXPECT_NE(QApplication::focusWidget(), w->Command4);
    }
    ASSERT_TRUE(closeBy(w, 0));
}

// A typed path is taken as a chosen one, blanks around it aside, and checked
// alike: a set is written to a typed folder and comes back from a typed file;
// the live file typed is refused, and a typed file that is not there is said
// before the confirmation is asked for.
TEST_F(BackupWindow, TypedPathsAreTakenAndCheckedAsChosenOnes)
{
    addPayee("Saved");
    const QString set = setDir("typed");
    frmBackup* w = open();
    // The typed folder has blanks around it. They are dropped, and the set lands in the folder.
    QTest::keyClicks(w->Text2, "  " + set + " ");
    backup(w);
    EXPECT_EQ(messages(), QStringList({text(w->lbl3), text(w->lbl6)}));
    EXPECT_EQ(entries(set), QStringList({"Quillet.db", "imData.db"}));
    ASSERT_TRUE(closeBy(w, 0));
    ASSERT_TRUE(Db::exec(Db::main(), "DELETE FROM tblPartyName"));
    addPayee("Made Since");

    w = open();
    // The live file, typed rather than chosen, is refused with lbl1.
    QTest::keyClicks(w->Text1, liveMain());
    DialogSeam::clear();
    restoreRefused(w);
    EXPECT_EQ(messages(), QStringList{text(w->lbl1)});
    // The box's text is selected, so the next typing replaces it.
    w->Text1->selectAll();
    // A typed file that does not exist is reported with lblMissing and lblChooseSet.
    // restoreRefused() queues no confirmation, so this report must come before any confirmation is
    // asked for.
    QTest::keyClicks(w->Text1, set + "/not-there/Quillet.db");
    DialogSeam::clear();
    restoreRefused(w);
    EXPECT_EQ(messages(),
              QStringList{text(w->lblMissing).arg(set + "/not-there/Quillet.db") + " " + text(w->lblChooseSet)});
    EXPECT_EQ(DialogSeam::taken().last().title, appTitle());
    w->Text1->selectAll();
    // The trailing blank is dropped, and the typed set is restored.
    QTest::keyClicks(w->Text1, set + "/Quillet.db ");
    DialogSeam::clear();
    restore(w);
    EXPECT_EQ(messages(), QStringList{text(w->lbl2)});
    ASSERT_TRUE(closeBy(w, 1));
    ASSERT_TRUE(connectionsOpen());
    EXPECT_EQ(Db::Snapshot::open(Db::main(), "SELECT partyname FROM tblPartyName").text(0), "Saved");
}

TEST_F(BackupWindow, AFailedReplacementKeepsTheLiveRows)
{
    const QString set = makeSet("set", "From The Set");
    addPayee("Live");
    // The seam copies two pages into the main file, then reports that the disk is full.
    BackupRules::setStepSeam([](sqlite3_backup* b) {
        sqlite3_backup_step(b, 2);
        return SQLITE_FULL;
    });
    addPicture(6, "live picture");
    frmBackup* w = open();
    const auto shown = restoreFrom(w, set + "/Quillet.db");
    // The pair changes as one: the failed main database stops the restore,
    // and the picture database stays with it.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].title, appTitle());
    // The report names the live main file and ends as a sentence.
    EXPECT_TRUE(shown[1].text.startsWith(liveMain()));
    EXPECT_TRUE(shown[1].text.endsWith(".")) << shown[1].text.toStdString();
    // Hidden names in the data folder would be temporaries of the replacement. None may remain.
    EXPECT_EQ(entries(dataDir()).filter(QRegularExpression("^\\.")), QStringList()) << "no temporary stays";
    ASSERT_TRUE(closeBy(w, 0));
    ASSERT_TRUE(connectionsOpen());
    EXPECT_EQ(Db::Snapshot::open(Db::main(), "SELECT partyname FROM tblPartyName").text(0), "Live");
    EXPECT_EQ(Db::scalar(Db::images(), "SELECT img FROM tblimg WHERE bankautokey = 6").toByteArray(), "live picture");
}

TEST_F(BackupWindow, EveryWayOfClosingReopensBothConnections)
{
    const QString set = makeSet("set", "x");
    // Three ways of closing, each after a backup and after a restore answered "no". Even that
    // unconfirmed restore leaves the connections closed until the window closes.
    for (int how = 0; how < 3; ++how) {
        for (int command = 0; command < 2; ++command) {
            SCOPED_TRACE(testing::Message() << "close " << how << " after command " << command);
            frmBackup* w = open();
            if (command == 0) {
                chooseFolder(w, setDir("out"));
                backup(w);
            } else {
                chooseFile(w, set + "/Quillet.db");
                restore(w, "no");
            }
            EXPECT_FALSE(connectionsOpen());
            ASSERT_TRUE(closeBy(w, how));
            EXPECT_TRUE(connectionsOpen());
        }
    }
}

TEST_F(BackupWindow, AUserMayBackUpButNotRestore)
{
    // With the User role, Restore is refused by lblAdminOnly before its question. Nothing is
    // closed, and the live payee stays.
    gUserType = "User";
    const QString set = makeSet("set", "From The Set");
    addPayee("Live");
    frmBackup* w = open();
    chooseFile(w, set + "/Quillet.db");
    DialogSeam::clear();
    restoreRefused(w);
    // Refused before any question, with nothing closed.
    const auto shown = DialogSeam::taken();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, w->lblAdminOnly->text());
    EXPECT_TRUE(shown[0].text.contains("Only an Admin may restore")) << shown[0].text.toStdString();
    EXPECT_TRUE(connectionsOpen());
    EXPECT_EQ(Db::Snapshot::open(Db::main(), "SELECT partyname FROM tblPartyName").text(0), "Live");
    // A lowercase "admin" is refused the same way, because mayRestore() wants the exact text.
    gUserType = "admin";
    DialogSeam::clear();
    restoreRefused(w);
    EXPECT_EQ(messages(), QStringList{w->lblAdminOnly->text()});
    // The real box shows its title whole.
    const TestSupport::RealBox box = TestSupport::realMessageBox([&] { restoreRefused(w); });
    ASSERT_TRUE(box.shown);
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    EXPECT_GE(box.size.width(), QFontMetrics(bold).horizontalAdvance(box.title) + 100);

    // Back to the User role: Backup is still allowed, and its set holds the live payee.
    gUserType = "User";
    const QString out = setDir("out");
    chooseFolder(w, out);
    DialogSeam::clear();
    backup(w);
    EXPECT_EQ(messages(), QStringList({text(w->lbl3), text(w->lbl6)}));
    EXPECT_EQ(payees(out + "/Quillet.db"), QStringList{"Live"});
}

TEST(BackupServer, BothCommandsRefuseOnADatabaseServer)
{
    // This test needs a PostgreSQL host. Without one it is skipped.
    if (TestSupport::pgHost().isEmpty())
        GTEST_SKIP() << "no PostgreSQL server for this run";
    TestSupport::TempHome home;
    ASSERT_TRUE(TestSupport::openMain(TestSupport::Engine::PostgreSQL));
    gLangs = {{"English", "English_lng.ini"}};
    gLangIndex = 0;
    gUserType = "Admin";
    QTemporaryDir sets;
    // The sets folder gets a picture file, so that the chosen Quillet.db has a partner. Afterwards
    // it must hold only that file: no backup was written.
    QFile::copy(home.data() + "/imData.db", sets.path() + "/imData.db");
    frmBackup* w = Forms::get<frmBackup>();
    w->show();
    DialogSeam::queueText(sets.path());
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    DialogSeam::queueText(sets.path() + "/Quillet.db");
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    DialogSeam::clear();
    // Nothing is queued. Both commands must show lblServer at once, without a question or a
    // confirmation.
    QTest::mouseClick(w->Command4, Qt::LeftButton);
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    // No question, no confirmation: the message, twice.
    const auto shown = DialogSeam::taken();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, w->lblServer->text());
    EXPECT_EQ(shown[1].text, w->lblServer->text());
    EXPECT_TRUE(shown[0].text.contains("server"));
    EXPECT_TRUE(Db::main().isOpen() && Db::images().isOpen());
    EXPECT_EQ(QDir(sets.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"imData.db"});
    // This test has no fixture, so it unloads the window and clears the role itself.
    Forms::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    gUserType.clear();
}

}  // namespace

namespace {

// Runs statements on a set file of the test's own (never a live file).
void alterSet(const QString& file, const QStringList& statements)
{
    {
        // A connection of its own, named "craft". It is closed and removed before returning, so
        // the next call can add it again.
        QSqlDatabase o = QSqlDatabase::addDatabase("QSQLITE", "craft");
        o.setDatabaseName(file);
        ASSERT_TRUE(o.open());
        for (const QString& sql : statements) {
            QSqlQuery q(o);
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        }
        o.close();
    }
    QSqlDatabase::removeDatabase("craft");
}

// The statements that rebuild table with the columns given (its rows kept).
QStringList rebuilt(const QString& table, const QString& columns)
{
    // CREATE TABLE AS keeps the chosen columns and their rows but drops the table's key and
    // constraints. Rebuilding with "username1 AS x" leaves tblLogin with a single column, x.
    return {QString("CREATE TABLE keep AS SELECT %1 FROM %2").arg(columns, table), QString("DROP TABLE %1").arg(table),
            QString("CREATE TABLE %1 AS SELECT * FROM keep").arg(table), "DROP TABLE keep"};
}

}  // namespace

TEST_F(BackupWindow, ASetHoldingWhatTheSchemaDoesNotMakeIsRefused)
{
    const QString good = makeSet("good", "From The Set");
    addPayee("Live");
    // Each case alters a fresh copy of the good set's main file. The refusal is lblForeign,
    // carrying the set's path and the text that names what the file holds.
    const struct {
        const char* name;
        QStringList statements;
        const char* held;  // what the message names
    } cases[] = {
        {"columns", rebuilt("tblLogin", "username1 AS x"), "the columns of table tblLogin"},
        {"types", {"ALTER TABLE tblChequeDet RENAME TO old", Schema::createStatement(*Schema::findTable("tblChequeDet"), Schema::Engine::SQLite).replace("amt REAL", "amt TEXT"), "DROP TABLE old"}, "the columns of table tblChequeDet"},
        {"trigger",
         {"CREATE TRIGGER t AFTER INSERT ON tblChequeDet BEGIN UPDATE tblLogin SET password1 = 'x'; END"},
         "trigger t"},
        {"view", {"CREATE VIEW v AS SELECT * FROM tblLogin"}, "view v"},
        {"index", {"CREATE INDEX ix_extra ON tblLogin (username1)"}, "index ix_extra"},
        {"changed index",
         {"DROP INDEX ix_chequedet_cno", "CREATE INDEX ix_chequedet_cno ON tblChequeDet (cno)"},
         "index ix_chequedet_cno"},
        {"table", {"CREATE TABLE notes (x)"}, "table notes"},
        // The key's words as a quoted type: no key, every new row's key NULL.
        {"quoted key",
         {"ALTER TABLE tblChequeDet RENAME TO old",
          Schema::createStatement(*Schema::findTable("tblChequeDet"), Schema::Engine::SQLite)
              .replace("CAutokey INTEGER PRIMARY KEY AUTOINCREMENT", "CAutokey \"INTEGER PRIMARY KEY AUTOINCREMENT\""),
          "DROP TABLE old"},
         "the columns of table tblChequeDet"},
        {"planner table of another shape",
         {"PRAGMA writable_schema = ON", "CREATE TABLE sqlite_stat1(tbl,idx,stat,extra)"},
         "table sqlite_stat1"},
        {"planner table of no such name",
         {"PRAGMA writable_schema = ON", "CREATE TABLE sqlite_stat9(tbl,idx,stat)"},
         "table sqlite_stat9"},
        {"sequence at its top",
         {"INSERT INTO sqlite_sequence (name, seq) VALUES ('tblChequeDet', 2147483647)"},
         "the key sequence 2147483647 for table tblChequeDet, beyond the keys a record can have"},
        {"sequence below the keys",
         {"INSERT INTO tblPartyName (partyAutokey, compAutokey, partyname) VALUES (10, 1, 'x')",
          "UPDATE sqlite_sequence SET seq = 5 WHERE name = 'tblPartyName'"},
         "the key sequence 5 for table tblPartyName, below its largest key 10"},
        {"key at its top",
         {"INSERT INTO tblPartyName (partyAutokey, compAutokey, partyname) VALUES (2147483647, 1, 'x')"},
         "a key of 2147483647 in table tblPartyName, which leaves no room for another record"},
        {"sequence of another table",
         {"INSERT INTO sqlite_sequence (name, seq) VALUES ('tblLogins', 1)"},
         "a key sequence for tblLogins, which is no table of its own with a key"},
        {"second sequence",
         {"INSERT INTO sqlite_sequence (name, seq) SELECT name, seq + 1 FROM sqlite_sequence WHERE name = 'tblPartyName'"},
         "a second key sequence for table tblPartyName"},
    };
    // The live bytes are taken with the connections closed. Every case must leave them unchanged,
    // both with the window open and after it has closed.
    BackupRules::closeConnections();
    const QByteArray liveMainBytes = bytes(liveMain()), liveImageBytes = bytes(liveImages());
    MainMod::connectDb();
    MainMod::openImgDb();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString set = setDir(c.name);
        // Both files of the good pair are copied, and only the main file is altered, so the main
        // file alone decides the refusal.
        ASSERT_TRUE(QFile::copy(good + "/Quillet.db", set + "/Quillet.db"));
        ASSERT_TRUE(QFile::copy(good + "/imData.db", set + "/imData.db"));
        alterSet(set + "/Quillet.db", c.statements);
        frmBackup* w = open();
        const auto shown = restoreFrom(w, set + "/Quillet.db");
        // Two dialogs: the confirmation, then the refusal.
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown[1].text, text(w->lblForeign).arg(set + "/Quillet.db", c.held) + " " + text(w->lblChooseSet));
        EXPECT_EQ(bytes(liveMain()), liveMainBytes);
        EXPECT_EQ(bytes(liveImages()), liveImageBytes);
        ASSERT_TRUE(closeBy(w, 0));
        // Closing the window reopened the connections. They are closed again, so that the live
        // bytes can be compared, and then reopened for the next case.
        BackupRules::closeConnections();
        EXPECT_EQ(bytes(liveMain()), liveMainBytes);
        MainMod::connectDb();
        MainMod::openImgDb();
    }
    EXPECT_EQ(payees(liveMain()), QStringList{"Live"});
}

TEST_F(BackupWindow, ASetOfAnOlderLayoutIsRestoredAndUpdated)
{
    // An old cheque with a zero amtRec. After the updates run, its status is expected to read
    // "Printed".
    ASSERT_GT(Db::insert(Db::main(), "tblChequeDet",
                         {{"AccAutokey", 1}, {"compAutokey", 1}, {"party", "Old Cheque"}, {"amt", 25.0}, {"amtRec", 0.0}}),
              0);
    const QString set = makeSet("older", "From The Set");
    // The layout before the start-up updates: no status, sec, towords; no
    // currency or Arabic unit columns; no bill-line tables.
    const Schema::Table* reg = Schema::findTable("tblChequeDet");
    const Schema::Table* settings = Schema::findTable("tblBankSettings");
    // The catalogue's table with its last columns dropped. With 3 for the register and 5 for the
    // settings, this gives the older layout that the source comment lists.
    auto older = [](const Schema::Table* t, int drop) {
        Schema::Table o = *t;
        o.columns.resize(o.columns.size() - drop);
        return o;
    };
    const Schema::Table oldReg = older(reg, 3), oldSettings = older(settings, 5);
    // Each table is renamed, created again in the older layout, and filled from the old one by
    // that layout's column list. The three register indexes are dropped and the two bill-line
    // tables removed.
    alterSet(set + "/Quillet.db",
             {"DROP INDEX ix_chequedet_odate", "DROP INDEX ix_chequedet_cdate", "DROP INDEX ix_chequedet_cno",
              "ALTER TABLE tblChequeDet RENAME TO r", Schema::createStatement(oldReg, Schema::Engine::SQLite),
              QString("INSERT INTO tblChequeDet SELECT %1 FROM r").arg(oldReg.columnNames().join(", ")), "DROP TABLE r",
              "ALTER TABLE tblBankSettings RENAME TO s", Schema::createStatement(oldSettings, Schema::Engine::SQLite),
              QString("INSERT INTO tblBankSettings SELECT %1 FROM s").arg(oldSettings.columnNames().join(", ")),
              "DROP TABLE s", "DROP TABLE tblPVDet", "DROP TABLE tblRVDet"});
    // The older layout passes the check, because it is a layout the start-up updates begin from.
    EXPECT_FALSE(BackupRules::checkFile(set + "/Quillet.db", BackupRules::mainTables()));
    // One update already run on it: the status column added at the end.
    const QString partly = setDir("partly");
    ASSERT_TRUE(QFile::copy(set + "/Quillet.db", partly + "/Quillet.db"));
    // The layout after one update, with status added at the end, passes as well.
    alterSet(partly + "/Quillet.db", {"ALTER TABLE tblChequeDet ADD COLUMN status VARCHAR(50)"});
    EXPECT_FALSE(BackupRules::checkFile(partly + "/Quillet.db", BackupRules::mainTables()));
    // Out of order it is no layout the updates make.
    alterSet(partly + "/Quillet.db", {"ALTER TABLE tblChequeDet ADD COLUMN towords VARCHAR(250)"});
    EXPECT_EQ(BackupRules::checkFile(partly + "/Quillet.db", BackupRules::mainTables()).kind,
              BackupRules::Problem::Kind::Foreign);

    frmBackup* w = open();
    const auto shown = restoreFrom(w, set + "/Quillet.db");
    // The restored records are opened at once, the window still open, and
    // the updates run on them as at start-up; closing runs none again.
    ASSERT_FALSE(messages().isEmpty());
    // The done message comes first, then the update's own message. The connections are already
    // open with the window still showing.
    EXPECT_EQ(messages().first(), text(w->lbl2));
    EXPECT_TRUE(messages().contains("Database Updated"));
    EXPECT_TRUE(connectionsOpen());
    DialogSeam::clear();
    ASSERT_TRUE(closeBy(w, 0));
    ASSERT_TRUE(connectionsOpen());
    // Closing the window shows no message, so the updates do not run again.
    EXPECT_EQ(messages(), QStringList());
    // Every column back, the status filled.
    EXPECT_EQ(Db::Snapshot::open(Db::main(), "SELECT party, status, sec FROM tblChequeDet WHERE party = ?",
                                 {"Old Cheque"})
                  .text(1),
              "Printed");
    EXPECT_TRUE(Db::Snapshot::open(Db::main(), "SELECT symbol, ar1, ar2 FROM tblBankSettings").ok());
    EXPECT_TRUE(Db::Snapshot::open(Db::main(), "SELECT * FROM tblPVDet").ok());
    EXPECT_EQ(Db::Snapshot::open(Db::main(), "SELECT partyname FROM tblPartyName").text(0), "From The Set");
}

TEST_F(BackupWindow, ASetReplacedWhileItIsCheckedDoesNotGetIn)
{
    addPicture(8, "good picture");
    const QString good = makeSet("good", "Good");
    // Another set, with a trigger and other rows, that the link is turned to
    // while the check runs.
    const QString evil = setDir("evil");
    ASSERT_TRUE(QFile::copy(good + "/Quillet.db", evil + "/Quillet.db"));
    ASSERT_TRUE(QFile::copy(good + "/imData.db", evil + "/imData.db"));
    alterSet(evil + "/Quillet.db",
             {"UPDATE tblPartyName SET partyname = 'Evil'",
              "CREATE TRIGGER t AFTER INSERT ON tblChequeDet BEGIN UPDATE tblLogin SET password1 = 'x'; END"});
    alterSet(evil + "/imData.db", {"UPDATE tblimg SET img = 'evil picture'"});
    // A link named "current" points at the good folder. The path the user chooses goes through it.
    const QString link = QDir(sets.path()).filePath("current");
    ASSERT_TRUE(QFile::link(good, link));
    int checks = 0;
    // The seam runs once for each file checked. At the first check it points the link at the other
    // folder, so the path read afterwards would give different files.
    BackupRules::setCheckSeam([&](const QString&) {
        if (checks++ == 0) {
            QFile::remove(link);
            QFile::link(evil, link);
        }
    });
    frmBackup* w = open();
    restoreFrom(w, link + "/Quillet.db");
    // Both files are checked, yet the restored rows, triggers and picture all come from the good
    // set. The restore uses what it checked, not what the path leads to later.
    EXPECT_EQ(checks, 2) << "both files are checked";
    EXPECT_EQ(messages(), QStringList{text(w->lbl2)});
    ASSERT_TRUE(closeBy(w, 0));
    ASSERT_TRUE(connectionsOpen());
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT count(*) FROM sqlite_master WHERE type = 'trigger'").toInt(), 0);
    EXPECT_EQ(Db::Snapshot::open(Db::main(), "SELECT partyname FROM tblPartyName").text(0), "Good");
    EXPECT_EQ(Db::scalar(Db::images(), "SELECT img FROM tblimg WHERE bankautokey = 8").toByteArray(), "good picture");
}

TEST_F(BackupWindow, APairThatCannotSwitchIsRefusedBeforeAnythingChanges)
{
    const QString set = makeSet("set", "From The Set");
    addPayee("Live");
    // A picture file of another page size: the live picture database, in
    // WAL mode, cannot take it.
    alterSet(set + "/imData.db", {"PRAGMA page_size = 8192", "VACUUM"});
    ASSERT_EQ(column(set + "/imData.db", "PRAGMA page_size"), QStringList{"8192"});
    BackupRules::closeConnections();
    const QByteArray liveMainBytes = bytes(liveMain()), liveImageBytes = bytes(liveImages());
    // The live picture file's page size, read with the connections closed. It becomes part of the
    // expected message.
    const QString livePages = column(liveImages(), "PRAGMA page_size").value(0);
    ASSERT_NE(livePages, "8192");
    MainMod::connectDb();
    MainMod::openImgDb();

    frmBackup* w = open();
    const auto shown = restoreFrom(w, set + "/Quillet.db");
    ASSERT_EQ(shown.size(), 2);
    // lblUnfit names the picture file and gives the reason, with both page sizes.
    EXPECT_EQ(shown[1].text,
              text(w->lblUnfit)
                      .arg(set + "/imData.db",
                           QString("its pages are 8192 bytes, those of the database in use %1").arg(livePages)) +
                  " " + text(w->lblChooseSet));
    ASSERT_TRUE(closeBy(w, 0));
    BackupRules::closeConnections();
    EXPECT_EQ(bytes(liveMain()), liveMainBytes);
    EXPECT_EQ(bytes(liveImages()), liveImageBytes);
    // The refusal comes before any journal or copy is made, so nothing remains for recoverLive()
    // to finish.
    EXPECT_EQ(entries(dataDir()).filter(QRegularExpression("^\\.")), QStringList()) << "no journal, no copy";
    EXPECT_FALSE(BackupRules::recoverLive()) << "nothing for the next start";

    // A journal of an older program naming such a copy is given up once,
    // not retried at every start.
    ASSERT_TRUE(QFile::copy(set + "/imData.db", dataDir() + "/.imData.db.restore-old"));
    writeFile(dataDir() + "/.quillet-restore.journal", ".imData.db.restore-old\timData.db\n");
    // The first recoverLive() reports Unfit and removes the journal and the copy. The second finds
    // nothing, and the live picture bytes are unchanged.
    EXPECT_EQ(BackupRules::recoverLive().kind, BackupRules::Problem::Kind::Unfit);
    EXPECT_EQ(entries(dataDir()).filter(QRegularExpression("^\\.")), QStringList());
    EXPECT_FALSE(BackupRules::recoverLive());
    EXPECT_EQ(bytes(liveImages()), liveImageBytes);
}

TEST_F(BackupWindow, PlannerTablesOfASetAreNotRestored)
{
    const QString set = makeSet("set", "From The Set");
    // SQLite's own statistics, with rows that would steer the register's queries.
    alterSet(set + "/Quillet.db",
             {"ANALYZE", "DELETE FROM sqlite_stat1",
              "INSERT INTO sqlite_stat1 VALUES ('tblChequeDet', 'ix_chequedet_cno', '1000000000 1 1')"});
    alterSet(set + "/imData.db", {"ANALYZE"});
    // Planner tables do not make the set fail the check. The restore goes ahead.
    ASSERT_FALSE(BackupRules::checkFile(set + "/Quillet.db", BackupRules::mainTables()));
    frmBackup* w = open();
    restoreFrom(w, set + "/Quillet.db");
    EXPECT_EQ(messages(), QStringList{text(w->lbl2)});
    ASSERT_TRUE(closeBy(w, 0));
    ASSERT_TRUE(connectionsOpen());
    EXPECT_EQ(Db::Snapshot::open(Db::main(), "SELECT partyname FROM tblPartyName").text(0), "From The Set");
    BackupRules::closeConnections();
    // Neither live file holds a sqlite_stat table after the restore, and both are still sound.
    for (const QString& live : {liveMain(), liveImages()}) {
        EXPECT_EQ(column(live, "SELECT name FROM sqlite_master WHERE name LIKE 'sqlite_stat%'"), QStringList()) << live.toStdString();
        EXPECT_EQ(integrity(live), "ok");
    }
}
