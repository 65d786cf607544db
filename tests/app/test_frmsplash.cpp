// The splash window: what its activation sets up, the growing strip and the
// hand-over to the main windows.

#include <QCoreApplication>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include "AppTestSupport.h"
#include "kit/Forms.h"
#include "app/frmMdi.h"
#include "app/frmSplash.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"

using AppTest::StartupTest;

// Timer2 runs from the moment the splash is loaded; Timer1 starts only once the shown splash
// activates. A stored dFormat of MM/dd/yyyy becomes the cheque date format, while gDateFmt is set
// to dd-MM-yyyy.
TEST_F(StartupTest, SplashActivationPreparesTheMainWindows)
{
    modReg::saveSetting("Quillet", "Settings", "dFormat", "MM/dd/yyyy");
    gDateFmt.clear();
    frmSplash* s = Forms::get<frmSplash>();
    EXPECT_TRUE(s->Timer2->isActive()) << "the strip grows from the load";
    EXPECT_FALSE(s->Timer1->isActive());
    s->show();
    QCoreApplication::processEvents();

    EXPECT_EQ(gDateFmt, "dd-MM-yyyy");
    EXPECT_EQ(gChqDateFmt, "MM/dd/yyyy");
    ASSERT_NE(Forms::existing<frmMdi>(), nullptr) << "the icon bar is loaded";
    EXPECT_FALSE(Forms::existing<frmMdi>()->isVisible()) << "but not shown yet";
    EXPECT_TRUE(s->Timer1->isActive());
    EXPECT_EQ(s->Timer1->interval(), 2000);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());

    // The report data source reads the main database and writes nothing.
    QSqlDatabase report = QSqlDatabase::database(Db::kReport);
    ASSERT_TRUE(report.isOpen());
    QSqlQuery q(report);
    ASSERT_TRUE(q.exec("select displayname from tblCompMain"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "Default Company");
    EXPECT_FALSE(QSqlQuery(report).exec("delete from tblCompMain"));
    EXPECT_EQ(Db::scalar(Db::main(), "select count(*) from tblCompMain").toInt(), 1);

    const int w = s->label6Width();
    // Each Timer2 tick widens label6 by 40.
    s->Timer2_Timer();
    EXPECT_EQ(s->label6Width(), w + 40);

    QPointer<frmSplash> alive(s);
    // Timer1's tick shows the icon bar, stops Timer2 and schedules the splash's deletion; sending
    // the posted DeferredDelete events carries it out, so the QPointer turns null.
    s->Timer1_Timer();
    EXPECT_TRUE(Forms::existing<frmMdi>()->isVisible());
    EXPECT_FALSE(s->Timer2->isActive());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}
