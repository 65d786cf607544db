// The picker and the library's upkeep driven as a user drives them: lists
// chosen with the keyboard, buttons clicked, dialogs answered through the
// seam, and what lands in the database.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "TemplateFixture.h"
#include "kit/FaceLink.h"
#include "kit/Forms.h"
#include "app/Openers.h"
#include "data/Globals.h"
#include "templates/frmAutoFormat.h"
#include "templates/frmPSeries.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"
#include "upgrade/frmUpgrade.h"
#include "workspace/ChequeLayout.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString kSelect = QStringLiteral("Select Bank name and a cheque matching format");
const QString kDone = QStringLiteral("Updated Successfully");

class TemplateWindows : public TemplateFixture {
protected:
    void SetUp() override
    {
        TemplateFixture::SetUp();
        // A skipped or already failed base setup leaves nothing to build on, so the globals and
        // hooks below are set only when it succeeded.
        if (IsSkipped() || HasFatalFailure())
            return;
        gLangs = {{"English", "English_lng.ini"}};
        gLangIndex = 0;
        gDateFmt = "dd-MM-yyyy";
        Openers::registerAll();
        // The cheque window's account menu, as its rebuild lists it.
        FaceLink::install({.refreshAccountMenu = [this] {
            menus.append(ChequeLayout::listedAccounts(Db::main(), gCompKey));
        }});
        // Starts the seam empty, so that `messages()` and `taken()` show only the dialogs a test
        // itself causes.
        DialogSeam::clear();
    }
    void TearDown() override
    {
        // Windows are unloaded and their deferred deletions delivered while the face hook is still
        // installed, so a refresh that a closing window triggers still reaches a live hook.
        Forms::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FaceLink::uninstall();
        Openers::clear();
        gDbDir.clear();
        UpgradeFixture::TearDown();
    }

    frmPSeries* picker()
    {
        // EXPECT rather than ASSERT because gtest's fatal asserts need a void function; a failed
        // open returns null here and callers must ASSERT on the pointer.
        EXPECT_TRUE(Openers::open("frmPSeries"));
        return Forms::existing<frmPSeries>();
    }

    // Chooses the entry with the arrow keys, as a user does in a closed list.
    static void pick(QComboBox* c, const QString& text)
    {
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setFocus();
        // Home lands on item 0 of a list with a current item; a list still at -1 needs one Down to
        // reach 0. Then each Down moves one step: for an item at index 2, Home gives 0 and two
        // Downs give 2.
        QTest::keyClick(c, Qt::Key_Home);
        if (c->currentIndex() < 0)
            QTest::keyClick(c, Qt::Key_Down);
        while (c->currentIndex() < i)
            QTest::keyClick(c, Qt::Key_Down);
        // Confirms that the keys, not a direct setter, moved the choice to the wanted entry.
        ASSERT_EQ(c->currentText(), text);
    }

    static QStringList items(const QComboBox* c)
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }

    static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // A picture file of the data folder's sample pictures.
    static void writePicture(const QString& dir, const QString& name)
    {
        ASSERT_TRUE(QDir().mkpath(dir + "data/Files/ChequeImage"));
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(dir + "data/Files/ChequeImage/" + name + ".jpg", "JPG"));
    }

    // One recorded account list per rebuild of the account menu, in call order; cleared by tests
    // that count rebuilds.
    QList<QStringList> menus;
};
QUILLET_ENGINES(TemplateWindows);

}  // namespace

TEST_P(TemplateWindows, PickerListsEachSeriesOwnTemplatesAndAnotherSeriesEmptiesTheChoice)
{
    const int a = addSeries("Series A", "Dot matrix printers"), b = addSeries("Series B", "Laser");
    addTemplate(a, "ABC BANK", 1);
    addTemplate(b, "XYZ BANK", 2);
    addTemplate(a, "DEF BANK", 3);
    frmPSeries* w = picker();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Cheque Auto Format ");
    EXPECT_EQ(items(w->lstP), QStringList({"Series A", "Series B"}));
    // Both fixture accounts are listed whatever their state; `acc1` and `acc2` are the keys the
    // fixture gives SBI-100 and HDFC-200.
    EXPECT_EQ(items(w->cmbBank), QStringList({"SBI-100", "HDFC-200"}));  // inactive accounts too
    EXPECT_EQ(w->cmbChk->count(), 0);
    EXPECT_EQ(w->lstP->currentIndex(), -1);

    pick(w->lstP, "Series A");
    EXPECT_EQ(items(w->cmbChk), QStringList({"ABC BANK", "DEF BANK"}));
    EXPECT_EQ(w->lblDesc->text(), "Dot matrix printers");
    pick(w->cmbChk, "DEF BANK");
    pick(w->cmbBank, "SBI-100");
    EXPECT_EQ(w->bankAuto, acc1);

    // Changing series refills the template list and leaves no template chosen, so the Continue
    // below finds a choice missing, shows the select message and writes no design for `acc1`.
    pick(w->lstP, "Series B");
    EXPECT_EQ(items(w->cmbChk), QStringList({"XYZ BANK"}));
    EXPECT_EQ(w->cmbChk->currentIndex(), -1);
    EXPECT_EQ(w->lblDesc->text(), "Laser");
    click(w->Command1);
    EXPECT_EQ(DialogSeam::messages(), QStringList({kSelect}));
    EXPECT_EQ(design(acc1).count(), 0);
}

TEST_P(TemplateWindows, ContinueGivesTheAccountTheTemplateAndAsksForBothChoices)
{
    const int s = addSeries("S");
    addTemplate(s, "ABC BANK", 1);
    addTemplate(s, "XYZ BANK", 2);
    frmPSeries* w = picker();
    ASSERT_TRUE(w);
    // Neither, then only the account.
    click(w->Command1);
    pick(w->cmbBank, "HDFC-200");
    click(w->Command1);
    EXPECT_EQ(DialogSeam::messages(), QStringList({kSelect, kSelect}));

    pick(w->lstP, "S");
    pick(w->cmbChk, "ABC BANK");
    DialogSeam::clear();
    click(w->Command1);
    EXPECT_EQ(DialogSeam::messages(), QStringList({kDone}));
    expectHolds(acc2, 1);  // an inactive account receives a design
    // The design's first column is kept so that the second assignment can be shown to replace the
    // account's design in place under the same key rather than add a row.
    const QVariant key = design(acc2).value(0);
    pick(w->cmbChk, "XYZ BANK");
    click(w->Command1);
    expectHolds(acc2, 2);
    EXPECT_EQ(design(acc2).value(0), key);

    // A template gone from the library meanwhile: refused, nothing written.
    ASSERT_TRUE(Db::exec(Db::main(), "DELETE FROM tblPBankDet WHERE bankname = 'ABC BANK'"));
    pick(w->cmbChk, "ABC BANK");
    DialogSeam::clear();
    click(w->Command1);
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_NE(DialogSeam::messages().first(), kDone);
    expectHolds(acc2, 2);
}

TEST_P(TemplateWindows, CloseAndEscRebuildTheAccountMenuButTheCloseBoxDoesNot)
{
    const int s = addSeries("S");
    addTemplate(s, "ABC BANK", 1);
    struct Case {
        const char* how;
        std::function<void(frmPSeries*)> close;
        bool rebuilds;
    };
    const Case cases[] = {
        {"Close", [](frmPSeries* w) { click(w->Command2); }, true},
        {"Esc", [](frmPSeries* w) { QTest::keyClick(w->lstP, Qt::Key_Escape); }, true},
        {"close box", [](frmPSeries* w) { w->close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        menus.clear();
        frmPSeries* w = picker();
        ASSERT_TRUE(w);
        // Each way of closing acts on a window that is already on screen, so that keys and the
        // close box reach a shown window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        pick(w->lstP, "S");
        pick(w->cmbChk, "ABC BANK");
        // Assigning the template to both accounts gives the rebuild something to list; the
        // expected single list holds only SBI-100, so the inactive HDFC-200 is left out of the
        // menu.
        for (const char* acc : {"SBI-100", "HDFC-200"}) {
            pick(w->cmbBank, acc);
            click(w->Command1);
        }
        c.close(w);
        // Delivers the deferred deletion so that `Forms::existing` no longer finds the closed
        // window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(Forms::existing<frmPSeries>());
        if (c.rebuilds)
            EXPECT_EQ(menus, QList<QStringList>({{"SBI-100"}}));
        else
            EXPECT_TRUE(menus.isEmpty());
    }
}

TEST_P(TemplateWindows, PictureComesFromTheDataFolderAndNothingElseShows)
{
    QTemporaryDir data;
    const QString dir = data.path() + "/";
    // Pictures are looked up under the data folder as `data/Files/ChequeImage/<template
    // name>.jpg`.
    gDbDir = dir;
    const int s = addSeries("S");
    for (const char* name : {"ABC BANK", "NO PICTURE", "../SECRET", "TEXT", "BIG"})
        addTemplate(s, name, 1);
    writePicture(dir, "ABC BANK");
    // With the copy below, a file now waits at `data/Files/SECRET.jpg`, which is exactly where
    // `ChequeImage/../SECRET.jpg` would lead; the picker must still show nothing for that name.
    writePicture(dir + "data/Files/", "SECRET");  // data/Files/data/Files/ChequeImage/SECRET.jpg
    ASSERT_TRUE(QFile::copy(dir + "data/Files/ChequeImage/ABC BANK.jpg", dir + "data/Files/SECRET.jpg"));
    {
        QFile f(dir + "data/Files/ChequeImage/TEXT.jpg");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        // A picture followed by more than the size limit (sparse).
        QFile big(dir + "data/Files/ChequeImage/BIG.jpg");
        QFile small(dir + "data/Files/ChequeImage/ABC BANK.jpg");
        ASSERT_TRUE(big.open(QIODevice::WriteOnly) && small.open(QIODevice::ReadOnly));
        big.write(small.readAll());
        // Resizing past the image's own bytes leaves a valid picture at the start of a file larger
        // than the picker accepts, so only the size check can refuse it.
        ASSERT_TRUE(big.resize(65 * 1024 * 1024));
    }
    frmPSeries* w = picker();
    ASSERT_TRUE(w);
    pick(w->lstP, "S");
    const auto shows = [w] { return !w->imgChk->pixmap().isNull(); };
    pick(w->cmbChk, "ABC BANK");
    EXPECT_TRUE(shows());
    // Each case first shows ABC BANK, so that a blank picture afterwards proves the earlier
    // picture was cleared rather than never set.
    for (const char* name : {"NO PICTURE", "../SECRET", "TEXT", "BIG"}) {
        pick(w->cmbChk, "ABC BANK");
        ASSERT_TRUE(shows());
        pick(w->cmbChk, name);
        EXPECT_FALSE(shows()) << name;
    }
    // Missing, unreadable, oversized or climbing pictures stay silent: no dialog is raised for any
    // of them.
    EXPECT_TRUE(DialogSeam::messages().isEmpty());

    // An empty data folder: the path is relative to the current folder.
    QTemporaryDir cwd;
    const QString before = QDir::currentPath();
    writePicture(cwd.path() + "/", "ABC BANK");
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    gDbDir.clear();
    // Choosing another template first makes the return to ABC BANK a fresh choice, so the picture
    // is looked up again with the empty data folder.
    pick(w->cmbChk, "TEXT");
    pick(w->cmbChk, "ABC BANK");
    EXPECT_TRUE(shows());
    // Restores the working folder so later tests resolve relative paths as before.
    QDir::setCurrent(before);
}

// ---- The upkeep

namespace {

class Upkeep : public TemplateWindows {
protected:
    frmUpgrade* upgrade(const QString& path)
    {
        EXPECT_TRUE(Openers::open("frmUpgrade"));
        frmUpgrade* up = Forms::existing<frmUpgrade>();
        // A non-empty path is queued as the answer to Command1's file prompt; an empty path leaves
        // the window with no database picked.
        if (!path.isEmpty()) {
            DialogSeam::queueText(path);
            click(up->Command1);
        }
        // Clears what picking the file left in the seam, so that callers see only the hot spot's
        // dialogs.
        DialogSeam::clear();
        return up;
    }
    // A click on the hot spot, the code answered (or Cancel when code is null).
    static void hotSpot(frmUpgrade* up, const QString& code)
    {
        DialogSeam::clear();
        // A null code answers the prompt with Cancel; an empty but non-null code would be typed as
        // an empty answer.
        if (code.isNull())
            DialogSeam::queueCancel();
        else
            DialogSeam::queueText(code);
        QTest::mouseClick(up->Label3, Qt::LeftButton);
    }
    QString standardOld()
    {
        // An old database whose details and settings tables both name two banks, which the copy
        // window then lists as older designs.
        return oldDb(detailsTable(36, {"Old Bank", "Other"}) + settingsTable(7, {"Old Bank", "Other"}));
    }
};
QUILLET_ENGINES(Upkeep);

}  // namespace

TEST_P(Upkeep, TheHotSpotAsksForTheCodeOnceAFileIsPicked)
{
    addSeries("S");
    frmUpgrade* up = upgrade(QString());
    ASSERT_TRUE(up);
    QTest::mouseClick(up->Label3, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList({"First select the database "}));
    // The one dialog taken is the message itself; no code was asked for before a file was picked.
    EXPECT_EQ(DialogSeam::taken().size(), 1);  // nothing asked
    EXPECT_FALSE(Forms::existing<frmAutoFormat>());

    up = upgrade(standardOld());
    // Near misses differ only in case or spaces; `QString()` is null and so goes through `hotSpot`
    // as Cancel. Each must leave the copy window closed.
    for (const QString& wrong : {QString("Gorvenik"), QString("gorvenik "), QString(" gorvenik"), QString()}) {
        hotSpot(up, wrong);
        ASSERT_EQ(DialogSeam::taken().size(), 1);
        EXPECT_EQ(DialogSeam::taken().first().kind, "password");  // masked
        EXPECT_EQ(DialogSeam::taken().first().text, "Enter the Password ");
        EXPECT_FALSE(Forms::existing<frmAutoFormat>()) << wrong.toStdString();
    }
    hotSpot(up, "gorvenik");
    frmAutoFormat* w = Forms::existing<frmAutoFormat>();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Copy to Server");
    EXPECT_EQ(items(w->cmbBank), QStringList({"Old Bank", "Other"}));
    EXPECT_EQ(items(w->lstP), QStringList({"S"}));
    EXPECT_EQ(w->cmbBank->currentText(), "");
    EXPECT_EQ(w->cmbPBank->currentText(), "");

    // Again: the same window brought forward, its lists not filled again.
    addSeries("T");
    hotSpot(up, "gorvenik");
    EXPECT_EQ(Forms::existing<frmAutoFormat>(), w);
    EXPECT_EQ(items(w->lstP), QStringList({"S"}));

    // The code is a setting.
    click(w->Command2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    modReg::saveSetting("Quillet", "Security", "templateCode", "other code");
    hotSpot(up, "gorvenik");
    EXPECT_FALSE(Forms::existing<frmAutoFormat>());
    hotSpot(up, "other code");
    EXPECT_TRUE(Forms::existing<frmAutoFormat>());
}

TEST_P(Upkeep, SaveAddsThenOverwritesAndSaysWhenNoSeriesIsChosen)
{
    const int s = addSeries("S");
    frmUpgrade* up = upgrade(standardOld());
    hotSpot(up, "gorvenik");
    frmAutoFormat* w = Forms::existing<frmAutoFormat>();
    ASSERT_TRUE(w);
    DialogSeam::clear();
    // With no series chosen, both this click and the next, after an older design name is typed,
    // give the series message and store nothing.
    click(w->Command1);  // nothing chosen
    QTest::keyClicks(w->cmbBank, "Old Bank");
    click(w->Command1);  // no series, no name
    // Without a printer series Save says so, and stores nothing.
    EXPECT_EQ(DialogSeam::messages(), QStringList({"Select a printer series first.", "Select a printer series first."}));
    DialogSeam::clear();
    pick(w->lstP, "S");
    // A series but no new name: Save stays silent and adds no row.
    click(w->Command1);  // no name
    EXPECT_TRUE(DialogSeam::taken().isEmpty());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM tblPBankDet").value(0).toInt(), 0);

    QTest::keyClicks(w->cmbPBank, "Abc Bank");
    // The first Save adds the template and the second replaces it, each with its own message;
    // afterwards one template row and one settings row exist.
    click(w->Command1);
    click(w->Command1);
    EXPECT_EQ(DialogSeam::messages(), QStringList({"Design Copied Successfully ", "Design Updated Successfully "}));
    // The row is found under the upper-cased name, while column 42 keeps the text as it was typed;
    // column 1 holds the chosen series.
    const auto t = templ("ABC BANK");
    ASSERT_EQ(t.count(), 1);
    EXPECT_EQ(t.value(1).toInt(), s);
    EXPECT_EQ(t.value(38).toInt(), 200);
    EXPECT_EQ(t.value(42).toString(), "Abc Bank");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM tblPBankSettings").value(0).toInt(), 1);

    // An older design that is not there.
    DialogSeam::clear();
    // A name absent from the old database is refused with the not-exist message.
    w->cmbBank->setEditText("Gone");
    click(w->Command1);
    EXPECT_EQ(DialogSeam::messages(),
              QStringList({"Cannot Copy the design \r\nThe selected Bank Design not Exist."}));
}

TEST_P(Upkeep, AFailedConnectStillOpensTheWindowWithoutOlderDesigns)
{
    addSeries("S");
    QTemporaryDir bad;
    const QString path = bad.filePath("text.mdb");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    // A file that is not a database makes the connect fail; the code is still accepted and the
    // window opens with one error message and an empty list of older designs.
    frmUpgrade* up = upgrade(path);
    hotSpot(up, "gorvenik");
    frmAutoFormat* w = Forms::existing<frmAutoFormat>();
    ASSERT_TRUE(w);
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages()[0].startsWith("Database Error \nPlease check the database path\n"));
    EXPECT_EQ(w->cmbBank->count(), 0);
    EXPECT_EQ(items(w->lstP), QStringList({"S"}));
    DialogSeam::clear();
    QTest::keyClicks(w->cmbBank, "Old Bank");
    pick(w->lstP, "S");
    QTest::keyClicks(w->cmbPBank, "NEW");
    // Without a connection, any typed older name is refused and nothing reaches the library.
    click(w->Command1);
    EXPECT_EQ(DialogSeam::messages(),
              QStringList({"Cannot Copy the design \r\nThe selected Bank Design not Exist."}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM tblPBankDet").value(0).toInt(), 0);
}
