#pragma once
// The program's log: "Quillet.log" in the data folder, for what a user
// need not read in a message but a support person may (the older-database
// reader's own words, printed leaves the user left unrecorded). Each entry
// also goes to Qt's message handler. The file is kept small: past 1 MB it is
// renamed to "Quillet.log.1" (replacing the one before) and a new file
// begins, so the notes of the last megabyte or more are always kept.

#include <QString>

namespace ProgramLog {

void write(const QString& source, const QString& text);

// The log file ("" when the data folder is unusable).
QString path();
// The log's previous generation beside it ("" as path()).
QString previousPath();

}  // namespace ProgramLog
