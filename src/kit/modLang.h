#pragma once
// Interface language files: LNG/*_lng.ini beside the program. Section
// "IDENTIFICATION" names the language ("language") and may name the file's
// code page ("codepage", e.g. "1251" or "windows-1256"; without it the file
// is UTF-8); every other section is a window, mapping control names (array
// elements as "Label1(0)") to captions. The first key of a window's section
// also gives the window's caption.
//
// Files are read by the profile rules: section and key names without regard
// to case, blanks around a value removed, one pair of enclosing double or
// single quotes removed, keys in file order, the first of a repeated key
// wins; a value is cut to 449 characters, and a section's key names (each
// with one separator) must fit in 448 characters.

#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

namespace modLang {

// The value of key in section of the file, or def when there is none.
QString readIni(const QString& path, const QString& section, const QString& key,
                const QString& def = QString());

// The key names of the section, in file order, as far as they fit in the
// profile reader's list.
QStringList readKeys(const QString& path, const QString& section);

// Splits an array-element key "Name(n)": true with name and index when the
// text between "(" and the next ")" is a whole number. Otherwise false, with
// name the text before the first "(" (the whole key when it has none).
bool parseIndex(const QString& key, QString* name, int* index);

// The folder of the language files.
QString langDir();

// Builds gLangs from the language files and lists their names in combo
// (the window's control of that name). A file without a language name is
// refused with a message. False when no language entered the list.
bool loadLangList(QWidget* window, QComboBox* combo);

// Captions the window from its section of the file of gLangs(index).
// Anything missing (entry, file, section, control) is skipped.
void applyLang(int index, QWidget* window);

}  // namespace modLang
