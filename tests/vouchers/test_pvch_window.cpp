// The cheque-with-voucher window driven headless: numbers following the
// bank box, the bill editor's keys, the paste, Save and Find Voucher.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QKeyEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

#include <QPrinter>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>

#include "../print/PdfWords.h"
#include "DisplayInput.h"
#include "Relay.h"
#include "data/unsure/UnsureWrite.h"
#include "runtime/ErrorDetail.h"
#include "data/DbFailure.h"
#include "data/MainMod.h"
#include "data/NumberedCheque.h"
#include "data/unsure/UnsureTexts.h"
#include "VoucherDb.h"
#include "vouchers/modReport.h"
#include "kit/Forms.h"
#include "app/Openers.h"
#include "runtime/Dates.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"
#include "vouchers/BillGrid.h"
#include "vouchers/ChequeVoucher.h"
#include "vouchers/ReportViewer.h"
#include "vouchers/ReportWindows.h"
#include "vouchers/VoucherPage.h"
#include "vouchers/frmPVCh.h"

using VoucherRecords::Line;

class PVChWindow : public VoucherDb {
protected:
    void SetUp() override
    {
        VoucherDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gUserType = QStringLiteral("Admin");
        gUserKey = 1;
        gAddToReport = false;
        gPVPrint = false;
        two = addAccount(1, QStringLiteral("100"));     // HSB-1
        three = addAccount(1, QStringLiteral("1000"));  // HSB-2
        Openers::registerAll();
        DialogSeam::setActive(true);
        DialogSeam::clear();
    }
    void TearDown() override
    {
        Forms::unload<frmPVCh>();
        Forms::unload<frmRP>();
        Openers::clear();
        gBatchPrint = false;
        gPVPrint = false;
        gAddToReport = false;
        VoucherDb::TearDown();
    }
    static frmPVCh* open(const QVariantMap& values = {{QStringLiteral("lbldec"), QStringLiteral("100")}})
    {
        EXPECT_TRUE(Openers::open(QStringLiteral("frmPVCh"), values));
        frmPVCh* w = Forms::existing<frmPVCh>();
        if (w) {
            QApplication::setActiveWindow(w);
            QCoreApplication::processEvents();
        }
        return w;
    }
    static void select(frmPVCh* w, int row, int column)
    {
        w->FG->setFocus();
        w->FG->setCurrentCell(row - 1, column);
    }
    static void type(frmPVCh* w, const QString& text)
    {
        QTest::keyClick(w->FG, text.at(0).toLatin1());
        QTest::keyClicks(w->Text1, text.mid(1));
    }
    static QString today() { return Runtime::formatDate(QDate::currentDate(), u"dd-MM-yyyy"); }
    static void paste(frmPVCh* w, const QString& text)
    {
        QApplication::clipboard()->setText(text);
        w->Command10->click();
    }
    // A window of one bill to Alpha whose Save is cut off after its commit,
    // the server out of reach: told it may have been stored.
    static frmPVCh* saveCutOff(TestSupport::Relay& relay)
    {
        frmPVCh* w = open();
        if (!w)
            return nullptr;
        w->lblBank->setEditText(QStringLiteral("HSB-1"));
        w->txtPay->setEditText(QStringLiteral("Alpha"));
        paste(w, "B1\t05-03-2025\tRent\t125.5\r\n");
        DialogSeam::clear();
        TestSupport::answerLost(relay, [&] { QTest::mouseClick(w->cmd, Qt::LeftButton); });
        const QStringList told = DialogSeam::messages();
        EXPECT_EQ(told.size(), 1);
        EXPECT_EQ(Db::splitDetail(told.value(0)).text, Db::unknownText());
        return w;
    }
    // The same, the Save's kept file moved to another database since: the
    // window no longer knows its write, only the key it sends does.
    static frmPVCh* saveCutOffKeptElsewhere(TestSupport::Relay& relay)
    {
        Db::forgetKept();
        QByteArray saved;
        Db::setKeptSaver([&](const QByteArray& kept, QString*) {
            saved = kept;
            return true;
        });
        frmPVCh* w = saveCutOff(relay);
        Db::setKeptSaver({});
        EXPECT_TRUE(TestSupport::keepForAnotherDatabase(saved)) << saved.toStdString();
        return w;
    }
    int addIssued(int acc, int cno)
    {
        const int key = addCheque(1, acc, 10);
        EXPECT_TRUE(Db::exec(Db::main(), QStringLiteral("UPDATE tblChequeDet SET cno = ? WHERE CAutokey = ?"),
                             {cno, key}));
        return key;
    }
    // "Print PV" on the built-in page, printed to a PDF file of out; the
    // page's words (none when it could not print).
    static PdfWords::Page printPV(frmPVCh* w, const QTemporaryDir& out)
    {
        modReg::saveSetting("Quillet", "Settings", "Custom", "0");
        modReg::saveSetting("Quillet", "Settings", "Printer1", out.filePath("pv.pdf"));
        w->Command12->click();
        frmRP* page = Forms::existing<frmRP>();
        EXPECT_TRUE(page);
        if (!page || !page->Command1_Click()) {
            ADD_FAILURE() << DialogSeam::messages().join("|").toStdString();
            return {};
        }
        return PdfWords::firstPage(out.filePath("pv-1.pdf"));
    }
    int two = 0, three = 0;
};

TEST_P(PVChWindow, TheBankBoxGivesNumberDivisorAndPattern)
{
    addIssued(two, 57);
    frmPVCh* w = open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(gBatchPrint);
    EXPECT_EQ(w->txtNo->text(), "00001");
    w->lblBank->setEditText(QStringLiteral("HSB-1"));
    EXPECT_EQ(w->lblCNo->text(), "000058");
    EXPECT_EQ(w->lbldec->text(), "100");
    EXPECT_EQ(gAmtFormat, "0.00");
    w->lblBank->setEditText(QStringLiteral("HSB-2"));
    EXPECT_EQ(w->lblCNo->text(), "000001");
    EXPECT_EQ(gAmtFormat, "0.000");
    w->lblBank->setEditText(QStringLiteral("NO SUCH BANK"));
    EXPECT_EQ(w->lblCNo->text(), "000001");
    EXPECT_EQ(w->lbldec->text(), "");
    EXPECT_EQ(gAmtFormat, "0.00");
    // A batch window's recording switch numbers no cheque of this window:
    // the number still follows the account.
    w->lblCNo->setText(QStringLiteral("000777"));
    gAddToReport = true;
    w->lblBank->setEditText(QStringLiteral("HSB-1"));
    EXPECT_EQ(w->lblCNo->text(), "000058");
    // The logo box's Delete key stores "None".
    modReg::saveSetting("Quillet", "Settings", "Logo", "/tmp/x.jpg");
    w->txtPath->show();
    QTest::keyClick(w->txtPath, Qt::Key_Delete);
    EXPECT_EQ(modReg::getSetting("Quillet", "Settings", "Logo", ""), "None");
    // "New " starts again in a fresh window, once the typed entries are let go.
    w->txtBeing->setText(QStringLiteral("X"));
    DialogSeam::queueButton(QMessageBox::Discard);
    w->findChild<QPushButton*>(QStringLiteral("Command13"))->click();
    frmPVCh* fresh = Forms::existing<frmPVCh>();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, w);
    EXPECT_TRUE(fresh->txtBeing->text().isEmpty());
    EXPECT_TRUE(gBatchPrint);
    fresh->close();
    EXPECT_FALSE(gBatchPrint);
}

TEST_P(PVChWindow, TheEditorsKeysAndTheTotalIntoTheAmount)
{
    frmPVCh* w = open();
    ASSERT_TRUE(w);
    select(w, 1, 3);
    type(w, "Rent");
    QTest::keyClick(w->Text1, Qt::Key_Return);
    EXPECT_EQ(w->FG->currentRow(), 0);
    EXPECT_EQ(w->FG->currentColumn(), 4);
    EXPECT_EQ(w->grid->cell(1, 3), "Rent");
    type(w, "1,500.00");
    QTest::keyClick(w->Text1, Qt::Key_Return);
    EXPECT_EQ(w->FG->rowCount(), 2);
    EXPECT_EQ(w->FG->currentRow(), 1);
    EXPECT_EQ(w->FG->currentColumn(), 1);
    EXPECT_EQ(w->lblTotal->text(), "1500.00");
    EXPECT_EQ(w->txtAmount->text(), "1500.00");

    select(w, 2, 4);
    type(w, "abc");
    QTest::keyClick(w->Text1, Qt::Key_Down);  // the last row: ends as typed
    EXPECT_EQ(w->grid->cell(2, 4), "abc");
    EXPECT_EQ(w->txtAmount->text(), "1500.00");
    select(w, 2, 4);
    type(w, "abc");
    QTest::keyClick(w->Text1, Qt::Key_Return);
    EXPECT_EQ(w->grid->cell(2, 4), "0.00");
}

TEST_P(PVChWindow, PasteThenSaveStoresAllThreeAndPrintButtonsShow)
{
    frmPVCh* w = open();
    ASSERT_TRUE(w);
    w->lblBank->setEditText(QStringLiteral("HSB-1"));
    w->txtPay->setEditText(QStringLiteral("ALPHA"));
    w->txtBeing->setText(QStringLiteral("RENT"));
    paste(w, "B1\t05-03-2025\tRent\t100\r\nB2\tfoo\tFee\t25.5\r\n");
    EXPECT_EQ(w->FG->rowCount(), 2);
    EXPECT_EQ(w->grid->cell(1, 2), "05-03-2025");
    EXPECT_EQ(w->grid->cell(2, 2), today());
    EXPECT_EQ(w->grid->cell(1, 4), "100.000");
    EXPECT_EQ(w->lblTotal->text(), "125.50");
    EXPECT_EQ(w->txtAmount->text(), "125.50");

    ASSERT_TRUE(w->cmd_Click()) << DialogSeam::messages().join("|").toStdString();
    EXPECT_TRUE(gPVPrint);
    EXPECT_FALSE(w->Command11->isHidden());
    EXPECT_FALSE(w->Command12->isHidden());
    const int key = w->lblRef->text().toInt();
    EXPECT_EQ(w->lblNew->text().toInt(), key);
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE status = 'Prepared' AND amt = 125.5"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblPV WHERE amt = '125.500' AND chkAutokey = ?", {key}), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblPVDet WHERE pvauto = ?", {key}), 2);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"The cheque and its voucher are saved."});
    // A second Save of the stored work, unchanged, stores nothing (no
    // write at all: no key) and says so; changed, it rewrites and says so.
    const qint64 keys = count("SELECT count(*) FROM tblWriteKey");
    DialogSeam::clear();
    ASSERT_TRUE(w->cmd_Click());
    EXPECT_EQ(DialogSeam::messages(), QStringList{"The cheque and its voucher are saved already, and nothing has "
                                                  "changed since: nothing was stored again."});
    EXPECT_EQ(count("SELECT count(*) FROM tblWriteKey"), keys);
    w->txtBeing->setText(QStringLiteral("RENT MARCH"));
    DialogSeam::clear();
    ASSERT_TRUE(w->cmd_Click());
    EXPECT_EQ(DialogSeam::messages(), QStringList{"The cheque and its voucher are saved."});
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE ref = 'RENT MARCH'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblPV"), 1);

    // Find Voucher: the account's decimals, Cash off, only "Print PV".
    w->close();
    frmPVCh* found = open({{"lblRef", key}, {"lblNew", key}, {"Command12", true}});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->txtAmount->text(), "125.50");
    EXPECT_EQ(found->lblCNo->text(), "000001");
    EXPECT_EQ(found->FG->rowCount(), 2);
    EXPECT_FALSE(found->CheckCash->isChecked());
    EXPECT_FALSE(found->Command12->isHidden());
    EXPECT_TRUE(found->Command11->isHidden());
    // A "User" may not rewrite it.
    gUserType = QStringLiteral("User");
    found->txtPay->setEditText(QStringLiteral("BETA"));
    EXPECT_FALSE(found->cmd_Click());
    EXPECT_TRUE(DialogSeam::messages().last().startsWith("Access Denied"));
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE party = 'ALPHA'"), 1);
    // "Delete" (laid out hidden) takes the voucher row only, once asked.
    EXPECT_TRUE(found->Command5->isEnabled());
    DialogSeam::queueButton(QMessageBox::No);
    found->Command5_Click();
    EXPECT_EQ(count("SELECT count(*) FROM tblPV"), 1);
    DialogSeam::queueButton(QMessageBox::Yes);
    found->Command5_Click();
    EXPECT_EQ(count("SELECT count(*) FROM tblPV"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblPVDet") + count("SELECT count(*) FROM tblChequeDet"), 3);
}

TEST_P(PVChWindow, RefusedSavesStoreNothingAndLeaveThePrintSwitchOff)
{
    frmPVCh* w = open();
    ASSERT_TRUE(w);
    // Zero amount: No stores nothing, Yes goes on.
    w->lblBank->setEditText(QStringLiteral("HSB-1"));
    DialogSeam::queueButton(QMessageBox::No);
    EXPECT_FALSE(w->cmd_Click());
    DialogSeam::queueButton(QMessageBox::Yes);
    EXPECT_FALSE(w->cmd_Click());
    EXPECT_EQ(DialogSeam::messages().last(), "Please select bank name and Party Name");
    w->txtPay->setEditText(QStringLiteral("ALPHA"));
    paste(w, "B1\t\t\tabc\r\n");
    DialogSeam::queueButton(QMessageBox::Yes);
    EXPECT_FALSE(w->cmd_Click());
    EXPECT_EQ(DialogSeam::messages().last(), "Cannot Save. Amount Should be numeric");
    w->lblBank->setEditText(QStringLiteral("NOT A BANK"));
    paste(w, "B1\t\t\t5\r\n");
    EXPECT_FALSE(w->cmd_Click());
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet") + count("SELECT count(*) FROM tblPV") +
                  count("SELECT count(*) FROM tblPVDet"),
              0);
    EXPECT_FALSE(gPVPrint);
    EXPECT_EQ(w->grid->cell(1, 4), "5.000");  // kept as typed

    w->lblBank->setEditText(QStringLiteral("HSB-1"));
    paste(w, "");
    EXPECT_EQ(w->FG->rowCount(), 1);
    DialogSeam::queueButton(QMessageBox::Yes);
    ASSERT_TRUE(w->cmd_Click());
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE amt = 0"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblPVDet"), 0);  // the empty line is no bill line
    // Nothing to print for an amount of 0.
    EXPECT_FALSE(w->Command11_Click());
    EXPECT_EQ(DialogSeam::messages().last(), "The amount is 0: there is no cheque to print.");
}

// "Cannot Save. Amount is Zero": Enter on the real box stores nothing and
// keeps the window as typed.
TEST_P(PVChWindow, EnterOnTheZeroAmountQuestionStoresNothing)
{
    frmPVCh* w = open();
    ASSERT_TRUE(w);
    w->lblBank->setEditText(QStringLiteral("HSB-1"));
    w->txtPay->setEditText(QStringLiteral("ALPHA"));
    const TestSupport::RealBox box = TestSupport::realMessageBox([&] { QTest::mouseClick(w->cmd, Qt::LeftButton); });
    EXPECT_EQ(box.text, "Cannot Save. Amount is Zero. Do you want to continue?");
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet") + count("SELECT count(*) FROM tblPV"), 0);
    EXPECT_EQ(w->txtPay->currentText(), "ALPHA");
}

// The cheque with its voucher is never saved without the voucher number the
// window shows: an emptied box is refused, in words, and nothing is stored.
TEST_P(PVChWindow, AVoucherWithoutANumberIsRefusedAndNothingIsStored)
{
    frmPVCh* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->txtNo->text(), "00001");
    w->lblBank->setEditText(QStringLiteral("HSB-1"));
    w->txtPay->setEditText(QStringLiteral("ALPHA"));
    paste(w, "B1\t05-03-2025\tRent\t100\r\n");
    w->txtNo->clear();
    DialogSeam::clear();
    EXPECT_FALSE(w->cmd_Click());
    EXPECT_EQ(DialogSeam::messages(),
              QStringList{"The voucher has no number. Give it its number; nothing was saved."});
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet") + count("SELECT count(*) FROM tblPV") +
                  count("SELECT count(*) FROM tblPVDet"),
              0);
    EXPECT_FALSE(gPVPrint);
    w->txtNo->setText(QStringLiteral("00001"));
    DialogSeam::clear();
    ASSERT_TRUE(w->cmd_Click()) << DialogSeam::messages().join("|").toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM tblPV WHERE trim(pvno) = '00001'"), 1);
}

TEST_P(PVChWindow, PrintPVFillsTheBuiltInPage)
{
    frmPVCh* w = open();
    ASSERT_TRUE(w);
    w->lblBank->setEditText(QStringLiteral("HSB-1"));
    w->txtPay->setEditText(QStringLiteral("ALPHA"));
    paste(w, "B1\t\t\t12345.5\r\n");
    ASSERT_TRUE(w->cmd_Click());
    modReg::saveSetting("Quillet", "Settings", "Custom", "0");
    w->CheckCash->setChecked(true);
    const VoucherFill f = w->fillOf();
    EXPECT_EQ(f.figures, "12,345.50");
    EXPECT_TRUE(f.words.endsWith(" 50/100 Only"));
    EXPECT_TRUE(f.cash);
    EXPECT_EQ(f.billRows.size(), 1);
    w->Command12->click();
    EXPECT_TRUE(Forms::existing<frmRP>());
}

TEST_P(PVChWindow, PrintPVThroughTheAccountsTemplate)
{
    // The shipped sample is the template of account 1.
    ASSERT_EQ(two, 1);
    frmPVCh* w = open();
    ASSERT_TRUE(w);
    w->lblBank->setEditText(QStringLiteral("HSB-1"));
    w->txtPay->setEditText(QStringLiteral("ALPHA"));
    paste(w, "B7\t\tPaper\t2.5\r\nB8\t\tInk\t1\r\n");
    ASSERT_TRUE(w->cmd_Click());
    modReport::createDsn(4, Db::kReport, QString(), QStringLiteral("admin"), QString());
    modReg::saveSetting("Quillet", "Settings", "Custom", "1");
    w->Command12->click();
    ASSERT_TRUE(modReport::gCrReport);
    EXPECT_TRUE(modReport::gCrReport->path().endsWith("Reports/rptChPv1.rpt"));
    QVariantList values;
    for (const Reports::Parameter& p : modReport::gCrReport->parameters())
        values << p.value;
    ASSERT_EQ(values.size(), 4);
    EXPECT_EQ(values[0].toInt(), w->lblRef->text().toInt());
    EXPECT_EQ(values[1].toString(), "E");
    EXPECT_EQ(values[2].toInt(), 4);  // 3.50 rounds half to even
    EXPECT_EQ(values[3].toInt(), 0);
    ASSERT_TRUE(Forms::existing<frmRPV>());

    QTemporaryDir out;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath("pv.pdf"));
    QString error;
    ASSERT_TRUE(modReport::gCrReport->print(printer, &error)) << error.toStdString();
    const QList<PdfWords::Page> pages = PdfWords::read(out.filePath("pv.pdf"));
    ASSERT_FALSE(pages.isEmpty());
    for (const char* word : {"00001", "B7", "Paper", "B8", "Ink"})
        EXPECT_TRUE(pages.first().find(QString::fromLatin1(word))) << word;
    Forms::unload<frmRPV>();
}

// Enter after the last amount appends a line; it and a line left empty
// between two others are neither stored nor printed, and the window and the
// found voucher number the kept lines 1, 2.
TEST_P(PVChWindow, BlankBillLinesAreNeitherStoredNorPrinted)
{
    frmPVCh* w = open({{QStringLiteral("lbldec"), QStringLiteral("1000")}});
    ASSERT_TRUE(w);
    w->lblBank->setEditText(QStringLiteral("HSB-2"));
    w->txtPay->setEditText(QStringLiteral("ALPHA"));
    const auto enterLine = [&](int row, const char* description, const char* amount) {
        select(w, row, 3);
        type(w, QString::fromLatin1(description));
        QTest::keyClick(w->Text1, Qt::Key_Return);
        type(w, QString::fromLatin1(amount));
        QTest::keyClick(w->Text1, Qt::Key_Return);
    };
    enterLine(1, "Rent", "100");
    w->grid->addRow();  // row 2 stays empty
    enterLine(3, "Fee", "25");
    select(w, 4, 4);
    type(w, "0");  // an amount of 0 alone is no line either
    QTest::keyClick(w->Text1, Qt::Key_Return);
    ASSERT_EQ(w->FG->rowCount(), 5);
    ASSERT_TRUE(w->cmd_Click()) << DialogSeam::messages().join("|").toStdString();
    const int key = w->lblRef->text().toInt();
    EXPECT_EQ(count("SELECT count(*) FROM tblPVDet WHERE pvauto = ?", {key}), 2);
    EXPECT_EQ(count("SELECT count(*) FROM tblPVDet WHERE pvauto = ? AND amount = 0", {key}), 0);
    EXPECT_EQ(w->FG->rowCount(), 2);
    EXPECT_EQ(w->grid->cell(2, 3), "Fee");
    w->close();

    frmPVCh* found = open({{"lblRef", key}, {"lblNew", key}, {"Command12", true}});
    ASSERT_TRUE(found);
    ASSERT_EQ(found->FG->rowCount(), 2);
    EXPECT_EQ(found->grid->cell(2, 0), "2");
    EXPECT_EQ(found->grid->cell(2, 3), "Fee");
    // A blank line added before printing is left off the page too.
    found->grid->addRow();
    QTemporaryDir out;
    const PdfWords::Page printed = printPV(found, out);
    const std::string words = printed.texts().join(' ').toStdString();
    EXPECT_TRUE(printed.find("Fee")) << words;
    EXPECT_TRUE(printed.find("125.000")) << words;
    for (const char* never : {"3", "0.000"})
        EXPECT_FALSE(printed.find(QString::fromLatin1(never))) << never << " in " << words;
}

TEST_P(PVChWindow, AFoundVoucherShowsAndPrintsItsLinesAndTheirSumAtItsAccountsDecimals)
{
    const struct {
        const char* bank;
        const char* divisor;
        const char* fee;         // as pasted
        QStringList lines;       // the found voucher's amounts, on screen and printed
        const char* total;
        QStringList neverShown;  // the other account's forms
    } cases[] = {
        {"HSB-1", "100", "900.25", {"4000.50", "900.25"}, "4900.75", {"4000.500", "900.250", "4900.750"}},
        {"HSB-2", "1000", "900.249", {"4000.500", "900.249"}, "4900.749", {"4000.50", "4900.75"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bank);
        frmPVCh* w = open({{QStringLiteral("lbldec"), QString::fromLatin1(c.divisor)}});
        ASSERT_TRUE(w);
        w->lblBank->setEditText(QString::fromLatin1(c.bank));
        w->txtPay->setEditText(QStringLiteral("ALPHA"));
        paste(w, QStringLiteral("B1\t\tRent\t4000.5\r\nB2\t\tFee\t%1\r\n").arg(c.fee));
        ASSERT_TRUE(w->cmd_Click()) << DialogSeam::messages().join("|").toStdString();
        const int key = w->lblRef->text().toInt();
        w->close();

        frmPVCh* found = open({{"lblRef", key}, {"lblNew", key}, {"Command12", true}});
        ASSERT_TRUE(found);
        EXPECT_EQ((QStringList{found->grid->cell(1, 4), found->grid->cell(2, 4)}).join(' ').toStdString(),
                  c.lines.join(' ').toStdString());
        EXPECT_EQ(found->lblTotal->text(), c.total);

        QTemporaryDir out;
        const PdfWords::Page printed = printPV(found, out);
        const std::string words = printed.texts().join(' ').toStdString();
        for (const QString& shown : c.lines + QStringList{c.total})
            EXPECT_TRUE(printed.find(shown)) << shown.toStdString() << " in " << words;
        for (const QString& other : c.neverShown + QStringList{"0.00"})
            EXPECT_FALSE(printed.find(other)) << other.toStdString() << " in " << words;
        Forms::unload<frmRP>();
        found->close();
    }
}

// A three-decimal account's voucher read back from its PDF: figures, total
// and the words' fraction at three decimals, nothing rounded to two.
TEST_P(PVChWindow, AThreeDecimalVoucherPrintsFiguresWordsAndTotalAtItsDecimals)
{
    frmPVCh* w = open({{QStringLiteral("lbldec"), QStringLiteral("1000")}});
    ASSERT_TRUE(w);
    w->lblBank->setEditText(QStringLiteral("HSB-2"));
    w->txtPay->setEditText(QStringLiteral("ALPHA"));
    paste(w, "B1\t\tRent\t300\r\nB2\t\tFee\t0.625\r\n");
    ASSERT_TRUE(w->cmd_Click()) << DialogSeam::messages().join("|").toStdString();
    EXPECT_EQ(w->lblTotal->text(), "300.625");

    QTemporaryDir out;
    const QStringList words = printPV(w, out).texts();
    const std::string all = words.join(' ').toStdString();
    EXPECT_EQ(words.count("300.625"), 2) << all;  // the figures and the total
    EXPECT_TRUE(words.join(' ').contains("Three Hundred 625/1000 Only")) << all;
    for (const char* rounded : {"300.63", "63/100", "625/100 "})
        EXPECT_FALSE(words.join(' ').contains(QString::fromLatin1(rounded))) << rounded << " in " << all;
}

// Until bills are typed the amount box shows no amount at the decimals of
// the account typed into the bank box; that account's template then prints
// the saved 12.345 whole, on the bill line and as the amount.
TEST_P(PVChWindow, TheAmountFollowsTheAccountsDecimalsFromTheBoxToTheTemplatesPage)
{
    frmPVCh* w = open({{QStringLiteral("lbldec"), QStringLiteral("1000")}});
    ASSERT_TRUE(w);
    QLineEdit* bank = w->lblBank->lineEdit();
    for (const auto& [name, shown] : {std::pair{"HSB-1", "0.00"}, std::pair{"HSB-2", "0.000"}}) {
        bank->setFocus();
        bank->selectAll();
        QTest::keyClicks(bank, QString::fromLatin1(name));
        EXPECT_EQ(w->txtAmount->text(), QString::fromLatin1(shown)) << name;
    }
    w->txtPay->setEditText(QStringLiteral("ALPHA"));
    paste(w, "B7\t\tPaper\t12.345\r\n");
    EXPECT_EQ(w->txtAmount->text(), "12.345");
    QTest::mouseClick(w->cmd, Qt::LeftButton);
    ASSERT_FALSE(w->lblRef->text().isEmpty()) << DialogSeam::messages().join("|").toStdString();

    // The account's own template, a copy of the shipped sample in the data folder.
    const QString own = MainMod::dataTemplateFile(QStringLiteral("Reports"), QStringLiteral("rptChPv%1.rpt").arg(three));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(own).absolutePath()));
    ASSERT_TRUE(QFile::copy(modReport::templatePath(QStringLiteral("Reports"), QStringLiteral("rptChPv1.rpt")), own));
    modReport::createDsn(4, Db::kReport, QString(), QStringLiteral("admin"), QString());
    QTemporaryDir out;
    modReg::saveSetting("Quillet", "Settings", "Custom", "1");
    modReg::saveSetting("Quillet", "Settings", "Printer1", out.filePath("tmpl.pdf"));
    QTest::mouseClick(w->Command12, Qt::LeftButton);
    frmRPV* viewer = Forms::existing<frmRPV>();
    ASSERT_TRUE(viewer) << DialogSeam::messages().join("|").toStdString();
    EXPECT_EQ(modReport::gCrReport->path(), own);
    QTest::mouseClick(viewer->CViewer->cmdPrint, Qt::LeftButton);
    const PdfWords::Page p = PdfWords::firstPage(out.filePath("tmpl-1.pdf"));
    const QStringList words = p.texts();
    ASSERT_TRUE(words.contains("Paper")) << words.join(' ').toStdString();
    EXPECT_EQ(words.count("12.345"), 2) << words.join(' ').toStdString();
    EXPECT_FALSE(words.contains("12.35")) << words.join(' ').toStdString();
    const PdfWords::Word* amount = p.find("12.345");
    const PdfWords::Word* bill = p.find("Paper");
    ASSERT_TRUE(amount && bill);
    EXPECT_NEAR(amount->yMin, bill->yMin, 1.0);
    Forms::unload<frmRPV>();
}

// Print PV through the account's template prints the amount in words in
// the face's number style, the fraction at the account's decimals.
TEST_P(PVChWindow, TheTemplatesPagePrintsTheAmountInWords)
{
    ASSERT_EQ(two, 1);  // the shipped sample is account 1's template
    const QString own = MainMod::dataTemplateFile(QStringLiteral("Reports"), QStringLiteral("rptChPv%1.rpt").arg(three));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(own).absolutePath()));
    ASSERT_TRUE(QFile::copy(modReport::templatePath(QStringLiteral("Reports"), QStringLiteral("rptChPv1.rpt")), own));
    modReport::createDsn(4, Db::kReport, QString(), QStringLiteral("admin"), QString());
    modReg::saveSetting("Quillet", "Settings", "Custom", "1");
    const QString style = gFmtLng;
    const auto restore = qScopeGuard([style] { gFmtLng = style; });
    const struct {
        const char* style;
        const char* bank;
        const char* divisor;
        const char* amount;
        const char* words;
    } cases[] = {
        {"E", "HSB-1", "100", "300.5", "Three Hundred 50/100 Only"},
        {"E", "HSB-2", "1000", "300.625", "Three Hundred 625/1000 Only"},
        {"A", "HSB-1", "100", "1234567.5", "Rupees Twelve Lakh Thirty Four Thousand Five Hundred Sixty Seven and Fifty Paisas Only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + c.bank);
        gFmtLng = QString::fromLatin1(c.style);
        frmPVCh* w = open({{QStringLiteral("lbldec"), QString::fromLatin1(c.divisor)}});
        ASSERT_TRUE(w);
        w->lblBank->setEditText(QString::fromLatin1(c.bank));
        w->txtPay->setEditText(QStringLiteral("ALPHA"));
        paste(w, QStringLiteral("B1\t\tRent\t%1\r\n").arg(QString::fromLatin1(c.amount)));
        ASSERT_TRUE(w->cmd_Click()) << DialogSeam::messages().join("|").toStdString();
        QTemporaryDir out;
        modReg::saveSetting("Quillet", "Settings", "Printer1", out.filePath("tmpl.pdf"));
        QTest::mouseClick(w->Command12, Qt::LeftButton);
        frmRPV* viewer = Forms::existing<frmRPV>();
        ASSERT_TRUE(viewer) << DialogSeam::messages().join("|").toStdString();
        QTest::mouseClick(viewer->CViewer->cmdPrint, Qt::LeftButton);
        const QString printed = PdfWords::firstPage(out.filePath("tmpl-1.pdf")).texts().join(' ');
        EXPECT_TRUE(printed.contains(QString::fromLatin1(c.words))) << printed.toStdString();
        Forms::unload<frmRPV>();
        w->close();
    }
}

// The server stops answering as Print PV reads the account whose template
// prints the page: told as the server out of reach, never as a template
// missing for an account read as none.
TEST_P(PVChWindow, AStallAtPrintPVIsToldAsAStall)
{
    QUILLET_SERVER_ONLY();
    frmPVCh* w = open();
    ASSERT_TRUE(w);
    w->lblBank->setEditText(QStringLiteral("HSB-1"));
    w->txtPay->setEditText(QStringLiteral("ALPHA"));
    paste(w, "B1\t\tRent\t10\r\n");
    ASSERT_TRUE(w->cmd_Click()) << DialogSeam::messages().join("|").toStdString();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    relay->muteAfter("SELECT AccAutokey");
    modReg::saveSetting("Quillet", "Settings", "Custom", "1");
    DialogSeam::clear();
    QTest::mouseClick(w->Command12, Qt::LeftButton);
    const QList<DialogSeam::Shown> told = DialogSeam::taken();
    EXPECT_EQ(relay->muted, 1) << "the account's read was sent";
    ASSERT_EQ(told.size(), 1) << DialogSeam::messages().join(" | ").toStdString();
    EXPECT_TRUE(told[0].text.endsWith(Db::unreachableText())) << told[0].text.toStdString();
    EXPECT_FALSE(told[0].text.contains("rptChPv")) << told[0].text.toStdString();
    EXPECT_EQ(Forms::existing<frmRPV>(), nullptr);
}

namespace {

// Sees every event the application delivers while it lives.
class EventSpy : public QObject {
public:
    explicit EventSpy(std::function<void(QObject*, QEvent*)> seen) : m_seen(std::move(seen))
    {
        qApp->installEventFilter(this);
    }
    ~EventSpy() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        m_seen(o, e);
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> m_seen;
};

// Server processes stopped with SIGSTOP, as processes that do not run at all
// (their system still takes every packet), and resumed with SIGCONT when it
// goes, whatever happened to the test meanwhile.
class ProcessesStopped {
public:
    explicit ProcessesStopped(const QList<int>& pids) : m_pids(pids)
    {
        for (int pid : m_pids)
            m_ok = pid > 0 && ::kill(pid, SIGSTOP) == 0 && m_ok;
    }
    ~ProcessesStopped()
    {
        for (int pid : m_pids)
            if (pid > 0)
                ::kill(pid, SIGCONT);
    }
    ProcessesStopped(const ProcessesStopped&) = delete;
    ProcessesStopped& operator=(const ProcessesStopped&) = delete;
    bool ok() const { return m_ok; }

private:
    QList<int> m_pids;
    bool m_ok = true;
};

}  // namespace

// Print PV reads the account's template, which reads long; every server
// process of this desk (its window connection's and the reading's) then
// stops (kill -STOP), and Stop is pressed as a user presses it. The window
// is free again soon after (its own bound is 1.5 s; the ceiling leaves room
// for a loaded display, far below the minute a window left waiting takes):
// nothing read before the reading (the account) is read again, and one
// sentence at most is told, that the reading was stopped.
TEST_P(PVChWindow, RealDisplayStopOnAStoppedServerFreesTheWindowAtOnce)
{
    QUILLET_DISPLAY_OR_SKIP();
    QUILLET_SERVER_ONLY();
    if (TestSupport::serverPostmaster() == 0)
        GTEST_SKIP() << "the test server's processes cannot be signalled";
    frmPVCh* w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, kWindowWaitMs));
    w->lblBank->setEditText(QStringLiteral("HSB-1"));
    w->txtPay->setEditText(QStringLiteral("ALPHA"));
    paste(w, "B1\t\tRent\t10\r\nB2\t\tRent\t20\r\nB3\t\tRent\t30\r\n");
    ASSERT_TRUE(w->cmd_Click()) << DialogSeam::messages().join("|").toStdString();
    // The account's own template reads its bill lines crossed twenty times over.
    QFile sample(modReport::templatePath(QStringLiteral("Reports"), QStringLiteral("rptChPv1.rpt")));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(sample.readAll());
    const qsizetype from = text.indexOf("<query>") + 7, to = text.indexOf("</query>");
    ASSERT_GT(to, from);
    QStringList halves;
    for (const char* side : {"crossa", "crossb"}) {
        QStringList tables;
        for (int i = 0; i < 10; ++i)
            tables << QStringLiteral("tblPVDet %1%2").arg(QLatin1String(side)).arg(i);
        halves << QStringLiteral("(SELECT %1.billno FROM %2) %3")
                      .arg(QLatin1String(side) + QLatin1Char('0'), tables.join(", "), QLatin1String(side));
    }
    text.replace(from, to - from, QStringLiteral("SELECT count(*) AS amount FROM %1").arg(halves.join(", ")));
    const QString own = MainMod::dataTemplateFile(QStringLiteral("Reports"), QStringLiteral("rptChPv%1.rpt").arg(two));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(own).absolutePath()));
    QFile file(own);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();
    modReport::createDsn(4, Db::kReport, QString(), QStringLiteral("admin"), QString());
    modReg::saveSetting("Quillet", "Settings", "Custom", "1");
    const int windowPid = Db::scalar(Db::main(), QStringLiteral("SELECT pg_backend_pid()")).toInt();
    ASSERT_GT(windowPid, 0);

    // Once the reading's box is up and its statement runs: the processes
    // stop, then Stop.
    std::unique_ptr<ProcessesStopped> stopped;
    bool stopClicked = false;
    QElapsedTimer sinceStop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (stopped)
            return;
        QProgressDialog* box = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(top); p && p->isVisible() && p->windowHandle() &&
                                                              p->windowHandle()->isExposed())
                box = p;
        QPushButton* stop = box ? box->findChild<QPushButton*>() : nullptr;
        if (!stop)
            return;
        const int reading =
            Db::scalar(Db::main(), QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                                  "AND state = 'active' AND backend_type = 'client backend' AND "
                                                  "pid <> pg_backend_pid()"))
                .toInt();
        if (reading <= 0)
            return;
        stopped = std::make_unique<ProcessesStopped>(QList<int>{windowPid, reading});
        EXPECT_TRUE(stopped->ok());
        stopClicked = true;
        sinceStop.start();
        DisplayInput::click(stop);
    });
    look.start(50);
    bool ended = false;
    qint64 freeAfter = -1;
    QObject::connect(w->Command12, &QPushButton::clicked, w, [&] {
        ended = true;
        freeAfter = sinceStop.isValid() ? sinceStop.elapsed() : -1;
    });
    DialogSeam::clear();
    DisplayInput::click(w->Command12);
    // A window never freed is freed by the processes' going on, far later.
    const bool freed = DisplayInput::waitFor([&] { return ended || (sinceStop.isValid() && sinceStop.elapsed() > 60000); },
                                             120000);
    if (!ended)
        stopped.reset();
    ASSERT_TRUE(DisplayInput::waitFor([&] { return ended; }, 120000));
    look.stop();
    const QStringList told = DialogSeam::messages();
    stopped.reset();
    EXPECT_TRUE(freed);
    ASSERT_TRUE(stopClicked) << "the reading's box and its statement were seen: " << told.join(" | ").toStdString();
    EXPECT_GE(freeAfter, 0);
    EXPECT_LT(freeAfter, 10000) << told.join(" | ").toStdString();
    ASSERT_LE(told.size(), 1) << told.join(" | ").toStdString();
    for (const QString& t : told) {
        EXPECT_TRUE(t.contains("the reading was stopped")) << t.toStdString();
        EXPECT_FALSE(t.contains(Db::unreachableText())) << t.toStdString();
        EXPECT_TRUE(Db::splitDetail(t).detail.isEmpty()) << t.toStdString();
    }
    EXPECT_EQ(Forms::existing<frmRPV>(), nullptr);
}

TEST_P(PVChWindow, AChequeNumberWithDecimalsIsRefused)
{
    frmPVCh* w = open();
    ASSERT_TRUE(w);
    w->lblBank->setEditText(QStringLiteral("HSB-1"));
    w->txtPay->setEditText(QStringLiteral("ALPHA"));
    paste(w, "B1\t\tRent\t10\r\n");
    w->lblCNo->setText(QStringLiteral("12.7"));
    DialogSeam::clear();
    EXPECT_FALSE(w->cmd_Click());
    EXPECT_EQ(DialogSeam::messages(),
              QStringList{"The cheque number \"12.7\" is not a whole number. Nothing was saved."});
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet") + count("SELECT count(*) FROM tblPV"), 0);
    w->lblCNo->setText(QStringLiteral("12.0"));  // a whole number all the same
    ASSERT_TRUE(w->cmd_Click()) << DialogSeam::messages().join("|").toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE cno = 12"), 1);
}

// Another desk records the window's cheque number after the window read it
// and before Save: the check inside Save's transaction offers the next free
// number (Yes takes it, No keeps the number knowingly, Cancel stores
// nothing), for a new cheque and for a rewrite to another number.
TEST_P(PVChWindow, ANumberAnotherDeskRecordsBeforeSaveIsOfferedTheNextFreeOne)
{
    const auto otherDesk = [this](int cno) {
        QString why;
        ASSERT_TRUE(TestSupport::otherDeskRecords(two, cno, &why))
            << why.toStdString();
    };
    const QString question = "The cheque number %1 is already recorded for this account. Record this cheque as %2?";
    const auto fill = [this](frmPVCh* w) {
        w->lblBank->setEditText(QStringLiteral("HSB-1"));
        w->txtPay->setEditText(QStringLiteral("ALPHA"));
        paste(w, "B1\t\tRent\t10\r\n");
    };
    const QString saved = QStringLiteral("The cheque and its voucher are saved.");
    frmPVCh* w = open();
    ASSERT_TRUE(w);
    fill(w);
    ASSERT_EQ(w->lblCNo->text(), "000001");
    otherDesk(1);
    otherDesk(2);
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    QTest::mouseClick(w->cmd, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{NumberedCheque::takenQuestion(question, 1, 3), saved}));
    const int first = w->lblRef->text().toInt();
    ASSERT_GT(first, 0);
    EXPECT_EQ(w->lblCNo->text(), "000003");
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE cno = 3 AND CAutokey = ?", {first}), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblPV WHERE cno = '000003' AND chkAutokey = ?", {first}), 1);
    w->close();

    w = open();
    ASSERT_TRUE(w);
    fill(w);
    ASSERT_EQ(w->lblCNo->text(), "000004");
    otherDesk(4);
    // Cancel stores nothing, says nothing more, and keeps the entry.
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Cancel);
    QTest::mouseClick(w->cmd, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{NumberedCheque::takenQuestion(question, 4, 5)});
    EXPECT_EQ(DialogSeam::taken().first().buttons, (QStringList{"Record as 000005", "Record as 000004 too", "Cancel"}));
    EXPECT_EQ(w->lblCNo->text(), "000004");
    EXPECT_EQ(w->lblRef->text().toInt(), 0);
    EXPECT_EQ(w->txtPay->currentText(), "ALPHA");
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet"), 4);  // three by the other desk, one saved above
    EXPECT_EQ(count("SELECT count(*) FROM tblPV"), 1);
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::No);
    QTest::mouseClick(w->cmd, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{NumberedCheque::takenQuestion(question, 4, 5), saved}));
    EXPECT_EQ(w->lblCNo->text(), "000004");
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE cno = 4"), 2);  // kept knowingly
    w->close();

    // The first cheque rewritten to the other desk's number 2.
    w = open({{"lblRef", first}, {"lblNew", first}, {"Command12", true}});
    ASSERT_TRUE(w);
    w->lblCNo->setText(QStringLiteral("000002"));
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    QTest::mouseClick(w->cmd, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{NumberedCheque::takenQuestion(question, 2, 5), saved}));
    EXPECT_EQ(count("SELECT cno FROM tblChequeDet WHERE CAutokey = ?", {first}), 5);
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet"), 5);
}

// Another desk holds the account's numbers: Save waits with its note, and
// Escape (which the note tells, beside its Stop) ends the wait, pressed as
// the Stop shows (while the note is being put up) or while the wait turns.
// The user's own Stop is told in its one sentence, as information; nothing
// is stored and the entry stays.
TEST_P(PVChWindow, EscapeOnTheWaitForAnotherDeskIsToldInOneSentence)
{
    QUILLET_SERVER_ONLY();
    for (const bool asItShows : {true, false}) {
        SCOPED_TRACE(asItShows ? "Escape as the Stop shows" : "Escape while the wait turns");
        const QString name = QStringLiteral("desk holding the account");
        const auto letGo = qScopeGuard([&] {
            Db::close(name);
            QSqlDatabase::removeDatabase(name);
        });
        {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(Db::main(), name);
            QString why;
            ASSERT_TRUE(other.open() && QSqlQuery(other).exec("BEGIN") && NumberedCheque::lock(other, two, &why))
                << why.toStdString();
        }
        frmPVCh* w = open();
        ASSERT_TRUE(w);
        w->lblBank->setEditText(QStringLiteral("HSB-1"));
        w->txtPay->setEditText(QStringLiteral("ALPHA"));
        paste(w, "B1\t\tRent\t10\r\n");
        const int cheques = count("SELECT count(*) FROM tblChequeDet");
        const int vouchers = count("SELECT count(*) FROM tblPV");
        bool pressed = false;
        // The key goes to the window the way a user's does, through the
        // event queue, at the moment the Stop is shown.
        EventSpy shows([&](QObject* o, QEvent* e) {
            if (!asItShows || pressed || e->type() != QEvent::Show ||
                o->objectName() != QLatin1String("deskWaitStop"))
                return;
            pressed = true;
            QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        });
        QTimer escape;
        QObject::connect(&escape, &QTimer::timeout, [&] {
            auto* stop = w->findChild<QPushButton*>(QStringLiteral("deskWaitStop"));
            if (asItShows || pressed || !stop || !stop->isVisible())
                return;
            pressed = true;
            QTest::keyClick(w, Qt::Key_Escape);
        });
        escape.start(20);
        DialogSeam::clear();
        QTest::mouseClick(w->cmd, Qt::LeftButton);
        escape.stop();
        ASSERT_TRUE(pressed) << "no Stop showed while the Save waited";
        const QList<DialogSeam::Shown> told = DialogSeam::taken();
        ASSERT_EQ(told.size(), 1) << DialogSeam::messages().join(" | ").toStdString();
        EXPECT_EQ(told[0].text, Db::lockWaitStoppedText());
        EXPECT_EQ(told[0].icon, QMessageBox::Information);
        EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet"), cheques);
        EXPECT_EQ(count("SELECT count(*) FROM tblPV"), vouchers);
        EXPECT_EQ(w->txtPay->currentText(), "ALPHA");
        w->close();
    }
}

// A Save cut off after the server stored the cheque: closing the window
// says once that it may have been stored, and asks nothing.
TEST_P(PVChWindow, ClosingAfterASaveThatMayHaveBeenStoredSaysSoOnce)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    frmPVCh* w = saveCutOff(*relay);
    ASSERT_TRUE(w);
    DialogSeam::clear();
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(DialogSeam::messages(), QStringList{Db::closedUnknownText()});
    EXPECT_FALSE(Forms::existing<frmPVCh>() && Forms::existing<frmPVCh>()->isVisible());
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE cno = 1"), 1);
}

// A Save kept for another database (the desk moved since) is never told
// here: every Save after it sends the window's key, which the database
// refuses: told stored before, never asked about its own number, and no
// second cheque.
TEST_P(PVChWindow, AfterASaveKeptForAnotherDatabaseEverySaveIsRefusedByTheWindowsKey)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    frmPVCh* w = saveCutOffKeptElsewhere(*relay);
    ASSERT_TRUE(w);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet"), 1) << "stored by the server once";
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::Cancel);
        QTest::mouseClick(w->cmd, Qt::LeftButton);
        const QList<DialogSeam::Shown> shown = DialogSeam::taken();
        ASSERT_EQ(shown.size(), 1) << DialogSeam::messages().join(" | ").toStdString();
        EXPECT_EQ(Db::splitDetail(shown[0].text).text,
                  "The cheque 000001 to Alpha for 125.50 was stored before the connection was lost; it is not stored "
                  "again.");
        EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet"), 1) << "no second cheque";
    }
    EXPECT_EQ(Db::keptUnknown(), 1) << "kept for its own database";
}

// The same, the entry corrected before the next Save: the key refuses it
// once, telling what the register holds, and the window takes up that
// cheque, so the next Save writes the correction over it: one cheque.
TEST_P(PVChWindow, AfterASaveKeptForAnotherDatabaseACorrectionIsSavedOverTheStoredCheque)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    frmPVCh* w = saveCutOffKeptElsewhere(*relay);
    ASSERT_TRUE(w);
    ASSERT_FALSE(HasFailure());
    w->txtBeing->setFocus();
    QTest::keyClicks(w->txtBeing, "RENT MARCH");
    const QStringList told = {
        "The cheque 000001 to Alpha for 125.50 was stored before the connection was lost; your changes are not saved.",
        "The cheque and its voucher are saved."};
    for (const QString& expected : told) {
        SCOPED_TRACE(expected.toStdString());
        DialogSeam::clear();
        QTest::mouseClick(w->cmd, Qt::LeftButton);
        ASSERT_EQ(DialogSeam::messages().size(), 1) << DialogSeam::messages().join(" | ").toStdString();
        EXPECT_EQ(Db::splitDetail(DialogSeam::messages()[0]).text, expected);
    }
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet"), 1) << "no second cheque";
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE ref = 'RENT MARCH'"), 1) << "the correction over it";
}

// A cheque saved in the window, then rewritten by a Save whose answer was
// lost (stored), corrected once more: the stored rewrite is the cheque's,
// so the correction is saved over it and told, and the next Save of
// another correction is no refusal either.
TEST_P(PVChWindow, ARewriteCorrectedAfterALostSaveIsSavedOverIt)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    frmPVCh* w = open();
    ASSERT_TRUE(w);
    w->lblBank->setEditText(QStringLiteral("HSB-1"));
    w->txtPay->setEditText(QStringLiteral("Alpha"));
    paste(w, "B1\t05-03-2025\tRent\t125.5\r\n");
    QTest::mouseClick(w->cmd, Qt::LeftButton);
    ASSERT_EQ(count("SELECT count(*) FROM tblChequeDet"), 1);
    const auto being = [&](const QString& text) {
        w->txtBeing->setFocus();
        w->txtBeing->selectAll();
        QTest::keyClick(w->txtBeing, Qt::Key_Delete);
        QTest::keyClicks(w->txtBeing, text);
    };
    being("FIRST");
    DialogSeam::clear();
    TestSupport::answerLost(*relay, [&] { QTest::mouseClick(w->cmd, Qt::LeftButton); });
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_EQ(Db::splitDetail(DialogSeam::messages()[0]).text, Db::unknownText());
    for (const QString& text : {QStringLiteral("SECOND"), QStringLiteral("THIRD")}) {
        SCOPED_TRACE(text.toStdString());
        being(text);
        DialogSeam::clear();
        QTest::mouseClick(w->cmd, Qt::LeftButton);
        ASSERT_EQ(DialogSeam::messages().size(), 1) << DialogSeam::messages().join(" | ").toStdString();
        EXPECT_EQ(DialogSeam::messages()[0], text == "SECOND"
                                                 ? Db::correctedOverText("The cheque 000001 to Alpha for 125.50")
                                                 : QStringLiteral("The cheque and its voucher are saved."));
        EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet"), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblChequeDet WHERE ref = '%1'").arg(text)), 1);
    }
}

QUILLET_ENGINES(PVChWindow);

// Tab walks the bill grid cell by cell and leaves it at its last cell; the
// total follows each key; closing, "New " or another opening with typed
// lines asks first: stay keeps them, save stores them, discard lets them go.
TEST_P(PVChWindow, TabWalksTheBillsAndClosingWithTypedLinesAsks)
{
    frmPVCh* w = open();
    ASSERT_TRUE(w);
    w->lblBank->setEditText(QStringLiteral("HSB-1"));
    w->txtPay->setEditText(QStringLiteral("ALPHA"));
    select(w, 1, 1);
    type(w, "B1");
    press(Qt::Key_Tab);
    EXPECT_EQ(w->grid->cell(1, 1), "B1");
    EXPECT_TRUE(w->FG->hasFocus());
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    EXPECT_EQ(w->FG->currentColumn(), 4);
    type(w, "60");
    EXPECT_EQ(w->txtAmount->text(), "60.00");  // before any commit
    QTest::keyClicks(w->Text1, ".5");
    EXPECT_EQ(w->lblTotal->text(), "60.50");
    press(Qt::Key_Tab);  // the last cell: on to "Add Row", nothing pressed
    EXPECT_EQ(QApplication::focusWidget(), w->Command6);
    EXPECT_EQ(w->FG->rowCount(), 1);
    EXPECT_EQ(w->grid->cell(1, 4), "60.5");

    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Cancel);
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    DialogSeam::queueButton(QMessageBox::Cancel);
    w->findChild<QPushButton*>(QStringLiteral("Command13"))->click();
    DialogSeam::queueButton(QMessageBox::Cancel);
    EXPECT_EQ(open(), w);
    DialogSeam::queueButton(QMessageBox::Cancel);
    w->close();  // as the close box does
    QCoreApplication::processEvents();
    EXPECT_EQ(DialogSeam::messages().size(), 4);
    ASSERT_EQ(Forms::existing<frmPVCh>(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->grid->typedLines(), (QList<Line>{{"B1", "", "", "60.5"}}));
    EXPECT_EQ(count("SELECT count(*) FROM tblPV"), 0);

    // Save stores the cheque, the voucher and the line, then the window goes.
    DialogSeam::queueButton(QMessageBox::Save);
    w->close();  // as the close box does
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(gBatchPrint);
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE amt = 60.5"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblPVDet WHERE billno = 'B1'"), 1);

    // Discard lets the entries go; a window as opened or saved closes unasked.
    frmPVCh* next = open();
    ASSERT_TRUE(next);
    DialogSeam::clear();
    QTest::mouseClick(next->Command2, Qt::LeftButton);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    next = open();
    select(next, 1, 3);
    type(next, "Rent");
    DialogSeam::queueButton(QMessageBox::Discard);
    QTest::mouseClick(next->Command2, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_FALSE(Forms::existing<frmPVCh>());
    EXPECT_EQ(count("SELECT count(*) FROM tblPVDet"), 1);
}

// Tab into the filled payee box puts the cursor after the name, nothing
// selected, so the next key adds to it.
TEST_P(PVChWindow, TabIntoTheFilledPayeeBoxKeepsItsText)
{
    frmPVCh* w = open();
    ASSERT_TRUE(w);
    w->txtPay->setEditText(QStringLiteral("ALPHA"));
    tabOutOf(w->dt);
    ASSERT_TRUE(w->txtPay->hasFocus());
    EXPECT_FALSE(w->txtPay->lineEdit()->hasSelectedText());
    EXPECT_EQ(w->txtPay->lineEdit()->cursorPosition(), 5);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(w->txtPay->hasFocus());
    EXPECT_FALSE(w->txtPay->lineEdit()->hasSelectedText());
    EXPECT_EQ(w->txtPay->lineEdit()->cursorPosition(), 5);
}

// The keys as a user gives them, through the display server on the test
// display: Tab from cell to cell, the total as the amount is typed, Tab out
// of the last cell onto "Add Row" (a space there would only add a line),
// Shift+Tab back in; "Close" with the line typed asks, and Cancel keeps it.
TEST_P(PVChWindow, RealDisplayTabWalksTheBillsAndCloseAsksForTheTypedLine)
{
    QUILLET_DISPLAY_OR_SKIP();
    frmPVCh* w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, kWindowWaitMs));
    select(w, 1, 1);
    const auto at = [&](int column) {
        return DisplayInput::waitFor([&] { return w->FG->hasFocus() && w->FG->currentColumn() == column; });
    };
    DisplayInput::type(w, "B1");
    ASSERT_TRUE(DisplayInput::waitFor([&] { return w->Text1->toPlainText() == "B1"; }));
    DisplayInput::key(w, "Tab");
    ASSERT_TRUE(at(2));
    EXPECT_EQ(w->grid->cell(1, 1), "B1");
    DisplayInput::key(w, "Tab");
    ASSERT_TRUE(at(3));
    DisplayInput::key(w, "Tab");
    ASSERT_TRUE(at(4));
    DisplayInput::type(w, "60");
    ASSERT_TRUE(DisplayInput::waitFor([&] { return w->txtAmount->text() == "60.00"; })) << w->txtAmount->text().toStdString();
    DisplayInput::key(w, "Tab");
    ASSERT_TRUE(DisplayInput::waitFor([&] { return QApplication::focusWidget() == w->Command6; }));
    EXPECT_EQ(w->grid->cell(1, 4), "60");
    EXPECT_EQ(w->FG->rowCount(), 1);
    DisplayInput::key(w, "Shift+Tab");
    ASSERT_TRUE(at(4));

    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Cancel);
    DisplayInput::click(w->Command2);
    ASSERT_TRUE(DisplayInput::waitFor([] { return !DialogSeam::messages().isEmpty(); }));
    EXPECT_TRUE(DialogSeam::messages().first().contains("not saved"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Forms::existing<frmPVCh>(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->grid->typedLines(), (QList<Line>{{"B1", "", "", "60"}}));
}

// Runs alone (see tests/CMakeLists.txt): it stops the shared server.
class ServerRestartPVChWindow : public PVChWindow {};

// "New " while every process of the server is stopped: the next voucher
// number cannot be read, which the window says; it stays open with the
// numbers and entries it showed. Once the server runs again, New goes on.
TEST_P(ServerRestartPVChWindow, NewOnAStoppedServerKeepsTheWindowWithItsNumbers)
{
    QUILLET_NEEDS_PG_CONTROL();
    addIssued(two, 57);
    frmPVCh* w = open();
    ASSERT_TRUE(w);
    w->lblBank->setEditText(QStringLiteral("HSB-1"));
    ASSERT_EQ(w->txtNo->text(), "00001");
    ASSERT_EQ(w->lblCNo->text(), "000058");
    QPushButton* newButton = w->findChild<QPushButton*>(QStringLiteral("Command13"));
    ASSERT_TRUE(newButton);
    const int postmaster = TestSupport::serverPostmaster();
    if (postmaster == 0)
        GTEST_SKIP() << "the test server's processes cannot be signalled";
    {
        TestSupport::ServerPaused paused(postmaster);
        ASSERT_TRUE(paused.stop());
        DialogSeam::clear();
        QTest::mouseClick(newButton, Qt::LeftButton);
        EXPECT_EQ(DialogSeam::messages(),
                  QStringList{"The next voucher number could not be read:\n" + Db::unreachableText()});
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(Forms::existing<frmPVCh>(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtNo->text(), "00001");
    EXPECT_EQ(w->lblCNo->text(), "000058");
    EXPECT_EQ(w->lblBank->currentText(), "HSB-1");

    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Discard);  // the bank chosen is let go
    QTest::mouseClick(newButton, Qt::LeftButton);
    frmPVCh* fresh = Forms::existing<frmPVCh>();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, w);
    EXPECT_EQ(fresh->txtNo->text(), "00001");
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerRestartPVChWindow, ::testing::Values(TestSupport::Engine::PostgreSQL),
                         [](const auto& info) { return std::string(TestSupport::engineName(info.param)); });
