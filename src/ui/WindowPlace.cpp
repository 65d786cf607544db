#include "ui/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace WindowPlace {
namespace {

struct TestScreen {
    QRect whole, area;
};
TestScreen& testScreen()
{
    static TestScreen s;
    return s;
}

const QScreen* screenOf(const QWidget* w)
{
    return w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
}

int clampStart(int start, int length, int areaStart, int areaLength)
{
    // The start edge wins when the rectangle is too long for the area.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

}  // namespace

QRect screen(const QWidget* w)
{
    if (!testScreen().whole.isEmpty())
        return testScreen().whole;
    const QScreen* s = screenOf(w);
    return s ? s->geometry() : QRect();
}

QRect available(const QWidget* w)
{
    if (!testScreen().area.isEmpty())
        return testScreen().area;
    const QScreen* s = screenOf(w);
    return s ? s->availableGeometry() : QRect();
}

void setScreenForTests(const QRect& whole, const QRect& area) { testScreen() = {whole, area}; }

QRect inside(const QRect& rect, const QRect& area)
{
    if (area.isEmpty())
        return rect;
    return QRect(QPoint(clampStart(rect.x(), rect.width(), area.x(), area.width()),
                        clampStart(rect.y(), rect.height(), area.y(), area.height())),
                 rect.size());
}

QRect fit(const QRect& rect, const QRect& area)
{
    if (area.isEmpty())
        return rect;
    return inside(QRect(rect.topLeft(), rect.size().boundedTo(area.size())), area);
}

QRect clearOf(const QRect& preferred, const QRect& area, const QRect& keepClear)
{
    const QRect onScreen = inside(preferred, area);
    if (keepClear.isEmpty() || !onScreen.intersects(keepClear))
        return onScreen;
    // The parts of the area left, right, above and below what stays clear.
    const QRect parts[] = {
        QRect(QPoint(area.left(), area.top()), QPoint(keepClear.left() - 1, area.bottom())),
        QRect(QPoint(keepClear.right() + 1, area.top()), QPoint(area.right(), area.bottom())),
        QRect(QPoint(area.left(), area.top()), QPoint(area.right(), keepClear.top() - 1)),
        QRect(QPoint(area.left(), keepClear.bottom() + 1), QPoint(area.right(), area.bottom())),
    };
    std::optional<QRect> best;
    int bestDistance = 0;
    for (const QRect& part : parts) {
        if (part.width() < preferred.width() || part.height() < preferred.height())
            continue;
        const QRect r = inside(preferred, part);
        const int distance = (r.topLeft() - preferred.topLeft()).manhattanLength();
        if (!best || distance < bestDistance) {
            best = r;
            bestDistance = distance;
        }
    }
    return best.value_or(onScreen);
}

void centre(QWidget* w)
{
    if (!w)
        return;
    const QRect area = available(w);
    QRect frame = w->frameGeometry();
    frame.moveCenter(area.center());
    w->move(inside(frame, area).topLeft());  // a window's pos is its frame's
}

void fitWindow(QWidget* w, bool resizable)
{
    if (!w)
        return;
    // The frame counts once the desktop has given the window one.
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    const QRect area = available(w);
    const QRect placed = resizable ? fit(frame, area) : inside(frame, area);
    if (placed == frame)
        return;
    w->setGeometry(placed.marginsRemoved(margins));
}

void raiseOwned(QWidget* owner)
{
    if (!owner)
        return;
    for (QObject* o : owner->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w->isWindow() && w->isVisible() && w->windowType() != Qt::Popup) {
            w->raise();
            w->activateWindow();
        }
    }
}

}  // namespace WindowPlace
