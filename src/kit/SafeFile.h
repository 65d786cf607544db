#pragma once
// Reading files the user chose and writing files whole: what the design files
// and the cheque pictures share.

#include <QFile>
#include <QSaveFile>
#include <QString>

namespace SafeFile {

// Opens the file for reading only when it is a regular file and none of the
// live database files (LiveFiles, checked before anything opens it): a device
// (/dev/zero) would never end and a FIFO would wait for a writer. The check
// is made on the opened file itself, so nothing can swap the file in between.
// False with the reason ("This is not a regular file." for the others).
bool openRegular(const QString& path, QFile* file, QString* error = nullptr);

// Commits a file written through QSaveFile after checking that all
// expectedSize bytes reached it: a full disk may take a write only in part
// without the write reporting it. On failure the old file stays as it was.
bool commitWhole(QSaveFile& out, qint64 expectedSize, QString* error = nullptr);

}  // namespace SafeFile
