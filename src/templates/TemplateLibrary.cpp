/*
 * Reads and writes the cheque-template library through the main database handle. The listing
 * functions fill a caller's list from one query and report a failed query through an optional
 * error text. The two writers work in a fixed order: they read everything they need, check it with
 * UpgradeCopy::outOfLimits and look up the rows to overwrite. Only then do they open a
 * Db::Transaction and write through storeRow. Each writer returns before commit at its first
 * failing step and reports the outcome as an enum, with the reason in error.
 */
#include "templates/TemplateLibrary.h"

#include <QMap>

#include "data/Db.h"
#include "data/SchemaCatalogue.h"
#include "upgrade/OldDatabase.h"
#include "upgrade/UpgradeCopy.h"

namespace TemplateLibrary {
namespace {

const QString kDet = QStringLiteral("tblPBankDet");
const QString kSet = QStringLiteral("tblPBankSettings");

// Sets error only when the caller passed one, and returns false so callers can write return
// fail(...). The writers use the comma operator to drop this false and return their own enum
// instead.
bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

bool column0(const QSqlDatabase& db, const QString& sql, const QVariantList& params, QStringList* out,
             QString* error)
{
    // Cleared first, so a failed query leaves an empty list rather than stale names. The windows
    // ignore the result and show that empty list.
    out->clear();
    const auto s = Db::Snapshot::open(db, sql, params);
    if (!s.ok())
        return fail(error, s.error());
    for (int r = 0; r < s.count(); ++r)
        *out << s.at(r, 0).toString();
    return true;
}

// Writes values (by position) into the row of table with key, or adds a row
// holding fixed and the values when key is null. A value its column cannot
// take is left out; a null is written as null. The row's key, -1 on failure.
int storeRow(const QSqlDatabase& db, const QString& table, const QVariant& key, Db::Row fixed,
             const QMap<int, QVariant>& values, QString* error)
{
    // The table must be one Schema::findTable knows. Keys are indexes into its column list:
    // position 0 and any index past the last column are skipped, so with 41 columns only keys
    // 1..40 are written.
    const auto& cols = Schema::findTable(table)->columns;
    Db::Row row = std::move(fixed);
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it.key() < 1 || it.key() >= int(cols.size()))
            continue;
        const Schema::Column& c = cols.at(it.key());
        // A null is kept as an explicit null, so it clears the stored value. A non-null value that
        // UpgradeCopy::toColumn turns away is dropped: on update that column keeps its value, on
        // insert it stays unset.
        if (it.value().isNull())
            row.append({c.name, QVariant()});
        else if (auto v = UpgradeCopy::toColumn(it.value(), c))
            row.append({c.name, *v});
    }
    // A null key means no row exists yet, and the insert's result is the new key. Otherwise the
    // given key, as an int, is returned on success.
    if (key.isNull())
        return Db::insert(db, table, row, error);
    return Db::update(db, table, key, row, error) ? key.toInt() : -1;
}

// The first key the query gives; null when none. A failed query sets error.
QVariant firstKey(const QSqlDatabase& db, const QString& sql, const QVariantList& params, QString* error)
{
    // Errors go through a local text, so a successful lookup never clears an error the caller
    // already holds. Both writers pass one text to two lookups and test it once afterwards.
    QString why;
    const QVariant v = Db::scalar(db, sql, params, QVariant(), &why);
    if (!why.isEmpty() && error)
        *error = why;
    return v;
}

}  // namespace

bool seriesNames(const QSqlDatabase& db, QStringList* names, QString* error)
{
    return column0(db, QStringLiteral("SELECT series FROM tblPrinter ORDER BY PSAuotkey"), {}, names, error);
}

QString seriesDescription(const QSqlDatabase& db, const QString& series)
{
    return Db::scalar(db,
                      QStringLiteral("SELECT descr FROM tblPrinter WHERE %1 ORDER BY PSAuotkey")
                          .arg(Db::ciEquals(QStringLiteral("series"))),
                      {series})
        .toString();
}

bool templatesOf(const QSqlDatabase& db, const QString& series, QList<Entry>* out, QString* error)
{
    out->clear();
    const auto s = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT tblPBankDet.PDAutokey, tblPBankDet.bankname FROM tblPrinter INNER JOIN tblPBankDet "
                       "ON tblPrinter.PSAuotkey = tblPBankDet.PSAutokey WHERE %1 ORDER BY tblPBankDet.PDAutokey")
            .arg(Db::ciEquals(QStringLiteral("tblPrinter.series"))),
        {series});
    if (!s.ok())
        return fail(error, s.error());
    for (int r = 0; r < s.count(); ++r)
        out->append({s.at(r, 0).toInt(), s.at(r, 1).toString()});
    return true;
}

bool templateNames(const QSqlDatabase& db, QStringList* names, QString* error)
{
    return column0(db, QStringLiteral("SELECT bankname FROM tblPBankDet ORDER BY PDAutokey"), {}, names, error);
}

QString picturePath(const QString& dataDir, const QString& name)
{
    // Any separator, "..", or NUL rejects the name, so the path stays inside the picture folder.
    // dataDir is joined without a separator of its own: "X/" and "ABC" give
    // "X/data/Files/ChequeImage/ABC.jpg".
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String("..")) || name.contains(QChar(0)))
        return QString();
    return dataDir + QStringLiteral("data/Files/ChequeImage/") + name + QStringLiteral(".jpg");
}

CopyResult copyToAccount(const QSqlDatabase& db, int templateKey, int accKey, QString* error)
{
    // The template is read whole before anything is written.
    const auto det = Db::Snapshot::open(db, QStringLiteral("SELECT * FROM tblPBankDet WHERE PDAutokey = ?"),
                                        {templateKey});
    if (!det.ok())
        return fail(error, det.error()), CopyResult::Failed;
    // Column 42 is the last one read below, so a row with fewer than 43 columns counts as no
    // template, just like a missing row.
    if (det.isEmpty() || det.columnCount() < 43)
        return CopyResult::NoTemplate;
    const auto set = Db::Snapshot::open(
        db, QStringLiteral("SELECT * FROM tblPBankSettings WHERE PDAutokey = ? ORDER BY PBSAutokey"), {templateKey});
    if (!set.ok())
        return fail(error, set.error()), CopyResult::Failed;

    QMap<int, QVariant> design, settings;
    // Template column k+1 feeds account position k: k=2 reads column 3 and k=41 reads column 42.
    // Settings keep the same position on both sides, 2..12, and stop early when the snapshot has
    // fewer columns. Only the first settings row is used.
    for (int k = 2; k <= 41; ++k)
        design.insert(k, det.at(0, k + 1));
    if (!set.isEmpty())
        for (int k = 2; k <= 12 && k < set.columnCount(); ++k)
            settings.insert(k, set.at(0, k));
    if (const QString bad = UpgradeCopy::outOfLimits(QStringLiteral("tblBankDetails"), design); !bad.isEmpty())
        return fail(error, bad), CopyResult::OutOfLimits;

    QString why;
    // Both lookups share why, and either failure stops the copy before the transaction opens. When
    // an account has several rows, the lowest key is taken.
    const QVariant designKey = firstKey(
        db, QStringLiteral("SELECT bdautokey FROM tblBankDetails WHERE AccAutokey = ? ORDER BY bdautokey"), {accKey},
        &why);
    const QVariant settingsKey = firstKey(
        db, QStringLiteral("SELECT BSAutokey FROM tblBankSettings WHERE AccAutokey = ? ORDER BY BSAutokey"), {accKey},
        &why);
    if (!why.isEmpty())
        return fail(error, why), CopyResult::Failed;

    const Db::Row account{{QStringLiteral("AccAutokey"), accKey}};
    Db::Transaction tx(db);
    if (storeRow(db, QStringLiteral("tblBankDetails"), designKey, account, design, error) < 0)
        return CopyResult::Failed;
    // An account that had a design but no settings row gets none; a new
    // design gets its settings row with it.
    const bool writeSettings = !set.isEmpty() && (designKey.isNull() || !settingsKey.isNull());
    // When the account has no design row but does have a settings row, settingsKey is not null, so
    // that row is updated rather than a second one added.
    if (writeSettings &&
        storeRow(db, QStringLiteral("tblBankSettings"), settingsKey, account, settings, error) < 0)
        return CopyResult::Failed;
    if (!tx.commit(error))
        return CopyResult::Failed;
    return CopyResult::Copied;
}

int seriesKey(const QSqlDatabase& db, const QString& series)
{
    // 0 is the scalar's fallback for no match, so an unknown series name gives key 0.
    return Db::scalar(db,
                      QStringLiteral("SELECT PSAuotkey FROM tblPrinter WHERE %1 ORDER BY PSAuotkey")
                          .arg(Db::ciEquals(QStringLiteral("series"))),
                      {series}, 0)
        .toInt();
}

SaveResult saveFromOld(const QSqlDatabase& db, const OldDatabase* old, const QString& oldName,
                       const QString& series, const QString& templateName, QString* error)
{
    if (!old)
        return SaveResult::NoOldDesign;
    OldDatabase::Table details;
    if (!old->read(QStringLiteral("details"), &details))
        return SaveResult::NoOldDesign;
    const QVariantList* design = UpgradeCopy::findByName(details, QStringLiteral("name"), oldName);
    if (!design)
        return SaveResult::NoOldDesign;
    OldDatabase::Table oldSettings;
    const QVariantList* setRow = nullptr;
    // Settings are optional: an unreadable Settings table or no matching row leaves setRow null,
    // and mapOldRow receives that null.
    if (old->read(QStringLiteral("Settings"), &oldSettings))
        setRow = UpgradeCopy::findByName(oldSettings, QStringLiteral("settings"), oldName);

    using UpgradeCopy::Layout;
    // The template row holds its name at 2, so older values land one
    // position later than in an account's design.
    const QMap<int, QVariant> designValues =
        UpgradeCopy::mapOldRow(Layout::Design, design, details.columnCount(), 2, templateName);
    const QMap<int, QVariant> settingValues =
        UpgradeCopy::mapOldRow(Layout::Settings, setRow, oldSettings.columnCount(), 1);
    if (const QString bad = UpgradeCopy::outOfLimits(kDet, designValues); !bad.isEmpty())
        return fail(error, bad), SaveResult::OutOfLimits;

    QString why;
    const int series_ = seriesKey(db, series);
    // The existing template is found by name through Db::ciEquals, while the stored name is
    // upper-cased below. Saving "abc" over a row named "ABC" updates that row and writes "ABC"
    // again.
    const QVariant existing = firstKey(
        db,
        QStringLiteral("SELECT PDAutokey FROM tblPBankDet WHERE %1 ORDER BY PDAutokey")
            .arg(Db::ciEquals(QStringLiteral("bankname"))),
        {templateName}, &why);
    QVariant settingsKey;
    // A settings key is looked up only for an existing template. A new template has none yet, so
    // its settings row is inserted.
    if (!existing.isNull())
        settingsKey = firstKey(
            db, QStringLiteral("SELECT PBSAutokey FROM tblPBankSettings WHERE PDAutokey = ? ORDER BY PBSAutokey"),
            {existing}, &why);
    if (!why.isEmpty())
        return fail(error, why), SaveResult::Failed;

    Db::Transaction tx(db);
    // An overwrite also moves the template to the series.
    const Db::Row head{{QStringLiteral("PSAutokey"), series_}, {QStringLiteral("bankname"), templateName.toUpper()}};
    const int key = storeRow(db, kDet, existing, head, designValues, error);
    if (key < 0)
        return SaveResult::Failed;
    // The settings row is written on every path and linked to the design key storeRow returned, so
    // a new template's settings point at its freshly inserted row.
    if (storeRow(db, kSet, settingsKey, {{QStringLiteral("PDAutokey"), key}}, settingValues, error) < 0 ||
        !tx.commit(error))
        return SaveResult::Failed;
    return existing.isNull() ? SaveResult::Added : SaveResult::Updated;
}

}  // namespace TemplateLibrary
