#pragma once
// Texts kept within their columns: a box takes no more characters than its
// column holds, and a row is checked before it is written, so both engines
// refuse the same texts (SQLite itself would store any length).

#include <QString>

#include "data/Db.h"

class QLineEdit;

namespace TextLimits {

// The length of the text column table.column; 0 when it has none.
int columnLength(const QString& table, const QString& column);

// Gives box the length of table.column.
void limit(QLineEdit* box, const QString& table, const QString& column);

// The first column of row whose text is longer than its column holds; ""
// when every text fits.
QString overLong(const QString& table, const Db::Row& row);

}  // namespace TextLimits
