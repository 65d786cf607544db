#include "ui/Autocomplete.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QWindow>
#include <utility>

#include "ui/Dialogs.h"

namespace Autocomplete {
namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;

QString charOf(int key)
{
    const char32_t c = char32_t(key);
    return QString::fromUcs4(&c, 1);
}

// The first item that begins with the typed text; an item that is the
// typed text whole comes before every longer one, wherever it stands: a name
// typed in full is that name, never another that starts with it.
int findPrefix(const QComboBox* box, const QString& typed)
{
    int first = -1;
    for (int i = 0; i < box->count(); ++i) {
        const QString item = box->itemText(i);
        if (!item.startsWith(typed, Qt::CaseInsensitive))
            continue;
        if (item.size() == typed.size())
            return i;
        if (first < 0)
            first = i;
    }
    return first;
}

// Keys with which a combo box opens its list itself.
bool opensList(const QKeyEvent* ke)
{
    const bool alt = ke->modifiers() & Qt::AltModifier;
    return ke->key() == Qt::Key_F4 || (alt && (ke->key() == Qt::Key_Down || ke->key() == Qt::Key_Up));
}

// The completion last shown in a box: the text it put there and how much of
// it was typed. Kept because the edit part can lose its selection while the
// list opens (Qt deselects on a queued call), and the next key must still
// replace the completed tail, not add to the whole item.
const char* const kShown = "typeAheadShown";
const char* const kTyped = "typeAheadTyped";

// Routes the key presses of a box (the focus widget; it hands keys on to its
// edit part) and of its open list, and the clicks that close the list.
class TypeAhead : public QObject {
public:
    TypeAhead(QComboBox* box, Reader names) : QObject(box), m_box(box), m_names(std::move(names)) {}

    // The list read again, when it is one of shared records.
    void readAgain()
    {
        if (!m_names)
            return;
        if (const std::optional<QStringList> names = m_names())
            refill(m_box, *names);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box) {
            // The window comes back (from another window, not from a box
            // over it), or the list is about to open by its arrow (a press
            // on the box itself: the text takes its own presses) or by its
            // keys.
            if (event->type() == QEvent::WindowDeactivate)
                m_underBox = isBoxOver(QApplication::activeWindow());
            if ((event->type() == QEvent::WindowActivate && !std::exchange(m_underBox, false)) ||
                event->type() == QEvent::MouseButtonPress ||
                (event->type() == QEvent::KeyPress && opensList(static_cast<QKeyEvent*>(event)) &&
                 !m_box->view()->isVisible()))
                readAgain();
        }
        if (watched->isWindowType())
            return event->type() == QEvent::MouseButtonRelease &&
                   releaseOutside(static_cast<QWindow*>(watched), static_cast<QMouseEvent*>(event));
        if (event->type() == QEvent::Show && watched != m_box)
            m_pressed = nullptr;  // an open list takes its own clicks
        if (event->type() == QEvent::MouseButtonPress && watched != m_box)
            return clickOutside(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
        if (event->type() == QEvent::FocusOut && watched == m_box &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            m_box->setProperty(kShown, QVariant());  // what comes back is edited as it stands
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress && ke->matches(QKeySequence::SelectAll)) {
            // Ctrl+A selects the whole text, as in any text box, the list
            // open or not: the next key replaces it.
            m_box->setProperty(kShown, QVariant());
            if (QLineEdit* edit = m_box->lineEdit())
                edit->selectAll();
            return true;
        }
        if (watched != m_box && (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab)) {
            // Leaving the box with the list open: the list closes and the
            // key moves the focus on as it would with the list closed.
            ke->accept();
            if (event->type() == QEvent::KeyPress)
                passOn(ke);
            return true;
        }
        const int key = keyCode(ke);
        if (key < 0)
            return false;
        if (watched == m_box)
            return event->type() == QEvent::KeyPress && completeCombo(m_box, key) == 0;
        // The open list has the keyboard: typing still goes to the edit part.
        if (key == 27)
            return false;  // the list closes itself
        if (event->type() == QEvent::ShortcutOverride) {
            // The list would take Enter here already; claim the key instead.
            ke->accept();
            return true;
        }
        if (key == kEnter) {
            passOn(ke);
            return true;
        }
        completeCombo(m_box, key);
        return true;
    }

private:
    // Closes the list and hands the key to the box, as if it had been
    // pressed there.
    void passOn(const QKeyEvent* ke)
    {
        m_box->hidePopup();
        QKeyEvent again(QEvent::KeyPress, ke->key(), ke->modifiers(), ke->text());
        QCoreApplication::sendEvent(m_box, &again);
    }

    // A press outside the open list closes it; Qt then drops the press (it
    // hands it on only on some platforms), so the user's click on another
    // field would only put the caret back into this box. The press goes on
    // to the widget under the pointer, which takes the focus as for any click.
    bool clickOutside(QWidget* popup, QMouseEvent* me)
    {
        if (!popup->isWindow() || popup->rect().contains(me->position().toPoint()))
            return false;
        const QPointF global = me->globalPosition();
        m_box->setProperty(kShown, QVariant());
        m_box->hidePopup();
        QWidget* target = QApplication::widgetAt(global.toPoint());
        // A click on the box itself only closes the list, as Qt does.
        if (!target || target == m_box || m_box->isAncestorOf(target) || target->window() == popup)
            return true;
        // The window manager never saw the click: a click into another
        // window of the program brings that window forward itself.
        if (!target->isActiveWindow()) {
            target->activateWindow();
            target->window()->raise();
        }
        // Qt gives the focus on a click only for the platform's own presses.
        for (QWidget* w = target; w && !w->isWindow(); w = w->parentWidget()) {
            if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
                w->setFocus(Qt::MouseFocusReason);
                break;
            }
        }
        m_pressed = target;
        m_button = me->button();
        // Under a window system the list holds the mouse until it is gone,
        // so the release of a quick click still comes to the list's window.
        if (QWindow* frame = popup->windowHandle())
            frame->installEventFilter(this);
        handOn(target, QEvent::MouseButtonPress, me);
        return true;
    }

    // Gives the press or release to the window of target, which routes it
    // as a click of its own: the press makes target the control that gets
    // the release, however late it comes and through whichever window.
    static void handOn(QWidget* target, QEvent::Type type, const QMouseEvent* me)
    {
        const QPointF global = me->globalPosition();
        QWidget* top = target->window();
        QWindow* handle = top->windowHandle();
        const QPointF at = handle ? top->mapFromGlobal(global) : target->mapFromGlobal(global);
        QMouseEvent e(type, at, at, global, me->button(), me->buttons(), me->modifiers());
        if (handle)
            QCoreApplication::sendEvent(handle, &e);
        else
            QCoreApplication::sendEvent(target, &e);
    }

    // The release of a quick click goes where its press went, or a button
    // would stay down and never be clicked. A later release comes through
    // the control's own window and reaches it without help.
    bool releaseOutside(QWindow* frame, QMouseEvent* me)
    {
        if (!m_pressed || me->button() != m_button || frame->isVisible())
            return false;
        QWidget* target = m_pressed;
        m_pressed = nullptr;
        handOn(target, QEvent::MouseButtonRelease, me);
        return true;
    }

    QComboBox* m_box;
    Reader m_names;
    QPointer<QWidget> m_pressed;
    bool m_underBox = false;  // the window went under a box of its own
    Qt::MouseButton m_button = Qt::NoButton;
};

}  // namespace

int keyCode(const QKeyEvent* event)
{
    const int k = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (k == Qt::Key_Backspace)
        return kBackspace;
    if (k == Qt::Key_Return || k == Qt::Key_Enter)
        return kEnter;
    if (k == Qt::Key_Escape)
        return 27;
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        if (k >= Qt::Key_A && k <= Qt::Key_Z)
            return k - Qt::Key_A + 1;
        return -1;
    }
    const QList<uint> text = event->text().toUcs4();
    if (text.isEmpty() || text.first() < 32 || text.first() == 127)
        return -1;
    return int(text.first());
}

namespace {
// (TypeAhead has no meta-object of its own: findChild would take any child.)
TypeAhead* typeAheadOf(const QComboBox* box)
{
    for (QObject* child : box->children())
        if (auto* t = dynamic_cast<TypeAhead*>(child))
            return t;
    return nullptr;
}
}  // namespace

QRect clearOf(const QRect& list, const QList<QRect>& controls, const QRect& screen)
{
    const auto hit = [&](const QRect& r) -> const QRect* {
        for (const QRect& c : controls)
            if (c.intersects(r))
                return &c;
        return nullptr;
    };
    for (const bool right : {true, false}) {
        QRect r = list;
        // Each step passes one more control for good: the walk ends.
        while (const QRect* c = hit(r)) {
            if (right)
                r.moveLeft(c->right() + 2);
            else
                r.moveRight(c->left() - 2);
        }
        if (r.left() >= screen.left() && r.right() <= screen.right())
            return r;
    }
    return list;
}

namespace {
// Moves the box's open list (a window of its own) clear of the controls of
// the box's window that a click gives the focus to.
void keepClear(QComboBox* box)
{
    QWidget* frame = box->view()->window();
    QScreen* screen = box->screen();
    if (frame == box->window() || !screen)
        return;
    QList<QRect> controls;
    for (QWidget* w : box->window()->findChildren<QWidget*>()) {
        if (w == box || box->isAncestorOf(w) || !w->isVisible() || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::ClickFocus))
            continue;
        controls << QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    }
    const QRect placed = clearOf(frame->geometry(), controls, screen->availableGeometry());
    if (placed != frame->geometry())
        frame->move(placed.topLeft());
}
}  // namespace

void showDrop(QComboBox* box)
{
    if (!box || box->view()->isVisible())
        return;
    TypeAhead* typeAhead = typeAheadOf(box);
    if (typeAhead)
        typeAhead->readAgain();
    box->showPopup();
    keepClear(box);
    // The list watches its own keys once shown; type-ahead must see them
    // first. The list's frame (a popup window) takes the clicks outside it.
    if (typeAhead) {
        box->view()->installEventFilter(typeAhead);
        if (QWidget* frame = box->view()->window(); frame != box->window())
            frame->installEventFilter(typeAhead);
    }
}

int completeCombo(QComboBox* box, int key)
{
    QLineEdit* edit = box ? box->lineEdit() : nullptr;
    if (!edit)
        return key;
    const QString text = edit->text();
    bool hadSelection = edit->hasSelectedText();
    int selStart = hadSelection ? edit->selectionStart() : edit->cursorPosition();
    const int typedBefore = box->property(kTyped).toInt();
    if (!hadSelection && text == box->property(kShown).toString() && typedBefore < text.size()) {
        // The completed tail lost its selection, not its meaning.
        hadSelection = true;
        selStart = typedBefore;
    }
    box->setProperty(kShown, QVariant());

    if (key >= 32) {
        // The character replaces the selected tail, or goes to the end
        // wherever the caret stands.
        const QString typed = (hadSelection ? text.left(selStart) : text) + charOf(key);
        showDrop(box);
        const int found = findPrefix(box, typed);
        if (found < 0) {
            edit->setText(typed);
            edit->setCursorPosition(int(typed.size()));
        } else {
            // Choosing the item is not a user's choice: no change signals.
            {
                const QSignalBlocker quiet(box);
                box->setCurrentIndex(found);
            }
            box->view()->setCurrentIndex(box->model()->index(found, box->modelColumn(), box->rootModelIndex()));
            const QString item = box->itemText(found);
            edit->setText(item);
            edit->setSelection(int(typed.size()), int(item.size() - typed.size()));
            box->setProperty(kShown, item);
            box->setProperty(kTyped, int(typed.size()));
        }
        return 0;
    }

    edit->deselect();
    if (key == kBackspace) {
        QString cut = text;
        if (hadSelection)
            cut = text.left(selStart);
        else if (!cut.isEmpty())
            cut.chop(1);
        edit->setText(cut);
        edit->setCursorPosition(int(cut.size()));
        return 0;
    }
    if (key == kEnter) {
        edit->setCursorPosition(int(text.size()));
        return kEnter;
    }
    return 0;
}

void refill(QComboBox* box, const QStringList& names)
{
    if (!box)
        return;
    bool same = box->count() == names.size();
    for (int i = 0; same && i < names.size(); ++i)
        same = box->itemText(i) == names.at(i);
    if (same)
        return;
    QLineEdit* edit = box->lineEdit();
    const QString text = box->currentText();
    const int selStart = edit && edit->hasSelectedText() ? edit->selectionStart() : -1;
    const int selLength = edit ? int(edit->selectedText().size()) : 0;
    const int cursor = edit ? edit->cursorPosition() : 0;
    // Not a choice of the user's: no change signals.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(names);
    box->setCurrentIndex(-1);
    box->setEditText(text);
    if (edit) {
        if (selStart >= 0)
            edit->setSelection(selStart, selLength);
        else
            edit->setCursorPosition(cursor);
    }
}

void attach(QComboBox* box) { attach(box, Reader()); }

void attach(QComboBox* box, Reader names)
{
    if (!box || !box->isEditable())
        return;
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    auto* filter = new TypeAhead(box, std::move(names));
    box->installEventFilter(filter);
    box->view()->installEventFilter(filter);
    // The list's frame, a popup window of its own, takes the clicks outside
    // the list however the list was opened (typing or the arrow).
    if (QWidget* frame = box->view()->window(); frame != box->window())
        frame->installEventFilter(filter);
}

}  // namespace Autocomplete
