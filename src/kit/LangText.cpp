/*
 * Looks up interface texts in the chosen language's ini file, with the given English text as the
 * default, and shows read failures in a warning box whose text comes from the window's own
 * section.
 */
#include "kit/LangText.h"

#include <QDir>

#include "kit/modLang.h"
#include "data/Globals.h"
#include "ui/Dialogs.h"

namespace LangText {

QString message(const QString& section, const QString& key, const QString& english)
{
    QString text = english;
    // An index outside the language list, such as -1 when none is chosen, keeps the English text.
    if (gLangIndex >= 0 && gLangIndex < gLangs.size())
        text = modLang::readIni(QDir(modLang::langDir()).filePath(gLangs.at(gLangIndex).file), section, key,
                                english);
    return text.replace(QLatin1String("\\n"), QLatin1String("\n"));
}

void showFailure(QWidget* window, const QString& key, const QString& english, const QString& why)
{
    // The window's object name is the section, so each window keeps its own failure texts.
    MsgBox(message(window->objectName(), key, english).arg(why), QMessageBox::Ok, QMessageBox::Warning, QString(),
           window);
}

void showAccountFailure(QWidget* window, const QString& why)
{
    showFailure(window, QStringLiteral("lblAccountFailed"), QStringLiteral("The account could not be read:\n%1"), why);
}

}  // namespace LangText
