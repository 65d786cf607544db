// The upgrade window driven as a user drives it: the file chosen and
// connected, the lists chosen in their drop-downs, the copies answered
// through the dialog seam, and what lands in the database.

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "../workspace/FaceFixture.h"
#include "UpgradeFixture.h"
#include "Relay.h"
#include "WindowGeometry.h"
#include "kit/FaceLink.h"
#include "kit/Forms.h"
#include "masters/Payees.h"
#include "workspace/ChequeLayout.h"
#include "app/Openers.h"
#include "data/MainMod.h"
#include "data/ProgramLog.h"
#include "data/unsure/UnsureTexts.h"
#include "runtime/ErrorDetail.h"
#include "ui/Dialogs.h"
#include "kit/LiveFiles.h"
#include "upgrade/frmUpgrade.h"
#include "workspace/frmMain.h"

namespace {

const QString kDbError = QStringLiteral("Database Error \nPlease check the database path");
const QString kSelect = QStringLiteral("Please select valid bank");
const QString kAsk = QStringLiteral("Do you want to copy ");
const QString kNoDesign = QStringLiteral("Cannot Copy the design \r\nThe selected Bank Design not Exist.");

class UpgradeWindow : public UpgradeFixture {
protected:
    void SetUp() override
    {
        UpgradeFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gLangs = {{"English", "English_lng.ini"}};
        gLangIndex = 0;
        gDateFmt = "dd-MM-yyyy";
        Openers::registerAll();
    }
    void TearDown() override
    {
        Forms::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Openers::clear();
        gUserType.clear();
        UpgradeFixture::TearDown();
    }

    frmUpgrade* open()
    {
        EXPECT_TRUE(Openers::open("frmUpgrade"));
        return Forms::existing<frmUpgrade>();
    }

    // The older database most tests use: two designs, their cheques, payees.
    QString standardOld()
    {
        QStringList sql = detTable({
            "1, 'O''Brien', '2024-01-05T00:00:00', '2024-01-06T00:00:00', 1500.125, 'Old Bank', 'rent', NULL, 123, NULL",
            "2, 'Second', '2024-02-05T00:00:00', '2024-02-06T00:00:00', NULL, 'OLD BANK', NULL, NULL, NULL, NULL",
            "3, 'Other', '2024-02-05T00:00:00', '2024-02-06T00:00:00', 5, 'Other Bank', NULL, NULL, 7, NULL",
        });
        sql << detailsTable(41, {"Old Bank", "Other Bank"}) << settingsTable(12, {"Old Bank"})
            << "CREATE TABLE company (partyname TEXT)" << "INSERT INTO company VALUES ('Ann''s Shop')"
            << "INSERT INTO company VALUES ('Bob')";
        return oldDb(sql, "standard.db");
    }

    // A window connected to the older file, "Old Bank" and "SBI-100" chosen.
    frmUpgrade* openOn(const QString& path)
    {
        frmUpgrade* w = open();
        connectTo(w, path);
        choose(w->cmbBank, "Old Bank");
        choose(w->cmbBank1, "SBI-100");
        return w;
    }

    static void connectTo(frmUpgrade* w, const QString& path)
    {
        DialogSeam::queueText(path);
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        QTest::mouseClick(w->Command2, Qt::LeftButton);
    }
    // The path typed over what the box held, then "Connect".
    static void typeAndConnect(frmUpgrade* w, const QString& path)
    {
        w->txtPath->selectAll();
        QTest::keyClicks(w->txtPath, path);
        QTest::mouseClick(w->Command2, Qt::LeftButton);
    }

    // Picks the entry from the combo's open list, as a click does.
    static void choose(QComboBox* c, const QString& text)
    {
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->showPopup();
        QAbstractItemView* v = c->view();
        QTest::qWait(QApplication::doubleClickInterval() + 50);  // the list ignores a click right after opening
        const QRect r = v->visualRect(v->model()->index(i, 0));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_EQ(c->currentText(), text);
    }

    // then: the answer to a second question (a copy made before).
    static void press(QPushButton* b, QMessageBox::StandardButton answer = QMessageBox::Yes,
                      QMessageBox::StandardButton then = QMessageBox::NoButton)
    {
        DialogSeam::clear();
        DialogSeam::queueButton(answer);
        if (then != QMessageBox::NoButton)
            DialogSeam::queueButton(then);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    static QStringList row(const QTableView* g, int r)
    {
        QStringList cells;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            cells << g->model()->index(r, c).data().toString();
        return cells;
    }
    static int rows(const QTableView* g) { return g->model()->rowCount(); }
    static int count(const char* table)
    {
        return Db::scalar(Db::main(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
};
QUILLET_ENGINES(UpgradeWindow);

}  // namespace

TEST_P(UpgradeWindow, FailedConnectsKeepTheListAndLeaveNothingToCopyFrom)
{
    QTemporaryDir bad;
    const QString notDb = bad.filePath("text.mdb");
    const QString cut = bad.filePath("cut.mdb");
    {
        QFile f(notDb);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
        QFile src(OldDbFixture::sampleFile("nwind.mdb")), g(cut);
        ASSERT_TRUE(src.open(QIODevice::ReadOnly) && g.open(QIODevice::WriteOnly));
        g.write(src.read(5000));
    }
    const QString crash = OldDbFixture::script(bad, "crash.sh", "kill -SEGV $$");
    const QString slow = OldDbFixture::script(bad, "slow.sh", "exec sleep 30");
    // A picture named as an Access file.
    const QString picture = bad.filePath("logo.mdb");
    {
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("FFD8FFE000104A464946000101") + QByteArray(2000, 'x'));
    }
    struct Case {
        const char* what;
        QString file;
        QString reader;  // another child program, "" for the real one
        QString reason;  // the line under the Part's two
    };
    const QString notAccess = "The file is not an Access database.";
    const QString damaged = "The file is damaged and cannot be read.";
    const Case cases[] = {
        {"an Access file of another program", OldDbFixture::sampleFile("nwind.mdb"), "",
         "The file is not an older database of Quillet."},
        {"a text", notDb, "", notAccess},
        {"a picture", picture, "", notAccess},
        {"truncated", cut, "", damaged},
        {"missing file", bad.filePath("gone.mdb"), "", "The file does not exist."},
        {"reader crashes", OldDbFixture::sampleFile("nwind.mdb"), crash, damaged},
        {"reader past its time", OldDbFixture::sampleFile("nwind.mdb"), slow,
         "Reading the file took longer than 1 seconds."},
    };
    const QString good = standardOld();
    frmUpgrade* w = open();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->cmbBank->isEnabled());
    EXPECT_FALSE(w->Command6->isEnabled());
    // No file chosen yet.
    DialogSeam::clear();
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{kDbError + "\nThe file does not exist."});

    choose(w->cmbBank1, "SBI-100");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogSeam::clear();
        connectTo(w, good);
        ASSERT_TRUE(DialogSeam::messages().isEmpty());
        EXPECT_TRUE(w->Command6->isEnabled());
        choose(w->cmbBank, "Old Bank");

        // The reader's time runs short only where running out is the case.
        OldDbFixture::ReaderSwap reader(c.reader, c.reader == slow ? 1 : 60);
        connectTo(w, c.file);
        EXPECT_EQ(DialogSeam::messages(), QStringList{kDbError + "\n" + c.reason});
        EXPECT_EQ(w->cmbBank->count(), 2);
        EXPECT_EQ(w->cmbBank->currentText(), "Old Bank");
        EXPECT_FALSE(w->Command6->isEnabled());
        EXPECT_FALSE(w->cco());

        press(w->Command5);
        EXPECT_EQ(DialogSeam::messages(), QStringList({kAsk, kNoDesign}));
        EXPECT_EQ(count("tblBankDetails"), 0);
    }
}

// Typed with blanks around it, the path connects as a chosen one.
TEST_P(UpgradeWindow, EmptyDetailsGivesAnEnabledEmptyList)
{
    frmUpgrade* w = open();
    DialogSeam::clear();
    typeAndConnect(w, " " + oldDb({"CREATE TABLE details (name TEXT, c1 REAL)"}) + " ");
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    EXPECT_TRUE(w->cmbBank->isEnabled());
    EXPECT_EQ(w->cmbBank->count(), 0);
    // Cancel in the file dialog keeps the path.
    const QString path = w->txtPath->text();
    DialogSeam::queueCancel();
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(w->txtPath->text(), path);
}

TEST_P(UpgradeWindow, GridsShowTheirChequesFormattedAndNumberedFromOne)
{
    ASSERT_GT(Db::insert(Db::main(), "tblChequeDet",
                         {{"AccAutokey", acc2}, {"compAutokey", 1}, {"party", "Received"}, {"amt", 0.0},
                          {"amtRec", 900.0}, {"cno", 5}, {"bank", "HDFC-200"}}),
              0);
    frmUpgrade* w = open();
    connectTo(w, standardOld());
    EXPECT_EQ(rows(w->FG), 0);
    EXPECT_EQ(w->FG->model()->headerData(6, Qt::Horizontal).toString(), "Cheque#");
    for (int again = 0; again < 2; ++again) {
        choose(w->cmbBank, "Old Bank");
        ASSERT_EQ(rows(w->FG), 2);
        EXPECT_EQ(row(w->FG, 0).mid(1), QStringList({"1", "O'Brien", "05-01-2024", "06-01-2024", "Old Bank", "000123",
                                                     "1500.13", "rent"}));
        // The bank in other letter case is listed; its empty values stay empty.
        EXPECT_EQ(row(w->FG, 1).mid(1), QStringList({"2", "Second", "05-02-2024", "06-02-2024", "OLD BANK", "", "", ""}));
    }
    // Both accounts are listed, the inactive one too; a received cheque shows 0.00.
    EXPECT_EQ(w->cmbBank1->count(), 2);
    choose(w->cmbBank1, "HDFC-200");
    EXPECT_EQ(w->bankAuto, acc2);
    ASSERT_EQ(rows(w->FG1), 1);
    EXPECT_EQ(row(w->FG1, 0).mid(1, 7),
              QStringList({"1", "Received", "", "", "HDFC-200", "000005", "0.00"}));
    choose(w->cmbBank1, "SBI-100");
    EXPECT_EQ(rows(w->FG1), 0);
}

TEST_P(UpgradeWindow, CopiesNeedBothListsAndAYes)
{
    const int settingsBefore = count("tblBankSettings");  // the template row
    frmUpgrade* w = open();
    connectTo(w, standardOld());
    press(w->Command4);
    EXPECT_EQ(DialogSeam::messages(), QStringList{kSelect});
    choose(w->cmbBank, "Old Bank");
    for (QPushButton* b : {w->Command4, w->Command5}) {
        press(b);
        EXPECT_EQ(DialogSeam::messages(), QStringList{kSelect});
    }
    choose(w->cmbBank1, "SBI-100");
    for (QPushButton* b : {w->Command4, w->Command5, w->Command6}) {
        press(b, QMessageBox::No);
        EXPECT_EQ(DialogSeam::messages(), QStringList{kAsk});
    }
    EXPECT_EQ(count("tblChequeDet") + count("tblBankDetails") + count("tblBankSettings") + count("tblPartyName"),
              settingsBefore);
}

// Cheques copied into the wrong account and deleted from the register
// there are copied into the right one, every one, and told as copied; so
// are cheques deleted from their own account to redo their copy.
TEST_P(UpgradeWindow, CopyDataAfterTheCopysRowsWereDeletedCopiesThemAgain)
{
    addAccount(QStringLiteral("NB-1001"), QStringLiteral("1"));
    frmUpgrade* w = open();
    connectTo(w, standardOld());
    choose(w->cmbBank, "Old Bank");
    for (const char* first : {"NB-1001", "SBI-100"}) {
        SCOPED_TRACE(first);
        choose(w->cmbBank1, first);
        press(w->Command4);
        EXPECT_EQ(DialogSeam::messages(), (QStringList{kAsk, "Cheques copied: 2."}));
        ASSERT_TRUE(Db::exec(Db::main(), "DELETE FROM tblChequeDet"));
        choose(w->cmbBank1, "SBI-100");
        press(w->Command4);
        EXPECT_EQ(DialogSeam::messages(), (QStringList{kAsk, "Cheques copied: 2."}));
        EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet WHERE AccAutokey = ?", {acc1}).toInt(), 2);
        EXPECT_EQ(rows(w->FG1), 2);
        ASSERT_TRUE(Db::exec(Db::main(), "DELETE FROM tblChequeDet"));
    }
}

TEST_P(UpgradeWindow, CopyDataDesignAndCompany)
{
    frmUpgrade* w = open();
    connectTo(w, standardOld());
    choose(w->cmbBank, "Old Bank");
    choose(w->cmbBank1, "SBI-100");

    press(w->Command4);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{kAsk, "Cheques copied: 2."}));
    const auto s = Db::Snapshot::open(Db::main(), "SELECT * FROM tblChequeDet ORDER BY CAutokey");
    ASSERT_EQ(s.count(), 2);
    EXPECT_DOUBLE_EQ(s.at(0, "amt").toDouble(), 1500.125);  // the stored amount, not the shown one
    EXPECT_EQ(s.at(0, "cdate").toDate(), QDate(2024, 1, 6));
    EXPECT_EQ(s.at(0, "bank").toString(), "SBI-100");
    EXPECT_EQ(s.at(0, "AccAutokey").toInt(), acc1);
    EXPECT_EQ(s.at(1, "cno").toInt(), 0);
    EXPECT_TRUE(s.at(1, "amt").isNull());
    // The account's grid shows them at once.
    ASSERT_EQ(rows(w->FG1), 2);
    EXPECT_EQ(row(w->FG1, 0).mid(1, 7),
              QStringList({"1", "O'Brien", "05-01-2024", "06-01-2024", "SBI-100", "000123", "1500.13"}));
    EXPECT_EQ(row(w->FG1, 1)[2], "Second");
    // The same rows copied again: each is in the company already, told so.
    press(w->Command4);
    EXPECT_EQ(DialogSeam::messages(),
              (QStringList{kAsk, "Cheques copied: 0. Copied into this company before, and not copied again: 2."}));
    EXPECT_EQ(count("tblChequeDet"), 2);
    choose(w->cmbBank1, "SBI-100");
    EXPECT_EQ(rows(w->FG1), 2);

    press(w->Command5);
    EXPECT_EQ(DialogSeam::messages(), QStringList({kAsk, "Design Copied Successfully "}));
    press(w->Command5);
    EXPECT_EQ(DialogSeam::messages(), QStringList({kAsk, "Design Updated Successfully "}));
    EXPECT_EQ(count("tblBankDetails"), 1);
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT bname FROM tblBankDetails").toString(), "Old Name");

    press(w->Command6);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{kAsk, "Payee names copied: 2."}));
    press(w->Command6);
    EXPECT_EQ(DialogSeam::messages(),
              (QStringList{kAsk, "Payee names copied: 0. Copied into this company before, and not copied again: 2."}));
    const auto p = Db::Snapshot::open(Db::main(), "SELECT compAutokey, partyname, active FROM tblPartyName ORDER BY partyAutokey");
    ASSERT_EQ(p.count(), 2);
    EXPECT_EQ(p.at(0, 0).toInt(), 1);
    EXPECT_EQ(p.at(0, 1).toString(), "Ann's Shop");
    EXPECT_EQ(p.at(1, 2).toString(), "1");

    connectTo(w, oldDb(detailsTable(36, {"X"}), "nocompany.db"));
    press(w->Command6);
    ASSERT_EQ(DialogSeam::messages().size(), 2);
    EXPECT_TRUE(DialogSeam::messages()[1].contains("company"));
    EXPECT_EQ(count("tblPartyName"), 2);
}

// Copy Data whose commit's answer was lost (the server stored it): told it
// may have been stored, never "failed"; pressed again once the server
// answers, each older cheque is held once, and a Copy after that asks.
TEST_P(UpgradeWindow, ACopyWhoseAnswerWasLostIsToldSoAndCopiedOnce)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    Db::forgetKept();
    frmUpgrade* w = open();
    connectTo(w, standardOld());
    choose(w->cmbBank, "Old Bank");
    choose(w->cmbBank1, "SBI-100");
    TestSupport::answerLost(*relay, [&] { press(w->Command4); });
    ASSERT_EQ(DialogSeam::messages().size(), 2);
    EXPECT_EQ(Db::splitDetail(DialogSeam::messages()[1]).text, Db::unknownText("Copy Data"));
    EXPECT_EQ(count("tblChequeDet"), 2) << "the server made the commit";

    // The press found stored is this one: told what it copied.
    press(w->Command4);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{kAsk, "Cheques copied: 2."}));
    EXPECT_EQ(count("tblChequeDet"), 2);
    press(w->Command4);
    EXPECT_EQ(DialogSeam::messages(),
              (QStringList{kAsk, "Cheques copied: 0. Copied into this company before, and not copied again: 2."}));
    EXPECT_EQ(count("tblChequeDet"), 2);
}

// The older database gained a cheque after a Copy Data: connected again and
// copied, only that cheque is added, and the window says how many were
// copied before. The desk's memory plays no part: a new window does it.
TEST_P(UpgradeWindow, ACopyAfterTheOlderDatabaseGainedACopiesOnlyTheNewRow)
{
    const QString old = standardOld();
    frmUpgrade* w = openOn(old);
    press(w->Command4);
    ASSERT_EQ(count("tblChequeDet"), 2);
    w->close();
    Db::forgetKept();

    OldDbFixture::build(old, {"INSERT INTO det VALUES (4, 'Newer', '2024-03-05T00:00:00', '2024-03-06T00:00:00', 75, "
                              "'Old Bank', NULL, NULL, 124, NULL)"});
    w = open();
    ASSERT_TRUE(w);
    connectTo(w, old);
    choose(w->cmbBank, "Old Bank");
    EXPECT_EQ(rows(w->FG), 3);
    choose(w->cmbBank1, "SBI-100");
    press(w->Command4);
    EXPECT_EQ(DialogSeam::messages(),
              (QStringList{kAsk, "Cheques copied: 1. Copied into this company before, and not copied again: 2."}));
    const auto s = Db::Snapshot::open(Db::main(), "SELECT party FROM tblChequeDet ORDER BY CAutokey");
    ASSERT_EQ(s.count(), 3);
    EXPECT_EQ(s.at(0, 0).toString(), "O'Brien");
    EXPECT_EQ(s.at(1, 0).toString(), "Second");
    EXPECT_EQ(s.at(2, 0).toString(), "Newer");
}

// The older file fetched again into another folder and connected there:
// Copy Data and Copy Company find every row copied before and say so.
TEST_P(UpgradeWindow, TheSameOlderFileAtAnotherPathCopiesNothingAgain)
{
    const QString old = standardOld();
    frmUpgrade* w = openOn(old);
    press(w->Command4);
    press(w->Command6);
    ASSERT_EQ(count("tblChequeDet"), 2);
    ASSERT_EQ(count("tblPartyName"), 2);

    QTemporaryDir stick;
    ASSERT_TRUE(QFile::copy(old, stick.filePath("fetched.db")));
    connectTo(w, stick.filePath("fetched.db"));
    choose(w->cmbBank, "Old Bank");
    press(w->Command4);
    EXPECT_EQ(DialogSeam::messages(),
              (QStringList{kAsk, "Cheques copied: 0. Copied into this company before, and not copied again: 2."}));
    press(w->Command6);
    EXPECT_EQ(DialogSeam::messages(),
              (QStringList{kAsk, "Payee names copied: 0. Copied into this company before, and not copied again: 2."}));
    EXPECT_EQ(count("tblChequeDet"), 2);
    EXPECT_EQ(count("tblPartyName"), 2);
    EXPECT_EQ(rows(w->FG1), 2);
}

// The cheque window's "Select Bank" lists the accounts with a design and
// "Pay Against" the payees: both are rebuilt once each copy has committed,
// so each rebuild already sees what was copied.
TEST_P(UpgradeWindow, TheChequeWindowsListsAreRebuiltAfterTheCopiesCommit)
{
    QList<QStringList> menus, payeeLists;
    FaceLink::Hooks hooks;
    hooks.refreshAccountMenu = [&menus] { menus << ChequeLayout::listedAccounts(Db::main(), gCompKey); };
    hooks.refreshPayees = [&payeeLists] { payeeLists << Payees::list(Db::main(), gCompKey); };
    FaceLink::install(hooks);

    frmUpgrade* w = open();
    connectTo(w, standardOld());
    choose(w->cmbBank, "Old Bank");
    choose(w->cmbBank1, "SBI-100");
    press(w->Command4);  // the cheques: neither list changes
    EXPECT_TRUE(menus.isEmpty());
    EXPECT_TRUE(payeeLists.isEmpty());

    press(w->Command5);
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus.last(), QStringList{"SBI-100"});
    press(w->Command5);  // the design rewritten
    EXPECT_EQ(menus.size(), 2);

    press(w->Command6);
    ASSERT_EQ(payeeLists.size(), 1);
    EXPECT_EQ(payeeLists.last(), QStringList({"Ann's Shop", "Bob"}));
    // Answered No, or refused, nothing is rebuilt.
    press(w->Command6, QMessageBox::No);
    press(w->Command5, QMessageBox::No);
    EXPECT_EQ(payeeLists.size(), 1);
    EXPECT_EQ(menus.size(), 2);

    // Choosing the same account again reads its cheques again, every time.
    choose(w->cmbBank1, "SBI-100");
    const int shown = rows(w->FG1);
    EXPECT_EQ(shown, 2);
    ASSERT_GT(Db::insert(Db::main(), "tblChequeDet",
                         {{"AccAutokey", acc1}, {"compAutokey", 1}, {"party", "Later"}, {"amt", 5.0}, {"cno", 9},
                          {"bank", "SBI-100"}}),
              0);
    choose(w->cmbBank1, "SBI-100");
    EXPECT_EQ(rows(w->FG1), shown + 1);
    FaceLink::uninstall();
}

// "Copy Design" onto the account the cheque window shows: the face takes the
// copied design and print settings at once, so the next Save words the
// amount at the copied decimals.
TEST_P(UpgradeWindow, TheFaceShowingTheAccountTakesTheCopiedDesignAtOnce)
{
    MainMod::openImgDb();
    gAmtLang = QStringLiteral("English");
    gShowImg = false;
    gPayee2Lines = false;
    FaceFixture::addDesign(acc1);
    ASSERT_TRUE(frmMain::copyrow(acc1));
    ASSERT_TRUE(Db::exec(Db::main(), "UPDATE tblBankSettings SET ar = '1000' WHERE AccAutokey = ?", {acc1}));
    frmMain* face = Forms::get<frmMain>();
    face->show();
    face->chooseAccount("SBI-100");
    ASSERT_EQ(face->MBankauto, acc1);
    ASSERT_EQ(gDecimals, "1000");
    ASSERT_EQ(face->mWidth, 11520);

    QStringList old = detailsTable(41, {"Old Bank"});
    old << "CREATE TABLE Settings (settings TEXT, s1 TEXT, s2 TEXT, s3 TEXT, s4 TEXT, s5 TEXT, s6 TEXT, s7 TEXT,"
           " s8 TEXT, s9 TEXT, s10 TEXT, s11 TEXT)"
        << "INSERT INTO Settings VALUES ('Old Bank', 'Arial', 'Normal', '', 'dd-MM-yyyy', '', 'Paise', 'None',"
           " 'Left', 'E', '100', '')";
    frmUpgrade* w = open();
    connectTo(w, oldDb(old));
    choose(w->cmbBank, "Old Bank");
    choose(w->cmbBank1, "SBI-100");
    press(w->Command5);
    EXPECT_EQ(DialogSeam::messages(), QStringList({kAsk, "Design Updated Successfully "}));
    EXPECT_EQ(face->mWidth, oldValue(1));
    EXPECT_EQ(gDecimals, "100");

    face->Combo1->setEditText("Payee");
    face->Text1->setFocus();
    QTest::keyClicks(face->Text1, "250.75");
    DialogSeam::clear();
    QTest::mouseClick(face->Command5, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Record Saved "});
    const auto saved = Db::Snapshot::open(Db::main(), "SELECT AccAutokey, amt, towords FROM tblChequeDet");
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0, 0).toInt(), acc1);
    EXPECT_DOUBLE_EQ(saved.at(0, 1).toDouble(), 250.75);
    const QString words = saved.at(0, 2).toString();
    EXPECT_TRUE(words.simplified().startsWith("Two Hundred Fifty and Seventy Five Paise Only"))
        << words.toStdString();
}

// The file dialog's filter names its files once.
TEST_P(UpgradeWindow, TheFileFilterReadsAsOneEntry)
{
    frmUpgrade* w = open();
    DialogSeam::queueCancel();
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    const auto shown = DialogSeam::taken();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).filter, "Access Databases (*.mdb)");
}

// Every caption whole and no control over another, with both lists filled.
TEST_P(UpgradeWindow, CaptionsStandWholeAndClearOfOneAnother)
{
    frmUpgrade* w = open();
    connectTo(w, standardOld());
    w->show();
    QCoreApplication::processEvents();
    const QStringList faults = WindowGeometry::cutCaptions(w) + WindowGeometry::overlaps(w);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_P(UpgradeWindow, AUserNeitherOpensTheWindowNorCopies)
{
    gUserType = "User";
    DialogSeam::clear();
    EXPECT_TRUE(Openers::open("frmUpgrade"));
    EXPECT_FALSE(Forms::existing<frmUpgrade>());
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Access denied  "});

    gUserType = "Admin";
    frmUpgrade* w = open();
    connectTo(w, standardOld());
    choose(w->cmbBank, "Old Bank");
    choose(w->cmbBank1, "SBI-100");
    gUserType = "User";  // the login changed while the window stayed open
    for (QPushButton* b : {w->Command4, w->Command5, w->Command6}) {
        press(b);
        EXPECT_EQ(DialogSeam::messages(), QStringList{"Access denied  "});
    }
    EXPECT_EQ(count("tblChequeDet") + count("tblBankDetails") + count("tblPartyName"), 0);
}

TEST_P(UpgradeWindow, AConnectShowsTheReadersTimeAndCanBeCancelled)
{
    QTemporaryDir bad;
    // A reader that says something, marks that it has, and then takes its
    // time.
    const QString said = bad.filePath("said");
    const QByteArray body = "echo 'page 7: bad usage map' >&2; : > '" + said.toUtf8() + "'; exec sleep 300";
    OldDbFixture::ReaderSwap reader(OldDbFixture::script(bad, "slow.sh", body.constData()), 60);
    frmUpgrade* w = open();
    ASSERT_TRUE(w);
    int maximum = -1;
    QString label;
    bool windowAnswered = false;
    // While the reader works the window's event loop runs: a timer fires,
    // and cancels once the progress box shows and the reader has spoken (a
    // reader ended before it speaks leaves nothing to log).
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, w, [&] {
        auto* p = w->findChild<QProgressDialog*>("progressReader");
        if (!p || !p->isVisible() || windowAnswered || !QFile::exists(said))
            return;
        windowAnswered = true;
        maximum = p->maximum();
        label = p->labelText();
        QPushButton* cancel = p->findChild<QPushButton*>();
        ASSERT_TRUE(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    look.start();
    DialogSeam::clear();
    connectTo(w, OldDbFixture::sampleFile("nwind.mdb"));
    look.stop();
    EXPECT_TRUE(windowAnswered);
    EXPECT_EQ(maximum, 600);  // tenths of the reader's 60 seconds
    EXPECT_TRUE(label.contains("60 seconds")) << label.toStdString();
    EXPECT_EQ(DialogSeam::messages(), QStringList()) << "a cancel says nothing more";
    EXPECT_FALSE(w->cco());
    EXPECT_FALSE(w->findChild<QProgressDialog*>("progressReader"));
    // The reader's own words are in the program's log.
    QFile log(ProgramLog::path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("page 7: bad usage map"));
}

TEST_P(UpgradeWindow, TheLiveDatabaseIsNoOlderDatabase)
{
    if (GetParam() != TestSupport::Engine::SQLite)
        GTEST_SKIP() << "the live files are the embedded database's";
    QTemporaryDir links;
    const QString live = MainMod::getDbPath();
    ASSERT_TRUE(QFile::link(live, links.filePath("old.mdb")));
    frmUpgrade* w = open();
    for (const QString& path : {live, links.filePath("old.mdb"), live + "-wal"}) {
        for (const bool typed : {false, true}) {
            SCOPED_TRACE(path.toStdString() + (typed ? " typed" : " chosen"));
            DialogSeam::clear();
            if (typed)
                typeAndConnect(w, path);
            else
                connectTo(w, path);
            EXPECT_EQ(DialogSeam::messages(), QStringList{kDbError + "\n" + LiveFiles::refusal(path)});
            EXPECT_FALSE(w->cco());
        }
    }
}
