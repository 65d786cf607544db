/*
 * Shows cheque items in a frameless tool window on a white background, sized from twips to pixels
 * and painted through drawItems at a scale of 1/15.
 */
#include "print/ChequeSheet.h"

#include <QPainter>

using namespace PrintEngine;

ChequeSheet::ChequeSheet(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void ChequeSheet::setSheet(const ChequeItems& items, QSize chequeSize)
{
    m_items = items;
    m_size = chequeSize;
    // qMax keeps a zero size from giving an empty window. For example, 1500 twips gives 100
    // pixels.
    resize(qMax(1, toPixels(chequeSize.width())), qMax(1, toPixels(chequeSize.height())));
    update();
}

void ChequeSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(1.0 / kTwipsPerPixel, 1.0 / kTwipsPerPixel);
    drawItems(painter, m_items, QPointF(0, 0), TextPlacement::InBox);
}
