// The batch windows as a reader sees them: every caption whole, no control
// covering another; opened by "Import From Excel" the import frame leaves
// every button whole and clickable.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>

#include "BatchFixture.h"
#include "WindowGeometry.h"
#include "batch/frmManual.h"

using namespace BatchFixture;

namespace {

class BatchLooks : public BatchTest {
protected:
    void TearDown() override
    {
        Forms::unload<frmManual>();
        BatchTest::TearDown();
    }
    static std::string faults(QWidget* w)
    {
        QCoreApplication::processEvents();
        return (WindowGeometry::cutCaptions(w) + WindowGeometry::overlaps(w)).join('\n').toStdString();
    }
};

TEST_P(BatchLooks, EveryControlShowsWholeWithOrWithoutTheImportFrame)
{
    frmBPrint& w = batch();  // from the cheque window's "Import From Excel"
    ASSERT_TRUE(w.Frame2->isVisible());
    EXPECT_EQ(faults(&w), "");
    w.showImport(false);
    EXPECT_EQ(faults(&w), "");

    frmManual::openWindow();
    frmManual* m = Forms::existing<frmManual>();
    ASSERT_TRUE(m);
    EXPECT_EQ(faults(m), "");
}

// A click in the middle of each button reaches the button, through the
// window as Qt routes the user's clicks.
TEST_P(BatchLooks, TheButtonsBesideTheImportFrameTakeTheirClicks)
{
    frmBPrint& w = batch();
    ASSERT_TRUE(w.Frame2->isVisible());
    generate(w, "100", "2");
    for (QPushButton* b : {w.Command6, w.Command10, w.Command1}) {
        SCOPED_TRACE(b->objectName().toStdString());
        ASSERT_TRUE(b->isVisible());
        const QPoint at = b->mapTo(&w, b->rect().center());
        EXPECT_EQ(w.childAt(at), b);
        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::No);
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_FALSE(DialogSeam::messages().isEmpty()) << "the click reached the button";
        w.run->stop();
    }
    EXPECT_EQ(w.model->rowCount(), 2);  // every question answered No
}

QUILLET_ENGINES(BatchLooks);

}  // namespace
