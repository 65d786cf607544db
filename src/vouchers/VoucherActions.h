#pragma once
// The logo box and the Delete button that the voucher windows share: the
// payment and receipt windows and the cheque-with-voucher window.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "data/unsure/UnsureWrite.h"
#include "vouchers/VoucherRecords.h"

class BillGrid;
class QEvent;
class QLineEdit;
class QObject;
class QWidget;

namespace VoucherActions {

// Asks for a logo picture; a choice goes into the box and into the setting
// "Quillet\<section>\Logo".
void chooseLogo(QWidget* window, QLineEdit* path, const QString& section, const QString& title);

// The Delete key in the logo box writes none into the box and the setting.
// True when the event was that key (the caller's filter then takes it).
bool clearLogo(QObject* watched, QEvent* event, QLineEdit* path, const QString& section, const QString& none);

// Asks question, then removes the cheque's voucher of that kind and unloads
// the window; a failure is shown with failedText ("%1" the reason).
void deleteVoucher(QWidget* window, const QString& question, VoucherRecords::Kind kind, int chequeKey,
                   const QString& failedText);

// A payee or payer box (a line edit or an editable combo) that Tab or
// Shift+Tab reaches keeps its text: the cursor stands at its end and nothing
// is selected, so the next key adds to the name rather than replacing it.
void cursorAtEndOnTab(QWidget* box);

// What a voucher window holds that closing it would lose: the texts of its
// boxes and its bill lines as typed (blank lines left out).
struct Entries {
    QStringList boxes;
    QList<VoucherRecords::Line> lines;
    bool operator==(const Entries&) const = default;
};

// Keeps a voucher window's entries from going unasked: what the window held
// when it was last loaded or saved, and the question before they are lost.
// write: the window's save whose outcome may be unknown, whose entries the
// window's closing names (WindowKit::tellUnsureOnClose) rather than calling
// them not saved.
class Unsaved {
public:
    Unsaved(QWidget* window, std::function<Entries()> entries, std::function<bool()> save,
            Db::UnsureWrite* write = nullptr);
    // The window holds what was loaded or saved.
    void markSaved();
    // After a save: while write's outcome is unknown, the entries it sent.
    void markSent();
    // Whether the entries differ from what was loaded or saved.
    bool changed() const;
    // True when the window may go: it holds what was marked, or what a save
    // whose outcome is unknown sent, or the user, asked with "Save",
    // "Discard" and "Cancel", chose Save and the window's save stored the
    // entries, or chose Discard. Entries changed after such a save are asked
    // about in a question that says the save may have been stored (the
    // closing then says it no more).
    // savable false: what a Save would store into is about to be replaced,
    // so the question offers only "Discard" and "Cancel", saying so.
    bool mayLeave(bool savable = true) const;
    // Closes the window (WindowKit::unloadSelf), the question answered.
    void leave();
    // For the window's close event: the program's own closing (leave,
    // Forms::unload, which take the window out of the window registry first)
    // goes on; the user's (the close box, the desktop's keys, close() on the
    // shown window) once mayLeave agrees.
    bool mayClose() const;

private:
    QWidget* m_window;
    std::function<Entries()> m_entries;
    std::function<bool()> m_save;
    Db::UnsureWrite* m_write;
    Entries m_saved;
    Entries m_sent;
    bool m_leaving = false;
};

// What a voucher's Save puts in force (Schema::FieldNames): the voucher's
// and the register row's columns by the captions of their boxes ("Paid To",
// "Received From", "Being For"), the bill lines' by the grid's headings.
QHash<QString, QString> fieldNames(const QWidget* window, const BillGrid& grid);

}  // namespace VoucherActions
