#pragma once
// The one road to every message box, file choice and input box. Each has a
// seam: a test switches it on, queues the answers, and reads back what was
// asked, so no test ever waits on a modal dialog.

#include <QMessageBox>
#include <functional>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <source_location>

class QWidget;

// Every box here passes BoxGate first (never one waiting for the user
// while a write's transaction is open); where: the caller, named when that
// fails.

// Shows a message box; the title defaults to the application's title.
// Returns the button pressed. Asked while a write of this thread is open, a
// message with Ok alone is shown after the write (Ok is returned at once),
// and a question answers what keeps everything as it is (Cancel, No) unasked.
QMessageBox::StandardButton MsgBox(const QString& text,
                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                   QMessageBox::Icon icon = QMessageBox::NoIcon,
                                   const QString& title = QString(),
                                   QWidget* parent = nullptr,
                                   std::source_location where = std::source_location::current());

// A question whose default, the answer Enter presses (and the seam's when
// none is queued), is given: one that may drop or double work keeps things as
// they are by default (Cancel, No).
QMessageBox::StandardButton MsgBox(const QString& text, QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton, QMessageBox::Icon icon,
                                   const QString& title = QString(), QWidget* parent = nullptr,
                                   std::source_location where = std::source_location::current());

// A button that says what it does: the box shows caption on it, and MsgBox
// answers (and a test queues) the standard button id it stands for.
struct MsgButton {
    QMessageBox::StandardButton id;
    QString caption;
};

// A message box whose buttons carry captions of their own (a question whose
// answers are not plain Yes and No). defaultButton is the one Enter presses,
// and the seam's answer when none is queued; Escape presses Cancel when it
// is one of them.
QMessageBox::StandardButton MsgBox(const QString& text, const QList<MsgButton>& buttons,
                                   QMessageBox::StandardButton defaultButton,
                                   QMessageBox::Icon icon = QMessageBox::NoIcon, const QString& title = QString(),
                                   QWidget* parent = nullptr,
                                   std::source_location where = std::source_location::current());

// The box MsgBox shows, not yet shown. Its text is plain: a message may
// carry text from the database or a file, which must never be read as markup.
std::unique_ptr<QMessageBox> makeMsgBox(const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::Icon icon, const QString& title, QWidget* parent);

namespace FileDialog {
// A dialog opens where dir points; with no dir, or a bare file name, it
// opens in the user's Documents folder (documentsDir). The chosen file, or
// "" when cancelled (or held back by BoxGate::mayShow).
QString openFile(const QString& caption, const QString& dir = QString(),
                 const QString& filter = QString(), QWidget* parent = nullptr,
                 std::source_location where = std::source_location::current());
QString saveFile(const QString& caption, const QString& dir = QString(),
                 const QString& filter = QString(), QWidget* parent = nullptr,
                 std::source_location where = std::source_location::current());
QString folder(const QString& caption, const QString& dir = QString(),
               QWidget* parent = nullptr, std::source_location where = std::source_location::current());
// The user's Documents folder (the home folder when there is none).
QString documentsDir();
// Where a dialog given dir opens: a folder, or a file to preselect.
QString startPath(const QString& dir);
// Where a browser for the path typed in a box starts: that file or folder
// when it exists, else the nearest folder above it that does, else ""
// (Documents). A relative path is taken from the working folder, as the
// box's own work takes it.
QString nearestExisting(const QString& typed);
}

// The typed text; ok (when given) tells whether the box was confirmed. A
// box the gate holds back (BoxGate::mayShow) is a cancelled one.
QString InputBox(const QString& prompt, const QString& title = QString(),
                 const QString& defaultText = QString(), bool* ok = nullptr,
                 QWidget* parent = nullptr, std::source_location where = std::source_location::current());

// An input box that masks what is typed (an access code); the seam shows
// it as "password".
QString PasswordBox(const QString& prompt, const QString& title = QString(), bool* ok = nullptr,
                    QWidget* parent = nullptr, std::source_location where = std::source_location::current());

QString appTitle();

// A box the program puts over a window for a moment (a message, a question,
// a choice of file, a piece of work's progress with its Stop): coming back
// from one is no return to the window, and nothing it read is read again.
bool isBoxOver(const QWidget* w);

namespace DialogSeam {
struct Shown {
    QString kind;   // "msg", "open", "save", "folder", "input", "password"
    QString text;   // message or prompt or caption
    QString title;
    QString dir;    // file dialogs: where the dialog would open (startPath)
    QMessageBox::Icon icon = QMessageBox::NoIcon;  // message boxes
    QString detail;  // message boxes: the detailed text (a database driver's)
    QString filter;  // file dialogs: the filter list, the first entry shown first
    QStringList buttons;  // message boxes with captioned buttons: the captions, in the order given
};
// While on, no dialog is shown: the queued answers are taken in order. With
// none queued, a message box answers its first default (Ok, Yes, or the first
// button), a file dialog is cancelled, an input box gives its default text.
void setActive(bool on);
bool active();
void queueButton(QMessageBox::StandardButton b);
void queueText(const QString& text);   // for file dialogs and input boxes
void queueCancel();                     // a cancelled file dialog or input box
// Called with each message box's text as it is shown, before its answer is
// taken: a test acts at that moment (another desk writing meanwhile).
void onMessage(std::function<void(const QString&)> hook);
// Called with every box the seam answers, as it is asked; stays through
// clear() (the test harness checks each box against what is open then).
void watch(std::function<void(const Shown&)> hook);
QList<Shown> taken();                   // everything shown since the last clear
QStringList messages();                 // texts of message boxes shown
void clear();
}
