#pragma once
// The statements of the data-access layer (callers include data/Db.h,
// which brings the transactions too). Short reads are snapshots held in memory, long ones
// are streamed row by row; both address columns by position (0 = first
// column) or by name. Rows are added, changed and deleted through statements
// whose every value is a bound parameter. Table and column names come from
// code only and are checked to be plain identifiers.
//
// Statements with values are prepared once per connection and statement text
// and reused (on SQLite, not those that take a table's columns by "*");
// they are dropped when their connection is closed or renewed.
// A PostgreSQL connection found lost (a server restart) is reopened once by
// the statement that finds it; a failure is always reported, never taken for
// "no rows".

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

#include "data/DbConnections.h"
#include "data/SchemaCatalogue.h"

namespace Db {

// The number of prepared statements kept for the connection.
int cachedStatements(const QSqlDatabase& db);

// A read: the rows of a query, all fetched at once.
class Snapshot {
public:
    Snapshot() = default;
    static Snapshot open(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int columnCount() const { return m_columns.count(); }
    QString columnName(int pos) const { return m_columns.fieldName(pos); }
    int columnIndex(const QString& name) const { return m_columns.indexOf(name); }

    // Walking the rows: the current row starts at the first.
    bool eof() const { return m_pos >= count(); }
    void moveFirst() { m_pos = 0; }
    void moveNext() { ++m_pos; }
    int position() const { return m_pos; }
    void setPosition(int pos) { m_pos = pos; }

    // Fields of the current row; null when out of range or unknown.
    QVariant value(int pos) const { return at(m_pos, pos); }
    QVariant value(const QString& name) const { return at(m_pos, name); }
    QString text(int pos) const { return value(pos).toString(); }
    QString text(const QString& name) const { return value(name).toString(); }

    QVariant at(int row, int pos) const;
    QVariant at(int row, const QString& name) const;
    const QSqlRecord& record(int row) const { return m_rows.at(row); }

private:
    bool m_ok = false;
    QString m_error;
    QSqlRecord m_columns;
    QList<QSqlRecord> m_rows;
    int m_pos = 0;
};

// A long read, streamed: forward-only, one row at a time, nothing kept behind.
// No other statement may run on the same connection while it is open (the
// PostgreSQL driver would drop the rest of the rows; on SQLite an open read
// holds the WAL checkpoint back): read to the end or close() it first.
class Stream {
public:
    Stream(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Moves to the next row. False at the end and on a failure: ok() tells
    // them apart.
    bool next();
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    void close();

    int columnCount() const { return m_columns.count(); }
    QString columnName(int pos) const { return m_columns.fieldName(pos); }
    // A column as the engine describes it: its type, length and scale.
    QSqlField column(int pos) const { return m_columns.field(pos); }
    int columnIndex(const QString& name) const { return m_columns.indexOf(name); }

    // Fields of the current row; null when out of range or unknown.
    QVariant value(int pos) const;
    QVariant value(const QString& name) const { return value(columnIndex(name)); }
    QString text(int pos) const { return value(pos).toString(); }
    QString text(const QString& name) const { return value(name).toString(); }

private:
    std::shared_ptr<QSqlQuery> m_q;
    QSqlDatabase m_db;
    QSqlRecord m_columns;
    QString m_error;
    bool m_open = false;
};

// Adds a row; returns its key (from the engine), or -1 on failure. A key
// beyond an int is a failure too, and its row is not kept.
int insert(const QSqlDatabase& db, const QString& table, const Row& values, QString* error = nullptr);

// Changes the row whose key column holds key.
bool update(const QSqlDatabase& db, const QString& table, const QVariant& key, const Row& values,
            QString* error = nullptr);

// Runs a statement that returns no rows (a delete, say).
bool exec(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {},
          QString* error = nullptr);

// The first field of the first row, or def when there is none. A query that
// fails also gives def: pass error to tell the two apart (it is set to the
// database's reason, and left empty when the query ran).
QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {},
                const QVariant& def = QVariant(), QString* error = nullptr);

// "lower(col) = lower(?)": names users type compare without regard to case.
QString ciEquals(const QString& column);

// An expression giving a date column as "yyyy-MM-dd" text on either engine.
QString dateText(const QSqlDatabase& db, const QString& column);

// The amount in a column rounded to its account's decimals as the program
// rounds it (Runtime::roundedAmount), in thousandths; decimalsSql is an
// expression giving 2 or 3. Exact on either engine (integers on SQLite,
// numeric on the server), so its SUM equals the sum of the rows as shown.
// A stored value that is no amount (NaN, infinite, beyond a currency number,
// a text that is no number) gives null, as its row shows nothing.
QString thousandths(const QSqlDatabase& db, const QString& column, const QString& decimalsSql);
// Adds the program's SQL functions to an SQLite connection (the rounding
// above); a server connection needs none.
void addFunctions(const QSqlDatabase& db);


bool isIdentifier(const QString& name);

}  // namespace Db
