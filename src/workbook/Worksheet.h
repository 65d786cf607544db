#pragma once
// Reading worksheets of a workbook without a spreadsheet program: ".xlsx"
// (a zip of XML parts) and the older binary ".xls". The kind is told by the
// file's first bytes, not by its name. A file that is not a workbook, is
// damaged, protected by a password or too large gives an Error and nothing
// else; the reader never writes the file.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace Worksheet {

// A failing step: a number of our own and its description. Shown as
// "number - description".
struct Error {
    enum Code {
        CannotOpen = 1001,   // missing or unreadable file
        NotWorkbook = 1002,  // neither kind of workbook
        Protected = 1003,    // encrypted, or protected by a password
        TooLarge = 1004,     // beyond the limits below
        Damaged = 1005,      // a workbook whose parts cannot be read
        NoSheet = 1006,      // no worksheet of the asked name
        FewColumns = 1007,   // a sheet narrower than a batch row (BatchImport)
        EmptySheet = 1008,   // a sheet without a value (BatchImport)
    };
    int number = 0;
    QString description;
    QString text() const;  // "1002 - The file is not an Excel workbook."
};

// The used range of a sheet: the smallest rectangle that holds every cell
// with a value, row by row. A value is a double, a QString, a bool, a QDate,
// a QDateTime, a QTime, or null for an empty cell.
struct Table {
    int rows = 0;
    int columns = 0;
    QList<QVariantList> cells;  // rows x columns
    QVariant at(int row, int column) const;  // from 0; null outside
};

// What the reader takes on: beyond these it refuses with TooLarge. Zip parts
// are read at most to their limit, whatever their headers claim. Only a
// regular file is opened (a FIFO or a device is refused before any read).
struct Limits {
    qint64 fileBytes = 64LL << 20;
    qint64 partBytes = 256LL << 20;  // one unpacked part of an ".xlsx" (streamed)
    qint64 cells = 4'000'000;        // of the used range
    qint64 indexBytes = 16LL << 20;  // the relationship and style parts (read whole)
    int sheets = 4096;               // sheets listed by the workbook
    int cellChars = 32767;           // one cell's text, the format's own limit
};
void setLimits(const Limits& limits);  // tests lower them
Limits limits();

// The names of the workbook's worksheets in workbook order.
std::optional<QStringList> sheetNames(const QString& path, Error* error = nullptr);

// The used range of the worksheet of that name (exactly as listed); an
// empty sheet gives a table of no rows.
std::optional<Table> read(const QString& path, const QString& sheet, Error* error = nullptr);

// A value as text, the same on every machine: an empty cell "", a number in
// its shortest form with "." (exponent only below 1e-5 or from 1e15), a date
// as gDateFmt, a time as "HH:mm:ss" (after the date when both), truth values
// "True" and "False".
QString cellText(const QVariant& value);

}  // namespace Worksheet
