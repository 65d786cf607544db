#include "vouchers/ReportWindows.h"

#include <QBoxLayout>
#include <QKeyEvent>

#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "ui/WindowPlace.h"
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

void ReportWindow::keyPressEvent(QKeyEvent* e)
{
    // Esc closes the viewer, as its "Close" does.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

namespace {
// A viewer opens on the screen area windows may take, at a size where its
// page reads (the designed sizes showed the page a few lines high, partly off
// the screen); one already open keeps the size the user gave it.
template <class T>
T* showIn(std::shared_ptr<Reports::Report> report)
{
    if (!report)
        return nullptr;
    T* w = Forms::get<T>();
    const bool opening = !w->isVisible();
    w->viewer()->setReport(std::move(report));
    if (opening)
        w->resize(w->viewer()->readableSize());
    w->show();
    if (opening) {
        // Placed once shown: the frame counts once the desktop has given it.
        WindowPlace::fitWindow(w, true);
        WindowPlace::centre(w);
    }
    w->raise();
    w->activateWindow();
    return w;
}
}  // namespace

frmReport::frmReport() : ReportWindow("frmReport", "Cheque Report", QSize(8370, 6690), "ARV") {}

frmReport* frmReport::showReport(std::shared_ptr<Reports::Report> report)
{
    return showIn<frmReport>(std::move(report));
}

frmRPV::frmRPV() : ReportWindow("frmRPV", "Print Voucher", QSize(7530, 3975), "CViewer") {}

frmRPV* frmRPV::showReport(std::shared_ptr<Reports::Report> report)
{
    return showIn<frmRPV>(std::move(report));
}
