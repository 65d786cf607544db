// The batch store's wait for another desk's hold of the account, as a user
// meets it on a display with a window manager: the note's Stop, its caption
// on every theme, one click on it, and what the stopped store says.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTimer>
#include <QWindow>

#include "BatchFixture.h"
#include "DisplayInput.h"
#include "ScreenGrab.h"
#include "data/DbFailure.h"
#include "data/NumberedCheque.h"
#include "kit/MODThm.h"

using namespace BatchFixture;

namespace {

class LockWait : public BatchTest {
protected:
    // Another desk's Save holds the account's numbers in its transaction
    // (a desk of its own each time: the server ends a transaction left idle
    // a while).
    bool anotherDeskHolds(int accKey)
    {
        letGo();
        QSqlDatabase other = QSqlDatabase::cloneDatabase(Db::main(), kOther);
        QString why;
        const bool held = other.open() && QSqlQuery(other).exec("BEGIN") && NumberedCheque::lock(other, accKey, &why);
        EXPECT_TRUE(held) << why.toStdString();
        return held;
    }
    static void letGo()
    {
        if (!QSqlDatabase::contains(kOther))
            return;
        Db::close(QString::fromLatin1(kOther));
        QSqlDatabase::removeDatabase(kOther);
    }
    void TearDown() override
    {
        letGo();
        BatchTest::TearDown();
    }
    static constexpr const char* kOther = "desk holding the account";
};

QPushButton* waitsStop()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* stop = top->findChild<QPushButton*>(QStringLiteral("deskWaitStop")))
            return stop;
    return nullptr;
}

bool onScreen(const QWidget* w)
{
    return w && w->isVisible() && w->window()->windowHandle() && w->window()->windowHandle()->isExposed();
}

// The pixels of a caption: those inside the button's edge that read on the
// colour most of it has (its face).
int inkPixels(const QImage& image)
{
    QHash<QRgb, int> counts;
    const QRect inside = image.rect().adjusted(4, 4, -4, -4);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    int ink = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (MODThm::contrast(QColor(it.key()), QColor(background)) >= MODThm::kReadable)
            ink += it.value();
    return ink;
}

// On each theme a store waits on another desk; meanwhile the user makes the
// cheque face the active window, then clicks the Stop on the batch window
// once: the wait ends at once, told in one sentence as the user's own doing
// (an information icon), nothing is stored and the rows stay.
TEST_P(LockWait, RealDisplayOneClickOnTheStoresStopEndsTheWaitOnEveryTheme)
{
    QUILLET_SERVER_ONLY();
    QUILLET_DISPLAY_OR_SKIP();
    frmBPrint& w = batch();
    for (const char* theme : {"Olive", "Blue", "Dark", "System", "Classic", "Brown", "Sky", ""}) {
        SCOPED_TRACE(theme);
        ASSERT_TRUE(anotherDeskHolds(acc));
        MODThm::applyTheme(&w, nullptr, QString::fromLatin1(theme));
        MODThm::applyTheme(face.get(), nullptr, QString::fromLatin1(theme));
        generate(w, "100", "2");
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w, kWindowWaitMs));
        QPointer<QPushButton> stop;
        QImage caption;
        QString noteSays;
        bool asked = false;  // the face made active
        int sinceAsked = 0;
        bool clicked = false;
        bool lost = false;
        QDeadlineTimer sinceClick;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (clicked) {
                // One click that did nothing: Esc ends the wait, so the
                // test goes on to say so.
                if (stop && sinceClick.hasExpired()) {
                    lost = true;
                    look.stop();
                    DisplayInput::key(stop->window(), QStringLiteral("Escape"));
                }
                return;
            }
            stop = waitsStop();
            if (!onScreen(stop))
                return;
            // The window manager may pass over a request made while the
            // note goes up: asked again until the face is active.
            if (QApplication::activeWindow() == &w || !asked) {
                if (!asked || ++sinceAsked % 25 == 0)
                    face->activateWindow();
                asked = true;
                return;
            }
            for (const QLabel* said : stop->parentWidget()->findChildren<QLabel*>())
                noteSays += said->text();
            const QRect at(stop->mapToGlobal(QPoint(0, 0)), stop->size());
            caption = DisplayInput::real() ? ScreenGrab::screen(qgetenv("DISPLAY")).copy(at) : stop->grab().toImage();
            clicked = true;
            sinceClick = QDeadlineTimer(20000);
            DisplayInput::click(stop);
        });
        look.start(20);
        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::Yes);
        QTest::mouseClick(w.Command6, Qt::LeftButton);
        look.stop();
        ASSERT_TRUE(clicked) << (asked ? "the face never became the active window while the store waited: "
                                       : "no Stop showed while the store waited: ")
                             << DialogSeam::messages().join(" | ").toStdString();
        EXPECT_FALSE(lost) << "the first click on the Stop was lost";
        EXPECT_EQ(stop, nullptr) << "the note went";
        EXPECT_GT(inkPixels(caption), 30) << "no caption reads on the Stop";
        EXPECT_TRUE(noteSays.contains("Stop or Esc ends the wait")) << noteSays.toStdString();
        const QList<DialogSeam::Shown> told = DialogSeam::taken();
        ASSERT_EQ(told.size(), 2) << DialogSeam::messages().join(" | ").toStdString();
        EXPECT_EQ(told[1].text, Db::lockWaitStoppedText());
        EXPECT_EQ(told[1].icon, QMessageBox::Information);
        EXPECT_TRUE(Reader::cheques().isEmpty());
        EXPECT_EQ(w.model->rowCount(), 2);
    }
}

// The store waits on another desk; the user makes the cheque face the
// active window, then clicks the note's Stop once: no box of any kind
// is up or waiting to show itself (a progress box shows by its own timer a
// while after it is made), the one click ends the wait, nothing is stored
// and nothing of this desk waits on the server.
TEST_P(LockWait, RealDisplayTheFaceMadeActiveDuringTheWaitOpensNoBoxAndOneStopEndsIt)
{
    QUILLET_SERVER_ONLY();
    QUILLET_DISPLAY_OR_SKIP();
    frmBPrint& w = batch();
    ASSERT_TRUE(anotherDeskHolds(acc));
    generate(w, "100", "2");
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, kWindowWaitMs));
    QPointer<QPushButton> stop;
    QStringList boxes;  // every modal window seen while the store ran
    bool faceMadeActive = false;
    int sinceAsked = 0;
    bool clicked = false;
    bool lost = false;
    QDeadlineTimer sinceClick;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->isModal()) {
                const QString seen = QStringLiteral("%1 \"%2\" %3x%4")
                                         .arg(QString::fromLatin1(top->metaObject()->className()), top->windowTitle())
                                         .arg(top->width())
                                         .arg(top->height());
                if (!boxes.contains(seen))
                    boxes << seen;
            }
        if (clicked) {
            // The click did nothing: Esc, then the wait's own bound.
            if (stop && sinceClick.hasExpired()) {
                lost = true;
                look.stop();
                DisplayInput::key(stop->window(), QStringLiteral("Escape"));
            }
            return;
        }
        stop = waitsStop();
        if (!onScreen(stop))
            return;
        if (!faceMadeActive || QApplication::activeWindow() == &w) {
            if (!faceMadeActive || ++sinceAsked % 25 == 0)
                face->activateWindow();
            faceMadeActive = true;
            return;
        }
        for (const QWidget* made : QApplication::allWidgets())
            if (qobject_cast<const QProgressDialog*>(made))
                boxes << QStringLiteral("QProgressDialog made, to show by its own timer: %1x%2")
                             .arg(made->width())
                             .arg(made->height());
        clicked = true;
        sinceClick = QDeadlineTimer(20000);
        DisplayInput::click(stop);
    });
    look.start(20);
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    QTest::mouseClick(w.Command6, Qt::LeftButton);
    look.stop();
    ASSERT_TRUE(clicked) << (faceMadeActive ? "the face never became the active window while the store waited: "
                                            : "no Stop showed while the store waited: ")
                         << DialogSeam::messages().join(" | ").toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    EXPECT_FALSE(lost) << "the click on the Stop was lost";
    EXPECT_EQ(stop, nullptr) << "the note went";
    const QList<DialogSeam::Shown> told = DialogSeam::taken();
    ASSERT_EQ(told.size(), 2) << DialogSeam::messages().join(" | ").toStdString();
    EXPECT_EQ(told[1].text, Db::lockWaitStoppedText());
    EXPECT_TRUE(Reader::cheques().isEmpty());
    EXPECT_EQ(w.model->rowCount(), 2);
    QSqlQuery waiting(QSqlDatabase::database(kOther));
    ASSERT_TRUE(waiting.exec("SELECT count(*) FROM pg_locks WHERE NOT granted AND pid IN (SELECT pid FROM "
                             "pg_stat_activity WHERE datname = current_database())") &&
                waiting.next());
    EXPECT_EQ(waiting.value(0).toInt(), 0) << "nothing waits on the server";
}

QUILLET_ENGINES(LockWait);

}  // namespace
