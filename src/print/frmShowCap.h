#pragma once
// The window of printing that is never shown: it holds the landscape
// renderers, which draw the print form's fields on the page at their feed's
// offset and end the job.

#include <QPrinter>
#include <QSize>

#include "print/ChequeDrawing.h"
#include "print/FeedMode.h"

class frmShowCap {
public:
    static frmShowCap& get();

    // Each prints one page and ends the job; a failure is shown here
    // (its description, OK only, no icon) and gives false.
    bool printCentre(QPrinter& printer, const PrintEngine::ChequeItems& form, QSize formSize);
    bool PrintLand(QPrinter& printer, const PrintEngine::ChequeItems& form, QSize formSize);
    bool PrintExLand(QPrinter& printer, const PrintEngine::ChequeItems& form, QSize formSize);
    bool PrintELand2(QPrinter& printer, const PrintEngine::ChequeItems& form, QSize formSize);
    bool PrintExLandx(QPrinter& printer, const PrintEngine::ChequeItems& form, QSize formSize);

    // The print button's handler, which the entry point of "Landscape Center"
    // calls: in render mode 2 it runs printCentre, the only renderer built.
    bool cmdPrint_Click(QPrinter& printer, const PrintEngine::ChequeItems& form, QSize formSize);

private:
    frmShowCap() = default;
    bool render(PrintEngine::FeedMode mode, QPrinter& printer, const PrintEngine::ChequeItems& form,
                QSize formSize);
};
