// The built-in voucher layouts: filled, shown and printed on the voucher
// printer, with the language file's captions and fonts.

#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QPainter>
#include <QTest>

#include "../print/PdfWords.h"
#include "TestSupport.h"
#include "kit/Forms.h"
#include "data/Globals.h"
#include "ui/Dialogs.h"
#include "ui/PrinterChoice.h"
#include "ui/WindowPlace.h"
#include "runtime/modReg.h"
#include "vouchers/VoucherPage.h"

namespace {

// Every value here is fixed so the tests can find its words ("ALPHA", "RENT", "000123", "B1" to
// "B3") in the printed PDF and check where they stand.
VoucherFill sampleFill()
{
    VoucherFill f;
    f.company = QStringLiteral("ACME LTD");
    f.address = QStringLiteral("PO BOX 1");
    f.voucherNo = QStringLiteral("00012");
    f.voucherDate = QStringLiteral("16-03-2024");
    f.payee = QStringLiteral("ALPHA TRADING");
    f.being = QStringLiteral("RENT");
    f.chequeNo = QStringLiteral("000123");
    f.chequeDate = QStringLiteral("15-03-2024");
    f.bank = QStringLiteral("HSB-001");
    f.words = QStringLiteral("One Thousand ***");
    f.figures = QStringLiteral("1,234.50");
    f.total = QStringLiteral("1,234.50");
    f.billHeader = {QStringLiteral("SN"), QStringLiteral("Bill No"), QStringLiteral("Date"),
                    QStringLiteral("Description"), QStringLiteral("Amount")};
    // Column widths in twips; the first width, 500, enters the expected x of the bill numbers
    // further down (720 + 15 + 500 + 45 = 1280 twips, 64 pt).
    f.billWidths = {500, 1800, 1200, 3500, 2000};
    // Three rows, so bills B1 to B3 with amounts 100.00, 200.00 and 300.00.
    for (int i = 1; i <= 3; ++i)
        f.billRows << QStringList{QString::number(i), QStringLiteral("B%1").arg(i), QStringLiteral("01-03-2024"),
                                  QStringLiteral("ITEM%1").arg(i), QStringLiteral("%1.00").arg(100 * i)};
    return f;
}

// Each test gets a temporary home with its own language folder and a temporary folder that
// Printer1 points into; after a print the tests read numbered files such as voucher-1.pdf from
// that folder.
class VoucherPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A language folder of the test's own: the shipped English file, or
        // a variant of it.
        const QString link = QDir(home.home()).filePath(QStringLiteral("LNG"));
        // The home's LNG entry is a symbolic link, and its target must be read before the link is
        // removed on the next line, or the shipped file could no longer be found.
        shippedLng = QDir(QFileInfo(link).symLinkTarget()).filePath(QStringLiteral("English_lng.ini"));
        QFile::remove(link);
        // Replacing the link with a real folder keeps the writes in useEnglish away from the
        // shipped language file.
        QDir().mkpath(link);
        useEnglish();
        gLangName = QStringLiteral("English");
        gAmtLang = QStringLiteral("English");
        // The current printer is cleared so a choice made by an earlier test does not carry over
        // into this one.
        PrintEngine::setCurrentPrinter(QString());
        setPrinter1(printer());
    }
    void TearDown() override
    {
        // The screen override and the language globals are reset and both pages unloaded, so each
        // test starts from the same state.
        WindowPlace::setScreenForTests({}, {});
        Forms::unload<frmRP>();
        Forms::unload<frmRP2>();
        gLangs.clear();
        gLangIndex = 0;
        gLangName = QStringLiteral("English");
        gAmtLang = QStringLiteral("English");
        PrintEngine::setCurrentPrinter(QString());
    }

    // Copies the shipped English file into the test's folder. When change is given,
    // QByteArray::replace swaps every occurrence of it for to; if it is absent, the copy is
    // unchanged.
    void useEnglish(const QByteArray& change = {}, const QByteArray& to = {})
    {
        QFile in(shippedLng);
        // ASSERT_TRUE in a void helper only returns from the helper; the test itself carries on.
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray text = in.readAll();
        if (!change.isEmpty())
            text.replace(change, to);
        QFile out(QDir(home.home()).filePath(QStringLiteral("LNG/English_lng.ini")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
        // Only the one English entry is registered, at index 0, so the pages can only read the
        // copy written above.
        gLangs = {{QStringLiteral("English"), QStringLiteral("English_lng.ini")}};
        gLangIndex = 0;
    }
    QString printer(const QString& name = QStringLiteral("voucher.pdf")) const { return dir.filePath(name); }
    static void setPrinter1(const QString& name)
    {
        modReg::saveSetting(QStringLiteral("Quillet"), QStringLiteral("Settings"), QStringLiteral("Printer1"), name);
    }
    // Events are processed after opening so that work the window queues on showing has run before
    // the test looks at it.
    template <class T>
    T* open(const VoucherFill& f = sampleFill())
    {
        T* w = T::openFilled(f);
        QCoreApplication::processEvents();
        return w;
    }
    // Prints by calling the button's handler and expects the page to close afterwards. If the
    // handler fails, the reported dialog messages are joined into the failure text.
    template <class T>
    PdfWords::Page printPage(const VoucherFill& f = sampleFill(), const QString& file = QStringLiteral("voucher-1.pdf"))
    {
        T* w = open<T>(f);
        EXPECT_TRUE(w->Command1_Click()) << DialogSeam::messages().join('|').toStdString();
        QCoreApplication::processEvents();
        EXPECT_FALSE(Forms::existing<T>()) << "printing closes the page";
        return PdfWords::firstPage(dir.filePath(file));
    }

    TestSupport::TempHome home;
    QTemporaryDir dir;
    QString shippedLng;
};

// x of a word, and y of a word relative to the first row's word, in twips.
struct Place {
    const char* word;
    int x, y;
};

// x is compared absolutely, y only relative to the first listed word, so the page's top offset
// cancels out. For example, "Being" at 3120 against "Paid" at 2760 must sit 360 / 20 = 18 pt
// lower, within 0.5 pt.
void expectPlaces(const PdfWords::Page& p, const QList<Place>& places)
{
    const PdfWords::Word* first = p.find(QString::fromLatin1(places.first().word));
    // The first word anchors every y, so without it the loop cannot run; the failure message lists
    // all the words found.
    ASSERT_TRUE(first) << p.texts().join(' ').toStdString();
    for (const Place& pl : places) {
        const PdfWords::Word* w = p.find(QString::fromLatin1(pl.word));
        ASSERT_TRUE(w) << pl.word;
        EXPECT_NEAR(w->xMin, pl.x / 20.0, 0.5) << pl.word;
        EXPECT_NEAR(w->yMin - first->yMin, (pl.y - places.first().y) / 20.0, 0.5) << pl.word;
    }
}

TEST_F(VoucherPages, ThePaymentPagePrintsEachCaptionAndValueAtItsPlace)
{
    frmRP* w = open<frmRP>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("PV Print"));
    // The page's natural size in pixels; the small-screen test below relies on this size not
    // fitting.
    EXPECT_EQ(w->size(), QSize(774, 672));
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Forms::existing<frmRP>());
    const PdfWords::Page p = PdfWords::firstPage(dir.filePath(QStringLiteral("voucher-1.pdf")));
    // Captions and values of the same size on one row share their top.
    expectPlaces(p, {{"Paid", 720, 2760},
                     {"ALPHA", 2160, 2760},
                     {"Being", 720, 3120},
                     {"RENT", 2160, 3120},
                     {"Sum", 720, 3480},
                     {"16-03-2024", 2160, 2400},
                     {"000123", 2640, 4440},
                     {"15-03-2024", 2640, 4800},
                     {"HSB-001", 2640, 5160},
                     {"Prepared", 1080, 9240},
                     {"Finance", 3720, 9240},
                     {"G.M.", 7080, 9240},
                     {"Received", 9600, 9240}});
    // Bill lines in the framed box, one row of 300 twips each under the heading.
    const int first = 720 + 15 + 500 + 45;
    for (int i = 1; i <= 3; ++i) {
        const PdfWords::Word* bill = p.find(QStringLiteral("B%1").arg(i));
        const PdfWords::Word* heading = p.find(QStringLiteral("Bill"));
        ASSERT_TRUE(bill && heading);
        EXPECT_NEAR(bill->xMin, first / 20.0, 0.5);
        EXPECT_NEAR(bill->yMin - heading->yMin, i * 15.0, 0.5);
    }
    // The number after the caption, right-aligned in its box; no button.
    const PdfWords::Word* number = p.find(QStringLiteral("00012"));
    ASSERT_TRUE(number);
    // The right edge of the number is expected at (7560 + 3375) / 20 = 546.75 pt, within 1 pt.
    EXPECT_NEAR(number->xMax, (7560 + 3375) / 20.0, 1.0);
    // The Print button is on the window only; it must not appear on the paper.
    EXPECT_FALSE(p.texts().contains(QStringLiteral("Print")));
    EXPECT_TRUE(p.texts().contains(QStringLiteral("1,234.50")));
}

TEST_F(VoucherPages, TheReceiptPagePrintsAtItsOwnPlacesWithoutTheBank)
{
    frmRP2* w = open<frmRP2>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("RV Print."));
    ASSERT_TRUE(w->Command1_Click());
    const PdfWords::Page p = PdfWords::firstPage(dir.filePath(QStringLiteral("voucher-1.pdf")));
    expectPlaces(p, {{"Received", 480, 2880},
                     {"ALPHA", 2160, 2880},
                     {"RENT", 2160, 3240},
                     {"000123", 2400, 4440},
                     {"Prepared", 840, 8760},
                     {"Finance", 3480, 8760},
                     {"G.M.", 6840, 8760}});
    // The receipt page leaves out the bank, although the fill supplies one.
    EXPECT_FALSE(p.texts().contains(QStringLiteral("HSB-001")));
    EXPECT_FALSE(p.texts().contains(QStringLiteral("Print")));
    // The bill rows are still printed on the receipt.
    EXPECT_TRUE(p.find(QStringLiteral("B3")));
}

TEST_F(VoucherPages, TheScreenShowsWhatTheDrawingRoutineDraws)
{
    frmRP* w = open<frmRP>();
    w->Command1->hide();
    // The button is hidden before the grab because draw() does not paint it, and the two images
    // are compared pixel for pixel.
    const QImage screen = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage drawn(screen.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter p(&drawn);
        // draw() works in twips; at scale 1, 15 twips make one pixel (1440 / 96).
        p.scale(1.0 / 15.0, 1.0 / 15.0);
        w->draw(p);
    }
    EXPECT_TRUE(screen == drawn);
    // Something was drawn: the amount box's border at its top-left corner.
    EXPECT_NE(drawn.pixelColor(8640 / 15, 2520 / 15 + 5), QColor(Qt::white));
}

TEST_F(VoucherPages, AnEmptySignatureCaptionTakesItsLineAlong)
{
    // Emptying the Finance Manager caption should hide its signature line, Line1(2), while the
    // other three lines stay.
    useEnglish("Label2(9)=Finance Manager", "Label2(9)=");
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        VoucherPage* w = page == 0 ? static_cast<VoucherPage*>(open<frmRP>()) : open<frmRP2>();
        EXPECT_TRUE(w->item(QStringLiteral("Line1(2)"))->isHidden());
        for (const char* line : {"Line1(0)", "Line1(1)", "Line1(3)"})
            EXPECT_FALSE(w->item(QString::fromLatin1(line))->isHidden()) << line;
        ASSERT_TRUE(w->Command1_Click());
        const QStringList words =
            PdfWords::firstPage(dir.filePath(QStringLiteral("voucher-%1.pdf").arg(page + 1))).texts();
        EXPECT_FALSE(words.contains(QStringLiteral("Finance")));
        for (const char* kept : {"Prepared", "G.M.", "Received"})
            EXPECT_TRUE(words.contains(QString::fromLatin1(kept))) << kept;
    }
}

TEST_F(VoucherPages, APrinterNameDifferingInCaseIsNotTakenAndTheCurrentPrinterPrints)
{
    // The current printer is a real file path, while the Printer1 name matches it only if case is
    // ignored.
    PrintEngine::setCurrentPrinter(printer());
    setPrinter1(QStringLiteral("VOUCHER"));  // no installed printer has that exact name
    printPage<frmRP>();
    // The output is the numbered file beside the current printer's path, and the current printer
    // is left as it was.
    EXPECT_TRUE(QFile::exists(printer(QStringLiteral("voucher-1.pdf"))));
    EXPECT_EQ(PrintEngine::currentPrinter(), printer());
}

TEST_F(VoucherPages, RepeatedActivationsLeaveOneBlankAfterTheAmount)
{
    // open() has already let the window activate; the two further activations check that the
    // trailing blank is added once and not once per activation.
    frmRP* w = open<frmRP>();
    w->Form_Activate();
    w->Form_Activate();
    EXPECT_EQ(w->item(QStringLiteral("lblAmt"))->text(), QStringLiteral("1,234.50 "));
    // The caption Label5 takes the same width as the amount, including its trailing blank.
    EXPECT_EQ(w->item(QStringLiteral("Label5"))->twips.width(), w->item(QStringLiteral("lblAmt"))->twips.width());
    frmRP2* r = open<frmRP2>();
    r->Form_Activate();
    // The receipt page adds no trailing blank.
    EXPECT_EQ(r->item(QStringLiteral("lblAmt"))->text(), QStringLiteral("1,234.50"));
}

TEST_F(VoucherPages, AFailedPrintIsReportedAndThePageStaysOpenToPrintAgain)
{
    // A folder that does not exist makes the print fail, so the test can check the message and
    // then retry on the same window.
    setPrinter1(QStringLiteral("/nonexistent-folder/voucher.pdf"));
    frmRP* w = open<frmRP>();
    DialogSeam::clear();
    EXPECT_FALSE(w->Command1_Click());
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().first().contains(QStringLiteral("/nonexistent-folder")));
    ASSERT_EQ(Forms::existing<frmRP>(), w);
    EXPECT_FALSE(w->Command1->isHidden());
    setPrinter1(printer());
    EXPECT_TRUE(w->Command1_Click());
    EXPECT_TRUE(QFile::exists(printer(QStringLiteral("voucher-1.pdf"))));
}

TEST_F(VoucherPages, EachFillStartsFromAFreshPage)
{
    // A cash fill hides the cheque box and rewrites Label2(4); the second page, opened with a
    // cheque fill, must show the cheque fields again, so nothing from the first fill carries over.
    VoucherFill cash = sampleFill();
    cash.cash = true;
    frmRP* first = open<frmRP>(cash);
    EXPECT_EQ(first->item(QStringLiteral("Label2(4)"))->text(), QStringLiteral("Payment Type : Cash"));
    EXPECT_TRUE(first->item(QStringLiteral("Shape1"))->isHidden());
    VoucherFill next = sampleFill();
    next.voucherNo = QStringLiteral("00013");
    frmRP* second = open<frmRP>(next);
    EXPECT_EQ(second->item(QStringLiteral("lblVno"))->text(), QStringLiteral("Voucher No. 00013"));
    EXPECT_EQ(second->item(QStringLiteral("Label2(4)"))->text(), QStringLiteral("Cheque No."));
    EXPECT_FALSE(second->item(QStringLiteral("cno"))->isHidden());
    // A cash voucher prints its payment type where the cheque number stood.
    const PdfWords::Page p = printPage<frmRP>(cash);
    // Every word is scanned because "Payment" also appears in the title; only the one at 1200 / 20
    // = 60 pt counts.
    bool atChequeNo = false;  // the title's "Payment" stands elsewhere
    for (const PdfWords::Word& w : p.words)
        atChequeNo = atChequeNo || (w.text == QStringLiteral("Payment") && qAbs(w.xMin - 1200 / 20.0) < 0.5);
    EXPECT_TRUE(atChequeNo);
    EXPECT_TRUE(p.texts().contains(QStringLiteral("Cash")));
    EXPECT_FALSE(p.texts().contains(QStringLiteral("000123")));
    // Fails only if both "Details" and "Cheque" appear on the printed cash voucher.
    EXPECT_FALSE(p.texts().contains(QStringLiteral("Details")) && p.texts().contains(QStringLiteral("Cheque")));
}

TEST_F(VoucherPages, LabelFontsFollowTheInterfaceAndWordsLanguages)
{
    // The interface language varies while the amount-in-words language stays Arabic; each case
    // gives the label font expected on each page.
    struct Case {
        const char* lang;
        const char* payment;  // label font of frmRP
        const char* receipt;  // of frmRP2
    };
    const QList<Case> cases = {{"French", "Arabic Transparent", "MS Sans Serif"},
                               {"English", "Arabic Transparent", "Arial"}};
    VoucherFill f = sampleFill();
    f.words = QString::fromUtf8("مائة درهم");
    // Counts prints across both cases: French gives files 1 and 2, English gives 3 and 4.
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        gLangName = QString::fromLatin1(c.lang);
        gAmtLang = QStringLiteral("Arabic");
        frmRP* pv = open<frmRP>(f);
        EXPECT_EQ(pv->item(QStringLiteral("Label2(0)"))->pageFont.family(), QString::fromLatin1(c.payment));
        EXPECT_EQ(pv->item(QStringLiteral("txtWords"))->pageFont.family(), QString::fromLatin1(c.payment));
        frmRP2* rv = open<frmRP2>(f);
        EXPECT_EQ(rv->item(QStringLiteral("Label2(0)"))->pageFont.family(), QString::fromLatin1(c.receipt));
        for (VoucherPage* w : {static_cast<VoucherPage*>(pv), static_cast<VoucherPage*>(rv)}) {
            ASSERT_TRUE(w->Command1_Click());
            const QString pdf = dir.filePath(QStringLiteral("voucher-%1.pdf").arg(++file));
            const QString text = PdfWords::firstPage(pdf).texts().join(' ');
            // Arabic letters come out (as presentation forms, letter by letter).
            const bool arabic = std::any_of(text.begin(), text.end(), [](QChar ch) {
                // U+0600 to U+06FF is the Arabic block, and U+FE70 to U+FEFF is Arabic
                // Presentation Forms-B, which is what shaped text extracts as.
                return (ch.unicode() >= 0x0600 && ch.unicode() <= 0x06FF) ||
                       (ch.unicode() >= 0xFE70 && ch.unicode() <= 0xFEFF);
            });
            EXPECT_TRUE(arabic) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("ALPHA")));
        }
        // The Arabic label font has an installed stand-in with Arabic letters.
        EXPECT_TRUE(QFontInfo(QFont(QStringLiteral("Arabic Transparent"))).family().contains(QStringLiteral("Arabic")) ||
                    QFontInfo(QFont(QStringLiteral("Arabic Transparent"))).family().contains(QStringLiteral("DejaVu")));
    }
}

}  // namespace

// On a screen of 800x600 whose panel takes its foot, each page (774x672 at
// its natural size) is shown smaller, whole with its frame, its Print button
// and signatures in sight; a click on Print prints the paper at its own size.
TEST_F(VoucherPages, OnASmallScreenThePageIsShownSmallerAndWholeWithPrintInReach)
{
    // A 30-pixel panel takes the foot of an 800x600 screen, leaving 570 pixels of height.
    const QRect area(0, 0, 800, 570);
    WindowPlace::setScreenForTests(QRect(0, 0, 800, 600), area);
    const QMargins frameBefore = WindowPlace::usualFrame();
    // With a 30-pixel title bar and 4-pixel edges, the framed page at its natural size would be
    // 672 + 34 = 706 pixels tall, more than the 570 available. The earlier frame is saved so it
    // can be restored at the end.
    WindowPlace::setUsualFrame(QMargins(4, 30, 4, 4));
    // One x per page, in twips: frmRP first, frmRP2 second.
    const int signatureX[] = {7080, 6840};  // "G.M." on the paper, twips
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        VoucherPage* w = page == 0 ? static_cast<VoucherPage*>(open<frmRP>()) : open<frmRP2>();
        // The page must be scaled down, but only within these bounds.
        EXPECT_LT(w->scale(), 0.9);
        EXPECT_GT(w->scale(), 0.75);
        // The frame is added from WindowPlace::frameOf, because the window manager may not provide
        // one.
        EXPECT_TRUE(area.contains(w->geometry().marginsAdded(WindowPlace::frameOf(w))));
        EXPECT_TRUE(w->Command1->isVisible());
        EXPECT_TRUE(w->rect().contains(w->Command1->geometry()));
        for (const char* foot : {"Line1(0)", "Label2(11)", "Label2(7)"})
            EXPECT_TRUE(w->rect().contains(w->item(QString::fromLatin1(foot))->geometry())) << foot;
        // The screen shows the drawing at that scale.
        w->Command1->hide();
        const QImage screen = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        w->Command1->show();
        QImage drawn(screen.size(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter p(&drawn);
            // The drawing is scaled by the window's scale on top of the 15 twips per pixel.
            p.scale(w->scale() / 15.0, w->scale() / 15.0);
            w->draw(p);
        }
        EXPECT_TRUE(screen == drawn);

        QTest::mouseClick(w->Command1, Qt::LeftButton);
        QCoreApplication::processEvents();
        const PdfWords::Page printed =
            PdfWords::firstPage(dir.filePath(QStringLiteral("voucher-%1.pdf").arg(page + 1)));
        const PdfWords::Word* word = printed.find(QStringLiteral("G.M."));
        ASSERT_TRUE(word) << printed.texts().join(' ').toStdString();
        // Printing ignores the screen scale: "G.M." stands at 7080 / 20 = 354 pt on the payment
        // page and at 6840 / 20 = 342 pt on the receipt page.
        EXPECT_NEAR(word->xMin, signatureX[page] / 20.0, 0.5);
    }
    WindowPlace::setUsualFrame(frameBefore);
}
