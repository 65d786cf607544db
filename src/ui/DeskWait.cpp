#include "ui/DeskWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <utility>

namespace DeskWait {
namespace {

std::atomic<bool> pointerUp{false};
std::atomic<bool> noteUp{false};
std::atomic<bool> boxUp{false};
// While a note of its own waits to be shown by the display, the events it
// takes may hold the end of the wait: it comes once the note is drawn.
bool exposing = false;
bool endHeld = false;

QPointer<QLabel>& note()
{
    static QPointer<QLabel> n;
    return n;
}

std::function<QString()>& noteText()
{
    static std::function<QString()> t;
    return t;
}

bool onWindowThread()
{
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

// The thread is back in an event loop: the wait is over.
void end()
{
    if (exposing) {
        endHeld = true;
        return;
    }
    if (note())
        delete note().data();
    noteUp = false;
    if (pointerUp.exchange(false))
        QGuiApplication::restoreOverrideCursor();
}

bool onScreen(const QWidget* w) { return w && w->isVisible() && !w->isMinimized(); }

// The windows last made active, the newest last. A box that closed before
// the wait (a question answered) may still count as the active window until
// the window system says otherwise; the note goes on the window under it.
QList<QPointer<QWidget>>& activated()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

void followActivation()
{
    static bool following = false;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (following || !app)
        return;
    following = true;
    QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [](QWindow* focus) {
        if (!focus)
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() != focus)
                continue;
            QList<QPointer<QWidget>>& list = activated();
            list.removeIf([w](const QPointer<QWidget>& p) { return !p || p == w; });
            list.append(w);
            if (list.size() > 8)
                list.removeFirst();
            return;
        }
    });
}

// The window the note goes on: the active one while it is shown, else the
// one active before it, else any shown.
QWidget* noteWindow()
{
    if (QWidget* w = QApplication::activeWindow(); onScreen(w))
        return w;
    const QList<QPointer<QWidget>>& list = activated();
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if (onScreen(*it))
            return *it;
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (onScreen(w) && !(w->windowFlags() & Qt::Popup))
            found = w;
    return found;
}

// A window of its own is drawn only once the display server has shown it
// (exposed): a paint before that goes nowhere, and no event loop turns
// before the wait is over. The display's events are taken here until then,
// for a moment at most; a click or a key waits for the loop.
void awaitShown(QWidget* note)
{
    constexpr int kShownWithinMs = 2000;
    QElapsedTimer clock;
    clock.start();
    exposing = true;
    while (note->windowHandle() && !note->windowHandle()->isExposed() && clock.elapsed() < kShownWithinMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!note->windowHandle()->isExposed())
            QThread::msleep(5);
    }
    exposing = false;
    if (std::exchange(endHeld, false))
        QTimer::singleShot(0, QCoreApplication::instance(), [] { end(); });
}

// A question answered just before the wait has closed, yet no event loop
// has turned since: what the window manager uncovered is drawn by nobody,
// so the windows it stood over keep its pixels, half drawn. They are drawn
// again here and now, before the note goes on one.
void redrawWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (onScreen(w) && w->windowType() != Qt::Popup && w->windowHandle() && w->windowHandle()->isExposed())
            w->repaint();
}

void showNote(QString text = QString())
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    redrawWindows();
    // On the window that waits, whose surface is shown already; without one
    // (the start), a small window of its own.
    QWidget* window = noteWindow();
    if (text.isEmpty() && noteText())
        text = noteText()();
    auto* label = new QLabel(text.isEmpty() ? QStringLiteral("Waiting for the database...") : text, window);
    if (!window)
        label->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    label->setObjectName(QStringLiteral("deskWaitNote"));
    label->setFrameShape(QFrame::Box);
    label->setMargin(8);
    label->setAutoFillBackground(true);
    label->setPalette(QPalette(QColor(Qt::black), QColor(255, 255, 225)));
    label->adjustSize();
    const QRect area = window ? window->rect() : QApplication::primaryScreen()->availableGeometry();
    label->move(area.center() - label->rect().center());
    label->show();
    label->raise();
    if (!window)
        awaitShown(label);
    // No event loop turns before the wait is over: painted here and now.
    label->repaint();
    note() = label;
    noteUp = label->isVisible();
}

}  // namespace

void begin()
{
    if (!onWindowThread())
        return;
    followActivation();
    if (pointerUp)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    pointerUp = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] { end(); });
}

void waited(qint64 ms)
{
    if (ms < kNoteAfterMs || !onWindowThread())
        return;
    begin();
    if (!note())
        showNote();
}

void noteNow(const QString& text)
{
    if (!onWindowThread())
        return;
    begin();
    if (note())
        delete note().data();
    showNote(text);
}

bool shown() { return pointerUp; }

void showsBox(bool up) { boxUp = up; }

bool noteShown() { return noteUp || boxUp; }

void setNoteText(std::function<QString()> text)
{
    noteText() = std::move(text);
    if (onWindowThread())
        followActivation();
}

}  // namespace DeskWait
