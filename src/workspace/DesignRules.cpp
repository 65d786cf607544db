/*
 * Holds the design editor's geometry and save data as functions with no window state. Handle
 * indices 0 to 7 run clockwise from the top-left corner. handleEdges is the table that sizeOutline
 * and finishSize use to choose which edges follow the pointer and which edge anchors the
 * minimum-size correction. Drags work on CRect outlines in screen pixels, and hitTest uses CRect's
 * twip box with its half-open PtInRect. layoutColumns builds the position-keyed map that
 * ChequeLayout::writeLayout takes.
 */
#include "workspace/DesignRules.h"

#include <QtMath>
#include <algorithm>

#include "workspace/ChequeLayout.h"

namespace DesignRules {

Qt::Edges handleEdges(int index)
{
    switch (index) {
    case 0: return Qt::LeftEdge | Qt::TopEdge;
    case 1: return Qt::TopEdge;
    case 2: return Qt::RightEdge | Qt::TopEdge;
    case 3: return Qt::RightEdge;
    case 4: return Qt::RightEdge | Qt::BottomEdge;
    case 5: return Qt::BottomEdge;
    case 6: return Qt::LeftEdge | Qt::BottomEdge;
    case 7: return Qt::LeftEdge;
    default: return {};
    }
}

// Opposite corners share a diagonal cursor, and opposite middles share a straight one.
Qt::CursorShape handleCursor(int index)
{
    switch (index) {
    case 0:
    case 4: return Qt::SizeFDiagCursor;
    case 2:
    case 6: return Qt::SizeBDiagCursor;
    case 1:
    case 5: return Qt::SizeVerCursor;
    case 3:
    case 7: return Qt::SizeHorCursor;
    default: return Qt::ArrowCursor;
    }
}

QList<QPointF> handlePlaces(const QRectF& field, const QSizeF& handle, double tppx, double tppy)
{
    const double L = field.left(), T = field.top(), W = field.width(), H = field.height();
    // Integer halves of the handle size. Example: a 90-twip handle gives 45.
    const int hw = CRect::nearest(handle.width()) / 2;
    const int hh = CRect::nearest(handle.height()) / 2;
    // Half a pixel in twips, rounded half to even. Example: tppx 15 gives nearest(7.5) = 8.
    const int px = CRect::nearest(tppx * 0.5);
    const int py = CRect::nearest(tppy * 0.5);
    // Example: L 1000, W 3000 and a 90-twip handle give left 963, middle 2455 and right 3947.
    const double left = L + px - hw, middle = L + W / 2 - hw, right = L + W - hw - px;
    const double top = T + py - hh, centre = T + H / 2 - hh, bottom = T + H - hh - py;
    // The list order matches the handle indices, so entry i belongs to handle i.
    return {{left, top},    {middle, top},    {right, top},   {right, centre},
            {right, bottom}, {middle, bottom}, {left, bottom}, {left, centre}};
}

CRect moveOutline(const CRect& start, const QPoint& offset, const QPoint& pointer)
{
    CRect r;
    // Example: offset (10,5) and pointer (200,100) put the top-left at (190,95).
    r.Left = pointer.x() - offset.x();
    r.Top = pointer.y() - offset.y();
    r.Right = r.Left + start.Width();
    r.Bottom = r.Top + start.Height();
    return r;
}

CRect sizeOutline(const CRect& current, int index, const QPoint& pointer)
{
    CRect r = current;
    const Qt::Edges e = handleEdges(index);
    if (e & Qt::LeftEdge)
        r.Left = pointer.x();
    if (e & Qt::RightEdge)
        r.Right = pointer.x();
    if (e & Qt::TopEdge)
        r.Top = pointer.y();
    if (e & Qt::BottomEdge)
        r.Bottom = pointer.y();
    return r;
}

QPoint clampPointer(const QPoint& pointer, const QRect& outer)
{
    // std::max keeps clamp's upper bound at least the lower bound when outer has no width or
    // height. QRect's right and bottom are the last pixel inside.
    return QPoint(std::clamp(pointer.x(), outer.left(), std::max(outer.left(), outer.right())),
                  std::clamp(pointer.y(), outer.top(), std::max(outer.top(), outer.bottom())));
}

namespace {

// One axis of finishSize: low/high are the normalised edges, anchor the
// start value of the edge the handle did not move (none when it moved
// neither edge of this axis).
void widen(int& low, int& high, std::optional<int> anchor, int minimum)
{
    // Example: low 100, high 103, minimum 10 and anchor 103 set low to 93. With no anchor, or an
    // anchor at low, high grows instead.
    if (high - low >= minimum)
        return;
    if (anchor && *anchor != low && *anchor == high)
        low = high - minimum;
    else
        high = low + minimum;
}

}  // namespace

CRect finishSize(CRect outline, const CRect& start, int index, int minimum)
{
    outline.NormalizeRect();
    const Qt::Edges e = handleEdges(index);
    std::optional<int> ax, ay;
    // The anchor is the start value of the edge opposite the moved one. After normalising, a drag
    // past the anchor leaves the anchor at low, so the field grows away from it.
    if (e & Qt::LeftEdge)
        ax = start.Right;
    else if (e & Qt::RightEdge)
        ax = start.Left;
    if (e & Qt::TopEdge)
        ay = start.Bottom;
    else if (e & Qt::BottomEdge)
        ay = start.Top;
    widen(outline.Left, outline.Right, ax, minimum);
    widen(outline.Top, outline.Bottom, ay, minimum);
    return outline;
}

// Right and bottom are exclusive here. Example: width 300, the right edge dragged by -400 and a
// minimum width of 100 leave the right edge at left + 100.
QRect resizeFrame(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum)
{
    int left = start.left(), top = start.top();
    int right = start.left() + start.width(), bottom = start.top() + start.height();
    if (edges & Qt::LeftEdge)
        left = std::min(left + delta.x(), right - minimum.width());
    if (edges & Qt::RightEdge)
        right = std::max(right + delta.x(), left + minimum.width());
    if (edges & Qt::TopEdge)
        top = std::min(top + delta.y(), bottom - minimum.height());
    if (edges & Qt::BottomEdge)
        bottom = std::max(bottom + delta.y(), top + minimum.height());
    return QRect(left, top, right - left, bottom - top);
}

int hitTest(const QList<QRectF>& boxes, const QPointF& twips)
{
    for (int i = 0; i < boxes.size(); ++i) {
        CRect r;
        const QRectF& b = boxes.at(i);
        // Going through CRect rounds each box to whole twips, half to even, before the half-open
        // test.
        r.SetRectToCtrl(CRect::CtrlBox{b.left(), b.top(), b.width(), b.height()});
        if (r.PtInRect(twips.x(), twips.y()))
            return i;
    }
    return -1;
}

bool validStartNumber(const QString& text)
{
    if (text.size() != 6)
        return false;
    // Only the ASCII digits 0 to 9 pass, and the length counts UTF-16 units.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QMap<int, QVariant> layoutColumns(const Surface& s, bool newRow)
{
    using namespace LayoutCol;
    QMap<int, QVariant> c;
    // Sizes are stored as single-precision floats.
    auto single = [](double v) { return QVariant(float(v)); };
    auto box = [&](int widthPos, const QRectF& r) {
        c.insert(widthPos, single(r.width()));
        c.insert(widthPos + 1, single(r.height()));
        c.insert(widthPos + 2, single(r.left()));
        c.insert(widthPos + 3, single(r.top()));
    };
    c.insert(chqWidth, single(s.cheque.width()));
    c.insert(chqHeight, single(s.cheque.height()));
    box(refWidth, s.ref);
    box(dateWidth, s.date);
    box(payWidth, s.pay);
    box(wordsWidth, s.words);
    box(amountWidth, s.amount);
    // picture is reset to an empty string on every save.
    c.insert(picture, QString(""));
    box(words2Width, s.words2);
    if (newRow)
        for (int f : {fontDate, fontPay, fontfigurs, fontAmount, fontRef})
            c.insert(f, 12);
    // cno is written as the integer typed on the face.
    c.insert(cno, s.cno);
    c.insert(apl, single(s.stamp.x()));
    c.insert(apt, single(s.stamp.y()));
    c.insert(lgl, single(s.logo.left()));
    c.insert(lgt, single(s.logo.top()));
    c.insert(lgw, single(s.logo.width()));
    c.insert(lgh, single(s.logo.height()));
    if (newRow)
        c.insert(bname, QString(""));
    return c;
}

QString fontColumn(const QString& boxName)
{
    static const QMap<QString, QString> columns{{QStringLiteral("Text1"), QStringLiteral("fontAmount")},
                                                {QStringLiteral("Text2"), QStringLiteral("fontfigurs")},
                                                {QStringLiteral("Text3"), QStringLiteral("fontRef")},
                                                {QStringLiteral("Text4"), QStringLiteral("fontDate")},
                                                {QStringLiteral("Text5"), QStringLiteral("fontPay")}};
    // A box without a font column gives an empty QString.
    return columns.value(boxName);
}

}  // namespace DesignRules
