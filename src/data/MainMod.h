#pragma once
// The program's configuration files, folders and connections, as callers
// know them: data/Config.h and data/Connect.h.

#include <QString>

#include "data/Config.h"
#include "data/Connect.h"

namespace MainMod {

// Copies source (a local path or a file:// address) to target through a
// file written beside it and renamed over it: a failed copy leaves no
// partial file and an earlier target as it was. The program opens no
// network connection, so any other address answers false at once.
bool downloadFile(const QString& source, const QString& target);

}  // namespace MainMod
