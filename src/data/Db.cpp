/*
 * Runs the data layer's statements and transactions over named Qt SQL connections. Each read and
 * write goes through prepareAndRun, which runs a statement with no values as it stands and
 * otherwise prepares it and binds the values by position. insert and update check the table
 * against the schema and each column name against an identifier pattern, since names are pasted
 * into the SQL text while values are bound. Snapshot copies every row of a query into memory.
 * Transaction keeps a nesting count per connection name, so only the outermost one begins, commits
 * or rolls back.
 */
#include "data/Db.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include "data/ColumnFit.h"
#include "data/Schema.h"

namespace Db {
namespace {

// The error place may be null, as scalar passes, when only success matters.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool prepareAndRun(QSqlQuery& q, const QString& sql, const QVariantList& params, QString* error)
{
    // A statement without values runs as it stands: the server prepares only
    // some kinds of statement.
    if (params.isEmpty()) {
        if (!q.exec(sql)) {
            setError(error, q.lastError().text());
            return false;
        }
        return true;
    }
    if (!q.prepare(sql)) {
        setError(error, q.lastError().text());
        return false;
    }
    // Values bind by position, so params must follow the "?" marks in order.
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i));
    if (!q.exec()) {
        setError(error, q.lastError().text());
        return false;
    }
    return true;
}

// Keyed by connection name, so transactions on different connections count separately.
QHash<QString, int>& depth()
{
    static QHash<QString, int> d;
    return d;
}

}  // namespace

QSqlDatabase main() { return QSqlDatabase::database(kMain, false); }
QSqlDatabase images() { return QSqlDatabase::database(kImages, false); }

bool isIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

Snapshot Snapshot::open(const QSqlDatabase& db, const QString& sql, const QVariantList& params)
{
    Snapshot s;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // On failure the snapshot keeps the error and m_ok stays false, with no columns or rows.
    if (!prepareAndRun(q, sql, params, &s.m_error))
        return s;
    s.m_columns = q.record();
    while (q.next())
        s.m_rows.append(q.record());
    s.m_ok = true;
    return s;
}

QVariant Snapshot::at(int row, int pos) const
{
    // A row or position out of range gives a null QVariant rather than failing.
    if (row < 0 || row >= count() || pos < 0 || pos >= m_rows.at(row).count())
        return QVariant();
    return m_rows.at(row).value(pos);
}

QVariant Snapshot::at(int row, const QString& name) const
{
    if (row < 0 || row >= count())
        return QVariant();
    return m_rows.at(row).value(name);  // QSqlRecord looks names up without regard to case
}

int insert(const QSqlDatabase& db, const QString& table, const Row& values, QString* error)
{
    const Schema::Table* t = Schema::findTable(table);
    if (!isIdentifier(table) || !t) {
        setError(error, QStringLiteral("Unknown table %1").arg(table));
        return -1;
    }
    if (!Schema::fitsColumns(*t, values, error))
        return -1;
    QStringList cols, marks;
    QVariantList params;
    QVariant explicitKey;
    for (const auto& [col, val] : values) {
        // One bad name fails the whole insert before any SQL runs.
        if (!isIdentifier(col)) {
            setError(error, QStringLiteral("Bad column name %1").arg(col));
            return -1;
        }
        // A key the caller supplies is the result: inserting {id: 42} returns 42 without asking
        // the driver.
        if (col.compare(t->key(), Qt::CaseInsensitive) == 0)
            explicitKey = val;
        cols << col;
        marks << QStringLiteral("?");
        params << val;
    }
    const bool pg = Schema::engineOf(db) == Schema::Engine::PostgreSQL;
    // An empty row inserts a row of defaults.
    QString sql = cols.isEmpty()
                      ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    // PostgreSQL hands back the new key through RETURNING, read by q.next() below; SQLite gives it
    // through lastInsertId.
    if (pg)
        sql += QStringLiteral(" RETURNING ") + t->key();
    QSqlQuery q(db);
    if (!prepareAndRun(q, sql, params, error))
        return -1;
    if (explicitKey.isValid())
        return explicitKey.toInt();
    if (pg)
        return q.next() ? q.value(0).toInt() : -1;
    return q.lastInsertId().toInt();
}

bool update(const QSqlDatabase& db, const QString& table, const QVariant& key, const Row& values,
            QString* error)
{
    const Schema::Table* t = Schema::findTable(table);
    if (!isIdentifier(table) || !t) {
        setError(error, QStringLiteral("Unknown table %1").arg(table));
        return false;
    }
    if (!Schema::fitsColumns(*t, values, error))
        return false;
    // An empty row changes nothing and counts as success, once the schema check has passed.
    if (values.isEmpty())
        return true;
    QStringList sets;
    QVariantList params;
    for (const auto& [col, val] : values) {
        if (!isIdentifier(col)) {
            setError(error, QStringLiteral("Bad column name %1").arg(col));
            return false;
        }
        sets << col + QStringLiteral(" = ?");
        params << val;
    }
    // The key binds last, matching the WHERE's mark after every SET mark.
    params << key;
    QSqlQuery q(db);
    return prepareAndRun(
        q, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QLatin1Char(',')), t->key()),
        params, error);
}

bool exec(const QSqlDatabase& db, const QString& sql, const QVariantList& params, QString* error)
{
    QSqlQuery q(db);
    return prepareAndRun(q, sql, params, error);
}

QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& params, const QVariant& def)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A failed statement and an empty result both give def, so the caller cannot tell them apart.
    if (!prepareAndRun(q, sql, params, nullptr) || !q.next())
        return def;
    return q.value(0);
}

QString ciEquals(const QString& column)
{
    return QStringLiteral("lower(%1) = lower(?)").arg(column);
}

QString dateText(const QSqlDatabase& db, const QString& column)
{
    // Both forms give the first ten characters, "YYYY-MM-DD".
    if (Schema::engineOf(db) == Schema::Engine::PostgreSQL)
        return QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(column);
    return QStringLiteral("substr(%1, 1, 10)").arg(column);
}

Transaction::Transaction(QSqlDatabase db) : m_db(db)
{
    int& d = depth()[m_db.connectionName()];
    // Only the first Transaction on a connection begins a real one; nested ones only count.
    m_outer = d == 0;
    if (m_outer)
        m_db.transaction();
    ++d;
}

Transaction::~Transaction()
{
    // The outer one rolls back all work, nested work included; a nested one only lowers the count,
    // leaving its work to the outer one's end.
    if (!m_done) {
        --depth()[m_db.connectionName()];
        if (m_outer)
            m_db.rollback();
    }
}

bool Transaction::commit(QString* error)
{
    // A second commit does nothing and returns true.
    if (m_done)
        return true;
    m_done = true;
    --depth()[m_db.connectionName()];
    // A nested commit writes nothing; its work is written when the outer one commits.
    if (!m_outer)
        return true;
    if (!m_db.commit()) {
        setError(error, m_db.lastError().text());
        // A failed commit is rolled back, its error text kept for the caller.
        m_db.rollback();
        return false;
    }
    return true;
}

}  // namespace Db
