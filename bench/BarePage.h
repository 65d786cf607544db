#pragma once
// The bare alternative the printing benchmarks compare with: a cheque's texts
// drawn with a plain QPainter at their twips places on a landscape A4 page
// (as "Landscape Center" puts an 11520 x 5040 twips cheque), one PDF job.

#include <QFont>
#include <QList>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QRectF>
#include <QString>

namespace BenchPage {

// A text and its twips box; the font in twips, as the page is scaled.
struct Text {
    QRectF box;
    QString text;
    QFont font = plainFont();

    static QFont plainFont()
    {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(240);
        return font;
    }
};
using Texts = QList<Text>;

inline void printBare(const QString& file, const Texts& texts)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setFullPage(true);
    QPainter painter(&printer);
    const double scale = printer.resolution() / 1440.0;
    painter.scale(scale, scale);
    const QPointF off(16840 - 11520, (11900 - 5040) / 2.0 - 100);
    for (const Text& t : texts) {
        painter.setFont(t.font);
        painter.drawText(t.box.translated(off), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, t.text);
    }
}

}  // namespace BenchPage
