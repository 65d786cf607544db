#pragma once
// The report viewer of the voucher viewer windows: the pages of a report on
// a QPrintPreviewWidget, with page navigation, printing (on the voucher
// printer, as the built-in voucher pages print) and saving as PDF (through
// FileDialog).

#include <QPrinter>
#include <QWidget>
#include <memory>

#include "vouchers/Report.h"

class QLabel;
class QPrintPreviewWidget;
class QPushButton;

class ReportViewer : public QWidget {
    Q_OBJECT
public:
    explicit ReportViewer(QWidget* parent = nullptr);

    // Shows the report (replacing the one shown); null shows nothing.
    void setReport(std::shared_ptr<Reports::Report> report);
    std::shared_ptr<Reports::Report> report() const { return m_report; }
    int currentPage() const;
    int pageCount() const;

    QPushButton* cmdFirst = nullptr;
    QPushButton* cmdPrev = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdLast = nullptr;
    QLabel* txtPage = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdPdf = nullptr;
    QPushButton* cmdClose = nullptr;  // closes the viewer's window
    QPrintPreviewWidget* Preview = nullptr;

    // A size at which the report reads: the page's whole width at its
    // natural size, the button bar and the preview's frame; the window cuts
    // it to the screen.
    QSize readableSize() const;

public slots:
    void goToPage(int page);
    // Both answer whether the report was written; a failure is reported and
    // the viewer stays as it was.
    bool cmdPrint_Click();
    bool cmdPdf_Click();

private:
    void showPageNumber();
    // Prints on printer; none, or a failed print, is reported with the reason.
    bool printOn(QPrinter* printer, QString error);
    QString text(const char* key, const char* english) const;
    std::shared_ptr<Reports::Report> m_report;
    QPrinter m_screen{QPrinter::ScreenResolution};
};
