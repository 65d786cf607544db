#include "kit/WindowSetup.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>
#include <cmath>

#include "kit/MODThm.h"
#include "kit/modLang.h"
#include "data/Globals.h"

void prepareWindow(QWidget* window)
{
    if (!window)
        return;
    // The icon bar keeps its own pictures and colours.
    if (window->objectName() != QLatin1String("frmMdi"))
        MODThm::applyTheme(window, window->findChild<QWidget*>(QStringLiteral("Picture1")), gTheme);
    modLang::applyLang(gLangIndex, window);
    WindowSetup::plainLabels(window);
}

namespace {

// Enter on a focused command button presses it, in every window: Qt does so
// only for a dialog's auto-default buttons, never in a plain window. A held
// key presses once, so a repeat never prints a second cheque.
class EnterPressesButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) ||
            (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled())
            return false;
        // Taken here, so Qt hands the key to no parent (nor to a dialog's default button).
        e->accept();
        if (!k->isAutoRepeat())
            button->click();
        return true;
    }
};

// Moves the focus on from w along its window's Tab order, as Tab does in
// any box. Reached through w's holder: a date box's own step walks its
// sections instead.
class FocusChain : public QWidget {
public:
    static void leave(QWidget* w, bool next)
    {
        QWidget* holder = w->isWindow() ? w : w->parentWidget();
        bool (QWidget::*step)(bool) = &FocusChain::focusNextPrevChild;
        (holder->*step)(next);
    }
};

// One rule for every date box, in every window.
// - A click selects the section under it (day, month or year), so typed
//   digits replace that section. Qt leaves the caret where the click fell,
//   and digits typed inside a section then make no date and are dropped. A
//   drag keeps the selection it made.
// - Tab and Shift+Tab leave the box, as they leave any other box: Qt walks
//   the day, month and year with them, so digits meant for the next box
//   went into the year. The arrows and the separators still move between
//   the sections. A date box editing a table's cell is left to the table,
//   whose Tab ends the edit and moves to the next cell.
class DateBoxRules : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            return tabLeaves(watched, static_cast<QKeyEvent*>(e));
        if (e->type() != QEvent::MouseButtonRelease ||
            static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton)
            return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        auto* box = edit ? qobject_cast<QDateTimeEdit*>(edit->parentWidget()) : nullptr;
        if (box && box->isEnabled() && !box->isReadOnly() && !edit->hasSelectedText())
            box->setSelectedSection(box->currentSection());
        return false;
    }

private:
    static bool tabLeaves(QObject* watched, const QKeyEvent* k)
    {
        if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab)
            return false;
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        auto* box = qobject_cast<QDateTimeEdit*>(watched);
        if (!box)
            return false;
        for (QWidget* w = box->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
            if (qobject_cast<QAbstractItemView*>(w))
                return false;
        FocusChain::leave(box, k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier));
        return true;
    }
};

// Installed once, as the application object is made, so every window, test
// windows included, has them from the start.
void installWindowRules()
{
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new EnterPressesButton(app));
    app->installEventFilter(new DateBoxRules(app));
    // The program ends only through Module1::endProgram. Qt would also end it
    // when a message box closes while the only other window shown is one Qt
    // does not count (the login window is a tool window).
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installWindowRules)

namespace WindowSetup {
namespace {

bool isNamedControl(const QObject* o)
{
    const QString n = o->objectName();
    return !n.isEmpty() && !n.startsWith(QLatin1String("qt_")) &&
           (o->isWidgetType() || qobject_cast<const QAction*>(o));
}

void collect(const QObject* parent, QList<QObject*>& out)
{
    for (QObject* child : parent->children()) {
        if (auto* w = qobject_cast<QWidget*>(child)) {
            // An owned window is a window of its own; a menu is part of its window.
            if (w->isWindow() && !qobject_cast<QMenu*>(w))
                continue;
        }
        if (isNamedControl(child))
            out << child;
        collect(child, out);
    }
}

}  // namespace

QList<QObject*> controls(QWidget* window)
{
    QList<QObject*> out;
    if (window)
        collect(window, out);
    return out;
}

QObject* findControl(QWidget* window, const QString& name)
{
    for (QObject* o : controls(window))
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return o;
    return nullptr;
}

Qt::WindowFlags fixedDialogFlags(Qt::WindowType type)
{
    return type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

void plainLabels(QWidget* window)
{
    if (!window)
        return;
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->textFormat() == Qt::AutoText)
            l->setTextFormat(Qt::PlainText);
}

int twipsToPixels(double twips)
{
    return int(std::lround(twips / 15.0));
}

void placeTwips(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

}  // namespace WindowSetup
