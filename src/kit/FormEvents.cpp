#include "kit/FormEvents.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "ui/BoxGate.h"
#include "ui/Dialogs.h"

namespace FormEvents {
namespace {

class ActivateFilter : public QObject {
public:
    ActivateFilter(QWidget* window, std::function<void()> activate)
        : QObject(window), m_window(window), m_activate(std::move(activate))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != m_window)
            return false;
        switch (e->type()) {
        case QEvent::Show:
            if (!e->spontaneous()) {
                m_pending = false;
                QPointer<QWidget> w(m_window);
                QMetaObject::invokeMethod(
                    this, [this, w] {
                        if (w && w->isVisible())
                            m_activate();
                    },
                    Qt::QueuedConnection);
            }
            break;
        case QEvent::WindowDeactivate: {
            // By now the newly active window is known: another window of the
            // program, a dialog box over this one, or none (another program).
            const QWidget* now = QApplication::activeWindow();
            m_pending = now && now != m_window && !isBoxOver(now);
            break;
        }
        case QEvent::WindowActivate:
            if (m_pending) {
                m_pending = false;
                activateOutsideWrites();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Coming back to a window while a write of this thread is open (a Save
    // waiting on another desk, its events turning) starts none of the
    // window's work inside that transaction: it runs once the write is over.
    void activateOutsideWrites()
    {
        if (!BoxGate::writeOpenHere()) {
            m_activate();
            return;
        }
        BoxGate::showOutsideWrites([self = QPointer<ActivateFilter>(this)] {
            if (self && self->m_window->isVisible())
                self->m_activate();
        });
    }

    QWidget* m_window;
    std::function<void()> m_activate;
    bool m_pending = false;
};

}  // namespace

void onActivate(QWidget* window, std::function<void()> activate)
{
    window->installEventFilter(new ActivateFilter(window, std::move(activate)));
}

}  // namespace FormEvents
