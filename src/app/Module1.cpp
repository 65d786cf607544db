#include "app/Module1.h"

#include <QApplication>
#include <clocale>

#include "app/FontMatch.h"
#include "app/Forms.h"
#include "app/Openers.h"
#include "app/frmLogin.h"
#include "app/frmMdi.h"
#include "app/frmSQL.h"
#include "workspace/frmMain.h"
#include "data/MainMod.h"

namespace Module1 {
namespace {

std::function<void()>& endHandler()
{
    static std::function<void()> h;
    return h;
}

}  // namespace

void installHooks()
{
    MainMod::setConnectFailedHandler([] { frmSQL::showDialog(); });
    Openers::registerAll();
    frmMdi::setProgramEnd([] { endProgram(); });
    frmMdi::setChequeWindowUnloader([] { Forms::unload<frmMain>(); });
}

void endProgram()
{
    if (endHandler()) {
        endHandler()();
        return;
    }
    MainMod::closeAll();
    QCoreApplication::exit(0);
}

void setEndProgramHandler(std::function<void()> handler)
{
    endHandler() = std::move(handler);
}

int Main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillet"));
    // Numbers are formatted with fixed separators whatever the machine's locale.
    std::setlocale(LC_NUMERIC, "C");
    FontMatch::installSubstitutes();
    installHooks();

    MainMod::readPath();
    MainMod::connectDb();  // on failure the connection dialog opens and start-up goes on
    Forms::get<frmLogin>()->show();
    const int rc = app.exec();
    Forms::unloadAll();
    MainMod::closeAll();
    return rc;
}

}  // namespace Module1
