#include "vouchers/ReportWindows.h"

#include <QBoxLayout>

#include "app/Forms.h"
#include "app/WindowSetup.h"
#include "vouchers/ReportViewer.h"

ReportWindow::ReportWindow(const char* name, const char* title, QSize twips, const char* viewer)
    : QWidget(nullptr, Qt::Window)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QString::fromLatin1(title));
    resize(WindowSetup::twipsToPixels(twips.width()), WindowSetup::twipsToPixels(twips.height()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_viewer = new ReportViewer(this);
    m_viewer->setObjectName(QString::fromLatin1(viewer));
    layout->addWidget(m_viewer);
    prepareWindow(this);
}

namespace {
template <class T>
T* showIn(std::shared_ptr<Reports::Report> report, bool maximised)
{
    if (!report)
        return nullptr;
    T* w = Forms::get<T>();
    w->viewer()->setReport(std::move(report));
    if (maximised)
        w->showMaximized();
    else
        w->show();
    w->raise();
    w->activateWindow();
    return w;
}
}  // namespace

frmReport::frmReport() : ReportWindow("frmReport", "Cheque Report", QSize(8370, 6690), "ARV") {}

frmReport* frmReport::showReport(std::shared_ptr<Reports::Report> report)
{
    return showIn<frmReport>(std::move(report), true);
}

frmRPV::frmRPV() : ReportWindow("frmRPV", "Print Voucher", QSize(7530, 3975), "CViewer") {}

frmRPV* frmRPV::showReport(std::shared_ptr<Reports::Report> report)
{
    return showIn<frmRPV>(std::move(report), false);
}
