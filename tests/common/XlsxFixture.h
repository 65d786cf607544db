#pragma once
// Writes small ".xlsx" workbooks for the reading tests (libxlsxwriter).

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace XlsxFixture {

// A value at a place (from 0): text, a double, a bool, a QDate (written
// as a date serial under a day-month-year format), a QStringList (rich text
// runs), or a formula: formula("=A1*2", cached number or text).
struct Cell {
    int row;
    int col;
    QVariant value;
};
inline QVariant formula(const QString& f, const QVariant& cached)
{
    return QVariantMap{{QStringLiteral("f"), f}, {QStringLiteral("v"), cached}};
}
struct Sheet {
    QString name;
    QList<Cell> cells;
};

// inlineStrings: texts stored in the cells (as constant-memory writers do)
// rather than in the shared string table.
bool write(const QString& path, const QList<Sheet>& sheets, bool inlineStrings = false);

// Two sheets: "Names" holds first-column entries and a later column, with
// an empty A2, a number, a date and a name with an apostrophe; "Other Sheet"
// one name. The ".xls" fixture beside the batch tests holds the same.
bool writeNames(const QString& path);

// One sheet "Dates" whose A1 holds date under the built-in date format 14.
bool writeBuiltInDate(const QString& path, const QDate& date);

}  // namespace XlsxFixture
