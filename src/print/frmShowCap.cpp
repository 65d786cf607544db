/*
 * Prints a cheque's fields onto one page through a single helper. Each public printer only picks a
 * feed mode. render turns that mode, the printer's page size in twips and the form size into an
 * offset, then draws the fields at it. A failure shows its description in a plain OK-only box and
 * gives false.
 */
#include "print/frmShowCap.h"

#include "print/ChequePrinter.h"
#include "ui/Dialogs.h"

using namespace PrintEngine;

// A function-local static, built on the first call and shared by every later caller.
frmShowCap& frmShowCap::get()
{
    static frmShowCap form;
    return form;
}

bool frmShowCap::render(FeedMode mode, QPrinter& printer, const ChequeItems& form, QSize formSize)
{
    // The same fields land at a different place for each feed, because the offset is worked out
    // from the feed, the page and the form together.
    const QPointF offset = offsetOf(mode, pageTwips(printer), formSize);
    QString error;
    // Text placement is always AtLeft here, whatever the feed.
    if (!printPage(printer, form, offset, TextPlacement::AtLeft, &error)) {
        MsgBox(error, QMessageBox::Ok, QMessageBox::NoIcon);
        return false;
    }
    return true;
}

bool frmShowCap::printCentre(QPrinter& printer, const ChequeItems& form, QSize formSize)
{
    return render(FeedMode::LandscapeCenter, printer, form, formSize);
}

bool frmShowCap::PrintLand(QPrinter& printer, const ChequeItems& form, QSize formSize)
{
    return render(FeedMode::Landscape, printer, form, formSize);
}

bool frmShowCap::PrintExLand(QPrinter& printer, const ChequeItems& form, QSize formSize)
{
    return render(FeedMode::ExLandscapeCenter, printer, form, formSize);
}

bool frmShowCap::PrintELand2(QPrinter& printer, const ChequeItems& form, QSize formSize)
{
    return render(FeedMode::VistaLandscape, printer, form, formSize);
}

bool frmShowCap::PrintExLandx(QPrinter& printer, const ChequeItems& form, QSize formSize)
{
    return render(FeedMode::ExLandscape, printer, form, formSize);
}

bool frmShowCap::cmdPrint_Click(QPrinter& printer, const ChequeItems& form, QSize formSize)
{
    // Render mode 1 belonged to the picture renderers, which no feed reaches.
    return printCentre(printer, form, formSize);
}
