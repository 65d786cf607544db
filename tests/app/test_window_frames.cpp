// What every window gets whatever its folder: fixed dialogs ask the window
// manager for a title bar with a close box only, and Enter presses the
// focused command button.

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "AppTestSupport.h"
#include "DisplayInput.h"
#include "ui/WindowPlace.h"
#include "kit/Forms.h"
#include "app/frmLogin.h"
#include "app/frmReg.h"
#include "app/frmSQL.h"
#include "masters/frmAccList.h"
#include "masters/frmAccount.h"
#include "masters/frmDate.h"
#include "masters/frmSettings.h"
#include "ui/Dialogs.h"
#include "workspace/frmSize.h"

using AppTest::StartupTest;

namespace {

using WindowFrames = StartupTest;

const struct {
    const char* name;
    std::function<QWidget*()> make;
    Qt::WindowType type;
} kFixedDialogs[] = {
    {"frmLogin", [] { return Forms::get<frmLogin>(); }, Qt::Tool},
    {"frmSQL", [] { return Forms::get<frmSQL>(); }, Qt::Dialog},
    {"frmReg", [] { return Forms::get<frmReg>(); }, Qt::Dialog},
    {"frmSize", [] { return Forms::get<frmSize>(); }, Qt::Dialog},
    {"frmAccount", [] { return Forms::get<frmAccount>(); }, Qt::Dialog},
    {"frmAccList", [] { return Forms::get<frmAccList>(); }, Qt::Dialog},
    {"frmSettings", [] { return Forms::get<frmSettings>(); }, Qt::Dialog},
    {"frmDate", [] { return Forms::get<frmDate>(); }, Qt::Dialog},
};

TEST_F(WindowFrames, FixedDialogsShowOnlyATitleAndACloseBox)
{
    const Qt::WindowFlags never = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                  Qt::WindowContextHelpButtonHint | Qt::WindowFullscreenButtonHint |
                                  Qt::FramelessWindowHint;
    for (const auto& w : kFixedDialogs) {
        SCOPED_TRACE(w.name);
        QWidget* window = w.make();
        ASSERT_TRUE(window);
        window->show();
        QCoreApplication::processEvents();
        // What the window asks for is what reaches the window system.
        const Qt::WindowFlags flags = window->windowHandle() ? window->windowHandle()->flags() : window->windowFlags();
        EXPECT_EQ(flags & Qt::WindowType_Mask, w.type);
        // Customized, so that no platform adds the buttons of a main window.
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_EQ(flags & never, Qt::WindowFlags());
        // A fixed size leaves nothing to maximise.
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        EXPECT_EQ(window->size(), window->minimumSize());
        Forms::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// On the display server each of them opens whole on the screen's available
// area with the frame its window manager gives it.
TEST_F(WindowFrames, RealDisplayFixedDialogsOpenWholeWithTheirFrame)
{
    QUILLET_DISPLAY_OR_SKIP();
    for (const auto& w : kFixedDialogs) {
        SCOPED_TRACE(w.name);
        QWidget* window = w.make();
        ASSERT_TRUE(window);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        const bool framed = !DisplayInput::real() ||
                            QTest::qWaitFor([&] { return !window->windowHandle()->frameMargins().isNull(); }, 30000);
        if (DisplayInput::real())
            ASSERT_TRUE(framed) << "the window manager gave no frame";
        const QRect area = WindowPlace::available(window);
        EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(window->frameGeometry()); }, 30000))
            << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
            << window->frameGeometry().width() << "x" << window->frameGeometry().height();
        Forms::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Enter (and the keypad's Enter) on the focused button presses it once; the
// dialog's default button and a held key press nothing more.
TEST_F(WindowFrames, EnterPressesTheFocusedButtonInPlainWindowsAndDialogs)
{
    QWidget plain;
    QDialog dialog;
    for (QWidget* window : std::initializer_list<QWidget*>{&plain, &dialog}) {
        SCOPED_TRACE(window == &plain ? "plain window" : "dialog");
        auto* other = new QPushButton(QStringLiteral("Other"), window);
        auto* focused = new QPushButton(QStringLiteral("Focused"), window);
        focused->move(0, 40);
        other->setDefault(window == &dialog);
        focused->setAutoDefault(false);
        QSignalSpy otherClicks(other, &QPushButton::clicked), clicks(focused, &QPushButton::clicked);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, kWindowWaitMs));
        focused->setFocus();

        QTest::keyClick(focused, Qt::Key_Return);
        EXPECT_EQ(clicks.count(), 1);
        QTest::keyClick(focused, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(clicks.count(), 2);
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
        QApplication::sendEvent(focused, &held);
        EXPECT_EQ(clicks.count(), 2);
        QTest::keyClick(focused, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(clicks.count(), 2);
        EXPECT_EQ(otherClicks.count(), 0);
        EXPECT_TRUE(window->isVisible());
        window->hide();
    }
}

// The program's own windows: buttons that are no auto-default ones, and one
// whose press unloads its window.
TEST_F(WindowFrames, EnterOnAProgramWindowsButtonRunsIt)
{
    frmLogin* f = Forms::get<frmLogin>();
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f, kWindowWaitMs));
    f->Command2->setFocus();
    DialogSeam::queueButton(QMessageBox::Yes);
    QTest::keyClick(f->Command2, Qt::Key_Return);
    EXPECT_EQ(DialogSeam::messages(), QStringList{f->lbl2->text()});
    EXPECT_EQ(ended, 1);

    frmAccount* editor = Forms::get<frmAccount>();
    editor->show();
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor, kWindowWaitMs));
    editor->Command1->setFocus();  // "&Close"
    QTest::keyClick(editor->Command1, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Forms::existing<frmAccount>(), nullptr);
}

}  // namespace
