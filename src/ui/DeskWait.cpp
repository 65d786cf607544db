#include "ui/DeskWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <utility>

#include "ui/BoxGate.h"

namespace DeskWait {
namespace {

std::atomic<bool> pointerUp{false};
std::atomic<bool> noteUp{false};
std::atomic<bool> boxUp{false};
// While a note of its own waits to be shown by the display, the events it
// takes may hold the end of the wait: it comes once the note is drawn.
bool exposing = false;
bool endHeld = false;
// While a wait with a Stop turns the events, the end of the wait is held
// as well: the pause is the wait.
bool pausing = false;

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

std::function<QString()>& stopText()
{
    static std::function<QString()> t;
    return t;
}

std::function<QString()>& stopNoteText()
{
    static std::function<QString()> t;
    return t;
}

// The note of a wait with a Stop, and whether the Stop was pressed.
struct Stoppable {
    QPointer<QFrame> note;
    QPointer<QEventLoop> turning;
    bool stopped = false;
};

Stoppable& stoppable()
{
    static Stoppable s;
    return s;
}

void stopWait()
{
    stoppable().stopped = true;
    if (stoppable().turning)
        stoppable().turning->quit();
}

// Escape stops the wait, whichever widget has the keyboard.
class EscapeStops : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        stopWait();
        return true;
    }
};

bool onWindowThread()
{
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

// The thread is back in an event loop: the wait is over.
void end()
{
    if (exposing || pausing) {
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

QString noteWords(QString text = QString())
{
    if (text.isEmpty() && noteText())
        text = noteText()();
    return text.isEmpty() ? QStringLiteral("Waiting for the database...") : text;
}

// The note's colours, whatever theme its window wears: black on pale
// yellow, and a button (the Stop) of the desktop's colour with the ink that
// reads on it.
QPalette notePalette()
{
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Window, QColor(255, 255, 225));
    p.setColor(QPalette::WindowText, Qt::black);
    const QColor button = p.color(QPalette::Active, QPalette::Button);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, qGray(button.rgb()) >= 128 ? QColor(Qt::black) : QColor(Qt::white));
    return p;
}

// Puts up a note, made by make on the window that waits (or, with none or
// when ownWindow, as a small window of its own over it), drawn here and now:
// no event loop may turn before the wait is over. A window of its own stands
// above every window of the program, another one covering the one that
// waits or a modal box shown since, and takes the click that none blocks.
template <typename Note>
Note* putUp(const std::function<Note*(QWidget* window)>& make, bool ownWindow = false)
{
    redrawWindows();
    QWidget* window = noteWindow();
    Note* n = make(window);
    const bool own = ownWindow || !window;
    if (own && n->windowType() != Qt::ToolTip)
        n->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    n->setAutoFillBackground(true);
    n->setPalette(notePalette());
    n->adjustSize();
    const QRect area = !window ? QApplication::primaryScreen()->availableGeometry()
                       : own   ? QRect(window->mapToGlobal(QPoint(0, 0)), window->size())
                               : window->rect();
    n->move(area.center() - n->rect().center());
    n->show();
    n->raise();
    if (own)
        awaitShown(n);
    n->repaint();
    return n;
}

void showNote(const QString& text = QString())
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QLabel* label = putUp<QLabel>([&](QWidget* window) {
        auto* l = new QLabel(noteWords(text), window);
        l->setObjectName(QStringLiteral("deskWaitNote"));
        l->setFrameShape(QFrame::Box);
        l->setMargin(8);
        return l;
    });
    note() = label;
    noteUp = label->isVisible();
}

void showStopNote()
{
    if (note())
        delete note().data();
    stoppable().note = putUp<QFrame>([](QWidget* window) {
        auto* frame = new QFrame(window, Qt::ToolTip | Qt::FramelessWindowHint);
        frame->setObjectName(QStringLiteral("deskWaitStopNote"));
        frame->setFrameShape(QFrame::Box);
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(8, 8, 8, 8);
        const QString said = stopNoteText() ? stopNoteText()() : QString();
        row->addWidget(new QLabel(said.isEmpty() ? QStringLiteral("Waiting for another desk that is saving on this "
                                                                  "account or this cheque number. Stop or Esc ends "
                                                                  "the wait; nothing is stored then.")
                                                 : said,
                                  frame));
        auto* stop = new QPushButton(stopText() ? stopText()() : QStringLiteral("Stop"), frame);
        stop->setObjectName(QStringLiteral("deskWaitStop"));
        stop->setFocusPolicy(Qt::NoFocus);
        QObject::connect(stop, &QPushButton::clicked, stop, [] { stopWait(); });
        row->addWidget(stop);
        BoxGate::takesInputInsideWrites(frame);
        return frame;
    }, true);
    noteUp = true;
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

bool pause(int ms)
{
    if (!onWindowThread() || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QThread::msleep(ulong(ms));
        return true;
    }
    Stoppable& s = stoppable();
    // Escape stops from the moment the Stop may show: putting the note up
    // turns the events too.
    EscapeStops escape;
    qApp->installEventFilter(&escape);
    const auto escapeGoes = qScopeGuard([&] { qApp->removeEventFilter(&escape); });
    BoxGate::waitBegins();
    begin();
    if (!s.note)
        showStopNote();
    else
        s.note->raise();  // over a box the wait's own work put up since
    if (s.stopped)
        return false;
    QEventLoop turning;
    s.turning = &turning;
    QTimer::singleShot(ms, &turning, &QEventLoop::quit);
    pausing = true;
    // The events turn: what closed before the wait is drawn over, and the
    // note's Stop is taken; no other input reaches a window while the Save's
    // write is open (BoxGate).
    turning.exec();
    pausing = false;
    if (std::exchange(endHeld, false))
        QTimer::singleShot(0, QCoreApplication::instance(), [] { end(); });
    return !s.stopped;
}

void pauseEnds()
{
    Stoppable& s = stoppable();
    s.stopped = false;
    if (onWindowThread())
        BoxGate::waitEnds();
    if (!s.note)
        return;
    delete s.note.data();
    noteUp = bool(note());
}

void setStopText(std::function<QString()> text) { stopText() = std::move(text); }

void setStopNoteText(std::function<QString()> text) { stopNoteText() = std::move(text); }

void setNoteText(std::function<QString()> text)
{
    noteText() = std::move(text);
    if (onWindowThread())
        followActivation();
}

}  // namespace DeskWait
