#pragma once
// The program's printer choice, shared by the cheque printer and the grid
// printer: a QPrinter in high resolution and full-page mode (places measured
// from the paper's edge), chosen by its exact device name. A name ending in
// ".pdf" is a PDF file: each job goes to a new numbered file beside it
// ("cheque.pdf" -> "cheque-1.pdf", "cheque-2.pdf", ...), on the paper of the
// user's locale (Letter in the United States, else A4). A name without a
// folder lies in the user's Documents folder.

#include <QPageSize>
#include <QPrinter>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

namespace PrintEngine {

bool isPdfPrinter(const QString& name);
// The PDF printer's name as an absolute path: a relative one is taken in the
// user's Documents folder (made when missing), never the working folder.
QString pdfPath(const QString& name);
// The file the next job on that PDF printer writes, claimed by creating it
// empty (never an existing file), so two jobs at once never share a number.
// "" with the reason when it cannot be created.
QString nextPdfFile(const QString& name, QString* error = nullptr);
QPageSize pdfPageSize();

// The program's current printer: the last one chosen ("" = the system's
// default). A stored name that matches no installed printer leaves it.
QString currentPrinter();
void setCurrentPrinter(const QString& name);

// The printer dialog of "Ask Always": true when a printer was chosen (the
// printer is then set up for it). Without a handler the desktop's dialog is
// shown, except under the dialog test seam, where it counts as cancelled.
using PrinterDialog = std::function<bool(QPrinter&)>;
void setPrinterDialog(PrinterDialog dialog);
// Runs that dialog on a printer: true when the user chose to print.
bool askPrinter(QPrinter& printer);

// A printer for one job: the stored name when it is a PDF file or an
// installed printer (which then becomes current), else the current printer;
// with ask, the printer dialog decides (cancel keeps the current printer).
// Null, with the reason, when there is no printer to print on.
std::unique_ptr<QPrinter> choosePrinter(const QString& stored, bool ask, QString* error);

// What a job prints on: the PDF file, or the printer's device name.
QString printTarget(const QPrinter& printer);
// A PDF printer's file can be written (learnt before a painter hides why);
// false with the reason. Other printers answer true.
bool canWrite(const QPrinter& printer, QString* error);

// The page as the printer is oriented, in whole twips.
QSize pageTwips(const QPrinter& printer);

}  // namespace PrintEngine
