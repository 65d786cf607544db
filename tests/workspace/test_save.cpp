// "&Save" on the real face: a prepared cheque in the register.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <memory>
#include <thread>

#include <sqlite3.h>

#include "DisplayInput.h"
#include "EntryFixture.h"
#include "data/DbFailure.h"
#include "data/NumberedCheque.h"
#include "data/RegisterChanges.h"
#include "Relay.h"
#include "app/Openers.h"
#include "data/unsure/UnsureWrite.h"
#include "data/unsure/UnsureTexts.h"
#include "app/Module1.h"
#include "ui/DeskWait.h"
#include "kit/Forms.h"
#include "app/frmMdi.h"
#include <QTimer>
#include <QPushButton>
#include "vouchers/VoucherWindows.h"

using namespace EntryFixture;

namespace {

const QMap<int, QVariant> kWideWords{{LayoutCol::wordsWidth, 10500}, {LayoutCol::wordsLeft, 600},
                                     {LayoutCol::fontfigurs, 9}};

class Save : public EntryFace {
protected:
    // The face carried through a relay of its own (null when it does not
    // open), its entry "Payee" for 500 under the next number offered; no
    // write kept from another test on this server.
    std::unique_ptr<TestSupport::Relay> entryThroughRelay()
    {
        Db::forgetKept();
        account("ACC-1");
        Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", "Payee"}, {"active", "1"}});
        open();
        auto relay = TestSupport::relayMain();
        typeInto(face->Combo1, "Payee");
        words("500");
        return relay;
    }
    // Another desk holds the account's numbers in its open transaction, on a
    // session named name with the same options as every desk's (the
    // server's idle bound); false when it could not take them.
    bool deskHolds(int acc, const QString& name)
    {
        QSqlDatabase other = QSqlDatabase::cloneDatabase(Db::main(), name);
        QString why;
        const bool held = other.open() && QSqlQuery(other).exec("BEGIN") && NumberedCheque::lock(other, acc, &why);
        EXPECT_TRUE(held) << other.lastError().text().toStdString() << why.toStdString();
        face->Combo1->setEditText("Payee");
        face->Text1->setText("12");
        face->setChequeNo("400");
        DialogSeam::clear();
        return held;
    }
    // Presses Save, answer queued for a question it asks (none: the box's
    // default); what it showed.
    QList<DialogSeam::Shown> pressSave(QMessageBox::StandardButton answer = QMessageBox::NoButton)
    {
        DialogSeam::clear();
        if (answer != QMessageBox::NoButton)
            DialogSeam::queueButton(answer);
        QTest::mouseClick(face->Command5, Qt::LeftButton);
        return DialogSeam::taken();
    }
    // The entry's Save cut off after its commit, the server left out of
    // reach: told it may have been stored.
    void saveUnknown(TestSupport::Relay& relay)
    {
        relay.cutAfterNextCommit();
        relay.refuse(true);
        const QList<DialogSeam::Shown> shown = pressSave();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(Db::splitDetail(shown[0].text).text, Db::unknownText());
    }
};

TEST_P(Save, StoresOnePreparedChequeWithTheFiguresAmountAndItsWords)
{
    const int acc = account("ACC-1", {{"decname", "Cents"}}, kWideWords);
    addCheque(acc, 45, 10);
    gUserKey = 7;
    frmMain& f = open();

    f.Text3->setPlainText("INV-9");
    f.Combo1->setEditText("  ABC Traders  ");
    f.dt->setDate(kToday.addDays(10));
    words("1234.5");
    ASSERT_EQ(f.Text1->text(), "#1,234.50");
    ASSERT_EQ(f.txtCno->text(), "000046");
    const QString shownWords = gWords;
    DialogSeam::clear();

    QTest::mouseClick(f.Command5, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Record Saved "});
    const QList<ChequeRow> rows = cheques();
    ASSERT_EQ(rows.size(), 2);
    const ChequeRow& c = rows.at(1);
    EXPECT_EQ(c.accKey, acc);
    EXPECT_EQ(c.compKey, 1);
    EXPECT_EQ(c.party, "ABC Traders");
    EXPECT_EQ(c.odate, "2024-03-01");
    EXPECT_EQ(c.cdate, "2024-03-11");
    EXPECT_EQ(c.amt, 1234.5);
    EXPECT_EQ(c.bank, "ACC-1");
    EXPECT_EQ(c.ref, "INV-9");
    EXPECT_EQ(c.cno, 46);
    EXPECT_EQ(c.userKey, 7);
    EXPECT_EQ(c.amtRec, 0);
    EXPECT_EQ(c.status, "Prepared");
    EXPECT_EQ(c.sec, "0");
    EXPECT_EQ(c.towords, " One Thousand Two Hundred Thirty Four and  Fifty Cents Only ******* ");
    EXPECT_EQ(c.towords, shownWords);

    // The face is ready for the next cheque: the reference stays, the
    // number box offers the account's next number.
    EXPECT_EQ(f.Combo1->currentText(), "");
    EXPECT_EQ(f.Text1->text(), "");
    EXPECT_EQ(f.Text2->text(), "");
    EXPECT_EQ(f.dt->date(), kToday);
    EXPECT_EQ(f.Text3->toPlainText(), "INV-9");
    EXPECT_EQ(f.txtCno->text(), "000047");
    EXPECT_EQ(gWords, shownWords);

    // The emptied payee stops a second Save.
    DialogSeam::clear();
    QTest::mouseClick(f.Command5, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Please enter a party name "});
    EXPECT_EQ(cheques().size(), 2);
}

// Typing "Ci" in Pay Against opens the payee list; the click on Save that
// closes the list also saves, with the completed payee.
TEST_P(Save, RealDisplaySaveAfterThePayeeListOpenedSaves)
{
    QUILLET_DISPLAY_OR_SKIP();
    account("ACC-1");
    for (const char* name : {"Beta Stores", "City Traders"})
        Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", name}, {"active", "1"}});
    frmMain& f = open();
    f.adcmb();
    f.Text1->setText("250");
    f.Combo1->setEditText("");
    f.Combo1->setFocus(Qt::OtherFocusReason);
    DisplayInput::type(&f, "Ci");
    ASSERT_TRUE(DisplayInput::waitFor(
        [&] { return f.Combo1->currentText() == "City Traders" && DisplayInput::listShown(f.Combo1); }))
        << f.Combo1->currentText().toStdString() << " of " << f.Combo1->count() << " payees";
    DisplayInput::click(f.Command5);
    ASSERT_TRUE(DisplayInput::waitFor([] { return !DialogSeam::messages().isEmpty(); })) << "nothing saved";
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Record Saved "});
    const QList<ChequeRow> rows = cheques();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).party, "City Traders");
    EXPECT_EQ(rows.at(0).amt, 250);
}

// The leaf in hand carries the number typed for it: the payee, the free
// number 20, the amount and Enter keep 20, and Save stores it. A number
// typed and then stored by another window stays in the box through Enter,
// and Save asks about it rather than replacing it.
TEST_P(Save, RealDisplayATypedNumberIsKeptByEnterAndSavedOrAskedAboutWhenStoredMeanwhile)
{
    QUILLET_DISPLAY_OR_SKIP();
    const int acc = account("ACC-1");
    addCheque(acc, 6, 10);
    Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", "Payee"}, {"active", "1"}});
    frmMain& f = open();
    ASSERT_EQ(f.txtCno->text(), "000007");
    // The payee, then the number and the amount typed; Enter is left to the caller.
    const auto typeCheque = [&](const QString& cno, const QString& amount) {
        f.Combo1->setEditText("Payee");
        DisplayInput::click(f.txtCno);
        ASSERT_TRUE(DisplayInput::waitFor([&] { return f.txtCno->hasFocus(); }));
        DisplayInput::key(&f, "Ctrl+A");
        DisplayInput::type(&f, cno);
        ASSERT_TRUE(DisplayInput::waitFor([&] { return f.txtCno->text() == cno; })) << f.txtCno->text().toStdString();
        DisplayInput::click(f.Text1);
        ASSERT_TRUE(DisplayInput::waitFor([&] { return f.Text1->hasFocus(); }));
        DisplayInput::type(&f, amount);
        ASSERT_TRUE(DisplayInput::waitFor([&] { return f.Text1->text() == amount; }));
    };
    const auto enterAndSave = [&](std::optional<QMessageBox::StandardButton> answer) {
        DisplayInput::key(&f, "Return");
        ASSERT_TRUE(DisplayInput::waitFor([&] { return !f.Text2->text().isEmpty(); })) << "the Words action ran";
        DialogSeam::clear();
        if (answer)
            DialogSeam::queueButton(*answer);
        DisplayInput::click(f.Command5);
        ASSERT_TRUE(DisplayInput::waitFor([] { return !DialogSeam::messages().isEmpty(); })) << "Save answered";
    };

    typeCheque("20", "12");
    enterAndSave(std::nullopt);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Record Saved "});
    ASSERT_EQ(cheques().size(), 2);
    EXPECT_EQ(cheques().last().cno, 20);

    typeCheque("30", "13");
    addCheque(acc, 30, 5);  // another window's store of the typed number
    RegisterChanges::written(acc);
    QCoreApplication::processEvents();
    enterAndSave(QMessageBox::Cancel);
    EXPECT_EQ(DialogSeam::messages(),
              QStringList{"The cheque number 000030 is already recorded for this account. Record this cheque as 000031?"});
    EXPECT_EQ(f.txtCno->text(), "000030");
    EXPECT_EQ(cheques().size(), 3);
}

// A new account, designed and saved, is on the face with the number its
// first cheque takes, not the design's start: Enter's Words keeps it and
// Save stores it.
TEST_P(Save, RealDisplayANewAccountOffersItsFirstNumberFromItsDesignOnAndSavesIt)
{
    QUILLET_DISPLAY_OR_SKIP();
    const int acc = FaceFixture::addAccount(1, "NEW-1");
    Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", "Payee"}, {"active", "1"}});
    Openers::set("frmAccList.pick", [acc] { gPickedAcc = QString::number(acc); });
    const auto cleared = qScopeGuard([] { Openers::clear(); });
    frmMain& f = open();
    f.newbank->trigger();
    ASSERT_TRUE(f.mDesign);
    ASSERT_EQ(f.txtCno->text(), "000000");
    f.newbank->trigger();
    ASSERT_FALSE(f.mDesign);
    EXPECT_EQ(f.txtCno->text(), "000001");

    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, kWindowWaitMs));
    f.Combo1->setEditText("Payee");
    DisplayInput::click(f.Text1);
    ASSERT_TRUE(DisplayInput::waitFor([&] { return f.Text1->hasFocus(); }));
    DisplayInput::type(&f, "75");
    ASSERT_TRUE(DisplayInput::waitFor([&] { return f.Text1->text() == "75"; }));
    DisplayInput::key(&f, "Return");
    ASSERT_TRUE(DisplayInput::waitFor([&] { return !f.Text2->text().isEmpty(); })) << "the Words action ran";
    EXPECT_EQ(f.txtCno->text(), "000001");
    DialogSeam::clear();
    DisplayInput::click(f.Command5);
    ASSERT_TRUE(DisplayInput::waitFor([] { return !DialogSeam::messages().isEmpty(); })) << "Save answered";
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Record Saved "});
    const QList<ChequeRow> rows = cheques();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].accKey, acc);
    EXPECT_EQ(rows[0].cno, 1);
    EXPECT_EQ(f.txtCno->text(), "000002");
}

// Another program holds the embedded database's write lock past the wait:
// Save says so in one sentence, with the engine's text under the details,
// and stores nothing; once the lock is gone, Save stores the cheque.
TEST_P(Save, ASaveRefusedByAnotherProgramsLockSaysSoInOneSentence)
{
    if (GetParam() != TestSupport::Engine::SQLite)
        GTEST_SKIP() << "the embedded database's write lock";
    account("ACC-1");
    Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", "Payee"}, {"active", "1"}});
    frmMain& f = open();
    f.Combo1->setEditText("Payee");
    f.Text1->setText("12");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Db::main().databaseName().toUtf8().constData(), &other), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closed(other, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    DialogSeam::clear();
    QTest::mouseClick(f.Command5, Qt::LeftButton);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    const QList<DialogSeam::Shown> told = DialogSeam::taken();
    ASSERT_EQ(told.size(), 1) << DialogSeam::messages().join('|').toStdString();
    EXPECT_EQ(told[0].text, Db::lockedText());
    EXPECT_TRUE(told[0].detail.contains("locked")) << told[0].detail.toStdString();
    EXPECT_TRUE(cheques().isEmpty());

    DialogSeam::clear();
    QTest::mouseClick(f.Command5, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Record Saved "});
    EXPECT_EQ(cheques().size(), 1);
}

// The real box, as a window manager frames it: its title bar holds the
// title, an icon and buttons, and cuts the title to "..." in a narrower box.
TEST_P(Save, TheSavedMessageIsWideEnoughForItsTitle)
{
    account("ACC-1");
    Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", "Payee"}, {"active", "1"}});
    frmMain& f = open();
    f.Combo1->setEditText("Payee");
    f.Text1->setText("12");
    const TestSupport::RealBox box = TestSupport::realMessageBox([&] { QTest::mouseClick(f.Command5, Qt::LeftButton); });
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.text, "Record Saved ");
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    EXPECT_GE(box.size.width(), QFontMetrics(bold).horizontalAdvance(box.title) + 100)
        << box.title.toStdString() << " in a box " << box.size.width() << " wide";
    EXPECT_EQ(cheques().size(), 1);
}

TEST_P(Save, StoresTheWordsOfTheAmountSavedNotOfTheLastWordsAction)
{
    account("ACC-1", {}, kWideWords);
    frmMain& f = open();
    words("99");
    f.Combo1->setEditText("Payee");
    f.Text1->setText("1234");  // changed after Words
    f.Command5_Click();
    const QList<ChequeRow> rows = cheques();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).amt, 1234);
    EXPECT_EQ(rows.at(0).towords, " One Thousand Two Hundred Thirty Four Only ******* ");
}

TEST_P(Save, EveryFigureFormatAndTheSecurityBoxAreStored)
{
    const int acc = account("ACC-1");
    frmMain& f = open();
    const struct {
        const char* figures;
        bool security;
        double amt;
        const char* cdate;
        const char* sec;
    } cases[] = {
        {"#1,234#", false, 1234, "2024-03-01", "0"},
        {"      #1,234 .      50", true, 1234.5, "2000-01-01", "1"},
        {"", false, 0, "2024-03-01", "0"},
    };
    for (const auto& c : cases) {
        Db::exec(Db::main(), "DELETE FROM tblChequeDet");
        f.Combo1->setEditText("Payee");
        f.Text1->setText(c.figures);
        f.chSec->setChecked(c.security);
        f.dt->setDate(kToday);
        f.Command5_Click();
        const QList<ChequeRow> rows = cheques();
        ASSERT_EQ(rows.size(), 1) << c.figures;
        EXPECT_EQ(rows.at(0).amt, c.amt) << c.figures;
        EXPECT_EQ(rows.at(0).cdate, c.cdate) << c.figures;
        EXPECT_EQ(rows.at(0).sec, c.sec) << c.figures;
        EXPECT_EQ(rows.at(0).accKey, acc);
    }
}

TEST_P(Save, RefusesWithAMessageAndStoresNothing)
{
    const int acc = account("ACC-1", {{"curname", QString(50, 'X')}});
    frmMain& f = open();
    const auto refused = [&](const QString& payee, const QString& amount, const QString& message) {
        DialogSeam::clear();
        f.Combo1->setEditText(payee);
        f.Text1->setText(amount);
        f.Command5_Click();
        EXPECT_EQ(DialogSeam::messages(), QStringList{message}) << amount.toStdString();
        EXPECT_TRUE(cheques().isEmpty()) << amount.toStdString();
    };

    refused("", "12", "Please enter a party name ");
    refused("   ", "", "Please enter a party name ");
    EXPECT_EQ(f.Text1->text(), "0");  // an empty amount now shows 0
    refused("Payee", "12abc", "Amount should be numeric ");
    EXPECT_EQ(f.Combo1->currentText(), "Payee");  // the entry stays
    refused("Payee", "777777777777777.77",
            "The amount in words is longer than the register keeps (250 characters). The cheque is not saved.");
    setSettings(acc, {{"curname", ""}});
    gAmtLang = "Spanish";
    refused("Payee", "1000000000",
            "This amount cannot be written in words in Spanish. The cheque is not saved.");
    gAmtLang = "English";
    // Too long for the register: named as the face captions the field, on
    // either engine.
    refused(QString(256, 'P'), "12",
            "The cheque could not be saved.\r\nThe text for \"Pay Against\" is too long: 256 characters, at most "
            "255 fit.");
    f.Combo1->setEditText("Payee");
    f.Text3->setPlainText(QString(300, 'R'));
    refused("Payee", "12",
            "The cheque could not be saved.\r\nThe text for \"Ref\" is too long: 300 characters, at most 255 fit.");
    f.Text3->clear();

    // No account on the face.
    f.Label6->setText("");
    refused("Payee", "5", "Please select a Bank Account");
}

// The question about a taken number answers with buttons that say what they
// do: the next free number (the default), the taken one too, or nothing.
TEST_P(Save, ANumberRecordedMeanwhileIsOfferedTheNextFreeOne)
{
    const int acc = account("ACC-1");
    addCheque(acc, 45, 10);
    frmMain& f = open();
    f.Combo1->setEditText("Payee");
    words("12");
    ASSERT_EQ(f.txtCno->text(), "000046");
    addCheque(acc, 46, 10);  // another desk
    DialogSeam::clear();
    QTest::mouseClick(f.Command5, Qt::LeftButton);  // nothing queued: the default button
    EXPECT_EQ(DialogSeam::messages(),
              (QStringList{"The cheque number 000046 is already recorded for this account. Record this cheque as 000047?",
                           "Record Saved "}));
    EXPECT_EQ(DialogSeam::taken().first().buttons,
              (QStringList{"Record as 000047", "Record as 000046 too", "Cancel"}));
    EXPECT_EQ(cheques().last().cno, 47);
    EXPECT_EQ(f.txtCno->text(), "000048");

    // Cancel records nothing and leaves the face as it was.
    f.Combo1->setEditText("Payee");
    words("5");
    f.setChequeNo("000047");
    const QString figures = f.Text1->text(), wordsLine = f.Text2->text();
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Cancel);
    QTest::mouseClick(f.Command5, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(),
              QStringList{"The cheque number 000047 is already recorded for this account. Record this cheque as 000048?"});
    EXPECT_EQ(cheques().size(), 3);
    EXPECT_EQ(f.Combo1->currentText(), "Payee");
    EXPECT_EQ(f.Text1->text(), figures);
    EXPECT_EQ(f.Text2->text(), wordsLine);
    EXPECT_EQ(f.txtCno->text(), "000047");

    // "Record as 000047 too" keeps the number the user chose, knowingly.
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::No);
    QTest::mouseClick(f.Command5, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages().size(), 2);
    EXPECT_EQ(cheques().last().cno, 47);
    EXPECT_EQ(cheques().size(), 4);
}

// Save before Words on a new account: the box still shows the design's
// 000000; the cheque takes the account's next number, as Words would, and
// an emptied box does the same. 000000 is never recorded.
TEST_P(Save, WithoutANumberTheChequeTakesTheAccountsNextOne)
{
    const int acc = account("ACC-1");
    frmMain& f = open();
    const auto save = [&](const QString& box) {
        f.Combo1->setEditText("Payee");
        f.Text1->setText("12");
        f.setChequeNo(box);
        DialogSeam::clear();
        f.Command5_Click();
        EXPECT_EQ(DialogSeam::messages(), QStringList{"Record Saved "}) << box.toStdString();
    };
    save("000000");
    ASSERT_EQ(cheques().size(), 1);
    EXPECT_EQ(cheques()[0].cno, 1);
    EXPECT_EQ(f.txtCno->text(), "000002");
    addCheque(acc, 2, 10);  // another desk
    save("");
    ASSERT_EQ(cheques().size(), 3);
    EXPECT_EQ(cheques()[2].cno, 3);
    EXPECT_EQ(f.txtCno->text(), "000004");
}

// Saves in a row, each typed and saved without Words: the box offers the
// account's next number after each, so none asks to renumber.
TEST_P(Save, SavesInARowTakeConsecutiveNumbersWithoutAQuestion)
{
    const int acc = account("ACC-1");
    addCheque(acc, 45, 10);
    frmMain& f = open();
    words("1");
    ASSERT_EQ(f.txtCno->text(), "000046");
    for (const QString payee : {"First", "Second"}) {
        f.Combo1->setEditText(payee);
        f.Text1->setText("100");
        DialogSeam::clear();
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        EXPECT_EQ(DialogSeam::messages(), QStringList{"Record Saved "}) << payee.toStdString();
    }
    const QList<ChequeRow> rows = cheques();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].party, "First");
    EXPECT_EQ(rows[1].cno, 46);
    EXPECT_EQ(rows[2].party, "Second");
    EXPECT_EQ(rows[2].cno, 47);
    EXPECT_EQ(f.txtCno->text(), "000048");
}

// The next number read for one account is no number of another: after a
// change of account an emptied box, when left, takes the new account's next
// number, and Save stores that.
TEST_P(Save, AnEmptiedBoxAfterAChangeOfAccountTakesThatAccountsNextNumber)
{
    const int first = account("ACC-1");
    addCheque(first, 45, 10);
    const int fresh = account("ACC-2");
    frmMain& f = open();
    ASSERT_EQ(f.MBankauto, first);
    words("12");
    ASSERT_EQ(f.txtCno->text(), "000046");
    f.chooseAccount("ACC-2");
    ASSERT_EQ(f.MBankauto, fresh);
    f.txtCno->setFocus();
    QTest::keyClick(f.txtCno, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.txtCno, Qt::Key_Delete);
    f.Text1->setFocus();
    EXPECT_EQ(f.txtCno->text(), "000001");
    f.Combo1->setEditText("Payee");
    f.Text1->setText("12");
    DialogSeam::clear();
    f.Command5_Click();
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Record Saved "});
    ASSERT_EQ(cheques().size(), 2);
    EXPECT_EQ(cheques()[1].accKey, fresh);
    EXPECT_EQ(cheques()[1].cno, 1);
}

// The answer to Save's commit is lost on the way from the server: the face
// asks the server whether the cheque was stored before it says anything.
// Stored: "Record Saved" as ever. Not stored: it says so and a Save stores
// it. Not known yet (the server cannot be reached): it says so, keeps the
// cheque, and the next Save asks first: the cheque's own number is never
// taken for another desk's, and the cheque is stored once.
TEST_P(Save, ASaveWhoseCommitWentUnansweredIsToldAndStoredOnce)
{
    QUILLET_SERVER_ONLY();
    account("ACC-1");
    Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", "Payee"}, {"active", "1"}});
    frmMain& f = open();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    int cno = 300;
    const auto save = [&](bool sameCheque = false) {
        DialogSeam::clear();
        if (!sameCheque) {
            f.Combo1->setEditText("Payee");
            f.Text1->setText("12");
            f.setChequeNo(QString::number(++cno));
        }
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        return DialogSeam::messages();
    };
    const auto toldThat = [](const QStringList& shown, const QString& text) {
        // The one sentence alone: no headline says nothing was stored.
        return shown.size() == 1 && Db::splitDetail(shown.at(0)).text == text;
    };

    relay->cutAfterNextCommit();
    EXPECT_EQ(save(), QStringList{"Record Saved "}) << "stored, and found so at once";
    EXPECT_EQ(cheques().size(), 1);

    relay->cutBeforeNextCommit();
    EXPECT_TRUE(toldThat(save(), Db::notStoredText())) << DialogSeam::messages().join(" | ").toStdString();
    EXPECT_EQ(cheques().size(), 1);
    EXPECT_EQ(save(true), QStringList{"Record Saved "}) << "saved again by the user";
    EXPECT_EQ(cheques().size(), 2);

    relay->cutAfterNextCommit();
    relay->refuse(true);
    EXPECT_TRUE(toldThat(save(), Db::unknownText())) << DialogSeam::messages().join(" | ").toStdString();
    EXPECT_EQ(relay->cuts, 3);
    EXPECT_EQ(f.Combo1->currentText(), "Payee") << "the face keeps the cheque";
    relay->refuse(false);
    ASSERT_EQ(cheques().size(), 3) << "the server made the commit";
    EXPECT_EQ(save(true), QStringList{"Record Saved "}) << "no question about its own number";
    const QList<ChequeRow> rows = cheques();
    ASSERT_EQ(rows.size(), 3) << "stored once";
    EXPECT_EQ(rows.at(2).cno, cno);
}

// A server whose port takes connections and answers none: the Save tries one
// opening, with the busy pointer and the waiting note up while it lasts,
// tells once that the server cannot be reached, and stores nothing.
TEST_P(Save, ASaveMeetingAServerThatTakesConnectionsAndAnswersNoneTriesOnceAndTellsOnce)
{
    if (GetParam() != TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "a server's connections";
    const auto relay = entryThroughRelay();
    ASSERT_TRUE(relay);
    relay->silence(true);
    relay->dropCarried();
    std::atomic<int> shownMeanwhile{-1};
    std::atomic<bool> saveEnded{false};
    // The window's thread is held in the opening: what shows is read beside
    // it, until both show or the Save ends.
    std::thread look([&] {
        const QDeadlineTimer ceiling(120000);
        while (relay->held == 0 && !ceiling.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        shownMeanwhile = 0;
        while (!saveEnded && !ceiling.hasExpired()) {
            if (DeskWait::shown() && DeskWait::noteShown()) {
                shownMeanwhile = 1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    DialogSeam::clear();
    QTest::mouseClick(face->Command5, Qt::LeftButton);
    saveEnded = true;
    look.join();
    const QStringList shown = DialogSeam::messages();
    ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
    EXPECT_TRUE(Db::splitDetail(shown.at(0)).text.contains(Db::unreachableText())) << shown.at(0).toStdString();
    EXPECT_EQ(relay->held, 1) << "one opening";
    EXPECT_EQ(shownMeanwhile, 1) << "the busy pointer and the note";
    relay->silence(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(cheques().isEmpty());
}

// After a Save whose outcome could not be told, the face's next Save is
// its own: another cheque entered after Clear is stored and told stored
// beside the first; the same cheque with its amount changed is told what
// the register holds, whole, and is not stored twice.
TEST_P(Save, AfterAnUnknownSaveAnotherChequeIsStoredAndAnEditedOneIsToldWhatTheRegisterHolds)
{
    QUILLET_SERVER_ONLY();
    account("ACC-1");
    for (const char* name : {"Payee", "Other"})
        Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", name}, {"active", "1"}});
    frmMain& f = open();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    const auto enter = [&](const char* payee, const char* amount, const char* cno) {
        f.Combo1->setEditText(QString());
        f.Text1->clear();
        QTest::keyClicks(f.Combo1, payee);
        QTest::keyClicks(f.Text1, amount);
        f.setChequeNo(cno);
    };
    const auto save = [&] {
        DialogSeam::clear();
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        return DialogSeam::messages();
    };
    const auto unknown = [&] {
        relay->cutAfterNextCommit();
        relay->refuse(true);
        const QStringList shown = save();
        relay->refuse(false);
        return shown.size() == 1 && Db::splitDetail(shown.at(0)).text == Db::unknownText();
    };
    const auto held = [&](int cno) {
        QStringList out;
        for (const ChequeRow& c : cheques())
            if (c.cno == cno)
                out << QStringLiteral("%1 %2").arg(c.party).arg(c.amt);
        return out;
    };

    enter("Payee", "500", "5");
    ASSERT_TRUE(unknown()) << DialogSeam::messages().join(" | ").toStdString();
    f.ren->trigger();
    enter("Other", "700", "6");
    EXPECT_EQ(save(), QStringList{"Record Saved "});
    EXPECT_EQ(held(5), QStringList{"Payee 500"}) << "the first, stored by the server once";
    EXPECT_EQ(held(6), QStringList{"Other 700"});
    // The same without Clear, typed over: the entry's own Save found
    // stored, another cheque only on the user's word (Cancel the default).
    enter("Payee", "500", "7");
    ASSERT_TRUE(unknown()) << DialogSeam::messages().join(" | ").toStdString();
    enter("Other", "800", "8");
    const QString asked = "The cheque 000007 to Payee for 500.00 is in the register already. Store another cheque "
                          "beside it?";
    DialogSeam::queueButton(QMessageBox::Cancel);
    EXPECT_EQ(save(), QStringList{asked});
    EXPECT_EQ(held(8), QStringList{});
    EXPECT_EQ(f.Text1->text(), "800") << "the entry stays as typed";
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    QTest::mouseClick(f.Command5, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{asked, "Record Saved "}));
    EXPECT_EQ(held(7), QStringList{"Payee 500"});
    EXPECT_EQ(held(8), QStringList{"Other 800"});

    enter("Payee", "500", "9");
    ASSERT_TRUE(unknown()) << DialogSeam::messages().join(" | ").toStdString();
    f.Text1->clear();
    QTest::keyClicks(f.Text1, "555");
    const QStringList told = save();
    ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
    EXPECT_EQ(Db::splitDetail(told.at(0)).text,
              "The cheque 000009 to Payee for 500.00 was stored before the connection was lost; your changes are not "
              "saved.");
    EXPECT_EQ(held(9), QStringList{"Payee 500"});
    EXPECT_EQ(f.Text1->text(), "555") << "the entry stays, unsaved";
}

// After a Save whose outcome could not be told, the entry on the face is
// that record until Clear: pressed again while the server is still out of
// reach, it repeats that it may have been stored; its amount changed and
// Words pressed while the
// server is still out of reach (the next number cannot be read), the Save
// once the server answers is told what the register holds and stores
// nothing; the Save after that asks, with buttons that say what they do,
// before a second cheque is written, and writes it only when asked to.
TEST_P(Save, AnUnknownSaveStaysItsRecordThroughAFailedNumberReadAndASecondChequeIsAskedFor)
{
    QUILLET_SERVER_ONLY();
    const auto relay = entryThroughRelay();
    ASSERT_TRUE(relay);
    frmMain& f = *face;
    const int cno = f.txtCno->text().toInt();
    ASSERT_GT(cno, 0);
    ASSERT_NO_FATAL_FAILURE(saveUnknown(*relay));
    const QList<DialogSeam::Shown> during = pressSave();
    ASSERT_EQ(during.size(), 1);
    EXPECT_EQ(Db::splitDetail(during[0].text).text, Db::unknownText());
    DialogSeam::clear();
    words("555");
    EXPECT_TRUE(DialogSeam::messages().join("|").contains("The next cheque number could not be read."))
        << DialogSeam::messages().join(" | ").toStdString();
    relay->refuse(false);

    const QString held = QStringLiteral("The cheque %1 to Payee for 500.00").arg(cno, 6, 10, QLatin1Char('0'));
    QList<DialogSeam::Shown> shown = pressSave();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(Db::splitDetail(shown[0].text).text, Db::storedBeforeText(held));
    ASSERT_EQ(cheques().size(), 1) << "one cheque";
    EXPECT_EQ(cheques()[0].amt, 500);

    shown = pressSave();  // no answer queued: the box's default, Cancel
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, held + " is in the register already. Store another cheque beside it?");
    EXPECT_EQ(shown[0].buttons, (QStringList{"Store another cheque", "Cancel"}));
    EXPECT_EQ(cheques().size(), 1) << "nothing written without the answer";
    shown = pressSave(QMessageBox::Yes);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].text, "Record Saved ");
    const QList<ChequeRow> rows = cheques();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].amt, 555);
    EXPECT_NE(rows[1].cno, cno);
}

// A Save whose write was kept for another database (the desk moved since):
// it is never told here, and every Save of the entry sends the entry's key,
// which the database refuses: told stored before, no second cheque, never
// a question about its own number.
TEST_P(Save, AfterASaveKeptForAnotherDatabaseEverySaveIsRefusedByTheEntrysKey)
{
    QUILLET_SERVER_ONLY();
    const auto relay = entryThroughRelay();
    ASSERT_TRUE(relay);
    frmMain& f = *face;
    const int cno = f.txtCno->text().toInt();
    ASSERT_GT(cno, 0);
    ASSERT_NO_FATAL_FAILURE(saveUnknown(*relay));
    QFile keptFile(Module1::keptWritesFile());
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly)) << keptFile.fileName().toStdString();
    ASSERT_TRUE(TestSupport::keepForAnotherDatabase(keptFile.readAll()));
    relay->refuse(false);
    ASSERT_EQ(cheques().size(), 1) << "stored by the server once";
    QList<DialogSeam::Shown> shown;

    const auto six = [](int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); };
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        shown = pressSave(QMessageBox::Cancel);
        ASSERT_EQ(shown.size(), 1) << DialogSeam::messages().join(" | ").toStdString();
        EXPECT_EQ(Db::splitDetail(shown[0].text).text,
                  Db::storedOnceText(QStringLiteral("The cheque %1 to Payee for 500.00").arg(six(cno))));
        EXPECT_EQ(cheques().size(), 1) << "no second cheque";
    }
    EXPECT_EQ(Db::keptUnknown(), 1) << "kept for its own database";
}

// The same, the entry corrected before the next Save: the key refuses it
// once, telling what the register holds; the Save after that asks, as it
// does after a Save told so by its own kept write, and stores another
// cheque only when asked to.
TEST_P(Save, AfterASaveKeptForAnotherDatabaseACorrectedEntryIsAskedForAsAnotherCheque)
{
    QUILLET_SERVER_ONLY();
    const auto relay = entryThroughRelay();
    ASSERT_TRUE(relay);
    const int cno = face->txtCno->text().toInt();
    ASSERT_NO_FATAL_FAILURE(saveUnknown(*relay));
    QFile keptFile(Module1::keptWritesFile());
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly)) << keptFile.fileName().toStdString();
    ASSERT_TRUE(TestSupport::keepForAnotherDatabase(keptFile.readAll()));
    relay->refuse(false);
    face->Text1->clear();
    QTest::keyClicks(face->Text1, "555");

    const QString held = QStringLiteral("The cheque %1 to Payee for 500.00").arg(cno, 6, 10, QLatin1Char('0'));
    QList<DialogSeam::Shown> shown = pressSave();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(Db::splitDetail(shown[0].text).text, Db::storedBeforeText(held));
    for (const auto answer : {QMessageBox::Cancel, QMessageBox::Yes}) {
        shown = pressSave(answer);
        ASSERT_GE(shown.size(), 1);
        EXPECT_EQ(shown[0].text, held + " is in the register already. Store another cheque beside it?");
        EXPECT_EQ(shown[0].buttons, (QStringList{"Store another cheque", "Cancel"}));
    }
    const QList<ChequeRow> rows = cheques();
    ASSERT_EQ(rows.size(), 2) << "the stored cheque, and the corrected one beside it on the user's word";
    EXPECT_EQ(rows[0].amt, 500);
    EXPECT_EQ(rows[1].amt, 555);
}

// A Save whose outcome could not be told outlives the program: Exit names
// it in its one question, the face's closing says it as other windows do;
// the next start (nothing of this run but what it saved in the data
// folder) asks the server and tells once that it was stored; a like
// cheque entered after that, the face opened again, under the next number
// offered is a cheque of its own (two equal instalments on one day are
// ordinary): stored.
TEST_P(Save, AnUnknownSaveIsNamedAtExitAndSettledAtTheNextStart)
{
    QUILLET_SERVER_ONLY();
    const auto relay = entryThroughRelay();
    ASSERT_TRUE(relay);
    frmMain& f = *face;
    const int cno = f.txtCno->text().toInt();
    const QString cheque = QStringLiteral("The cheque %1 to Payee for 500.00").arg(cno, 6, 10, QLatin1Char('0'));
    relay->cutAfterNextCommit();
    relay->refuse(true);
    DialogSeam::clear();
    QTest::mouseClick(f.Command5, Qt::LeftButton);
    relay->refuse(false);
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    ASSERT_EQ(Db::splitDetail(DialogSeam::messages()[0]).text, Db::unknownText());

    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::No);
    f.ext_Click();
    EXPECT_EQ(DialogSeam::messages(),
              QStringList{cheque + " may have been stored, which the server could not tell yet: the next start asks "
                                   "the server and tells you.\n\n"
                                   "Do you want to Exit?"});
    const QString file = Module1::keptWritesFile();
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    // The face closed, as other windows: one sentence.
    DialogSeam::clear();
    f.close();
    EXPECT_EQ(DialogSeam::messages(), QStringList{Db::closedUnknownText()});

    // The next start.
    Db::forgetKept();
    Module1::restoreKeptWrites();
    DialogSeam::clear();
    Module1::tellKeptWrites();
    EXPECT_EQ(DialogSeam::messages(),
              QStringList{cheque + ", which the server could not tell before, was stored."});
    DialogSeam::clear();
    Module1::tellKeptWrites();
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << "told once";
    EXPECT_FALSE(QFile::exists(file)) << "nothing left unknown";

    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, kWindowWaitMs));
    f.ren->trigger();
    f.GetNewNo();
    EXPECT_EQ(f.txtCno->text().toInt(), cno + 1);
    typeInto(f.Combo1, "Payee");
    typeInto(f.Text1, "500");
    DialogSeam::clear();
    QTest::mouseClick(f.Command5, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Record Saved "});
    const QList<ChequeRow> rows = cheques();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].cno, cno);
    EXPECT_EQ(rows[1].cno, cno + 1);
    EXPECT_EQ(rows[1].party, "Payee");
    EXPECT_EQ(rows[1].amt, 500);
}

// A payment voucher's Save whose commit went unanswered, the server out of
// reach: its message answered, the voucher closed, and the cheque window
// clicked while the server still says nothing. The cheque window comes to
// the front (its activation waits on the server) and the program goes on;
// the voucher is stored once. As the program shows them: the cheque window
// over the icon bar, every box a real one answered through the display.
TEST_P(Save, RealDisplayTheFaceClickedAfterAVoucherSaveThatMayHaveBeenStoredGoesOn)
{
    QUILLET_DISPLAY_OR_SKIP();
    QUILLET_SERVER_ONLY();
    if (!DisplayInput::real())
        GTEST_SKIP() << "a click activates a window only through a window manager";
    Db::forgetKept();
    const int acc = account("ACC-1");
    const int cheque = addCheque(acc, 5, 100);
    frmMain& f = open();
    frmMdi* mdi = Forms::get<frmMdi>();
    mdi->show();
    f.setParent(mdi, f.windowFlags() | Qt::Window);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, kWindowWaitMs));
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    const auto unload = qScopeGuard([&] {
        DialogSeam::setActive(true);
        Forms::unload<frmPV>();
        f.setParent(nullptr, f.windowFlags() | Qt::Window);
        Forms::unload<frmMdi>();
    });
    QPointer<frmPV> pv = frmPV::openFor(cheque);
    ASSERT_TRUE(pv);
    ASSERT_TRUE(QTest::qWaitForWindowActive(pv, kWindowWaitMs));
    // Each box is answered once it is the active window, with Enter.
    QStringList told;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeWindow());
        if (!box || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        told << box->text();
        DisplayInput::key(box, "Return");
    });
    look.start();
    DialogSeam::setActive(false);
    relay->cutAfterNextCommit();
    relay->silence(true);
    DisplayInput::click(pv->cmd);
    ASSERT_TRUE(DisplayInput::waitFor([&] { return told.size() == 1 && QApplication::activeWindow() == pv; },
                                      120000));
    EXPECT_EQ(Db::splitDetail(told[0]).text, Db::unknownText());
    DisplayInput::click(pv->Command2);
    ASSERT_TRUE(DisplayInput::waitFor([&] { return !pv; }, 60000)) << "the voucher window goes";
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[1], Db::closedUnknownText());
    DisplayInput::click(f.Combo1);
    EXPECT_TRUE(DisplayInput::waitFor([&] { return QApplication::activeWindow() == &f && !DeskWait::shown(); },
                                      120000));
    relay->silence(false);
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT count(*) FROM tblPV").toInt(), 1);
}

// Another desk holds the account's numbers in its Save's transaction and
// goes away (its session idle in the transaction, as a desk whose machine
// froze): this desk's Save shows at once that it waits, waits until the
// server ends that session at its idle bound, then stores the cheque; it
// never says the server cannot be reached, which answered throughout.
TEST_P(Save, ASaveBlockedByADeskGoneAwayShowsItWaitsAndStoresOnceTheServerEndsThatDesk)
{
    QUILLET_SERVER_ONLY();
    const int acc = account("ACC-1");
    frmMain& f = open();
    const QString name = QStringLiteral("desk gone away");
    {
        ASSERT_TRUE(deskHolds(acc, name));
        QSqlDatabase other = QSqlDatabase::database(name, false);
        TestSupport::WaitSeen seen;
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        const qint64 waited = seen.elapsedMs();
        EXPECT_GE(waited, Db::kIdleInTransactionMs - 10000) << "it waited for the other desk";
        EXPECT_LT(waited, Db::kLockWaitMs + 60000) << "within the lock's wait and a generous margin";
        const QStringList shown = DialogSeam::messages();
        EXPECT_EQ(shown.value(shown.size() - 1), "Record Saved ") << shown.join(" | ").toStdString();
        EXPECT_FALSE(shown.join(" | ").contains(Db::unreachableText())) << shown.join(" | ").toStdString();
        EXPECT_GE(seen.noteAfterMs(), 0) << "the note showed";
        EXPECT_LT(seen.noteAfterMs(), 5000) << "at once";
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    const QList<ChequeRow> rows = cheques();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].cno, 400);
}

// Another desk holds the account's numbers and does not let go: the Save's
// wait shows its note with a Stop at once, the windows paint and take no
// other input meanwhile, and a click on the Stop ends the wait at once: the
// Save is told stopped, nothing is stored, and nothing of this desk stays
// on the server (no waiting lock, none held).
TEST_P(Save, AStopOnTheWaitForAnotherDesksHoldEndsItAtOnceAndStoresNothing)
{
    QUILLET_SERVER_ONLY();
    const int acc = account("ACC-1");
    Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", "Payee"}, {"active", "1"}});
    frmMain& f = open();
    const QString name = QStringLiteral("desk holding the account");
    {
        ASSERT_TRUE(deskHolds(acc, name));
        QSqlDatabase other = QSqlDatabase::database(name, false);
        const auto locksBesides = [&](const char* which) {
            QSqlQuery q(other);
            // (Sessions of this database only: other entries share the server.)
            q.prepare(QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid <> pg_backend_pid() AND pid IN "
                                     "(SELECT pid FROM pg_stat_activity WHERE datname = current_database()) AND ") +
                      QLatin1String(which));
            return q.exec() && q.next() ? q.value(0).toInt() : -1;
        };
        bool turned = false;
        QElapsedTimer sinceStop;
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            auto* stop = f.findChild<QPushButton*>("deskWaitStop");
            if (!stop || !stop->isVisible() || sinceStop.isValid())
                return;
            turned = true;
            // Typing meanwhile changes nothing the Save reads.
            QTest::keyClicks(f.Text1, "9");
            QTest::mouseClick(f.Command5, Qt::LeftButton);
            sinceStop.start();
            QTest::mouseClick(stop, Qt::LeftButton);
        });
        press.start(20);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        press.stop();
        ASSERT_TRUE(turned) << "no Stop showed while the Save waited";
        EXPECT_LT(sinceStop.elapsed(), 10000) << "at once";
        EXPECT_LT(clock.elapsed(), 60000) << "well before the other desk's session ends";
        // The user's own Stop: one sentence, as information.
        const QList<DialogSeam::Shown> told = DialogSeam::taken();
        ASSERT_EQ(told.size(), 1) << DialogSeam::messages().join(" | ").toStdString();
        EXPECT_EQ(told[0].text, Db::lockWaitStoppedText());
        EXPECT_EQ(told[0].icon, QMessageBox::Information);
        EXPECT_EQ(f.Text1->text(), "12");
        EXPECT_EQ(locksBesides("NOT granted"), 0) << "nothing waits on the server";
        EXPECT_EQ(locksBesides("locktype = 'advisory'"), 0) << "nothing held";
        EXPECT_FALSE(f.findChild<QPushButton*>("deskWaitStop")) << "the note went";
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    EXPECT_TRUE(cheques().isEmpty());
}

QUILLET_ENGINES(Save);

// Runs alone (see tests/CMakeLists.txt): it restarts the shared server.
class ServerRestartSave : public EntryFace {};

TEST_P(ServerRestartSave, AfterARestartSaveStoresAndWithTheServerDownItSaysWhy)
{
    QUILLET_NEEDS_PG_CONTROL();
    TestSupport::PgKeptUp up;
    account("ACC-1");
    frmMain& f = open();
    int cno = 200;
    const auto save = [&] {
        DialogSeam::clear();
        f.Combo1->setEditText("Payee");
        f.Text1->setText("12");
        f.setChequeNo(QString::number(++cno));  // a number not yet recorded
        f.Command5_Click();
        return DialogSeam::messages();
    };
    EXPECT_EQ(save(), QStringList{"Record Saved "});
    ASSERT_TRUE(TestSupport::pgCtl("-w -m fast restart"));
    EXPECT_EQ(save(), QStringList{"Record Saved "});

    // Down: the message says so in one sentence, the driver's text is only
    // the box's detail; the same for every action that runs a statement.
    ASSERT_TRUE(TestSupport::pgCtl("-w -m fast stop"));
    const QString down = "The database server cannot be reached. Check the network or the server, then try again.";
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QStringList shown = save();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.at(0), "The cheque could not be saved.\r\n" + down) << attempt;
        const DialogSeam::Shown box = DialogSeam::taken().at(0);
        EXPECT_FALSE(box.detail.isEmpty()) << "the driver's text, for whoever looks";
        EXPECT_FALSE(box.text.contains("QPSQL")) << box.text.toStdString();
    }
    DialogSeam::clear();
    f.Text1->setText("12");
    f.setChequeNo(QString());  // no number typed: Words reads the next one
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    EXPECT_TRUE(DialogSeam::messages().contains("The next cheque number could not be read.\n" + down))
        << DialogSeam::messages().join(" | ").toStdString();

    ASSERT_TRUE(TestSupport::pgCtl("-w start"));
    EXPECT_EQ(save(), QStringList{"Record Saved "});
    EXPECT_EQ(cheques().size(), 3);
}

// Every process of the server stopped (kill -STOP): Save shows at once that
// it waits, and ends past its bound with the one message for a server out
// of reach, while the server is still stopped; once it runs again, the next
// Save stores the cheque.
TEST_P(ServerRestartSave, SaveOnAStoppedServerShowsItWaitsSaysSoWithinItsBoundAndTheNextOneStores)
{
    QUILLET_NEEDS_PG_CONTROL();
    account("ACC-1");
    frmMain& f = open();
    const int postmaster = TestSupport::serverPostmaster();
    if (postmaster == 0)
        GTEST_SKIP() << "the test server's processes cannot be signalled";
    const auto fill = [&](int cno) {
        DialogSeam::clear();
        f.Combo1->setEditText("Payee");
        f.Text1->setText("12");
        f.setChequeNo(QString::number(cno));
    };
    {
        TestSupport::ServerPaused paused(postmaster);
        ASSERT_TRUE(paused.stop());
        fill(300);
        TestSupport::WaitSeen seen;
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        const qint64 waited = seen.elapsedMs();
        EXPECT_LT(waited, 45000) << "the bound is about 35 s";
        const QStringList shown = DialogSeam::messages();
        ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
        EXPECT_TRUE(shown[0].endsWith(Db::unreachableText())) << shown[0].toStdString();
        TestSupport::expectWaitShown(seen, waited);
    }
    // The next action comes through the event loop: the work that met the
    // stopped server has ended.
    QCoreApplication::processEvents();
    fill(301);
    QTest::mouseClick(f.Command5, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Record Saved "});
    ASSERT_EQ(cheques().size(), 1);
    EXPECT_EQ(cheques()[0].cno, 301);
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerRestartSave, ::testing::Values(TestSupport::Engine::PostgreSQL),
                         [](const auto& info) { return std::string(TestSupport::engineName(info.param)); });

}  // namespace
