// The batch store's wait for another desk's hold of the account, as a user
// meets it on a display with a window manager: the note's Stop, its caption
// on every theme, one click on it, and what the stopped store says.

#include <gtest/gtest.h>

#include <functional>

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

    // What became of one Stop pressed during a store's wait.
    struct StopClick {
        QPointer<QPushButton> stop;  // null once the note went
        bool faceMadeActive = false;
        bool clicked = false;
        bool lost = false;  // the click did nothing; Esc ended the wait
        std::string whyNotClicked() const
        {
            return faceMadeActive ? "the face never became the active window while the store waited: "
                                  : "no Stop showed while the store waited: ";
        }
    };

    // Stores the batch (its question answered Yes) while another desk holds
    // the account. Once the wait's Stop shows, the user makes the cheque
    // face the active window (asked again every half second: the window
    // manager may pass over a request made while the note goes up), then
    // clicks the Stop once, `atClick` just before. `eachLook` runs every
    // 20 ms of the wait. A click that did nothing is followed by Esc.
    StopClick storeAndClickStop(frmBPrint& w, const std::function<void(QPushButton*)>& atClick,
                                const std::function<void()>& eachLook = {})
    {
        StopClick s;
        int sinceAsked = 0;
        QDeadlineTimer sinceClick;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (eachLook)
                eachLook();
            if (s.clicked) {
                if (s.stop && sinceClick.hasExpired()) {
                    s.lost = true;
                    look.stop();
                    DisplayInput::key(s.stop->window(), QStringLiteral("Escape"));
                }
                return;
            }
            s.stop = waitsStop();
            if (!onScreen(s.stop))
                return;
            if (!s.faceMadeActive || QApplication::activeWindow() == &w) {
                if (!s.faceMadeActive || ++sinceAsked % 25 == 0)
                    face->activateWindow();
                s.faceMadeActive = true;
                return;
            }
            atClick(s.stop);
            s.clicked = true;
            sinceClick = QDeadlineTimer(20000);
            DisplayInput::click(s.stop);
        });
        look.start(20);
        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::Yes);
        QTest::mouseClick(w.Command6, Qt::LeftButton);
        look.stop();
        return s;
    }
};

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
        QImage caption;
        QString noteSays;
        const StopClick s = storeAndClickStop(w, [&](QPushButton* stop) {
            for (const QLabel* said : stop->parentWidget()->findChildren<QLabel*>())
                noteSays += said->text();
            const QRect at(stop->mapToGlobal(QPoint(0, 0)), stop->size());
            caption = DisplayInput::real() ? ScreenGrab::screen(qgetenv("DISPLAY")).copy(at) : stop->grab().toImage();
        });
        ASSERT_TRUE(s.clicked) << s.whyNotClicked() << DialogSeam::messages().join(" | ").toStdString();
        EXPECT_FALSE(s.lost) << "the first click on the Stop was lost";
        EXPECT_EQ(s.stop, nullptr) << "the note went";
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
    QStringList boxes;  // every modal window seen while the store ran
    const StopClick s = storeAndClickStop(
        w,
        [&](QPushButton*) {
            for (const QWidget* made : QApplication::allWidgets())
                if (qobject_cast<const QProgressDialog*>(made))
                    boxes << QStringLiteral("QProgressDialog made, to show by its own timer: %1x%2")
                                 .arg(made->width())
                                 .arg(made->height());
        },
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->isModal()) {
                    const QString seen = QStringLiteral("%1 \"%2\" %3x%4")
                                             .arg(QString::fromLatin1(top->metaObject()->className()), top->windowTitle())
                                             .arg(top->width())
                                             .arg(top->height());
                    if (!boxes.contains(seen))
                        boxes << seen;
                }
        });
    ASSERT_TRUE(s.clicked) << s.whyNotClicked() << DialogSeam::messages().join(" | ").toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    EXPECT_FALSE(s.lost) << "the click on the Stop was lost";
    EXPECT_EQ(s.stop, nullptr) << "the note went";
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
