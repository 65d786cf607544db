// Where the cheque window, its header strip and the icon bar stand on the
// screen, the first run's settings dialog in front, and bringing the window
// back after "Minimize" on a desktop without a notification area.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QSqlQuery>
#include <QTest>

#include "ShellFixture.h"
#include "app/MainWindows.h"
#include "masters/frmSettings.h"
#include "runtime/Twips.h"
#include "ui/WindowPlace.h"
#include "workspace/FaceRules.h"

using namespace ShellFixture;

namespace {

const QRect kScreen(0, 0, 1600, 1000);
// The icon bar's icons, captions and link pane at the right screen edge
// (the vertical layout on that screen).
const QRect kIconColumn(844, 0, 210, 953);

TEST(FacePlace, TheWindowAndItsStripStayOnTheScreenAndClearOfTheIcons)
{
    const struct {
        const char* what;
        QSize window;
        QRect area, icons;
        std::optional<QPoint> at;
        QRect want;
    } cases[] = {
        // Centred when nothing is in the way: the strip (80 pixels) fits above.
        {"no icon bar", {768, 336}, kScreen, {}, {}, {416, 332, 768, 336}},
        // Centred it would cover the icon column: it moves left of it, the
        // rulers' 27 pixels still on the screen.
        {"vertical icon bar", {768, 336}, kScreen, kIconColumn, {}, {76, 332, 768, 336}},
        // The row across the top: it goes below the row, strip included.
        {"icon row", {768, 336}, kScreen, {0, 0, 1600, 142}, {}, {416, 332, 768, 336}},
        {"icon row, tall cheque", {768, 700}, kScreen, {0, 0, 1600, 142}, {}, {416, 222, 768, 700}},
        // A panel at the top: the strip stays below it.
        {"at the top", {768, 336}, {0, 30, 1600, 970}, {}, QPoint(500, 0), {500, 110, 768, 336}},
        {"past the corner", {768, 336}, kScreen, {}, QPoint(1500, 900), {832, 664, 768, 336}},
        // Kept where it is when that is clear.
        {"kept", {768, 336}, kScreen, kIconColumn, QPoint(40, 500), {40, 500, 768, 336}},
        // No room beside the icons: on the screen, its top left in sight.
        {"small screen", {768, 336}, {0, 0, 800, 600}, {44, 0, 210, 553}, {}, {27, 132, 768, 336}},
        {"larger than the screen", {900, 700}, {0, 0, 800, 600}, {}, {}, {27, 80, 900, 700}},
    };
    for (const auto& c : cases) {
        const QRect placed = FaceRules::windowPlace(c.window, c.area, c.icons, c.at);
        EXPECT_EQ(placed, c.want) << c.what;
    }
}

class WindowPlaceTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        WindowPlace::setScreenForTests(kScreen, kScreen);
    }
    void TearDown() override
    {
        WindowPlace::setScreenForTests({}, {});
        ShellTest::TearDown();
    }
    // The windows as the splash hands over to them.
    frmMain* started()
    {
        MainWindows::showAfterSplash();
        frmMain* f = Forms::existing<frmMain>();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f, kWindowWaitMs));
        QCoreApplication::processEvents();
        return f;
    }
    // The face and its strip lie on the screen, clear of the icon bar's icons.
    void expectPlaced(frmMain* f)
    {
        frmFoil* strip = Forms::existing<frmFoil>();
        ASSERT_NE(strip, nullptr);
        const QRect icons = Forms::get<frmMdi>()->iconArea();
        ASSERT_FALSE(icons.isEmpty());
        for (QWidget* w : {static_cast<QWidget*>(f), static_cast<QWidget*>(strip)}) {
            EXPECT_TRUE(kScreen.contains(w->frameGeometry())) << w->objectName().toStdString();
            EXPECT_FALSE(w->frameGeometry().intersects(icons)) << w->objectName().toStdString();
        }
        EXPECT_EQ(strip->geometry(), Twips::toPixels(f->foilTwips()));
        EXPECT_TRUE(kScreen.contains(Forms::get<frmMdi>()->frameGeometry()));
    }
};

TEST_P(WindowPlaceTest, FirstRunPlacesEverythingOnTheScreenWithTheSettingsInFront)
{
    // No design yet, no printer chosen.
    QSqlQuery(Db::main()).exec("DELETE FROM tblBankDetails");
    modReg::saveSetting("Quillet", "Settings", "Printer", "");
    frmMain* f = started();
    EXPECT_TRUE(f->Label6->text().isEmpty());
    expectPlaced(f);

    frmSettings* settings = Forms::existing<frmSettings>();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->parentWidget(), f);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == settings; }, 15000));

}

TEST_P(WindowPlaceTest, AnAccountsChequeStandsBesideTheIconsInEitherLayout)
{
    frmMain* f = started();
    ASSERT_EQ(f->MBankauto, acc);
    ASSERT_EQ(f->size(), QSize(768, 336));
    expectPlaced(f);
    // Left of the icon column, as near the centre as that allows.
    EXPECT_EQ(f->x() + f->width(), Forms::get<frmMdi>()->iconArea().left());
    EXPECT_EQ(f->y(), 332);

    // The icons in one row across the top: the face steps below it.
    Forms::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    modReg::saveSetting("Quillet", "Settings", "bar", "Horizontal");
    f = started();
    frmMdi* bar = Forms::get<frmMdi>();
    bar->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bar, kWindowWaitMs));
    ASSERT_TRUE(bar->horizontalLayout());
    expectPlaced(f);
}

TEST_P(WindowPlaceTest, WithoutANotificationAreaMinimizeGoesToTheTaskBarAndTheIconsBringItBack)
{
    Openers::registerAll();
    Openers::set("frmAccList.pick", [] { gPickedAcc = "0"; });
    frmMain* f = started();
    frmFoil* strip = Forms::existing<frmFoil>();
    frmMdi* bar = Forms::get<frmMdi>();
    ASSERT_EQ(f->Tray, nullptr);
    const QRect place = f->geometry();

    // Each icon that works on the cheque window, by its image name.
    for (const char* image : {"Image1", "Image9", "Image2", "Image5"}) {
        SCOPED_TRACE(image);
        f->min->trigger();
        EXPECT_TRUE(f->isMinimized());
        EXPECT_FALSE(f->isHidden());  // in the task bar
        EXPECT_FALSE(strip->isVisible());

        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::No);  // the exit question
        bar->activateWindow();
        QMetaObject::invokeMethod(bar, (QByteArray(image) + "_Click").constData());
        EXPECT_FALSE(f->isMinimized());
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(strip->isVisible());
        EXPECT_EQ(f->geometry(), place);
        // In front: the window itself or the dialog the icon opened over it.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QWidget* active = QApplication::activeWindow();
            return active && (active == f || active->parentWidget() == f);
        }, 15000));
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (frmSettings* s = Forms::existing<frmSettings>())
            s->hide();
    }
    EXPECT_EQ(DialogSeam::messages(), QStringList{f->lblExit->text()});
    EXPECT_EQ(ended, 0);
}

QUILLET_ENGINES(WindowPlaceTest);

}  // namespace
