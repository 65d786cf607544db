/*
 * Collects helpers that windows share: twip-to-pixel placement, building controls, taking a window
 * out of Forms::registry as it closes, exit and close questions, and closing the other shown
 * windows. Closing the others takes three steps: shownWindowsBut lists the windows,
 * askBeforeClosing finds any window that must stay, and closeAsked closes the rest while keeping
 * the registry in step.
 */
#include "kit/WindowKit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "kit/Forms.h"
#include "data/Globals.h"
#include "data/Login.h"
#include "data/unsure/UnsureWrite.h"
#include "data/unsure/UnsureTexts.h"
#include "ui/Dialogs.h"

namespace WindowKit {

// 15 twips make one pixel, rounded at +7: 22 twips give 1 pixel, 23 give 2, and 1500 give 100.
int px(int twips) { return (twips + 7) / 15; }

void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

QFont tahoma(double points, bool bold)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

void unloadSelf(QWidget* w)
{
    auto& reg = Forms::registry();
    const QByteArray name = w->metaObject()->className();
    // The entry is removed only while it points to this window, so a newer window of the same
    // class keeps its entry.
    if (reg.value(name) == w)
        reg.remove(name);
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    w->close();
}

void tellUnsureOnClose(QWidget* w, Db::UnsureWrite& write)
{
    // The warning appears only for a pending write that has not been named; the write is released
    // in either case.
    if (write.pending() && !write.named())
        MsgBox(write.closedText(), QMessageBox::Ok, QMessageBox::Warning, QString(), w);
    write.release();
}

bool askExit(QWidget* w, const QString& question)
{
    const QString unknown = Db::exitUnknownText();
    // A non-empty unknown-outcome text comes first, and the box then becomes a warning.
    const QString text = unknown.isEmpty() ? question : unknown + QStringLiteral("\n\n") + question;
    if (MsgBox(text, QMessageBox::Yes | QMessageBox::No, unknown.isEmpty() ? QMessageBox::NoIcon : QMessageBox::Warning,
               QString(), w) != QMessageBox::Yes)
        return false;
    // Runs only after Yes.
    Db::namedAtExit();
    return true;
}

void bringForward(QWidget* w)
{
    // Raising a minimized window leaves it on the task bar.
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

void whiteBackground(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
}

QLabel* hiddenLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->hide();
    return l;
}

QWidget* bottomBar(QWidget* window, int width, int height, int windowHeight)
{
    auto* bar = new QWidget(window);
    bar->setObjectName(QStringLiteral("Picture1"));
    bar->setAutoFillBackground(true);
    place(bar, 0, windowHeight - height, width, height);
    return bar;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                    int height)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // With autoDefault off, Enter in the window does not press this button.
    b->setAutoDefault(false);
    place(b, left, top, width, height);
    return b;
}

void keyProof(QPushButton* b)
{
    // With no focus and never being the default, the button is not pressed by keys and is reached
    // only by clicking.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setDefault(false);
}

QList<QPointer<QWidget>> shownWindowsBut(const QWidget* asking, std::initializer_list<const char*> keep)
{
    // Keeps the asking window, every window it owns, and every window whose class inherits one of
    // the keep names.
    const auto kept = [&](const QWidget* w) {
        if (w == asking || (asking && asking->isAncestorOf(w)))
            return true;
        for (const char* name : keep)
            if (w->inherits(name))
                return true;
        return false;
    };
    QList<QPointer<QWidget>> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        // Popups, tooltips and the desktop are not windows that need closing.
        if (w->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop && !kept(w))
            shown << w;
    }
    return shown;
}

QWidget* askBeforeClosing(const QList<QPointer<QWidget>>& windows, bool savable)
{
    // A window waiting on a box of its own is in the middle of its work:
    // found before anything is asked.
    for (const QPointer<QWidget>& w : windows) {
        // A window that was already deleted shows up as a null QPointer and is skipped.
        if (!w || !w->isVisible())
            continue;
        for (const QWidget* child : w->findChildren<QWidget*>())
            if (child->isWindow() && child->isVisible() && child->isModal())
                return w;
    }
    // The second pass starts only when no window is waiting on its own box, so no window is asked
    // to confirm while another one is busy.
    for (const QPointer<QWidget>& w : windows) {
        if (!w || !w->isVisible())
            continue;
        if (auto* asks = dynamic_cast<AsksBeforeClose*>(w.data()); asks && !asks->workMayGo(savable))
            return w;
    }
    return nullptr;
}

QWidget* closeAsked(const QList<QPointer<QWidget>>& windows)
{
    for (const QPointer<QWidget>& w : windows) {
        if (!w || !w->isVisible())
            continue;
        // Out of the registry first: its close is the program's own, which
        // asks nothing (the question was asked), and an opening from here on
        // makes a new window rather than finding the closed one before it is
        // deleted.
        const QByteArray name = w->metaObject()->className();
        const bool registered = Forms::registry().value(name) == w.data();
        if (registered)
            Forms::registry().remove(name);
        if (!w->close()) {
            // A window that refuses to close is put back in the registry, unless another window
            // has taken its name in the meantime.
            if (registered && w && !Forms::registry().contains(name))
                Forms::registry().insert(name, w.data());
            return w;
        }
    }
    return nullptr;
}

QWidget* closeWindowsBut(const QWidget* asking, std::initializer_list<const char*> keep)
{
    const QList<QPointer<QWidget>> windows = shownWindowsBut(asking, keep);
    if (QWidget* kept = askBeforeClosing(windows))
        return kept;
    // Windows are closed only when none of them objected to being asked.
    return closeAsked(windows);
}

// Only Escape with no modifiers counts, so Shift+Escape does not.
bool isCancelKey(const QKeyEvent* e) { return e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier; }

bool adminOrRefused(const QString& refusal)
{
    // Users who are not administrators see the refusal and get false.
    if (Login::isAdmin(gUserType))
        return true;
    MsgBox(refusal);
    return false;
}

QHash<QString, QString> captions(const QWidget* window, std::initializer_list<ColumnControl> columns)
{
    QHash<QString, QString> out;
    for (const auto& [column, control] : columns) {
        const QObject* o = window->findChild<QObject*>(QString::fromLatin1(control));
        QString text;
        if (const auto* l = qobject_cast<const QLabel*>(o))
            text = l->text();
        else if (const auto* b = qobject_cast<const QAbstractButton*>(o))
            text = b->text();
        else if (const auto* g = qobject_cast<const QGroupBox*>(o))
            text = g->title();
        // A control that is found but has no text type of these three adds an empty caption; a
        // control that is missing leaves its column out.
        if (o)
            out.insert(QString::fromLatin1(column), text);
    }
    return out;
}

}  // namespace WindowKit
