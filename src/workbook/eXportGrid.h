#pragma once
// Export of a grid into a new workbook of one sheet: the texts of the shown
// cells (dates in the grid's pattern as dates, everything else as text) and,
// when asked, colours, fonts, merged header cells and fitted column widths.
// The workbook is saved as a new file in the user's documents folder and
// opened with the desktop's application for it.

#include <QPalette>
#include <QString>
#include <functional>

struct lxw_workbook;

namespace eXportGrid {

struct CellFont {
    QString name;
    double size = 8.25;  // points
    bool bold = false;
};

// What the export reads of a grid. Rows and columns count from 0, fixed
// (header) ones first. Colours are 32-bit values 0x00BBGGRR, or a system
// colour when the high bit is set (resolved through palette()).
class Grid {
public:
    virtual ~Grid() = default;
    virtual int rows() const = 0;
    virtual int cols() const = 0;
    virtual int fixedRows() const = 0;
    virtual int fixedCols() const = 0;
    // Twips; 0 hides a column or row (1 twip is shown).
    virtual int colWidth(int col) const = 0;
    virtual int rowHeight(int row) const = 0;
    virtual QString textMatrix(int row, int col) const = 0;
    virtual quint32 backColor() const = 0;
    virtual quint32 backColorFixed() const = 0;
    virtual quint32 foreColorFixed() const = 0;
    // The cell's own colours; 0 when none is set.
    virtual quint32 cellBackColor(int row, int col) const = 0;
    virtual quint32 cellForeColor(int row, int col) const = 0;
    virtual CellFont cellFont(int row, int col) const = 0;
    virtual bool mergeRow(int row) const = 0;
    virtual bool mergeCol(int col) const = 0;
    virtual QPalette palette() const { return QPalette(); }
};

// Writes the grid into "<sheet name>.xlsx" in the documents folder (with
// " (2)", " (3)", ... when taken; nothing is overwritten) and opens it.
// Reports every failure in a message box; a failed save leaves no file.
void exportGrid(const Grid& grid, const QString& sheetName, bool formatted, bool autofit);

// Adds the worksheet to the workbook and writes the grid into it. False
// after the column warning or a failure (both reported); what was written
// before a failure stays.
bool Sheet2Excel(lxw_workbook* workbook, const Grid& grid, const QString& sheetName, bool formatted,
                 bool autofit);

// A colour as 0x00BBGGRR: system colours (high bit set, index in the low
// byte) through the palette; an unknown system colour comes back unchanged.
quint32 translateColor(quint32 colour, const QPalette& palette);

// Without \ / [ ] ? * : and ", blanks trimmed, at most 31 characters.
QString cleanSheetName(const QString& name);

// The text reads as a number (blanks around, a sign, "," between integer
// digits, an exponent); "" does not.
bool isNumber(const QString& text);

// Where the workbook goes ("" = FileDialog::documentsDir()) and what opens
// it (default: the desktop's application; false when nothing opened it).
// Tests replace both.
void setDocumentsFolder(const QString& folder);
void setOpener(std::function<bool(const QString& path)> opener);

}  // namespace eXportGrid
