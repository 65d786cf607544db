#pragma once
// Reads back what the export wrote: the cells of the first sheet with their
// styles, the merged ranges and the column widths (QuaZip and XML, as the
// workbook reader does).

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace XlsxProbe {

struct Style {
    QString fontName;
    double fontSize = 0;
    bool bold = false;
    QString fontColour;  // "FFRRGGBB", "" when none
    QString fill;        // solid fill "FFRRGGBB", "" when none
    QString numFmt;      // format code, "" for General
    bool vcenter = false;
};

struct Cell {
    bool text = false;     // an inline string
    bool formula = false;  // holds a formula
    QString value;         // the string, or the number as written
    int style = 0;
};

struct Range {
    int r1, c1, r2, c2;  // from 0
};

struct Book {
    QStringList sheets;
    QMap<std::pair<int, int>, Cell> cells;  // (row, column) from 0
    QList<Range> merges;
    QMap<int, double> widths;  // column from 0: width in characters
    QList<Style> styles;       // the cell formats, by index

    const Cell* cell(int r, int c) const;
    QString text(int r, int c) const;  // a string cell's text, else ""
    bool isText(int r, int c) const;
    std::optional<QDate> date(int r, int c) const;  // a number under a date format
    Style style(int r, int c) const;
    int rowCount() const;  // 1 + the last row holding a cell
    int colCount() const;
};

std::optional<Book> read(const QString& path);

}  // namespace XlsxProbe
