// The payment and receipt voucher windows, driven with keys and mouse: the
// bill-line grid's editor and total, opening, saving, deleting and the logo.

#include "Relay.h"
#include "VoucherWindowFixture.h"
#include "data/unsure/UnsureWrite.h"
#include "data/unsure/UnsureTexts.h"
#include "kit/ShellLink.h"
#include "runtime/ErrorDetail.h"

TEST_P(VoucherWindows, EditsCommitThroughTheRulesWhenAnotherCellIsClicked)
{
    frmPV* w = open<frmPV>(addCheque(1, two, 100));
    ASSERT_TRUE(w);
    w->grid->addRow();
    select(w, 1, 2);
    type(w, "not a date");
    EXPECT_TRUE(w->Text1->isVisible());
    clickCell(w, 1, 4);
    EXPECT_EQ(cell(w, 1, 2), today());
    EXPECT_FALSE(w->Text1->isVisible());
    type(w, "abc");
    clickCell(w, 2, 4);
    EXPECT_EQ(cell(w, 1, 4), "0.00");
    type(w, "12.5");
    clickCell(w, 1, 1);
    EXPECT_EQ(cell(w, 2, 4), "12.5");
    EXPECT_EQ(w->lblTotal->text(), "12.50");
    // Down commits as typed: the word stays and counts nothing.
    select(w, 1, 4);
    type(w, "xyz");
    QTest::keyClick(w->Text1, Qt::Key_Down);
    EXPECT_EQ(cell(w, 1, 4), "xyz");
    EXPECT_EQ(w->FG->currentRow(), 1);
    w->grid->getTot();
    EXPECT_EQ(w->lblTotal->text(), "12.50");
    // Down on the last line and Up on the first leave the row.
    type(w, "q");
    QTest::keyClick(w->Text1, Qt::Key_Down);
    EXPECT_EQ(w->FG->currentRow(), 1);
    EXPECT_EQ(w->FG->rowCount(), 2);
}

TEST_P(VoucherWindows, EscapeKeepsTheTextAndTheEditorStartsFromTheKeyOrTheCell)
{
    frmPV* w = open<frmPV>(addCheque(1, two, 100));
    ASSERT_TRUE(w);
    w->FG->setItem(0, 1, new QTableWidgetItem(QStringLiteral("B7")));
    select(w, 1, 1);
    type(w, "Z");
    EXPECT_EQ(w->Text1->toPlainText(), "Z");
    QTest::keyClicks(w->Text1, "Q");
    QTest::keyClick(w->Text1, Qt::Key_Escape);
    EXPECT_FALSE(w->Text1->isVisible());
    EXPECT_EQ(cell(w, 1, 1), "B7");
    EXPECT_TRUE(w->FG->hasFocus());
    const QRect r = w->FG->visualRect(w->FG->model()->index(0, 1));
    QTest::mouseDClick(w->FG->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_TRUE(w->Text1->isVisible());
    EXPECT_EQ(w->Text1->toPlainText(), "B7");
    EXPECT_EQ(w->Text1->textCursor().position(), 2);
    // The serial column is never the current cell.
    QTest::keyClick(w->Text1, Qt::Key_Escape);
    clickCell(w, 1, 0);
    EXPECT_EQ(w->FG->currentColumn(), 1);
}

TEST_P(VoucherWindows, RemRowKeepsTheLastLineAndTheReceiptTotalsOnACellMove)
{
    frmRV* w = open<frmRV>(addCheque(1, two, 0, 10));
    ASSERT_TRUE(w);
    select(w, 1, 1);
    QTest::mouseClick(w->Command7, Qt::LeftButton);
    EXPECT_EQ(w->FG->rowCount(), 1);
    QTest::mouseClick(w->Command6, Qt::LeftButton);
    QTest::mouseClick(w->Command6, Qt::LeftButton);
    w->FG->setItem(0, 4, new QTableWidgetItem(QStringLiteral("10")));
    w->FG->setItem(1, 4, new QTableWidgetItem(QStringLiteral("abc")));
    select(w, 2, 1);
    EXPECT_EQ(w->Label3->text(), "10.00");
    select(w, 3, 1);
    QTest::mouseClick(w->Command7, Qt::LeftButton);
    EXPECT_EQ(w->FG->rowCount(), 2);
    // Enter does not start a second line in the receipt's editor.
    select(w, 1, 3);
    type(w, "ab");
    QTest::keyClick(w->Text1, Qt::Key_Return);
    EXPECT_EQ(w->Text1->toPlainText(), "ab");
}

TEST_P(VoucherWindows, AStoredVoucherLoadsNumberedLinesAndAThreeDecimalTotal)
{
    const int c = addCheque(1, three, 1234.5);
    VoucherRecords::Voucher v;
    v.number = QStringLiteral("12");
    v.amount = QStringLiteral("1234.5");
    v.voucherDate = QDate(2024, 3, 20);
    v.chequeDate = QDate(2024, 3, 15);
    ASSERT_EQ(VoucherRecords::save(Db::main(), Kind::Payment, 1, c, v,
                                   {{"B1", "", "", "1000"}, {"B2", "", "", "234.5"}, {"B3", "", "", ""}}, "1000")
                  .result,
              VoucherRecords::Result::Saved);
    frmPV* w = open<frmPV>(c);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->txtNo->text(), "00012");
    EXPECT_EQ(w->txtAmount->text(), "1,234.500");
    EXPECT_EQ(w->dt->date(), QDate(2024, 3, 20));
    EXPECT_EQ(w->lblDate->text(), "15-03-2024");
    EXPECT_TRUE(w->Command5->isEnabled());
    EXPECT_EQ(w->lblNew->text(), QString::number(c));
    EXPECT_EQ(w->FG->rowCount(), 3);
    EXPECT_EQ((QStringList{cell(w, 1, 0), cell(w, 2, 0), cell(w, 3, 0)}), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(cell(w, 2, 4), "234.500");
    EXPECT_EQ(w->lblTotal->text(), "1,234.500");
    EXPECT_EQ(gAmtFormat, "0.000");
}

TEST_P(VoucherWindows, ANewVoucherIsFilledFromTheChequeAndASecondChequeStartsClear)
{
    const int first = addCheque(1, two, 1234.5);
    frmPV* w = open<frmPV>(first);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Payment Voucher");
    EXPECT_EQ(w->txtNo->text(), "00001");
    EXPECT_EQ(w->txtAmount->text(), "1,234.50");
    EXPECT_EQ(w->lblCno->text(), "000123");
    EXPECT_EQ(w->lblDate->text(), "15-03-2024");
    EXPECT_EQ(w->lblBank->text(), "HSBC");
    EXPECT_EQ(w->txtPay->text(), "ALPHA");
    EXPECT_EQ(w->txtBeing->text(), "RENT");
    EXPECT_EQ(w->dt->date(), QDate::currentDate());
    EXPECT_FALSE(w->Command5->isEnabled());
    EXPECT_EQ(w->lblTotal->text(), "0.00");
    EXPECT_EQ(w->FG->horizontalHeaderItem(4)->text(), "Amount");

    w->FG->setItem(0, 1, new QTableWidgetItem(QStringLiteral("OLD")));
    w->CheckCash->setChecked(true);
    w->txtDesc->setPlainText(QStringLiteral("old"));
    DialogSeam::queueButton(QMessageBox::Discard);  // the entries typed
    EXPECT_EQ(open<frmPV>(addCheque(1, two, 5, 0, QStringLiteral("BETA"))), w);
    EXPECT_EQ(cell(w, 1, 1), "");
    EXPECT_FALSE(w->CheckCash->isChecked());
    EXPECT_TRUE(w->txtDesc->toPlainText().isEmpty());
    EXPECT_EQ(w->txtPay->text(), "BETA");

    frmRV* r = open<frmRV>(addCheque(1, two, 0, 1234.5));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->windowTitle(), "Receipt Voucher");
    EXPECT_EQ(r->txtAmount->text(), "1234.50");
    EXPECT_TRUE(r->Command5->isEnabled());
    EXPECT_FALSE(r->txtAmount->isReadOnly());
    // Another company's cheque opens nothing.
    Forms::unload<frmRV>();
    DialogSeam::clear();
    EXPECT_FALSE(open<frmRV>(addCheque(2, two, 0, 9)));
    EXPECT_EQ(DialogSeam::messages().size(), 1);
}

TEST_P(VoucherWindows, SaveStoresPrintsAndClosesAndARefusalKeepsTheWindowAsTyped)
{
    const int c = addCheque(1, two, 300);
    frmPV* w = open<frmPV>(c);
    ASSERT_TRUE(w);
    select(w, 1, 1);
    type(w, "B1");
    select(w, 1, 4);
    type(w, "300");
    w->grid->addRow();  // a blank line is neither stored nor printed
    QTest::mouseClick(w->cmd, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Forms::existing<frmPV>());
    const auto stored = VoucherRecords::find(Db::main(), Kind::Payment, 1, c);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->amount, "300.00");
    EXPECT_EQ(VoucherRecords::lines(Db::main(), Kind::Payment, 1, c, "100"),
              (QList<Line>{{"B1", "", "", "300.00"}}));
    frmRP* page = Forms::existing<frmRP>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->item(QStringLiteral("lblVno"))->text(), "Voucher No. 00001");
    EXPECT_EQ(page->FG->rowCount(), 1);

    // Another cheque's voucher may not take the same number.
    frmPV* second = open<frmPV>(addCheque(1, two, 10));
    second->txtNo->setText(QStringLiteral("1"));
    DialogSeam::clear();
    EXPECT_FALSE(second->cmd_Click());
    EXPECT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().value(0).contains("already used"));
    EXPECT_EQ(second->txtNo->text(), "1");
    EXPECT_TRUE(Forms::existing<frmPV>());

    // A receipt amount that is no number is named and nothing is stored.
    frmRV* r = open<frmRV>(addCheque(1, two, 0, 10));
    r->txtAmount->setText(QStringLiteral("ten"));
    DialogSeam::clear();
    EXPECT_FALSE(r->cmd_Click());
    EXPECT_TRUE(DialogSeam::messages().value(0).contains("\"ten\""));
    EXPECT_EQ(count("SELECT count(*) FROM tblRV"), 0);
    // A receipt keeps no blank line either.
    r->txtAmount->setText(QStringLiteral("10"));
    select(r, 1, 4);
    type(r, "0");
    r->grid->addRow();
    select(r, 2, 3);
    type(r, "Fee");
    select(r, 2, 4);
    type(r, "10");
    ASSERT_TRUE(r->cmd_Click()) << DialogSeam::messages().join("|").toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM tblRVDet"), 1);
}

TEST_P(VoucherWindows, DeleteAsksRemovesTheRowAndKeepsTheWindowWithoutAStoredVoucher)
{
    const int c = addCheque(1, two, 100);
    ASSERT_EQ(VoucherRecords::save(Db::main(), Kind::Payment, 1, c, {QStringLiteral("5"), {}, {}, {}, "100"},
                                   {{"B1", "", "", "1"}}, "100")
                  .result,
              VoucherRecords::Result::Saved);
    frmPV* w = open<frmPV>(c);
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::No);
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    EXPECT_TRUE(VoucherRecords::find(Db::main(), Kind::Payment, 1, c));
    DialogSeam::queueButton(QMessageBox::Yes);
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(DialogSeam::messages(), (QStringList{"Do you want to Delete the Voucher ", "Do you want to Delete the Voucher "}));
    EXPECT_FALSE(Forms::existing<frmPV>());
    EXPECT_FALSE(VoucherRecords::find(Db::main(), Kind::Payment, 1, c));
    EXPECT_EQ(count("SELECT count(*) FROM tblPVDet WHERE pvauto = ?", {c}), 1);

    frmRV* r = open<frmRV>(addCheque(1, two, 0, 5));
    DialogSeam::queueButton(QMessageBox::Yes);
    QTest::mouseClick(r->Command5, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Forms::existing<frmRV>());
}

TEST_P(VoucherWindows, TheLogoIsPerCompanyAndDeleteClearsItByKind)
{
    modReg::saveSetting(QStringLiteral("Quillet"), QStringLiteral("2"), QStringLiteral("Logo"), QStringLiteral("/x.jpg"));
    frmPV* w = open<frmPV>(addCheque(1, two, 1));
    DialogSeam::queueText(QStringLiteral("/pics/logo.jpg"));
    QTest::mouseClick(w->Command4, Qt::LeftButton);
    EXPECT_EQ(w->txtPath->text(), "/pics/logo.jpg");
    EXPECT_EQ(logo(1), "/pics/logo.jpg");
    frmRV* r = open<frmRV>(addCheque(1, two, 0, 1));
    r->Form_Activate();
    EXPECT_EQ(r->txtPath->text(), "/pics/logo.jpg");
    r->txtPath->setFocus();
    QTest::keyClick(r->txtPath, Qt::Key_Delete);
    EXPECT_EQ(r->txtPath->text(), "");
    EXPECT_EQ(logo(1), "");
    w->txtPath->setFocus();
    QTest::keyClick(w->txtPath, Qt::Key_Delete);
    EXPECT_EQ(w->txtPath->text(), "None");
    EXPECT_EQ(logo(1), "None");
    EXPECT_EQ(logo(2), "/x.jpg");
}

TEST_P(VoucherWindows, WidthsSurviveClosingAndCopyFlexCopiesTheGrid)
{
    frmPV* w = open<frmPV>(addCheque(1, two, 1));
    EXPECT_EQ(w->FG->columnWidth(3), 253);  // 3800 twips
    w->FG->setColumnWidth(3, 300);
    w->FG->setItem(0, 1, new QTableWidgetItem(QStringLiteral("B1")));
    w->FG->setItem(0, 4, new QTableWidgetItem(QStringLiteral("5")));
    VoucherFill f;
    w->grid->copyFlex(f);
    frmRP* page = frmRP::openFilled(f);
    ASSERT_EQ(page->FG->rowCount(), w->FG->rowCount());
    ASSERT_EQ(page->FG->columnCount(), w->FG->columnCount());
    for (int c = 0; c < w->FG->columnCount(); ++c) {
        EXPECT_EQ(page->FG->columnWidth(c), w->FG->columnWidth(c)) << c;
        EXPECT_EQ(page->FG->horizontalHeaderItem(c)->text(), w->FG->horizontalHeaderItem(c)->text());
        EXPECT_EQ(page->FG->item(0, c)->text(), cell(w, 1, c)) << c;
    }
    DialogSeam::queueButton(QMessageBox::Discard);  // the lines typed above
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Forms::existing<frmPV>());
    w = open<frmPV>(addCheque(1, two, 1));
    EXPECT_EQ(w->FG->columnWidth(3), 300);
}

// A voucher never goes into the register without the number its window
// shows: an emptied number box is refused, in words, and nothing is stored.
TEST_P(VoucherWindows, AVoucherWithoutANumberIsRefusedAndNothingIsStored)
{
    const QString refused = "The voucher has no number. Give it its number; nothing was saved.";
    const auto tryEmpty = [&](auto* w, const char* table) {
        ASSERT_TRUE(w);
        EXPECT_EQ(w->txtNo->text(), "00001");
        w->txtNo->setText(QStringLiteral("  "));
        DialogSeam::clear();
        QTest::mouseClick(w->cmd, Qt::LeftButton);
        EXPECT_EQ(DialogSeam::messages(), QStringList{refused}) << table;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(table)), 0) << table;
        EXPECT_EQ(w->txtNo->text(), "  ") << "the window keeps what was typed";
        w->txtNo->setText(QStringLiteral("00001"));
        DialogSeam::clear();
        EXPECT_TRUE(w->cmd_Click()) << DialogSeam::messages().join("|").toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE trim(%2) = '00001'")
                            .arg(table, QString(table) == QLatin1String("tblPV") ? "pvno" : "rvno")),
                  1)
            << table;
    };
    tryEmpty(open<frmPV>(addCheque(1, two, 300)), "tblPV");
    tryEmpty(open<frmRV>(addCheque(1, two, 0, 10)), "tblRV");
}

// A receipt Save cut off after the server stored it, then corrected in the
// same window and saved: the voucher is its cheque's one, so the correction
// is saved over the stored voucher, told once, named as a receipt (from its
// payer); nothing is stored twice.
TEST_P(VoucherWindows, ACorrectionAfterALostSaveIsSavedOverTheStoredVoucherInItsWindow)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    const int c = addCheque(1, two, 0, 10, QStringLiteral("ECHO CORP"));
    frmRV* w = open<frmRV>(c);
    ASSERT_TRUE(w);
    select(w, 1, 4);
    type(w, "10");
    DialogSeam::clear();
    TestSupport::answerLost(*relay, [&] { QTest::mouseClick(w->cmd, Qt::LeftButton); });
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_EQ(Db::splitDetail(DialogSeam::messages()[0]).text, Db::unknownText());
    ASSERT_EQ(Forms::existing<frmRV>(), w);
    select(w, 1, 4);
    type(w, "7");
    DialogSeam::clear();
    QTest::mouseClick(w->cmd, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(DialogSeam::messages(),
              QStringList{Db::correctedOverText("The voucher 00001 of the cheque 000123 from ECHO CORP for 10.00")});
    EXPECT_EQ(VoucherRecords::lines(Db::main(), Kind::Receipt, 1, c, "100"), (QList<Line>{{"", "", "", "7.00"}}));
    EXPECT_EQ(count("SELECT count(*) FROM tblRV"), 1);
}

QUILLET_ENGINES(VoucherWindows);

TEST(BillGridText, PadCellCutsOrPadsWithATab)
{
    EXPECT_EQ(BillGrid::padCell(QStringLiteral("abcdef"), QStringLiteral("L"), 4), "abcd");
    EXPECT_EQ(BillGrid::padCell(QStringLiteral("abcd"), QStringLiteral("R"), 4), "abcd");
    EXPECT_EQ(BillGrid::padCell(QStringLiteral("ab"), QStringLiteral("L"), 4), "ab\t");
    EXPECT_EQ(BillGrid::padCell(QStringLiteral("ab"), QStringLiteral("R"), 4), "\tab");
}

TEST_P(VoucherWindows, TheHiddenTextButtonWritesTheGridIntoTheDescription)
{
    frmPV* w = open<frmPV>(addCheque(1, two, 1));
    EXPECT_TRUE(w->Command8->isHidden());
    EXPECT_TRUE(w->Command9->isHidden());
    w->FG->setItem(0, 1, new QTableWidgetItem(QStringLiteral("B1")));
    w->Command8_Click();
    EXPECT_EQ(w->txtDesc->toPlainText(), QStringLiteral("SN\tBill No\tDate\tDescription\t\n\tB1\t\t\t\n"));
}

TEST_P(VoucherWindows, TabGoesFromCellToCellAndLeavesTheGridOnlyAtItsEnds)
{
    for (const bool payment : {true, false}) {
        SCOPED_TRACE(payment ? "frmPV" : "frmRV");
        VoucherWindow* w = payment ? static_cast<VoucherWindow*>(open<frmPV>(addCheque(1, two, 100)))
                                   : open<frmRV>(addCheque(1, two, 0, 100));
        ASSERT_TRUE(w);
        w->grid->addRow();
        select(w, 1, 1);
        type(w, "B1");
        press(Qt::Key_Tab);  // the edit ends through the rules, the next cell is current
        EXPECT_EQ(cell(w, 1, 1), "B1");
        EXPECT_FALSE(w->Text1->isVisible());
        EXPECT_TRUE(w->FG->hasFocus());
        EXPECT_EQ(w->FG->currentColumn(), 2);
        type(w, "not a date");
        press(Qt::Key_Tab);
        EXPECT_EQ(cell(w, 1, 2), today());
        press(Qt::Key_Tab);
        EXPECT_EQ(w->FG->currentColumn(), 4);
        type(w, "60");
        press(Qt::Key_Tab);  // on to the next line's first cell
        EXPECT_EQ(w->FG->currentRow(), 1);
        EXPECT_EQ(w->FG->currentColumn(), 1);
        for (int i = 0; i < 3; ++i)
            press(Qt::Key_Tab);
        type(w, "40");
        press(Qt::Key_Tab);  // the last cell: the focus leaves the grid, the edit kept
        EXPECT_EQ(cell(w, 2, 4), "40");
        EXPECT_EQ(QApplication::focusWidget(), w->Command6);
        EXPECT_EQ(w->lblTotal->text(), "100.00");
        // Shift+Tab comes back to the last cell and walks back to the first.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(w->FG->hasFocus());
        EXPECT_EQ(w->FG->currentRow(), 1);
        EXPECT_EQ(w->FG->currentColumn(), 4);
        for (int i = 0; i < 7; ++i)
            press(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(w->FG->currentRow(), 0);
        EXPECT_EQ(w->FG->currentColumn(), 1);
        type(w, "B9");
        press(Qt::Key_Tab, Qt::ShiftModifier);  // the first cell: the focus leaves backwards
        EXPECT_EQ(cell(w, 1, 1), "B9");
        EXPECT_NE(QApplication::focusWidget(), w->FG);
        EXPECT_NE(QApplication::focusWidget(), w->Text1);
        EXPECT_NE(QApplication::focusWidget(), w->Command6);
        EXPECT_TRUE(Forms::existing<frmPV>() || Forms::existing<frmRV>());
    }
}

// Each window shows its cheque's account decimals, and its total follows
// every key of an edit, before anything commits it.
TEST_P(VoucherWindows, TheTotalFollowsEachKeyAtTheAccountsDecimals)
{
    frmPV* pv = open<frmPV>(addCheque(1, two, 100));
    ASSERT_TRUE(pv);
    EXPECT_EQ(pv->txtAmount->text(), "100.00");
    EXPECT_EQ(pv->lblTotal->text(), "0.00");
    pv->grid->addRow();
    select(pv, 1, 4);
    type(pv, "6");
    EXPECT_EQ(pv->lblTotal->text(), "6.00");
    QTest::keyClicks(pv->Text1, "0");
    EXPECT_EQ(pv->lblTotal->text(), "60.00");
    QTest::keyClick(pv->Text1, Qt::Key_Down);
    type(pv, "40");
    EXPECT_EQ(pv->lblTotal->text(), "100.00");
    // A line taken out leaves the total too.
    QTest::keyClick(pv->Text1, Qt::Key_Escape);
    QTest::mouseClick(pv->Command7, Qt::LeftButton);
    EXPECT_EQ(pv->lblTotal->text(), "60.00");

    frmRV* rv = open<frmRV>(addCheque(1, three, 0, 7.5));
    ASSERT_TRUE(rv);
    EXPECT_EQ(rv->txtAmount->text(), "7.500");
    EXPECT_EQ(rv->Label3->text(), "0.000");
    select(rv, 1, 4);
    type(rv, "1.2");
    EXPECT_EQ(rv->Label3->text(), "1.200");
    QTest::keyClicks(rv->Text1, "5");
    EXPECT_EQ(rv->Label3->text(), "1.250");
    // The payment window keeps its own decimals beside the receipt's.
    QApplication::setActiveWindow(pv);
    QCoreApplication::processEvents();
    pv->grid->getTot();
    EXPECT_EQ(pv->lblTotal->text(), "60.00");
}

// Closing a voucher window that holds unsaved entries asks: stay keeps them,
// discard lets them go, save stores them; a window as loaded closes at once.
TEST_P(VoucherWindows, ClosingWithTypedLinesAsksFirst)
{
    const int c = addCheque(1, two, 100);
    frmPV* w = open<frmPV>(c);
    ASSERT_TRUE(w);
    DialogSeam::clear();
    select(w, 1, 4);
    type(w, "100");
    DialogSeam::queueButton(QMessageBox::Cancel);
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().first().contains("not saved"));
    ASSERT_EQ(Forms::existing<frmPV>(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->grid->typedLines(), (QList<Line>{{"", "", "", "100"}}));
    // The window's close box asks too.
    DialogSeam::queueButton(QMessageBox::Cancel);
    w->close();  // as the close box does
    QCoreApplication::processEvents();
    EXPECT_EQ(DialogSeam::messages().size(), 2);
    EXPECT_TRUE(w->isVisible());
    // Opening another cheque's voucher in the window asks as well.
    DialogSeam::queueButton(QMessageBox::Cancel);
    EXPECT_EQ(open<frmPV>(addCheque(1, two, 5)), w);
    EXPECT_EQ(DialogSeam::messages().size(), 3);
    EXPECT_EQ(w->lblRef->text(), QString::number(c));
    // Save stores the entries (and shows them for printing), then closes.
    DialogSeam::queueButton(QMessageBox::Save);
    w->close();  // as the close box does
    QCoreApplication::processEvents();
    EXPECT_FALSE(Forms::existing<frmPV>() && Forms::existing<frmPV>()->isVisible());
    EXPECT_EQ(VoucherRecords::lines(Db::main(), Kind::Payment, 1, c, "100"), (QList<Line>{{"", "", "", "100.00"}}));
    EXPECT_TRUE(Forms::existing<frmRP>());

    // Discard closes and stores nothing; a window as opened closes unasked.
    frmRV* r = open<frmRV>(addCheque(1, two, 0, 10));
    ASSERT_TRUE(r);
    DialogSeam::clear();
    QTest::mouseClick(r->Command2, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    EXPECT_FALSE(Forms::existing<frmRV>());
    r = open<frmRV>(addCheque(1, two, 0, 10));
    r->txtPay->setFocus();
    QTest::keyClicks(r->txtPay, "X");
    DialogSeam::queueButton(QMessageBox::Discard);
    QTest::mouseClick(r->Command2, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_FALSE(Forms::existing<frmRV>());
    EXPECT_EQ(count("SELECT count(*) FROM tblRV"), 0);
}

// Quitting the program (the icon bar's close, the cheque window's Exit) asks
// a voucher window with typed lines as its close box does: Cancel keeps the
// program, the window and the line.
TEST_P(VoucherWindows, QuittingWithTypedLinesAsksFirst)
{
    frmPV* w = open<frmPV>(addCheque(1, two, 100));
    ASSERT_TRUE(w);
    DialogSeam::clear();
    select(w, 1, 4);
    type(w, "60");
    DialogSeam::queueButton(QMessageBox::Cancel);
    EXPECT_FALSE(ShellLink::otherWindowsMayEnd());
    EXPECT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->grid->typedLines(), (QList<Line>{{"", "", "", "60"}}));
    DialogSeam::queueButton(QMessageBox::Discard);
    EXPECT_TRUE(ShellLink::otherWindowsMayEnd());
    EXPECT_FALSE(Forms::existing<frmPV>() && Forms::existing<frmPV>()->isVisible());
    EXPECT_EQ(count("SELECT count(*) FROM tblPV"), 0);
    // Nothing typed: nothing asked.
    DialogSeam::clear();
    EXPECT_TRUE(ShellLink::otherWindowsMayEnd());
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
}

// Tab from the voucher date into a filled payee or payer box puts the cursor
// at the end of the name, nothing selected: the next key adds to it.
TEST_P(VoucherWindows, TabIntoTheFilledPayerBoxKeepsItsText)
{
    for (const bool payment : {false, true}) {
        SCOPED_TRACE(payment ? "frmPV" : "frmRV");
        VoucherWindow* w = payment ? static_cast<VoucherWindow*>(open<frmPV>(addCheque(1, two, 100)))
                                   : open<frmRV>(addCheque(1, two, 0, 100));
        ASSERT_TRUE(w);
        tabOutOf(w->dt);
        ASSERT_TRUE(w->txtPay->hasFocus());
        EXPECT_FALSE(w->txtPay->hasSelectedText());
        EXPECT_EQ(w->txtPay->cursorPosition(), w->txtPay->text().size());
        press(Qt::Key_S);
        EXPECT_EQ(w->txtPay->text(), "ALPHAs");
        // Shift+Tab back into it alike.
        press(Qt::Key_Tab);
        press(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_TRUE(w->txtPay->hasFocus());
        EXPECT_FALSE(w->txtPay->hasSelectedText());
    }
}

// A Save cut off after the server stored it: closing the window says once
// that it may have been stored, never that its entries are not saved;
// entries changed since are asked about in one question that says both.
TEST_P(VoucherWindows, ClosingAfterASaveThatMayHaveBeenStoredSaysOneTrueSentence)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed since" : "as saved");
        frmPV* w = open<frmPV>(addCheque(1, two, 100));
        ASSERT_TRUE(w);
        select(w, 1, 4);
        type(w, "100");
        DialogSeam::clear();
        TestSupport::answerLost(*relay, [&] { QTest::mouseClick(w->cmd, Qt::LeftButton); });
        ASSERT_EQ(DialogSeam::messages().size(), 1);
        EXPECT_EQ(Db::splitDetail(DialogSeam::messages()[0]).text, Db::unknownText());
        if (changed)
            w->txtBeing->setText(QStringLiteral("Rent"));
        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::Discard);
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(DialogSeam::messages(),
                  QStringList{changed ? "What you last saved in this voucher may have been stored, which the server "
                                        "could not tell yet: Quillet asks it at the next Save or start and tells you "
                                        "then. The changes made since are not saved. Save them before closing?"
                                      : Db::closedUnknownText()});
        EXPECT_FALSE(Forms::existing<frmPV>() && Forms::existing<frmPV>()->isVisible());
    }
    EXPECT_EQ(count("SELECT count(*) FROM tblPV"), 2);
}
