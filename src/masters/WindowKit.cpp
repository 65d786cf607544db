/*
 * Converts twips to pixels at 15 per pixel, places widgets and builds fonts, and lets a window
 * unload itself through the open-window registry.
 */
#include "masters/WindowKit.h"

#include <QFont>
#include <QWidget>

#include "app/Forms.h"

namespace WindowKit {

// Rounds to the nearest pixel: 625 twips gives (625+7)/15 = 42, and 622 gives 41.
int px(int twips) { return (twips + 7) / 15; }

void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

QFont tahoma(double points, bool bold)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

void unloadSelf(QWidget* w)
{
    auto& reg = Forms::registry();
    const QByteArray name = w->metaObject()->className();
    // Only an entry that points at w itself is removed.
    if (reg.value(name) == w)
        reg.remove(name);
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    w->close();
}

}  // namespace WindowKit
