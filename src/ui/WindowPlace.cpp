#include "ui/WindowPlace.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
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

QMargins& usual()
{
    static QMargins frame;
    return frame;
}

bool takesFrame(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && !w->windowFlags().testFlag(Qt::FramelessWindowHint) && type != Qt::Popup &&
           type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

// The frame the desktop gave w; none while it has not framed it.
QMargins ownFrame(const QWidget* w)
{
    if (const QWindow* h = w->windowHandle())
        return h->frameMargins();  // the window system's word, not the widget's cached one
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

QRect frameRect(const QWidget* w, const QMargins& frame) { return w->geometry().marginsAdded(frame); }

// Places a window once more when the desktop frames it, if its frame is not
// the one it was placed with, then goes.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget* w, const QMargins& assumed) : QObject(w), m_window(w), m_assumed(assumed)
    {
        setObjectName(QStringLiteral("qt_frameWatch"));
        w->installEventFilter(this);
        if (QWindow* h = w->windowHandle())
            h->installEventFilter(this);
    }
    static FrameWatch* of(QWidget* w, const QMargins& assumed)
    {
        auto* watch = w->findChild<FrameWatch*>(QStringLiteral("qt_frameWatch"), Qt::FindDirectChildrenOnly);
        return watch ? watch : new FrameWatch(w, assumed);
    }
    std::optional<bool> fit;  // resizable
    bool centred = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
        case QEvent::Show:
        case QEvent::WindowActivate:
            break;
        case QEvent::Hide:
            deleteLater();  // the next showing places the window anew
            return false;
        default:
            return false;
        }
        if (m_done || !m_window)
            return false;
        const QMargins own = ownFrame(m_window);
        if (own.isNull())
            return false;
        m_done = true;
        usual() = own;
        if (own != m_assumed) {
            // After the event that told: placing moves the window, which
            // sends events of its own.
            QMetaObject::invokeMethod(
                m_window,
                [w = m_window, fit = fit, centred = centred] {
                    if (!w)
                        return;
                    if (fit)
                        fitWindow(w, *fit);
                    if (centred)
                        centre(w);
                },
                Qt::QueuedConnection);
        }
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QMargins m_assumed;
    bool m_done = false;
};

// The frame of a shown window of the program, when none has been seen yet.
void learnUsualFrame()
{
    if (!usual().isNull())
        return;
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other->isVisible() && takesFrame(other) && !ownFrame(other).isNull()) {
            usual() = ownFrame(other);
            return;
        }
}

// w's frame for placing it, and a watch that places it again when the frame
// it has then is only assumed.
QMargins frameFor(QWidget* w, FrameWatch** watch)
{
    *watch = nullptr;
    if (!takesFrame(w))
        return {};
    const QMargins own = ownFrame(w);
    if (!own.isNull()) {
        usual() = own;
        return own;
    }
    learnUsualFrame();
    *watch = FrameWatch::of(w, usual());
    return usual();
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

double scaleToFit(const QSize& size, const QSize& room)
{
    if (room.isEmpty() || size.isEmpty())
        return 1.0;
    return std::min({1.0, double(room.width()) / size.width(), double(room.height()) / size.height()});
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

QMargins usualFrame() { return usual(); }
void setUsualFrame(const QMargins& frame) { usual() = frame; }

QMargins frameOf(const QWidget* w)
{
    if (!w || !takesFrame(w))
        return {};
    const QMargins own = ownFrame(w);
    return own.isNull() ? usual() : own;
}

// Both place a window by its client area (setGeometry), the frame's place
// worked out from the frame: a frame the desktop adds later then grows
// around the client where it was counted.
void centre(QWidget* w)
{
    if (!w)
        return;
    FrameWatch* watch = nullptr;
    const QMargins margins = frameFor(w, &watch);
    if (watch)
        watch->centred = true;
    const QRect area = available(w);
    QRect frame = frameRect(w, margins);
    frame.moveCenter(area.center());
    w->setGeometry(inside(frame, area).marginsRemoved(margins));
}

void fitWindow(QWidget* w, bool resizable)
{
    if (!w)
        return;
    FrameWatch* watch = nullptr;
    const QMargins margins = frameFor(w, &watch);
    if (watch)
        watch->fit = resizable || watch->fit.value_or(false);
    const QRect frame = frameRect(w, margins);
    const QRect area = available(w);
    const QRect placed = resizable ? fit(frame, area) : inside(frame, area);
    if (placed == frame)
        return;
    w->setGeometry(placed.marginsRemoved(margins));
}

namespace {

// On owner: each child added is watched; on a watched window of owner: at
// each showing (sent after its native window is made, before it is shown),
// its tie to owner's native window goes.
class OwnedAlone : public QObject {
public:
    explicit OwnedAlone(QWidget* owner) : QObject(owner), m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_owner && e->type() == QEvent::ChildAdded) {
            if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child()))
                w->installEventFilter(this);
        } else if (e->type() == QEvent::Show) {
            auto* w = qobject_cast<QWidget*>(watched);
            // A plain window is no dialog of owner's for the desktop anyway.
            const bool ownedDialog = w && w->isWindow() && w->parentWidget() == m_owner &&
                                     w->windowType() == Qt::Dialog && !w->isModal();
            if (ownedDialog && w->windowHandle())
                w->windowHandle()->setTransientParent(nullptr);
        }
        return false;
    }

private:
    QWidget* m_owner;
};

}  // namespace

void minimizeOwnedAlone(QWidget* owner)
{
    if (owner)
        owner->installEventFilter(new OwnedAlone(owner));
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
