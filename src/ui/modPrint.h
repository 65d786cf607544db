#pragma once
// Printing a grid on the program's current printer, one print job per page,
// each page a band of whole rows. Grid row 0 is the header row; rows 1.. are
// the model's rows. Sizes count 15 twips to the pixel.

#include <QList>

class QTableView;

namespace modPrint {

// The rows of one page's body band, as grid rows.
struct PageRows {
    int first = 0;
    int count = 0;
};

// Cuts the rows (their heights in twips) into pages. The first headerRows
// rows repeat at the top of every page and count in both limits; a page
// holds rows while their number does not exceed rowLimit (-1: no limit) and
// their height plus twice the top margin does not exceed the page height.
// Every page takes at least one body row, so the printing always moves on.
QList<PageRows> paginate(const QList<int>& rowTwips, int headerRows, int rowLimit, int topMargin,
                         qint64 pageHeight);

// Orientation 1 portrait, 2 landscape (anything else leaves the printer's);
// margins in twips from the paper's edge. Scrolls the grid to its first row
// first. True when every page was printed; false at the first failure (no
// printer, a job the printer refuses), pages already sent staying sent.
// Shows nothing.
bool printGrid(QTableView* grid, int orientation, int rowLimit, int topMargin, int leftMargin,
               int headerRows);

}  // namespace modPrint
