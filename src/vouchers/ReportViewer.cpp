/*
 * Shows a Reports::Report on a QPrintPreviewWidget that lays its pages out on m_screen, a
 * screen-resolution printer that the report sets up in setReport. The preview asks for pages
 * through paintRequested, and the report paints them. previewChanged and each navigation button
 * end in showPageNumber, which rewrites the page label and enables the buttons. Print and Save as
 * PDF both go through printOn, which shows any failure in a message box.
 */
#include "vouchers/ReportViewer.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QStyle>

#include "ui/Dialogs.h"
#include "kit/LiveFiles.h"
#include "vouchers/VoucherPrint.h"
#include "vouchers/VoucherText.h"

ReportViewer::ReportViewer(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(4, 2, 4, 0);
    // b is taken by reference so the member pointer receives the new button. The buttons enter the
    // bar in call order. Auto-default is off, so Enter in the window presses none of them.
    auto button = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        bar->addWidget(b);
    };
    button(cmdFirst, "cmdFirst", "|<");
    button(cmdPrev, "cmdPrev", "<");
    txtPage = new QLabel(this);
    txtPage->setObjectName(QStringLiteral("txtPage"));
    txtPage->setTextFormat(Qt::PlainText);
    bar->addWidget(txtPage);
    button(cmdNext, "cmdNext", ">");
    button(cmdLast, "cmdLast", ">|");
    bar->addStretch();
    button(cmdPrint, "cmdPrint", "Print");
    button(cmdPdf, "cmdPdf", "Save as PDF");
    button(cmdClose, "cmdClose", "Close");
    column->addLayout(bar);
    // The preview draws on m_screen, so the page layout the report gave it in setReport decides
    // the page size shown.
    Preview = new QPrintPreviewWidget(&m_screen, this);
    Preview->setObjectName(QStringLiteral("Preview"));
    // However wide the window, the page's width fits in it.
    Preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    column->addWidget(Preview, 1);

    // Until setReport hands over a report, paint requests draw nothing and the preview stays
    // blank.
    connect(Preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        if (!m_report)
            return;
        QPainter painter(printer);
        m_report->paintPages(painter, *printer);
    });
    connect(Preview, &QPrintPreviewWidget::previewChanged, this, [this] { showPageNumber(); });
    connect(cmdFirst, &QPushButton::clicked, this, [this] { goToPage(1); });
    connect(cmdPrev, &QPushButton::clicked, this, [this] { goToPage(currentPage() - 1); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { goToPage(currentPage() + 1); });
    connect(cmdLast, &QPushButton::clicked, this, [this] { goToPage(pageCount()); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdPdf, &QPushButton::clicked, this, [this] { cmdPdf_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { window()->close(); });
    // With no report this shows "Page 0 of 0" and leaves every button but Close disabled.
    showPageNumber();
}

QString ReportViewer::text(const char* key, const char* english) const
{
    // The text is looked up under the name of the window holding the viewer, not under the
    // viewer's own name.
    return VoucherText::message(window()->objectName(), QString::fromLatin1(key), QString::fromUtf8(english));
}

void ReportViewer::setReport(std::shared_ptr<Reports::Report> report)
{
    m_report = std::move(report);
    if (m_report)
        m_report->setUpPrinter(m_screen);
    Preview->updatePreview();
    // A new report opens at its first page, whatever page the previous one showed.
    Preview->setCurrentPage(1);
    showPageNumber();
}

QSize ReportViewer::readableSize() const
{
    // Worked example: with a page 800 px wide and a scroll bar extent of 16, around is 2*16+40 =
    // 72, so the width is 872.
    const QRect page = m_screen.pageLayout().fullRectPixels(m_screen.resolution());
    // The preview's frame, its margin around the page and a scroll bar.
    const int around = 2 * style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 40;
    const int bar = cmdPrint->sizeHint().height() + 8;
    return {page.width() + around, page.height() + bar + around};
}

int ReportViewer::currentPage() const { return Preview->currentPage(); }
int ReportViewer::pageCount() const { return m_report ? m_report->pageCount() : 0; }

void ReportViewer::goToPage(int page)
{
    // Clamped to the pages: Prev on page 1 asks for 0 and gets 1. With no report pageCount is 0,
    // and qMax keeps the upper bound at 1 so the range stays valid.
    Preview->setCurrentPage(qBound(1, page, qMax(1, pageCount())));
    showPageNumber();
}

void ReportViewer::showPageNumber()
{
    // With no pages the current page reads 0, whatever the preview reports.
    txtPage->setText(text("lblPage", "Page %1 of %2").arg(pageCount() ? currentPage() : 0).arg(pageCount()));
    cmdFirst->setEnabled(currentPage() > 1);
    cmdPrev->setEnabled(currentPage() > 1);
    cmdNext->setEnabled(currentPage() < pageCount());
    cmdLast->setEnabled(currentPage() < pageCount());
    cmdPrint->setEnabled(m_report != nullptr);
    cmdPdf->setEnabled(m_report != nullptr);
}

bool ReportViewer::cmdPrint_Click()
{
    if (!m_report)
        return false;
    // The voucher printer, as the built-in voucher pages print.
    QString error;
    // printer may be null; error then carries the reason, and printOn shows it.
    const std::unique_ptr<QPrinter> printer = VoucherPrint::voucherPrinter(&error);
    return printOn(printer.get(), error);
}

bool ReportViewer::printOn(QPrinter* printer, QString error)
{
    // A null printer skips the print, and the message shows the reason voucherPrinter gave.
    if (printer && m_report->print(*printer, &error))
        return true;
    MsgBox(text("lblFailed", "The report was not printed.\n%1").arg(error), QMessageBox::Ok, QMessageBox::Warning,
           QString(), this);
    return false;
}

bool ReportViewer::cmdPdf_Click()
{
    if (!m_report)
        return false;
    QString file = FileDialog::saveFile(text("lblPdfCaption", "Save the report as PDF"), QString(),
                                        QStringLiteral("PDF (*.pdf)"), this);
    if (file.isEmpty())
        return false;
    // "report" becomes "report.pdf"; "a.PDF" is kept as it is, since the suffix test ignores case.
    if (QFileInfo(file).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        file += QStringLiteral(".pdf");
    // A link named ".pdf" may lead to a live database file: writing through
    // it would destroy the records.
    if (const QString refused = LiveFiles::refusal(file); !refused.isEmpty()) {
        MsgBox(refused, QMessageBox::Ok, QMessageBox::Warning, QString(), this);
        return false;
    }
    // The PDF is written at the printer's high resolution, not the screen resolution of m_screen.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // The error starts empty; a failing print fills it through print's error argument.
    return printOn(&printer, QString());
}
