#pragma once
// A message in the chosen interface language, for code that has no window
// of its own to caption: the English text when the language file, the
// section or the key is missing; "\n" in the file stands for a line break.

#include <QString>

class QWidget;

namespace LangText {

QString message(const QString& section, const QString& key, const QString& english);

// Shows a failed read in window: its section's message key (English by
// default), "%1" replaced by the database's reason.
void showFailure(QWidget* window, const QString& key, const QString& english, const QString& why);
// The failure of an account lookup ("lblAccountFailed").
void showAccountFailure(QWidget* window, const QString& why);

}  // namespace LangText
