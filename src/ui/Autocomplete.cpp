#include "ui/Autocomplete.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace Autocomplete {
namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;

QString charOf(int key)
{
    const char32_t c = char32_t(key);
    return QString::fromUcs4(&c, 1);
}

int findPrefix(const QComboBox* box, const QString& typed)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).startsWith(typed, Qt::CaseInsensitive))
            return i;
    return -1;
}

// Routes the key presses of a box (the focus widget; it hands keys on to its
// edit part) and of its open list.
class TypeAhead : public QObject {
public:
    explicit TypeAhead(QComboBox* box) : QObject(box), m_box(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* ke = static_cast<QKeyEvent*>(event);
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
            m_box->hidePopup();

            QKeyEvent enter(QEvent::KeyPress, ke->key(), ke->modifiers(), ke->text());
            QCoreApplication::sendEvent(m_box, &enter);
            return true;
        }
        completeCombo(m_box, key);
        return true;
    }

private:
    QComboBox* m_box;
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

void showDrop(QComboBox* box)
{
    if (!box || box->view()->isVisible())
        return;
    box->showPopup();
    // The list watches its own keys once shown; type-ahead must see them
    // first.
    if (auto* typeAhead = box->findChild<TypeAhead*>(QString(), Qt::FindDirectChildrenOnly))
        box->view()->installEventFilter(typeAhead);
}

int completeCombo(QComboBox* box, int key)
{
    QLineEdit* edit = box ? box->lineEdit() : nullptr;
    if (!edit)
        return key;
    const QString text = edit->text();
    const bool hadSelection = edit->hasSelectedText();
    const int selStart = hadSelection ? edit->selectionStart() : edit->cursorPosition();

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

void attach(QComboBox* box)
{
    if (!box || !box->isEditable())
        return;
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    auto* filter = new TypeAhead(box);
    box->installEventFilter(filter);
    box->view()->installEventFilter(filter);
}

}  // namespace Autocomplete
