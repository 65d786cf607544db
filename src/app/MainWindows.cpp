#include "app/MainWindows.h"

#include "app/Forms.h"
#include "app/frmMdi.h"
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
}

}  // namespace MainWindows
