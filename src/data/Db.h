#pragma once
// The data-access layer. Short reads are snapshots held in memory, long ones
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
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

struct sqlite3;

namespace Schema {
struct Table;
struct Column;
}

namespace Db {

// The two process-wide connections: the main database (gConn) and the
// picture database (gImgConn).
inline const QString kMain = QStringLiteral("main");
inline const QString kImages = QStringLiteral("images");
inline const QString kReport = QStringLiteral("checkODBC");
QSqlDatabase main();
QSqlDatabase images();

// The connect options of every connection to the database server (the main
// one and each made from it): opening waits at most 10 s, and keepalives with
// a user timeout make the system give up a server gone silent on the network
// after about 10 s (unanswered data or keepalive probes), not the quarter of
// an hour it waits otherwise; the reopening the next statement tries then
// ends within its 10 s. extra: further options, appended.
// The health of connections (these options, the recheck and reopening, the
// window's bound) lives in data/DbHealth.cpp.
QString serverOptions(const QString& extra = QString());

// Bounds the statements of a connection just opened. On the window's server
// connection (kMain) the server ends any statement that runs longer than
// 30 s (statement_timeout), and the desk gives up a call the server has not
// answered 5 s after that (a server whose processes do not run): its socket
// is shut and the call fails as the server out of reach. connectDb and
// reopen call it; other connections keep their own bounds. False with the
// reason when the server refused or did not answer.
// Whether a transaction of the layer is open on the connection: work that
// turns the events inside one (a store's progress) must not have a timer's
// step write into it, to be lost with its rollback.
bool inTransaction(const QSqlDatabase& db);

bool keepBound(const QSqlDatabase& db, QString* error = nullptr);

using Row = QList<QPair<QString, QVariant>>;

// Closes the named connection after dropping its prepared statements. Every
// close or renewal of a connection goes through here (or forget()).
void close(const QString& connectionName);
// Closes a server connection that could not be opened (the server is away)
// as lost, not closed on purpose: the next statement on it opens it again.
void closeLost(const QString& connectionName);
// Whether the connection is closed as lost and not yet opened again.
bool isLost(const QString& connectionName);
// Drops the connection's prepared statements and transaction state.
void forget(const QString& connectionName);
// True when the open connection answers; a PostgreSQL connection that was
// lost (a server restart) is opened again once, false with the reason when
// that fails too.
bool ensureOpen(const QSqlDatabase& db, QString* error = nullptr);
// Closes the connection and opens it again, on its own thread: its prepared
// statements go, a statement stop watching it follows it to the new session,
// and the window's connection takes its bound again (keepBound). False with
// the reason when it does not open.
bool reopen(QSqlDatabase db, QString* error = nullptr);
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

// The SQLite handle under db; null on another engine or a closed connection.
sqlite3* sqliteHandle(const QSqlDatabase& db);

bool isIdentifier(const QString& name);

}  // namespace Db

#include "data/DbTransaction.h"
