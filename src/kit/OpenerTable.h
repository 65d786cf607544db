#pragma once
// How menus and icons open windows of other folders: each window registers
// the routine that opens it under its name (for example "frmAccList"), and a
// menu item or icon is enabled only while its window has an opener. The
// shell fills the table (Openers::registerAll, app/Openers.cpp), the one
// place that knows every window.

#include <QString>
#include <QVariant>
#include <functional>

namespace Openers {

void set(const QString& window, std::function<void()> open);
bool has(const QString& window);
// Opens the window; false when it has no opener.
bool open(const QString& window);
void clear();

// An opener that takes what its caller hands over: the name of the window
// that owns it where callers differ in that ("frmMain"), or the values of
// its hidden fields (a QVariantMap). Openers set with set() ignore values.
void setWith(const QString& window, std::function<void(const QVariant&)> open);
// Opens the window handing it value; false when it has no opener.
bool open(const QString& window, const QVariant& value);

}  // namespace Openers
