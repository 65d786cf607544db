#pragma once
// The cheque printer: the program's printer choice (ui/PrinterChoice.h) and
// one cheque page on it.

#include <QPrinter>
#include <QString>

#include "print/ChequeDrawing.h"
#include "ui/PrinterChoice.h"

namespace PrintEngine {

// One page: the items at offset, then the end of the job. False, with the
// reason, when the printer cannot take the job.
bool printPage(QPrinter& printer, const ChequeItems& items, QPointF offset, TextPlacement placement,
               QString* error);

}  // namespace PrintEngine
