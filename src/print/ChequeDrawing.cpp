#include "print/ChequeDrawing.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QtMath>

namespace PrintEngine {

QFont twipsFont(const FaceField& field)
{
    QFont font(field.family);
    font.setPixelSize(qMax(1, qRound(field.pointSize * 20.0)));
    font.setBold(field.bold);
    font.setItalic(field.italic);
    return font;
}

namespace {
// The text as one line, the way the painter's single-line mode draws it.
QString oneLine(QString text)
{
    for (QChar& c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return text;
}

// A measured width: the font as twipsFont makes it and the text.
struct Measured {
    QString family;
    int pixels;
    bool bold;
    bool italic;
    QString text;
    bool operator==(const Measured&) const = default;
};
size_t qHash(const Measured& m, size_t seed = 0)
{
    return qHashMulti(seed, m.family, m.pixels, m.bold, m.italic, m.text);
}

// Every cheque of a run measures the same few texts at the same few sizes
// several times (the refusal check, the preview, its paint, the page);
// building fonts and metrics again for each costs more than the page.
double advance(const QString& family, int pixels, bool bold, bool italic, const QString& text)
{
    static QHash<Measured, double> widths;
    Measured key{family, pixels, bold, italic, text};
    if (const auto it = widths.constFind(key); it != widths.constEnd())
        return *it;
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    if (widths.size() >= 4096)
        widths.clear();
    widths.insert(std::move(key), width);
    return width;
}

double textWidth(const FaceField& field, int twentieths)
{
    return advance(field.family, qMax(1, twentieths), field.bold, field.italic, oneLine(field.text));
}
}  // namespace

double textAdvance(const FaceField& field, const QString& text)
{
    return advance(field.family, qMax(1, qRound(field.pointSize * 20.0)), field.bold, field.italic, text);
}

std::optional<double> fittedPointSize(const FaceField& field)
{
    const double room = field.rect.width();
    const int own = qMax(1, qRound(field.pointSize * 20.0));
    const double width = textWidth(field, own);
    if (width <= room)
        return field.pointSize;
    const int smallest = qRound(kSmallestPointSize * 20.0);
    // Widths grow nearly in step with the size: start from the proportional
    // guess and walk down the few sizes that hinting may still push over.
    int size = qMin(own - 1, int(own * room / width));
    for (; size >= smallest; --size) {
        if (textWidth(field, size) <= room)
            return size / 20.0;
    }
    return std::nullopt;
}

void fitToBox(FaceField& field)
{
    if (field.text.isEmpty())
        return;
    field.pointSize = fittedPointSize(field).value_or(qMin(field.pointSize, kSmallestPointSize));
}

void drawItems(QPainter& painter, const ChequeItems& items, QPointF offset, TextPlacement placement)
{
    // A widget's painter takes its direction from the widget, a printer's
    // guesses it from each text: fix it, so both agree.
    const Qt::LayoutDirection direction = painter.layoutDirection();
    painter.setLayoutDirection(Qt::LeftToRight);
    for (const ChequeItem& item : items) {
        const QRectF box = QRectF(item.field.rect).translated(offset);
        if (item.kind == ChequeItem::Kind::Picture) {
            if (!item.picture.isNull())
                painter.drawImage(box, item.picture);
            continue;
        }
        if (!item.field.visible || item.field.text.isEmpty())
            continue;
        FaceField sized = item.field;
        fitToBox(sized);
        painter.setFont(twipsFont(sized));
        painter.setPen(item.colour);
        Qt::Alignment h = Qt::AlignLeft;
        if (placement == TextPlacement::InBox)
            h = item.field.align & Qt::AlignHorizontal_Mask;
        painter.drawText(box, int(h | Qt::AlignAbsolute | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine),
                         item.field.text);
    }
    painter.setLayoutDirection(direction);
}

ChequeItem* findItem(ChequeItems& items, const QString& name)
{
    for (ChequeItem& item : items) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

const ChequeItem* findItem(const ChequeItems& items, const QString& name)
{
    return findItem(const_cast<ChequeItems&>(items), name);
}

}  // namespace PrintEngine
