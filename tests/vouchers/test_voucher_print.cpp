// Printing a payment or receipt voucher: the template or the built-in page,
// the figures and words, and a saved voucher printed to a PDF file.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "../print/PdfWords.h"
#include "VoucherWindowFixture.h"
#include "ui/PrinterChoice.h"
#include "vouchers/ReportViewer.h"
#include "vouchers/VoucherPrint.h"
#include "vouchers/modReport.h"
#include "words/modArab.h"

// The shown cases pick the template for the settings "1" and "2" only, and the built-in page for
// an empty setting, "0" and "abc".
TEST(VoucherPrintRules, CustomSettingFiguresAndWords)
{
    for (const auto& [custom, tmpl] : std::initializer_list<std::pair<const char*, bool>>{
             {"", false}, {"0", false}, {"abc", false}, {"1", true}, {"2", true}})
        EXPECT_EQ(VoucherPrint::useTemplate(QString::fromLatin1(custom)), tmpl) << custom;

    struct Case {
        const char* amount;
        const char* divisor;
        const char* language;
        const char* figures;
        const char* words;
    };
    // The divisor sets the decimals: 100 gives two and 1000 gives three. So "1,234.500" over 100
    // reads "1,234.50" and "- 50/100", while "1234.5" over 1000 reads "1,234.500" and "-
    // 500/1000". A whole amount such as 1000 drops the fraction. The words start with a space and
    // end with " ***". An unknown or empty language gives only "***" and still counts as in range.
    const Case cases[] = {
        {"999.99", "100", "English", "999.99", " Nine Hundred Ninety Nine - 99/100 ***"},
        {"1000", "100", "English", "1,000.00", " One Thousand ***"},
        {"1,234.500", "100", "English", "1,234.50", " One Thousand Two Hundred Thirty Four - 50/100 ***"},
        {"1234.5", "1000", "English", "1,234.500", " One Thousand Two Hundred Thirty Four - 500/1000 ***"},
        {"999.995", "1000", "English", "999.995", " Nine Hundred Ninety Nine - 995/1000 ***"},
        {"500", "100", "English", "500.00", " Five Hundred ***"},
        {"0.75", "100", "English", "0.75", " Zero - 75/100 ***"},
        {"12", "100", "Klingon", "12.00", "***"},
        {"12", "100", "", "12.00", "***"},
    };
    for (const Case& c : cases) {
        // The same decimals go to amountOf and to figures, so the amount is parsed and formatted
        // alike.
        const int d = VoucherPrint::decimals(QString::fromLatin1(c.divisor));
        const auto a = VoucherPrint::amountOf(QString::fromLatin1(c.amount), d);
        ASSERT_TRUE(a) << c.amount;
        EXPECT_EQ(VoucherPrint::figures(*a, d), QString::fromLatin1(c.figures)) << c.amount;
        // The words are built from the raw amount text and the divisor text, not from the parsed
        // amount.
        const VoucherPrint::Words w = VoucherPrint::words(QString::fromLatin1(c.language),
                                                          QString::fromLatin1(c.amount), QString::fromLatin1(c.divisor));
        EXPECT_TRUE(w.inRange);
        EXPECT_EQ(w.text, QString::fromLatin1(c.words)) << c.amount;
    }
    // Arabic words stand alone; an amount out of a routine's range gives none.
    const VoucherPrint::Words arabic = VoucherPrint::words(QStringLiteral("Arabic"), QStringLiteral("1,234.50"), "100");
    // The Arabic words are modArab's text exactly as it returns it, with no stars added.
    EXPECT_EQ(arabic.text, modArab::getArabicWords(QStringLiteral("1,234.50"), QStringLiteral("100")).text);
    EXPECT_FALSE(arabic.text.contains(QLatin1String("***")));
    // One billion is past the Spanish routine's range: inRange is false and the text is empty, not
    // just "***".
    const VoucherPrint::Words spanish =
        VoucherPrint::words(QStringLiteral("Spanish"), QStringLiteral("1000000000"), "100");
    EXPECT_FALSE(spanish.inRange);
    EXPECT_TRUE(spanish.text.isEmpty());
    // The name is "rpt", then "RV" for a receipt, then the company number, then ".rpx".
    EXPECT_EQ(VoucherPrint::templateName(VoucherRecords::Kind::Receipt, 12), "rptRV12.rpx");
}

// The fixture adds a place for PDF output and a writer for the program's settings.
class VoucherPrinting : public VoucherWindows {
protected:
    // Each setting is written under "Quillet" and "Settings", where the print code reads "Custom"
    // and "Printer1".
    static void setSetting(const char* key, const QString& value)
    {
        modReg::saveSetting(QStringLiteral("Quillet"), QStringLiteral("Settings"), QString::fromLatin1(key), value);
    }
    // QTemporaryDir deletes its folder when the fixture is destroyed, so each test's PDFs go with
    // it.
    QTemporaryDir out;
};

TEST_P(VoucherPrinting, TheCustomSettingChoosesTheCompanysTemplateOrTheBuiltInPage)
{
    // Rpt as a folder of the test's own, the samples under company 7.
    const QString rpt = QDir(home->home()).filePath(QStringLiteral("Rpt"));
    // The shipped folder is found through the link before the link is removed, and a real folder
    // is made in its place for company 7's copies.
    const QDir shipped(QFileInfo(rpt).symLinkTarget());
    QFile::remove(rpt);
    QDir().mkpath(rpt);
    // The company-1 samples are copied under company-7 names, which is the name templateName gives
    // for company 7.
    for (const char* kind : {"PV", "RV"})
        ASSERT_TRUE(QFile::copy(shipped.filePath(QStringLiteral("rpt%1%2.rpx").arg(QString::fromLatin1(kind), "1")),
                                QDir(rpt).filePath(QStringLiteral("rpt%1%2.rpx").arg(QString::fromLatin1(kind), "7"))));
    ASSERT_TRUE(QFile::copy(shipped.filePath(QStringLiteral("logo.png")), QDir(rpt).filePath(QStringLiteral("logo.png"))));
    modReport::createDsn(4, Db::kReport, QString(), QStringLiteral("admin"), QString());
    // With company 7 current, the template looked up is rptPV7.rpx or rptRV7.rpx.
    gCompKey = 7;
    const int acc = addAccount(7, QStringLiteral("100"));
    const int pay = addCheque(7, acc, 100), receive = addCheque(7, acc, 0, 50);

    struct Case {
        const char* custom;  // nullptr: not set
        bool tmpl;
    };
    // "Custom" is never reset between cases, so the unset case must run first. The later cases
    // then overwrite it in turn.
    for (const Case c : {Case{nullptr, false}, Case{"0", false}, Case{"x", false}, Case{"1", true}}) {
        if (c.custom)
            setSetting("Custom", QString::fromLatin1(c.custom));
        for (VoucherWindow* w : {static_cast<VoucherWindow*>(open<frmPV>(pay)),
                                 static_cast<VoucherWindow*>(open<frmRV>(receive))}) {
            ASSERT_TRUE(w);
            // The messages are cleared so a failure reports only what this print said.
            DialogSeam::clear();
            w->Command1_Click();
            const bool payment = w->kind() == VoucherRecords::Kind::Payment;
            frmReport* viewer = Forms::existing<frmReport>();
            EXPECT_EQ(bool(viewer), c.tmpl) << (c.custom ? c.custom : "none") << DialogSeam::messages().join('|').toStdString();
            if (viewer) {
                EXPECT_EQ(QFileInfo(viewer->ARV->report()->path()).fileName(),
                          payment ? "rptPV7.rpx" : "rptRV7.rpx");
            } else {
                // Without a template, a payment shows frmRP and a receipt shows frmRP2.
                EXPECT_TRUE(payment ? static_cast<QWidget*>(Forms::existing<frmRP>())
                                    : static_cast<QWidget*>(Forms::existing<frmRP2>()));
            }
            // Every page form is unloaded so the next pass's Forms::existing finds only what that
            // pass opened.
            Forms::unload<frmReport>();
            Forms::unload<frmRP>();
            Forms::unload<frmRP2>();
        }
    }
}

// A cash payment hides the cheque number, date, bank and their labels, and names the payment type
// "Cash".
TEST_P(VoucherPrinting, ACashVoucherAndTheReceiptPageShowWhatTheyShould)
{
    frmPV* w = open<frmPV>(addCheque(1, two, 1000));
    w->CheckCash->setChecked(true);
    w->Command1_Click();
    frmRP* page = Forms::existing<frmRP>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->item(QStringLiteral("Label2(4)"))->text(), "Payment Type : Cash");
    for (const char* n : {"Label2(5)", "Label2(6)", "Label4", "Shape1", "cno", "cdate", "cbank"})
        EXPECT_TRUE(page->item(QString::fromLatin1(n))->isHidden()) << n;
    EXPECT_EQ(page->item(QStringLiteral("txtWords"))->text(), " One Thousand ***");
    EXPECT_EQ(page->item(QStringLiteral("lblAmt"))->text().trimmed(), "1,000.00");

    frmRV* r = open<frmRV>(addCheque(1, three, 0, 1234.5));
    // The receipt's amount box shows the three decimals without a thousands comma, while the page
    // below shows "1,234.500".
    EXPECT_EQ(r->txtAmount->text(), "1234.500");
    r->Command1_Click();
    frmRP2* receipt = Forms::existing<frmRP2>();
    ASSERT_TRUE(receipt);
    EXPECT_FALSE(receipt->item(QStringLiteral("lblTotal")));
    EXPECT_EQ(receipt->item(QStringLiteral("lblAmt"))->text(), "1,234.500");
    EXPECT_TRUE(receipt->item(QStringLiteral("txtWords"))->text().endsWith("- 500/1000 ***"));

    // Words the routine cannot write are left out, and the user is told.
    gAmtLang = QStringLiteral("Spanish");
    r->txtAmount->setText(QStringLiteral("2000000000"));
    DialogSeam::clear();
    r->Command1_Click();
    EXPECT_EQ(Forms::existing<frmRP2>()->item(QStringLiteral("txtWords"))->text(), "");
    EXPECT_EQ(DialogSeam::messages().size(), 1);
}

TEST_P(VoucherPrinting, ASavedPaymentVoucherPrintsFromItsPageToAPdfFile)
{
    // The output goes to this file name, and the file read back is the same name with "-1" before
    // ".pdf".
    setSetting("Printer1", out.filePath(QStringLiteral("voucher.pdf")));
    // The current printer is cleared at the start and at the end so no choice carries between
    // tests.
    PrintEngine::setCurrentPrinter(QString());
    frmPV* w = open<frmPV>(addCheque(1, two, 350.25, 0, QStringLiteral("GAMMA SUPPLIES")));
    w->txtNo->setText(QStringLiteral("00012"));
    // Column 1 holds the bill number and column 4 the amount. Command6 adds the second line.
    select(w, 1, 1);
    type(w, "INV77");
    select(w, 1, 4);
    type(w, "300");
    QTest::mouseClick(w->Command6, Qt::LeftButton);
    select(w, 2, 1);
    type(w, "INV78");
    select(w, 2, 4);
    type(w, "50.25");
    // Moving to another cell commits the last edit before the save reads the grid.
    select(w, 1, 1);
    ASSERT_TRUE(w->cmd_Click()) << DialogSeam::messages().join('|').toStdString();
    frmRP* page = Forms::existing<frmRP>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->Command1_Click()) << DialogSeam::messages().join('|').toStdString();
    const PdfWords::Page p = PdfWords::firstPage(out.filePath(QStringLiteral("voucher-1.pdf")));
    const QStringList words = p.texts();
    // 300.00 plus 50.25 gives the 350.25 total, worded as "Three Hundred Fifty" and "25/100".
    for (const char* expected : {"00012", "GAMMA", "SUPPLIES", "Three", "Hundred", "Fifty", "25/100", "INV77", "INV78",
                                 "300.00", "50.25", "350.25"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(expected))) << expected << " in " << words.join(' ').toStdString();
    PrintEngine::setCurrentPrinter(QString());
}

// A receipt on a three-decimal account: its Total box under a line of
// 5000.125, and its page's figures and words read back from the PDF.
TEST_P(VoucherPrinting, AThreeDecimalReceiptKeepsItsDecimalsInItsTotalAndOnItsPage)
{
    setSetting("Printer1", out.filePath(QStringLiteral("receipt.pdf")));
    PrintEngine::setCurrentPrinter(QString());
    frmRV* w = open<frmRV>(addCheque(1, three, 0, 5000.125));
    select(w, 1, 4);
    type(w, "5000.125");
    select(w, 1, 1);
    // The receipt's total box keeps all three decimals without a comma, so 5000.125 is not rounded
    // to 5000.13.
    EXPECT_EQ(w->Label3->text(), "5000.125");
    w->Command1_Click();
    frmRP2* page = Forms::existing<frmRP2>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->Command1_Click()) << DialogSeam::messages().join('|').toStdString();
    const QString words = PdfWords::firstPage(out.filePath(QStringLiteral("receipt-1.pdf"))).texts().join(' ');
    for (const char* expected : {"5,000.125", "Five Thousand - 125/1000", "5000.125"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(expected))) << expected << " in " << words.toStdString();
    // "/100 " would mean a two-decimal fraction was printed; none of the rounded forms may appear.
    for (const char* rounded : {"5000.13", "5,000.13 ", "/100 "})
        EXPECT_FALSE(words.contains(QString::fromLatin1(rounded))) << rounded << " in " << words.toStdString();
    PrintEngine::setCurrentPrinter(QString());
}

// Through the company's shipped template, a three-decimal voucher saved and
// printed from its window reads 12.345 on paper, on its bill line and as its
// amount, payment and receipt alike.
TEST_P(VoucherPrinting, AThreeDecimalVoucherPrintsItsFiguresWholeThroughTheTemplate)
{
    modReport::createDsn(4, Db::kReport, QString(), QStringLiteral("admin"), QString());
    // Setting "Custom" to "1" sends both kinds through the shipped template, so Save opens the
    // report viewer.
    setSetting("Custom", QStringLiteral("1"));
    PrintEngine::setCurrentPrinter(QString());
    for (const Kind kind : {Kind::Payment, Kind::Receipt}) {
        const bool pay = kind == Kind::Payment;
        SCOPED_TRACE(pay ? "payment" : "receipt");
        const QString pdf = out.filePath(pay ? QStringLiteral("pv.pdf") : QStringLiteral("rv.pdf"));
        setSetting("Printer1", pdf);
        VoucherWindow* w = pay ? static_cast<VoucherWindow*>(open<frmPV>(addCheque(1, three, 12.345)))
                               : static_cast<VoucherWindow*>(open<frmRV>(addCheque(1, three, 0, 12.345)));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->txtAmount->text(), "12.345");
        w->txtNo->setText(QStringLiteral("00031"));
        select(w, 1, 1);
        type(w, "INV9");
        select(w, 1, 4);
        type(w, "12.345");
        select(w, 1, 1);
        DialogSeam::clear();
        QTest::mouseClick(w->cmd, Qt::LeftButton);  // stores, prints through the template
        frmReport* viewer = Forms::existing<frmReport>();
        ASSERT_TRUE(viewer) << DialogSeam::messages().join('|').toStdString();
        QTest::mouseClick(viewer->ARV->cmdPrint, Qt::LeftButton);
        const QString file = QString(pdf).replace(QStringLiteral(".pdf"), QStringLiteral("-1.pdf"));
        const PdfWords::Page p = PdfWords::firstPage(file);
        const QStringList words = p.texts();
        ASSERT_TRUE(words.contains(QStringLiteral("INV9"))) << words.join(' ').toStdString();
        // 12.345 appears exactly twice, once on the bill line and once as the amount, and never
        // rounded to 12.35.
        EXPECT_EQ(words.count(QStringLiteral("12.345")), 2) << words.join(' ').toStdString();
        EXPECT_FALSE(words.contains(QStringLiteral("12.35"))) << words.join(' ').toStdString();
        const PdfWords::Word* amount = p.find(QStringLiteral("12.345"));
        const PdfWords::Word* bill = p.find(QStringLiteral("INV9"));
        ASSERT_TRUE(amount && bill);
        // The amount sits within one unit of INV9's top, so it prints on the bill's own row.
        EXPECT_NEAR(amount->yMin, bill->yMin, 1.0);
        Forms::unload<frmReport>();
    }
    PrintEngine::setCurrentPrinter(QString());
}

QUILLET_ENGINES(VoucherPrinting);
