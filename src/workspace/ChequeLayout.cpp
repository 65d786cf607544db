/*
 * Reads and writes one account's cheque design rows. accountRow fetches the single row of a table
 * for an account of the login company. writeRow maps column positions to schema names, then
 * updates the row or inserts it. read builds on readSettings, adding the layout row and the two
 * values kept through modReg under "Quillet". Rows are held as lists in schema column order, so
 * every accessor goes by position.
 */
#include "workspace/ChequeLayout.h"

#include "masters/Accounts.h"

#include <QSqlRecord>
#include <algorithm>

#include "data/Db.h"
#include "data/Globals.h"
#include "data/SchemaCatalogue.h"
#include "runtime/modReg.h"

namespace {

const QString kLayoutTable = QStringLiteral("tblBankDetails");
const QString kSettingsTable = QStringLiteral("tblBankSettings");

// The account's row of table (at most one; the oldest when more crept in),
// only when the account belongs to the login's company. The columns are
// named, not "*", so the statement is prepared once and kept: the Words
// action reads the account's options again for every cheque.
Db::Snapshot accountRow(const QSqlDatabase& db, const QString& table, int accKey)
{
    // The columns are listed in schema order, joined with ", t.", so snapshot position i is schema
    // column i; the LayoutCol and SettingsCol positions depend on that. Ordering by the key makes
    // the lowest key win.
    const Schema::Table* t = Schema::findTable(table);
    return Db::Snapshot::open(
        db,
        QStringLiteral("SELECT t.%3 FROM %1 t WHERE t.AccAutokey = ? AND EXISTS"
                       " (SELECT 1 FROM tblAccount a WHERE a.AccAutokey = t.AccAutokey AND a.compAutokey = ?)"
                       " ORDER BY t.%2 LIMIT 1")
            .arg(t->name, t->key(), t->columnNames().join(QStringLiteral(", t."))),
        {accKey, gCompKey});
}

QList<QVariant> rowValues(const Db::Snapshot& rs)
{
    QList<QVariant> out;
    // A failed or empty read gives an empty list, which hasLayout and hasSettings read as no row.
    if (!rs.ok() || rs.isEmpty())
        return out;
    for (int i = 0; i < rs.columnCount(); ++i)
        out << rs.value(i);
    return out;
}

bool writeRow(const QSqlDatabase& db, const QString& table, int accKey, const QMap<int, QVariant>& byPosition,
              bool* added, QString* error)
{
    const Schema::Table* t = Schema::findTable(table);
    Db::Row row;
    for (auto it = byPosition.begin(); it != byPosition.end(); ++it) {
        // Positions 0 and 1 are the row key and AccAutokey, so they are refused along with
        // out-of-range positions. One bad position fails the whole call before anything is
        // written.
        if (it.key() < 2 || it.key() >= int(t->columns.size())) {
            if (error)
                *error = QStringLiteral("No column %1 to write in %2").arg(it.key()).arg(table);
            return false;
        }
        row.append({t->columns.at(it.key()).name, it.value()});
    }
    if (!Accounts::belongsTo(db, accKey, gCompKey)) {
        if (error)
            *error = QStringLiteral("Account %1 is not one of this company's").arg(accKey);
        return false;
    }
    // The row updated is the lowest-keyed one, the same row accountRow reads. The company check
    // was already made by belongsTo.
    const QVariant key = Db::scalar(
        db, QStringLiteral("SELECT %1 FROM %2 WHERE AccAutokey = ? ORDER BY %1 LIMIT 1").arg(t->key(), t->name),
        {accKey});
    if (added)
        *added = !key.isValid();
    if (key.isValid())
        return Db::update(db, t->name, key, row, error);
    // A new row carries only AccAutokey and the given columns; the key column is not supplied
    // here.
    row.prepend({QStringLiteral("AccAutokey"), accKey});
    return Db::insert(db, t->name, row, error) > 0;
}

}  // namespace

QVariant ChequeLayout::layoutKey(const QSqlDatabase& db, int accKey)
{
    const Db::Snapshot rs = accountRow(db, kLayoutTable, accKey);
    // Position 0 is the key column, because the schema order puts it first.
    return rs.isEmpty() ? QVariant() : rs.value(0);
}

ChequeLayout ChequeLayout::readSettings(const QSqlDatabase& db, int accKey)
{
    ChequeLayout c;
    c.m_accKey = accKey;
    const Db::Snapshot s = accountRow(db, kSettingsTable, accKey);
    // The column names come from the snapshot, so setting(name) can find columns beyond the
    // SettingsCol positions.
    c.m_settings = rowValues(s);
    for (int i = 0; i < s.columnCount(); ++i)
        c.m_settingNames << s.columnName(i);
    return c;
}

ChequeLayout ChequeLayout::read(const QSqlDatabase& db, int accKey)
{
    ChequeLayout c = readSettings(db, accKey);
    c.m_layout = rowValues(accountRow(db, kLayoutTable, accKey));
    if (c.hasLayout())
        c.m_accKey = c.m_layout.value(LayoutCol::AccAutokey).toInt();
    // These are read even when the account has no rows; 0 and 15 are the values handed to
    // modReg::toInt when nothing usable is stored.
    c.m_line2 = line2Of(c.m_accKey);
    c.m_height = heightOf(c.m_accKey);
    return c;
}

QVariant ChequeLayout::layout(int pos) const { return m_layout.value(pos); }

std::optional<double> ChequeLayout::number(int pos) const
{
    const QVariant v = layout(pos);
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    // Text is trimmed before parsing. Example: " 1440 " gives 1440, while "" or "abc" gives none.
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

ChequeLayout::Box ChequeLayout::box(int widthPos) const
{
    // The four columns are read in the order width, height, left, top. Example:
    // box(LayoutCol::refWidth) reads refWidth through refTop.
    return {number(widthPos), number(widthPos + 1), number(widthPos + 2), number(widthPos + 3)};
}

QVariant ChequeLayout::setting(int pos) const { return m_settings.value(pos); }

QVariant ChequeLayout::setting(const QString& name) const
{
    // The scan is linear and ignores letter case; the first matching name wins.
    for (int i = 0; i < m_settingNames.size(); ++i)
        if (m_settingNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return m_settings.value(i);
    return QVariant();
}

std::optional<QString> ChequeLayout::settingText(const QString& name) const
{
    // Without a row the result is none, which lets callers tell "no row" from an empty column.
    if (!hasSettings())
        return std::nullopt;
    return setting(name).toString();
}

int ChequeLayout::line2Of(int accKey)
{
    return modReg::toInt(modReg::getSetting(QStringLiteral("Quillet"), QStringLiteral("line2"),
                                            QString::number(accKey)),
                         0);
}

int ChequeLayout::heightOf(int accKey)
{
    return modReg::toInt(modReg::getSetting(QStringLiteral("Quillet"), QStringLiteral("height"),
                                            QString::number(accKey)),
                         15);
}

bool ChequeLayout::writeLayout(const QSqlDatabase& db, int accKey, const QMap<int, QVariant>& byPosition,
                               bool* added, QString* error)
{
    return writeRow(db, kLayoutTable, accKey, byPosition, added, error);
}

bool ChequeLayout::writeSettings(const QSqlDatabase& db, int accKey, const QMap<int, QVariant>& byPosition,
                                 bool* added, QString* error)
{
    return writeRow(db, kSettingsTable, accKey, byPosition, added, error);
}

QStringList ChequeLayout::listedAccounts(const QSqlDatabase& db, int compKey)
{
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT a.AccBank FROM tblAccount a WHERE a.compAutokey = ? AND a.active = ?"
                       " AND EXISTS (SELECT 1 FROM tblBankDetails d WHERE d.AccAutokey = a.AccAutokey)"),
        {compKey, QStringLiteral("1")});
    QStringList names;
    for (int r = 0; r < rs.count(); ++r)
        names << rs.at(r, 0).toString();
    // Sorted here so that both engines give the same order.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int ci = a.compare(b, Qt::CaseInsensitive);
        return ci != 0 ? ci < 0 : a < b;
    });
    return names;
}
