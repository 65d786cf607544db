#include "app/MainWindows.h"

#include <QTimer>

#include "kit/Forms.h"
#include "app/Module1.h"
#include "app/frmMdi.h"
#include "ui/WindowPlace.h"
#include "workspace/frmMain.h"

namespace MainWindows {

void showAfterSplash()
{
    frmMdi* mdi = Forms::get<frmMdi>();
    mdi->show();
    // The cheque window stays above the icon bar that owns it.
    frmMain* face = Forms::get<frmMain>();
    face->setParent(mdi, face->windowFlags() | Qt::Window);
    face->show();
    face->raise();
    // A dialog it opened while loading (the first run's settings) stays in
    // front of it, once the desktop has dealt with showing it.
    QTimer::singleShot(0, face, [face] {
        WindowPlace::raiseOwned(face);
        // What the server answers of writes an earlier run could not tell.
        Module1::tellKeptWrites(face);
    });
}

}  // namespace MainWindows
