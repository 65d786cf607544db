/*
 * Checks the DesignRules geometry behind the design window: where the eight sizing handles sit,
 * which edges each drags and its cursor, moves, pointer clamping, finishing a resize above a
 * minimum, sizing the window frame, hit-testing boxes and the six-digit start number. Results are
 * compared as text through str so a failure shows all four edges.
 */
#include <gtest/gtest.h>

#include "workspace/DesignRules.h"

using namespace DesignRules;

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

std::string str(const CRect& c)
{
    return std::to_string(c.Left) + "," + std::to_string(c.Top) + "-" + std::to_string(c.Right) + "," +
           std::to_string(c.Bottom);
}

TEST(DesignRules, HandlesSitOnTheOutermostPixelsAndTheMiddlesOfTheEdges)
{
    // 75-twip handles at 15 twips a pixel: half a handle is 37, half a pixel 8.
    const QList<QPointF> at = handlePlaces(QRectF(1000, 2000, 3000, 600), QSizeF(75, 75));
    // Handles go clockwise from the top-left: left column 1000 + 8 - 37 = 971, middle 1000 + 1500
    // - 37 = 2463, right 4000 - 8 - 37 = 3955, and the rows 1971, 2263 and 2555 the same way.
    const QList<QPointF> expected{{971, 1971},  {2463, 1971}, {3955, 1971}, {3955, 2263},
                                  {3955, 2555}, {2463, 2555}, {971, 2555},  {971, 2263}};
    EXPECT_EQ(at, expected);
    // An odd width puts the middle handles on an exact half.
    EXPECT_EQ(handlePlaces(QRectF(0, 0, 1001, 601), QSizeF(75, 75)).at(1).x(), 463.5);
}

TEST(DesignRules, EachHandleDragsItsOwnEdges)
{
    const CRect field = rect(100, 100, 200, 150);
    const QPoint p(120, 130);
    // Same clockwise order: 0 takes left and top to the pointer, 1 the top alone, 2 top and right,
    // and so on round to 7, the left edge alone.
    const char* expected[8] = {"120,130-200,150", "100,130-200,150", "100,130-120,150", "100,100-120,150",
                               "100,100-120,130", "100,100-200,130", "120,100-200,130", "120,100-200,150"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(str(sizeOutline(field, i, p)), expected[i]) << "handle " << i;
    // Edges may cross while the pointer moves.
    EXPECT_EQ(str(sizeOutline(field, 0, QPoint(260, 190))), "260,190-200,150");
    // The cursor follows the dragged edges: falling diagonal top-left, rising bottom-left,
    // vertical bottom middle, horizontal left middle.
    EXPECT_EQ(handleCursor(0), Qt::SizeFDiagCursor);
    EXPECT_EQ(handleCursor(6), Qt::SizeBDiagCursor);
    EXPECT_EQ(handleCursor(5), Qt::SizeVerCursor);
    EXPECT_EQ(handleCursor(7), Qt::SizeHorCursor);
}

// The top-left becomes the pointer less the grip, 300 - 10 and 400 - 5, and the 100 by 50 size is
// added back.
TEST(DesignRules, AMoveKeepsTheSizeAndTheGripPoint)
{
    // Grabbed 10 by 5 pixels inside its top-left corner.
    EXPECT_EQ(str(moveOutline(rect(100, 100, 200, 150), QPoint(10, 5), QPoint(300, 400))), "290,395-390,445");
    // The top-left may leave the window; only the pointer is kept inside.
    EXPECT_EQ(str(moveOutline(rect(100, 100, 200, 150), QPoint(90, 40), QPoint(50, 20))), "-40,-20-60,30");
}

TEST(DesignRules, ThePointerIsKeptInsideTheWindow)
{
    const QRect outer(100, 50, 768, 336);  // right 867, bottom 385
    struct Case {
        QPoint in, out;
    };
    // QRect's right and bottom are the last pixels inside, 867 and 385, so 868, 386 is pulled back
    // one each way; each axis clamps alone.
    for (const Case& k : {Case{{300, 200}, {300, 200}}, Case{{20, 200}, {100, 200}}, Case{{900, 10}, {867, 50}},
                          Case{{867, 385}, {867, 385}}, Case{{868, 386}, {867, 385}}})
        EXPECT_EQ(clampPointer(k.in, outer), k.out) << k.in.x() << "," << k.in.y();
}

TEST(DesignRules, AResizeIsPutInOrderAndKeptAboveTheMinimum)
{
    const CRect start = rect(100, 100, 200, 150);
    struct Case {
        const char* what;
        int handle;
        CRect outline;
        const char* expected;
    };
    // A box under 10 keeps the edge the handle did not drag and puts the other 10 from it on the
    // pointer's side: left 197 against right 200 gives 190, while 203, past it, gives 200 to 210.
    const Case cases[] = {
        {"corner past the opposite corner", 0, rect(260, 190, 200, 150), "200,150-260,190"},
        {"right edge almost onto the left", 3, rect(100, 100, 104, 150), "100,100-110,150"},
        {"left edge almost onto the right", 7, rect(197, 100, 200, 150), "190,100-200,150"},
        {"left edge just past the right", 7, rect(203, 100, 200, 150), "200,100-210,150"},
        {"bottom edge onto the top", 5, rect(100, 100, 200, 100), "100,100-200,110"},
        {"top edge just past the bottom", 1, rect(100, 152, 200, 150), "100,150-200,160"},
        {"large enough", 4, rect(100, 100, 300, 300), "100,100-300,300"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(str(finishSize(k.outline, start, k.handle, 10)), k.expected) << k.what;
}

TEST(DesignRules, TheWindowFrameSizesFromAnyEdgeDownToAMinimum)
{
    const QRect start(100, 100, 700, 300);
    const QSize minimum(200, 120);
    struct Case {
        Qt::Edges edges;
        QPoint delta;
        QRect expected;
    };
    // Only dragged edges take the delta, so the right edge ignores 99 down; a left edge dragged
    // 650 would leave 50, so width stops at 200 with the left at 800 - 200 = 600.
    const Case cases[] = {
        {Qt::RightEdge, {30, 99}, QRect(100, 100, 730, 300)},
        {Qt::BottomEdge, {5, -40}, QRect(100, 100, 700, 260)},
        {Qt::LeftEdge | Qt::TopEdge, {-20, -10}, QRect(80, 90, 720, 310)},
        {Qt::LeftEdge, {650, 0}, QRect(600, 100, 200, 300)},
        {Qt::RightEdge | Qt::BottomEdge, {-900, -900}, QRect(100, 100, 200, 120)},
    };
    for (const Case& k : cases)
        EXPECT_EQ(resizeFrame(start, k.edges, k.delta, minimum), k.expected);
}

TEST(DesignRules, APressPicksTheFirstBoxThatHoldsThePoint)
{
    const QList<QRectF> boxes{QRectF(100, 100, 200, 100), QRectF(150, 150, 400, 400), QRectF(600, 600, 0, 50)};
    struct Case {
        QPointF at;
        int hit;
    };
    // Box 0 ends before x 300, so 300, 180 falls to box 1; 550, 550 is box 1's far corner and lies
    // outside, and the zero-width box holds nothing.
    for (const Case& k : {Case{{100, 100}, 0}, Case{{200, 180}, 0}, Case{{300, 180}, 1}, Case{{299, 199}, 0},
                          Case{{550, 550}, -1}, Case{{600, 610}, -1}, Case{{50, 50}, -1}})
        EXPECT_EQ(hitTest(boxes, k.at), k.hit) << k.at.x() << "," << k.at.y();
}

TEST(DesignRules, TheStartNumberIsSixDigits)
{
    struct Case {
        const char* text;
        bool valid;
    };
    for (const Case& k : {Case{"000000", true}, Case{"001234", true}, Case{"12345", false}, Case{"1234567", false},
                          Case{"12a456", false}, Case{" 12345", false}, Case{"-12345", false},
                          Case{"1.2345", false}, Case{"", false}})
        EXPECT_EQ(validStartNumber(QString::fromLatin1(k.text)), k.valid) << k.text;
}

}  // namespace
