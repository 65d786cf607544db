/*
 * Reads column lengths from the schema catalogue to cap edit boxes and to name the first text
 * value too long for its column. A missing table or column, or a non-Text column, gives 0, meaning
 * no limit.
 */
#include "masters/TextLimits.h"

#include <QLineEdit>

#include "data/SchemaCatalogue.h"

namespace TextLimits {

int columnLength(const QString& table, const QString& column)
{
    const Schema::Table* t = Schema::findTable(table);
    if (!t)
        return 0;
    for (const auto& c : t->columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.type == Schema::Type::Text ? c.length : 0;
    return 0;
}

void limit(QLineEdit* box, const QString& table, const QString& column)
{
    if (const int n = columnLength(table, column); n > 0)
        box->setMaxLength(n);
}

QString overLong(const QString& table, const Db::Row& row)
{
    for (const auto& [column, value] : row) {
        const int n = columnLength(table, column);
        // Length is counted in UTF-16 units; values that are not strings pass.
        if (n > 0 && value.typeId() == QMetaType::QString && value.toString().size() > n)
            return column;
    }
    return QString();
}

}  // namespace TextLimits
