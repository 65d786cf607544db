#pragma once
// The design editor's rectangle: a control's box read in twips of its parent,
// converted to screen pixels for a drag and back, tested against a point, and
// written back to the control. Edges are whole numbers in whatever unit the
// last operation left (twips after SetRectToCtrl and ScreenToTwips, screen
// pixels after TwipsToScreen). Conversions take the nearest whole number,
// halves to the even one.
//
// The class knows nothing of widgets: a control is described by its box
// (left, top, width, height, each possibly unreadable) or, for a line, by its
// two end points; the window turns the results back into places.

#include <QLineF>
#include <QPoint>
#include <QRect>
#include <optional>

class CRect {
public:
    // A control's box in twips of its parent; a part that cannot be read is
    // left out.
    struct CtrlBox {
        std::optional<double> left, top, width, height;
    };
    // The conversion between a parent's client area and the screen: the
    // client origin in screen pixels and the twips per pixel across and down.
    struct Screen {
        QPoint clientOrigin;
        double tppx = 15;
        double tppy = 15;
    };

    int Left = 0;
    int Top = 0;
    int Right = 0;    // exclusive for PtInRect
    int Bottom = 0;   // exclusive for PtInRect

    int Width() const { return Right - Left; }
    void setWidth(int w) { Right = Left + w; }
    int Height() const { return Bottom - Top; }
    void setHeight(int h) { Bottom = Top + h; }

    // 1: the line read last ran right to left; 2: bottom to top.
    int reversed() const { return mReversed; }

    void SetRectToCtrl(const CtrlBox& box);
    void SetRectToCtrl(const QLineF& line);
    // Normalises the rectangle and gives the control's new box: left, top,
    // width and height in whole units.
    QRect SetCtrlToRect();
    // A line's new end points, in the direction it was read.
    QLine SetLineToRect();

    void ScreenToTwips(const Screen& s);
    void TwipsToScreen(const Screen& s);
    void NormalizeRect();
    bool PtInRect(double x, double y) const;

    // Nearest whole number, a half to the even one.
    static int nearest(double v);

    QRect toQRect() const { return QRect(QPoint(Left, Top), QPoint(Right - 1, Bottom - 1)); }
    bool operator==(const CRect& o) const
    {
        return Left == o.Left && Top == o.Top && Right == o.Right && Bottom == o.Bottom;
    }

private:
    int mReversed = 0;
};
