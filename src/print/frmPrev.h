#pragma once
// The print form: a hidden, borderless, white window of the cheque's size
// whose fields are the printed ones and nothing else. "Portrait" prints it as
// it stands; each landscape feed shows it, captures it into frmShowCap and
// hands over to that feed's renderer, then unloads it.

#include <QPrinter>
#include <QWidget>

#include "app/Forms.h"
#include "print/ChequeDrawing.h"

class frmShowCap;

class frmPrev : public QWidget {
    Q_OBJECT
public:
    explicit frmPrev(QWidget* parent = nullptr);

    // fillPrintForm's result and the cheque's size (twips).
    void setForm(const PrintEngine::ChequeItems& items, QSize chequeSize);
    const PrintEngine::ChequeItems& form() const { return m_form; }
    QSize chequeSize() const { return m_size; }

    // The message of a failed capture (the preview passes its translation).
    QString captureFailedText = QStringLiteral("ShowCap. Cannot continue");

    // Entry points of the landscape feeds: render mode 2, capture, renderer,
    // unload. False when the capture or the renderer failed (already shown).
    bool redy(QPrinter& printer);     // "Landscape Center" and unknown texts
    bool redyE(QPrinter& printer);    // "Ex-Landscape Center"
    bool redy2(QPrinter& printer);    // "Landscape"
    bool redy3(QPrinter& printer);    // "Vista Landscape"
    bool redyExl(QPrinter& printer);  // "Ex-Landscape"

    // "Portrait": the form as it stands, at the top-left corner of the page.
    bool printImage(QPrinter& printer, QString* error);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    using Renderer = bool (frmShowCap::*)(QPrinter&, const PrintEngine::ChequeItems&, QSize);
    bool enter(Renderer renderer, QPrinter& printer);
    bool captureAndPrint(Renderer renderer, QPrinter& printer);

    PrintEngine::ChequeItems m_form;
    QSize m_size;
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
