#pragma once
// The making of the main and picture databases: their missing tables, the
// first data of a new one, and the program's schema lock that desks making
// or updating the tables take. Above the statements (data/Db.h); the tables
// themselves are described in data/SchemaCatalogue.h.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/SchemaCatalogue.h"

namespace Schema {

// Whether the table stands where the program's statements find it, by the
// database's own lookup of the name: the server's (through the login's
// search path), SQLite's catalogue. Nothing, with error set, when it cannot
// be read.
std::optional<bool> tableStands(const QSqlDatabase& db, const QString& table, QString* error = nullptr);
// tableStands, a lookup that fails read as no table.
bool hasTable(const QSqlDatabase& db, const QString& table);

// Which of columns the table lacks (all of them when it is not there), read
// from the catalogue: a statement naming a missing column would stand as an
// error in the server's log. Nothing, with error set, when it cannot be read.
std::optional<QStringList> missingColumns(const QSqlDatabase& db, const QString& table, const QStringList& columns,
                                          QString* error = nullptr);

// Whether this login may alter the table (add its columns, make its
// indexes): on the server it owns it or is a member of the role that does;
// always on SQLite. Nothing when that cannot be told.
std::optional<bool> mayAlter(const QSqlDatabase& db, const QString& table);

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

// Makes table t inside the open transaction, as the program makes every
// table: on the server no right for PUBLIC and, on a database whose
// register stands, the register's owner and the rights the server's
// catalogue gives on it; the database's mark table with its one random
// mark, readable by every login. False with the server's failure (cut: the
// desk's watch shut the connection meanwhile).
bool makeTable(const QSqlDatabase& db, const Table& t, QSqlError* failure, bool* cut);

// The first user of a new company (its key given), as the rule for a new
// company has it. Used at first start and by the company window.
bool addFirstUser(QSqlDatabase db, int compKey, QString* error = nullptr);

}  // namespace Schema
