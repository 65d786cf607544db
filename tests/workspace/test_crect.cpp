/*
 * Checks CRect, a rectangle kept as four edges in twips. It covers converting to screen pixels and
 * back through a Screen origin with its own twips per pixel on each axis, rounding halves to the
 * even neighbour, taking a control's box or a line, and the half-open point test. Each test builds
 * its rectangle with rect and reads it through expectEdges, so a failure names the edge that
 * differs.
 */
#include <gtest/gtest.h>

#include "workspace/CRect.h"

namespace {

CRect rect(int l, int t, int r, int b)
{
    CRect c;
    c.Left = l;
    c.Top = t;
    c.Right = r;
    c.Bottom = b;
    return c;
}

void expectEdges(const CRect& c, int l, int t, int r, int b)
{
    EXPECT_EQ(c.Left, l);
    EXPECT_EQ(c.Top, t);
    EXPECT_EQ(c.Right, r);
    EXPECT_EQ(c.Bottom, b);
}

TEST(CRect, TwipsToScreenAndBackComeToWholePixels)
{
    CRect c = rect(1000, 1500, 4000, 1875);
    const CRect::Screen screen{QPoint(0, 0), 15, 15};
    c.TwipsToScreen(screen);
    expectEdges(c, 67, 100, 267, 125);  // 66.67 taken to the nearest
    c.ScreenToTwips(screen);
    // Back in twips each edge is its pixel times 15, so 67 gives 1005, and the third of a pixel
    // lost to rounding stays lost.
    expectEdges(c, 1005, 1500, 4005, 1875);
}

TEST(CRect, ConversionsUseTheParentsScreenOriginAndEachAxisOwnScale)
{
    CRect c = rect(1200, 1200, 2400, 2400);
    const CRect::Screen screen{QPoint(100, 50), 15, 12};
    c.TwipsToScreen(screen);
    // The origin is added after scaling, so left is 1200 / 15 + 100 = 180 and top is 1200 / 12 +
    // 50 = 150, and the return trip takes it off first.
    expectEdges(c, 180, 150, 260, 250);
    c.ScreenToTwips(screen);
    expectEdges(c, 1200, 1200, 2400, 2400);
}

TEST(CRect, HalvesGoToTheEvenNeighbour)
{
    struct Case {
        double value;
        int nearest;
    };
    for (const Case& k : {Case{7.5, 8}, Case{22.5, 22}, Case{8.5, 8}, Case{-2.5, -2}, Case{66.67, 67}})
        EXPECT_EQ(CRect::nearest(k.value), k.nearest) << k.value;

    // A control's box read to the nearest whole twip, and pixels of a
    // screen at 2 twips a pixel.
    CRect c;
    c.SetRectToCtrl(CRect::CtrlBox{7.5, 22.5, 15, 15});
    // The far edges round from unrounded sums: right 7.5 + 15 = 22.5 goes to 22, and bottom 22.5 +
    // 15 = 37.5 goes to 38.
    expectEdges(c, 8, 22, 22, 38);
    c = rect(15, 45, 15, 45);
    c.TwipsToScreen({QPoint(0, 0), 2, 2});
    expectEdges(c, 8, 22, 8, 22);
}

TEST(CRect, ALineDrawnRightToLeftIsNormalisedAndKeepsItsDirection)
{
    CRect c;
    c.SetRectToCtrl(QLineF(500, 300, 100, 900));
    expectEdges(c, 100, 300, 500, 900);
    // 1 marks a line run from right to left; the edges are stored in order, and SetLineToRect puts
    // the x ends back the other way.
    EXPECT_EQ(c.reversed(), 1);
    c.Left += 50;
    c.Right += 50;
    EXPECT_EQ(c.SetLineToRect(), QLine(550, 300, 150, 900));

    c.SetRectToCtrl(QLineF(100, 900, 500, 300));  // bottom to top
    EXPECT_EQ(c.reversed(), 2);
    EXPECT_EQ(c.SetLineToRect(), QLine(100, 900, 500, 300));

    c.SetRectToCtrl(CRect::CtrlBox{0, 0, 10, 10});  // any other control clears it
    EXPECT_EQ(c.reversed(), 0);
}

TEST(CRect, PtInRectIsHalfOpen)
{
    const CRect c = rect(100, 200, 300, 400);
    struct Case {
        double x, y;
        bool inside;
    };
    for (const Case& k : {Case{100, 200, true}, Case{299.99, 399.99, true}, Case{300, 250, false},
                          Case{150, 400, false}, Case{99.99, 250, false}, Case{150, 199.5, false}})
        EXPECT_EQ(c.PtInRect(k.x, k.y), k.inside) << k.x << "," << k.y;

    EXPECT_FALSE(rect(100, 200, 100, 400).PtInRect(100, 300));  // zero width
    EXPECT_FALSE(rect(100, 200, 300, 200).PtInRect(150, 200));  // zero height
}

TEST(CRect, WidthHeightAndPuttingAControlAtTheRectangle)
{
    CRect c = rect(500, 600, 900, 800);
    c.setWidth(0);
    EXPECT_EQ(c.Right, c.Left);
    c.setHeight(250);
    EXPECT_EQ(c.Bottom, 850);

    // Crossed edges are put in order before the control takes the box.
    c = rect(900, 800, 500, 600);
    EXPECT_EQ(c.SetCtrlToRect(), QRect(500, 600, 400, 200));
    expectEdges(c, 500, 600, 900, 800);

    // A part that cannot be read leaves its edge as it was.
    c.SetRectToCtrl(CRect::CtrlBox{100, std::nullopt, 50, 70});
    // With the top unread the bottom keeps 800 too, not 600 + 70, while left 100 and width 50 give
    // a right edge of 150.
    expectEdges(c, 100, 600, 150, 800);
}

}  // namespace
