// The register's row actions on the real window: marks, rights, "Edit" and
// "&Delete", and the two cheque dialogs keyed in and saved.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include "DisplayInput.h"
#include "RegisterFixture.h"
#include "Relay.h"
#include "app/Openers.h"
#include "register/ChequeRecords.h"
#include "register/RegisterModel.h"
#include "register/frmAdj.h"
#include "register/frmRecieve.h"
#include "register/frmRep.h"
#include "data/DbFailure.h"
#include "data/NumberedCheque.h"
#include "data/unsure/UnsureTexts.h"
#include "data/unsure/UnsureWrite.h"
#include "runtime/ErrorDetail.h"
#include "ui/Dialogs.h"
#include "vouchers/VoucherWindows.h"

using Register::Mark;

namespace {

const QDate D(2026, 3, 10);
const QString kDenied = "Access Denied" + QString(27, ' ');
const QString kDeleteDenied = "Access denied" + QString(25, ' ');
const QString kInvalid = "Enter valid Details" + QString(31, ' ');
const QString kReceivedBefore = "The received cheque %1 is in the register already under this number.";

class RowActions : public RegisterDb {
protected:
    // Presses `save` answering `answer` to the one question it must ask:
    // whether to store another cheque beside the stored one it names.
    static testing::AssertionResult askedAnother(QWidget* save, QMessageBox::StandardButton answer, const QString& named)
    {
        DialogSeam::clear();
        DialogSeam::queueButton(answer);
        QTest::mouseClick(save, Qt::LeftButton);
        const QStringList said = DialogSeam::messages();
        if (said.size() != 1)
            return testing::AssertionFailure() << "told " << said.join(" | ").toStdString();
        if (!said[0].startsWith(named))
            return testing::AssertionFailure() << "asked " << said[0].toStdString();
        const QStringList buttons = DialogSeam::taken()[0].buttons;
        if (buttons != QStringList{"Store another cheque", "Cancel"})
            return testing::AssertionFailure() << "offered " << buttons.join(", ").toStdString();
        return testing::AssertionSuccess();
    }
    void SetUp() override
    {
        RegisterDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        frmRep::today = [] { return D; };
        ab = addAccount("AB-1", 1, "100");
        addAccount("AAA-2");  // sorts before "All"
        const QDateTime entered(D, QTime(9, 0));
        issued = addCheque({ab, "AB-1", "Payee", entered, D, 10.0, 0.0, 1, 1, "Prepared", "0", 1, "R-1"});
        received = addCheque({ab, "AB-1", "Giver", entered, D, 0.0, 7.0, 2, 1, "Prepared"});
        issued2 = addCheque({ab, "AB-1", "Payee", entered, D.addDays(1), 20.5, 0.0, 3, 1, "Prepared"});
        DialogSeam::clear();
    }
    void TearDown() override
    {
        frmRep::today = [] { return QDate::currentDate(); };
        RegisterDb::TearDown();
    }

    frmRep* openWindow()
    {
        frmRep::open();
        frmRep* w = Forms::existing<frmRep>();
        QCoreApplication::processEvents();
        return w;
    }
    static void showPrepared(frmRep* w)
    {
        w->FrameTab1->setCurrentIndex(2);
        w->pcmbBank->setEditText("AB-1");
        QTest::mouseClick(w->cmd11, Qt::LeftButton);
    }
    static QPoint cellPos(frmRep* w, int gridRow, int column = 3)
    {
        return w->FG->visualRect(w->model->index(gridRow - 1, column)).center();
    }
    // Through the window, as Qt routes the user's presses.
    static QPoint windowPos(frmRep* w, int gridRow)
    {
        return w->FG->viewport()->mapTo(w, cellPos(w, gridRow));
    }
    static void click(frmRep* w, int gridRow)
    {
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, windowPos(w, gridRow));
    }
    static void doubleClick(frmRep* w, int gridRow)
    {
        QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, windowPos(w, gridRow));
        QCoreApplication::processEvents();
    }
    // A dialog takes key focus once it is the active window.
    static void activate(QWidget* d)
    {
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d, kWindowWaitMs));
    }
    // The register's Receive (receiving) or Add window, opened by its button and active.
    static ChequeDialog* openDialog(frmRep* w, bool receiving)
    {
        QTest::mouseClick(receiving ? w->Command1 : w->Command5, Qt::LeftButton);
        ChequeDialog* d = receiving ? static_cast<ChequeDialog*>(Forms::existing<frmRecieve>())
                                    : static_cast<ChequeDialog*>(Forms::existing<frmAdj>());
        if (d)
            activate(d);
        return d;
    }
    static Mark mark(frmRep* w, int gridRow) { return w->model->grid().mark(gridRow); }
    static int count() { return Db::scalar(db(), "SELECT COUNT(*) FROM tblChequeDet").toInt(); }
    static void typeInto(QWidget* box, const QString& text)
    {
        box->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(box, text);
    }
    // Leaves a box the way the user does: Tab to the next control.
    static void leave(QWidget* box) { QTest::keyClick(box, Qt::Key_Tab); }
    static void type(QLineEdit* box, const QString& text)
    {
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
        leave(box);
    }
    static void fill(ChequeDialog* d, const QString& bank, const QString& payee, const QString& cno,
                     const QString& amount, const QString& status)
    {
        d->Combo2->setEditText(bank);
        d->Combo1->setEditText(payee);
        type(d->TxtCno, cno);
        type(d->Text1, amount);
        d->cmbStatus->setCurrentIndex(d->cmbStatus->findText(status));
    }
    static QStringList items(QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }

    // The Receive window's Save of a cheque whose commit the server made
    // and whose answer was lost: told it may have been stored.
    ChequeDialog* receiveLost(TestSupport::Relay& relay, const QString& drawer, const QString& cno,
                              const QString& amount)
    {
        QTest::mouseClick(openWindow()->Command1, Qt::LeftButton);
        ChequeDialog* d = Forms::existing<frmRecieve>();
        if (!d)
            return nullptr;
        activate(d);
        fill(d, "AB-1", drawer, cno, amount, "Received");
        DialogSeam::clear();
        TestSupport::answerLost(relay, [&] { QTest::mouseClick(d->Command1, Qt::LeftButton); });
        EXPECT_EQ(DialogSeam::messages().size(), 1);
        EXPECT_EQ(Db::splitDetail(DialogSeam::messages().value(0)).text, Db::unknownText());
        return d;
    }

    int ab = 0, issued = 0, received = 0, issued2 = 0;
};

TEST_P(RowActions, ClicksMarkIssuedRowsAndShowTheReferenceAndUser)
{
    frmRep* w = openWindow();  // "Interval": never painted
    ASSERT_EQ(w->TextMatrix(2, 0).toInt(), issued);
    const int rows = w->Rows();
    click(w, 2);
    EXPECT_EQ(w->lblRef->text(), "Ref: R-1\r\nUser : Admin");
    EXPECT_EQ(mark(w, 2), Mark::White);
    click(w, 2);
    EXPECT_EQ(mark(w, 2), Mark::Blue);
    EXPECT_EQ(w->model->data(w->model->index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::blue));
    click(w, 2);
    EXPECT_EQ(mark(w, 2), Mark::White);

    click(w, 3);  // received
    EXPECT_EQ(mark(w, 3), Mark::None);
    EXPECT_EQ(w->lblRef->text(), "Ref: \r\nUser : Admin");
    w->lblRef->setText("kept");
    click(w, 1);  // brought forward
    EXPECT_EQ(w->lblRef->text(), "kept");
    click(w, rows - 2);  // "Total"
    EXPECT_EQ(w->lblRef->text(), "Ref: \r\nUser : ");
    EXPECT_EQ(w->model->grid().background(rows - 2, 1), Register::bandColour());
}

TEST_P(RowActions, PreparedStartsWhiteSelectAllMarksIssuedRowsAndARefreshClearsThem)
{
    frmRep* w = openWindow();
    gVchDec = "1000";  // another window's divisor: the rows keep their account's two decimals
    showPrepared(w);
    ASSERT_EQ(w->TextMatrix(3, 7), "7.00");
    ASSERT_EQ(w->TextMatrix(2, 7), "0.00");
    click(w, 2);
    EXPECT_EQ(mark(w, 2), Mark::Blue);  // painted white by the refresh
    click(w, 2);
    EXPECT_EQ(mark(w, 2), Mark::White);

    QTest::mouseClick(w->Command11, Qt::LeftButton);
    EXPECT_EQ(mark(w, 2), Mark::Blue);
    EXPECT_EQ(mark(w, 3), Mark::White);
    EXPECT_EQ(mark(w, 4), Mark::Blue);
    QTest::mouseClick(w->Command13, Qt::LeftButton);
    EXPECT_EQ(mark(w, 2), Mark::White);
    QTest::mouseClick(w->Command11, Qt::LeftButton);
    QTest::mouseClick(w->cmd11, Qt::LeftButton);
    for (int r = 2; r <= 4; ++r)
        EXPECT_EQ(mark(w, r), Mark::White);
}

TEST_P(RowActions, RightsOfAUserAgainstAnAdmin)
{
    gUserType = "User";
    frmRep* w = openWindow();
    w->FG->setCurrentIndex(w->model->index(1, 3));
    for (QPushButton* b : {w->Command8, w->Command3}) {
        DialogSeam::clear();
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(DialogSeam::messages(), QStringList{b == w->Command8 ? kDenied : kDeleteDenied});
    }
    DialogSeam::clear();
    doubleClick(w, 2);
    EXPECT_EQ(DialogSeam::messages(), QStringList{kDenied});
    EXPECT_FALSE(Forms::existing<frmAdj>());
    EXPECT_EQ(count(), 3);
    gUserType = "admin";  // other letter case: no administrator
    DialogSeam::clear();
    QTest::mouseClick(w->Command8, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{kDenied});

    // Anyone keys in cheques.
    gUserType = "User";
    DialogSeam::clear();
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    frmAdj* adj = Forms::existing<frmAdj>();
    ASSERT_TRUE(adj && adj->isVisible());
    EXPECT_TRUE(adj->Label4->text().isEmpty());
    EXPECT_EQ(adj->windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(adj->parentWidget());
    EXPECT_EQ(adj->dts->date(), w->dt->date());
    adj->Command2_Click();
    ASSERT_TRUE(w->Command1->isVisible());
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    frmRecieve* rec = Forms::existing<frmRecieve>();
    ASSERT_TRUE(rec && rec->isVisible());
    EXPECT_EQ(rec->windowModality(), Qt::NonModal);
    EXPECT_TRUE(rec->Label4->text().isEmpty());
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
}

TEST_P(RowActions, EditOpensTheRowsDialogByItsReceivedAmount)
{
    frmRep* w = openWindow();
    doubleClick(w, 2);
    frmAdj* adj = Forms::existing<frmAdj>();
    ASSERT_TRUE(adj && adj->isVisible());
    EXPECT_EQ(adj->Label4->text(), QString::number(issued));
    EXPECT_EQ(adj->parentWidget(), w);
    EXPECT_EQ(adj->windowModality(), Qt::NonModal);
    EXPECT_EQ(adj->Combo1->currentText(), "Payee");
    EXPECT_EQ(adj->Text1->text(), "10.00");
    EXPECT_EQ(mark(w, 2), Mark::White);  // the double-click's first press is one click
    click(w, 2);
    EXPECT_EQ(mark(w, 2), Mark::Blue);  // and the next click counts again

    // "Cheque Entry" meanwhile brings the open row forward unchanged.
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    EXPECT_EQ(adj->Label4->text(), QString::number(issued));
    EXPECT_EQ(adj->windowModality(), Qt::NonModal);

    w->FG->setCurrentIndex(w->model->index(2, 3));  // the received row
    QTest::mouseClick(w->Command8, Qt::LeftButton);
    frmRecieve* rec = Forms::existing<frmRecieve>();
    ASSERT_TRUE(rec && rec->isVisible());
    EXPECT_EQ(rec->Label4->text(), QString::number(received));
    EXPECT_EQ(rec->parentWidget(), w);
    EXPECT_EQ(rec->Text1->text(), "7.00");
    EXPECT_EQ(rec->Combo1->currentText(), "Giver");

    // The header, brought-forward and "Total" rows open nothing.
    Forms::unloadAll();
    w = openWindow();
    for (int row : {1, w->Rows() - 2}) {
        w->FG->setCurrentIndex(w->model->index(row - 1, 3));
        QTest::mouseClick(w->Command8, Qt::LeftButton);
    }
    EXPECT_FALSE(Forms::existing<frmAdj>());
    EXPECT_FALSE(Forms::existing<frmRecieve>());
}

TEST_P(RowActions, CreatePvAndCreateRvOpenTheVoucherOfTheSelectedChequeByItsKind)
{
    Openers::registerAll();
    frmRep* w = openWindow();
    EXPECT_TRUE(w->Command12->isVisible());
    EXPECT_TRUE(w->Command2->isVisible());
    const auto press = [&](QPushButton* b, int gridRow) {
        DialogSeam::clear();
        w->FG->setCurrentIndex(w->model->index(gridRow - 1, 3));
        QTest::mouseClick(b, Qt::LeftButton);
        return DialogSeam::messages();
    };
    const QString kZero = "Amount is Zero,Select a valid entry";
    EXPECT_EQ(press(w->Command12, 1), QStringList{"First select a valid row"});  // brought forward
    EXPECT_EQ(press(w->Command12, 3), QStringList{kZero});                       // a received cheque
    EXPECT_EQ(press(w->Command2, 2), QStringList{kZero});                        // an issued cheque
    EXPECT_TRUE(press(w->Command2, 1).isEmpty());                                // outside the cheques
    EXPECT_FALSE(Forms::existing<frmPV>());
    EXPECT_FALSE(Forms::existing<frmRV>());

    EXPECT_TRUE(press(w->Command12, 2).isEmpty());
    frmPV* pv = Forms::existing<frmPV>();
    ASSERT_TRUE(pv && pv->isVisible());
    EXPECT_EQ(pv->lblRef->text(), QString::number(issued));
    EXPECT_TRUE(press(w->Command2, 3).isEmpty());
    frmRV* rv = Forms::existing<frmRV>();
    ASSERT_TRUE(rv && rv->isVisible());
    EXPECT_EQ(rv->lblRef->text(), QString::number(received));
    Forms::unloadAll();
    Openers::clear();
}

TEST_P(RowActions, DeleteAsksAndRefreshesTheCurrentTabEitherWay)
{
    frmRep* w = openWindow();
    showPrepared(w);
    const int rows = w->Rows();
    const int late = addCheque({ab, "AB-1", "Late", QDateTime(D, QTime(11, 0)), D, 1.0, 0.0, 4, 1, "Prepared"});
    w->FG->setCurrentIndex(w->model->index(1, 3));
    DialogSeam::queueButton(QMessageBox::No);
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{w->lblMsg->text()});
    EXPECT_EQ(w->shownView(), Register::View::Prepared);
    EXPECT_EQ(w->Rows(), rows + 1);  // refreshed: the late row shows
    EXPECT_EQ(count(), 4);

    w->FG->setCurrentIndex(w->model->index(1, 3));
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    EXPECT_TRUE(cell(issued, "CAutokey").isNull());
    EXPECT_EQ(w->Rows(), rows);
    EXPECT_NE(w->TextMatrix(2, 0).toInt(), issued);

    // A row gone meanwhile: no question, a refresh.
    w->FG->setCurrentIndex(w->model->index(1, 3));
    const int gone = w->TextMatrix(2, 0).toInt();
    Db::exec(db(), "DELETE FROM tblChequeDet WHERE CAutokey = ?", {gone});
    DialogSeam::clear();
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    EXPECT_EQ(w->Rows(), rows - 1);
    (void)late;
}

TEST_P(RowActions, BothDialogsListTheRegistersEntriesWithoutAll)
{
    frmRep* w = openWindow();
    ASSERT_EQ(items(w->Combo2).first(), "AAA-2");  // "All" does not sort first
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    for (ChequeDialog* d : std::initializer_list<ChequeDialog*>{Forms::existing<frmAdj>(), Forms::existing<frmRecieve>()}) {
        ASSERT_TRUE(d);
        EXPECT_EQ(items(d->Combo2), (QStringList{"AAA-2", "AB-1"}));
        EXPECT_EQ(items(d->Combo1), QStringList{});  // no payees listed on the register
    }
}

TEST_P(RowActions, IssuedBoxesAndSaveMessages)
{
    openWindow()->Command5->click();
    frmAdj* d = Forms::existing<frmAdj>();
    ASSERT_TRUE(d);
    activate(d);
    type(d->TxtCno, "12");
    EXPECT_EQ(d->TxtCno->text(), "000012");
    type(d->TxtCno, "abc");
    EXPECT_EQ(d->TxtCno->text(), "0");
    type(d->Text1, "1234.5");
    EXPECT_EQ(d->Text1->text(), "1234.50");
    // The chosen account's decimals, whatever divisor another window left.
    gVchDec = "1000";
    type(d->Text1, "1234.5");
    EXPECT_EQ(d->Text1->text(), "1234.50");
    addAccount("TH-3", 1, "1000");
    d->Combo2->setEditText("TH-3");
    gVchDec = "100";
    type(d->Text1, "1234.5");
    EXPECT_EQ(d->Text1->text(), "1234.500");
    d->Combo2->setEditText(QString());
    type(d->Text1, "12x");
    EXPECT_EQ(d->Text1->text(), "12x");
    d->chkSec->setChecked(true);
    EXPECT_EQ(d->dts->date(), QDate(2000, 1, 1));
    d->chkSec->setChecked(false);
    EXPECT_EQ(d->dts->date(), QDate(2000, 1, 1));

    DialogSeam::clear();
    d->Command1_Click();  // no status
    d->cmbStatus->setCurrentIndex(d->cmbStatus->findText("Issued"));
    d->Command1_Click();  // no bank
    d->Combo2->setEditText("AB-1");
    d->Command1_Click();  // "12x"
    EXPECT_EQ(DialogSeam::messages(), (QStringList{d->lbl2->text(), kInvalid, kInvalid}));
    EXPECT_EQ(count(), 3);

    // A payee too long for the register is named as the dialog captions it.
    DialogSeam::clear();
    d->Text1->setText("12");
    d->Combo1->setEditText(QString(256, 'P'));
    d->Command1_Click();
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().first().contains("\"Pay Against\" is too long"))
        << DialogSeam::messages().first().toStdString();
    EXPECT_EQ(count(), 3);

    // A bank of no account is refused when the box is left.
    DialogSeam::clear();
    d->Combo2->setEditText("NOPE-1");
    d->Combo2->setFocus();
    leave(d->Combo2);
    EXPECT_EQ(DialogSeam::messages(), QStringList{d->lbl1->text()});
    EXPECT_EQ(QApplication::focusWidget(), d->Combo2);
}

TEST_P(RowActions, IssuedAddDuplicateAndEdit)
{
    frmRep* w = openWindow();
    w->dt->setDate(D.addDays(-3));
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    frmAdj* d = Forms::existing<frmAdj>();
    ASSERT_TRUE(d);
    activate(d);
    gVchDec = "1000";
    fill(d, "AB-1", "Someone", "77", "1234.5", "Issued");
    d->txtRef->setPlainText("memo");
    DialogSeam::clear();
    QTest::mouseClick(d->Command1, Qt::LeftButton);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    ASSERT_EQ(count(), 4);
    const int key = Db::scalar(db(), "SELECT MAX(CAutokey) FROM tblChequeDet").toInt();
    EXPECT_EQ(day(key, "odate"), D.toString("yyyy-MM-dd"));
    EXPECT_EQ(day(key, "cdate"), D.addDays(-3).toString("yyyy-MM-dd"));
    EXPECT_EQ(cell(key, "AccAutokey").toInt(), ab);
    EXPECT_EQ(cell(key, "cno").toInt(), 77);
    EXPECT_DOUBLE_EQ(cell(key, "amt").toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(cell(key, "amtRec").toDouble(), 0);
    EXPECT_EQ(cell(key, "sec").toString(), "0");
    EXPECT_EQ(cell(key, "ref").toString(), "memo");
    EXPECT_EQ(cell(key, "status").toString(), "Issued");
    EXPECT_EQ(d->Label3->text(), "Last Added : 1234.50");
    EXPECT_EQ(d->TxtCno->text(), "0");
    EXPECT_TRUE(d->Text1->text().isEmpty());
    EXPECT_EQ(d->Combo2->currentText(), "AB-1");  // kept for the next cheque

    // The same number again: No stores nothing, Yes a row with that number.
    type(d->TxtCno, "77");
    type(d->Text1, "5");
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::No);
    d->Command1_Click();
    EXPECT_EQ(DialogSeam::messages(), QStringList{d->lbl3->text()});
    EXPECT_EQ(count(), 4);
    DialogSeam::queueButton(QMessageBox::Yes);
    d->Command1_Click();
    ASSERT_EQ(count(), 5);
    EXPECT_EQ(Db::scalar(db(), "SELECT cno FROM tblChequeDet ORDER BY CAutokey DESC LIMIT 1").toInt(), 77);
    EXPECT_EQ(d->TxtCno->text(), "000077");  // the dialog keeps its contents
    // No number: no question.
    type(d->TxtCno, "");
    DialogSeam::clear();
    d->Command1_Click();
    EXPECT_EQ(DialogSeam::messages(), QStringList{});
    EXPECT_EQ(count(), 6);
    d->Command2_Click();

    // An edit keeps entry date, user, company and received amount.
    const int old = Db::insert(db(), "tblChequeDet",
                               {{"CAutokey", 40000}, {"AccAutokey", ab}, {"compAutokey", 1}, {"party", "P"},
                                {"odate", QDateTime(D.addDays(-9), QTime(8, 0))}, {"cdate", D}, {"amt", 3.0},
                                {"bank", "AB-1"}, {"cno", 5}, {"userAutokey", 7}, {"amtRec", 0.0},
                                {"status", "Stopped"}, {"sec", "0"}});
    ASSERT_EQ(old, 40000);
    frmAdj::openEdit(w, old);
    d = Forms::existing<frmAdj>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->cmbStatus->currentText(), "");  // a status the list does not hold
    DialogSeam::clear();
    d->Command1_Click();
    EXPECT_EQ(DialogSeam::messages(), QStringList{d->lbl2->text()});
    d->cmbStatus->setCurrentIndex(d->cmbStatus->findText("Cleared"));
    d->Combo1->setEditText("Changed");
    d->Command1_Click();
    EXPECT_FALSE(Forms::existing<frmAdj>());
    EXPECT_EQ(cell(old, "party").toString(), "Changed");
    EXPECT_EQ(cell(old, "status").toString(), "Cleared");
    EXPECT_EQ(day(old, "odate"), D.addDays(-9).toString("yyyy-MM-dd"));
    EXPECT_EQ(cell(old, "userAutokey").toInt(), 7);
    EXPECT_EQ(cell(old, "compAutokey").toInt(), 1);
}

// The Add and Receive windows, their Save's commit made and its answer cut
// while the server is out of reach a moment, then the desk's memory of it
// forgotten: Save pressed twice more is refused by the entry's key, told
// stored before (the Add window never asks whether to record its own number
// again), and the register holds the cheque once.
TEST_P(RowActions, ASaveCutOffAndPressedTwiceMoreIsStoredOnce)
{
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "a commit's answer is lost only on the way from a server";
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    frmRep* w = openWindow();
    for (const bool receiving : {false, true}) {
        SCOPED_TRACE(receiving ? "Receive" : "Add");
        ChequeDialog* d = openDialog(w, receiving);
        ASSERT_TRUE(d);
        const int cno = receiving ? 88 : 77;
        fill(d, "AB-1", "Someone", QString::number(cno), "750", receiving ? "Received" : "Issued");
        const auto stored = [&] {
            return Db::scalar(db(), "SELECT COUNT(*) FROM tblChequeDet WHERE cno = ?", {cno}).toInt();
        };
        DialogSeam::clear();
        relay->cutAfterNextCommit();
        relay->refuse(true);
        QTest::mouseClick(d->Command1, Qt::LeftButton);
        relay->refuse(false);
        ASSERT_EQ(DialogSeam::messages().size(), 1);
        EXPECT_EQ(Db::splitDetail(DialogSeam::messages()[0]).text, Db::unknownText());
        EXPECT_EQ(stored(), 1) << "the server made the commit";
        Db::forgetKept();
        for (int press = 0; press < 2; ++press) {
            DialogSeam::clear();
            QTest::mouseClick(d->Command1, Qt::LeftButton);
            ASSERT_EQ(DialogSeam::messages().size(), 1);
            EXPECT_EQ(Db::splitDetail(DialogSeam::messages()[0]).text,
                      Db::storedOnceText(receiving ? "The received cheque 000088 from Someone for 750.00"
                                                   : "The cheque 000077 to Someone for 750.00"));
        }
        EXPECT_EQ(stored(), 1);
        d->Command2_Click();
    }
}

// The bank box of the Add and Receive windows, left while the server cannot
// be reached, says so, as every action that meets it does (the driver's
// text under details), never that a valid name is wrong; the server back,
// the same name passes unasked.
TEST_P(RowActions, LeavingTheBankBoxWhileTheServerCannotBeReachedSaysSo)
{
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "only a server can be out of reach";
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    frmRep* w = openWindow();
    for (const bool receiving : {false, true}) {
        SCOPED_TRACE(receiving ? "Receive" : "Add");
        ChequeDialog* d = openDialog(w, receiving);
        ASSERT_TRUE(d);
        d->Combo2->setEditText("AB-1");
        relay->refuse(true);
        relay->dropCarried();
        DialogSeam::clear();
        d->Combo2->setFocus();
        leave(d->Combo2);
        relay->refuse(false);
        const QList<DialogSeam::Shown> told = DialogSeam::taken();
        ASSERT_EQ(told.size(), 1) << DialogSeam::messages().join(" | ").toStdString();
        EXPECT_EQ(told[0].text, "The account could not be read:\n" + Db::unreachableText());
        EXPECT_FALSE(told[0].detail.isEmpty()) << "the driver's text, for whoever looks";
        EXPECT_EQ(QApplication::focusWidget(), d->Combo2) << "the box keeps the focus";

        DialogSeam::clear();
        leave(d->Combo2);
        EXPECT_TRUE(DialogSeam::messages().isEmpty()) << DialogSeam::messages().join(" | ").toStdString();
        d->Command2_Click();
    }
}

// A received cheque's number is its drawer's: after a Receive whose answer
// was lost (stored), another drawer's cheque of the same number is asked
// about, naming the stored one, and stored as a cheque of its own on
// "Store another cheque".
TEST_P(RowActions, AfterALostReceiveAnotherDrawersChequeOfTheSameNumberIsStored)
{
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "a commit's answer is lost only on the way from a server";
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    ChequeDialog* d = receiveLost(*relay, "Someone", "88", "750");
    ASSERT_TRUE(d);

    fill(d, "AB-1", "Another Drawer", "88", "750", "Received");
    ASSERT_TRUE(askedAnother(d->Command1, QMessageBox::Yes,  // "Store another cheque"
                             kReceivedBefore.arg("000088 from Someone for 750.00 dated 10-03-2026 in AB-1")));
    const auto s = Db::Snapshot::open(db(), "SELECT party FROM tblChequeDet WHERE cno = 88 ORDER BY CAutokey");
    ASSERT_EQ(s.count(), 2);
    EXPECT_EQ(s.at(0, 0).toString(), "Someone");
    EXPECT_EQ(s.at(1, 0).toString(), "Another Drawer");
    EXPECT_EQ(d->Text1->text(), "") << "stored: ready for the next cheque";
    d->Command2_Click();
}

// After a Receive whose answer was lost (the server stored it), the user
// corrects the drawer's name, the deposit account or the date and saves:
// the Save asks, naming the stored cheque by number, drawer, amount, date
// and account, and Enter stores nothing, keeping what was typed. The same
// in a fresh window after the program started again without its kept file:
// the register's cheque still asks.
TEST_P(RowActions, AChequeCorrectedAfterALostReceiveIsAskedAndEnterStoresNothing)
{
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "a commit's answer is lost only on the way from a server";
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    struct Correction {
        const char* what;
        const char* cno;
        const char* bank;
        const char* drawer;
        int days;  // the cheque date moved by
    };
    for (const Correction& c : {Correction{"the drawer", "300", "AB-1", "India Industries", 0},
                                Correction{"the deposit account", "301", "AAA-2", "India Ind", 0},
                                Correction{"the date", "302", "AB-1", "India Ind", 1}}) {
        SCOPED_TRACE(c.what);
        ChequeDialog* d = receiveLost(*relay, "India Ind", c.cno, "300");
        ASSERT_TRUE(d);
        const auto rows = [&] {
            const auto s = Db::Snapshot::open(db(), "SELECT party, AccAutokey, cdate FROM tblChequeDet WHERE cno = ?",
                                              {QString(c.cno).toInt()});
            QStringList out;
            for (int r = 0; r < s.count(); ++r)
                out << s.at(r, 0).toString() + " " + s.at(r, 1).toString() + " " +
                           s.at(r, 2).toDate().toString("dd-MM-yyyy");
            return out;
        };
        const QString stored = "India Ind " + QString::number(ab) + " " + D.toString("dd-MM-yyyy");
        ASSERT_EQ(rows(), QStringList{stored}) << "the server made the commit";
        const QString named = kReceivedBefore.arg(QStringLiteral("%1 from India Ind for 300.00 dated %2 in AB-1")
                                                      .arg(QString(c.cno).rightJustified(6, '0'), D.toString("dd-MM-yyyy")));
        for (const bool restarted : {false, true}) {
            SCOPED_TRACE(restarted ? "after a restart without the kept file" : "in the same window");
            if (restarted) {
                Forms::unload<frmRecieve>();
                Db::forgetKept();
                QTest::mouseClick(Forms::existing<frmRep>()->Command1, Qt::LeftButton);
                d = Forms::existing<frmRecieve>();
                ASSERT_TRUE(d);
                activate(d);
            }
            fill(d, c.bank, c.drawer, c.cno, "300", "Received");
            d->dts->setDate(D.addDays(c.days));
            DialogSeam::clear();
            const TestSupport::RealBox box =
                TestSupport::realMessageBox([&] { QTest::mouseClick(d->Command1, Qt::LeftButton); });
            EXPECT_TRUE(box.texts.value(box.texts.size() - 1).startsWith(named)) << box.texts.join(" | ").toStdString();
            EXPECT_EQ(rows(), QStringList{stored});
            EXPECT_EQ(d->Combo1->currentText(), c.drawer);
            EXPECT_EQ(d->Combo2->currentText(), c.bank);
            EXPECT_EQ(d->Text1->text(), "300.00");
        }
        Forms::unload<frmRecieve>();
    }
}

// The Add window's Save whose answer was lost, corrected and pressed again,
// settles the first write: not stored, the correction stores; stored, the
// user is asked with the stored cheque named, Cancel stores nothing and the
// next press asks again, and "Store another cheque" stores it beside.
TEST_P(RowActions, AnIssuedChequeCorrectedAfterALostSaveIsSettledFirst)
{
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "a commit's answer is lost only on the way from a server";
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    frmRep* w = openWindow();
    for (const bool madeFirst : {true, false}) {
        SCOPED_TRACE(madeFirst ? "the first Save stored" : "the first Save not stored");
        const int cno = madeFirst ? 77 : 78;
        const auto rows = [&] {
            const auto s = Db::Snapshot::open(db(), "SELECT amt FROM tblChequeDet WHERE cno = ? ORDER BY CAutokey", {cno});
            QStringList out;
            for (int r = 0; r < s.count(); ++r)
                out << QString::number(s.at(r, 0).toDouble(), 'f', 2);
            return out;
        };
        QTest::mouseClick(w->Command5, Qt::LeftButton);
        frmAdj* d = Forms::existing<frmAdj>();
        ASSERT_TRUE(d);
        activate(d);
        fill(d, "AB-1", "Someone", QString::number(cno), "750", "Issued");
        DialogSeam::clear();
        if (madeFirst)
            relay->cutAfterNextCommit();
        else
            relay->cutBeforeNextCommit();
        relay->refuse(true);
        QTest::mouseClick(d->Command1, Qt::LeftButton);
        relay->refuse(false);
        ASSERT_EQ(DialogSeam::messages().size(), 1);
        EXPECT_EQ(Db::splitDetail(DialogSeam::messages()[0]).text, Db::unknownText());
        EXPECT_EQ(rows(), madeFirst ? QStringList{"750.00"} : QStringList{});

        type(d->Text1, "800");
        if (!madeFirst) {
            DialogSeam::clear();
            QTest::mouseClick(d->Command1, Qt::LeftButton);
            EXPECT_EQ(DialogSeam::messages(), QStringList{});
            EXPECT_EQ(rows(), QStringList{"800.00"});
            d->Command2_Click();
            continue;
        }
        const QString named = kReceivedBefore.arg("000077 to Someone for 750.00").replace("received cheque", "cheque");
        for (const auto answer : {QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::Yes}) {
            ASSERT_TRUE(askedAnother(d->Command1, answer, named));
            EXPECT_EQ(rows(), answer == QMessageBox::Yes ? (QStringList{"750.00", "800.00"}) : QStringList{"750.00"});
        }
        EXPECT_EQ(d->Text1->text(), "") << "stored: ready for the next cheque";
        d->Command2_Click();
    }
}

// A lost Save found stored as the window presses another record (the
// number corrected on the Add window, the drawer of a received cheque
// without a number): asked with the stored cheque named, Cancel the
// default stores nothing and asks again, "Store another cheque" stores one.
TEST_P(RowActions, AnotherRecordPressedAfterALostSaveOfTheWindowIsAsked)
{
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "a commit's answer is lost only on the way from a server";
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    const auto count = [&] {
        return Db::Snapshot::open(db(), "SELECT CAutokey FROM tblChequeDet").count();
    };
    for (const bool issued : {true, false}) {
        SCOPED_TRACE(issued ? "issued, its number corrected" : "received without a number, its drawer corrected");
        ChequeDialog* d = nullptr;
        QString named;
        if (issued) {
            frmRep* w = openWindow();
            QTest::mouseClick(w->Command5, Qt::LeftButton);
            d = Forms::existing<frmAdj>();
            ASSERT_TRUE(d);
            activate(d);
            fill(d, "AB-1", "Someone", "91", "750", "Issued");
            DialogSeam::clear();
            relay->cutAfterNextCommit();
            relay->refuse(true);
            QTest::mouseClick(d->Command1, Qt::LeftButton);
            relay->refuse(false);
            ASSERT_EQ(DialogSeam::messages().size(), 1);
            type(d->TxtCno, "92");
            // Both numbers named as they are: the one stored, the box's to store.
            named = "The cheque 000091 to Someone for 750.00 is in the register already: an earlier Save of this "
                    "window stored it, its answer lost. Store this cheque, 000092, beside it as another cheque?";
        } else {
            d = receiveLost(*relay, "Someone", "0", "750");
            ASSERT_TRUE(d);
            d->Combo1->setEditText("Another");
            named = kReceivedBefore.arg("000000 from Someone for 750.00");
        }
        const int before = count();
        for (const auto answer : {QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::Yes}) {
            ASSERT_TRUE(askedAnother(d->Command1, answer, named));
            EXPECT_EQ(count(), answer == QMessageBox::Yes ? before + 1 : before);
        }
        if (issued)
            d->Command2_Click();
        else
            Forms::unload<frmRecieve>();
    }
}

// A received cheque without a number, its Receive's answer lost (stored),
// its amount corrected: the register cannot witness it, so the question
// names the cheque as its press sent it; Cancel stores nothing, and
// "Store another cheque" stores it beside.
TEST_P(RowActions, AnUnnumberedReceivedChequeCorrectedAfterALostReceiveIsAsked)
{
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "a commit's answer is lost only on the way from a server";
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    ChequeDialog* d = receiveLost(*relay, "Someone", "0", "750");
    ASSERT_TRUE(d);
    const auto rows = [&] {
        const auto s = Db::Snapshot::open(db(), "SELECT amtRec FROM tblChequeDet WHERE cno = 0 ORDER BY CAutokey");
        QStringList out;
        for (int r = 0; r < s.count(); ++r)
            out << QString::number(s.at(r, 0).toDouble(), 'f', 2);
        return out;
    };
    ASSERT_EQ(rows(), QStringList{"750.00"});
    for (const auto answer : {QMessageBox::Cancel, QMessageBox::Yes}) {
        fill(d, "AB-1", "Someone", "0", "800", "Received");
        DialogSeam::clear();
        DialogSeam::queueButton(answer);
        QTest::mouseClick(d->Command1, Qt::LeftButton);
        ASSERT_EQ(DialogSeam::messages().size(), 1);
        EXPECT_TRUE(DialogSeam::messages()[0].startsWith(kReceivedBefore.arg("000000 from Someone for 750.00")))
            << DialogSeam::messages()[0].toStdString();
        EXPECT_EQ(rows(), answer == QMessageBox::Yes ? (QStringList{"750.00", "800.00"}) : QStringList{"750.00"});
    }
    Forms::unload<frmRecieve>();
}

// A Receive whose answer was lost (stored), corrected in its reference or
// status only, is that cheque: the correction is saved over it and told.
TEST_P(RowActions, AReceivedChequesReferenceOrStatusCorrectedAfterALostReceiveIsSavedOverIt)
{
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "a commit's answer is lost only on the way from a server";
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    struct Correction {
        const char* what;
        const char* cno;
        const char* ref;
        const char* status;
    };
    for (const Correction& c : {Correction{"the reference", "401", "Deposit slip 9", "Received"},
                                Correction{"the status", "402", "", "Deposited"}}) {
        SCOPED_TRACE(c.what);
        ChequeDialog* d = receiveLost(*relay, "Someone", c.cno, "750");
        ASSERT_TRUE(d);
        fill(d, "AB-1", "Someone", c.cno, "750", c.status);
        typeInto(d->txtRef, c.ref);
        DialogSeam::clear();
        QTest::mouseClick(d->Command1, Qt::LeftButton);
        EXPECT_EQ(DialogSeam::messages(),
                  QStringList{Db::correctedOverText(QStringLiteral("The received cheque %1 from Someone for 750.00")
                                                        .arg(QString(c.cno).rightJustified(6, '0')))});
        const auto s = Db::Snapshot::open(db(), "SELECT ref, status, amtRec FROM tblChequeDet WHERE cno = ?",
                                          {QString(c.cno).toInt()});
        ASSERT_EQ(s.count(), 1);
        EXPECT_EQ(s.at(0, 0).toString(), c.ref);
        EXPECT_EQ(s.at(0, 1).toString(), c.status);
        EXPECT_EQ(d->Text1->text(), "") << "saved: ready for the next cheque";
        Forms::unload<frmRecieve>();
    }
}

// Another desk records the dialog's number after the dialog was filled and
// before its save: the check inside the save's transaction asks, for a new
// cheque and for a rewrite to another number alike; a received cheque's
// number (the drawer's) is no issued number of the account.
TEST_P(RowActions, ANumberAnotherDeskRecordsBeforeTheSaveIsAskedAbout)
{
    const auto otherDesk = [this](int cno) {
        QString why;
        ASSERT_TRUE(TestSupport::otherDeskRecords(ab, cno, &why))
            << why.toStdString();
    };
    const auto withNumber = [](int cno) {
        return Db::scalar(db(), "SELECT COUNT(*) FROM tblChequeDet WHERE cno = ? AND amtRec = 0", {cno}).toInt();
    };
    frmRep* w = openWindow();
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    frmAdj* d = Forms::existing<frmAdj>();
    ASSERT_TRUE(d);
    activate(d);
    fill(d, "AB-1", "Someone", "88", "12", "Issued");
    otherDesk(88);
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::No);
    QTest::mouseClick(d->Command1, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{d->lbl3->text()});
    EXPECT_EQ(withNumber(88), 1);
    DialogSeam::queueButton(QMessageBox::Yes);
    QTest::mouseClick(d->Command1, Qt::LeftButton);
    EXPECT_EQ(withNumber(88), 2);  // stored again, knowingly

    // The received cheque's number 2 asks nothing.
    fill(d, "AB-1", "Someone", "2", "12", "Issued");
    DialogSeam::clear();
    QTest::mouseClick(d->Command1, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{});
    EXPECT_EQ(withNumber(2), 1);
    d->Command2_Click();

    frmAdj::openEdit(w, issued);
    d = Forms::existing<frmAdj>();
    ASSERT_TRUE(d);
    activate(d);
    // Keeping its own number asks nothing, though the row carries it.
    d->Combo1->setEditText("Kept");
    DialogSeam::clear();
    QTest::mouseClick(d->Command1, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{});
    EXPECT_EQ(cell(issued, "party").toString(), "Kept");
    frmAdj::openEdit(w, issued);
    d = Forms::existing<frmAdj>();
    ASSERT_TRUE(d);
    activate(d);
    type(d->TxtCno, "90");
    otherDesk(90);
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::No);
    QTest::mouseClick(d->Command1, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{d->lbl3->text()});
    EXPECT_EQ(cell(issued, "cno").toInt(), 1);
    EXPECT_EQ(Forms::existing<frmAdj>(), d);
    DialogSeam::queueButton(QMessageBox::Yes);
    QTest::mouseClick(d->Command1, Qt::LeftButton);
    EXPECT_EQ(cell(issued, "cno").toInt(), 90);
    EXPECT_FALSE(Forms::existing<frmAdj>());
}

// Another desk's Receive of a numbered cheque, unfinished: in its
// transaction on a session of its own, it holds the number as every store
// of a received number does and has stored the row, not committed yet.
class OtherDeskReceives {
public:
    OtherDeskReceives(int accKey, const QString& bank, int cno)
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(Db::main(), kName);
        QString why;
        QSqlQuery q(db);
        m_storing = db.open() && q.exec("BEGIN") && NumberedCheque::lockReceived(db, 1, {cno}, &why) &&
                    q.prepare("INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, cdate, amt, amtRec, bank, cno,"
                              " status) VALUES (?, 1, 'Other Drawer', ?, 0, 5, ?, ?, 'Received')");
        if (m_storing) {
            for (const QVariant& v : {QVariant(accKey), QVariant(D), QVariant(bank), QVariant(cno)})
                q.addBindValue(v);
            m_storing = q.exec();
        }
        EXPECT_TRUE(m_storing) << why.toStdString() << q.lastError().text().toStdString();
    }
    ~OtherDeskReceives()
    {
        Db::close(QString::fromLatin1(kName));
        QSqlDatabase::removeDatabase(kName);
    }
    bool storing() const { return m_storing; }
    bool commit() { return QSqlQuery(QSqlDatabase::database(kName, false)).exec("COMMIT"); }
    void rollBack() { QSqlQuery(QSqlDatabase::database(kName, false)).exec("ROLLBACK"); }

private:
    static constexpr const char* kName = "desk receiving the number";
    bool m_storing = false;
};

// Two desks receive one drawer's number at the same moment, into two
// accounts of the company or into one: the second waits for the first with
// the note and its Stop up at once. Once the first commits, the second is
// asked about its cheque and Cancel stores nothing: one row. Stop or Esc
// frees the second at once with nothing stored. (On SQLite a write
// transaction holds the whole database: two stores never overlap.)
TEST_P(RowActions, TwoDesksReceivingOneNumberAtOnceStoreItOnceTheSecondAskedOrStopped)
{
    QUILLET_SERVER_ONLY();
    const int sb = addAccount("SB-2", 1, "100");
    ChequeDialog* d = openDialog(openWindow(), true);
    ASSERT_TRUE(d);
    enum class Then { Commits, Stop, Esc };
    const struct {
        const char* what;
        int accKey;
        const char* bank;
        Then then;
    } cases[] = {
        {"into another account, stored there", sb, "SB-2", Then::Commits},
        {"into the same account, stored there", ab, "AB-1", Then::Commits},
        {"Stop", sb, "SB-2", Then::Stop},
        {"Esc", ab, "AB-1", Then::Esc},
    };
    int cno = 9000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++cno;
        OtherDeskReceives other(c.accKey, c.bank, cno);
        ASSERT_TRUE(other.storing());
        // The same amount: the stored cheque could be this payment.
        fill(d, "AB-1", "Drawer", QString::number(cno), "5", "Received");
        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::Cancel);
        QElapsedTimer clock, sinceNote;
        qint64 noteAfter = -1;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            QPushButton* stop = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* found = top->findChild<QPushButton*>(QStringLiteral("deskWaitStop")))
                    stop = found;
            if (!stop || !stop->isVisible() || sinceNote.isValid())
                return;
            noteAfter = clock.elapsed();
            sinceNote.start();
            switch (c.then) {
            case Then::Commits:
                EXPECT_TRUE(other.commit());
                break;
            case Then::Stop:
                QTest::mouseClick(stop, Qt::LeftButton);
                break;
            case Then::Esc:
                QTest::keyClick(d, Qt::Key_Escape);
                break;
            }
        });
        look.start(20);
        clock.start();
        QTest::mouseClick(d->Command1, Qt::LeftButton);
        look.stop();
        ASSERT_TRUE(sinceNote.isValid()) << "no note with its Stop while the store waited: "
                                         << DialogSeam::messages().join(" | ").toStdString();
        EXPECT_LT(noteAfter, 5000) << "the note at once";
        const auto rows = [&] { return Db::scalar(db(), "SELECT COUNT(*) FROM tblChequeDet WHERE cno = ?", {cno}).toInt(); };
        if (c.then == Then::Commits) {
            const QStringList said = DialogSeam::messages();
            ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
            EXPECT_TRUE(said[0].startsWith(QStringLiteral("The received cheque %1 from Other Drawer for 5.00 dated %2 in %3")
                                               .arg(NumberedCheque::sixDigits(cno), D.toString("dd-MM-yyyy"), c.bank)))
                << said[0].toStdString();
            EXPECT_EQ(DialogSeam::taken()[0].buttons, QStringList({"Store another cheque", "Cancel"}));
            EXPECT_EQ(rows(), 1);
        } else {
            EXPECT_LT(sinceNote.elapsed(), 5000) << "freed at once";
            ASSERT_EQ(DialogSeam::messages().size(), 1) << DialogSeam::messages().join(" | ").toStdString();
            EXPECT_EQ(DialogSeam::taken()[0].text, Db::lockWaitStoppedText());
            EXPECT_EQ(DialogSeam::taken()[0].icon, QMessageBox::Information);
            EXPECT_EQ(rows(), 0);
            other.rollBack();
        }
        EXPECT_FALSE(DialogSeam::messages().join(" | ").contains(Db::unreachableText()));
        EXPECT_EQ(Forms::existing<frmRecieve>(), d) << "the dialog stays";
    }
}

TEST_P(RowActions, AFailedRewriteSaysWhyAndKeepsTheDialog)
{
    frmRep* w = openWindow();
    frmAdj::openEdit(w, issued);
    frmAdj* d = Forms::existing<frmAdj>();
    Db::exec(db(), "DELETE FROM tblChequeDet WHERE CAutokey = ?", {issued});
    d->Combo1->setEditText("Typed");
    DialogSeam::clear();
    d->Command1_Click();
    EXPECT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_EQ(Forms::existing<frmAdj>(), d);
    EXPECT_EQ(d->Combo1->currentText(), "Typed");
    EXPECT_EQ(count(), 2);

    // A login that is no longer "Admin" cannot rewrite.
    frmRecieve::openEdit(w, received);
    frmRecieve* r = Forms::existing<frmRecieve>();
    r->cmbStatus->setCurrentIndex(r->cmbStatus->findText("Received"));
    gUserType = "User";
    DialogSeam::clear();
    r->Command1_Click();
    EXPECT_EQ(DialogSeam::messages(), QStringList{kDenied});
    EXPECT_EQ(day(received, "odate"), D.toString("yyyy-MM-dd"));
}

TEST_P(RowActions, ReceivedEntryAndBoxes)
{
    frmRep* w = openWindow();
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    frmRecieve* d = Forms::existing<frmRecieve>();
    ASSERT_TRUE(d);
    activate(d);
    EXPECT_EQ(d->windowTitle(), "Cheque Receive ");
    EXPECT_FALSE(d->Command4->isVisible());
    EXPECT_EQ(d->dts->date(), D);

    type(d->Text1, "abc");
    EXPECT_EQ(d->Text1->text(), "abc");
    DialogSeam::clear();
    type(d->Text1, "0");
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Cannot be Zero value"});
    EXPECT_EQ(d->Text1->text(), "1.00");
    type(d->Text1, "7");
    EXPECT_EQ(d->Text1->text(), "07.00");
    type(d->TxtCno, "42");
    EXPECT_EQ(d->TxtCno->text(), "000042");
    DialogSeam::clear();
    d->Combo2->setEditText("NOPE-1");
    d->Combo2->setFocus();
    leave(d->Combo2);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Enter a valid bank name"});

    DialogSeam::clear();
    d->Combo2->setEditText("AB-1");
    d->Command1_Click();
    d->cmbStatus->setCurrentIndex(d->cmbStatus->findText("Deposited"));
    type(d->Text1, "x");
    d->Command1_Click();
    EXPECT_EQ(DialogSeam::messages(), (QStringList{" Cannot save Please select a Status", kInvalid}));

    fill(d, "AB-1", "Giver", "42", "1500.456", "Deposited");
    d->dts->setDate(D.addDays(-4));
    d->txtRef->setPlainText("slip");
    gUserKey = 5;
    // The same number again: asked first, two rows on "Store another cheque".
    for (int i = 0; i < 2; ++i) {
        type(d->TxtCno, "42");
        type(d->Text1, "1500.456");
        DialogSeam::clear();
        if (i == 1)
            DialogSeam::queueButton(QMessageBox::Yes);
        d->Command1_Click();
        EXPECT_EQ(DialogSeam::messages().size(), i) << DialogSeam::messages().join(" | ").toStdString();
    }
    ASSERT_EQ(count(), 5);
    const int key = Db::scalar(db(), "SELECT MAX(CAutokey) FROM tblChequeDet").toInt();
    EXPECT_DOUBLE_EQ(cell(key, "amt").toDouble(), 0);
    EXPECT_DOUBLE_EQ(cell(key, "amtRec").toDouble(), 1500.46);
    EXPECT_EQ(day(key, "odate"), D.toString("yyyy-MM-dd"));
    EXPECT_EQ(day(key, "cdate"), D.addDays(-4).toString("yyyy-MM-dd"));
    EXPECT_EQ(cell(key, "userAutokey").toInt(), 5);
    EXPECT_EQ(cell(key, "cno").toInt(), 42);
    EXPECT_EQ(cell(key, "ref").toString(), "slip");
    EXPECT_EQ(d->Label3->text(), "Last Added : 1500.46");
    EXPECT_EQ(d->TxtCno->text(), "0");
    EXPECT_TRUE(d->Text1->text().isEmpty());
    EXPECT_EQ(d->Combo2->currentText(), "AB-1");
    EXPECT_EQ(d->Combo1->currentText(), "Giver");
    EXPECT_EQ(d->dts->date(), D.addDays(-4));
    EXPECT_EQ(d->txtRef->toPlainText(), "slip");
    EXPECT_EQ(d->cmbStatus->currentText(), "Deposited");
}

// Typing in Received From drops the payee list; a click on a box under it
// lands in that box and chooses no payee, and the cheque is stored with the
// payee typed and what was typed into the boxes clicked.
TEST_P(RowActions, RealDisplayAClickOnABoxUnderTheOpenPayeeListLandsInIt)
{
    QUILLET_DISPLAY_OR_SKIP();
    openWindow();
    frmRecieve::openNew();
    frmRecieve* d = Forms::existing<frmRecieve>();
    ASSERT_TRUE(d);
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names << QStringLiteral("Party %1").arg(i, 2, 10, QLatin1Char('0'));
    d->Combo1->addItems(names);  // a list long enough to reach the buttons
    d->Combo2->setEditText("AB-1");
    d->cmbStatus->setCurrentIndex(d->cmbStatus->findText("Received"));
    activate(d);
    const struct {
        QLineEdit* box;
        QString typed;
    } boxes[] = {{d->TxtCno, "77"}, {d->Text1, "250"}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.box->objectName().toStdString());
        d->Combo1->setEditText(QString());
        d->Combo1->setFocus(Qt::OtherFocusReason);
        DisplayInput::type(d, "Pa");
        ASSERT_TRUE(DisplayInput::waitFor(
            [&] { return d->Combo1->currentText() == "Party 01" && DisplayInput::listShown(d->Combo1); }));
        DisplayInput::click(b.box);
        ASSERT_TRUE(DisplayInput::waitFor([&] { return b.box->hasFocus(); }))
            << "the click went to " << d->Combo1->currentText().toStdString();
        EXPECT_FALSE(d->Combo1->view()->isVisible());
        EXPECT_EQ(d->Combo1->currentText(), "Party 01");
        b.box->selectAll();
        DisplayInput::type(d, b.typed);
        ASSERT_TRUE(DisplayInput::waitFor([&] { return b.box->text() == b.typed; })) << b.box->text().toStdString();
    }
    DialogSeam::clear();
    d->Command1_Click();
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << DialogSeam::messages().join(" | ").toStdString();
    ASSERT_EQ(count(), 4);
    const int key = Db::scalar(db(), "SELECT MAX(CAutokey) FROM tblChequeDet").toInt();
    EXPECT_EQ(cell(key, "party").toString(), "Party 01");
    EXPECT_EQ(cell(key, "cno").toInt(), 77);
    EXPECT_DOUBLE_EQ(cell(key, "amtRec").toDouble(), 250);
}

TEST_P(RowActions, AReceivedChequeKeepsItsAccountsDecimals)
{
    addAccount("TRI-1", 1, "1000");
    frmRep* w = openWindow();
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    frmRecieve* d = Forms::existing<frmRecieve>();
    ASSERT_TRUE(d);
    activate(d);
    // Two cheques of their own: a number received into one account is asked
    // in every other.
    const struct {
        const char* bank;
        const char* cno;
        const char* shown;
        double stored;
    } cases[] = {{"TRI-1", "43", "5000.125", 5000.125}, {"AB-1", "44", "5000.13", 5000.13}};
    for (const auto& c : cases) {
        fill(d, c.bank, "Giver", c.cno, "5000.125", "Received");
        EXPECT_EQ(d->Text1->text(), c.shown) << c.bank;
        DialogSeam::clear();
        d->Command1_Click();
        EXPECT_TRUE(DialogSeam::messages().isEmpty()) << DialogSeam::messages().join('|').toStdString();
        EXPECT_EQ(d->Label3->text(), QString("Last Added : ") + c.shown);
        const int key = Db::scalar(db(), "SELECT MAX(CAutokey) FROM tblChequeDet").toInt();
        EXPECT_DOUBLE_EQ(cell(key, "amtRec").toDouble(), c.stored) << c.bank;
    }
    const int tri = Db::scalar(db(), "SELECT MIN(CAutokey) FROM tblChequeDet WHERE bank = 'TRI-1'").toInt();
    d->Command2_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmRecieve::openEdit(w, tri);
    d = Forms::existing<frmRecieve>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Text1->text(), "5000.125");
    d->cmbStatus->setCurrentIndex(d->cmbStatus->findText("Cleared"));
    d->Command1_Click();
    EXPECT_DOUBLE_EQ(cell(tri, "amtRec").toDouble(), 5000.125);
}

TEST_P(RowActions, ReceivedEditMovesTheEntryDateAndEmptiesAStatusOutsideItsList)
{
    frmRep* w = openWindow();
    Db::update(db(), "tblChequeDet", received, {{"status", "Issued"}, {"userAutokey", 9},
                                                {"odate", QDateTime(D.addDays(-1), QTime(8, 0))}});
    frmRecieve::openEdit(w, received);
    frmRecieve* d = Forms::existing<frmRecieve>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Combo2->currentText(), "AB-1");
    EXPECT_EQ(d->TxtCno->text(), "000002");
    EXPECT_EQ(d->cmbStatus->currentText(), "");
    DialogSeam::clear();
    d->Command1_Click();
    EXPECT_EQ(DialogSeam::messages(), QStringList{" Cannot save Please select a Status"});
    d->cmbStatus->setCurrentIndex(d->cmbStatus->findText("Cleared"));
    d->Command1_Click();
    EXPECT_FALSE(Forms::existing<frmRecieve>());
    EXPECT_EQ(day(received, "odate"), D.toString("yyyy-MM-dd"));
    EXPECT_EQ(cell(received, "userAutokey").toInt(), 9);
    EXPECT_EQ(cell(received, "compAutokey").toInt(), 1);
    EXPECT_EQ(cell(received, "status").toString(), "Cleared");
}

// Typing survives a visit to the register: a dialog loads its row when it is
// first shown for it, not each time it comes back to the front; its Close
// asks before the typing goes.
TEST_P(RowActions, BothDialogsKeepWhatWasTypedWhenTheUserComesBack)
{
    frmRep* w = openWindow();
    for (const int key : {received, issued}) {
        SCOPED_TRACE(key);
        w->FG->setCurrentIndex(w->model->index(key == received ? 2 : 1, 3));
        QTest::mouseClick(w->Command8, Qt::LeftButton);
        ChequeDialog* d = key == received ? static_cast<ChequeDialog*>(Forms::existing<frmRecieve>())
                                          : static_cast<ChequeDialog*>(Forms::existing<frmAdj>());
        ASSERT_TRUE(d && d->isVisible());
        QApplication::setActiveWindow(d);
        QCoreApplication::processEvents();
        EXPECT_EQ(d->Text1->text(), key == received ? "7.00" : "10.00");
        d->Text1->setFocus(Qt::OtherFocusReason);
        d->Text1->selectAll();
        QTest::keyClicks(d->Text1, "55.25");
        d->Combo1->setEditText("Someone Else");

        // The register clicked meanwhile, then the dialog again. Offscreen,
        // a window and one it owns do not take turns being active, so the
        // turns are handed out as Qt does when the window system reports them.
        QApplication::setActiveWindow(w);
        QApplication::setActiveWindow(d);
        QCoreApplication::processEvents();
        EXPECT_EQ(d->Text1->text(), "55.25");
        EXPECT_EQ(d->Combo1->currentText(), "Someone Else");
        // "Edit" on the same row only brings it forward.
        QTest::mouseClick(w->Command8, Qt::LeftButton);
        EXPECT_EQ(d->Text1->text(), "55.25");
        // Close asks before the typing goes: Cancel keeps it, Discard closes.
        QPointer<ChequeDialog> open = d;
        const QString asked = d->lblUnsaved->text();
        for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Discard}) {
            DialogSeam::clear();
            DialogSeam::queueButton(answer);
            QTest::mouseClick(d->Command2, Qt::LeftButton);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(DialogSeam::messages(), QStringList{asked});
            if (answer == QMessageBox::Cancel) {
                ASSERT_TRUE(open && open->isVisible());
                EXPECT_EQ(d->Text1->text(), "55.25");
            }
        }
        EXPECT_FALSE(open);
    }
    // Opened afresh, the dialog shows the stored row again.
    w->FG->setCurrentIndex(w->model->index(2, 3));
    QTest::mouseClick(w->Command8, Qt::LeftButton);
    frmRecieve* again = Forms::existing<frmRecieve>();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Text1->text(), "7.00");
}

// Enter on a question that may drop or double work keeps things as they
// are: a dialog's Close with typing not saved, a number stored again, the
// register's Delete. Real boxes, answered with the key.
TEST_P(RowActions, EnterOnAQuestionThatMayDropOrDoubleWorkKeepsThingsAsTheyAre)
{
    frmRep* w = openWindow();
    const auto enter = [](const std::function<void()>& action) {
        return TestSupport::realMessageBox(action).text;
    };
    for (const int key : {received, issued}) {
        SCOPED_TRACE(key);
        w->FG->setCurrentIndex(w->model->index(key == received ? 2 : 1, 3));
        QTest::mouseClick(w->Command8, Qt::LeftButton);
        QPointer<ChequeDialog> d = key == received ? static_cast<ChequeDialog*>(Forms::existing<frmRecieve>())
                                                   : static_cast<ChequeDialog*>(Forms::existing<frmAdj>());
        ASSERT_TRUE(d && d->isVisible());
        d->Text1->setText("55.25");
        EXPECT_EQ(enter([&] { QTest::mouseClick(d->Command2, Qt::LeftButton); }), d->lblUnsaved->text());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(d && d->isVisible());
        EXPECT_EQ(d->Text1->text(), "55.25");
        DialogSeam::queueButton(QMessageBox::Discard);
        QTest::mouseClick(d->Command2, Qt::LeftButton);
    }

    // A number the account carries already: Enter stores nothing.
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    frmAdj* adj = Forms::existing<frmAdj>();
    ASSERT_TRUE(adj);
    activate(adj);
    fill(adj, "AB-1", "Someone", "1", "12", "Issued");
    EXPECT_EQ(enter([&] { QTest::mouseClick(adj->Command1, Qt::LeftButton); }), adj->lbl3->text());
    EXPECT_EQ(count(), 3);
    DialogSeam::queueButton(QMessageBox::Discard);
    adj->Command2_Click();

    // Delete: Enter deletes nothing.
    showPrepared(w);
    w->FG->setCurrentIndex(w->model->index(1, 3));
    EXPECT_EQ(enter([&] { QTest::mouseClick(w->Command3, Qt::LeftButton); }), w->lblMsg->text());
    EXPECT_EQ(count(), 3);
}

QUILLET_ENGINES(RowActions);

}  // namespace
