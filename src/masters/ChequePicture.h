#pragma once
// An account's pictures: the scanned cheque leaf kept whole in the picture
// database (tblimg), and the copies kept in the data folder under
// Files/Cheque and Files/Logo, each named after the account key.

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace ChequePicture {

// Stores the bytes as the account's picture, replacing the one it had: one
// row per account, written in one transaction.
bool store(const QSqlDatabase& imgDb, int accKey, const QByteArray& bytes, QString* error = nullptr);

// The account's picture exactly as stored; nullopt when it has none.
std::optional<QByteArray> read(const QSqlDatabase& imgDb, int accKey);

// Removes the account's picture.
bool remove(const QSqlDatabase& imgDb, int accKey, QString* error = nullptr);

// Reads a picture file whole: a regular file of at most kMaxPictureBytes.
inline constexpr qint64 kMaxPictureBytes = 64 * 1024 * 1024;
bool readFile(const QString& path, QByteArray* bytes, QString* error = nullptr);

// Where the copies go: <data folder>/Files/Logo/<key>.jpg and
// <data folder>/Files/Cheque/<key>.jpg (the name ends in ".jpg" whatever the
// file's type).
QString logoFile(int accKey);
QString chequeCopyFile(int accKey);

// Copies a file to the target, creating its folder and replacing an older
// copy. The target is only ever one of the two names above.
bool copyTo(const QString& source, const QString& target, QString* error = nullptr);

}  // namespace ChequePicture
