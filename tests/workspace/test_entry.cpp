// Cheque entry on the real face: the Enter chain, payees, dates, the
// security box, the running total, cheque numbers and clearing.

#include <gtest/gtest.h>

#include <QAbstractItemView>

#include "EntryFixture.h"
#include "kit/Forms.h"
#include "register/ChequeRecords.h"
#include "workspace/frmFoil.h"

using namespace EntryFixture;

namespace {

class Entry : public EntryFace {};

TEST_P(Entry, EnterRunsFromReferenceToPayeeDateAndAmountThenWords)
{
    account("ACC-1");
    frmMain& f = open();

    typeInto(f.Text3, "R-1");
    enter(f.Text3);
    EXPECT_EQ(f.Text3->toPlainText(), "R-1");  // Enter moves on, it adds no line
    EXPECT_TRUE(f.Combo1->hasFocus());

    // An empty (or blank) payee stops the chain with the payee message.
    QTest::keyClicks(f.Combo1, "  ");
    enter(f.Combo1);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Please enter the Payee Name"});
    EXPECT_TRUE(f.Combo1->hasFocus());
    DialogSeam::clear();

    f.Combo1->setEditText("");
    QTest::keyClicks(f.Combo1, "New Payee");
    DialogSeam::queueButton(QMessageBox::No);
    enter(f.Combo1);
    EXPECT_TRUE(f.dt->hasFocus());
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Do you want to save the Payee Name?"});
    DialogSeam::clear();

    enter(f.dt);
    EXPECT_TRUE(f.Text1->hasFocus());
    EXPECT_TRUE(DialogSeam::messages().isEmpty());  // today: no date message

    QTest::keyClicks(f.Text1, "1234");
    enter(f.Text1);
    EXPECT_EQ(f.Text1->text(), "#1,234.00");
    EXPECT_EQ(f.Text2->text(), " One Thousand Two Hundred Thirty Four Only ******* ");
    EXPECT_EQ(f.txtCno->text(), "000001");
}

TEST_P(Entry, PayeeListAndTheQuestionForUnknownPayees)
{
    account("ACC-1");
    const auto payee = [](int comp, const char* name, const char* active) {
        Db::insert(Db::main(), "tblPartyName", {{"compAutokey", comp}, {"partyname", name}, {"active", active}});
    };
    payee(1, "zeta Works", "1");
    payee(0, "Shared Co", "1");
    payee(1, "Asleep Ltd", "0");
    payee(FaceFixture::addCompany("Other"), "Theirs Inc", "1");
    payee(1, "alpha Trading", "1");
    frmMain& f = open();

    QStringList listed;
    for (int i = 0; i < f.Combo1->count(); ++i)
        listed << f.Combo1->itemText(i);
    EXPECT_EQ(listed, (QStringList{"alpha Trading", "Shared Co", "zeta Works"}));
    EXPECT_EQ(f.Combo1->currentText(), "");

    // Known here (shared, inactive of this company, any letter case): no question.
    for (const char* known : {"SHARED CO", "Asleep Ltd", "  zeta works  "}) {
        f.Combo1->setFocus();
        f.Combo1->setEditText(known);
        f.dt->setFocus();
        EXPECT_TRUE(DialogSeam::messages().isEmpty()) << known;
    }

    // Another company's payee is new here. No stores nothing and asks again.
    f.Combo1->setFocus();
    f.Combo1->setEditText("Theirs Inc ");
    DialogSeam::queueButton(QMessageBox::No);
    f.dt->setFocus();
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Do you want to save the Payee Name?"});
    f.Combo1->setFocus();
    DialogSeam::queueButton(QMessageBox::Yes);
    f.dt->setFocus();
    EXPECT_EQ(DialogSeam::messages().size(), 2);
    const Db::Snapshot rows = Db::Snapshot::open(
        Db::main(), "SELECT compAutokey, partyname, active FROM tblPartyName WHERE partyname = ?", {"Theirs Inc"});
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.at(1, 0).toInt(), 1);
    EXPECT_EQ(rows.at(1, 2).toString(), "1");
    // Offered at once, in its sorted place, the typed text untouched.
    EXPECT_EQ(f.Combo1->itemText(2), "Theirs Inc");
    EXPECT_EQ(f.Combo1->currentText(), "Theirs Inc ");

    // Type-ahead completes from the list.
    f.Combo1->setEditText("");
    f.Combo1->setFocus();
    QTest::keyClicks(f.Combo1, "al");
    EXPECT_EQ(f.Combo1->currentText(), "alpha Trading");
    f.Combo1->hidePopup();
}

// Keys and clicks go to the face's window, so Qt routes them as it routes a
// user's: to the payee list while it is open, its grab included.
TEST_P(Entry, LeavingThePayeeWithItsListOpenGoesWhereTheUserWentAndKeepsThePayee)
{
    account("ACC-1");
    for (const char* name : {"Alpha Trading Co", "Beta Stores"})
        Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", name}, {"active", "1"}});
    frmMain& f = open();
    f.adcmb();
    QWindow* window = f.windowHandle();
    QAbstractItemView* list = f.Combo1->view();
    const auto type = [&](const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window, *c);
    };
    const auto typeAhead = [&](const char* typed, const char* shown) {
        f.Combo1->setEditText("");
        f.Combo1->setFocus(Qt::OtherFocusReason);
        type(typed);
        ASSERT_TRUE(list->isVisible()) << typed;
        ASSERT_EQ(f.Combo1->currentText(), shown);
    };
    const auto clickAt = [&](QWidget* w) {
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, w->mapTo(&f, w->rect().center()));
    };
    // The list closes on a turn of its own.
    const auto settle = [&] { EXPECT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, 30000)); };

    // A click on Amount closes the list and lands there.
    typeAhead("be", "Beta Stores");
    clickAt(f.Text1);
    settle();
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(f.Text1->hasFocus());
    type("250");
    EXPECT_EQ(f.Text1->text(), "250");
    EXPECT_EQ(f.Combo1->currentText(), "Beta Stores");

    // Enter closes it and goes on to the date at once; the next Enter to Amount.
    f.Text1->clear();
    typeAhead("al", "Alpha Trading Co");
    QTest::keyClick(window, Qt::Key_Return);
    settle();
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(f.dt->hasFocus());
    QTest::keyClick(window, Qt::Key_Return);
    type("75");
    EXPECT_EQ(f.Text1->text(), "75");
    EXPECT_EQ(f.Combo1->currentText(), "Alpha Trading Co");

    // Tab closes it and moves on along the window's order.
    typeAhead("al", "Alpha Trading Co");
    QWidget* next = f.Combo1->nextInFocusChain();
    while (next->focusProxy() || !(next->focusPolicy() & Qt::TabFocus) || !next->isVisible())
        next = next->nextInFocusChain();
    QTest::keyClick(window, Qt::Key_Tab);
    settle();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), next) << QApplication::focusWidget()->objectName().toStdString();
    EXPECT_EQ(f.Combo1->currentText(), "Alpha Trading Co");
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << "known payees: no question";
}

// Tab from the payee into the date and Tab again reach the amount: the
// figures typed there are the amount, and the date is left as it was.
TEST_P(Entry, TabFromTheDateReachesTheAmountAndShiftTabComesBack)
{
    account("ACC-1");
    Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", "Payee"}, {"active", "1"}});
    frmMain& f = open();
    f.adcmb();
    QWindow* window = f.windowHandle();
    f.Combo1->setEditText("Payee");
    f.Combo1->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_TRUE(f.dt->hasFocus());
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_TRUE(f.Text1->hasFocus()) << QApplication::focusWidget()->objectName().toStdString();
    for (const char c : QByteArray("99999.999"))
        QTest::keyClick(window, c);
    EXPECT_EQ(f.Text1->text(), "99999.999");
    EXPECT_EQ(f.dt->date(), kToday);

    QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(f.dt->hasFocus());
    QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(f.Combo1->hasFocus());
    EXPECT_EQ(f.dt->date(), kToday);
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << DialogSeam::messages().join('|').toStdString();
}

TEST_P(Entry, DatesFarAheadOrPastAreReportedWhenTheDateIsLeft)
{
    account("ACC-1");
    frmMain& f = open();
    const struct {
        int days;
        QStringList messages;
        QString title;
    } cases[] = {
        {0, {}, ""},
        {250, {}, ""},
        {251, {"The entered date shows large difference with current date "}, ""},
        {-1, {"Please confirm the given date "}, "Past Date"},
    };
    for (const auto& c : cases) {
        f.dt->setFocus();
        f.dt->setDate(kToday.addDays(c.days));
        DialogSeam::clear();
        enter(f.dt);
        EXPECT_TRUE(f.Text1->hasFocus()) << c.days;
        EXPECT_EQ(DialogSeam::messages(), c.messages) << c.days;
        if (!c.title.isEmpty())
            EXPECT_EQ(DialogSeam::taken().at(0).title, c.title) << c.days;
        EXPECT_EQ(f.dt->date(), kToday.addDays(c.days));  // the date stays as picked
    }

    // Leaving the date by a click checks it too.
    f.dt->setFocus();
    f.dt->setDate(kToday.addDays(300));
    DialogSeam::clear();
    f.Combo1->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(f.Text1->hasFocus());
}

TEST_P(Entry, SecurityBoxDatesTheChequeFirstOfJanuary2000)
{
    account("ACC-1");
    frmMain& f = open();
    f.dt->setDate(kToday.addDays(3));
    QTest::mouseClick(f.chSec, Qt::LeftButton, {}, QPoint(5, f.chSec->height() / 2));
    EXPECT_TRUE(f.chSec->isChecked());
    EXPECT_EQ(f.dt->date(), QDate(2000, 1, 1));
    EXPECT_EQ(f.faceDate(), QDate(2000, 1, 1));
    QTest::mouseClick(f.chSec, Qt::LeftButton, {}, QPoint(5, f.chSec->height() / 2));
    EXPECT_EQ(f.dt->date(), kToday);
}

TEST_P(Entry, RunningTotalOfTheDayOrBalanceFollowsTheAmount)
{
    const int acc = account("ACC-1");
    const int other = account("ACC-2");
    addCheque(acc, 1, 100);
    addCheque(acc, 2, 200);
    addCheque(acc, 3, 999, 0, kToday.addDays(-1));
    addCheque(other, 4, 5000);
    frmMain& f = open();
    ASSERT_EQ(f.MBankauto, acc);
    // The header strip shows the text too.
    ASSERT_NE(Forms::existing<frmFoil>(), nullptr);
    QLabel* lblTot = Forms::existing<frmFoil>()->lblTot;

    typeInto(f.Text1, "1234.5");
    EXPECT_EQ(f.Label8->text(), "Total Amount On 01-03-2024 1534.50");
    EXPECT_EQ(lblTot->text(), f.Label8->text());
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    ASSERT_EQ(f.Text1->text(), "#1,234.50");
    EXPECT_EQ(f.Label8->text(), "Total Amount On 01-03-2024 1534.50");
    // Words rewrites the amount box: the label follows, read after the last rewrite.
    f.dt->setDate(kToday.addDays(5));
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    EXPECT_EQ(f.Label8->text(), "Total Amount On 06-03-2024 1234.50");

    // Without rows on the day: the amount alone.
    f.dt->setDate(kToday.addDays(5));
    f.Text1->setText("1234.50");
    EXPECT_EQ(f.Label8->text(), "Total Amount On 06-03-2024 1234.50");

    // Balance: received 5000, issued 2000 up to the date, amount 1000.
    gShowBalance = true;
    Db::exec(Db::main(), "DELETE FROM tblChequeDet");
    const int received = addCheque(acc, 5, 0, 5000, kToday.addDays(-10));
    addCheque(acc, 6, 2000, 0, kToday.addDays(-3));
    addCheque(acc, 7, 700, 0, kToday.addDays(9));  // after the date
    f.dt->setDate(kToday);
    f.Text1->setText("1000");
    EXPECT_EQ(f.Label8->text(), "Total Amount On 01-03-2024 2000.00");
    // Deleted at this desk (the register's Delete): the balance reads it.
    ASSERT_EQ(Register::deleteCheque(Db::main(), {1, 1, true}, received), Register::WriteResult::Written);
    f.Text1->setText("1,000");
    EXPECT_EQ(f.Label8->text(), "Total Amount On 01-03-2024 -3000.00");
}

// The amount box takes one decimal point: a second, typed, is refused with a
// word and the total reads the figures typed around it; the point of the
// account's currency symbol is not counted.
TEST_P(Entry, AmountBoxRefusesASecondDecimalPoint)
{
    account("ACC-1", {{"symbol", "Rs."}});
    frmMain& f = open();
    const QString refused = "The amount has a decimal point already.";
    typeInto(f.Text1, "12.3.4");
    EXPECT_EQ(f.Text1->text(), "12.34");
    EXPECT_EQ(DialogSeam::messages(), QStringList{refused});
    EXPECT_EQ(f.Label8->text(), "Total Amount On 01-03-2024 12.34");

    DialogSeam::clear();
    words("1234.5");
    ASSERT_EQ(f.Text1->text(), "Rs.1,234.50");
    f.Text1->setFocus();
    QTest::keyClick(f.Text1, Qt::Key_End);
    QTest::keyClick(f.Text1, Qt::Key_Backspace);
    QTest::keyClicks(f.Text1, "7");
    EXPECT_EQ(f.Text1->text(), "Rs.1,234.57");
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    EXPECT_EQ(f.Label8->text(), "Total Amount On 01-03-2024 1234.57");
    QTest::keyClicks(f.Text1, ".");
    EXPECT_EQ(f.Text1->text(), "Rs.1,234.57");
    EXPECT_EQ(DialogSeam::messages(), QStringList{refused});
}

// The balance keeps what lies before the cheque's day and reads only the
// day's rows per change of the amount: the label is always the figure the
// whole sum gives, before and after a record at this desk, a date change and
// an account change, three decimals and a day's last second included.
TEST_P(Entry, KeptBalanceShowsTheWholeSumAfterRecordsDatesAndAccounts)
{
    const int acc = account("ACC-1");
    const int other = account("ACC-2");
    addCheque(acc, 1, 0, 10000.125, kToday.addDays(-40));
    addCheque(acc, 2, 1234.565, 0, kToday.addDays(-2));
    addCheque(acc, 3, 0.005, 0, kToday.addDays(-1));
    Db::insert(Db::main(), "tblChequeDet",
               {{"AccAutokey", acc}, {"compAutokey", 1}, {"party", "P"}, {"cdate", "2024-03-01 23:59:59"},
                {"amt", 100.25}, {"amtRec", 0.0}, {"cno", 4}, {"status", "Printed"}, {"sec", "0"}});
    addCheque(other, 5, 0, 777.77, kToday.addDays(-5));
    frmMain& f = open();
    ASSERT_EQ(f.MBankauto, acc);
    gShowBalance = true;  // the face's activation read the setting

    const auto whole = [&](int account, const QDate& date, const char* amount) {
        const auto b = RunningTotal::balance(Db::main(), account, date,
                                             *Runtime::Currency::fromText(QString::fromLatin1(amount)), 2);
        EXPECT_TRUE(b);
        return RunningTotal::text(date, b.value_or(Runtime::Currency()), 2);
    };
    // The label follows changes of the amount box.
    const auto shows = [&](const char* amount) {
        f.Text1->clear();
        f.Text1->setText(QString::fromLatin1(amount));
        EXPECT_EQ(f.Label8->text(), whole(f.MBankauto, f.dt->date(), amount)) << amount;
    };
    shows("12.5");
    // Each row as the register shows it at two decimals: 10000.13 - 1234.57 - 0.01 - 100.25 - 12.5.
    EXPECT_EQ(f.Label8->text(), "Total Amount On 01-03-2024 8652.80");
    shows("12.50");

    // A cheque recorded here before the day, and one on the day.
    PreparedCheque::Cheque c;
    c.accKey = acc;
    c.compKey = 1;
    c.bank = "ACC-1";
    c.party = "Q";
    c.odate = kToday;
    c.cdate = kToday.addDays(-7);
    c.amount = 500;
    c.cno = 20;
    c.userKey = 1;
    ASSERT_EQ(PreparedCheque::save(Db::main(), c).outcome, NumberedCheque::Outcome::Stored);
    shows("1");
    c.cdate = kToday;
    c.cno = 21;
    c.amount = 0.125;
    ASSERT_EQ(PreparedCheque::save(Db::main(), c).outcome, NumberedCheque::Outcome::Stored);
    shows("1");

    // Other days, back and forth.
    for (const QDate& d : {kToday.addDays(-1), kToday.addDays(-41), kToday.addDays(30), kToday}) {
        f.dt->setDate(d);
        shows("2.75");
    }

    // Another account, and back.
    f.chooseAccount("ACC-2");
    ASSERT_EQ(f.MBankauto, other);
    shows("7");
    EXPECT_EQ(f.Label8->text(), "Total Amount On 01-03-2024 770.77");
    f.chooseAccount("ACC-1");
    shows("7");
}

TEST_P(Entry, NextChequeNumberIsTheLastIssuedPlusOne)
{
    const int acc = account("ACC-1");
    frmMain& f = open();
    // A chosen account shows its next number, not its design's start number.
    EXPECT_EQ(f.txtCno->text(), "000001");  // none issued

    addCheque(acc, 45, 10);
    addCheque(acc, 99, 0, 10);  // a received cheque entered later does not count
    words("10");
    EXPECT_EQ(f.txtCno->text(), "000046");
    EXPECT_EQ(f.GCno, 46);

    addCheque(acc, 999999, 10);
    words("10");
    EXPECT_EQ(f.txtCno->text(), "1000000");
    EXPECT_EQ(f.faceCno(), 1000000);

    // A recording batch keeps its own numbers.
    gAddToReport = true;
    f.setChequeNo("000777");
    words("10");
    EXPECT_EQ(f.txtCno->text(), "000777");
}

TEST_P(Entry, NumberBoxKeepsNumbersPadsThemAndAsksAboutOnesInUse)
{
    const int acc = account("ACC-1");
    addCheque(acc, 50, 10, 0, kToday, "Cancelled");
    addCheque(acc, 123, 10);
    addCheque(acc, 60, 0, 10);  // a received cheque: its drawer's number, not one of this account's leaves
    frmMain& f = open();
    f.GetNewNo();
    ASSERT_EQ(f.txtCno->text(), "000124");
    const QString refused = "The cheque number takes digits only, at most 6.";

    // A letter is refused with a word; the number stays.
    const bool stamp = f.apay->isChecked();
    f.txtCno->setFocus();
    QTest::keyClick(f.txtCno, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f.txtCno->selectedText(), "000124");
    EXPECT_EQ(f.apay->isChecked(), stamp);  // Ctrl+A here selects; it is no stamp
    QTest::keyClick(f.txtCno, 'x');
    EXPECT_EQ(f.txtCno->text(), "000124");
    EXPECT_EQ(DialogSeam::messages(), QStringList{refused});
    DialogSeam::clear();

    // An emptied box stays empty while it is edited: Backspace six times,
    // then a number, gives that number; left empty it takes the next number.
    f.txtCno->setFocus();
    QTest::keyClick(f.txtCno, Qt::Key_End);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(f.txtCno, Qt::Key_Backspace);
    EXPECT_EQ(f.txtCno->text(), "");
    QTest::keyClicks(f.txtCno, "100002");
    EXPECT_EQ(f.txtCno->text(), "100002");
    QTest::keyClick(f.txtCno, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.txtCno, Qt::Key_Delete);
    f.Text1->setFocus();
    EXPECT_EQ(f.txtCno->text(), "000124");
    EXPECT_TRUE(DialogSeam::messages().isEmpty());

    // A received row's number is free for a leaf: no question; a short number is padded.
    f.txtCno->setFocus();
    f.txtCno->selectAll();
    QTest::keyClicks(f.txtCno, "60");
    f.Text1->setFocus();
    EXPECT_EQ(f.txtCno->text(), "000060");
    EXPECT_TRUE(DialogSeam::messages().isEmpty());

    // A number of the account in use (any status) asks; No takes the next one.
    f.txtCno->setFocus();
    f.txtCno->selectAll();
    QTest::keyClicks(f.txtCno, "50");
    DialogSeam::queueButton(QMessageBox::No);
    f.Text1->setFocus();
    EXPECT_EQ(DialogSeam::messages(), QStringList{"The given Cheque Number already Exists.....\r\nContinue?"});
    EXPECT_EQ(f.txtCno->text(), "000124");

    // Yes keeps it and starts the Print action, which stops at the empty payee.
    DialogSeam::clear();
    f.txtCno->setFocus();
    f.txtCno->selectAll();
    QTest::keyClicks(f.txtCno, "123");
    DialogSeam::queueButton(QMessageBox::Yes);
    f.Text1->setFocus();
    ASSERT_EQ(DialogSeam::messages().size(), 2);
    EXPECT_EQ(DialogSeam::messages()[1], "Please enter the Payee Name");
    EXPECT_EQ(f.txtCno->text(), "000123");

    // At most six digits are typed; each one beyond is told.
    DialogSeam::clear();
    f.txtCno->setFocus();
    f.txtCno->selectAll();
    QTest::keyClicks(f.txtCno, "12345678");
    EXPECT_EQ(f.txtCno->text(), "123456");
    EXPECT_EQ(DialogSeam::messages(), (QStringList{refused, refused}));
}

// A failed read of the next number leaves the box with the number it
// showed, never empty or "0", marked as no number of the register; leaving
// the box keeps it; the next read that works puts the register's number in.
TEST_P(Entry, AfterAFailedNumberReadTheBoxKeepsItsLastNumberUntilANumberIsRead)
{
    const int acc = account("ACC-1");
    addCheque(acc, 45, 10);
    frmMain& f = open();
    ASSERT_EQ(f.txtCno->text(), "000046");
    ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblChequeDet RENAME TO tblChequeAway"));
    f.Combo1->setEditText("ALPHA");
    words("12");
    EXPECT_TRUE(DialogSeam::messages().join('|').contains("The next cheque number could not be read."));
    EXPECT_EQ(f.txtCno->text(), "000046");
    EXPECT_TRUE(f.cnoFromFailure);
    f.txtCno->setFocus();
    f.Text1->setFocus();
    EXPECT_EQ(f.txtCno->text(), "000046");
    EXPECT_TRUE(f.cnoFromFailure) << "leaving the box makes it no number of the register";
    ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblChequeAway RENAME TO tblChequeDet"));
    addCheque(acc, 46, 10);  // another desk took the number meanwhile
    DialogSeam::clear();
    words("12");
    EXPECT_EQ(f.txtCno->text(), "000047");
    EXPECT_FALSE(f.cnoFromFailure);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
}

TEST_P(Entry, ClearKeepsReferenceAndNumberAfterAPrintOnlyTheNumber)
{
    account("ACC-1");
    frmMain& f = open();
    const auto fill = [&] {
        f.Text3->setPlainText("R-9");
        f.Combo1->setEditText("Payee");
        f.txtPay2->setText("line two");
        f.Text1->setText("#1.00");
        f.Text2->setText("One");
        f.Text6->setPlainText("Two");
        f.setChequeNo("000321");
        f.chSec->setChecked(true);
    };
    fill();
    f.ren_Click();
    EXPECT_EQ(f.Text3->toPlainText(), "R-9");
    EXPECT_EQ(f.txtCno->text(), "000321");
    for (const QString& t : {f.Combo1->currentText(), f.txtPay2->text(), f.Text1->text(), f.Text2->text(),
                             f.Text6->toPlainText()})
        EXPECT_EQ(t, "");
    EXPECT_EQ(f.dt->date(), kToday);
    EXPECT_FALSE(f.chSec->isChecked());

    fill();
    f.clr1();
    EXPECT_EQ(f.Text3->toPlainText(), "");
    EXPECT_EQ(f.txtCno->text(), "000321");
    for (const QString& t : {f.Combo1->currentText(), f.txtPay2->text(), f.Text1->text(), f.Text2->text(),
                             f.Text6->toPlainText()})
        EXPECT_EQ(t, "");
    EXPECT_EQ(f.dt->date(), kToday);
    EXPECT_FALSE(f.chSec->isChecked());
}

TEST_P(Entry, LongPayeeRunsOnToTheSecondLineAndASecondSplitKeepsIt)
{
    const int acc = account("ACC-1", {}, {{LayoutCol::payWidth, 1500}});
    modReg::saveSetting("Quillet", "line2", QString::number(acc), "1");
    frmMain& f = open();
    ASSERT_TRUE(gPayee2Lines);
    const QString payee = "Alpha Beta Gamma Delta Epsilon Zeta Eta Theta Iota Kappa Lambda";
    f.Combo1->setEditText(payee);

    words("5");
    const QString first = f.Combo1->currentText();
    const QString rest = f.txtPay2->text();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_FALSE(rest.isEmpty());
    EXPECT_EQ(first + " " + rest, payee);
    const auto m = MainMod::twipsMeasure(f.Combo1->font());
    EXPECT_LE(m(first), f.twipsOf(f.Combo1).width());
    const QString next = rest.section(' ', 0, 0);
    EXPECT_GT(m(first + " " + next), f.twipsOf(f.Combo1).width());

    words("6");
    EXPECT_EQ(f.Combo1->currentText(), first);
    EXPECT_EQ(f.txtPay2->text(), rest);

    // A payee typed anew is split on its own.
    f.Combo1->setEditText("Short");
    words("7");
    EXPECT_EQ(f.Combo1->currentText(), "Short");
    EXPECT_EQ(f.txtPay2->text(), "");
}

QUILLET_ENGINES(Entry);

}  // namespace
