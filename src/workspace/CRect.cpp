/*
 * Implements the rectangle's conversions: a control's box or a line's end points become
 * whole-number edges, the edges go back out as a box or a line, and they move between screen
 * pixels and twips through the parent's client origin. mReversed is set only by the line reader
 * and cleared by the box reader. It is what lets SetLineToRect return the end points in their read
 * direction after normalising.
 */
#include "workspace/CRect.h"

#include <utility>

#include "runtime/Numbers.h"

int CRect::nearest(double v) { return int(Runtime::roundHalfEven(v)); }

void CRect::SetRectToCtrl(const CtrlBox& box)
{
    mReversed = 0;
    // An edge whose part cannot be read keeps its value.
    if (box.left)
        Left = nearest(*box.left);
    if (box.top)
        Top = nearest(*box.top);
    // Right and Bottom need both of their parts. Example: left 100.5 and width 200 give Left 100
    // (half to even) and Right nearest(300.5) = 300.
    if (box.left && box.width)
        Right = nearest(*box.left + *box.width);
    if (box.top && box.height)
        Bottom = nearest(*box.top + *box.height);
}

void CRect::SetRectToCtrl(const QLineF& line)
{
    mReversed = 0;
    Left = nearest(line.x1());
    Top = nearest(line.y1());
    Right = nearest(line.x2());
    Bottom = nearest(line.y2());
    // Example: the line (500,0)-(100,0) sets bit 1, then normalises to Left 100 and Right 500.
    if (Right < Left)
        mReversed |= 1;
    if (Bottom < Top)
        mReversed |= 2;
    if (mReversed)
        NormalizeRect();
}

QRect CRect::SetCtrlToRect()
{
    NormalizeRect();
    return QRect(Left, Top, Right - Left, Bottom - Top);
}

QLine CRect::SetLineToRect()
{
    // The read direction is recovered from mReversed before normalising, because the swap would
    // hide it.
    const int x1 = (mReversed & 1) ? Right : Left;
    const int x2 = (mReversed & 1) ? Left : Right;
    const int y1 = (mReversed & 2) ? Bottom : Top;
    const int y2 = (mReversed & 2) ? Top : Bottom;
    NormalizeRect();
    return QLine(x1, y1, x2, y2);
}

void CRect::ScreenToTwips(const Screen& s)
{
    // The origin is subtracted before scaling. Example: Left 130, origin x 100 and tppx 15 give
    // 450.
    Left = nearest((Left - s.clientOrigin.x()) * s.tppx);
    Top = nearest((Top - s.clientOrigin.y()) * s.tppy);
    Right = nearest((Right - s.clientOrigin.x()) * s.tppx);
    Bottom = nearest((Bottom - s.clientOrigin.y()) * s.tppy);
}

void CRect::TwipsToScreen(const Screen& s)
{
    // Rounding comes before the origin is added back. Example: 450 / 15 = 30, plus 100 gives 130.
    Left = nearest(Left / s.tppx) + s.clientOrigin.x();
    Top = nearest(Top / s.tppy) + s.clientOrigin.y();
    Right = nearest(Right / s.tppx) + s.clientOrigin.x();
    Bottom = nearest(Bottom / s.tppy) + s.clientOrigin.y();
}

void CRect::NormalizeRect()
{
    if (Right < Left)
        std::swap(Left, Right);
    if (Bottom < Top)
        std::swap(Top, Bottom);
}

bool CRect::PtInRect(double x, double y) const
{
    return double(Left) <= x && x < double(Right) && double(Top) <= y && y < double(Bottom);
}
