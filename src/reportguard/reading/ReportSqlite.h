#pragma once
// A report template's reading on SQLite: an authorizer that judges every
// read and call while the statement is prepared, the engine's own limits on
// values, and stepping that counts each row's bytes before it is copied.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include "reportguard/ReportLimits.h"
#include "reportguard/ReportRefusal.h"
#include "reportguard/reading/RowSink.h"

#include <memory>
#include <utility>

struct sqlite3;

namespace Reports {

struct DeskClock;

// What the authorizer refused first, and the names the database stores (in
// lower case), which it needs for reads that come without a database name:
// a count of rows alike of a stored table and of a common table expression.
struct AuthorizerRefusal {
    QString table;
    QString function;
    bool recursive = false;
    QSet<QString> stored;
    QString rows;  // the name the main file is attached under for the views
};

// What a reading on SQLite may hold: each page cache of its connection (and
// so each of its sorts, which the engine sizes by the main file's cache) up
// to the first, past which its sorts and the pages of its temporary tables
// (a window's rows, a DISTINCT) go to temporary files; past the second more
// than the engine held when it began it is stopped and refused.
constexpr qint64 kSqliteReadingCacheKb = 2048;
constexpr qint64 kSqliteReadingHardMb = 192;

// On SQLite, for one reading: no value longer than a report needs is built
// (the length limit stops a doubling inside the engine, and bounds how long
// one call on a value can run, which no stop can end), no row wider than a
// report needs, no long LIKE pattern, and the authorizer judges the
// statement; today and now are the desk's (CURRENT_DATE, 'now' and the date
// functions without a time value). The engine's memory is bounded for the
// reading's connection alone: its caches keep to kSqliteReadingCacheKb, and
// a look every thousand steps stops its statement once the engine holds
// kSqliteReadingHardMb more than when the reading began, so the desk's other
// connections (the window's thread reading the register) never meet a bound
// of the reading's. All are put back as they were afterwards. Nothing on the
// server.
class SqliteGuard {
public:
    SqliteGuard(const QSqlDatabase& db, const QString& rows);
    ~SqliteGuard();
    SqliteGuard(const SqliteGuard&) = delete;
    SqliteGuard& operator=(const SqliteGuard&) = delete;

    QString failure;  // why the guard could not be set up
    // What the authorizer refused first (Reason::None when nothing).
    Refusal refusal() const;
    // Whether the reading grew the engine's memory past its most, and was
    // stopped for it.
    bool pastMemory() const { return m_pastMemory; }

private:
    // The look at the memory while the reading runs: nonzero stops it.
    static int look(void* guard);

    AuthorizerRefusal m_refusal;
    std::unique_ptr<DeskClock> m_clock;
    sqlite3* m_handle = nullptr;
    QList<std::pair<QByteArray, int>> m_caches;  // each database's page cache as it was
    qint64 m_memoryAtStart = 0;
    bool m_pastMemory = false;
    int m_length = 0;
    int m_columns = 0;
    int m_pattern = 0;
};

// What a reading on SQLite came to.
struct SqliteRead {
    QString error;
    bool tooMany = false;
    bool tooLarge = false;       // past the bytes of the reading
    bool valueTooLarge = false;  // one value past kMaxValueBytes
    bool outOfMemory = false;    // past the memory the reading may take
};

// SQLite gives a cast to date, datetime, timestamp or time a number's
// affinity, so CAST('2024-03-15' AS date) is 2024: each such cast is made
// the call that reads its text as that type (date(x), datetime(x), time(x)),
// as the server's cast reads it. Quoted texts, quoted names and comments
// are SQLite's own; nothing else of the text changes.
QString sqliteTimeCasts(const QString& sql);

// SQLite reads no query in brackets where a query stands ("(SELECT ...)",
// "(SELECT ...) UNION ALL (SELECT ...)"), which the server's grammar does:
// each such bracket is read as the rows of that query ("SELECT * FROM
// (SELECT ...)"), with its own ORDER BY and LIMIT. Nothing else changes.
QString sqliteBracketedSelects(const QString& sql);

// SQLite has no ILIKE: each is read as its LIKE, which ignores the case of
// both sides (SQLite's lower() and its LIKE fold the same letters, A to Z).
// Quoted texts, quoted names and comments are SQLite's own.
QString sqliteCaseMatches(const QString& sql);

// Steps the statement on the handle itself, its casts to dates and times
// read as sqliteTimeCasts makes them and its ILIKE as sqliteCaseMatches does: each row's values are counted
// column by column, as the engine holds them, before any is copied out, so
// a row past the byte limit is refused without being built. Each row goes to
// the sink as it is stepped.
// A column without a declared type (an expression) is read as a date only
// where `dateMade` says a date function or a cast to a date made it; with
// no such list, by its shape alone.
SqliteRead readSqlite(sqlite3* handle, const QString& sql, const QVariantList& params, const QueryLimits& l,
                      RowSink& sink, const QList<bool>* dateMade = nullptr);

}  // namespace Reports
