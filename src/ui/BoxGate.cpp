#include "ui/BoxGate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <utility>

namespace BoxGate {
namespace {

const char* const kTakesInput = "takesInputInsideWrites";

struct Hooks {
    std::function<Writes()> now;
    std::function<void(std::function<void()>)> after;
    int letThrough = 0;
    bool waiting = false;                  // a write waits on another desk
    QList<QPointer<QWidget>> heldDuringWait;  // progress boxes it held back
};

Hooks& hooks()
{
    static Hooks h;
    return h;
}

Writes writesNow() { return hooks().now ? hooks().now() : Writes::None; }

bool userInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// The work's own: its progress box (with its Stop), or what is marked so.
bool takesInput(const QWidget* w)
{
    if (qobject_cast<const QProgressDialog*>(w->window()))
        return true;
    for (; w; w = w->parentWidget())
        if (w->property(kTakesInput).toBool())
            return true;
    return false;
}

QString failureText(const QString& what, const std::source_location& where)
{
    return QStringLiteral("%1, asked at %2:%3 (%4), while a write's transaction is open")
        .arg(what, QString::fromUtf8(where.file_name()))
        .arg(where.line())
        .arg(QString::fromUtf8(where.function_name()));
}

// A box that cannot wait for its write: in a debug build the program stops.
void heldBackInside(const QString& said)
{
#ifndef QT_NO_DEBUG
    qFatal("%s", qPrintable(said));
#endif
    qWarning("%s", qPrintable(said));
}

// The events turned inside a write of the window's thread reach no window
// but the work's own: a click or a key elsewhere would start other work
// inside the transaction (its box held open there, its writes lost with a
// rollback), and a window closed would go from under the work. A window's
// own dialog run by exec past the gate there is cancelled as it shows.
class InsideWrites : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool shows = event->type() == QEvent::Show;
        if ((!shows && !userInput(event->type())) || writesNow() != Writes::Here)
            return false;
        if (shows) {
            auto* d = qobject_cast<QDialog*>(watched);
            if (qobject_cast<QProgressDialog*>(d) && d->isWindow() && hooks().waiting) {
                hooks().heldDuringWait << d;
                QMetaObject::invokeMethod(d, &QWidget::hide, Qt::QueuedConnection);
                return false;
            }
            if (d && d->isWindow() && d->isModal() && !qobject_cast<QProgressDialog*>(d) &&
                hooks().letThrough == 0) {
                heldBackInside(QStringLiteral("The dialog %1 \"%2\" shown while a write's transaction is open")
                                   .arg(QString::fromLatin1(d->metaObject()->className()), d->windowTitle()));
                QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
            }
            return false;
        }
        // A window of the display passes what it takes on to its widgets,
        // which are judged here in turn.
        if (watched->isWindowType())
            return false;
        const auto* w = qobject_cast<const QWidget*>(watched);
        if (w && takesInput(w))
            return false;
        // A close passes only when the program itself closes the window.
        if (event->type() == QEvent::Close && !event->spontaneous())
            return false;
        event->ignore();
        return true;
    }
};

// Turns the events, with no user input, until no write of another thread
// is open; what stands then.
Writes waitOutOthers()
{
    Writes now = writesNow();
    while (now == Writes::Elsewhere) {
        const auto ended = std::make_shared<std::atomic<bool>>(false);
        hooks().after([ended] {
            *ended = true;
            // Wakes the window's thread below.
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
        });
        while (!*ended)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
        now = writesNow();
    }
    return now;
}

}  // namespace

void setWriteHooks(std::function<Writes()> now, std::function<void(std::function<void()>)> after)
{
    hooks().now = std::move(now);
    hooks().after = std::move(after);
    static InsideWrites* filter = nullptr;
    if (!filter && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        filter = new InsideWrites;
        qApp->installEventFilter(filter);
    }
}

bool mayShow(const QString& what, const std::source_location& where)
{
    if (hooks().letThrough > 0 || waitOutOthers() != Writes::Here)
        return true;
    heldBackInside(failureText(what, where));
    return false;
}

void showOutsideWrites(std::function<void()> show)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [show = std::move(show)] {
        if (writesNow() != Writes::None && hooks().after)
            hooks().after([show] { showOutsideWrites(show); });
        else
            show();
    });
}

bool writeOpenHere() { return writesNow() == Writes::Here; }

void waitBegins() { hooks().waiting = true; }

void waitEnds()
{
    hooks().waiting = false;
    // Shown from the events once the work goes on: a wait stopped ends its
    // work first, and its box goes with it unseen.
    for (const QPointer<QWidget>& held : std::exchange(hooks().heldDuringWait, {}))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [held] {
                if (held)
                    held->show();
            },
            Qt::QueuedConnection);
}

void takesInputInsideWrites(QWidget* w) { w->setProperty(kTakesInput, true); }

LetThrough::LetThrough() { ++hooks().letThrough; }
LetThrough::~LetThrough() { --hooks().letThrough; }

}  // namespace BoxGate
