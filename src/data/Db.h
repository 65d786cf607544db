#pragma once
// The data-access layer. Reads are snapshots held in memory, addressed by
// position (0 = first column) or by name; rows are added, changed and deleted
// through statements whose every value is a bound parameter. Table and column
// names come from code only and are checked to be plain identifiers.

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace Db {

// The two process-wide connections: the main database (gConn) and the
// picture database (gImgConn).
inline const QString kMain = QStringLiteral("main");
inline const QString kImages = QStringLiteral("images");
inline const QString kReport = QStringLiteral("checkODBC");
QSqlDatabase main();
QSqlDatabase images();

using Row = QList<QPair<QString, QVariant>>;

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

// Adds a row; returns its key (from the engine), or -1 on failure.
int insert(const QSqlDatabase& db, const QString& table, const Row& values, QString* error = nullptr);

// Changes the row whose key column holds key.
bool update(const QSqlDatabase& db, const QString& table, const QVariant& key, const Row& values,
            QString* error = nullptr);

// Runs a statement that returns no rows (a delete, say).
bool exec(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {},
          QString* error = nullptr);

// The first field of the first row, or def when there is none.
QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {},
                const QVariant& def = QVariant());

// "lower(col) = lower(?)": names users type compare without regard to case.
QString ciEquals(const QString& column);

// An expression giving a date column as "yyyy-MM-dd" text on either engine.
QString dateText(const QSqlDatabase& db, const QString& column);

// A transaction that rolls back unless committed. Nested ones join the
// outer transaction.
class Transaction {
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    bool commit(QString* error = nullptr);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    QSqlDatabase m_db;
    bool m_outer = false;
    bool m_done = false;
};

bool isIdentifier(const QString& name);

}  // namespace Db
