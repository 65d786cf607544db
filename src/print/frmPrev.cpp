#include "print/frmPrev.h"

#include <QGuiApplication>

#include "data/Globals.h"
#include "print/ChequePrinter.h"
#include "print/frmShowCap.h"
#include "ui/Dialogs.h"

using namespace PrintEngine;

frmPrev::frmPrev(QWidget* parent) : ChequeSheet(parent)
{
    setObjectName(QStringLiteral("frmPrev"));
    setAttribute(Qt::WA_ShowWithoutActivating);
}

bool frmPrev::printImage(QPrinter& printer, QString* error)
{
    return printPage(printer, m_items, QPointF(0, 0), TextPlacement::InBox, error);
}

bool frmPrev::captureAndPrint(Renderer renderer, QPrinter& printer)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The capture is taken from the window itself, never through the
    // clipboard, so printing leaves what the user copied alone.
    frmShowCap& cap = frmShowCap::get();
    cap.Picture1 = grab().toImage();
    bool ok = false;
    if (cap.Picture1.isNull())
        MsgBox(captureFailedText, QMessageBox::Ok, QMessageBox::NoIcon);
    else
        ok = (cap.*renderer)(printer, m_items, m_size);
    QGuiApplication::restoreOverrideCursor();
    return ok;
}

bool frmPrev::enter(Renderer renderer, QPrinter& printer)
{
    gRenderMode = 2;
    const bool ok = captureAndPrint(renderer, printer);
    unloadLater<frmPrev>();
    return ok;
}

bool frmPrev::redy(QPrinter& printer) { return enter(&frmShowCap::cmdPrint_Click, printer); }
bool frmPrev::redyE(QPrinter& printer) { return enter(&frmShowCap::PrintExLand, printer); }
bool frmPrev::redy2(QPrinter& printer) { return enter(&frmShowCap::PrintLand, printer); }
bool frmPrev::redy3(QPrinter& printer) { return enter(&frmShowCap::PrintELand2, printer); }
bool frmPrev::redyExl(QPrinter& printer) { return enter(&frmShowCap::PrintExLandx, printer); }
