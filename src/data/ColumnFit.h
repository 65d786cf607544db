#pragma once
// Whether values fit their columns before they are written, so that both
// engines refuse the same texts with the same message: SQLite would keep an
// over-long text whole, PostgreSQL refuses it with an error of its own.

#include <QHash>
#include <QString>

#include "data/SchemaCatalogue.h"

namespace Schema {

// The length of a text as a column counts it: in characters (code points),
// not in UTF-16 units.
int textLength(const QString& text);

// True when every text value of the row fits its column of table t: no
// longer than the column's length and without a NUL character (which
// PostgreSQL cannot store). Columns the table lacks and values of other types
// are left to the database. False with a message naming the column.
bool fitsColumns(const Table& t, const Db::Row& values, QString* error = nullptr);
// One value against its column (nullptr: a column the table lacks, left to
// the database); for writers that look their columns up once.
bool fitsColumn(const Column* c, const QVariant& value, QString* error = nullptr);
// The table's column of that name (letter case ignored); nullptr when none.
const Column* findColumn(const Table& t, const QString& name);
bool fitsColumns(const QString& table, const Db::Row& values, QString* error = nullptr);

// The names a user knows the columns by: while one is alive, a refusal names
// a column it lists by the caption its window gives the field ("Pay
// Against", not "party"), whichever write makes the check. Scopes nest; the
// innermost that lists a column names it. Keys are column names (letter case
// ignored), values captions as the window shows them (blanks and a trailing
// ":" are dropped).
class FieldNames {
public:
    explicit FieldNames(const QHash<QString, QString>& captions);
    ~FieldNames();
    FieldNames(const FieldNames&) = delete;
    FieldNames& operator=(const FieldNames&) = delete;

private:
    QHash<QString, QString> m_captions;
};

}  // namespace Schema
