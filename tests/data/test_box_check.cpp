// The test harness's own check (TestSupport): a box that waits for the user
// while a write's transaction is open, on any connection, fails the test,
// whether the dialog seam answers it or it is shown for real; a box once the
// transaction has ended does not, nor does a work's progress box inside one.
// And the program's way to show a box that must wait for such a transaction.

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <QCoreApplication>
#include <QDialog>
#include <QProgressDialog>
#include <QSqlDatabase>
#include <QTest>
#include <QTimer>

#include "TestSupport.h"
#include "app/Module1.h"
#include "data/Db.h"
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
    EXPECT_NONFATAL_FAILURE(
        {
            Db::Transaction tx(Db::main());
            MsgBox(QStringLiteral("Asked inside"));
        },
        "opened while a write's transaction is open");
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
                MsgBox(QStringLiteral("Asked inside another's"));
            }
            Db::close(QStringLiteral("box check other"));
        },
        "Asked inside another's");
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
