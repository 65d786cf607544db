#pragma once
// What every window does when it loads: colour it by the current theme and
// caption it from the current interface language. Also the two things the
// theme and the language files share with the windows: finding a window's
// controls by name, and placing controls in twips.

#include <QList>
#include <QString>
#include <QWidget>

// Applies the colour theme (gTheme, with the window's bottom strip
// "Picture1") and the captions of the chosen interface language (gLangIndex),
// and makes its labels plain text (WindowSetup::plainLabels).
void prepareWindow(QWidget* window);

namespace WindowSetup {

// The window's named controls, containers' contents included, in creation
// order: widgets, menus and menu items (QAction). Windows of their own that
// the window owns (dialogs, popups other than menus) are not part of it, nor
// are the unnamed or "qt_" parts inside Qt's composite widgets.
QList<QObject*> controls(QWidget* window);

// The control of that name (an array element as "Label1(0)"), compared
// without regard to case as control names are; nullptr when none.
QObject* findControl(QWidget* window, const QString& name);

// The flags of a fixed dialog: a title bar with a close box, no minimise or
// maximise box. Customized, so that no platform fills in the buttons of a
// main window; the window's fixed size takes maximising away as well.
Qt::WindowFlags fixedDialogFlags(Qt::WindowType type = Qt::Dialog);
// Makes every label of the window that would guess its format (Qt's
// AutoText) show plain text: labels show names and numbers from the database
// and files, which must never be read as markup. A label set to rich text on
// purpose keeps it.
void plainLabels(QWidget* window);

// Twips are the truth for places and sizes: 15 twips a pixel on screen.
int twipsToPixels(double twips);
void placeTwips(QWidget* w, int left, int top, int width, int height);

// Creates a control of type T (constructor arguments first, the parent
// last), names it and places it in twips.
template <class T, class... Args>
T* addControl(QWidget* parent, const QString& name, int left, int top, int width, int height, Args&&... args)
{
    T* c = new T(std::forward<Args>(args)..., parent);
    c->setObjectName(name);
    placeTwips(c, left, top, width, height);
    return c;
}

}  // namespace WindowSetup
