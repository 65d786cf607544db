#pragma once
// Whether values fit their columns before they are written, so that both
// engines refuse the same texts with the same message: SQLite would keep an
// over-long text whole, PostgreSQL refuses it with an error of its own.

#include <QString>

#include "data/Db.h"
#include "data/Schema.h"

namespace Schema {

// The length of a text as a column counts it: in characters (code points),
// not in UTF-16 units.
int textLength(const QString& text);

// True when every text value of the row fits its column of table t: no
// longer than the column's length and without a NUL character (which
// PostgreSQL cannot store). Columns the table lacks and values of other types
// are left to the database. False with a message naming the column.
bool fitsColumns(const Table& t, const Db::Row& values, QString* error = nullptr);
bool fitsColumns(const QString& table, const Db::Row& values, QString* error = nullptr);

}  // namespace Schema
