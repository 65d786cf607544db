#include "print/ChequeDrawing.h"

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

void drawItems(QPainter& painter, const ChequeItems& items, QPointF offset, TextPlacement placement)
{
    for (const ChequeItem& item : items) {
        const QRectF box = QRectF(item.field.rect).translated(offset);
        if (item.kind == ChequeItem::Kind::Picture) {
            if (!item.picture.isNull())
                painter.drawImage(box, item.picture);
            continue;
        }
        if (!item.field.visible || item.field.text.isEmpty())
            continue;
        painter.setFont(twipsFont(item.field));
        painter.setPen(item.colour);
        Qt::Alignment h = Qt::AlignLeft;
        if (placement == TextPlacement::InBox)
            h = item.field.align & Qt::AlignHorizontal_Mask;
        painter.drawText(box, int(h | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine),
                         item.field.text);
    }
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
