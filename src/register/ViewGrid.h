#pragma once
// A table view read as an export grid: its horizontal header, when shown, is
// the fixed row 0 and the model's rows follow; by default no column is fixed.
// Texts, colours and fonts come from the model's display, background,
// foreground and font roles; a column or row hidden in the view (or 0
// pixels) is hidden. A model that keeps columns a twip wide (hidden on
// screen, yet exported) hands in the widths of the columns the view hides.

#include <Qt>
#include <functional>

#include "workbook/eXportGrid.h"

class QTableView;

namespace eXportGrid {

class ViewGrid : public Grid {
public:
    explicit ViewGrid(const QTableView& view);
    // Widths in twips, by model column, of the columns the view hides: above
    // 0 the column is exported, 0 keeps it out. Shown columns keep the
    // view's widths.
    void setHiddenColWidths(std::function<int(int col)> twips);
    // The first columns, and the first model rows (a header the model holds
    // itself), that count as fixed.
    void setFixedCols(int cols) { m_fixedCols = cols; }
    void setFixedModelRows(int rows) { m_fixedModelRows = rows; }
    // The model's role the texts come from, where it gives one (the
    // display role's text elsewhere).
    void setTextRole(int role) { m_textRole = role; }

    int rows() const override;
    int cols() const override;
    int fixedRows() const override;
    int fixedCols() const override { return m_fixedCols; }
    int colWidth(int col) const override;
    int rowHeight(int row) const override;
    QString textMatrix(int row, int col) const override;
    quint32 backColor() const override;
    quint32 backColorFixed() const override;
    quint32 foreColorFixed() const override;
    quint32 cellBackColor(int row, int col) const override;
    quint32 cellForeColor(int row, int col) const override;
    CellFont cellFont(int row, int col) const override;
    bool mergeRow(int) const override { return false; }
    bool mergeCol(int) const override { return false; }
    QPalette palette() const override;

private:
    QVariant data(int row, int col, int role) const;
    const QTableView& m_view;
    bool m_header;
    int m_fixedCols = 0;
    int m_fixedModelRows = 0;
    int m_textRole = Qt::DisplayRole;
    std::function<int(int)> m_hiddenWidths;
};

}  // namespace eXportGrid
