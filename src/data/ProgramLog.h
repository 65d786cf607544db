#pragma once
// The program's log: "Quillet.log" in the data folder, for what a user
// need not read in a message but a support person may (the older-database
// reader's own words). Each entry also goes to Qt's message handler. The
// file is kept small: past 1 MB it starts again.

#include <QString>

namespace ProgramLog {

void write(const QString& source, const QString& text);

// The log file ("" when the data folder is unusable).
QString path();

}  // namespace ProgramLog
