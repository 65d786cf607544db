#include "app/Module1.h"

#include <QApplication>
#include <clocale>

#include "app/Openers.h"
#include "app/frmSQL.h"
#include "data/MainMod.h"

namespace Module1 {

void installHooks()
{
    MainMod::setConnectFailedHandler([] { frmSQL::showDialog(); });
    Openers::registerAll();
}

int Main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillet"));
    // Numbers are formatted with fixed separators whatever the machine's locale.
    std::setlocale(LC_NUMERIC, "C");
    installHooks();

    MainMod::readPath();
    if (!MainMod::connectDb())
        return app.exec();  // the connection dialog is open
    MainMod::openImgDb();
    return 0;
}

}  // namespace Module1
