#include "ui/PrinterChoice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QStandardPaths>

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

QString pdfPath(const QString& name)
{
    if (!QFileInfo(name).isRelative())
        return QDir::cleanPath(name);
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    // The user's own Documents folder may simply not be made yet.
    QDir().mkpath(documents);
    return QDir::cleanPath(QDir(documents).filePath(name));
}

namespace {
// Per PDF printer path, the lowest number that may be free: a long run does
// not probe from 1, and a number given back is taken again.
QHash<QString, int>& lastNumbers()
{
    static QHash<QString, int> last;
    return last;
}

// A number is ours once its file is created here: another print, in this
// program or another, then moves on to the next.
QString claimNumbered(const QString& path, int* number, QString* error)
{
    const QFileInfo info(path);
    for (int n = lastNumbers().value(path, 1); n > 0; ++n) {
        QFile file(info.dir().filePath(
            QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix())));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            lastNumbers().insert(path, n);
            *number = n;
            return file.fileName();
        }
        if (!file.exists()) {
            if (error)
                *error = QStringLiteral("Cannot print to %1: %2")
                             .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
            return QString();
        }
    }
    if (error)
        *error = QStringLiteral("Cannot print to %1: no free number is left.").arg(QDir::toNativeSeparators(path));
    return QString();
}
}  // namespace

QString nextPdfFile(const QString& name, QString* error)
{
    int number = 0;
    return claimNumbered(pdfPath(name), &number, error);
}

QPageSize pdfPageSize()
{
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                : QPageSize::A4);
}

QString currentPrinter() { return current(); }
void setCurrentPrinter(const QString& name) { current() = name; }
void setPrinterDialog(PrinterDialog dialog) { dialogHandler() = std::move(dialog); }
bool askPrinter(QPrinter& printer) { return runPrinterDialog(printer); }

namespace {
// A printer that may hold a numbered PDF file claimed for its job: a job that
// wrote nothing into it (failed, cancelled, printed elsewhere) gives the
// number back.
class JobPrinter : public QPrinter {
public:
    JobPrinter() : QPrinter(QPrinter::HighResolution) {}
    ~JobPrinter() override { release(); }
    void claim(const QString& name, QString* error)
    {
        release();
        path = pdfPath(name);
        claimed = claimNumbered(path, &number, error);
    }
    void release()
    {
        if (!claimed.isEmpty() && QFileInfo(claimed).size() == 0 && QFile::remove(claimed)) {
            int& lowest = lastNumbers()[path];
            lowest = qMin(lowest, number);
        }
        claimed.clear();
    }
    QString path, claimed;
    int number = 0;
};

// Points the printer at a printer name (a PDF file or an installed printer).
bool setUp(JobPrinter& printer, const QString& name, QString* error)
{
    printer.release();
    if (isPdfPrinter(name)) {
        printer.claim(name, error);
        if (printer.claimed.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printer.claimed);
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
    auto printer = std::make_unique<JobPrinter>();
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

QString printTarget(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : printer.printerName();
}

bool canWrite(const QPrinter& printer, QString* error)
{
    if (printer.outputFormat() != QPrinter::PdfFormat)
        return true;
    // A numbered file this job claimed was created here a moment ago: it is
    // writable, and opening it once more would cost each cheque a file open.
    if (const auto* job = dynamic_cast<const JobPrinter*>(&printer);
        job && !job->claimed.isEmpty() && job->claimed == printer.outputFileName())
        return true;
    QFile probe(printer.outputFileName());
    if (probe.open(QIODevice::WriteOnly))
        return true;
    if (error)
        *error = QStringLiteral("Cannot print to %1: %2")
                     .arg(QDir::toNativeSeparators(printer.outputFileName()), probe.errorString());
    return false;
}

QSize pageTwips(const QPrinter& printer)
{
    const QRectF page = printer.pageLayout().fullRect(QPageLayout::Point);
    return QSize(qRound(page.width() * 20.0), qRound(page.height() * 20.0));
}

}  // namespace PrintEngine
