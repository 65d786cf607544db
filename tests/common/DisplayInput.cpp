#include "DisplayInput.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QHash>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QKeySequence>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace DisplayInput {
namespace {

// Runs xdotool on the test's display and waits for it to end: the events
// are then with the X server, and waitFor lets Qt take them.
void xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        ADD_FAILURE() << "xdotool " << args.join(' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString() << p.errorString().toStdString();
}

QPoint centreOr(const QWidget* w, QPoint at)
{
    return at.isNull() ? w->rect().center() : at;
}

QWindow* windowOf(QWidget* w)
{
    return w->window()->windowHandle();
}

QPoint inWindow(QWidget* w, QPoint at);

// Puts the pointer on the point of w's window as the X server has the window
// now, and waits until Qt places the window there too: a window manager may
// still be moving it, and Qt routes the click by where it knows the window.
void pointAt(QWidget* w, QPoint at)
{
    const QPoint local = inWindow(w, at);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The window's own handle: a window the system recreated (one that no
        // window manager manages, such as a note over the others) keeps its
        // widget's first id.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(windowOf(w)->winId()),
                 QString::number(local.x()), QString::number(local.y())});
        if (waitFor([&] { return QCursor::pos() == w->window()->mapToGlobal(local); }, 10000))
            return;
        // Qt can keep a place for the window that the window manager never
        // gave it (the manager moved the frame before Qt asked where the
        // window was, and told it nothing after). A small move of Qt's own
        // makes the manager report where the window stands.
        QWidget* top = w->window();
        top->move(top->pos() + QPoint(1, 1));
    }
    // Where each side has things, so a miss on a busy display can be read.
    const QPoint want = w->window()->mapToGlobal(local);
    const QRect frame = w->window()->frameGeometry();
    const QRect screen = w->window()->screen()->geometry();
    ADD_FAILURE() << "the pointer does not reach " << w->objectName().toStdString() << " where Qt has it: at "
                  << QCursor::pos().x() << "," << QCursor::pos().y() << ", wanted " << want.x() << ","
                  << want.y() << ", window frame " << frame.x() << "," << frame.y() << " " << frame.width()
                  << "x" << frame.height() << " on a screen of " << screen.width() << "x" << screen.height();
}

QPoint inWindow(QWidget* w, QPoint at)
{
    return w->mapTo(w->window(), centreOr(w, at));
}

// A user's click starts with no button held; QTest remembers the buttons an
// earlier test pressed and never released.
void noButtonHeld()
{
    QTestPrivate::qtestMouseButtons = Qt::NoButton;
}

}  // namespace

bool real()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool missing()
{
    return qEnvironmentVariableIsSet("QUILLET_TEST_ON_DISPLAY") && !real();
}

void click(QWidget* w, QPoint at)
{
    if (real()) {
        pointAt(w, at);
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
    } else {
        noButtonHeld();
        QTest::mouseClick(windowOf(w), Qt::LeftButton, Qt::NoModifier, inWindow(w, at));
    }
}

namespace {

// The pointer onto w at at, as a user's hand moves it there.
void moveTo(QWidget* w, QPoint at)
{
    if (real()) {
        pointAt(w, at);
    } else {
        noButtonHeld();
        QTest::mouseMove(windowOf(w), inWindow(w, at));
    }
}

// Whether the pointer stands on w at at where Qt has w now (offscreen no
// window manager moves a window under it).
bool pointerOn(const QWidget* w, QPoint at)
{
    return !real() || QCursor::pos() == w->mapToGlobal(centreOr(w, at));
}

}  // namespace

bool clickWhen(QWidget* w, const std::function<QPoint()>& place, const std::function<bool()>& ready, int ms)
{
    QDeadlineTimer deadline(ms);
    for (int round = 0;; ++round) {
        const QPoint at = place();
        // Coming back to a place the pointer already holds moves nothing
        // and tells the window nothing: step off it first.
        if (round > 0)
            moveTo(w, at + QPoint(0, 1));
        moveTo(w, at);
        const auto onIt = [&] { return place() == at && pointerOn(w, at); };
        // Until the window has acted on the pointer, or moved from under it;
        // a pointer that told it nothing is moved again after a while.
        waitFor([&] { return !onIt() || ready(); }, int(std::min<qint64>(2000, deadline.remainingTime())));
        if (onIt() && ready()) {
            if (real()) {
                xdotool({QStringLiteral("click"), QStringLiteral("1")});
            } else {
                noButtonHeld();
                QTest::mouseClick(windowOf(w), Qt::LeftButton, Qt::NoModifier, inWindow(w, at));
            }
            return true;
        }
        if (deadline.hasExpired()) {
            ADD_FAILURE() << "what the click on " << w->objectName().toStdString()
                          << " acts on was never ready under the pointer";
            return false;
        }
    }
}

void press(QWidget* w, QPoint at)
{
    if (real()) {
        pointAt(w, at);
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    } else {
        noButtonHeld();
        QTest::mousePress(windowOf(w), Qt::LeftButton, Qt::NoModifier, inWindow(w, at));
    }
}

void release(QWidget* w, QPoint at)
{
    if (real())
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    else
        QTest::mouseRelease(windowOf(w), Qt::LeftButton, Qt::NoModifier, inWindow(w, at));
}

void type(QWidget* window, const QString& text)
{
    if (real()) {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("--"), text});
        return;
    }
    for (QChar c : text)
        QTest::keyClick(windowOf(window), c.toLatin1());
}

void key(QWidget* window, const QString& keys)
{
    const QKeyCombination combo = QKeySequence(keys)[0];
    if (real()) {
        // X names: modifiers in lower case, letters as typed unshifted.
        QStringList parts = QKeySequence(combo).toString(QKeySequence::PortableText).split(QLatin1Char('+'));
        QString last = parts.takeLast();
        static const QHash<QString, QString> xNames{{QStringLiteral("Backspace"), QStringLiteral("BackSpace")},
                                                    {QStringLiteral("Esc"), QStringLiteral("Escape")}};
        last = last.size() == 1 ? last.toLower() : xNames.value(last, last);
        for (QString& m : parts)
            m = m.toLower();
        xdotool({QStringLiteral("key"), (parts << last).join(QLatin1Char('+'))});
        return;
    }
    Qt::Key k = combo.key();
    // A user's Shift+Tab arrives as Backtab.
    if (k == Qt::Key_Tab && (combo.keyboardModifiers() & Qt::ShiftModifier))
        k = Qt::Key_Backtab;
    QTest::keyClick(windowOf(window), k, combo.keyboardModifiers());
}

bool listShown(const QComboBox* box)
{
    const QWindow* frame = box->view()->window()->windowHandle();
    return box->view()->isVisible() && frame && frame->isExposed();
}

bool waitFor(const std::function<bool()>& cond, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace DisplayInput
