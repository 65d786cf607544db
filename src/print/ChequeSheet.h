#pragma once
// A borderless white window of the cheque's own size that shows cheque items
// at their twips places (15 twips to the pixel): the preview and the print
// form are both such sheets.

#include <QWidget>

#include "print/ChequeDrawing.h"

class ChequeSheet : public QWidget {
    Q_OBJECT
public:
    explicit ChequeSheet(QWidget* parent = nullptr);

    const PrintEngine::ChequeItems& items() const { return m_items; }
    QSize chequeSize() const { return m_size; }

protected:
    // Takes the items and sizes the window to the cheque.
    void setSheet(const PrintEngine::ChequeItems& items, QSize chequeSize);
    void paintEvent(QPaintEvent* event) override;

    PrintEngine::ChequeItems m_items;
    QSize m_size;
};
