#pragma once
// The two report viewer windows: frmReport ("Cheque Report", viewer ARV)
// for the voucher templates of Rpt/, and frmRPV ("Print Voucher", viewer
// CViewer) for those of Reports/. Each viewer fills the window's inner area,
// and each window opens on the available screen at a size where its page
// reads; "Close" and Esc close it. A later report reuses the open window.

#include <QWidget>
#include <memory>

#include "vouchers/Report.h"

class ReportViewer;

class ReportWindow : public QWidget {
    Q_OBJECT
public:
    ReportViewer* viewer() const { return m_viewer; }

protected:
    ReportWindow(const char* name, const char* title, QSize twips, const char* viewer);
    void keyPressEvent(QKeyEvent* e) override;
    // The window's viewer.
    ReportViewer* m_viewer = nullptr;
};

class frmReport : public ReportWindow {
    Q_OBJECT
public:
    explicit frmReport();
    // Shows the report in the window (opened when needed); a null report
    // opens nothing.
    static frmReport* showReport(std::shared_ptr<Reports::Report> report);

    ReportViewer* const ARV = m_viewer;
};

class frmRPV : public ReportWindow {
    Q_OBJECT
public:
    explicit frmRPV();
    // Shows the report (modReport::gCrReport as its callers hand it over) in
    // the window, opened when needed; a null report opens nothing.
    static frmRPV* showReport(std::shared_ptr<Reports::Report> report);

    ReportViewer* const CViewer = m_viewer;
};
