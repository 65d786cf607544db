#pragma once
// The file that keeps the writes whose outcome is unknown from one run to
// the next (Db::setKeptSaver, Db::restoreKept): a small file of the data
// folder, read back only from a regular file within a bound, and written
// only as a regular file in its own place.

#include <QByteArray>
#include <QString>

namespace KeptWritesFile {

// Far above what any run keeps (a few writes of a few hundred bytes each).
constexpr qint64 kMaxBytes = 1024 * 1024;

// What the file holds; empty when there is none, or when it is a link, no
// regular file or larger than kMaxBytes (said in the program log and in
// unread, nothing read).
QByteArray read(const QString& file, QString* unread = nullptr);
// Writes saved whole in place of the file (empty: removes it). A link put
// in its place is removed first, so nothing is written where it points.
// False with why when it could not (a full disk, a folder it may not
// write): the file holds what it held; said in the program log too.
bool write(const QString& file, const QByteArray& saved, QString* why = nullptr);

}  // namespace KeptWritesFile
