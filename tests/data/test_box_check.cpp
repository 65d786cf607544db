// The test harness's own check (TestSupport): a box that waits for the user
// while a write's transaction is open, on any connection, fails the test,
// whether the dialog seam answers it or it is shown for real; a box once the
// transaction has ended does not, nor does a work's progress box inside one.
// And the program's own gate, which keeps every box of its own out of such
// a transaction.

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <QCoreApplication>
#include <QDialog>
#include <QProgressDialog>
#include <QSqlDatabase>
#include <QTest>
#include <QTimer>
#include <QPushButton>
#include <atomic>
#include <thread>

#include "TestSupport.h"
#include "app/Module1.h"
#include "data/Db.h"
#include "ui/BoxGate.h"
#include "ui/Dialogs.h"

namespace {

class BoxCheck : public TestSupport::EngineTest {};

// A real modal dialog, closed as soon as its own loop turns.
void runDialog()
{
    QDialog d;
    d.setWindowTitle(QStringLiteral("A question"));
    QTimer::singleShot(0, &d, &QDialog::reject);
    d.exec();
}

TEST_P(BoxCheck, ABoxWaitingForTheUserInsideAWritesTransactionFailsTheTest)
{
    // The program's own gate holds such boxes back (below): opened, the
    // harness check still sees one through the seam.
    {
        const BoxGate::LetThrough gateOpen;
        EXPECT_NONFATAL_FAILURE(
            {
                Db::Transaction tx(Db::main());
                MsgBox(QStringLiteral("Asked inside"));
            },
            "opened while a write's transaction is open");
    }
    // A dialog of a window's own, run by exec past the gate.
    EXPECT_NONFATAL_FAILURE(
        {
            Db::Transaction tx(Db::main());
            runDialog();
        },
        "QDialog \"A question\"");
    // On another connection of the program, as much as on the window's.
    const QString name = QStringLiteral("box check other");
    EXPECT_NONFATAL_FAILURE(
        {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(Db::main(), QStringLiteral("box check other"));
            ASSERT_TRUE(other.open());
            {
                Db::Transaction tx(other);
                ASSERT_TRUE(tx.ok()) << tx.error().toStdString();
                runDialog();
            }
            Db::close(QStringLiteral("box check other"));
        },
        "QDialog \"A question\"");
    QSqlDatabase::removeDatabase(name);

    // Once it has ended, or beside a progress box of the work: nothing.
    {
        Db::Transaction tx(Db::main());
        QProgressDialog box;
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(tx.commit());
    }
    {
        Db::Transaction tx(Db::main());
    }
    MsgBox(QStringLiteral("Asked after"));
    runDialog();
    EXPECT_FALSE(Db::writeOpen());
}

// The program keeps the rule itself. A box asked while a write of the
// window's thread is open (beneath the caller, so it cannot end while the
// box waits): a message is shown once the write has ended, a question is
// not asked and answers what keeps everything as it is, an input box is
// cancelled. A write of another thread is waited out, then the box shows.
TEST_P(BoxCheck, ABoxAskedInsideAWriteIsShownAfterItOrNotAsked)
{
#ifndef QT_NO_DEBUG
    GTEST_SKIP() << "a debug build stops at such a box";
#endif
    DialogSeam::clear();
    QList<bool> shownInsideAWrite;
    DialogSeam::onMessage([&](const QString&) { shownInsideAWrite << Db::writeOpen(); });
    {
        Db::Transaction tx(Db::main());
        ASSERT_TRUE(tx.ok()) << tx.error().toStdString();
        EXPECT_EQ(MsgBox(QStringLiteral("Told inside")), QMessageBox::Ok);
        struct Asked {
            QMessageBox::StandardButtons buttons;
            QMessageBox::StandardButton kept;
        };
        for (const Asked& a : {Asked{QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
                               Asked{QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel},
                               Asked{QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Cancel}}) {
            DialogSeam::queueButton(QMessageBox::Yes);  // what a user asked would answer: never taken
            EXPECT_EQ(MsgBox(QStringLiteral("Asked inside"), a.buttons), a.kept) << a.buttons.toInt();
        }
        EXPECT_EQ(MsgBox(QStringLiteral("Store it again?"),
                         {{QMessageBox::Yes, QStringLiteral("Store Again")}, {QMessageBox::Cancel, QStringLiteral("Cancel")}},
                         QMessageBox::Yes),
                  QMessageBox::Cancel);
        bool ok = true;
        EXPECT_TRUE(InputBox(QStringLiteral("Typed inside"), QString(), QStringLiteral("text"), &ok).isEmpty());
        EXPECT_FALSE(ok);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(DialogSeam::taken().isEmpty()) << DialogSeam::messages().join(" | ").toStdString();
        ASSERT_TRUE(tx.commit());
    }
    QTRY_COMPARE_WITH_TIMEOUT(DialogSeam::messages(), QStringList{"Told inside"}, kWindowWaitMs);
    EXPECT_EQ(shownInsideAWrite, QList<bool>{false});

    // Another thread's write, open as the box is asked and ended by that
    // thread meanwhile.
    DialogSeam::clear();
    shownInsideAWrite.clear();
    DialogSeam::onMessage([&](const QString&) { shownInsideAWrite << Db::writeOpen(); });
    std::atomic<bool> begun{false}, mayEnd{false};
    std::thread writer([&] {
        const QString name = QStringLiteral("box check writer");
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(Db::kMain, name);
            if (db.open()) {
                Db::Transaction tx(db);
                begun = true;
                // Held until the box's wait turns the window's events.
                while (!mayEnd)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                tx.commit();
            }
            begun = true;
            Db::close(name);
        }
        QSqlDatabase::removeDatabase(name);
    });
    while (!begun)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool openWhenAsked = Db::writeOpen();
    // Fires only once the box waits for the other write, turning events.
    QTimer::singleShot(0, [&] { mayEnd = true; });
    EXPECT_EQ(MsgBox(QStringLiteral("Asked beside"), QMessageBox::Yes | QMessageBox::No), QMessageBox::Yes);
    mayEnd = true;  // should the box not have waited: the writer ends all the same
    writer.join();
    EXPECT_TRUE(openWhenAsked) << "the other thread's write was open as the box was asked";
    EXPECT_EQ(shownInsideAWrite, QList<bool>{false});
}

// While a write of the window's thread turns the events, no window takes
// the user's input but the work's own Stop; once it has ended, every one does.
TEST_P(BoxCheck, EventsTurnedInsideAWriteTakeNoInputButTheWorksOwnStop)
{
    QWidget window;
    auto* other = new QPushButton(QStringLiteral("Other work"), &window);
    auto* stop = new QPushButton(QStringLiteral("Stop"), &window);
    stop->move(0, 40);
    BoxGate::takesInputInsideWrites(stop);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWindowWaitMs));
    int others = 0, stops = 0;
    QObject::connect(other, &QPushButton::clicked, [&] { ++others; });
    QObject::connect(stop, &QPushButton::clicked, [&] { ++stops; });
    {
        Db::Transaction tx(Db::main());
        QTest::mouseClick(other, Qt::LeftButton);
        QTest::keyClick(other, Qt::Key_Space);
        QTest::mouseClick(stop, Qt::LeftButton);
        EXPECT_EQ(others, 0);
        EXPECT_EQ(stops, 1);
        ASSERT_TRUE(tx.commit());
    }
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(others, 1);
}

// A box the program must show while a write's transaction may be open
// (what a Save learnt of another write) comes once the transaction has
// ended, however often the events turn inside it.
TEST_P(BoxCheck, ABoxShownOutsideWritesWaitsForTheTransactionsEnd)
{
    QList<bool> shown;
    {
        Db::Transaction tx(Db::main());
        Module1::showOutsideWrites([&] { shown << Db::writeOpen(); });
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(shown.isEmpty());
        ASSERT_TRUE(tx.commit());
    }
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, kWindowWaitMs);
    EXPECT_FALSE(shown[0]);
    // With none open: from the next turn of the events.
    Module1::showOutsideWrites([&] { shown << Db::writeOpen(); });
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, kWindowWaitMs);
}

QUILLET_ENGINES(BoxCheck);

}  // namespace
