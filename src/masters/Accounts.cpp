/*
 * Stores, reads and lists bank accounts in tblAccount. Each save first checks the editor's fields,
 * then finds the company by its display name through targetCompany, then writes one row built by
 * accountRow, so insert and update store the same columns. Every read is filtered by a company key
 * passed in. The stored account name (the upper-case bank code joined to the number) is what
 * nameEntries sorts for the search list.
 */
#include "masters/Accounts.h"

#include "data/Login.h"

#include <algorithm>

#include "data/Db.h"

namespace Accounts {
namespace {

const QString kAccount = QStringLiteral("tblAccount");

// The name is built here, not typed: code "abc" with number "0012" gives bankCode "ABC" and
// AccBank "ABC-0012". The flag is stored as the text "1" or "0", which loadAccount and listRows
// read back.
Db::Row accountRow(int compKey, const Fields& f, int userKey, const QDateTime& stamp)
{
    return {{QStringLiteral("compAutokey"), compKey},
            {QStringLiteral("bankCode"), upperCode(f.code)},
            {QStringLiteral("Bank"), f.bankName},
            {QStringLiteral("AccNo"), f.accNo},
            {QStringLiteral("AccBank"), accountName(f.code, f.accNo)},
            {QStringLiteral("active"), f.active ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("userAutokey"), userKey},
            {QStringLiteral("odate"), stamp}};
}

// The key of the company the account is to be kept under, or why not.
SaveResult targetCompany(const QSqlDatabase& db, const Editor& by, const QString& name, int* comp, QString* error)
{
    // Login::companyKey reports a lookup failure through why. Only a non-empty why counts as a
    // failure, and only then is error filled.
    QString why;
    *comp = Login::companyKey(db, name, &why);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return SaveResult::Failed;
    }
    // A key of zero or below means that no company has that name.
    if (*comp <= 0)
        return SaveResult::UnknownCompany;
    if (!by.admin && *comp != by.compKey)
        return SaveResult::OtherCompany;
    // Saved here only means the save may go on; nothing has been written yet.
    return SaveResult::Saved;
}

}  // namespace

QString upperCode(const QString& code)
{
    QString out;
    out.reserve(code.size());
    // Works on UCS-4 code points, so a character outside the basic plane is upper-cased as one
    // unit, not as two surrogate halves. Each code point maps to exactly one, so the result has as
    // many code points as the input.
    for (const char32_t c : code.toUcs4()) {
        const char32_t u = QChar::toUpper(c);
        out += QString::fromUcs4(&u, 1);
    }
    return out;
}

QString accountName(const QString& code, const QString& number)
{
    return upperCode(code) + QLatin1Char('-') + number;
}

bool missingFields(const Fields& f)
{
    return f.company.isEmpty() || f.accNo.isEmpty() || f.code.isEmpty();
}

QStringList companyNames(const QSqlDatabase& db, const Editor& by)
{
    QStringList names;
    // An admin gets every row in key order. Anyone else gets a one-parameter query for their own
    // key, which is empty if that company's row is gone.
    Db::Snapshot rs =
        by.admin ? Db::Snapshot::open(db, QStringLiteral("SELECT displayname FROM tblCompMain ORDER BY compAutokey"))
                 : Db::Snapshot::open(db, QStringLiteral("SELECT displayname FROM tblCompMain WHERE compAutokey = ?"),
                                      {by.compKey});
    for (; !rs.eof(); rs.moveNext())
        names << rs.text(0);
    return names;
}

SaveResult insertAccount(const QSqlDatabase& db, const Editor& by, const Fields& f, const QDateTime& now,
                         int* newKey, QString* error)
{
    // The fields are checked before any query, so an incomplete form never reaches the database.
    if (missingFields(f))
        return SaveResult::MissingFields;
    int comp = 0;
    if (const SaveResult r = targetCompany(db, by, f.company, &comp, error); r != SaveResult::Saved)
        return r;
    const int key = Db::insert(db, kAccount, accountRow(comp, f, by.userKey, now), error);
    // Db::insert gives zero or less on failure, and any reason is left to it to fill.
    if (key <= 0)
        return SaveResult::Failed;
    if (newKey)
        *newKey = key;
    return SaveResult::Saved;
}

SaveResult updateAccount(const QSqlDatabase& db, const Editor& by, int key, const Fields& f, const QDate& today,
                         QString* error)
{
    if (missingFields(f))
        return SaveResult::MissingFields;
    // Ownership is tested against the login's company, not the chosen one. So even an admin
    // rewrites only accounts of the company logged into, though the account may be moved to
    // another company.
    if (!belongsTo(db, key, by.compKey))
        return SaveResult::NotFound;
    int comp = 0;
    if (const SaveResult r = targetCompany(db, by, f.company, &comp, error); r != SaveResult::Saved)
        return r;
    // The stamp is the given day at 00:00, unlike insertAccount, which stores the full moment.
    if (!Db::update(db, kAccount, key, accountRow(comp, f, by.userKey, QDateTime(today, QTime(0, 0))), error))
        return SaveResult::Failed;
    return SaveResult::Saved;
}

bool loadAccount(const QSqlDatabase& db, int key, int compKey, Fields* out)
{
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT tblCompMain.displayname, tblAccount.bankCode, tblAccount.Bank, "
                       "tblAccount.AccNo, tblAccount.active FROM tblAccount INNER JOIN tblCompMain "
                       "ON tblAccount.compAutokey = tblCompMain.compAutokey "
                       "WHERE tblAccount.AccAutokey = ? AND tblAccount.compAutokey = ?"),
        {key, compKey});
    // Because of the inner join, an account whose company row is missing reads as absent.
    if (rs.isEmpty())
        return false;
    out->company = rs.text(0);
    out->code = rs.text(1);
    out->bankName = rs.text(2);
    out->accNo = rs.text(3);
    // The flag is trimmed, so one stored with trailing blanks still reads as active.
    out->active = rs.text(4).trimmed() == QLatin1String("1");
    return true;
}

bool belongsTo(const QSqlDatabase& db, int key, int compKey)
{
    return Db::scalar(db,
                      QStringLiteral("SELECT COUNT(*) FROM tblAccount WHERE AccAutokey = ? AND compAutokey = ?"),
                      {key, compKey}, 0)
               .toInt() > 0;
}

QList<ListRow> listRows(const QSqlDatabase& db, int compKey, bool showAll)
{
    // Rows with the same bank code fall back to key order, so the grid keeps one order between
    // loads.
    const QString sql =
        showAll ? QStringLiteral("SELECT AccAutokey, bankCode, Bank, AccNo, active FROM tblAccount "
                                 "WHERE compAutokey = ? ORDER BY bankCode, AccAutokey")
                : QStringLiteral("SELECT AccAutokey, bankCode, Bank, AccNo, active FROM tblAccount "
                                 "WHERE active = '1' AND compAutokey = ? ORDER BY bankCode, AccAutokey");
    QList<ListRow> rows;
    for (Db::Snapshot rs = Db::Snapshot::open(db, sql, {compKey}); !rs.eof(); rs.moveNext())
        rows.append({rs.value(0).toInt(), rs.text(1), rs.text(2), rs.text(3), rs.text(4).trimmed() == QLatin1String("1")});
    return rows;
}

QList<NameEntry> nameEntries(const QSqlDatabase& db, int compKey)
{
    QList<NameEntry> out;
    for (Db::Snapshot rs = Db::Snapshot::open(
             db, QStringLiteral("SELECT AccBank, AccAutokey FROM tblAccount WHERE compAutokey = ?"), {compKey});
         !rs.eof(); rs.moveNext())
        out.append({rs.text(0), rs.value(1).toInt()});
    // A sorted list orders names without regard to case.
    std::stable_sort(out.begin(), out.end(), [](const NameEntry& a, const NameEntry& b) {
        // Names equal apart from case are ordered by the case-sensitive compare, so "ABC" comes
        // before "abc" because upper-case letters have lower code points. Exact duplicates keep
        // their query order, since the sort is stable.
        const int ci = a.name.compare(b.name, Qt::CaseInsensitive);
        return ci != 0 ? ci < 0 : a.name < b.name;
    });
    return out;
}

}  // namespace Accounts
