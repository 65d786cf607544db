#pragma once
// Small helpers the master-data windows share: places in twips (the truth;
// 15 twips to a screen pixel), their fonts, and unloading a window from
// inside one of its own handlers.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <initializer_list>
#include <utility>

class QFont;
class QKeyEvent;
class QLabel;
class QPushButton;
class QWidget;

namespace Db {
class UnsureWrite;
}

namespace WindowKit {

int px(int twips);

// Puts w at left, top with the given size, all in twips.
void place(QWidget* w, int left, int top, int width, int height);

// Tahoma at a size in points.
QFont tahoma(double points, bool bold = false);

// Forgets the window in the registry of open windows at once and closes it;
// it is destroyed when the handler that unloads it has returned.
void unloadSelf(QWidget* w);
// A window closing while whether its last write was stored cannot be told
// says it may have been and where to look, and lets the write go (the data
// layer keeps it until the server answers).
void tellUnsureOnClose(QWidget* w, Db::UnsureWrite& write);
// The program's exit question (question, the window's own text), asked in
// one box with every write whose outcome is still unknown named before it;
// true once the user chose to leave, and the windows closing then tell no
// write again.
bool askExit(QWidget* w, const QString& question);

// Shows w, restored when it was minimized (a maximized one stays maximized),
// brings it in front and gives it the focus: how a menu or icon shows the
// window it opens, the first time or again.
void bringForward(QWidget* w);

// Gives the window a white background.
void whiteBackground(QWidget* w);

// A hidden label holding a message of the window (the language file fills it).
QLabel* hiddenLabel(QWidget* parent, const QString& name, const QString& text);

// The bottom button bar "Picture1": the window's full width, height twips
// high, at its foot (windowHeight twips).
QWidget* bottomBar(QWidget* window, int width, int height, int windowHeight);

// A named button placed in twips, which Enter elsewhere in the window does
// not press.
QPushButton* button(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                    int height);

// A button of a window that blocks the program while its work runs, whose
// work destroys or replaces records: it never takes the keyboard's focus,
// so no key typed meanwhile (toward another window) or after (Space,
// Enter) presses it again. The mouse alone does.
void keyProof(QPushButton* b);

// A window whose close asks about the work it holds (entries not saved,
// rows neither printed nor stored).
class AsksBeforeClose {
public:
    // The question its close asks, asked now, nothing closing: true when the
    // work may go. With savable false what it would save into is about to be
    // replaced (a restore): a Save could not keep the work, so none is offered.
    virtual bool workMayGo(bool savable) = 0;

protected:
    ~AsksBeforeClose() = default;
};

// Every shown window but asking (and what it owns) and those of the keep
// classes.
QList<QPointer<QWidget>> shownWindowsBut(const QWidget* asking, std::initializer_list<const char*> keep);
// Before the program closes windows for its own work: each is asked about
// the work it holds (AsksBeforeClose), all of them before any closes. The
// first the user keeps (Cancel), or one waiting on a box of its own, is
// returned, and nothing more is asked; nullptr when every one may go.
// savable as AsksBeforeClose::workMayGo has it.
QWidget* askBeforeClosing(const QList<QPointer<QWidget>>& windows, bool savable = true);
// Closes the windows askBeforeClosing let go, each through its own close as
// the program closes it, so none asks again. The first that stays open is
// returned; nullptr when all closed.
QWidget* closeAsked(const QList<QPointer<QWidget>>& windows);
// Both over shownWindowsBut: every window is asked before any closes, and a
// Cancel at any keeps them all as they are.
QWidget* closeWindowsBut(const QWidget* asking, std::initializer_list<const char*> keep);

// True for Esc alone: the key of a window's cancel button.
bool isCancelKey(const QKeyEvent* e);

// The captions of the window's controls (labels, buttons, frames, found by
// name) by the column each control's field is stored in: what a write puts
// in force (Schema::FieldNames) so a refusal names "Paid To", not "party". A
// control the window lacks names nothing.
using ColumnControl = std::pair<const char*, const char*>;
QHash<QString, QString> captions(const QWidget* window, std::initializer_list<ColumnControl> columns);

// True when the logged-in user is "Admin"; anyone else is shown refusal.
bool adminOrRefused(const QString& refusal);

}  // namespace WindowKit
