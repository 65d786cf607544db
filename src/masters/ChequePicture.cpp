/*
 * Moves an account's pictures between files, the picture database and the data folder. store
 * reuses the account's oldest tblimg row and deletes the rest, and read takes that same oldest
 * row. readFile caps every file read at kMaxPictureBytes. copyTo builds on readFile to write logo
 * and cheque copies under names derived from the key alone.
 */
#include "masters/ChequePicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "data/Db.h"
#include "data/Globals.h"
#include "kit/SafeFile.h"

namespace ChequePicture {
namespace {
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// For key 17 and folder "Logo" this gives <data folder>/Files/Logo/17.jpg.
QString copyName(const QString& folder, int accKey)
{
    // The name comes from the key alone, so it never leaves its folder.
    return QDir(QDir(gDataPath).filePath(QStringLiteral("Files/") + folder))
        .filePath(QString::number(accKey) + QStringLiteral(".jpg"));
}
}  // namespace

bool store(const QSqlDatabase& imgDb, int accKey, const QByteArray& bytes, QString* error)
{
    Db::Transaction tx(imgDb);
    // The lowest imgAutokey is the row that is kept, the same one read returns first.
    const QVariant key = Db::scalar(
        imgDb, QStringLiteral("SELECT imgAutokey FROM tblimg WHERE bankautokey = ? ORDER BY imgAutokey LIMIT 1"),
        {accKey});
    // A null or invalid value means the account has no picture yet, so a row is inserted instead.
    if (key.isValid() && !key.isNull()) {
        // One row per account: older duplicates go with the replacement.
        if (!Db::exec(imgDb, QStringLiteral("DELETE FROM tblimg WHERE bankautokey = ? AND imgAutokey <> ?"),
                      {accKey, key}, error) ||
            !Db::update(imgDb, QStringLiteral("tblimg"), key, {{QStringLiteral("img"), bytes}}, error))
            return false;
    } else if (Db::insert(imgDb, QStringLiteral("tblimg"),
                          {{QStringLiteral("bankautokey"), accKey}, {QStringLiteral("img"), bytes}},
                          error) <= 0) {
        return false;
    }
    // This is reached only when every write above succeeded; any failure returns before the
    // commit.
    return tx.commit(error);
}

std::optional<QByteArray> read(const QSqlDatabase& imgDb, int accKey)
{
    Db::Snapshot s = Db::Snapshot::open(
        imgDb, QStringLiteral("SELECT img FROM tblimg WHERE bankautokey = ? ORDER BY imgAutokey"), {accKey});
    // A failed query and an absent picture both give nullopt.
    if (!s.ok() || s.isEmpty())
        return std::nullopt;
    return s.value(0).toByteArray();
}

bool remove(const QSqlDatabase& imgDb, int accKey, QString* error)
{
    return Db::exec(imgDb, QStringLiteral("DELETE FROM tblimg WHERE bankautokey = ?"), {accKey}, error);
}

bool readFile(const QString& path, QByteArray* bytes, QString* error)
{
    QFile f;
    if (!SafeFile::openRegular(path, &f, error))
        return false;
    // The size is checked before reading, so a large file is refused without being loaded. With
    // the 64 MiB limit, the message reads "64 MB".
    if (f.size() > kMaxPictureBytes) {
        setError(error, QStringLiteral("The file is larger than %1 MB.").arg(kMaxPictureBytes / (1024 * 1024)));
        return false;
    }
    // Never more than the limit, even from a file that grows meanwhile.
    *bytes = f.read(kMaxPictureBytes + 1);
    if (bytes->size() > kMaxPictureBytes) {
        setError(error, QStringLiteral("The file is larger than %1 MB.").arg(kMaxPictureBytes / (1024 * 1024)));
        return false;
    }
    // This catches a read that stopped on an error, so a truncated picture is not returned as a
    // smaller one.
    if (f.error() != QFileDevice::NoError) {
        setError(error, f.errorString());
        return false;
    }
    return true;
}

QString logoFile(int accKey) { return copyName(QStringLiteral("Logo"), accKey); }
QString chequeCopyFile(int accKey) { return copyName(QStringLiteral("Cheque"), accKey); }

bool copyTo(const QString& source, const QString& target, QString* error)
{
    QByteArray bytes;
    if (!readFile(source, &bytes, error))
        return false;
    // The target's folder may not exist yet, for example on the first copy for any account.
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        setError(error, QStringLiteral("Cannot create the folder %1").arg(QFileInfo(target).absolutePath()));
        return false;
    }
    // Written beside the target and renamed over it, so a failed copy leaves
    // the older file whole.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        setError(error, out.errorString());
        return false;
    }
    // commitWhole gets the expected byte count to check before the rename.
    return SafeFile::commitWhole(out, bytes.size(), error);
}

}  // namespace ChequePicture
