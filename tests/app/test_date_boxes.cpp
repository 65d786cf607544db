// Every date box of every window: Tab and Shift+Tab leave it along the
// window's Tab order, the arrows and the separator move between its sections.

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTimeEdit>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "AppTestSupport.h"
#include "batch/frmAmount.h"
#include "batch/frmBPrint.h"
#include "batch/frmManual.h"
#include "data/Globals.h"
#include "kit/Forms.h"
#include "register/frmAdj.h"
#include "register/frmRecieve.h"
#include "register/frmRep.h"
#include "ui/Dialogs.h"
#include "vouchers/VoucherWindows.h"
#include "vouchers/frmPVCh.h"
#include "workspace/frmMain.h"

using AppTest::StartupTest;

namespace {

// Where Tab (next) or Shift+Tab goes from w: the nearest control along the
// window's focus chain that a user can Tab into.
QWidget* tabTarget(QWidget* w, bool next)
{
    QWidget* window = w->window();
    QWidget* t = w;
    do {
        t = next ? t->nextInFocusChain() : t->previousInFocusChain();
    } while (t != w && !((t->focusPolicy() & Qt::TabFocus) && !t->focusProxy() && t->isEnabled() &&
                         t->isVisibleTo(window) && t->window() == window));
    return t;
}

std::string nameOf(const QWidget* w)
{
    return w ? w->objectName().toStdString() + "(" + w->metaObject()->className() + ")" : "none";
}

// The character that ends the first section in the box's format ("-" in
// "dd-MM-yyyy").
QChar firstSeparator(const QDateTimeEdit* box)
{
    const QString format = box->displayFormat();
    int i = 0;
    while (i < format.size() && format.at(i).isLetter())
        ++i;
    return i < format.size() ? format.at(i) : QChar();
}

// Tab and Shift+Tab from the box's first section go where the window's Tab
// order says; the arrows and the separator stay inside; the date is kept.
void checkDateBox(QDateTimeEdit* box)
{
    SCOPED_TRACE(box->objectName().toStdString());
    const QDate date = box->date();
    for (const bool next : {true, false}) {
        box->setFocus(Qt::OtherFocusReason);
        box->setCurrentSectionIndex(0);
        QWidget* expected = tabTarget(box, next);
        ASSERT_NE(expected, box);
        if (next)
            QTest::keyClick(box, Qt::Key_Tab);
        else
            QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(nameOf(QApplication::focusWidget()), nameOf(expected)) << (next ? "Tab" : "Shift+Tab");
    }
    EXPECT_EQ(box->date(), date);

    // Inside the box the arrows and the separator still move on.
    box->setFocus(Qt::OtherFocusReason);
    box->setCurrentSectionIndex(0);
    box->setSelectedSection(box->currentSection());
    for (int i = 0; i < 5 && box->currentSectionIndex() == 0; ++i)
        QTest::keyClick(box, Qt::Key_Right);
    EXPECT_EQ(box->currentSectionIndex(), 1) << "Right";
    for (int i = 0; i < 5 && box->currentSectionIndex() == 1; ++i)
        QTest::keyClick(box, Qt::Key_Left);
    EXPECT_EQ(box->currentSectionIndex(), 0) << "Left";
    box->setSelectedSection(box->currentSection());
    QTest::keyClick(box, firstSeparator(box).toLatin1());
    EXPECT_EQ(box->currentSectionIndex(), 1) << "separator " << firstSeparator(box).toLatin1();
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->date(), date);
}

using DateBoxes = StartupTest;

TEST_F(DateBoxes, TabAndShiftTabLeaveEveryDateBoxArrowsAndSeparatorsMoveInside)
{
    gCompKey = 1;
    gUserKey = 1;
    gUserType = QStringLiteral("Admin");
    DialogSeam::clear();
    const struct {
        const char* name;
        std::function<QWidget*()> make;
        int dateBoxes;  // shown ones, on any tab, outside tables
    } windows[] = {
        {"frmMain", [] { return Forms::get<frmMain>(); }, 1},
        {"frmRep", [] { return Forms::get<frmRep>(); }, 4},
        {"frmAdj", [] { return Forms::get<frmAdj>(); }, 1},
        {"frmRecieve", [] { return Forms::get<frmRecieve>(); }, 1},
        {"frmPV", [] { return Forms::get<frmPV>(); }, 1},
        {"frmRV", [] { return Forms::get<frmRV>(); }, 1},
        {"frmPVCh", [] { return Forms::get<frmPVCh>(); }, 2},
        {"frmAmount", [] { return Forms::get<frmAmount>(); }, 1},
        {"frmBPrint", [] { return Forms::get<frmBPrint>(); }, 1},
        {"frmManual", [] { return Forms::get<frmManual>(); }, 1},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        QWidget* window = w.make();
        ASSERT_TRUE(window);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // Each page of a tab holder in turn: a hidden page's boxes take no focus.
        QSet<QDateTimeEdit*> seen;
        QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
        const int pages = tabs.isEmpty() ? 1 : tabs.first()->count();
        for (int page = 0; page < pages; ++page) {
            if (!tabs.isEmpty())
                tabs.first()->setCurrentIndex(page);
            for (QDateTimeEdit* box : window->findChildren<QDateTimeEdit*>()) {
                if (!box->isVisible() || !box->isEnabled() || seen.contains(box))
                    continue;
                seen << box;
                checkDateBox(box);
            }
        }
        EXPECT_EQ(seen.size(), w.dateBoxes);
        Forms::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
