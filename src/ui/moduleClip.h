#pragma once
// Files copied to the clipboard in the file manager.

#include <QStringList>

namespace moduleClip {

// The full name of every local file the clipboard holds as a file list (file
// 1 is element 0); empty when it holds none.
QStringList getClipFiles();

}  // namespace moduleClip
