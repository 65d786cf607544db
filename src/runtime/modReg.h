#pragma once
// The per-user settings store. Two stores, both INI files under one root:
//  - store A: (application, section, key) -> text, names without regard to
//    case, one file per application;
//  - store B: the values kept under "\Software\My Company\", in files of
//    their own, reached through readReg/writeReg.
// Every value is text; the defaults live in one table in modReg.cpp.

#include <QString>

namespace modReg {

// Where the store keeps its files. Defaults to $QUILLET_CONFIG_DIR, else the
// user's configuration folder. Tests point it at a temporary folder.
void setRoot(const QString& dir);
QString root();

// The application name that stands for "the executable's own name".
QString exeName();
void setExeName(const QString& name);

// Store A. The first form takes the default from the table (or "" when the
// table has none).
QString getSetting(const QString& app, const QString& section, const QString& key);
QString getSetting(const QString& app, const QString& section, const QString& key,
                   const QString& def);
void saveSetting(const QString& app, const QString& section, const QString& key,
                 const QString& value);

// The table's default for a value; found tells whether the table has one.
QString tableDefault(const QString& app, const QString& section, const QString& key,
                     bool* found = nullptr);

// Store B. Any failure gives the default; a failing write is dropped.
QString readReg(const QString& app, const QString& section, const QString& key,
                const QString& def, bool machine = false);
void writeReg(const QString& app, const QString& section, const QString& key,
              const QString& value, bool machine = false);

// Convenience for the numbers and flags that callers convert themselves:
// a text that is not a whole number gives def.
int toInt(const QString& text, int def = 0);

}  // namespace modReg
