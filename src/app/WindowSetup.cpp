/*
 * prepareWindow does nothing with the window it is given.
 */
#include "app/WindowSetup.h"

#include <QWidget>

void prepareWindow(QWidget* window)
{
    Q_UNUSED(window);
}
