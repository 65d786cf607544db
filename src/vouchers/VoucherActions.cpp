/*
 * Holds the behaviour the voucher windows share: the logo path box, whose path is stored in the
 * setting "Quillet\<section>\Logo"; the removal of a voucher; the Tab behaviour of payee boxes;
 * the guard against losing unsaved entries; and the map of field names. Unsaved compares a fresh
 * snapshot of the window's entries, taken through the entries callback, with the snapshot from the
 * last load or save. While an UnsureWrite is pending, it also keeps what that save sent. mayLeave
 * may call the window's save or release the pending write; mayClose lets the program's own
 * closings through without asking.
 */
#include "vouchers/VoucherActions.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "data/Db.h"
#include "data/Globals.h"
#include "kit/Forms.h"
#include "kit/WindowKit.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"
#include "vouchers/BillGrid.h"
#include "vouchers/VoucherText.h"

namespace VoucherActions {

namespace {
const QString kQuillet = QStringLiteral("Quillet");
const QString kLogo = QStringLiteral("Logo");

class EndOnTab : public QObject {
public:
    using QObject::QObject;

protected:
    // Only focus gained by Tab or Shift+Tab is handled; every other event, and focus from a mouse
    // click, passes through unchanged. The event is delivered to the box here by hand, and
    // returning true keeps Qt from delivering it a second time.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (why != Qt::TabFocusReason && why != Qt::BacktabFocusReason)
            return false;
        // The box takes the focus as it always does (selecting its text by
        // Tab), then the selection goes.
        static_cast<QObject*>(watched)->event(event);
        // For a combo the text lives in its line edit. A widget that is neither a combo with a
        // line edit nor a line edit keeps its focus behaviour.
        auto* combo = qobject_cast<QComboBox*>(watched);
        QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(watched);
        if (edit) {
            edit->deselect();
            edit->end(false);
        }
        return true;
    }
};
}  // namespace

void chooseLogo(QWidget* window, QLineEdit* path, const QString& section, const QString& title)
{
    const QString file = FileDialog::openFile(title, QString(), QStringLiteral("(*.jpg)"), window);
    // Cancelling the dialog leaves both the box and the setting as they were.
    if (file.isEmpty())
        return;
    path->setText(file);
    modReg::saveSetting(kQuillet, section, kLogo, file);
}

bool clearLogo(QObject* watched, QEvent* event, QLineEdit* path, const QString& section, const QString& none)
{
    // Any other widget, event or key returns false, so the caller's filter passes the event on.
    if (watched != path || event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_Delete)
        return false;
    // none is written, as given, into both the box and the setting.
    path->setText(none);
    modReg::saveSetting(kQuillet, section, kLogo, none);
    return true;
}

void deleteVoucher(QWidget* window, const QString& question, VoucherRecords::Kind kind, int chequeKey,
                   const QString& failedText)
{
    // No is the default button, so Enter alone never deletes.
    if (MsgBox(question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::Question, QString(),
               window) != QMessageBox::Yes)
        return;
    QString error;
    switch (VoucherRecords::remove(Db::main(), kind, gCompKey, chequeKey, &error)) {
    case VoucherRecords::Result::Deleted:
        // The window is unloaded only when the record was removed.
        WindowKit::unloadSelf(window);
        return;
    // A voucher already gone closes nothing and shows nothing.
    case VoucherRecords::Result::NotFound:
        return;
    // Any other result shows failedText with the remover's reason in its "%1".
    default:
        MsgBox(failedText.arg(error), QMessageBox::Ok, QMessageBox::Warning, QString(), window);
    }
}

Unsaved::Unsaved(QWidget* window, std::function<Entries()> entries, std::function<bool()> save,
                 Db::UnsureWrite* write)
    : m_window(window), m_entries(std::move(entries)), m_save(std::move(save)), m_write(write)
{
}

// Snapshot by calling the entries callback now, so later edits show up as a difference in changed.
void Unsaved::markSaved() { m_saved = m_entries(); }

// The defaulted == compares boxes and lines in order, so reordered lines count as a change.
bool Unsaved::changed() const { return m_entries() != m_saved; }

void Unsaved::markSent()
{
    // Only while the write is pending; otherwise m_sent keeps its earlier value.
    if (m_write && m_write->pending())
        m_sent = m_entries();
}

bool Unsaved::mayLeave(bool savable) const
{
    const Entries now = m_entries();
    if (now == m_saved)
        return true;
    const bool unsure = m_write && m_write->pending();
    // What the unsure save sent is told of as it closes, in one sentence.
    if (unsure && now == m_sent)
        return true;
    const QString name = m_window->objectName();
    // A restore is replacing the database, so Save is not offered; Discard releases any pending
    // write too.
    if (!savable) {
        const QString replaced = VoucherText::message(
            name, QStringLiteral("lblUnsavedReplaced"),
            QStringLiteral("This voucher holds entries that are not saved, and the restore replaces the database a "
                           "Save would store them in. Discard them?"));
        if (MsgBox(replaced, QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel,
                   QMessageBox::Question, QString(), m_window) != QMessageBox::Discard)
            return false;
        if (unsure)
            m_write->release();
        return true;
    }
    const QString question =
        unsure ? VoucherText::message(name, QStringLiteral("lblUnsavedUnsure"),
                                      QStringLiteral("What you last saved in this voucher may have been stored, which "
                                                     "the server could not tell yet: Quillet asks it at the next Save "
                                                     "or start and tells you then. The changes made since are not "
                                                     "saved. Save them before closing?"))
               : VoucherText::message(name, QStringLiteral("lblUnsaved"),
                                      QStringLiteral("This voucher holds entries that are not saved. Save them before "
                                                     "closing?"));
    switch (MsgBox(question, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel,
                   QMessageBox::Question, QString(), m_window)) {
    case QMessageBox::Save:
        // The answer is the save's result: a failed save keeps the window open.
        return m_save();
    case QMessageBox::Discard:
        // Told already: the closing does not say it again.
        if (unsure)
            m_write->release();
        return true;
    // Cancel, or dismissing the box, keeps the window.
    default:
        return false;
    }
}

void Unsaved::leave()
{
    // Set before the unload, so mayClose, reached from the close event, lets this closing through
    // without asking again.
    m_leaving = true;
    WindowKit::unloadSelf(m_window);
}

bool Unsaved::mayClose() const
{
    // The registry maps a class name to its window. A window no longer registered there is being
    // closed by the program.
    const bool programs = m_leaving || Forms::registry().value(m_window->metaObject()->className()) != m_window;
    return programs || mayLeave();
}

// The filter is a child of the box, so it goes when the box does.
void cursorAtEndOnTab(QWidget* box) { box->installEventFilter(new EndOnTab(box)); }

QHash<QString, QString> fieldNames(const QWidget* window, const BillGrid& grid)
{
    // The voucher windows share their boxes' names; the number box is the
    // payment's pvno or the receipt's rvno.
    QHash<QString, QString> names = grid.fieldNames();
    // Captions are inserted over the grid's names, so a key in both takes the caption. pvno and
    // rvno share one label because a window has only one of those boxes.
    names.insert(WindowKit::captions(window, {{"party", "Label1(1)"},
                                              {"ref", "Label1(2)"},
                                              {"pvno", "Label1(3)"},
                                              {"rvno", "Label1(3)"},
                                              {"amt", "Label1(4)"},
                                              {"cno", "Label1(5)"},
                                              {"bank", "Label1(7)"}}));
    return names;
}

}  // namespace VoucherActions
