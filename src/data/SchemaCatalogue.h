#pragma once
// The tables of the main and picture databases, their columns in their fixed
// order (readers address columns by position), and their statements of
// creation on the embedded SQLite engine and on PostgreSQL. The bottom of the
// data layer: it includes no other file of it (data/SchemaSetup makes the
// tables).

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace Db {

// A row's values by column name, as the statements write them.
using Row = QList<QPair<QString, QVariant>>;

}  // namespace Db

namespace Schema {

// Key: a text that is the table's primary key, so the engine stores each
// value once.
enum class Type { Counter, Key, Int32, Int16, Number, Text, LongText, Double, Single, Date, DateTime, Bytes };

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
// database (at its end, in this order); the tables they create (the bill
// lines, the write keys, the database's mark), and whether table is one.
const QStringList& updatedColumns(const QString& table);
const QStringList& tablesAddedByUpdates();
bool updatesCreate(const QString& table);

// A name as the server quotes an identifier: in double quotes, its own
// double quotes doubled.
QString quotedName(QString name);

}  // namespace Schema
