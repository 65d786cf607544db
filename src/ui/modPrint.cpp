#include "ui/modPrint.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QPainter>
#include <QPicture>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableView>

#include <optional>
#include <typeinfo>

#include "runtime/Twips.h"
#include "ui/PrinterChoice.h"

namespace modPrint {

QList<PageRows> paginate(const QList<int>& rowTwips, int headerRows, int rowLimit, int topMargin,
                         qint64 pageHeight)
{
    const int rows = int(rowTwips.size());
    const int header = qBound(0, headerRows, rows);
    qint64 headerHeight = 0;
    for (int r = 0; r < header; ++r)
        headerHeight += rowTwips.at(r);
    const qint64 room = pageHeight - 2 * qint64(topMargin);

    QList<PageRows> pages;
    int first = header;
    while (first < rows) {
        qint64 band = headerHeight;
        int onPage = header;
        int count = 0;
        for (int r = first; r < rows; ++r) {
            band += rowTwips.at(r);
            if ((rowLimit != -1 && onPage > rowLimit) || band > room)
                break;
            ++onPage;
            ++count;
        }
        // A row taller than the page still gets a page of its own (cut at the
        // paper's edge) rather than stopping the printing.
        count = qMax(count, 1);
        pages << PageRows{first, count};
        first += count;
    }
    if (pages.isEmpty() && header > 0)
        pages << PageRows{rows, 0};  // only header rows: they alone make the page
    return pages;
}

namespace {

// The grid as it is laid out on screen: the visible columns in their visual
// order with their places, and every grid row's height, in pixels.
struct GridLayout {
    QList<int> columns;  // logical column numbers
    QList<int> columnX;
    QList<int> columnWidth;
    QList<int> rowHeight;  // grid rows: 0 the header row
    int width = 0;
};

int headerRowHeight(const QHeaderView* header)
{
    if (header->isHidden())
        return 0;
    if (header->isVisible())
        return header->height();
    // Not laid out yet: what the layout would give it.
    return qBound(header->minimumHeight(), header->sizeHint().height(), header->maximumHeight());
}

GridLayout layoutOf(const QTableView* grid)
{
    GridLayout g;
    const QHeaderView* header = grid->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (header->isSectionHidden(c))
            continue;
        g.columns << c;
        g.columnX << g.width;
        g.columnWidth << header->sectionSize(c);
        g.width += header->sectionSize(c);
    }
    const int rows = grid->model()->rowCount(grid->rootIndex());
    g.rowHeight.reserve(rows + 1);
    g.rowHeight << headerRowHeight(header);
    for (int r = 0; r < rows; ++r)
        g.rowHeight << (grid->isRowHidden(r) ? 0 : grid->rowHeight(r));
    return g;
}

// Draws grid rows of the on-screen grid, one under the other from y, in
// pixels: the header row through the style, the others through the grid's
// delegates, with its grid lines. Selection and focus are not printed.
class RowPainter {
public:
    RowPainter(const QTableView* grid, const GridLayout& layout) : m_grid(grid), m_layout(layout)
    {
        m_cell.initFrom(grid);
        m_cell.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Selected);
        m_cell.state |= QStyle::State_Active;
        m_cell.font = grid->font();
        m_cell.widget = grid;
        m_cell.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        m_cell.decorationPosition = QStyleOptionViewItem::Left;
        m_cell.decorationAlignment = Qt::AlignCenter;
        const int icon = grid->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, grid);
        m_cell.decorationSize = grid->iconSize().isValid() ? grid->iconSize() : QSize(icon, icon);
        m_cell.textElideMode = grid->textElideMode();
        m_cell.showDecorationSelected = true;
        m_cell.features = grid->wordWrap() ? QStyleOptionViewItem::WrapText : QStyleOptionViewItem::None;
        m_cell.locale = grid->locale();
        m_cell.locale.setNumberOptions(QLocale::OmitGroupSeparator);
        m_grid_lines = grid->showGrid();
        const QRgb line = QRgb(grid->style()->styleHint(QStyle::SH_Table_GridLineColor, &m_cell, grid));
        m_gridPen = QPen(QColor::fromRgba(line), 1, grid->gridStyle());
        m_base = grid->viewport()->palette().brush(grid->viewport()->backgroundRole());
        m_metrics = QFontMetricsF(m_cell.font);
        m_textMargin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    }

    // Draws the grid row and returns the y below it.
    int draw(QPainter& p, int row, int y) const
    {
        const int height = m_layout.rowHeight.at(row);
        if (height <= 0)
            return y;
        if (row == 0)
            drawHeader(p, y, height);
        else
            drawCells(p, row - 1, y, height);
        return y + height;
    }

private:
    void drawHeader(QPainter& p, int y, int height) const
    {
        const QHeaderView* header = m_grid->horizontalHeader();
        const QAbstractItemModel* model = m_grid->model();
        const int count = int(m_layout.columns.size());
        for (int i = 0; i < count; ++i) {
            const int c = m_layout.columns.at(i);
            QStyleOptionHeader opt;
            opt.initFrom(header);
            opt.state = QStyle::State_Raised | QStyle::State_Active;
            if (header->isEnabled())
                opt.state |= QStyle::State_Enabled;
            opt.rect = QRect(m_layout.columnX.at(i), y, m_layout.columnWidth.at(i), height);
            opt.section = c;
            opt.orientation = Qt::Horizontal;
            opt.text = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            const QVariant align = model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole);
            opt.textAlignment = align.isValid() ? Qt::Alignment(align.toInt()) : header->defaultAlignment();
            opt.iconAlignment = Qt::AlignVCenter;
            opt.position = count == 1   ? QStyleOptionHeader::OnlyOneSection
                           : i == 0     ? QStyleOptionHeader::Beginning
                           : i == count - 1 ? QStyleOptionHeader::End
                                            : QStyleOptionHeader::Middle;
            const QVariant font = model->headerData(c, Qt::Horizontal, Qt::FontRole);
            p.save();  // the style may leave a clip or a pen behind
            p.setFont(font.canConvert<QFont>() ? font.value<QFont>() : header->font());
            header->style()->drawControl(QStyle::CE_Header, &opt, &p, header);
            p.restore();
        }
    }

    void drawCells(QPainter& p, int row, int y, int height) const
    {
        const QAbstractItemModel* model = m_grid->model();
        const int grid = m_grid_lines ? 1 : 0;
        p.fillRect(QRect(0, y, m_layout.width, height), m_base);
        QStyleOptionViewItem opt = m_cell;
        if (m_grid->alternatingRowColors() && row % 2 == 1)
            opt.features |= QStyleOptionViewItem::Alternate;
        const QModelIndex parent = m_grid->rootIndex();
        for (int i = 0; i < m_layout.columns.size(); ++i) {
            const QModelIndex index = model->index(row, m_layout.columns.at(i), parent);
            opt.rect = QRect(m_layout.columnX.at(i), y, m_layout.columnWidth.at(i) - grid, height - grid);
            QAbstractItemDelegate* delegate = m_grid->itemDelegateForIndex(index);
            if (!delegate)
                continue;
            if (!drawTextCell(p, opt, index, delegate))
                delegate->paint(&p, opt, index);
        }
        if (m_grid_lines) {
            p.save();
            p.setPen(m_gridPen);
            const int bottom = y + height - 1;
            p.drawLine(0, bottom, m_layout.width - 1, bottom);
            for (int i = 0; i < m_layout.columns.size(); ++i) {
                const int right = m_layout.columnX.at(i) + m_layout.columnWidth.at(i) - 1;
                p.drawLine(right, y, right, bottom);
            }
            p.restore();
        }
    }

    // A cell of one line of text that fits, under the standard delegate,
    // drawn as that delegate draws it (background, font, colour, alignment,
    // margins) at a third of its cost. False for anything else: the delegate
    // draws it.
    bool drawTextCell(QPainter& p, const QStyleOptionViewItem& opt, const QModelIndex& index,
                      QAbstractItemDelegate* delegate) const
    {
        if (typeid(*delegate) != typeid(QStyledItemDelegate))
            return false;
        const QMap<int, QVariant> data = m_grid->model()->itemData(index);
        if (data.contains(Qt::DecorationRole) || data.contains(Qt::CheckStateRole))
            return false;
        if (opt.features & QStyleOptionViewItem::Alternate)
            p.fillRect(opt.rect, opt.palette.brush(QPalette::Normal, QPalette::AlternateBase));
        const QVariant background = data.value(Qt::BackgroundRole);
        if (background.canConvert<QBrush>())
            p.fillRect(opt.rect, qvariant_cast<QBrush>(background));
        const QVariant value = data.value(Qt::DisplayRole);
        if (!value.isValid())
            return true;
        const QString text = static_cast<QStyledItemDelegate*>(delegate)->displayText(value, opt.locale);
        if (text.isEmpty())
            return true;
        QFont font = opt.font;
        std::optional<QFontMetricsF> own;
        const QVariant fontData = data.value(Qt::FontRole);
        if (fontData.isValid() && !fontData.isNull()) {
            font = qvariant_cast<QFont>(fontData).resolve(opt.font);
            own.emplace(font);
        }
        const QFontMetricsF& metrics = own ? *own : m_metrics;
        QColor colour = opt.palette.color(QPalette::Normal, QPalette::Text);
        const QVariant foreground = data.value(Qt::ForegroundRole);
        if (foreground.canConvert<QBrush>())
            colour = qvariant_cast<QBrush>(foreground).color();
        const QVariant align = data.value(Qt::TextAlignmentRole);
        const Qt::Alignment alignment = align.isValid() ? Qt::Alignment(align.toInt()) : opt.displayAlignment;
        const QRect box = opt.rect.adjusted(m_textMargin, 0, -m_textMargin, 0);
        // Text that wraps or is elided is left to the delegate's own layout.
        if (opt.direction == Qt::RightToLeft || text.isRightToLeft() || text.contains(QChar::LineSeparator)
            || text.contains(QLatin1Char('\n')))
            return false;
        const qreal advance = metrics.horizontalAdvance(text);
        if (advance > box.width())
            return false;
        if (p.font() != font)
            p.setFont(font);
        if (p.pen().color() != colour)
            p.setPen(colour);
        // The line's place as the style puts it: its whole-pixel height
        // aligned in the box, the text aligned in the box's width.
        const QSize line(box.width(), int(metrics.ascent() + metrics.descent()));
        const QRect at = QStyle::alignedRect(opt.direction, alignment & Qt::AlignVertical_Mask, line, box);
        qreal x = at.left();
        if (alignment & Qt::AlignRight)
            x += at.width() - advance;
        else if (alignment & Qt::AlignHCenter)
            x += (at.width() - advance) / 2;
        p.drawText(QPointF(x, at.top() + metrics.ascent()), text);
        return true;
    }

    const QTableView* m_grid;
    const GridLayout& m_layout;
    int m_textMargin = 0;
    QFontMetricsF m_metrics{QFont()};
    QStyleOptionViewItem m_cell;
    bool m_grid_lines = false;
    QPen m_gridPen;
    QBrush m_base;
};

// One page's job: the header rows, the body band under them, top-left corner
// at the margins. The band is recorded as a picture and replayed on the
// printer, which keeps text as text and draws only this page's rows.
bool printPage(QPrinter& printer, const RowPainter& rows, int headerRows, const PageRows& body, int topMargin,
               int leftMargin)
{
    QPicture picture;
    {
        QPainter record(&picture);
        int y = 0;
        for (int r = 0; r < headerRows; ++r)
            y = rows.draw(record, r, y);
        for (int r = body.first; r < body.first + body.count; ++r)
            y = rows.draw(record, r, y);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double perTwip = printer.resolution() / Twips::kPerInch;
    // The picture scales itself from its own resolution to the printer's;
    // pixels are 15 twips whatever the screen's resolution is.
    const double screen = picture.logicalDpiY() / (Twips::kPerInch / Twips::kPerPixel);
    painter.translate(leftMargin * perTwip, topMargin * perTwip);
    if (!qFuzzyCompare(screen, 1.0))
        painter.scale(screen, screen);
    painter.drawPicture(0, 0, picture);
    return painter.end() && printer.printerState() != QPrinter::Error;
}

std::unique_ptr<QPrinter> jobPrinter(int orientation)
{
    auto printer = PrintEngine::choosePrinter(QString(), false, nullptr);
    if (printer && (orientation == 1 || orientation == 2))
        printer->setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    return printer;
}

}  // namespace

bool printGrid(QTableView* grid, int orientation, int rowLimit, int topMargin, int leftMargin,
               int headerRows)
{
    if (!grid || !grid->model())
        return false;
    QAbstractItemModel* model = grid->model();
    // The whole grid prints, also what a lazy model has not fetched yet.
    for (int had = -1; model->canFetchMore(grid->rootIndex()) && model->rowCount(grid->rootIndex()) > had;) {
        had = model->rowCount(grid->rootIndex());
        model->fetchMore(grid->rootIndex());
    }
    grid->scrollToTop();

    const GridLayout layout = layoutOf(grid);
    if (layout.columns.isEmpty())
        return false;
    QList<int> rowTwips;
    rowTwips.reserve(layout.rowHeight.size());
    for (int h : layout.rowHeight)
        rowTwips << int(Twips::fromPixels(h));

    auto printer = jobPrinter(orientation);
    if (!printer)
        return false;
    // Measured as the pages will be printed, after the orientation is set.
    const qint64 pageHeight = PrintEngine::pageTwips(*printer).height();
    const int header = qBound(0, headerRows, int(rowTwips.size()));
    const QList<PageRows> pages = paginate(rowTwips, header, rowLimit, topMargin, pageHeight);
    const RowPainter rows(grid, layout);
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0 && !(printer = jobPrinter(orientation)))
            return false;
        if (!printPage(*printer, rows, header, pages.at(i), topMargin, leftMargin))
            return false;
    }
    return true;
}

}  // namespace modPrint
