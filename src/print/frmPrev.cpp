/*
 * Prints the hidden print form's items. printImage draws them at the page's top-left. Each
 * landscape entry point sets render mode 2, calls its frmShowCap renderer with the items and
 * cheque size under a wait cursor, then unloads the form.
 */
#include "print/frmPrev.h"

#include <QGuiApplication>

#include "data/Globals.h"
#include "print/ChequePrinter.h"
#include "print/frmShowCap.h"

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

bool frmPrev::printWith(Renderer renderer, QPrinter& printer)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = (frmShowCap::get().*renderer)(printer, m_items, m_size);
    QGuiApplication::restoreOverrideCursor();
    return ok;
}

bool frmPrev::enter(Renderer renderer, QPrinter& printer)
{
    gRenderMode = 2;
    const bool ok = printWith(renderer, printer);
    // Unloaded whether or not the renderer succeeded.
    unloadLater<frmPrev>();
    return ok;
}

bool frmPrev::redy(QPrinter& printer) { return enter(&frmShowCap::cmdPrint_Click, printer); }
bool frmPrev::redyE(QPrinter& printer) { return enter(&frmShowCap::PrintExLand, printer); }
bool frmPrev::redy2(QPrinter& printer) { return enter(&frmShowCap::PrintLand, printer); }
bool frmPrev::redy3(QPrinter& printer) { return enter(&frmShowCap::PrintELand2, printer); }
bool frmPrev::redyExl(QPrinter& printer) { return enter(&frmShowCap::PrintExLandx, printer); }
