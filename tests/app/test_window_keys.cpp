// Keys that work alike in every window: Tab and Shift+Tab leave a date box
// along the window's Tab order (the arrows and the separator move between
// its sections), and Ctrl+A selects the whole text of a text box.

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "AppTestSupport.h"
#include "app/frmLogin.h"
#include "app/frmSQL.h"
#include "batch/frmAmount.h"
#include "batch/frmBPrint.h"
#include "batch/frmBatch.h"
#include "batch/frmManual.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "kit/Forms.h"
#include "masters/Payees.h"
#include "masters/frmAccount.h"
#include "masters/frmAddParty.h"
#include "masters/frmCompany.h"
#include "masters/frmDate.h"
#include "masters/frmPChange.h"
#include "masters/frmPartyLst.h"
#include "masters/frmSettings.h"
#include "masters/frmUser.h"
#include "register/frmAdj.h"
#include "register/frmRecieve.h"
#include "register/frmRep.h"
#include "templates/frmAutoFormat.h"
#include "ui/Dialogs.h"
#include "upgrade/frmBackup.h"
#include "upgrade/frmUpgrade.h"
#include "vouchers/VoucherWindows.h"
#include "vouchers/frmPVCh.h"
#include "workspace/frmFoil.h"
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

struct Window {
    const char* name;
    std::function<QWidget*()> make;
};

template <class T>
Window form(const char* name)
{
    return {name, [] { return Forms::get<T>(); }};
}

// Shows each window in turn, active, and hands it to check; unloads it after.
void eachWindow(std::initializer_list<Window> windows, const std::function<void(const Window&, QWidget*)>& check)
{
    gCompKey = 1;
    gUserKey = 1;
    gUserType = QStringLiteral("Admin");
    DialogSeam::clear();
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        QWidget* window = w.make();
        ASSERT_TRUE(window);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, kWindowWaitMs));
        check(w, window);
        Forms::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The pages of the window's tab holder, each shown in turn (a hidden page's
// controls take no focus).
void eachPage(QWidget* window, const std::function<void()>& visit)
{
    const QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
    const int pages = tabs.isEmpty() ? 1 : tabs.first()->count();
    for (int page = 0; page < pages; ++page) {
        if (!tabs.isEmpty())
            tabs.first()->setCurrentIndex(page);
        visit();
    }
}

using WindowKeys = StartupTest;

TEST_F(WindowKeys, TabAndShiftTabLeaveEveryDateBoxArrowsAndSeparatorsMoveInside)
{
    // How many date boxes each shows, on any tab, outside tables.
    const QHash<QString, int> dateBoxes{{"frmMain", 1}, {"frmRep", 4},    {"frmAdj", 1},    {"frmRecieve", 1},
                                        {"frmPV", 1},   {"frmRV", 1},     {"frmPVCh", 2},   {"frmAmount", 1},
                                        {"frmBPrint", 1}, {"frmManual", 1}};
    eachWindow(
        {
            form<frmMain>("frmMain"),
            form<frmRep>("frmRep"),
            form<frmAdj>("frmAdj"),
            form<frmRecieve>("frmRecieve"),
            form<frmPV>("frmPV"),
            form<frmRV>("frmRV"),
            form<frmPVCh>("frmPVCh"),
            form<frmAmount>("frmAmount"),
            form<frmBPrint>("frmBPrint"),
            form<frmManual>("frmManual"),
        },
        [&](const Window& w, QWidget* window) {
            QSet<QDateTimeEdit*> seen;
            eachPage(window, [&] {
                for (QDateTimeEdit* box : window->findChildren<QDateTimeEdit*>()) {
                    if (!box->isVisible() || !box->isEnabled() || seen.contains(box))
                        continue;
                    seen << box;
                    checkDateBox(box);
                }
            });
            EXPECT_EQ(seen.size(), dateBoxes.value(w.name));
        });
}

// Ctrl+A through the window, as a user's key comes: every shown text box
// other than the face's (where it is the "Account Payee" stamp) selects its
// whole text, whatever the window's own keys and the box's type-ahead.
TEST_F(WindowKeys, CtrlASelectsAllInEveryTextBox)
{
    const QString text = QStringLiteral("Evergreen Rent");
    eachWindow(
        {
            form<frmBPrint>("frmBPrint"),
            form<frmBatch>("frmBatch"),
            form<frmManual>("frmManual"),
            form<frmAmount>("frmAmount"),
            form<frmRep>("frmRep"),
            form<frmAdj>("frmAdj"),
            form<frmPV>("frmPV"),
            form<frmPVCh>("frmPVCh"),
            form<frmPartyLst>("frmPartyLst"),
            form<frmAddParty>("frmAddParty"),
            form<frmAccount>("frmAccount"),
            form<frmCompany>("frmCompany"),
            form<frmUser>("frmUser"),
            form<frmSettings>("frmSettings"),
            form<frmLogin>("frmLogin"),
            form<frmRecieve>("frmRecieve"),
            form<frmRV>("frmRV"),
            form<frmDate>("frmDate"),
            form<frmSQL>("frmSQL"),
            form<frmBackup>("frmBackup"),
            form<frmUpgrade>("frmUpgrade"),
            form<frmPChange>("frmPChange"),
            form<frmAutoFormat>("frmAutoFormat"),
            form<frmFoil>("frmFoil"),
        },
        [&](const Window&, QWidget* window) {
            int boxes = 0;
            // full is the box's whole text (a number box keeps only digits
            // of the text put in); the caret stands at its end.
            const auto ctrlA = [&](QWidget* box, const std::function<QString()>& full,
                                   const std::function<QString()>& selected) {
                ++boxes;
                box->setFocus(Qt::OtherFocusReason);
                ASSERT_TRUE(selected().isEmpty() && !full().isEmpty()) << box->objectName().toStdString();
                QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
                EXPECT_EQ(selected().toStdString(), full().toStdString()) << box->objectName().toStdString();
            };
            eachPage(window, [&] {
                for (QWidget* w : window->findChildren<QWidget*>()) {
                    if (!w->isVisible() || !w->isEnabled())
                        continue;
                    // Each box gets its own text back, so that leaving it
                    // raises no question about what it holds.
                    if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable()) {
                        const QString kept = c->currentText();
                        c->setEditText(text);
                        c->lineEdit()->end(false);
                        ctrlA(c, [c] { return c->lineEdit()->text(); }, [c] { return c->lineEdit()->selectedText(); });
                        c->setEditText(kept);
                    } else if (auto* e = qobject_cast<QLineEdit*>(w);
                               e && !e->isReadOnly() && !qobject_cast<QComboBox*>(e->parentWidget()) &&
                               !qobject_cast<QAbstractSpinBox*>(e->parentWidget())) {
                        const QString kept = e->text();
                        e->setText(text);
                        e->end(false);
                        ctrlA(e, [e] { return e->text(); }, [e] { return e->selectedText(); });
                        e->setText(kept);
                    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w); p && !p->isReadOnly()) {
                        const QString kept = p->toPlainText();
                        p->setPlainText(text);
                        p->moveCursor(QTextCursor::End);
                        ctrlA(p, [p] { return p->toPlainText(); }, [p] { return p->textCursor().selectedText(); });
                        p->setPlainText(kept);
                    }
                }
            });
            EXPECT_GT(boxes, 0);
        });
}

// The batch window's payee: the text Ctrl+A selected is replaced by what is
// typed, with its list open or closed.
TEST_F(WindowKeys, CtrlAThenTypingReplacesTheBatchPayee)
{
    eachWindow({form<frmBPrint>("frmBPrint")}, [](const Window&, QWidget* window) {
        auto* payee = static_cast<frmBPrint*>(window)->cmbBatch;
        // Stored, as the list is read again from the payees as it opens.
        for (const QString name : {"Delta Traders", "Evergreen Rent"})
            ASSERT_TRUE(Payees::add(Db::main(), gCompKey, name));
        payee->addItems({"Delta Traders", "Evergreen Rent"});
        QWindow* keys = window->windowHandle();
        for (const bool listOpen : {false, true}) {
            SCOPED_TRACE(listOpen ? "list open" : "list closed");
            payee->setEditText("");
            payee->setFocus(Qt::OtherFocusReason);
            for (const char c : QByteArray("Evergreen"))
                QTest::keyClick(keys, c);
            ASSERT_EQ(payee->currentText(), "Evergreen Rent");
            ASSERT_TRUE(payee->view()->isVisible());
            if (!listOpen)
                payee->hidePopup();
            QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
            EXPECT_EQ(payee->lineEdit()->selectedText(), "Evergreen Rent");
            for (const char c : QByteArray("Delta X"))
                QTest::keyClick(keys, c);
            EXPECT_EQ(payee->currentText(), "Delta X");
            payee->hidePopup();
        }
    });
}

}  // namespace
