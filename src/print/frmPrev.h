#pragma once
// The print form: a hidden, borderless, white window of the cheque's size
// whose fields are the printed ones and nothing else. "Portrait" prints it as
// it stands; each landscape feed hands it over to that feed's renderer, then
// unloads it. It is never shown and no picture of it is taken: the renderers
// draw its fields.

#include <QPrinter>

#include "kit/Forms.h"
#include "print/ChequeSheet.h"

class frmShowCap;

class frmPrev : public ChequeSheet {
    Q_OBJECT
public:
    explicit frmPrev(QWidget* parent = nullptr);

    // fillPrintForm's result and the cheque's size (twips).
    void setForm(const PrintEngine::ChequeItems& items, QSize chequeSize) { setSheet(items, chequeSize); }

    // Entry points of the landscape feeds: render mode 2, renderer, unload.
    // False when the renderer failed (already shown).
    bool redy(QPrinter& printer);     // "Landscape Center" and unknown texts
    bool redyE(QPrinter& printer);    // "Ex-Landscape Center"
    bool redy2(QPrinter& printer);    // "Landscape"
    bool redy3(QPrinter& printer);    // "Vista Landscape"
    bool redyExl(QPrinter& printer);  // "Ex-Landscape"

    // "Portrait": the form as it stands, at the top-left corner of the page.
    bool printImage(QPrinter& printer, QString* error);

private:
    using Renderer = bool (frmShowCap::*)(QPrinter&, const PrintEngine::ChequeItems&, QSize);
    bool enter(Renderer renderer, QPrinter& printer);
    bool printWith(Renderer renderer, QPrinter& printer);
};

namespace PrintEngine {
// Forgets the open instance and deletes it once control is back in the event
// loop, so a window may unload itself from inside its own handlers.
template <class T>
void unloadLater()
{
    if (T* w = Forms::existing<T>()) {
        Forms::registry().remove(T::staticMetaObject.className());
        w->hide();
        w->deleteLater();
    }
}
}  // namespace PrintEngine
