#include "ui/PrinterChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinterInfo>

#include "ui/Dialogs.h"

namespace PrintEngine {

namespace {
QString& current()
{
    static QString name;
    return name;
}

PrinterDialog& dialogHandler()
{
    static PrinterDialog handler;
    return handler;
}

bool runPrinterDialog(QPrinter& printer)
{
    if (dialogHandler())
        return dialogHandler()(printer);
    if (DialogSeam::active())
        return false;
    QPrintDialog dialog(&printer);
    return dialog.exec() == QDialog::Accepted;
}

bool isInstalled(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QStringList names = QPrinterInfo::availablePrinterNames();
    for (const QString& n : names) {
        if (n == name)
            return true;
    }
    return false;
}
}  // namespace

bool isPdfPrinter(const QString& name)
{
    return name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

QString nextPdfFile(const QString& name)
{
    // Start from the last number handed out, so a long run does not probe
    // from 1 and a job that wrote nothing leaves no gap.
    static QHash<QString, int> last;
    const QFileInfo info(name);
    const auto numbered = [&](int n) {
        return info.dir().filePath(QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
    };
    int n = last.value(name, 1);
    while (QFileInfo::exists(numbered(n)))
        ++n;
    last.insert(name, n);
    return numbered(n);
}

QPageSize pdfPageSize()
{
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                : QPageSize::A4);
}

QString currentPrinter() { return current(); }
void setCurrentPrinter(const QString& name) { current() = name; }
void setPrinterDialog(PrinterDialog dialog) { dialogHandler() = std::move(dialog); }

namespace {
// Points the printer at a printer name (a PDF file or an installed printer).
bool setUp(QPrinter& printer, const QString& name, QString* error)
{
    if (isPdfPrinter(name)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(nextPdfFile(name));
        printer.setPageSize(pdfPageSize());
        return true;
    }
    QString device = name;
    if (device.isEmpty())
        device = QPrinterInfo::defaultPrinterName();
    if (device.isEmpty()) {
        if (error)
            *error = QStringLiteral("No printer is installed. Choose the cheque printer in the settings.");
        return false;
    }
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(device);
    return true;
}
}  // namespace

std::unique_ptr<QPrinter> choosePrinter(const QString& stored, bool ask, QString* error)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (ask) {
        if (!setUp(*printer, current(), nullptr))
            printer->setOutputFormat(QPrinter::NativeFormat);
        if (runPrinterDialog(*printer)) {
            if (printer->outputFormat() == QPrinter::PdfFormat)
                current() = printer->outputFileName();
            else
                current() = printer->printerName();
            printer->setFullPage(true);
            return printer;
        }
        // Cancel: the current printer prints.
    } else if (isPdfPrinter(stored) || isInstalled(stored)) {
        current() = stored;
    }
    if (!setUp(*printer, current(), error))
        return nullptr;
    printer->setFullPage(true);
    return printer;
}

QSize pageTwips(const QPrinter& printer)
{
    const QRectF page = printer.pageLayout().fullRect(QPageLayout::Point);
    return QSize(qRound(page.width() * 20.0), qRound(page.height() * 20.0));
}

}  // namespace PrintEngine
