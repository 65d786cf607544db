#pragma once
// The tables of the main and picture databases, their columns in their fixed
// order (readers address columns by position), and their creation on the
// embedded SQLite engine and on PostgreSQL.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

namespace Schema {

enum class Type { Counter, Int32, Int16, Number, Text, LongText, Double, Single, Date, DateTime, Bytes };

struct Column {
    QString name;
    Type type;
    int length = 0;  // texts only; 0 leaves the length open
};

struct Table {
    QString name;
    std::vector<Column> columns;
    QString key() const;  // the counter column, "" when none
    QStringList columnNames() const;
};

enum class Engine { SQLite, PostgreSQL };
Engine engineOf(const QSqlDatabase& db);

// Every table of the main database, and the one of the picture database.
const std::vector<Table>& mainTables();
const std::vector<Table>& imageTables();
const Table* findTable(const QString& name);  // any database, without regard to case

QString createStatement(const Table& t, Engine e);

// The register's indexes, as "name ON table (columns)".
QStringList indexes();
// The columns of table that the start-up schema updates add to an older
// database (at its end, in this order); the tables they create.
const QStringList& updatedColumns(const QString& table);
bool updatesCreate(const QString& table);

// True when the database has the table.
bool hasTable(const QSqlDatabase& db, const QString& table);

// Creates every missing table of the main database and, when the database was
// empty, its first data: the company "Default Company" with its first user and
// the print-settings template row with key 1. One transaction. On the server
// it first takes the program's schema lock, waiting at most 10 s for another
// desk that holds it (making or updating the tables): then it fails with
// busy set, having done nothing, and may be called again.
bool ensureMain(QSqlDatabase db, QString* error = nullptr, bool* busy = nullptr);
// Takes the program's schema lock for the rest of the open transaction (the
// server's; on SQLite the write transaction holds the whole database), as
// ensureMain does: busy set when another desk held it past the wait.
bool lockSchema(const QSqlDatabase& db, QString* error = nullptr, bool* busy = nullptr);
bool ensureImages(QSqlDatabase db, QString* error = nullptr);

// The first user of a new company (its key given), as the rule for a new
// company has it. Used at first start and by the company window.
bool addFirstUser(QSqlDatabase db, int compKey, QString* error = nullptr);

// A name as the server quotes an identifier: in double quotes, its own
// double quotes doubled.
QString quotedName(QString name);

}  // namespace Schema
