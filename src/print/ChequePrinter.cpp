/*
 * Prints one cheque page: refuses when canWrite says no, opens a painter on the printer, scales
 * twips to device dots and draws the items; each failure names the target.
 */
#include "print/ChequePrinter.h"

#include <QDir>
#include <QFile>
#include <QPainter>

namespace PrintEngine {

bool printPage(QPrinter& printer, const ChequeItems& items, QPointF offset, TextPlacement placement,
               QString* error)
{
    const QString target = printTarget(printer);
    if (!canWrite(printer, error))
        return false;
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("The printer %1 cannot print.").arg(target);
        return false;
    }
    // There are 1440 twips to an inch, so at 600 dpi the scale is 600 / 1440 ≈ 0.417 dots per
    // twip.
    const double scale = printer.resolution() / 1440.0;
    painter.scale(scale, scale);
    drawItems(painter, items, offset, placement);
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        if (error)
            *error = QStringLiteral("The printer %1 failed to print the cheque.").arg(target);
        return false;
    }
    return true;
}

}  // namespace PrintEngine
