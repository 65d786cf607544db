#include "app/MainWindows.h"

#include "app/Forms.h"
#include "app/frmMdi.h"

namespace MainWindows {

void showAfterSplash()
{
    frmMdi* mdi = Forms::get<frmMdi>();
    mdi->show();
}

}  // namespace MainWindows
