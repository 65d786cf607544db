/*
 * Saves and restores each grid column's width through modReg, with both functions sharing one
 * application name and one key scheme. Widths are stored in twips and converted back to pixels on
 * load.
 */
#include "ui/saveWidths.h"

#include <QTableView>

#include "runtime/Twips.h"
#include "runtime/modReg.h"

namespace saveWidths {

namespace {
const QString kApp = QStringLiteral("SaveFlexWidths");

// For example, column 3 gets the key "Col3".
QString key(int column) { return QStringLiteral("Col%1").arg(column); }
}  // namespace

void saveColWidths(const QTableView* grid, const QString& section)
{
    if (!grid || !grid->model())
        return;
    const int columns = grid->model()->columnCount();
    for (int c = 0; c < columns; ++c) {
        // Twips are stored rather than pixels.
        const qint64 twips = qint64(Twips::fromPixels(grid->columnWidth(c)));
        modReg::saveSetting(kApp, section, key(c), QString::number(twips));
    }
}

void loadColWidths(QTableView* grid, const QString& section)
{
    if (!grid || !grid->model())
        return;
    const int columns = grid->model()->columnCount();
    for (int c = 0; c < columns; ++c) {
        if (grid->isColumnHidden(c))
            continue;
        const QString stored = modReg::getSetting(kApp, section, key(c), QString()).trimmed();
        bool ok = false;
        // Empty or non-numeric text fails here, so the column keeps its width.
        const int twips = stored.toInt(&ok);
        if (!ok || twips < 0)
            continue;
        grid->setColumnWidth(c, Twips::toPixels(twips));
    }
}

}  // namespace saveWidths
