/*
 * Sizes a combo box's drop-down list: how many items show at once, and a minimum width given in
 * twips.
 */
#include "ui/comboHeight.h"

#include <QAbstractItemView>
#include <QComboBox>

#include "runtime/Twips.h"

namespace comboHeight {

void setDropHeight(QComboBox* box, int visibleItems, int widthTwips)
{
    if (!box)
        return;
    // A zero or negative count or width leaves that setting as it was.
    if (visibleItems > 0)
        box->setMaxVisibleItems(visibleItems);
    if (widthTwips > 0)
        box->view()->setMinimumWidth(Twips::toPixels(widthTwips));
}

}  // namespace comboHeight
