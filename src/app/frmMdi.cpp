#include "app/frmMdi.h"

#include "app/WindowSetup.h"
#include "app/modLang.h"
#include "data/Globals.h"

frmMdi::frmMdi(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMdi"));
    setWindowTitle(QStringLiteral("Quillet"));
    resize(WindowSetup::twipsToPixels(11340), WindowSetup::twipsToPixels(9960));
    modLang::applyLang(gLangIndex, this);
}
