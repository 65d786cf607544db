/*
 * Stands in for the grid the export reads. Each override answers straight from the public fields,
 * so a test sets fields, or calls setRow and paintRow, before running the export. Per-cell colours
 * and fonts live in hashes keyed by at(r, c). A cell with no entry reports colour 0 and the
 * grid-wide font.
 */
#pragma once
// A grid as the export reads it, filled by the tests: texts, widths and
// heights in twips, cell colours and fonts, merge flags.

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include "workbook/eXportGrid.h"

struct FakeGrid : eXportGrid::Grid {
    FakeGrid(int rowCount, int colCount) : texts(rowCount, QStringList(colCount, QString())),
        widths(colCount, 1000), heights(rowCount, 300) {}

    QList<QStringList> texts;
    QList<int> widths, heights;
    int nFixedRows = 1, nFixedCols = 1;
    quint32 back = 0xFFFFFF, backFixed = 0x8000000F, foreFixed = 0x80000012;
    QHash<quint64, quint32> backs, fores;
    QHash<quint64, eXportGrid::CellFont> fonts;
    eXportGrid::CellFont font {QStringLiteral("Arial"), 8.25, false};
    QSet<int> mergedRows, mergedCols;
    QPalette pal;

    // The row goes in the high 32 bits and the column in the low 32, so at(2, 5) is (2 << 32) | 5
    // and no two cells share a key.
    static quint64 at(int r, int c) { return (quint64(r) << 32) | quint32(c); }
    void setRow(int r, const QStringList& cells) { texts[r] = cells; }
    // Paints only the columns that exist now, since cols() is widths.size(); columns added later
    // stay unpainted.
    void paintRow(int r, quint32 colour)
    {
        for (int c = 0; c < cols(); ++c)
            backs[at(r, c)] = colour;
    }

    int rows() const override { return int(texts.size()); }
    int cols() const override { return int(widths.size()); }
    int fixedRows() const override { return nFixedRows; }
    int fixedCols() const override { return nFixedCols; }
    int colWidth(int c) const override { return widths.at(c); }
    int rowHeight(int r) const override { return heights.at(r); }
    // value(c) gives an empty string when setRow stored a shorter row, but r must still be within
    // texts.
    QString textMatrix(int r, int c) const override { return texts.at(r).value(c); }
    quint32 backColor() const override { return back; }
    quint32 backColorFixed() const override { return backFixed; }
    quint32 foreColorFixed() const override { return foreFixed; }
    quint32 cellBackColor(int r, int c) const override { return backs.value(at(r, c)); }
    quint32 cellForeColor(int r, int c) const override { return fores.value(at(r, c)); }
    eXportGrid::CellFont cellFont(int r, int c) const override { return fonts.value(at(r, c), font); }
    bool mergeRow(int r) const override { return mergedRows.contains(r); }
    bool mergeCol(int c) const override { return mergedCols.contains(c); }
    QPalette palette() const override { return pal; }
};
