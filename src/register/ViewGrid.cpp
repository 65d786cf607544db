/*
 * Adapts a QTableView to the export Grid interface. A shown horizontal header becomes grid row 0,
 * so each method shifts grid rows back to model rows by that one header row. Colours leave as
 * red-green-blue packed ints, and widths and heights leave as twips converted from the view's
 * pixels. The header's setters choose fixed columns and fixed model rows, the text role and the
 * widths of hidden columns. They are meant to be called before the grid is read.
 */
#include "register/ViewGrid.h"

#include <QBrush>
#include <QHeaderView>
#include <QTableView>

#include "runtime/Twips.h"

namespace eXportGrid {
namespace {

quint32 ole(const QColor& c)
{
    // Red goes in the low byte, green in the next and blue in the third: pure red (255,0,0) gives
    // 0x0000FF, pure blue gives 0xFF0000.
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

// A brush or colour of a role; 0 (none) when the role holds neither.
quint32 roleColour(const QVariant& v)
{
    // A brush of style NoBrush falls through to the colour test, and then to 0.
    if (v.canConvert<QBrush>() && v.value<QBrush>().style() != Qt::NoBrush)
        return ole(v.value<QBrush>().color());
    if (v.canConvert<QColor>() && v.value<QColor>().isValid())
        return ole(v.value<QColor>());
    return 0;
}

CellFont cellFontOf(const QFont& f)
{
    // A font sized in pixels has no positive point size and falls back to 8.25 points.
    return {f.family(), f.pointSizeF() > 0 ? f.pointSizeF() : 8.25, f.bold()};
}

}  // namespace

ViewGrid::ViewGrid(const QTableView& view)
    : m_view(view), m_header(!view.horizontalHeader()->isHidden())
{
}

void ViewGrid::setHiddenColWidths(std::function<int(int)> twips)
{
    m_hiddenWidths = std::move(twips);
}

int ViewGrid::rows() const
{
    return (m_view.model() ? m_view.model()->rowCount() : 0) + (m_header ? 1 : 0);
}

int ViewGrid::cols() const
{
    return m_view.model() ? m_view.model()->columnCount() : 0;
}

int ViewGrid::fixedRows() const
{
    return (m_header ? 1 : 0) + m_fixedModelRows;
}

int ViewGrid::colWidth(int col) const
{
    // A hidden column takes the callback's width, clamped at 0, or 0 without a callback.
    if (m_view.isColumnHidden(col))
        return m_hiddenWidths ? qMax(0, m_hiddenWidths(col)) : 0;
    return int(Twips::fromPixels(m_view.columnWidth(col)));
}

int ViewGrid::rowHeight(int row) const
{
    if (m_header && row == 0)
        return int(Twips::fromPixels(m_view.horizontalHeader()->height()));
    // A hidden model row reports height 0.
    row -= m_header ? 1 : 0;
    return m_view.isRowHidden(row) ? 0 : int(Twips::fromPixels(m_view.rowHeight(row)));
}

QVariant ViewGrid::data(int row, int col, int role) const
{
    const QAbstractItemModel* m = m_view.model();
    if (!m)
        return {};
    if (m_header && row == 0)
        return m->headerData(col, Qt::Horizontal, role);
    return m->data(m->index(row - (m_header ? 1 : 0), col), role);
}

QString ViewGrid::textMatrix(int row, int col) const
{
    const QVariant own = data(row, col, m_textRole);
    // A cell without a value in the text role falls back to its display text.
    return own.isValid() ? own.toString() : data(row, col, Qt::DisplayRole).toString();
}

quint32 ViewGrid::backColor() const
{
    // Body cells use the palette's Base colour; fixed cells use Button and ButtonText.
    return ole(m_view.palette().color(QPalette::Base));
}

quint32 ViewGrid::backColorFixed() const
{
    return ole(m_view.palette().color(QPalette::Button));
}

quint32 ViewGrid::foreColorFixed() const
{
    return ole(m_view.palette().color(QPalette::ButtonText));
}

quint32 ViewGrid::cellBackColor(int row, int col) const
{
    return roleColour(data(row, col, Qt::BackgroundRole));
}

quint32 ViewGrid::cellForeColor(int row, int col) const
{
    return roleColour(data(row, col, Qt::ForegroundRole));
}

CellFont ViewGrid::cellFont(int row, int col) const
{
    const QVariant f = data(row, col, Qt::FontRole);
    if (f.canConvert<QFont>())
        return cellFontOf(f.value<QFont>());
    // Without a font role, row 0 of a shown header takes the header's font and every other row the
    // view's.
    return cellFontOf(m_header && row == 0 ? m_view.horizontalHeader()->font() : m_view.font());
}

QPalette ViewGrid::palette() const
{
    return m_view.palette();
}

}  // namespace eXportGrid
