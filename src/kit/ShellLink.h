#pragma once
// What windows need of the shell (icon bar, program end, the login's
// remembered password) without depending on it. The shell installs the hooks
// at start-up (Module1::installHooks); until then they do nothing.

#include <QRect>
#include <QString>
#include <functional>

class QWidget;

namespace ShellLink {

struct Hooks {
    std::function<QWidget*()> iconBar;             // the icon bar window, when open
    std::function<QRect()> iconArea;               // where its icons stand (frmMdi::iconArea)
    std::function<bool()> unloadIconBar;           // frmMdi::unload: true when the program ended
    std::function<void()> endProgram;              // Module1::endProgram
    std::function<void(const QString&)> rememberPassword;  // the keyring's login password
    std::function<bool()> otherWindowsMayEnd;     // windows with unsaved entries asked (Module1)
};

void install(Hooks hooks);

QWidget* iconBar();
QRect iconArea();
bool unloadIconBar();
void endProgram();
void rememberPassword(const QString& password);
// Asks every other window holding unsaved entries before the program ends:
// false when one of them stays (its user chose to). True with no shell.
bool otherWindowsMayEnd();

}  // namespace ShellLink
