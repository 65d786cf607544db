/*
 * Keeps companies in tblCompMain, together with the voucher layout files each company uses. create
 * and update both pass through check before writing the row built by companyRow. check refuses an
 * empty name, an over-long column, or a name another company already has. create also adds the
 * company's first user in the same transaction. copyLayouts gives a company its own payment and
 * receipt layouts, copied from the template.
 */
#include "masters/Companies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "data/Db.h"
#include "data/SchemaSetup.h"
#include "data/VoucherLayouts.h"
#include "masters/TextLimits.h"

namespace Companies {
namespace {

const QString kTable = QStringLiteral("tblCompMain");
// Written when a company is created; nothing reads it.
constexpr int kCompCode = 12222;

// The flag is stored as "1" or "0"; listRows and load read any other text as inactive.
Db::Row companyRow(const Fields& f)
{
    return {{QStringLiteral("displayname"), f.name},
            {QStringLiteral("address"), f.address},
            {QStringLiteral("phone"), f.phone},
            {QStringLiteral("email"), f.email},
            {QStringLiteral("cname"), f.contact},
            {QStringLiteral("cphone"), f.contactPhone},
            {QStringLiteral("active"), f.active ? QStringLiteral("1") : QStringLiteral("0")}};
}

// The checks every save makes before it writes.
SaveResult check(const QSqlDatabase& db, const Db::Row& row, const QString& name, int exceptKey,
                 QString* error)
{
    // The checks run in order: name, then length, then uniqueness, so the database query for the
    // name comes last.
    if (name.isEmpty())
        return SaveResult::EmptyName;
    // overLong names a column whose text is too long, or gives an empty string when all fit; the
    // error then shows that column's limit.
    if (const QString col = TextLimits::overLong(kTable, row); !col.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 holds at most %2 characters.")
                         .arg(col)
                         .arg(TextLimits::columnLength(kTable, col));
        return SaveResult::TooLong;
    }
    if (nameTaken(db, name, exceptKey))
        return SaveResult::NameTaken;
    return SaveResult::Saved;
}

bool copyFile(const QString& from, const QString& to, QString* error)
{
    auto fail = [error](const QString& file, const QString& why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QFileInfo(file).fileName(), why);
        return false;
    };
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return fail(from, in.errorString());
    // The whole layout is read at once. A read error after a successful open is checked separately
    // from an open failure.
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return fail(from, in.errorString());
    // Written beside the target and renamed over it: no half-written layout.
    QSaveFile out(to);
    // A failed open, a short write or a failed commit each report the target's file name with the
    // reason.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return fail(to, out.errorString());
    return true;
}

}  // namespace

QList<ListRow> listRows(const QSqlDatabase& db)
{
    QList<ListRow> rows;
    Db::Snapshot rs = Db::Snapshot::open(
        db, QStringLiteral("SELECT compAutokey, displayname, address, phone, active FROM tblCompMain "
                           "ORDER BY compAutokey"));
    for (; !rs.eof(); rs.moveNext())
        rows.append({rs.value(0).toInt(), rs.text(1), rs.text(2), rs.text(3),
                     rs.text(4) == QLatin1String("1")});
    return rows;
}

bool load(const QSqlDatabase& db, int key, Fields* out)
{
    Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT displayname, address, phone, email, cname, cphone, active FROM tblCompMain "
                       "WHERE compAutokey = ?"),
        {key});
    // No row for the key means the company is gone.
    if (rs.eof())
        return false;
    *out = {rs.text(0), rs.text(1), rs.text(2), rs.text(3), rs.text(4), rs.text(5),
            rs.text(6) == QLatin1String("1")};
    return true;
}

bool nameTaken(const QSqlDatabase& db, const QString& name, int exceptKey)
{
    // exceptKey leaves out the company being edited; create passes 0.
    return Db::scalar(db,
                      QStringLiteral("SELECT COUNT(*) FROM tblCompMain WHERE %1 AND compAutokey <> ?")
                          .arg(Db::ciEquals(QStringLiteral("displayname"))),
                      {name, exceptKey}, 0)
               .toInt() > 0;
}

SaveResult create(const QSqlDatabase& db, const Fields& f, int* newKey, QString* error)
{
    Db::Row row = companyRow(f);
    if (const SaveResult r = check(db, row, f.name, 0, error); r != SaveResult::Saved)
        return r;
    // compCode is added only on create, so an update never rewrites it.
    row.prepend({QStringLiteral("compCode"), kCompCode});
    // The company row and its first user are written together; if either fails, no commit happens.
    Db::Transaction tx(db);
    const int key = Db::insert(db, kTable, row, error);
    if (key <= 0 || !Schema::addFirstUser(db, key, error) || !tx.commit(error))
        return SaveResult::Failed;
    if (newKey)
        *newKey = key;
    return SaveResult::Saved;
}

SaveResult update(const QSqlDatabase& db, int key, const Fields& f, QString* error)
{
    Fields stored;
    // Loading first lets a missing company report NotFound before any other check runs.
    if (!load(db, key, &stored))
        return SaveResult::NotFound;
    const Db::Row row = companyRow(f);
    // Passing the company's own key lets it keep its name without getting NameTaken.
    if (const SaveResult r = check(db, row, f.name, key, error); r != SaveResult::Saved)
        return r;
    return Db::update(db, kTable, key, row, error) ? SaveResult::Saved : SaveResult::Failed;
}

bool copyLayouts(int key, QString* error)
{
    using VoucherLayouts::Kind;
    // Each kind is handled in turn, and the loop stops at the first failure, leaving any copy
    // already made.
    for (const Kind kind : {Kind::Payment, Kind::Receipt}) {
        // A copy already there (in the data folder, or beside an older
        // build-folder program) stays as it is.
        if (QFileInfo::exists(VoucherLayouts::existing(kind, key)))
            continue;
        const QString target = VoucherLayouts::path(kind, key);
        // An empty path means no data folder is known.
        if (target.isEmpty() || !QDir().mkpath(QFileInfo(target).path())) {
            if (error)
                *error = QStringLiteral("%1: no data folder to write it in").arg(VoucherLayouts::fileName(kind, key));
            return false;
        }
        // The source is the template key's layout, wherever VoucherLayouts::existing finds it.
        if (!copyFile(VoucherLayouts::existing(kind, VoucherLayouts::kTemplateKey), target, error))
            return false;
    }
    return true;
}

QString noPermission() { return QStringLiteral("Sorry....No permission to access the Company Details"); }

}  // namespace Companies
