/*
 * Reads and writes an account's tblBankSettings row through Db, mapping its fourteen edited
 * columns onto the members of Values by position. load takes the account's first settings row by
 * BSAutokey, keepNulls keeps nulls that the dialog turned into empty text, and save updates that
 * row by its key. saveWithPictures copies the chosen picture files first, then writes the settings
 * row and the tblBankDetails picture flag in one transaction.
 */
#include "masters/AccountSettings.h"

#include "data/Db.h"
#include "masters/ChequePicture.h"
#include "masters/SettingsRules.h"

namespace AccountSettings {
namespace {
const QString kTable = QStringLiteral("tblBankSettings");

// Column names in the order of Values' members.
const char* const kColumns[] = {"font",  "style", "printer", "decname", "logo",   "align", "lng",
                                "ar",    "arr",   "curname", "symbol",  "block", "ar1",   "ar2"};

// The order must match kColumns exactly, and i must lie in [0, kCount); nothing checks either.
QString* field(Values& v, int i)
{
    QString* f[] = {&v.font, &v.style,   &v.printer, &v.decname, &v.logo,  &v.align, &v.lng,
                    &v.ar,   &v.arr,     &v.curname, &v.symbol,  &v.block, &v.ar1,   &v.ar2};
    return f[i];
}
constexpr int kCount = int(sizeof(kColumns) / sizeof(kColumns[0]));
}  // namespace

std::optional<Row> load(const QSqlDatabase& db, int accKey, QString* error)
{
    // Returns without querying; error is left untouched.
    if (accKey == 0)
        return std::nullopt;
    Db::Snapshot s = Db::Snapshot::open(
        db, QStringLiteral("SELECT * FROM tblBankSettings WHERE AccAutokey = ? ORDER BY BSAutokey"), {accKey});
    if (!s.ok()) {
        if (error)
            *error = s.error();
        return std::nullopt;
    }
    // No settings row gives nullopt without an error, unlike a failed query, so a caller tells the
    // two apart by error.
    if (s.isEmpty())
        return std::nullopt;
    Row r;
    // The first column of SELECT * is read as BSAutokey.
    r.bsKey = s.value(0).toInt();
    for (int i = 0; i < kCount; ++i) {
        const QVariant v = s.value(QString::fromLatin1(kColumns[i]));
        // Null stays a null text; an empty value is an empty, non-null text.
        *field(r.values, i) = v.isNull() ? QString() : QStringLiteral("") + v.toString();
    }
    return r;
}

// With font null when loaded and "" in the edit, font is saved as null. A loaded empty non-null
// text edited to "" stays empty, and any non-empty edit is kept.
Values keepNulls(const Values& loaded, Values edited)
{
    Values l = loaded;
    for (int i = 0; i < kCount; ++i)
        if (field(l, i)->isNull() && field(edited, i)->isEmpty())
            *field(edited, i) = QString();
    return edited;
}

bool save(const QSqlDatabase& db, const Row& row, QString* error)
{
    Db::Row values;
    // Copied because field takes a non-const reference.
    Values v = row.values;
    for (int i = 0; i < kCount; ++i)
        values.append({QString::fromLatin1(kColumns[i]), *field(v, i)});
    return Db::update(db, kTable, row.bsKey, values, error);
}

std::optional<QString> pictureFlag(const QSqlDatabase& db, int accKey)
{
    Db::Snapshot s = Db::Snapshot::open(
        db, QStringLiteral("SELECT picture FROM tblBankDetails WHERE AccAutokey = ? ORDER BY bdautokey"),
        {accKey});
    // A failed query, no design row and a null flag all give nullopt alike.
    if (!s.ok() || s.isEmpty() || s.value(0).isNull())
        return std::nullopt;
    return s.text(0);
}

bool setPictureFlag(const QSqlDatabase& db, int accKey, const QString& flag, QString* error)
{
    // Every tblBankDetails row of the account gets the flag.
    return Db::exec(db, QStringLiteral("UPDATE tblBankDetails SET picture = ? WHERE AccAutokey = ?"),
                    {flag, accKey}, error);
}

bool saveWithPictures(const QSqlDatabase& db, int accKey, const Row& loaded, const Values& edited,
                      const PictureBoxes& boxes, Row* saved, QString* error)
{
    // A chosen file's copy, its failure reported with the file's name.
    auto copy = [error](const QString& file, const QString& target) {
        QString why;
        if (ChequePicture::copyTo(file, target, &why))
            return true;
        if (error)
            *error = file + QStringLiteral(": ") + why;
        return false;
    };
    // A chosen logo file is copied and recorded as "Yes". "Yes" itself is kept, and any other
    // text, empty included, becomes "No".
    Values v = edited;
    if (SettingsRules::isChosenFile(boxes.logo)) {
        if (!copy(boxes.logo, ChequePicture::logoFile(accKey)))
            return false;
        v.logo = QStringLiteral("Yes");
    } else {
        v.logo = boxes.logo == QLatin1String("Yes") ? boxes.logo : QStringLiteral("No");
    }
    // The picture flag follows what the picture database holds.
    std::optional<QString> pictureFlag;
    // A cheque box holding "Yes" leaves pictureFlag empty, so the design row is not written.
    if (SettingsRules::isChosenFile(boxes.cheque)) {
        if (!copy(boxes.cheque, ChequePicture::chequeCopyFile(accKey)))
            return false;
        pictureFlag = QStringLiteral("Yes");
    } else if (boxes.cheque != QLatin1String("Yes")) {
        pictureFlag = QStringLiteral("No");
    }

    const Row row{loaded.bsKey, keepNulls(loaded.values, v)};
    // Both copies have finished before the transaction starts; a false return from either write
    // leaves tx uncommitted.
    Db::Transaction tx(db);
    if (!save(db, row, error) || (pictureFlag && !setPictureFlag(db, accKey, *pictureFlag, error)) ||
        !tx.commit(error))
        return false;
    // saved is written only after the commit succeeds.
    if (saved)
        *saved = row;
    return true;
}

}  // namespace AccountSettings
