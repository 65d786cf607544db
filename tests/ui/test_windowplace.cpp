#include <gtest/gtest.h>

#include <QWidget>

#include "ui/WindowPlace.h"

namespace {

const QRect kArea(0, 30, 1600, 970);  // a panel along the top

TEST(WindowPlace, InsideAndFitKeepWindowsOnTheArea)
{
    const struct {
        QRect rect, inside, fit;
    } cases[] = {
        {{100, 100, 400, 300}, {100, 100, 400, 300}, {100, 100, 400, 300}},  // already on it
        {{-50, -80, 400, 300}, {0, 30, 400, 300}, {0, 30, 400, 300}},         // past the top left
        {{1500, 900, 400, 300}, {1200, 700, 400, 300}, {1200, 700, 400, 300}},  // past the bottom right
        // Larger than the area: its top left stays in sight, or it is cut.
        {{300, 0, 1700, 1000}, {0, 30, 1700, 1000}, {0, 30, 1600, 970}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowPlace::inside(c.rect, kArea), c.inside);
        EXPECT_EQ(WindowPlace::fit(c.rect, kArea), c.fit);
    }
}

TEST(WindowPlace, ClearOfTakesTheNearestFreePlace)
{
    const QRect column(844, 30, 200, 900);
    const struct {
        const char* what;
        QRect preferred, keepClear, want;
    } cases[] = {
        {"nothing in the way", {100, 100, 400, 300}, column, {100, 100, 400, 300}},
        {"left of it", {700, 300, 400, 300}, column, {444, 300, 400, 300}},
        {"right of it", {900, 300, 400, 300}, column, {1044, 300, 400, 300}},
        {"below it", {700, 300, 400, 300}, {0, 30, 1600, 400}, {700, 430, 400, 300}},
        // No free part is large enough: on the area all the same.
        {"no room", {-20, 300, 1000, 300}, {500, 30, 200, 970}, {0, 300, 1000, 300}},
        {"nothing to keep clear", {-20, 0, 400, 300}, {}, {0, 30, 400, 300}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowPlace::clearOf(c.preferred, kArea, c.keepClear), c.want) << c.what;
}

TEST(WindowPlace, FitWindowPutsTheWholeWindowOnTheArea)
{
    WindowPlace::setScreenForTests(QRect(0, 0, 1600, 1000), kArea);
    WindowPlace::setUsualFrame({});
    QWidget w;
    w.setGeometry(1400, 0, 400, 1200);
    WindowPlace::fitWindow(&w);
    EXPECT_EQ(w.geometry(), QRect(1200, 30, 400, 1200));
    WindowPlace::fitWindow(&w, true);
    EXPECT_EQ(w.geometry(), QRect(1200, 30, 400, 970));
    w.resize(400, 300);
    WindowPlace::centre(&w);
    EXPECT_EQ(w.geometry(), QRect(600, 365, 400, 300));
    WindowPlace::setScreenForTests({}, {});
}

// A window the desktop has not framed yet is placed with the frame the
// program's windows had: its title bar stays on the area.
TEST(WindowPlace, AWindowNotYetFramedIsPlacedWithTheUsualFrame)
{
    WindowPlace::setScreenForTests(QRect(0, 0, 1280, 1000), QRect(0, 0, 1280, 1000));
    WindowPlace::setUsualFrame(QMargins(4, 30, 4, 4));
    QWidget w;
    w.setGeometry(200, 0, 861, 1100);
    WindowPlace::fitWindow(&w, true);
    EXPECT_EQ(w.geometry(), QRect(200, 30, 861, 966));
    WindowPlace::centre(&w);
    EXPECT_EQ(w.geometry(), QRect(209, 30, 861, 966));
    QWidget frameless(nullptr, Qt::FramelessWindowHint);
    frameless.setGeometry(0, 0, 100, 1100);
    WindowPlace::fitWindow(&frameless, true);
    EXPECT_EQ(frameless.geometry(), QRect(0, 0, 100, 1000));
    WindowPlace::setUsualFrame({});
    WindowPlace::setScreenForTests({}, {});
}

}  // namespace
