/*
 * Reads and writes payees in tblPartyName scoped to one company: every read, update and delete is
 * filtered through kSeen, so a company reaches only its own rows and the shared company-0 rows.
 * Writes go through rowOf, which trims the name and turns the shared flag into company 0. Names
 * compare trimmed and lower-cased, both in SQL (kNameIs) and in C++ (the set in importNames), and
 * lists are sorted stably and case-insensitively in C++. insert checks length, then the company's
 * own names, then writes; importNames checks every length, reads the seen names once, then writes
 * all rows in one transaction.
 */
#include "masters/Payees.h"

#include <QSet>
#include <algorithm>

#include "data/Db.h"
#include "data/Globals.h"
#include "data/SchemaCatalogue.h"

namespace Payees {
namespace {

const QString kTable = QStringLiteral("tblPartyName");

// Names compare without regard to case; equal ones keep their given order.
bool nameBefore(const QString& a, const QString& b)
{
    // With a stable sort, names that differ only in case, such as "abc" and "ABC", keep the order
    // the database returned them in.
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// The payees a company sees: its own and the shared ones.
const QString kSeen = QStringLiteral("(compAutokey = ? OR compAutokey = 0)");

// A stored name against a given one, both trimmed, without regard to case
// (names stored before names were trimmed may still end in a blank).
const QString kNameIs = QStringLiteral("lower(trim(partyname)) = lower(?)");

// active is stored as the text "1" or "0", and every reader compares the trimmed text to "1"; a
// shared payee stores company 0, so kSeen matches it for every company.
Db::Row rowOf(int compKey, const Payee& p)
{
    return {{QStringLiteral("compAutokey"), p.allCompanies ? 0 : compKey},
            {QStringLiteral("partyname"), p.name.trimmed()},
            {QStringLiteral("active"), p.active ? QStringLiteral("1") : QStringLiteral("0")}};
}

// Binds key, then compKey, in placeholder order; false also when the row exists but belongs to
// another company.
bool sees(const QSqlDatabase& db, int compKey, int key)
{
    return Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tblPartyName WHERE partyAutokey = ? AND ") + kSeen,
                      {key, compKey}, 0)
               .toInt() > 0;
}

}  // namespace

int maxNameLength()
{
    // Looked up once from the schema catalogue and cached; 0 when partyname is not listed, which
    // fits treats as no limit.
    static const int length = [] {
        for (const auto& c : Schema::findTable(kTable)->columns)
            if (c.name == QLatin1String("partyname"))
                return c.length;
        return 0;
    }();
    return length;
}

bool fits(const QString& name)
{
    // Counts code points through toUcs4, so a character outside the basic plane (two UTF-16 units)
    // counts once against the limit.
    return maxNameLength() <= 0 || name.trimmed().toUcs4().size() <= maxNameLength();
}

namespace {
// The names a statement gives, sorted without regard to case, so a list box
// takes them in one call instead of searching its place for each.
QStringList sortedNames(const QSqlDatabase& db, const QString& sql, const QVariantList& params, bool* ok = nullptr)
{
    const Db::Snapshot rs = Db::Snapshot::open(db, sql, params);
    // ok tells only whether the statement ran; a failed read still returns a list, empty or not,
    // built from whatever rows the snapshot holds.
    if (ok)
        *ok = rs.ok();
    QStringList names;
    names.reserve(rs.count());
    for (int r = 0; r < rs.count(); ++r)
        names << rs.at(r, 0).toString();
    // Stable: names equal without regard to case keep the order the statement gave them in.
    std::stable_sort(names.begin(), names.end(), nameBefore);
    return names;
}
}  // namespace

QStringList list(const QSqlDatabase& db, int compKey, bool* ok)
{
    // active is bound as the text "1", the form rowOf stores; compKey fills kSeen's placeholder.
    return sortedNames(db, QStringLiteral("SELECT partyname FROM tblPartyName WHERE active = ? AND ") + kSeen,
                       {QStringLiteral("1"), compKey}, ok);
}

Autocomplete::Reader reader()
{
    // Db::main() and gCompKey are read at each call, not when the reader is made, so a later
    // change of login company is picked up; a failed read gives nullopt rather than an empty list.
    return []() -> std::optional<QStringList> {
        bool ok = false;
        QStringList names = list(Db::main(), gCompKey, &ok);
        if (!ok)
            return std::nullopt;
        return names;
    };
}

// Filters on compAutokey alone, unlike list, so shared (company 0) payees are left out.
QStringList ownNames(const QSqlDatabase& db, int compKey, bool activeOnly)
{
    if (activeOnly)
        return sortedNames(db, QStringLiteral("SELECT partyname FROM tblPartyName WHERE active = ? AND compAutokey = ?"),
                           {QStringLiteral("1"), compKey});
    return sortedNames(db, QStringLiteral("SELECT partyname FROM tblPartyName WHERE compAutokey = ?"), {compKey});
}

std::optional<bool> known(const QSqlDatabase& db, int compKey, const QString& name)
{
    // LIMIT 1 because only existence matters; the given name is trimmed here and kNameIs trims the
    // stored one, so "  abc " matches a stored "ABC".
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT partyname FROM tblPartyName WHERE %1 AND %2 LIMIT 1").arg(kNameIs, kSeen),
        {name.trimmed(), compKey});
    if (!rs.ok())
        return std::nullopt;
    return !rs.isEmpty();
}

bool add(const QSqlDatabase& db, int compKey, const QString& name, QString* error)
{
    // Goes straight to Db::insert with an active, own payee: no length or duplicate test, unlike
    // insert. Db::insert gives a negative key on failure.
    return Db::insert(db, kTable, rowOf(compKey, {name, true, false}), error) >= 0;
}

QList<Row> listRows(const QSqlDatabase& db, int compKey)
{
    QList<Row> rows;
    for (Db::Snapshot rs = Db::Snapshot::open(
             db,
             QStringLiteral("SELECT partyAutokey, partyname, active FROM tblPartyName WHERE ") + kSeen +
                 QStringLiteral(" ORDER BY partyAutokey"),
             {compKey});
         !rs.eof(); rs.moveNext())
        rows.append({rs.value(0).toInt(), rs.text(1), rs.text(2).trimmed() == QLatin1String("1")});
    // The SQL orders by key and the stable sort keeps that order among names equal without regard
    // to case, which gives the key tie-break for equal names.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return nameBefore(a.name, b.name); });
    return rows;
}

std::optional<int> find(const QSqlDatabase& db, int compKey, const QString& name)
{
    // ORDER BY partyAutokey makes row 0 the lowest key when several payees the company sees share
    // the name.
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT partyAutokey FROM tblPartyName WHERE %1 AND %2 ORDER BY partyAutokey").arg(kNameIs, kSeen),
        {name.trimmed(), compKey});
    if (rs.isEmpty())
        return std::nullopt;
    return rs.at(0, 0).toInt();
}

std::optional<bool> ownsName(const QSqlDatabase& db, int compKey, const QString& name, QString* error)
{
    // Only compAutokey = compKey, not kSeen: a shared payee or another company's of the same name
    // does not count as owned.
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT partyAutokey FROM tblPartyName WHERE %1 AND compAutokey = ? LIMIT 1").arg(kNameIs),
        {name.trimmed(), compKey});
    // A failed query is told apart from "not owned", so insert reports Failed instead of storing a
    // possible duplicate.
    if (!rs.ok()) {
        if (error)
            *error = rs.error();
        return std::nullopt;
    }
    return !rs.isEmpty();
}

std::optional<Payee> load(const QSqlDatabase& db, int compKey, int key)
{
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT compAutokey, partyname, active FROM tblPartyName WHERE partyAutokey = ? AND ") + kSeen,
        {key, compKey});
    // kSeen keeps other companies' payees out, so their keys give nullopt like a missing key.
    if (rs.isEmpty())
        return std::nullopt;
    // The stored compAutokey decides allCompanies: 0 means shared.
    return Payee{rs.text(1), rs.text(2).trimmed() == QLatin1String("1"), rs.value(0).toInt() == 0};
}

SaveResult insert(const QSqlDatabase& db, int compKey, const Payee& p, int* newKey, QString* error)
{
    // Length first (no round trip), then the company's own names, then the write; a shared payee
    // of the same name does not make it Duplicate.
    if (!fits(p.name))
        return SaveResult::TooLong;
    const auto owned = ownsName(db, compKey, p.name, error);
    if (!owned)
        return SaveResult::Failed;
    if (*owned)
        return SaveResult::Duplicate;
    const int key = Db::insert(db, kTable, rowOf(compKey, p), error);
    if (key < 0)
        return SaveResult::Failed;
    if (newKey)
        *newKey = key;
    return SaveResult::Saved;
}

SaveResult update(const QSqlDatabase& db, int compKey, int key, const Payee& p, QString* error)
{
    if (!fits(p.name))
        return SaveResult::TooLong;
    // The visibility test comes first, so another company's key gives NotFound; rowOf stamps
    // compAutokey again, so changing allCompanies moves the payee between this company and shared.
    if (!sees(db, compKey, key))
        return SaveResult::NotFound;
    return Db::update(db, kTable, key, rowOf(compKey, p), error) ? SaveResult::Saved : SaveResult::Failed;
}

SaveResult remove(const QSqlDatabase& db, int compKey, int key, QString* error)
{
    // The DELETE repeats kSeen, so it can only remove a row the company sees.
    if (!sees(db, compKey, key))
        return SaveResult::NotFound;
    return Db::exec(db, QStringLiteral("DELETE FROM tblPartyName WHERE partyAutokey = ? AND ") + kSeen,
                    {key, compKey}, error)
               ? SaveResult::Saved
               : SaveResult::Failed;
}

SaveResult importNames(const QSqlDatabase& db, int compKey, const QStringList& names, bool allCompanies,
                       int* failedAt, QString* error, int* added, int* skipped)
{
    // Outputs are reset first, so each early return leaves failedAt at -1 and added and skipped at
    // 0 unless set later.
    if (failedAt)
        *failedAt = -1;
    if (added)
        *added = 0;
    if (skipped)
        *skipped = 0;
    // Checked before anything is written, so a long name costs no round trip.
    for (int i = 0; i < names.size(); ++i) {
        // fits trims, so an all-blank name passes here and is left out by the loop below.
        if (!fits(names.at(i))) {
            if (failedAt)
                *failedAt = i;
            return SaveResult::TooLong;
        }
    }
    // The names the company sees already, active or not, as they compare.
    const Db::Snapshot stored = Db::Snapshot::open(
        db, QStringLiteral("SELECT partyname FROM tblPartyName WHERE ") + kSeen, {compKey});
    if (!stored.ok()) {
        if (error)
            *error = stored.error();
        return SaveResult::Failed;
    }
    QSet<QString> seen;
    // Stored names are trimmed and lower-cased as the loop compares them: a stored "Abc " and an
    // imported " abc" collide.
    for (int r = 0; r < stored.count(); ++r)
        seen.insert(stored.at(r, 0).toString().trimmed().toLower());
    int count = 0, dropped = 0;
    // Every insert runs inside tx; an early return skips the commit.
    Db::Transaction tx(db);
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.at(i).trimmed();
        // Empty names count as neither added nor skipped.
        if (name.isEmpty())
            continue;
        if (seen.contains(name.toLower())) {
            ++dropped;
            continue;
        }
        // failedAt is the index in the given list, counting the empty and skipped names before it.
        if (Db::insert(db, kTable, rowOf(compKey, {name, true, allCompanies}), error) < 0) {
            if (failedAt)
                *failedAt = i;
            return SaveResult::Failed;
        }
        // Adding the new name makes a later repeat in the same list a skip: ["a", "A"] adds 1 and
        // skips 1.
        seen.insert(name.toLower());
        ++count;
    }
    // A failed commit leaves failedAt at -1 and added and skipped at 0, since those are written
    // only after it.
    if (!tx.commit(error))
        return SaveResult::Failed;
    if (added)
        *added = count;
    if (skipped)
        *skipped = dropped;
    return SaveResult::Saved;
}

}  // namespace Payees
