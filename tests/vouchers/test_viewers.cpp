// The report viewer windows: pages, printing and saving through the seams,
// a later report in the same window, and no window for a refused template.

#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "DisplayInput.h"
#include "VoucherFixture.h"
#include "kit/Forms.h"
#include "ui/Dialogs.h"
#include "ui/PrinterChoice.h"
#include "runtime/modReg.h"
#include "vouchers/ReportViewer.h"
#include "vouchers/ReportWindows.h"
#include "vouchers/VoucherPage.h"
#include "ui/WindowPlace.h"

namespace {

class ViewerTest : public VoucherFixture {
protected:
    void TearDown() override
    {
        Forms::unload<frmRPV>();
        Forms::unload<frmReport>();
        PrintEngine::setPrinterDialog({});
        PrintEngine::setCurrentPrinter(QString());
        VoucherFixture::TearDown();
    }
    bool open(const QString& file, const QVariantList& values)
    {
        return modReport::openReport(file, QString(), values);
    }
    QString pdf(const char* name) const { return out.filePath(QString::fromLatin1(name)); }
};

TEST_P(ViewerTest, TheVoucherViewerPagesPrintsAndSavesAsPdf)
{
    addVoucher(6, QStringLiteral("00013"), QStringLiteral("GAMMA"), 40);
    ASSERT_TRUE(open(reports(QStringLiteral("rptChPv1.rpt")), {6, QStringLiteral("E"), 1234, 0}));
    frmRPV* w = frmRPV::showReport(modReport::gCrReport);
    ASSERT_TRUE(w);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Print Voucher"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isMaximized());
    EXPECT_EQ(w->CViewer->geometry(), w->rect()) << "the viewer fills the inner area";
    ReportViewer* v = w->CViewer;
    EXPECT_EQ(v->Preview->pageCount(), 2);
    EXPECT_EQ(v->txtPage->text(), QStringLiteral("Page 1 of 2"));
    QTest::mouseClick(v->cmdNext, Qt::LeftButton);
    EXPECT_EQ(v->currentPage(), 2);
    EXPECT_EQ(v->txtPage->text(), QStringLiteral("Page 2 of 2"));
    EXPECT_FALSE(v->cmdNext->isEnabled());
    QTest::mouseClick(v->cmdFirst, Qt::LeftButton);
    EXPECT_EQ(v->currentPage(), 1);

    // Print: on the voucher printer of the settings, as the built-in pages
    // print, with no dialog; a printer that cannot print is named.
    int asked = 0;
    PrintEngine::setPrinterDialog([&](QPrinter&) { return ++asked, true; });
    modReg::saveSetting("Quillet", "Settings", "Printer1", "/nonexistent-folder/voucher.pdf");
    DialogSeam::clear();
    EXPECT_FALSE(v->cmdPrint_Click());
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().first().contains(QStringLiteral("/nonexistent-folder")));
    modReg::saveSetting("Quillet", "Settings", "Printer1", pdf("voucher.pdf"));
    QTest::mouseClick(v->cmdPrint, Qt::LeftButton);
    EXPECT_EQ(asked, 0);
    const QList<PdfWords::Page> printedPages = PdfWords::read(pdf("voucher-1.pdf"));
    ASSERT_EQ(printedPages.size(), 2);
    EXPECT_TRUE(printedPages[0].find(QStringLiteral("GAMMA")));
    EXPECT_EQ(PrintEngine::currentPrinter(), pdf("voucher.pdf"));

    // Save as PDF: the file chosen in the file dialog, ".pdf" added.
    DialogSeam::clear();
    DialogSeam::queueText(pdf("saved"));
    QTest::mouseClick(v->cmdPdf, Qt::LeftButton);
    EXPECT_EQ(PdfWords::read(pdf("saved.pdf")).size(), 2);
    ASSERT_EQ(DialogSeam::taken().size(), 1);
    EXPECT_EQ(DialogSeam::taken().first().kind, QStringLiteral("save"));

    // A file that cannot be written is reported; the window stays.
    DialogSeam::clear();
    DialogSeam::queueText(QStringLiteral("/nonexistent-folder/x.pdf"));
    EXPECT_FALSE(v->cmdPdf_Click());
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().first().contains(QStringLiteral("/nonexistent-folder/x.pdf")));
    EXPECT_EQ(Forms::existing<frmRPV>(), w);
}

TEST_P(ViewerTest, ALaterReportReusesTheOpenWindow)
{
    addVoucher(7, QStringLiteral("00014"), QStringLiteral("BETA CO"), 1);
    ASSERT_TRUE(open(rpt(QStringLiteral("rptPV1.rpx")), {kCheque}));
    frmReport* first = frmReport::showReport(modReport::gCrReport);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Cheque Report"));
    ASSERT_TRUE(open(rpt(QStringLiteral("rptPV1.rpx")), {7}));
    EXPECT_EQ(frmReport::showReport(modReport::gCrReport), first);
    DialogSeam::queueText(pdf("second.pdf"));
    ASSERT_TRUE(first->ARV->cmdPdf_Click());
    const QStringList words = PdfWords::firstPage(pdf("second.pdf")).texts();
    EXPECT_TRUE(words.contains(QStringLiteral("BETA")));
    EXPECT_FALSE(words.contains(QStringLiteral("ALPHA")));
}

// Every viewer opens whole, frame included, on the available area of a tall
// and of a small screen, with its page's width readable; Esc or "Close" closes
// it. The built-in voucher pages open on the area too. The desktop frames a
// window after it is shown, so the frame is waited for. Offscreen no frame
// comes, and a viewer is placed with the frame the program's windows had
// before; on the display server the window manager's own frame counts, and
// the first viewer is placed before any frame has been seen.
TEST_P(ViewerTest, RealDisplayViewersOpenWholeOnTheScreenWithTheirPageReadableAndCloseByEscOrClose)
{
    QUILLET_DISPLAY_OR_SKIP();
    addVoucher(6, QStringLiteral("00013"), QStringLiteral("GAMMA"), 40);
    const struct {
        QRect whole, area;
    } screens[] = {
        {QRect(0, 0, 1280, 1000), QRect(0, 0, 1280, 1000)},  // a page taller than the screen
        {QRect(0, 0, 800, 600), QRect(0, 0, 800, 570)},      // a panel along the bottom
    };
    const auto check = [&](const QRect& area, QWidget* w, ReportViewer* v, bool byEsc) {
        ASSERT_TRUE(w);
        const std::string name = w->objectName().toStdString();
        QPointer<QWidget> alive(w);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        // Without a window manager no frame comes: the window is its frame.
        const bool framed =
            !DisplayInput::real() || QTest::qWaitFor([&] { return !w->windowHandle()->frameMargins().isNull(); }, 30000);
        if (DisplayInput::real())
            ASSERT_TRUE(framed) << name << ": the window manager gave no frame";
        const QRect frame = w->geometry().marginsAdded(w->windowHandle()->frameMargins());
        EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(w->frameGeometry()); }, 30000))
            << name << " " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_FALSE(w->isMaximized());
        // The page's width fits, at nearly its natural size where there is room.
        EXPECT_EQ(v->Preview->zoomMode(), QPrintPreviewWidget::FitToWidth);
        if (area.width() >= 1000)
            EXPECT_GE(v->Preview->zoomFactor(), 0.8) << name;
        EXPECT_TRUE(v->cmdClose->isVisible());
        if (byEsc)
            QTest::keyClick(v->Preview, Qt::Key_Escape);
        else
            QTest::mouseClick(v->cmdClose, Qt::LeftButton);
        EXPECT_TRUE(!alive || !alive->isVisible()) << name;
    };
    WindowPlace::setUsualFrame({});
    for (const auto& s : screens) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(s.area.width()).arg(s.area.height()).toStdString());
        WindowPlace::setScreenForTests(s.whole, s.area);
        // A desktop whose title bars are higher than the area is tall apart;
        // the display server's window manager has frames of its own.
        if (!DisplayInput::real())
            WindowPlace::setUsualFrame(QMargins(4, 30, 4, 4));
        ASSERT_TRUE(open(reports(QStringLiteral("rptChPv1.rpt")), {6, QStringLiteral("E"), 1234, 0}));
        frmRPV* voucher = frmRPV::showReport(modReport::gCrReport);
        check(s.area, voucher, voucher->CViewer, true);
        ASSERT_TRUE(open(rpt(QStringLiteral("rptPV1.rpx")), {kCheque}));
        frmReport* report = frmReport::showReport(modReport::gCrReport);
        check(s.area, report, report->ARV, false);

        // The built-in pages are the paper's size: whole where they fit,
        // else shown smaller, whole all the same, "Print" on the screen.
        for (VoucherPage* page : std::initializer_list<VoucherPage*>{frmRP::openFilled({}), frmRP2::openFilled({})}) {
            SCOPED_TRACE(page->objectName().toStdString());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(page, kWindowWaitMs));
            EXPECT_TRUE(QTest::qWaitFor([&] { return s.area.contains(page->frameGeometry()); }, 30000))
                << page->frameGeometry().height();
            const QRect print(page->Command1->mapToGlobal(QPoint(0, 0)), page->Command1->size());
            EXPECT_TRUE(s.area.contains(print));
            EXPECT_TRUE(page->Command1->isVisible());
            EXPECT_EQ(page->scale() < 1.0, s.area.height() < 700);
        }
        Forms::unload<frmRP>();
        Forms::unload<frmRP2>();
    }
    WindowPlace::setScreenForTests({}, {});
}

TEST_P(ViewerTest, ARefusedTemplateOpensNoViewer)
{
    DialogSeam::clear();
    EXPECT_FALSE(open(rpt(QStringLiteral("rptPV12.rpx")), {kCheque}));
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().first().contains(QStringLiteral("rptPV12.rpx")));
    EXPECT_FALSE(frmReport::showReport(modReport::gCrReport));
    EXPECT_FALSE(frmRPV::showReport(modReport::gCrReport));
    EXPECT_FALSE(Forms::existing<frmReport>());
    EXPECT_FALSE(Forms::existing<frmRPV>());
}

QUILLET_ENGINES(ViewerTest);

}  // namespace
