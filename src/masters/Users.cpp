/*
 * Reads and writes a company's rows of tblLogin. The list, load, delete and the name and "Admin"
 * counts filter by compAutokey, while hasCheques and changePassword go by user key alone. add and
 * update run check first and write only when it passes. Names are written through storedName and
 * passwords through Password::hash, whose empty result counts as a failure. The counting helpers
 * return -1 on a failing query, and each caller turns that into a refusal rather than a write.
 */
#include "masters/Users.h"

#include "data/Db.h"
#include "data/Login.h"
#include "data/Password.h"
#include "masters/TextLimits.h"
#include "runtime/TextCase.h"

namespace Users {
namespace {

// Table name for insert, update and the column-length lookup; the SQL strings spell it out
// themselves.
const QString kTable = QStringLiteral("tblLogin");
const QString kAdmin = QStringLiteral("Admin");

// The company's "Admin" users other than key.
int otherAdmins(const QSqlDatabase& db, int compKey, int key)
{
    // -1 is the value on a failing query, so callers testing <= 0 treat an unanswerable count like
    // no other "Admin". key leaves out the user being changed or deleted.
    return Db::scalar(db,
                      QStringLiteral("SELECT COUNT(*) FROM tblLogin WHERE compAutokey = ? AND usertype = ? "
                                     "AND UserAutokey <> ?"),
                      {compKey, kAdmin, key}, -1)
        .toInt();
}

// The company's users other than exceptKey named name, letter case ignored;
// -1 when the query fails.
int namesakes(const QSqlDatabase& db, int compKey, const QString& name, int exceptKey)
{
    // The name is bound first, for the comparison built on username1, then the company, then the
    // excluded key.
    return Db::scalar(db,
                      QStringLiteral("SELECT COUNT(*) FROM tblLogin WHERE %1 AND compAutokey = ? "
                                     "AND UserAutokey <> ?")
                          .arg(Db::ciEquals(QStringLiteral("username1"))),
                      {name, compKey, exceptKey}, -1)
        .toInt();
}

// The checks of add and update, in the order the window reports them.
Result check(const QSqlDatabase& db, int compKey, const QString& name, const QString& type, int exceptKey)
{
    // Missing details are reported before length and duplicates, so an empty name never reaches
    // the database.
    if (name.isEmpty() || type.isEmpty())
        return Result::MissingDetails;
    // The upper-cased form is measured because that is what add and update write into username1.
    if (storedName(name).size() > TextLimits::columnLength(kTable, QStringLiteral("username1")))
        return Result::TooLong;
    // exceptKey is 0 from add, so every stored user of the company counts; update passes the
    // edited user's own key, so keeping one's name is no clash.
    const int same = namesakes(db, compKey, name, exceptKey);
    if (same < 0)
        return Result::Failed;
    // Saved here only means the checks passed; the callers go on to write.
    return same > 0 ? Result::NameTaken : Result::Saved;
}

}  // namespace

QList<Entry> list(const QSqlDatabase& db, int compKey)
{
    QList<Entry> out;
    Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT UserAutokey, username1, usertype FROM tblLogin WHERE compAutokey = ? "
                       "ORDER BY UserAutokey"),
        {compKey});
    for (; !rs.eof(); rs.moveNext())
        out.append({rs.value(0).toInt(), rs.text(1), rs.text(2)});
    return out;
}

std::optional<Entry> load(const QSqlDatabase& db, int compKey, int key)
{
    Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT UserAutokey, username1, usertype FROM tblLogin WHERE UserAutokey = ? "
                       "AND compAutokey = ?"),
        {key, compKey});
    // The key is matched together with compAutokey, so a user of another company reads as absent.
    if (rs.eof())
        return std::nullopt;
    return Entry{rs.value(0).toInt(), rs.text(1), rs.text(2)};
}

QString storedName(const QString& typed) { return Runtime::upperCase(typed); }

bool nameTaken(const QSqlDatabase& db, int compKey, const QString& name, int exceptKey)
{
    // A failing query counts as taken: nothing is stored on a doubt.
    return namesakes(db, compKey, name, exceptKey) != 0;
}

Result add(const QSqlDatabase& db, int compKey, const QString& name, const QString& password,
           const QString& type, int* newKey, QString* error)
{
    // With 0 as exceptKey, no stored user's name is let through.
    if (const Result r = check(db, compKey, name, type, 0); r != Result::Saved)
        return r;
    const QString hashed = Password::hash(password);
    // An empty hash is taken as a hashing failure, and nothing is inserted.
    if (hashed.isEmpty())
        return Result::Failed;
    const int key = Db::insert(db, kTable,
                               {{QStringLiteral("compAutokey"), compKey},
                                {QStringLiteral("username1"), storedName(name)},
                                {QStringLiteral("password1"), hashed},
                                {QStringLiteral("usertype"), type},
                                {QStringLiteral("active"), QStringLiteral("Yes")}},
                               error);
    // Db::insert returns the new key; zero or below means no row was added.
    if (key <= 0)
        return Result::Failed;
    if (newKey)
        *newKey = key;
    return Result::Saved;
}

Result update(const QSqlDatabase& db, int compKey, int key, const QString& name, const QString& password,
              const QString& type, QString* error)
{
    // The user's own key is excluded, so saving an unchanged name passes.
    if (const Result r = check(db, compKey, name, type, key); r != Result::Saved)
        return r;
    const auto stored = load(db, compKey, key);
    // This comes after the name checks, so a vanished user whose new name is taken reports
    // NameTaken first.
    if (!stored)
        return Result::NotFound;
    // A failing count keeps the "Admin" too.
    if (Login::isAdmin(stored->type) && !Login::isAdmin(type) && otherAdmins(db, compKey, key) <= 0)
        return Result::LastAdmin;
    // Every update writes active as "Yes" again, whatever it held.
    Db::Row row{{QStringLiteral("username1"), storedName(name)},
                {QStringLiteral("usertype"), type},
                {QStringLiteral("active"), QStringLiteral("Yes")}};
    // An empty password leaves password1 out of the row, keeping the stored hash.
    if (!password.isEmpty()) {
        const QString hashed = Password::hash(password);
        if (hashed.isEmpty())
            return Result::Failed;
        row.append({QStringLiteral("password1"), hashed});
    }
    return Db::update(db, kTable, key, row, error) ? Result::Saved : Result::Failed;
}

DeleteBlock deleteBlock(const QSqlDatabase& db, int compKey, int key, int loggedInKey)
{
    // This is checked before any query, so deleting oneself is refused even when the database
    // fails.
    if (key == loggedInKey)
        return DeleteBlock::Self;
    const auto stored = load(db, compKey, key);
    // A user that cannot be loaded is not blocked here. An "Admin" is blocked when no other
    // "Admin" is counted, and also when the count fails.
    if (stored && Login::isAdmin(stored->type) && otherAdmins(db, compKey, key) <= 0)
        return DeleteBlock::LastAdmin;
    return DeleteBlock::None;
}

bool hasCheques(const QSqlDatabase& db, int key)
{
    // The failure value 1 passes the > 0 test. The count covers all companies, not only compKey.
    return Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE userAutokey = ?"), {key}, 1)
               .toInt() > 0;
}

bool remove(const QSqlDatabase& db, int compKey, int key, QString* error)
{
    // Both key and company must match, so a key from another company deletes no row.
    return Db::exec(db, QStringLiteral("DELETE FROM tblLogin WHERE UserAutokey = ? AND compAutokey = ?"),
                    {key, compKey}, error);
}

ChangeResult changePassword(const QSqlDatabase& db, int key, const QString& oldPassword,
                            const QString& newPassword, const QString& confirmation, QString* error)
{
    // Looked up by user key alone, not by company.
    Db::Snapshot rs =
        Db::Snapshot::open(db, QStringLiteral("SELECT password1 FROM tblLogin WHERE UserAutokey = ?"), {key});
    // A failing query is reported as Failed with the snapshot's error, not as a wrong password.
    if (!rs.ok()) {
        if (error)
            *error = rs.error();
        return ChangeResult::Failed;
    }
    // Always one check, so a missing user costs what a wrong password does.
    const QString stored = rs.eof() ? Password::dummyHash() : rs.text(0);
    // Testing rs.eof() after verify makes a missing user WrongOld whatever verify answered.
    if (!Password::verify(oldPassword, stored) || rs.eof())
        return ChangeResult::WrongOld;
    // Mismatch is reported only once the old password is right, so a wrong old password is
    // reported first.
    if (newPassword != confirmation)
        return ChangeResult::Mismatch;
    const QString hashed = Password::hash(newPassword);
    if (hashed.isEmpty())
        return ChangeResult::Failed;
    // Only password1 is rewritten.
    return Db::update(db, kTable, key, {{QStringLiteral("password1"), hashed}}, error) ? ChangeResult::Changed
                                                                                       : ChangeResult::Failed;
}

}  // namespace Users
