#pragma once
// The one check every path a user gives passes before anything opens it: is
// it one of the live database files? Another open and close of those files
// by this process would drop SQLite's locks on them, and a write would
// replace the records. Files are compared by device and inode after links
// are followed, so another spelling or a link counts as the file itself.

#include <QString>
#include <QStringList>

namespace LiveFiles {

// The live files: the main database and the picture database beside it,
// each with its "-wal", "-shm" and "-journal".
QStringList files();

// True when path (links followed) is one of them. A path that does not
// exist is none of them.
bool isLive(const QString& path);

// "" when path may be used; otherwise the message that refuses it, naming
// the path.
QString refusal(const QString& path);

}  // namespace LiveFiles
