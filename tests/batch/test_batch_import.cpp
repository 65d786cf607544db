// A worksheet's rows in the batch grids: the copy (BatchImport) over real
// workbooks of both kinds, and the batch window's import frame driven as a
// user does it (Open, Import Data, the remembered workbook and sheet).

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QLocale>
#include <QTableWidget>
#include <QTemporaryDir>

#include "BatchFixture.h"
#include "HandBook.h"
#include "XlsxFixture.h"
#include "batch/BatchImport.h"
#include "masters/frmImportComp.h"
#include "runtime/modReg.h"

using namespace BatchFixture;

namespace {

// Headings, two cheques and a seventh column. The ".xls" beside the tests
// holds the same (made by make_xls.sh), with plain values in place of the
// rich text and the formula.
bool writeCheques(const QString& path)
{
    return XlsxFixture::write(
        path, {{"Notes", {{0, 0, "not this one"}}},
               {"Cheques",
                {{0, 0, "Party"}, {0, 1, "Cheque Date"}, {0, 2, "Bank"}, {0, 3, "Cheque No"}, {0, 4, "Ref"},
                 {0, 5, "Amount"}, {0, 6, "Note"},
                 {1, 0, "Alpha Ltd"}, {1, 1, QDate(2024, 3, 5)}, {1, 2, "Some Bank"}, {1, 3, "000123"},
                 {1, 4, QStringList{"INV-", "77"}}, {1, 5, XlsxFixture::formula("=1000+500", 1500.0)},
                 {1, 6, "ignored"},
                 {2, 0, "Beta & Co"}, {2, 1, QDate(2024, 4, 30)}, {2, 2, "Other Bank"}, {2, 3, 124.0},
                 {2, 4, "r2"}, {2, 5, 1500.0}, {2, 6, "ignored too"}}}});
}

QStringList column(const Batch::Rows& rows, int c)
{
    QStringList out;
    for (const Batch::Row& r : rows)
        out << r.value(c);
    return out;
}

class BatchImportRows : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    static Worksheet::Table read(const QString& path, const QString& sheet)
    {
        Worksheet::Error e;
        auto t = Worksheet::read(path, sheet, &e);
        EXPECT_TRUE(t.has_value()) << e.text().toStdString();
        return t.value_or(Worksheet::Table{});
    }
    QTemporaryDir dir;
};

// The heading row is data (so the batch is not valid), the first six columns
// land in their places, the bank is the face's account, amounts take the
// account's decimals, "000123" stays; the same from ".xlsx", ".xls" and a
// workbook counting its dates from 1904.
TEST_F(BatchImportRows, SixColumnsWithAHeadingRowFromEveryKindOfWorkbook)
{
    const QString xlsx = file("cheques.xlsx");
    ASSERT_TRUE(writeCheques(xlsx));
    // The second cheque's row as a workbook in the 1904 date system writes it.
    const QString book1904 = file("1904.xlsx");
    ASSERT_TRUE(HandBook::writeZip(
        book1904, HandBook::book("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Party</t></is></c>"
                                 "<c r=\"B1\" t=\"inlineStr\"><is><t>Cheque Date</t></is></c>"
                                 "<c r=\"C1\" t=\"inlineStr\"><is><t>Bank</t></is></c>"
                                 "<c r=\"D1\" t=\"inlineStr\"><is><t>Cheque No</t></is></c>"
                                 "<c r=\"E1\" t=\"inlineStr\"><is><t>Ref</t></is></c>"
                                 "<c r=\"F1\" t=\"inlineStr\"><is><t>Amount</t></is></c></row>"
                                 "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Alpha Ltd</t></is></c>"
                                 "<c r=\"B2\" s=\"2\"><v>43894</v></c>"
                                 "<c r=\"D2\" t=\"inlineStr\"><is><t>000123</t></is></c>"
                                 "<c r=\"E2\" t=\"inlineStr\"><is><t>INV-77</t></is></c>"
                                 "<c r=\"F2\"><f>1000+500</f><v>1500</v></c></row>",
                                 true)));
    const struct {
        QString path;
        QString sheet;
        int rows;
    } books[] = {{xlsx, "Cheques", 3}, {QStringLiteral(QUILLET_TEST_FILES "/cheques.xls"), "Cheques", 3},
                 {book1904, "Sheet1", 2}};
    const QDate today(2024, 3, 1);
    for (const auto& b : books) {
        SCOPED_TRACE(b.path.toStdString());
        const Worksheet::Table t = read(b.path, b.sheet);
        for (const int decimals : {2, 3}) {
            const BatchImport::Result r = BatchImport::forBatchGrid(t, today, "HSB-001", decimals);
            EXPECT_EQ(r.message, "");
            ASSERT_EQ(r.rows.size(), b.rows);
            const QString amount = decimals == 3 ? "1500.000" : "1500.00";
            EXPECT_EQ(r.rows.at(0), (Batch::Row{"1", "01-03-2024", "Party", "Cheque Date", "HSB-001", "Cheque No",
                                                "Ref", "Amount", ""}));
            EXPECT_EQ(r.rows.at(1), (Batch::Row{"2", "01-03-2024", "Alpha Ltd", "05-03-2024", "HSB-001", "000123",
                                                "INV-77", amount, ""}));
            if (b.rows == 3)
                EXPECT_EQ(r.rows.at(2), (Batch::Row{"3", "01-03-2024", "Beta & Co", "30-04-2024", "HSB-001", "124",
                                                    "r2", amount, ""}));
            EXPECT_FALSE(Batch::checkValid(r.rows));  // the heading's amount
            EXPECT_TRUE(Batch::checkValid(r.rows.mid(1)));
        }
    }
}

// Narrow, single-cell, empty and off-corner sheets: at most one message,
// which names the columns missing; the cells stay empty.
TEST_F(BatchImportRows, NarrowSheetsGiveOneMessageAndEmptySheetsNoRows)
{
    const QString path = file("shapes.xlsx");
    QList<XlsxFixture::Cell> five, fromB2;
    for (int r = 0; r < 300; ++r)
        for (int c = 0; c < 5; ++c)
            five.append({r, c, QStringLiteral("%1-%2").arg(r).arg(c)});
    for (int c = 0; c < 6; ++c)
        fromB2.append({1, c + 1, c == 5 ? QVariant(7.5) : QVariant(QStringLiteral("b%1").arg(c))});
    ASSERT_TRUE(XlsxFixture::write(
        path, {{"Five", five}, {"One", {{0, 0, "lonely"}}}, {"Empty", {}}, {"FromB2", fromB2},
               {"Four", {{0, 0, "p"}, {0, 3, 12.0}}}}));

    const auto narrow = BatchImport::forBatchGrid(read(path, "Five"), QDate(2024, 3, 1), "HSB-001", 2);
    ASSERT_EQ(narrow.rows.size(), 300);
    EXPECT_EQ(narrow.message, "1007 - The worksheet has 5 of the six columns; these stay empty: amount.");
    EXPECT_EQ(narrow.rows.at(299), (Batch::Row{"300", "01-03-2024", "299-0", "299-1", "HSB-001", "299-3", "299-4", "", ""}));

    const auto four = BatchImport::forBatchGrid(read(path, "Four"), QDate(2024, 3, 1), "HSB-001", 2);
    EXPECT_EQ(four.message, "1007 - The worksheet has 4 of the six columns; these stay empty: ref, amount.");
    EXPECT_EQ(four.rows, (Batch::Rows{{"1", "01-03-2024", "p", "", "HSB-001", "12", "", "", ""}}));

    const auto one = BatchImport::forBatchGrid(read(path, "One"), QDate(2024, 3, 1), "HSB-001", 2);
    EXPECT_EQ(one.rows, (Batch::Rows{{"1", "01-03-2024", "lonely", "", "HSB-001", "", "", "", ""}}));
    EXPECT_TRUE(one.message.startsWith("1007 - The worksheet has 1 of the six columns"));

    const auto empty = BatchImport::forBatchGrid(read(path, "Empty"), QDate(2024, 3, 1), "HSB-001", 2);
    EXPECT_TRUE(empty.rows.isEmpty());
    EXPECT_EQ(empty.message, "1008 - The worksheet holds no values: no rows were added.");

    const auto b2 = BatchImport::forBatchGrid(read(path, "FromB2"), QDate(2024, 3, 1), "HSB-001", 2);
    EXPECT_EQ(b2.message, "");
    EXPECT_EQ(b2.rows, (Batch::Rows{{"1", "01-03-2024", "b0", "b1", "HSB-001", "b3", "b4", "7.50", ""}}));
}

// The manual batch grid: the system's short date as the entered date, the
// account's decimals for amounts, the rows below the grid's header row.
TEST_F(BatchImportRows, ManualGridTakesTheRowsBelowItsHeader)
{
    const QString path = file("cheques.xlsx");
    ASSERT_TRUE(writeCheques(path));
    const QDate today(2024, 3, 1);
    const auto r = BatchImport::forManualGrid(read(path, "Cheques"), today, "HSB-001", 3);
    ASSERT_EQ(r.rows.size(), 3);
    EXPECT_EQ(r.rows.at(1).value(Batch::Entered), "01-03-2024");
    EXPECT_EQ(r.rows.at(1).value(Batch::Amount), "1500.000");

    QTableWidget fg(5, 9);
    fg.setItem(0, 2, new QTableWidgetItem("Pay Against"));
    fg.setItem(4, 2, new QTableWidgetItem("an old row"));
    BatchImport::fillGrid(&fg, r.rows);
    EXPECT_EQ(fg.rowCount(), 4);
    EXPECT_EQ(fg.item(0, 2)->text(), "Pay Against");
    EXPECT_EQ(fg.item(2, 2)->text(), "Alpha Ltd");
    EXPECT_EQ(fg.item(2, 4)->text(), "HSB-001");
    EXPECT_EQ(fg.item(3, 7)->text(), "1500.000");
    EXPECT_EQ(fg.item(3, 0)->text(), "3");
}

// --- the batch window -------------------------------------------------------

class BatchImportWindow : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        oldRoot = modReg::root();
        modReg::setRoot(config.path());
    }
    void TearDown() override
    {
        Forms::unload<frmImportComp>();
        modReg::setRoot(oldRoot);
        BatchTest::TearDown();
    }
    static QString remembered(const char* key)
    {
        return modReg::readReg("Quillet", "Excel", key, "(none)");
    }
    // Open, answered with path.
    static void open(frmBPrint& w, const QString& path)
    {
        DialogSeam::queueText(path);
        QTest::mouseClick(w.Command8, Qt::LeftButton);
    }
    static QStringList sheets(const frmBPrint& w)
    {
        QStringList out;
        for (int i = 0; i < w.Combo1->count(); ++i)
            out << w.Combo1->itemText(i);
        return out;
    }
    QString file(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir, config;
    QString oldRoot;
};

TEST_P(BatchImportWindow, OpenListsTheSheetsAndImportDataFillsTheGrid)
{
    frmBPrint& w = batch();
    ASSERT_TRUE(w.Frame2->isVisible());
    const QString path = file("cheques.xlsx");
    ASSERT_TRUE(writeCheques(path));

    // No sheet: the window's message with the critical icon, focus on Combo1.
    QTest::mouseClick(w.Command7, Qt::LeftButton);
    ASSERT_EQ(DialogSeam::taken().size(), 1);
    EXPECT_EQ(DialogSeam::taken().at(0).text, "Please choose a worksheet first.");
    EXPECT_EQ(DialogSeam::taken().at(0).icon, QMessageBox::Critical);
    EXPECT_TRUE(w.Combo1->hasFocus());
    EXPECT_EQ(w.model->rowCount(), 0);

    DialogSeam::clear();
    open(w, path);
    ASSERT_EQ(DialogSeam::taken().size(), 1);
    EXPECT_EQ(DialogSeam::taken().at(0).kind, "open");
    EXPECT_EQ(DialogSeam::taken().at(0).text, "Open XLS File");
    EXPECT_EQ(DialogSeam::taken().at(0).dir, QDir::homePath());
    EXPECT_EQ(w.Text1->text(), path);
    EXPECT_EQ(sheets(w), (QStringList{"Notes", "Cheques"}));
    EXPECT_EQ(remembered("name"), path);
    EXPECT_EQ(remembered("sheet"), "(none)");

    // Cancel: the window's message; the list stays.
    DialogSeam::clear();
    DialogSeam::queueCancel();
    QTest::mouseClick(w.Command8, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Cancelled"});
    EXPECT_EQ(sheets(w), (QStringList{"Notes", "Cheques"}));

    gDecimals = "1000";
    w.Combo1->setEditText("Cheques");
    DialogSeam::clear();
    QTest::mouseClick(w.Command7, Qt::LeftButton);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    ASSERT_EQ(w.model->rowCount(), 3);
    EXPECT_EQ(column(w, Batch::Payee), (QStringList{"Party", "Alpha Ltd", "Beta & Co"}));
    EXPECT_EQ(column(w, Batch::Amount), (QStringList{"Amount", "1500.000", "1500.000"}));
    EXPECT_EQ(column(w, Batch::Bank), (QStringList{"HSB-001", "HSB-001", "HSB-001"}));
    EXPECT_EQ(column(w, Batch::Entered), QStringList(3, "01-03-2024"));
    EXPECT_EQ(remembered("sheet"), "Cheques");
    // The heading row makes the batch invalid: Start Print refuses it.
    w.Command1_Click();
    EXPECT_EQ(DialogSeam::messages().value(0), w.lbl[0]->text());
    EXPECT_FALSE(w.running());

    // The next opening of the window offers the same workbook and sheet.
    Forms::unload<frmBPrint>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmBPrint& again = batch();
    EXPECT_EQ(again.Text1->text(), path);
    EXPECT_EQ(again.Combo1->currentText(), "Cheques");
    QTest::mouseClick(again.Command7, Qt::LeftButton);
    EXPECT_EQ(again.model->rowCount(), 3);
}

// A refused workbook gives one message naming it; the grid and the import
// controls keep what they held. An empty sheet says so and adds nothing.
TEST_P(BatchImportWindow, RefusedWorkbooksAndEmptySheetsLeaveTheGridAsItWas)
{
    frmBPrint& w = batch();
    const QString good = file("cheques.xlsx");
    ASSERT_TRUE(writeCheques(good));
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const auto write = [&](const QString& name, const QByteArray& data) {
        QFile f(file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return f.fileName();
    };
    const QString text = write("plain.xlsx", "Party\tAmount\nAlpha\t10\n");
    const QString cut = write("cut.xlsx", bytes.left(bytes.size() * 2 / 3));
    const QString empty = file("empty.xlsx");
    ASSERT_TRUE(XlsxFixture::write(empty, {{"Blank", {}}}));

    open(w, good);
    w.Combo1->setEditText("Cheques");
    QTest::mouseClick(w.Command7, Qt::LeftButton);
    ASSERT_EQ(w.model->rowCount(), 3);
    const Batch::Rows held = w.model->rows();

    // Open on a file that is no workbook.
    DialogSeam::clear();
    open(w, text);
    EXPECT_EQ(DialogSeam::messages(), QStringList{text + "\n\n1002 - The file is not an Excel workbook."});
    EXPECT_EQ(w.Text1->text(), good);
    EXPECT_EQ(sheets(w), (QStringList{"Notes", "Cheques"}));
    EXPECT_EQ(remembered("name"), good);

    // Import Data on a workbook cut short after it was listed.
    QFile::remove(good);
    QFile::copy(cut, good);
    DialogSeam::clear();
    QTest::mouseClick(w.Command7, Qt::LeftButton);
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().at(0).startsWith(good + "\n\n1005 - ")) << DialogSeam::messages().at(0).toStdString();
    EXPECT_EQ(w.model->rows(), held);

    open(w, empty);
    w.Combo1->setEditText("Blank");
    DialogSeam::clear();
    QTest::mouseClick(w.Command7, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"1008 - The worksheet holds no values: no rows were added."});
    EXPECT_EQ(w.model->rows(), held);
}

// Only the batch window remembers: the payee import reads without writing.
TEST_P(BatchImportWindow, ThePayeeImportRemembersNothing)
{
    const QString path = file("cheques.xlsx");
    ASSERT_TRUE(writeCheques(path));
    auto* payees = Forms::get<frmImportComp>();
    DialogSeam::queueText(path);
    payees->Command8_Click();
    payees->Combo1->setCurrentIndex(1);
    payees->Command7_Click();
    EXPECT_EQ(payees->Lstcomp->count(), 3);
    EXPECT_EQ(remembered("name"), "(none)");
    EXPECT_EQ(remembered("sheet"), "(none)");
}

QUILLET_ENGINES(BatchImportWindow);

}  // namespace
