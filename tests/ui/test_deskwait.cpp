// The waiting note on the display server: a question answered just before a
// wait is gone from the screen when the note draws, though no event loop
// turns between the answer and the end of the wait.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

#include "DisplayInput.h"
#include "ScreenGrab.h"
#include "TestSupport.h"
#include "ui/DeskWait.h"
#include "ui/Dialogs.h"

namespace {

// The part of area, outside the note, where the screen shows colour.
double shownIn(const QImage& screen, const QRect& area, const QRect& note, QColor colour)
{
    qint64 all = 0, same = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (note.contains(x, y) || !screen.rect().contains(x, y))
                continue;
            ++all;
            same += QColor(screen.pixel(x, y)) == colour;
        }
    return all ? double(same) / all : 0;
}

}  // namespace

TEST(DeskWaitRealDisplay, AQuestionAnsweredBeforeAWaitIsGoneWhenTheNoteDraws)
{
    QUILLET_DISPLAY_OR_SKIP();
    if (!DisplayInput::real())
        GTEST_SKIP() << "the screen is read from the display server";
    const QColor colour(0, 150, 60);
    QWidget window;
    window.setGeometry(100, 100, 640, 420);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, colour);
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kWindowWaitMs));

    DialogSeam::setActive(false);
    const auto seamBack = qScopeGuard([] { DialogSeam::setActive(true); });
    // Enter answers the question once it is up and drawn.
    QRect box;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* up = QApplication::activeModalWidget();
        if (!up || !up->windowHandle() || !up->windowHandle()->isExposed() || QApplication::activeWindow() != up)
            return;
        answer.stop();
        box = up->frameGeometry();
        DisplayInput::key(up, QStringLiteral("Return"));
    });
    answer.start(50);
    ASSERT_EQ(MsgBox(QStringLiteral("Go on with the long work that waits on the database?"),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QString(), &window),
              QMessageBox::Yes);
    ASSERT_TRUE(box.isValid());

    // A lock waited on: the thread turns no event until the wait ends. The
    // screen is read beside it, again and again, until it shows the note
    // (what the window's thread sent before it has reached the display
    // server by then).
    const QRect windowAt(window.mapToGlobal(QPoint(0, 0)), window.size());
    const QColor noteColour(255, 255, 225);
    std::atomic<bool> seen{false};
    QImage screen;
    std::thread looker([&] {
        const QDeadlineTimer ceiling(60000);
        while (!DeskWait::noteShown() && !ceiling.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!ceiling.hasExpired()) {
            screen = ScreenGrab::screen(qgetenv("DISPLAY"));
            if (shownIn(screen, windowAt, QRect(), noteColour) > 0.01)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        seen = true;
    });
    DeskWait::begin();
    QElapsedTimer waited;
    waited.start();
    while (!seen && waited.elapsed() < 60000) {
        DeskWait::waited(waited.elapsed());
        QThread::msleep(10);
    }
    looker.join();

    const auto* note = window.findChild<QLabel*>(QStringLiteral("deskWaitNote"));
    ASSERT_NE(note, nullptr);
    ASSERT_FALSE(screen.isNull());
    const QRect noteAt(note->mapToGlobal(QPoint(0, 0)), note->size());
    const QRect under = box.intersected(QRect(window.mapToGlobal(QPoint(0, 0)), window.size()));
    ASSERT_FALSE(under.isEmpty());
    EXPECT_GT(shownIn(screen, under, noteAt, colour), 0.99) << "the question still shows where it stood";
    QCoreApplication::processEvents();
}
