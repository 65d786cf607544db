// The manual batch window driven as a user does: its opener and layout, the
// grid's cells and row events, Delete with renumbering, the fill from a
// saved batch, storing, and printing through the face at its own pace.

#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>
#include <QDateEdit>
#include <QPointer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "../print/PdfWords.h"
#include "BatchColumns.h"
#include "XlsxFixture.h"
#include "BatchFixture.h"
#include "DisplayInput.h"
#include "app/Openers.h"
#include "batch/BatchRun.h"
#include "batch/BatchStore.h"
#include "batch/frmManual.h"
#include "print/frmPrevew.h"

using namespace BatchFixture;
using EntryFixture::ChequeRow;

namespace {

const QString kCannot = "Cannot Continue\nCheck Date and the Amount Column";

class ManualWindow : public BatchTest {
protected:
    void TearDown() override
    {
        Forms::unload<frmManual>();
        Openers::clear();
        BatchTest::TearDown();
    }
    frmManual& manual()
    {
        frmManual::openWindow();
        frmManual* w = Forms::existing<frmManual>();
        EXPECT_TRUE(w);
        w->today = [] { return EntryFixture::kToday; };
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w, kWindowWaitMs));
        DialogSeam::clear();
        return *w;
    }
    static void clickCell(frmManual& w, int r, int c)
    {
        const QRect cell = w.fg->visualRect(w.fg->model()->index(r - 1, c));
        QTest::mouseClick(w.fg->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Opens the cell's editor with F2, types the text and ends with Enter.
    static void typeInCell(frmManual& w, int r, int c, const QString& text)
    {
        clickCell(w, r, c);
        QTest::keyClick(w.fg, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && editor != w.fg);
        if (auto* e = qobject_cast<QLineEdit*>(editor))
            e->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the view commits on a queued call
    }
    // Members of a saved batch of the company, chosen in the window.
    static void chooseBatch(frmManual& w, const QStringList& members)
    {
        for (const QString& m : members)
            BatchStore::add(Db::main(), 1, "rent", m);
        w.AddBatch();
        w.cmbBatch->setCurrentIndex(w.cmbBatch->findText("RENT"));
    }
    static void fill(frmManual& w, const QString& amount)
    {
        w.txtAmt->setText(amount);
        w.txtCno->setText("000090");
        w.dt->setDate(QDate(2025, 1, 1));
        QTest::mouseClick(w.Command3, Qt::LeftButton);
    }
    // The register's cheque numbers, in order.
    static QList<int> storedNumbers()
    {
        QList<int> stored;
        for (const ChequeRow& r : Reader::cheques())
            stored << r.cno;
        std::sort(stored.begin(), stored.end());
        return stored;
    }
    static void press(QPushButton* b, QMessageBox::StandardButton answer)
    {
        DialogSeam::clear();
        DialogSeam::queueButton(answer);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // A run of three rows started, its first cheque printed.
    void startRunOfThree(frmManual& w)
    {
        chooseBatch(w, {"Zed", "Amy", "Bo"});
        fill(w, "300");
        press(w.Command1, QMessageBox::Yes);
        w.Timer1_Timer();
        ASSERT_EQ(jobs().size(), 1);
    }
};

TEST_P(ManualWindow, TheMenuOpensItModelessBesideTheFaceAndAFreshGridFailsTheRowCheck)
{
    Openers::registerAll();
    face->refreshMenuItems();
    ASSERT_TRUE(face->mbatch->isVisible());
    ASSERT_TRUE(face->mbatch->isEnabled());
    face->mbatch->trigger();
    frmManual* w = Forms::existing<frmManual>();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->parentWidget());
    EXPECT_EQ(w->windowModality(), Qt::NonModal);
    EXPECT_EQ(w->windowTitle(), "Print from Manual Batch.");
    EXPECT_EQ(w->fg->rowCount(), 1);
    EXPECT_EQ(w->fg->horizontalHeaderItem(7)->text(), "Amount");
    EXPECT_EQ(w->txtCno->text(), "000001");
    EXPECT_EQ(w->Timer1->interval(), 1000);
    EXPECT_TRUE(w->Option1->isChecked());
    // The batch list, the period and the worksheet buttons are shown, and
    // nothing lies over the grid.
    const QRect grid = w->fg->geometry();
    for (QWidget* c : std::initializer_list<QWidget*>{w->cmbBatch, w->Frame1, w->Frame2, w->Command8, w->Command7,
                                                      w->Command3, w->Command2, w->dt, w->txtAmt, w->Picture1}) {
        EXPECT_TRUE(c->isVisible()) << c->objectName().toStdString();
        const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
        EXPECT_FALSE(r.intersects(grid)) << c->objectName().toStdString();
    }

    DialogSeam::clear();
    QTest::mouseClick(w->Command6, Qt::LeftButton);
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{kCannot, kCannot}));
    EXPECT_TRUE(Reader::cheques().isEmpty());
}

TEST_P(ManualWindow, CellsFormatTheirNumbersAndRowsTakeTheirSerialTodayAndTheBank)
{
    frmManual& w = manual();
    typeInCell(w, 1, Batch::Amount, "1500");
    typeInCell(w, 1, Batch::Cno, "57");
    typeInCell(w, 1, Batch::Payee, "O'Brien");
    const Batch::Row first = w.rows().at(0);
    EXPECT_EQ(first[Batch::Amount], "1500.00");
    EXPECT_EQ(first[Batch::Cno], "000057");
    EXPECT_EQ(first[Batch::Payee], "O'Brien");
    EXPECT_EQ(first[Batch::Serial], "1");
    EXPECT_EQ(first[Batch::Entered], "01-03-2024");
    EXPECT_EQ(first[Batch::Bank], "HSB-001");

    QTest::mouseClick(w.Command9, Qt::LeftButton);
    ASSERT_EQ(w.fg->rowCount(), 2);
    EXPECT_EQ(w.rows().at(1), (Batch::Row{"2", "01-03-2024", "", "", "HSB-001", "", "", "", ""}));

    // The account's three decimals are kept.
    gDecimals = "1000";
    typeInCell(w, 2, Batch::Amount, "12.345");
    EXPECT_EQ(w.rows().at(1)[Batch::Amount], "12.345");
}

// A date cell's calendar box is the table's: Tab keeps the typed date and
// goes on to the next cell, as from any other cell.
TEST_P(ManualWindow, TabInADateCellKeepsTheDateAndMovesToTheNextCell)
{
    frmManual& w = manual();
    clickCell(w, 1, Batch::Entered);
    QTest::keyClick(w.fg, Qt::Key_F2);
    QPointer<QDateEdit> editor = qobject_cast<QDateEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->setDate(QDate(2024, 5, 6));
    QTest::keyClick(editor, Qt::Key_Tab);
    QCoreApplication::processEvents();  // the view commits on a queued call
    EXPECT_EQ(w.rows().at(0)[Batch::Entered], "06-05-2024");
    EXPECT_EQ(w.fg->currentIndex().column(), int(Batch::Payee));
    EXPECT_NE(QApplication::focusWidget(), editor.data());
}

TEST_P(ManualWindow, DeleteRemovesTheRowAndRenumbersFromTheStartingNumber)
{
    frmManual& w = manual();
    w.txtCno->setText("000070");
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(w.Command9, Qt::LeftButton);
    ASSERT_EQ(w.fg->rowCount(), 4);
    clickCell(w, 1, Batch::Ref);
    QTest::keyClick(w.fg, Qt::Key_Delete);
    EXPECT_EQ(columnOf(w.rows(), Batch::Serial), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(columnOf(w.rows(), Batch::Cno), (QStringList{"000070", "000071", "000072"}));

    // The starting number refills itself when emptied, and the rows are
    // numbered from it, never from 000000.
    w.txtCno->clear();
    EXPECT_EQ(w.txtCno->text(), "000001");
    clickCell(w, 1, Batch::Ref);
    QTest::keyClick(w.fg, Qt::Key_Delete);
    EXPECT_EQ(columnOf(w.rows(), Batch::Cno), (QStringList{"000001", "000002"}));
}

TEST_P(ManualWindow, SetDataFillsFromTheSavedBatchAndJustAddToPdcStoresTheRows)
{
    frmManual& w = manual();
    fill(w, "1500");  // no batch chosen: the title row alone
    EXPECT_EQ(w.fg->rowCount(), 0);

    chooseBatch(w, {"Zed", "Amy", "O'Brien"});
    w.txtRef->setText("R7");
    fill(w, "1500");
    ASSERT_EQ(w.fg->rowCount(), 3);
    EXPECT_EQ(columnOf(w.rows(), Batch::Payee), (QStringList{"Zed", "Amy", "O'Brien"}));
    EXPECT_EQ(columnOf(w.rows(), Batch::Amount), QStringList(3, "1500.00"));  // the whole amount
    EXPECT_EQ(columnOf(w.rows(), Batch::Cno), (QStringList{"000090", "000091", "000092"}));
    EXPECT_EQ(columnOf(w.rows(), Batch::ChequeDate), (QStringList{"01-01-2025", "31-01-2025", "02-03-2025"}));

    press(w.Command6, QMessageBox::No);
    EXPECT_TRUE(Reader::cheques().isEmpty());
    EXPECT_EQ(w.fg->rowCount(), 3);
    press(w.Command6, QMessageBox::Yes);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{"Do you want to Add these cheques", "Successfully copied "}));
    EXPECT_EQ(w.fg->rowCount(), 1);
    EXPECT_EQ(w.rows().at(0), Batch::emptyRow());
    const QList<ChequeRow> rows = Reader::cheques();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].party, "O'Brien");
    EXPECT_EQ(rows[2].cno, 92);
    EXPECT_EQ(rows[2].cdate, "2025-03-02");
    EXPECT_EQ(rows[2].status, "Printed");
    EXPECT_EQ(rows[2].ref, "R7");
    EXPECT_DOUBLE_EQ(rows[2].amt, 1500);
    EXPECT_EQ(rows[2].accKey, acc);
    EXPECT_EQ(w.txtCno->text(), "000093");  // the first number after the stored ones

    // The next fill starts at that number: none is skipped.
    QTest::mouseClick(w.Command3, Qt::LeftButton);
    ASSERT_EQ(columnOf(w.rows(), Batch::Cno), (QStringList{"000093", "000094", "000095"}));

    // Another desk records 94 and 96 meanwhile: nothing is stored, the
    // message names the taken number and the box offers the first start
    // with three free numbers, from which the next fill numbers the rows.
    for (int cno : {94, 96}) {
        QString why;
        ASSERT_TRUE(TestSupport::otherDeskRecords(acc, cno, &why))
            << why.toStdString();
    }
    press(w.Command6, QMessageBox::Yes);
    EXPECT_EQ(DialogSeam::messages(),
              (QStringList{"Do you want to Add these cheques",
                           w.findChild<QLabel*>("lblTakenNumber")->text().arg("000094", "000097")}));
    EXPECT_EQ(w.txtCno->text(), "000097");
    EXPECT_EQ(w.fg->rowCount(), 3);
    EXPECT_EQ(Reader::cheques().size(), 5);
    press(w.Command3, QMessageBox::Discard);  // the rows not stored, refilled from the offered number
    ASSERT_EQ(columnOf(w.rows(), Batch::Cno), (QStringList{"000097", "000098", "000099"}));
    press(w.Command6, QMessageBox::Yes);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{"Do you want to Add these cheques", "Successfully copied "}));
    EXPECT_EQ(storedNumbers(), (QList<int>{90, 91, 92, 94, 96, 97, 98, 99}));
    EXPECT_EQ(w.txtCno->text(), "000100");

    // An emptied box takes the first free number again, and the rows follow it.
    w.txtCno->clear();
    EXPECT_EQ(w.txtCno->text(), "000100");
    QTest::mouseClick(w.Command3, Qt::LeftButton);
    EXPECT_EQ(columnOf(w.rows(), Batch::Cno), (QStringList{"000100", "000101", "000102"}));
}

// Stored with "Add to Report" ticked and the window left open, the rows are
// followed on the face at once: the register's next number, and the day's
// total with the row dated on the face's day.
TEST_P(ManualWindow, RealDisplayTheFaceFollowsAStoreWhileTheWindowStaysOpen)
{
    QUILLET_DISPLAY_OR_SKIP();
    frmManual& w = manual();
    chooseBatch(w, {"Zed", "Amy"});
    fill(w, "100");
    w.dt->setDate(EntryFixture::kToday);
    DialogSeam::queueButton(QMessageBox::Discard);
    QTest::mouseClick(w.Command3, Qt::LeftButton);
    ASSERT_TRUE(gAddToReport);
    ASSERT_EQ(columnOf(w.rows(), Batch::ChequeDate).value(0), "01-03-2024");
    face->Text1->setText("1");
    ASSERT_EQ(face->Label8->text(), "Total Amount On 01-03-2024 1.00");
    ASSERT_EQ(face->txtCno->text(), "000001");
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    ASSERT_TRUE(DisplayInput::clickWhen(w.Command6, [&] { return w.Command6->rect().center(); }, [] { return true; }));
    ASSERT_TRUE(DisplayInput::waitFor([] { return storedNumbers() == QList<int>{90, 91}; }, 30000))
        << "Just Add To PDC";
    EXPECT_TRUE(DisplayInput::waitFor([&] {
        return face->txtCno->text() == "000092" && face->Label8->text() == "Total Amount On 01-03-2024 101.00";
    })) << face->txtCno->text().toStdString() << " | " << face->Label8->text().toStdString();
    EXPECT_TRUE(w.isVisible()) << "the window stays open";
}

// A row added by hand has no cheque number: it takes the next one from the
// starting box that no row of the list carries. Start Printing numbers it,
// and Just Add To PDC stores it under that number; two rows the user gave
// one number are refused, naming both.
// A first free number that cannot be read (an outage) never puts 000001 in
// the starting-number box: it keeps the number it showed, and Set Data and
// Just Add To PDC number no row until the number is read.
TEST_P(ManualWindow, AStartingNumberThatCannotBeReadKeepsTheLastOneAndNoRowIsNumberedFromIt)
{
    addCheque(acc, 20, 5);
    frmManual& w = manual();
    ASSERT_EQ(w.txtCno->text(), "000021");
    chooseBatch(w, {"Zed", "Amy"});
    registerOut();
    QTest::mouseClick(w.Command2, Qt::LeftButton);  // Clear Data reads the first free number
    EXPECT_EQ(w.txtCno->text(), "000021");
    w.txtAmt->setText("300");
    DialogSeam::clear();
    QTest::mouseClick(w.Command3, Qt::LeftButton);  // Set Data
    expectStartUnread();
    EXPECT_EQ(w.fg->rowCount(), 0);
    EXPECT_EQ(w.txtCno->text(), "000021");

    registerBack();
    addCheque(acc, 21, 5);  // another desk took the number meanwhile
    DialogSeam::clear();
    QTest::mouseClick(w.Command3, Qt::LeftButton);
    EXPECT_EQ(columnOf(w.rows(), Batch::Cno), (QStringList{"000022", "000023"}));
}

TEST_P(ManualWindow, ARowWithoutAChequeNumberTakesItsNumberFromTheStartingNumber)
{
    frmManual& w = manual();
    chooseBatch(w, {"Zed", "Amy", "Bo"});
    fill(w, "300");
    ASSERT_EQ(columnOf(w.rows(), Batch::Cno), (QStringList{"000090", "000091", "000092"}));
    // Add Row, then the payee, the amount and the cheque date by hand.
    const auto addRow = [&](const QString& payee) {
        QTest::mouseClick(w.Command9, Qt::LeftButton);
        const int r = w.fg->rowCount();
        typeInCell(w, r, Batch::Payee, payee);
        typeInCell(w, r, Batch::Amount, "50");
        clickCell(w, r, Batch::ChequeDate);
        QTest::keyClick(w.fg, Qt::Key_F2);
        auto* date = qobject_cast<QDateEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(date);
        date->setDate(QDate(2025, 6, 1));
        QTest::keyClick(date, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(w.rows().at(r - 1)[Batch::Cno], "");
    };
    addRow("Dee");
    addRow("Eve");
    // A number typed above: the blank rows pass it by and take the one no
    // row carries.
    typeInCell(w, 3, Batch::Cno, "93");
    press(w.Command1, QMessageBox::No);  // Start Printing, answered No
    EXPECT_EQ(DialogSeam::messages(), QStringList{w.lblPrintQuestion->text()});
    EXPECT_EQ(columnOf(w.rows(), Batch::Cno), (QStringList{"000090", "000091", "000093", "000092", "000094"}));
    EXPECT_TRUE(jobs().isEmpty());

    // Two rows the user gave one number are refused, naming both.
    typeInCell(w, 5, Batch::Cno, "93");
    press(w.Command6, QMessageBox::Yes);
    const QString shared = w.messages.badNumbers->text().arg(w.messages.parts.shared->text().arg("3, 5 (000093)"));
    EXPECT_EQ(DialogSeam::messages(), (QStringList{"Do you want to Add these cheques", shared}));
    EXPECT_TRUE(Reader::cheques().isEmpty());

    typeInCell(w, 5, Batch::Cno, "95");
    addRow("Fay");
    press(w.Command6, QMessageBox::Yes);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{"Do you want to Add these cheques", "Successfully copied "}));
    EXPECT_EQ(storedNumbers(), (QList<int>{90, 91, 92, 93, 94, 95}));
}

// On a three-decimal account the amount box and the rows show three
// decimals, and "Set Data" says so of an amount that is 0 at them.
TEST_P(ManualWindow, OnAThreeDecimalAccountTheAmountsShowThreeDecimalsAndAZeroIsSaid)
{
    setSettings(acc, {{"ar", "1000"}});
    gDecimals = "1000";  // as the face's account sets it
    frmManual& w = manual();
    EXPECT_EQ(w.txtAmt->text(), "0.000");
    chooseBatch(w, {"Zed", "Amy"});
    const struct {
        const char* typed;
        const char* shown;  // once the box is left
        bool said;
    } cases[] = {{"", "0.000", true}, {"abc", "0.000", true}, {"0.0004", "0.000", true}, {"12.3456", "12.346", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        if (*c.typed) {
            w.txtAmt->setFocus(Qt::OtherFocusReason);
            w.txtAmt->selectAll();
            QTest::keyClicks(w.txtAmt, c.typed);
            w.txtRef->setFocus(Qt::OtherFocusReason);
        }
        EXPECT_EQ(w.txtAmt->text(), c.shown);
        DialogSeam::clear();
        // The rows of the last fill go with the user's Discard.
        const bool held = Batch::withWork(w.rows()) > 0;
        if (held)
            DialogSeam::queueButton(QMessageBox::Discard);
        QTest::mouseClick(w.Command3, Qt::LeftButton);
        EXPECT_EQ(DialogSeam::messages().mid(held ? 1 : 0),
                  c.said ? QStringList{w.lblCheckAmount->text()} : QStringList());
        EXPECT_EQ(columnOf(w.rows(), Batch::Amount), QStringList(2, c.shown));
    }
    DialogSeam::queueButton(QMessageBox::Discard);
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_EQ(w.txtAmt->text(), "0.000");
}

TEST_P(ManualWindow, ImportDataCopiesTheChosenSheetKeepingItsChequeNumbers)
{
    frmManual& w = manual();
    DialogSeam::queueText(QStringLiteral(QUILLET_TEST_FILES "/cheques.xls"));
    QTest::mouseClick(w.Command8, Qt::LeftButton);
    ASSERT_EQ(w.Combo1->findText("Cheques"), 1);
    w.Combo1->setCurrentIndex(1);
    DialogSeam::clear();
    QTest::mouseClick(w.Command7, Qt::LeftButton);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    ASSERT_EQ(w.fg->rowCount(), 3);
    EXPECT_EQ(columnOf(w.rows(), Batch::Payee), (QStringList{"Party", "Alpha Ltd", "Beta & Co"}));
    EXPECT_EQ(columnOf(w.rows(), Batch::Cno), (QStringList{"Cheque No", "000123", "124"}));
    EXPECT_EQ(columnOf(w.rows(), Batch::ChequeDate), (QStringList{"Cheque Date", "05-03-2024", "30-04-2024"}));
    EXPECT_EQ(w.rows().at(1).value(Batch::Entered), EntryFixture::kToday.toString("dd-MM-yyyy"));
}

// A sheet made as the import note says, its columns in the note's order,
// comes into the grid whole; each box of the import frame has its caption.
TEST_P(ManualWindow, ASheetMadeAsTheNoteSaysImportsWhole)
{
    frmManual& w = manual();
    for (const char* caption : {"Excel File", "Worksheet"}) {
        bool found = false;
        for (const QLabel* l : w.Frame2->findChildren<QLabel*>())
            found = found || (l->text() == caption && l->isVisibleTo(&w));
        EXPECT_TRUE(found) << caption;
    }
    const QLabel* note = w.Frame2->findChild<QLabel*>("Label3");
    ASSERT_TRUE(note);
    ASSERT_TRUE(note->text().startsWith("Columns: ")) << note->text().toStdString();
    const QStringList columns = note->text().mid(9).split(", ");
    ASSERT_EQ(columns.size(), 6) << note->text().toStdString();

    // What each column of the note means, as a user fills it in.
    const QMap<QString, QVariant> value{{"Pay Against", "Kite Co"}, {"Cheque Date", QDate(2024, 3, 5)},
                                        {"Bank", "Any Bank"},       {"Cheque#", "000321"},
                                        {"Ref", "R-9"},             {"Amount", 1234.5}};
    QList<XlsxFixture::Cell> cells;
    for (int c = 0; c < columns.size(); ++c) {
        ASSERT_TRUE(value.contains(columns[c])) << columns[c].toStdString();
        cells.append({0, c, value[columns[c]]});
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("as-noted.xlsx");
    ASSERT_TRUE(XlsxFixture::write(path, {{"Cheques", cells}}));
    DialogSeam::queueText(path);
    QTest::mouseClick(w.Command8, Qt::LeftButton);
    w.Combo1->setCurrentIndex(w.Combo1->findText("Cheques"));
    DialogSeam::clear();
    QTest::mouseClick(w.Command7, Qt::LeftButton);
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << DialogSeam::messages().join('\n').toStdString();
    ASSERT_EQ(w.fg->rowCount(), 1);
    const Batch::Row row = w.rows().at(0);
    EXPECT_EQ(row.value(Batch::Payee), "Kite Co");
    EXPECT_EQ(row.value(Batch::ChequeDate), "05-03-2024");
    EXPECT_EQ(row.value(Batch::Bank), "HSB-001");  // the face's account, whatever the sheet says
    EXPECT_EQ(row.value(Batch::Cno), "000321");
    EXPECT_EQ(row.value(Batch::Ref), "R-9");
    EXPECT_EQ(row.value(Batch::Amount), "1234.50");
    EXPECT_TRUE(w.checkValid());
}

TEST_P(ManualWindow, StartPrintingRunsTheRowsThroughTheFaceOneATick)
{
    frmManual& w = manual();
    fill(w, "100");  // no batch chosen
    DialogSeam::clear();
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"No Cheques to Print           "});

    chooseBatch(w, {"Zed", "Amy"});
    w.txtRef->setText("R1");
    fill(w, "250");
    press(w.Command1, QMessageBox::No);
    EXPECT_FALSE(w.run->running());
    EXPECT_FALSE(gBatchPrint);
    EXPECT_EQ(w.fg->rowCount(), 2);

    press(w.Command1, QMessageBox::Yes);
    ASSERT_TRUE(w.run->running());
    EXPECT_TRUE(gBatchPrint);
    EXPECT_TRUE(gAddToReport);
    // The caption counts the cheques; the end says what was printed and recorded.
    const QString progress = "Print from Manual Batch. - " + w.messages.progress->text();
    EXPECT_EQ(w.windowTitle(), progress.arg(1).arg(2));
    QStringList captions;
    QObject::connect(face->Text1, &QLineEdit::textChanged, &w, [&w, &captions](const QString& text) {
        // The step writes the amount, then its Words action formats it.
        if (!text.isEmpty() && (captions.isEmpty() || captions.last() != w.windowTitle()))
            captions << w.windowTitle();
    });
    DialogSeam::clear();
    for (int tick = 0; tick < 3; ++tick)
        w.Timer1_Timer();
    EXPECT_FALSE(w.run->running());
    EXPECT_EQ(captions, (QStringList{progress.arg(1).arg(2), progress.arg(2).arg(2)}));
    EXPECT_EQ(w.windowTitle(), "Print from Manual Batch.");
    EXPECT_EQ(DialogSeam::messages(), QStringList{w.messages.ended->text().arg(2).arg(2).arg(2)});
    EXPECT_FALSE(Forms::existing<frmPrevew>());
    EXPECT_EQ(w.fg->rowCount(), 1);  // cleared as "Clear Data" does
    const QStringList files = jobs();
    ASSERT_EQ(files.size(), 2);
    const QList<ChequeRow> rows = Reader::cheques();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].cdate, "2025-01-31");  // read day first
    for (int i = 0; i < 2; ++i) {
        const QString text = PdfWords::firstPage(files[i]).texts().join(' ');
        EXPECT_TRUE(text.contains("250.00")) << text.toStdString();
        EXPECT_TRUE(rows[i].towords.contains("Fifty")) << rows[i].towords.toStdString();
        for (const QString& word : rows[i].towords.split(' ', Qt::SkipEmptyParts))
            EXPECT_TRUE(text.contains(word)) << word.toStdString();
    }
}

// Start settles the numbers before the first leaf: a number another desk
// holds and a row of 000000 are named, and Yes renumbers the rows (and the
// starting-number box) from the first free start.
TEST_P(ManualWindow, StartRenumbersTakenOrMissingNumbersBeforeTheFirstLeaf)
{
    frmManual& w = manual();
    chooseBatch(w, {"Zed", "Amy", "Bo"});
    fill(w, "300");
    Batch::Rows rows = w.rows();
    rows[2][Batch::Cno] = "000000";
    w.setRows(rows);
    addCheque(acc, 91, 10);
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);  // renumber
    DialogSeam::queueButton(QMessageBox::No);   // print
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    const QString wrong =
        w.messages.parts.taken->text().arg("000091") + "; " + w.messages.parts.unnumbered->text().arg("3");
    EXPECT_EQ(DialogSeam::messages(),
              (QStringList{w.messages.renumber->text().arg(wrong, "000092"), w.lblPrintQuestion->text()}));
    EXPECT_FALSE(w.run->running());
    EXPECT_TRUE(jobs().isEmpty());
    QStringList numbers;
    for (const Batch::Row& r : w.rows())
        numbers << r.value(Batch::Cno);
    EXPECT_EQ(numbers, (QStringList{"000092", "000093", "000094"}));
    EXPECT_EQ(w.txtCno->text(), "000092");
}

TEST_P(ManualWindow, AFailingPrinterStopsTheRunAndKeepsTheRowsNotPrinted)
{
    frmManual& w = manual();
    ASSERT_NO_FATAL_FAILURE(startRunOfThree(w));
    ASSERT_TRUE(Forms::existing<frmPrevew>());
    usePrinter(QDir(out.path()).filePath("missing/folder/cheque.pdf"));
    DialogSeam::clear();
    w.Timer1_Timer();
    EXPECT_FALSE(w.run->running());
    EXPECT_FALSE(w.Timer1->isActive());
    // The preview goes with the run: it would say the run prints by itself.
    EXPECT_FALSE(Forms::existing<frmPrevew>());
    ASSERT_FALSE(DialogSeam::messages().isEmpty());
    EXPECT_EQ(DialogSeam::messages().last(), w.messages.stopped->text().arg("000091").arg(2));
    EXPECT_EQ(columnOf(w.rows(), Batch::Cno), (QStringList{"000091", "000092"}));
    EXPECT_EQ(Reader::cheques().size(), 1);
}

// Esc on the manual window during a run stops it once the cheque in hand is
// done; the window stays with the rows not printed.
TEST_P(ManualWindow, EscDuringARunStopsItAndKeepsTheRowsNotPrinted)
{
    frmManual& w = manual();
    ASSERT_NO_FATAL_FAILURE(startRunOfThree(w));
    QTest::keyClick(&w, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w.run->running());
    EXPECT_TRUE(Forms::existing<frmManual>());
    EXPECT_EQ(DialogSeam::messages().last(), w.messages.cancelled->text().arg(1).arg(3).arg(1));
    EXPECT_EQ(columnOf(w.rows(), Batch::Cno), (QStringList{"000091", "000092"}));
    EXPECT_EQ(Reader::cheques().size(), 1);
    EXPECT_EQ(w.txtCno->text(), "000091") << "the starting number is the first free one";
    EXPECT_EQ(w.windowTitle(), "Print from Manual Batch.");
}

// Clear Data and Set Data let rows neither printed nor stored go only on
// the user's word: Enter keeps them (a real box), Discard lets them go.
TEST_P(ManualWindow, RowsNeitherPrintedNorStoredGoOnlyWhenTheUserSaysSo)
{
    frmManual& w = manual();
    chooseBatch(w, {"Zed", "Amy"});
    const QString clear = w.findChild<QLabel*>("lblUnstoredClear")->text().arg(2);
    const QString replace = w.findChild<QLabel*>("lblUnstoredReplace")->text().arg(2);
    for (const auto& [button, asked] : {std::pair{w.Command2, clear}, std::pair{w.Command3, replace}}) {
        SCOPED_TRACE(button->text().toStdString());
        fill(w, "300");
        const Batch::Rows rows = w.rows();
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(TestSupport::realMessageBox([&] { QTest::mouseClick(button, Qt::LeftButton); }).text, asked);
        EXPECT_EQ(w.rows(), rows);

        w.txtAmt->setText("500");
        press(button, QMessageBox::Discard);
        EXPECT_EQ(DialogSeam::messages().value(0), asked);
        EXPECT_NE(w.rows(), rows);
    }
}

QUILLET_ENGINES(ManualWindow);

}  // namespace
