/*
 * Drives the icon bar window with each icon's opener replaced by a recorder. It checks the bar's
 * layout in twips in the vertical and horizontal settings, which window each icon opens and when
 * it refuses, the browser pane fed by search.dat and the google setting, the hover pictures, the
 * about box and the exit question. IconBarTest gives each test its own home folder and SQLite
 * database and counts program ends and cheque-window unloads instead of performing them.
 * IconBarClose repeats the exit checks for each engine listed by QUILLET_ENGINES, and IconBarFace
 * runs the bar over the real cheque window with one designed and one fresh account.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "../workspace/FaceFixture.h"
#include "DisplayInput.h"
#include "TestSupport.h"
#include "kit/Forms.h"
#include "app/IconBar.h"
#include "app/Openers.h"
#include "app/frmMdi.h"
#include "app/frmReg.h"
#include "masters/frmAccList.h"
#include "workspace/frmMain.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "ui/Dialogs.h"
#include "runtime/Twips.h"
#include "ui/WindowPlace.h"
#include "runtime/modReg.h"

using TestSupport::TempHome;

namespace {

// Converts the screen size at 15 twips per pixel: a 1920×1080 screen gives 28800×16200 twips.
QSizeF screenTwips()
{
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    return QSizeF(g.width() * 15.0, g.height() * 15.0);
}

// Turns the label's pixmap into a QImage so that pictures can be compared pixel for pixel with ==.
QImage imageOf(const QLabel* l) { return l->pixmap().toImage(); }

// A program folder and database of its own, every icon's window replaced by
// a recorder, and the icon bar's program end caught.
class IconBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = std::make_unique<TempHome>();
        ASSERT_TRUE(TestSupport::openMain(TestSupport::Engine::SQLite));
        gUserType = "Admin";
        gDesignMode = false;
        Openers::clear();
        // Each opener name gets a lambda that records it, so clicking the Reports icon appends
        // "frmRep" to opened and no real window appears.
        for (const IconBar::Icon& icon : IconBar::icons()) {
            const QString name = QString::fromLatin1(icon.opener);
            Openers::set(name, [this, name] { opened << name; });
        }
        // Exit and the cheque-window unload become counters, so a Yes to the exit question leaves
        // the test process running.
        frmMdi::setProgramEnd([this] { ++ended; });
        frmMdi::setChequeWindowUnloader([this] { ++chequeUnloaded; });
    }
    void TearDown() override
    {
        Forms::unloadAll();
        Openers::clear();
        // The real openers and an exit handler that leaves the event loop are put back, so later
        // tests see the program's own wiring.
        Openers::registerAll();
        frmMdi::setProgramEnd([] { QCoreApplication::exit(0); });
        frmMdi::setChequeWindowUnloader({});
        gUserType.clear();
        gDesignMode = false;
        home.reset();
    }

    // Loads the icon bar, shows it and lets it activate.
    frmMdi* shown()
    {
        frmMdi* w = Forms::get<frmMdi>();
        w->show();
        w->activateWindow();
        // The bar is left to activate because the tests check what activation sets, such as the
        // browser pane.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w, kWindowWaitMs));
        return w;
    }

    // Finds an icon label by its object name, e.g. "Image4"; the result is null if no child has
    // that name.
    QLabel* icon(frmMdi* w, const char* image) { return w->findChild<QLabel*>(image); }

    std::unique_ptr<TempHome> home;
    QStringList opened;
    int ended = 0;
    int chequeUnloaded = 0;
};

TEST_F(IconBarTest, VerticalByDefaultAsDesigned)
{
    frmMdi* w = shown();
    EXPECT_FALSE(w->horizontalLayout());
    // At the right screen edge, its frame on the screen.
    const QRectF column = IconBar::verticalWindow(screenTwips().width(), screenTwips().height());
    EXPECT_EQ(w->frameGeometry().right(), WindowPlace::available(w).right());
    EXPECT_EQ(w->frameGeometry().top(), WindowPlace::available(w).top());
    EXPECT_EQ(frmMdi::twips(w).size(), column.size());
    // Two columns of five, each caption 1080 below its icon.
    for (const IconBar::Icon& i : IconBar::icons()) {
        QLabel* img = icon(w, i.image);
        EXPECT_EQ(frmMdi::twips(img), QRectF(i.left, i.top, 1080, 1080)) << i.image;
        // Twip positions are divided by 15 for pixels: a 1080-twip icon is 72 pixels square, and
        // left 240 lands at pixel 16.
        EXPECT_EQ(img->geometry(), QRect(i.left / 15, i.top / 15, 72, 72)) << i.image;
        // The two columns stand at 240 and 1440 twips, 1200 apart.
        EXPECT_TRUE(i.left == 240 || i.left == 1440) << i.image;
        const QLabel* caption = w->Label1[i.label];
        EXPECT_EQ(caption->objectName(), QString("Label1(%1)").arg(i.label));
        EXPECT_EQ(caption->text(), i.caption);
        // Each caption sits directly under its icon at top + 1080, 1095 twips wide and 255 high.
        EXPECT_EQ(frmMdi::twips(caption), QRectF(i.left, i.top + 1080, 1095, 255)) << i.image;
        EXPECT_EQ(img->toolTip(), i.tooltip);
    }
    EXPECT_EQ(w->windowTitle(), "Quillet");
    EXPECT_EQ(w->Label2->text(), "   cheque printing solution");
    // The background pane covers all but the first 2875 twips.
    EXPECT_EQ(frmMdi::twips(w->Picture2).left(), 2875);
    EXPECT_DOUBLE_EQ(frmMdi::twips(w->Picture2).height(), frmMdi::twips(w).height());
}

TEST_F(IconBarTest, HorizontalSettingLaysTheIconsInOneRow)
{
    modReg::saveSetting("Quillet", "settings", "Bar", "Horizontal");
    frmMdi* w = shown();
    ASSERT_TRUE(w->horizontalLayout());
    const QSizeF screen = screenTwips();
    // The row across the top of the screen, its frame within the area
    // windows may take.
    const QRect area = WindowPlace::available(w);
    // The frame's height is a seventh of the screen height in pixels plus the window decoration
    // (frame height minus client height). A 16200-twip screen gives 16200 / 7 / 15 ≈ 154.3,
    // rounded to 154.
    EXPECT_EQ(w->frameGeometry(), QRect(area.left(), area.top(), area.width(), qRound(screen.height() / 7 / 15) +
                                                                              w->frameGeometry().height() - w->height()));
    EXPECT_EQ(frmMdi::twips(w), Twips::fromPixels(w->geometry()));

    // s is the icon size, a seventh of the screen height less 700, rounded. For 16200 twips that
    // is 2314.3 − 700 → 1614. Image9 is 30 larger, and lefts start at 200 and step by s + 100:
    // 200, 1914, 3628…
    const double s = std::nearbyint(screen.height() / 7 - 700);
    double left = 200;
    QStringList seen;
    for (const QString& name : IconBar::rowOrder()) {
        QLabel* img = icon(w, name.toLatin1().constData());
        const double size = name == "Image9" ? s + 30 : s;
        EXPECT_EQ(frmMdi::twips(img), QRectF(left, 100, size, size)) << name.toStdString();
        // Nothing covers the icon: the pane lies behind the row.
        EXPECT_EQ(w->childAt(img->geometry().center()), img) << name.toStdString();
        seen << w->Label1[IconBar::icon(name)->label]->text();
        left += s + 100;
    }
    EXPECT_EQ(seen, QStringList({"Select Bank", "Design Chq", "Settings", "Add Payee", "Add Bank",
                                 "Batch Print", "Date Format", "Reports", "Users", "Exit"}));
    // Logo and tag line at the right end of the row.
    EXPECT_EQ(frmMdi::twips(w->Image10).left(), screen.width() - 1875 - 500);
    EXPECT_EQ(frmMdi::twips(w->Label2).left(), screen.width() - 2295 - 500);
}

TEST_F(IconBarTest, EachIconOpensItsWindow)
{
    frmMdi* w = shown();
    const struct {
        const char* image;
        const char* window;
    } cases[] = {
        {"Image1", "frmMain.sssss"},  {"Image0", "frmBPrint"},   {"Image2", "frmSettings"},
        {"Image9", "frmMain.newbank_Click"}, {"Image6", "frmAccList"}, {"Image3", "frmPartyLst"},
        {"Image8", "frmDate"},        {"Image4", "frmRep"},      {"Image7", "frmUser"},
        {"Image5", "frmMain.ext_Click"},
    };
    // Each case clears opened and clicks once, so exactly one recorded name is expected. Some
    // icons map to opener keys on frmMain rather than to a window of their own.
    for (const auto& c : cases) {
        opened.clear();
        QTest::mouseClick(icon(w, c.image), Qt::LeftButton);
        EXPECT_EQ(opened, QStringList({c.window})) << c.image;
    }
    // The right button is no click.
    opened.clear();
    QTest::mouseClick(icon(w, "Image4"), Qt::RightButton);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
}

// An icon whose window is open but minimized brings it back: restored, in
// front and active, not raised behind the task bar's entry. On the display
// the window manager has put the window away before the icon is clicked, and
// brings it back on the program's word; the click itself goes through Qt.
TEST_F(IconBarTest, RealDisplayAnIconShowsItsMinimizedWindowRestoredInFront)
{
    QUILLET_DISPLAY_OR_SKIP();
    // The real openers are restored because this test needs actual windows to minimize.
    Openers::clear();
    Openers::registerAll();
    frmMdi* w = shown();
    const struct {
        const char* image;
        const char* window;
    } cases[] = {
        {"Image4", "frmRep"},     {"Image6", "frmAccList"}, {"Image3", "frmPartyLst"},
        {"Image0", "frmBPrint"},  {"Image7", "frmUser"},    {"Image2", "frmSettings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        QTest::mouseClick(icon(w, c.image), Qt::LeftButton);
        QWidget* opened = nullptr;
        // Polls the top-level widgets for a visible one whose object name is the window's, until
        // the window system has exposed it.
        ASSERT_TRUE(DisplayInput::waitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String(c.window) && top->isVisible())
                    opened = top;
            return opened && opened->windowHandle() && opened->windowHandle()->isExposed();
        }));
        opened->showMinimized();
        ASSERT_TRUE(opened->isMinimized());
        // Without a window manager, exposure does not change on minimizing, so waiting for the
        // window to go away happens only on a real display.
        if (DisplayInput::real())
            ASSERT_TRUE(DisplayInput::waitFor([&] { return !opened->windowHandle()->isExposed(); }));
        // The bar is activated again so that the second click starts from the bar, not from the
        // minimized window.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, kWindowWaitMs));

        QTest::mouseClick(icon(w, c.image), Qt::LeftButton);
        EXPECT_FALSE(opened->isMinimized());
        EXPECT_TRUE(QTest::qWaitForWindowActive(opened, kWindowWaitMs));
        EXPECT_TRUE(DisplayInput::waitFor([&] { return opened->windowHandle()->isExposed(); }));
        opened->close();
    }
}

// Minimizing a window the icon bar owns leaves the icon bar where it is, with
// the icons that bring the windows back. The window manager minimizes a
// dialog's parent with the dialog, and says so first (the bar's state changes
// before the window is gone from the screen); offscreen there is no manager.
TEST_F(IconBarTest, RealDisplayMinimizingAWindowOfTheIconBarLeavesTheIconBar)
{
    QUILLET_DISPLAY_OR_SKIP();
    if (!DisplayInput::real())
        GTEST_SKIP() << "only a window manager minimizes one window with another";
    Openers::clear();
    Openers::registerAll();
    frmMdi* w = shown();
    for (const char* image : {"Image0", "Image4"}) {
        const QString name = IconBar::icon(image)->opener;
        SCOPED_TRACE(name.toStdString());
        QTest::mouseClick(icon(w, image), Qt::LeftButton);
        QWidget* opened = nullptr;
        ASSERT_TRUE(DisplayInput::waitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == name && top->isVisible())
                    opened = top;
            return opened && opened->windowHandle() && opened->windowHandle()->isExposed();
        }));
        // The opened window must be parented to the bar, since the case under test is a manager
        // minimizing the parent along with it.
        ASSERT_EQ(opened->parentWidget(), w) << "a window of the icon bar";
        opened->showMinimized();
        ASSERT_TRUE(DisplayInput::waitFor([&] { return !opened->windowHandle()->isExposed(); }));
        EXPECT_FALSE(w->isMinimized());
        EXPECT_TRUE(w->windowHandle()->isExposed());

        // Its icon brings it back; the bar stays.
        QTest::mouseClick(icon(w, image), Qt::LeftButton);
        EXPECT_TRUE(DisplayInput::waitFor([&] { return opened->windowHandle()->isExposed(); }));
        EXPECT_FALSE(w->isMinimized());
        opened->close();
    }
}

TEST_F(IconBarTest, UsersIconIsForAdminSpelledExactly)
{
    frmMdi* w = shown();
    // Only "Admin" spelled exactly passes: "User", lower case, upper case and empty each get the
    // denial text, including its two trailing spaces.
    for (const char* type : {"User", "admin", "ADMIN", ""}) {
        gUserType = type;
        opened.clear();
        DialogSeam::clear();
        QTest::mouseClick(icon(w, "Image7"), Qt::LeftButton);
        EXPECT_TRUE(opened.isEmpty()) << type;
        EXPECT_EQ(DialogSeam::messages(), QStringList({"Access denied  "})) << type;
    }
    gUserType = "Admin";
    opened.clear();
    DialogSeam::clear();
    QTest::mouseClick(icon(w, "Image7"), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList({"frmUser"}));
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
}

TEST_F(IconBarTest, SelectBankAndSettingsWaitWhileDesigning)
{
    frmMdi* w = shown();
    // While gDesignMode is set, Image1 and Image2 record nothing; Image9 still runs, being the way
    // out of design mode.
    gDesignMode = true;
    QTest::mouseClick(icon(w, "Image1"), Qt::LeftButton);
    QTest::mouseClick(icon(w, "Image2"), Qt::LeftButton);
    QTest::mouseClick(icon(w, "Image9"), Qt::LeftButton);  // leaving design mode still works
    EXPECT_EQ(opened, QStringList({"frmMain.newbank_Click"}));
}

TEST_F(IconBarTest, IconsWithoutAnOpenerAreDisabled)
{
    Openers::clear();
    // With frmRep the only registered opener, only Image4 is enabled, and the click on disabled
    // Image0 records nothing.
    Openers::set("frmRep", [this] { opened << "frmRep"; });
    frmMdi* w = shown();
    for (const IconBar::Icon& i : IconBar::icons())
        EXPECT_EQ(icon(w, i.image)->isEnabled(), QString(i.image) == "Image4") << i.image;
    QTest::mouseClick(icon(w, "Image0"), Qt::LeftButton);
    QTest::mouseClick(icon(w, "Image4"), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList({"frmRep"}));
}

TEST_F(IconBarTest, BrowserPaneShowsTheLastAddressOfSearchDat)
{
    home->writeFile("search.dat", "a,b");
    // The address is the last comma-separated field of search.dat: "a,b" gives "b".
    EXPECT_EQ(frmMdi::ReadfileGoogle(), "b");
    frmMdi* w = shown();
    EXPECT_EQ(w->address(), "b");
    EXPECT_TRUE(w->ads->isVisible());
    EXPECT_TRUE(w->ads->text().contains(">b</a>")) << w->ads->text().toStdString();
}

TEST_F(IconBarTest, BrowserPaneFollowsTheGoogleSetting)
{
    // The quotes keep the comma inside one field, so the whole URL is the address.
    home->writeFile("search.dat", "\"http://example.test/a,b\"\n");
    modReg::saveSetting("Quillet", "Settings", "google", "0");
    frmMdi* w = shown();
    EXPECT_EQ(w->address(), "http://example.test/a,b");
    EXPECT_FALSE(w->ads->isVisible());
    // A value that is no number leaves the pane as it is.
    modReg::saveSetting("Quillet", "Settings", "google", "x");
    w->Form_Activate();
    EXPECT_FALSE(w->ads->isVisible());
    modReg::saveSetting("Quillet", "Settings", "google", "1");
    w->Form_Activate();
    EXPECT_TRUE(w->ads->isVisible());
}

TEST_F(IconBarTest, MissingSearchDatHidesThePaneUntilTheNextActivation)
{
    frmMdi* w = Forms::get<frmMdi>();
    // Without search.dat the address stays empty, and the pane is hidden until activation.
    EXPECT_EQ(w->address(), "");
    EXPECT_TRUE(w->ads->isHidden());
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, kWindowWaitMs));
    EXPECT_TRUE(w->ads->isVisible());  // Settings\google defaults to 1
}

TEST_F(IconBarTest, HoverPictureAndTooltipFollowTheCaption)
{
    frmMdi* w = shown();
    QLabel* reports = icon(w, "Image4");
    const QImage normal = imageOf(w->Normal[4]);
    const QImage hover = imageOf(w->Hover[4]);
    // The two pictures must differ, or the hover checks below would prove nothing.
    ASSERT_NE(normal, hover);
    EXPECT_EQ(imageOf(reports), normal);
    EXPECT_EQ(reports->toolTip(), "Reports");

    // The tooltip is taken from the caption when the pointer enters, not fixed at load.
    w->Label1[7]->setText("Registre");  // as a language file would caption it
    QTest::mouseMove(reports, QPoint(10, 10));
    EXPECT_EQ(imageOf(reports), hover);
    EXPECT_EQ(reports->toolTip(), "Registre");

    // Moving straight onto the next icon lights that one only; leaving the
    // window puts every icon's normal picture back.
    QLabel* next = icon(w, "Image8");
    // Moving through the window handle takes the pointer straight from one icon to the next in one
    // move; only the icon now under the pointer is lit.
    QTest::mouseMove(w->windowHandle(), next->mapTo(w, QPoint(10, 10)));
    EXPECT_EQ(imageOf(reports), normal);
    EXPECT_EQ(imageOf(next), imageOf(w->Hover[8]));
    // A point outside the window makes the pointer leave it, and processEvents delivers the leave
    // before the picture is checked.
    QTest::mouseMove(w->windowHandle(), QPoint(-20, -20));
    QCoreApplication::processEvents();
    EXPECT_EQ(imageOf(next), imageOf(w->Normal[8]));
    QTest::mouseMove(w->windowHandle(), next->mapTo(w, QPoint(10, 10)));
    // A blank spot of the window (2, 2) also puts every normal picture back.
    QTest::mouseMove(w, QPoint(2, 2));
    EXPECT_EQ(imageOf(reports), normal);
    EXPECT_EQ(imageOf(next), imageOf(w->Normal[8]));

    QTest::mouseMove(reports, QPoint(10, 10));
    // Hovering the caption does not light the picture, but the caption carries the same tooltip.
    QTest::mouseMove(w->Label1[7], QPoint(5, 5));
    EXPECT_EQ(imageOf(reports), normal);
    EXPECT_EQ(w->Label1[7]->toolTip(), "Registre");
}

TEST_F(IconBarTest, AboutBoxOpensModalAndOkOrEscUnloadsIt)
{
    Openers::registerAll();
    // Key 0 closes the box by clicking Ok, key 1 by Escape. Both unload it by a deferred delete,
    // which the sendPostedEvents call carries out before the QPointer is checked.
    for (int key : {0, 1}) {
        ASSERT_TRUE(Openers::open("frmReg"));
        QPointer<frmReg> box = Forms::existing<frmReg>();
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(box->isModal());
        EXPECT_EQ(box->windowTitle(), "About Quill Works...");
        EXPECT_EQ(box->Command1->text(), "&Ok");
        // The shipped picture is shown whole, not an empty frame.
        const QPixmap picture = box->Image2->pixmap();
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(box->Image2->isVisible());
        // The label must be at least as large as its picture, and Frame1 must contain the label's
        // rectangle mapped into the box.
        EXPECT_GE(box->Image2->width(), picture.width());
        EXPECT_GE(box->Image2->height(), picture.height());
        EXPECT_TRUE(box->Frame1->geometry().contains(
            QRect(box->Image2->mapTo(box, QPoint(0, 0)), box->Image2->size())));
        if (key == 0)
            QTest::mouseClick(box->Command1, Qt::LeftButton);
        else
            QTest::keyClick(box, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(box) << key;
    }
}

class IconBarClose : public TestSupport::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // As in IconBarTest, the program end and the cheque-window unload are counted; TearDown
        // also clears the cheque-window query set by one test.
        frmMdi::setProgramEnd([this] { ++ended; });
        frmMdi::setChequeWindowUnloader([this] { ++chequeUnloaded; });
    }
    void TearDown() override
    {
        Forms::unloadAll();
        frmMdi::setProgramEnd([] { QCoreApplication::exit(0); });
        frmMdi::setChequeWindowUnloader({});
        frmMdi::setChequeWindowQuery({});
        EngineTest::TearDown();
    }
    int ended = 0;
    int chequeUnloaded = 0;
};

TEST_P(IconBarClose, NoKeepsEverythingYesClosesBothConnectionsAndEnds)
{
    QPointer<frmMdi> w = Forms::get<frmMdi>();
    // The question's text comes from lblExit, so it is set here to compare the message.
    w->lblExit->setText("Do you want to Exit?");
    w->show();
    ASSERT_TRUE(Db::images().isOpen());

    DialogSeam::queueButton(QMessageBox::No);
    // With No, close() returns false, the bar stays and both connections stay open.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(DialogSeam::messages(), QStringList({"Do you want to Exit?"}));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(QSqlDatabase::database(Db::kMain, false).isOpen());
    EXPECT_TRUE(QSqlDatabase::database(Db::kImages, false).isOpen());
    EXPECT_EQ(chequeUnloaded, 0);
    EXPECT_EQ(ended, 0);

    // "Hide Toolbar" unloads the bar the same way.
    DialogSeam::queueButton(QMessageBox::No);
    // unload() asks the same question and keeps everything on No.
    EXPECT_FALSE(frmMdi::unload());
    EXPECT_TRUE(w && w->isVisible());

    DialogSeam::queueButton(QMessageBox::Yes);
    // Yes closes both connections, unloads the cheque window once, ends the program once and
    // schedules the bar's deletion.
    EXPECT_TRUE(frmMdi::unload());
    EXPECT_FALSE(QSqlDatabase::database(Db::kMain, false).isOpen());
    EXPECT_FALSE(QSqlDatabase::database(Db::kImages, false).isOpen());
    EXPECT_EQ(chequeUnloaded, 1);
    EXPECT_EQ(ended, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
}

// The cheque window is asked after Yes and before anything closes: while
// the user stays with a printed cheque not recorded, the program runs on.
TEST_P(IconBarClose, TheChequeWindowsAnswerKeepsTheProgramRunning)
{
    bool mayEnd = false;
    int asked = 0;
    // The query returns mayEnd. While it is false, a Yes still keeps everything running; the check
    // inside it shows that the main connection is still open when it is asked.
    frmMdi::setChequeWindowQuery([&] {
        ++asked;
        EXPECT_TRUE(QSqlDatabase::database(Db::kMain, false).isOpen()) << "asked before anything closes";
        return mayEnd;
    });
    QPointer<frmMdi> w = Forms::get<frmMdi>();
    w->show();
    DialogSeam::queueButton(QMessageBox::Yes);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(w && w->isVisible());
    EXPECT_TRUE(QSqlDatabase::database(Db::kMain, false).isOpen());
    EXPECT_EQ(chequeUnloaded, 0);
    EXPECT_EQ(ended, 0);

    mayEnd = true;
    DialogSeam::queueButton(QMessageBox::Yes);
    EXPECT_TRUE(frmMdi::unload());
    // asked counts one query per Yes answered.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(QSqlDatabase::database(Db::kMain, false).isOpen());
    EXPECT_EQ(chequeUnloaded, 1);
    EXPECT_EQ(ended, 1);
}

QUILLET_ENGINES(IconBarClose);

// The icon bar over the real cheque window and its windows.
class IconBarFace : public FaceFixture::FaceTest {
protected:
    void SetUp() override
    {
        FaceTest::SetUp();
        // The base SetUp may have skipped or failed, and an ASSERT there ends only that function,
        // so setup stops here too.
        if (IsSkipped() || HasFatalFailure())
            return;
        gUserType = "Admin";
        gLangs = {{"English", "English_lng.ini"}};
        gLangIndex = 0;
        gShowImg = false;
        gPayee2Lines = false;
        gAmtLang = "English";
        // ACC-1 gets a design copied into place by copyrow; ACC-2 has none, so the design step
        // below can be checked on it.
        designed = FaceFixture::addAccount(1, "ACC-1");
        FaceFixture::addDesign(designed);
        ASSERT_TRUE(frmMain::copyrow(designed));
        fresh = FaceFixture::addAccount(1, "ACC-2");
        Openers::registerAll();
    }
    void TearDown() override
    {
        Forms::unloadAll();
        // Posted deletes are sent before the globals are cleared, so deleted windows are gone
        // first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gUserType.clear();
        gLangs.clear();
        FaceTest::TearDown();
    }
    int designed = 0, fresh = 0;
};

// "Design Chq" while "Add Bank"'s account list is open: the picker opens
// with "&Select" working, and the picked account is designed and stored.
TEST_P(IconBarFace, DesignChqWhileTheAccountListIsOpenPicksTheAccountToDesign)
{
    frmMain* face = Forms::get<frmMain>();
    face->show();
    face->chooseAccount("ACC-1");
    frmMdi* bar = Forms::get<frmMdi>();
    bar->show();
    QTest::mouseClick(bar->findChild<QLabel*>("Image6"), Qt::LeftButton);
    frmAccList* manager = Forms::existing<frmAccList>();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->isVisible());
    // Opened from Add Bank, the list has Command4 disabled.
    ASSERT_FALSE(manager->Command4->isEnabled());

    bool picked = false;
    // Runs in the picker's own event loop.
    QTimer::singleShot(0, [&] {
        frmAccList* picker = Forms::existing<frmAccList>();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->windowTitle(), "Account List- Select a Bank");
        EXPECT_TRUE(picker->isModal());
        // Activation fills the search list.
        EXPECT_TRUE(QTest::qWaitForWindowActive(picker, kWindowWaitMs));
        picker->Combo1->setFocus();
        QTest::keyClicks(picker->Combo1, "ACC-2");
        QTest::mouseClick(picker->Command5, Qt::LeftButton);  // "Find" picks the account searched for
        picked = Forms::existing<frmAccList>() == nullptr;
        if (!picked)
            picker->close();  // a failed step must not leave the test waiting
    });
    // This click blocks until the picker closes.
    QTest::mouseClick(bar->findChild<QLabel*>("Image9"), Qt::LeftButton);
    ASSERT_TRUE(picked);
    EXPECT_TRUE(face->Text4->isVisible()) << "design mode";
    // Design mode is on for the fresh account picked in the list.
    EXPECT_EQ(face->MBankauto, fresh);
    EXPECT_EQ(face->Label6->text(), "ACC-2");

    // The second click stores the design: exactly one tblBankDetails row for the fresh account.
    QTest::mouseClick(bar->findChild<QLabel*>("Image9"), Qt::LeftButton);  // design stored
    EXPECT_FALSE(face->Text4->isVisible());
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblBankDetails WHERE AccAutokey = ?", {fresh}).toInt(), 1);
}

QUILLET_ENGINES(IconBarFace);

}  // namespace
