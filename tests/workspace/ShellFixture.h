#pragma once
// What the tests of the cheque window's shell, menu and header strip share:
// one account with a design on the first company, the face loaded through
// the window registry as the program loads it, every window that this build
// lacks replaced by a recorder, the program's end recorded instead of done,
// and a helper that acts on the popup menu while it is open.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

#include "FaceFixture.h"
#include "kit/Forms.h"
#include "app/Module1.h"
#include "app/Openers.h"
#include "app/frmMdi.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"
#include "workspace/frmFoil.h"
#include "workspace/frmMain.h"

inline void PrintTo(const QVariant& v, std::ostream* os) { *os << v.toString().toStdString(); }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '"' << l.join("\", \"").toStdString() << '"'; }

namespace ShellFixture {

using namespace FaceFixture;

// The windows that later parts of the program add, by their opener names.
inline const QStringList& laterWindows()
{
    static const QStringList names = {"frmPartyLst", "frmPVCh",  "frmAccList", "frmPSeries", "frmUpgrade",
                                      "frmBackup",   "frmCompLst", "frmRep",   "frmPChange", "frmUser",
                                      "frmBatch",    "frmBPrint",  "frmManual"};
    return names;
}

struct Opened {
    QString window;
    QVariant value;
};

class ShellTest : public FaceTest {
protected:
    void SetUp() override
    {
        FaceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A printer is set: the settings dialog stays closed at load.
        modReg::saveSetting("Quillet", "Settings", "Printer", "cheques.pdf");
        gUserType = "Admin";
        gAmtLang = "English";
        gArabOpts = gArabOpts1 = 0;
        gPrintCount = 1;
        gShowImg = false;
        gPayee2Lines = false;
        gChqDateFmt = "dd-MM-yyyy";
        for (const QString& name : laterWindows())
            Openers::setWith(name, [this, name](const QVariant& v) { opened.append({name, v}); });
        Module1::setEndProgramHandler([this] { ++ended; });
        frmMdi::setProgramEnd([this] { ++ended; });
        acc = addAccount(1, "ACC-1");
        addDesign(acc);
        EXPECT_TRUE(frmMain::copyrow(acc));
    }
    void TearDown() override
    {
        Forms::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Openers::clear();
        Module1::setEndProgramHandler({});
        Module1::installHooks();
        gUserType.clear();
        gAmtLang = "English";
        FaceTest::TearDown();
    }

    // The face as the splash loads it (not shown).
    frmMain* face() { return Forms::get<frmMain>(); }

    // The face shown and activated, its strip above it.
    frmMain* shownFace()
    {
        frmMain* f = face();
        f->show();
        f->raise();
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f, kWindowWaitMs));
        QCoreApplication::processEvents();
        return f;
    }

    QStringList openedWindows() const
    {
        QStringList names;
        for (const Opened& o : opened)
            names << o.window;
        return names;
    }

    // Runs pop() (which pops a menu up and waits) while act(menu) is done to
    // the menu once it is open; act must close it. False when no menu
    // opened.
    static bool onPopup(const std::function<void()>& pop, const std::function<void(QMenu*)>& act)
    {
        bool seen = false;
        QTimer poll;
        QElapsedTimer since;
        since.start();
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu && menu->isVisible()) {
                poll.stop();
                seen = true;
                act(menu);
                if (menu->isVisible())
                    menu->close();
            } else if (since.elapsed() > 15000) {
                poll.stop();
            }
        });
        poll.start();
        pop();
        poll.stop();
        return seen;
    }

    // Clicks the item in the open menu.
    static void clickItem(QMenu* menu, QAction* item)
    {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }

    int acc = 0;
    QList<Opened> opened;
    int ended = 0;
};

}  // namespace ShellFixture
