// The face's running total as the user sees it on the header strip: always
// for the date and account shown, at the account's decimals, with stored
// values that are no amount counting nothing, and blank when it cannot be
// read.

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <limits>

#include "PdfPrintFixture.h"
#include "kit/Forms.h"
#include "upgrade/BackupRules.h"
#include "upgrade/frmBackup.h"
#include "workspace/frmFoil.h"
#include "workspace/frmRulers.h"
#include "app/Openers.h"
#include "batch/frmBPrint.h"
#include "batch/frmManual.h"
#include "kit/FaceLink.h"
#include "register/frmAdj.h"
#include "register/frmRep.h"
#include "vouchers/frmPVCh.h"

using namespace EntryFixture;

namespace {

class FaceTotal : public PdfPrintFace {
protected:
    QString shown() const
    {
        const frmFoil* strip = Forms::existing<frmFoil>();
        EXPECT_TRUE(strip);
        if (strip)
            EXPECT_EQ(strip->lblTot->text(), face->Label8->text());
        return face->Label8->text();
    }
    // The set in folder restored by an Admin through the Backup & Restore
    // window, which stays open.
    // answers: the buttons that answer the questions the restore asks.
    static frmBackup* restoreFrom(const QString& folder, std::initializer_list<QMessageBox::StandardButton> answers = {})
    {
        gUserType = "Admin";
        const auto admin = qScopeGuard([] { gUserType.clear(); });
        frmBackup* w = Forms::get<frmBackup>();
        w->show();
        DialogSeam::clear();
        DialogSeam::queueText(folder + "/Quillet.db");
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        DialogSeam::queueText("Yes");
        for (const QMessageBox::StandardButton b : answers)
            DialogSeam::queueButton(b);
        QTest::mouseClick(w->Command3, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w;
    }
    // Batch Printing open with three rows generated (to be recorded as
    // they print), neither printed nor stored; null when it failed.
    static QPointer<frmBPrint> batchWithRows()
    {
        frmBPrint::openWindow("frmMain");
        QPointer<frmBPrint> batch = Forms::existing<frmBPrint>();
        if (!batch || !batch->isVisible())
            return nullptr;
        batch->cmbBatch->setEditText("ACME");
        batch->txtAmt->setText("300");
        batch->txtNo->setText("3");
        QTest::mouseClick(batch->Command3, Qt::LeftButton);
        return batch->model->rowCount() == 3 ? batch : nullptr;
    }
    // HSB-001 alone, kept as a backup set in sets.
    void setOfOneAccount(const QTemporaryDir& sets)
    {
        account("HSB-001");
        ASSERT_TRUE(sets.isValid());
        ASSERT_FALSE(BackupRules::writeSet(sets.path()));
    }
    // The strip's title, front and shadow alike.
    static QString stripTitle()
    {
        const frmFoil* strip = Forms::existing<frmFoil>();
        EXPECT_TRUE(strip);
        if (!strip)
            return QString();
        EXPECT_EQ(strip->Label1->text(), strip->Label3->text());
        return strip->Label3->text();
    }
};

TEST_P(FaceTotal, StoredValuesThatAreNoAmountCountNothingAndAFailedReadBlanksTheFigure)
{
    const int acc = account("HSB-001");
    const double inf = std::numeric_limits<double>::infinity();
    for (const double odd : {inf, -inf, std::numeric_limits<double>::quiet_NaN(), 1e15})
        addCheque(acc, 1, odd);
    addCheque(acc, 2, 1.0);
    if (Db::main().driverName() != QLatin1String("QPSQL"))
        ASSERT_TRUE(Db::exec(Db::main(), "UPDATE tblChequeDet SET amt = '12.5abc' WHERE amt > 1e14"));
    open();
    ASSERT_EQ(face->MBankauto, acc);

    typeInto(face->Text1, "2");
    EXPECT_EQ(shown(), "Total Amount On 01-03-2024 3.00");
    gShowBalance = true;
    face->Text1->setText("0");
    EXPECT_EQ(shown(), "Total Amount On 01-03-2024 -1.00");

    // The register cannot be read: the figure goes rather than stands stale.
    ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblChequeDet RENAME TO tblChequeAway"));
    face->dt->setDate(kToday.addDays(-1));
    EXPECT_EQ(shown(), "");
    gShowBalance = false;
    face->Text1->setText("5");
    EXPECT_EQ(shown(), "");
    ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblChequeAway RENAME TO tblChequeDet"));
    face->dt->setDate(kToday);
    EXPECT_EQ(shown(), "Total Amount On 01-03-2024 6.00");
}

// On a three-decimal account the figure keeps three decimals; after a print
// dated another day, and after each change of the date box or the account,
// it is the total of the day and account the face shows.
TEST_P(FaceTotal, ThreeDecimalsAndAlwaysTheDayTheDateBoxShows)
{
    const int acc = account("HSB-003", {{"ar", "1000"}});
    addCheque(acc, 1, 99999.499);
    const int other = account("ZZ-2");
    addCheque(other, 1, 3.5, 0, kToday.addDays(-5));
    open();
    ASSERT_EQ(gDecimals, "1000");
    const QDate earlier = kToday.addDays(-5);

    typeInto(face->Text1, "0.5");
    EXPECT_EQ(shown(), "Total Amount On 01-03-2024 99999.999");

    face->dt->setDate(earlier);
    EXPECT_EQ(shown(), "Total Amount On 25-02-2024 0.500");

    // A cheque of the earlier day printed and recorded from the face.
    face->Text1->clear();
    face->Combo1->setEditText("ALPHA");
    words("750.25");
    ASSERT_EQ(face->Text1->text(), "#750.250");
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Ok);
    QTest::mouseClick(face->Command2, Qt::LeftButton);
    frmPrevew* preview = Forms::existing<frmPrevew>();
    ASSERT_TRUE(preview);
    DialogSeam::queueButton(QMessageBox::Yes);
    QTest::keyClick(preview, Qt::Key_Return);
    ASSERT_EQ(jobs().size(), 1);
    ASSERT_EQ(cheques().size(), 3);
    EXPECT_EQ(cheques()[2].cdate, earlier.toString("yyyy-MM-dd"));

    // The face is cleared to today: the figure is today's, not the printed day's.
    ASSERT_EQ(face->dt->date(), kToday);
    EXPECT_EQ(shown(), "Total Amount On 01-03-2024 99999.499");
    face->dt->setDate(earlier);
    EXPECT_EQ(shown(), "Total Amount On 25-02-2024 750.250");

    // Another account: its own total and decimals, at once.
    face->chooseAccount("ZZ-2");
    ASSERT_EQ(face->MBankauto, other);
    EXPECT_EQ(shown(), "Total Amount On 25-02-2024 3.50");
}

// While "Record Saved" is up the register holds the cheque and the amount
// box still shows it: the figure counts it once, then and after the entry
// is cleared.
TEST_P(FaceTotal, TheChequeJustSavedCountsOnceWhileRecordSavedIsUp)
{
    account("HSB-001");
    open();
    face->Combo1->setEditText("ALPHA");
    words("101");
    ASSERT_EQ(shown(), "Total Amount On 01-03-2024 101.00");
    QString whileUp;
    DialogSeam::clear();
    DialogSeam::onMessage([&](const QString& text) {
        if (text != QLatin1String("Record Saved "))
            return;
        // A box on screen turns the event loop: what the stored row queued runs.
        QCoreApplication::processEvents();
        whileUp = shown();
    });
    QTest::mouseClick(face->Command5, Qt::LeftButton);
    DialogSeam::onMessage({});
    ASSERT_EQ(DialogSeam::messages(), QStringList{"Record Saved "});
    ASSERT_EQ(cheques().size(), 1);
    EXPECT_EQ(whileUp, "Total Amount On 01-03-2024 101.00");
    EXPECT_EQ(face->Text1->text(), "");
    EXPECT_EQ(shown(), "Total Amount On 01-03-2024 101.00");
}

// A restore brings back a register without the last cheque: while the
// Backup & Restore window stays open, the face lays its account out again
// from the restored database (the amount typed goes, as with a choice from
// the list), offers its next number and shows its day total.
TEST_P(FaceTotal, TheFaceFollowsARestoreWhileTheWindowStaysOpen)
{
    if (GetParam() != TestSupport::Engine::SQLite)
        GTEST_SKIP() << "a restore replaces the embedded database only";
    const int acc = account("HSB-001");
    addCheque(acc, 45, 100);
    QTemporaryDir sets;
    ASSERT_TRUE(sets.isValid());
    ASSERT_FALSE(BackupRules::writeSet(sets.path()));
    addCheque(acc, 46, 50);
    open();
    typeInto(face->Text1, "1");
    ASSERT_EQ(shown(), "Total Amount On 01-03-2024 151.00");
    ASSERT_EQ(face->txtCno->text(), "000047");

    const QString asked = face->lblRestoreEntry->text().arg("", "1.00");
    frmBackup* w = restoreFrom(sets.path(), {QMessageBox::Discard});
    ASSERT_EQ(DialogSeam::messages(), QStringList({asked, w->lbl2->text()}));

    EXPECT_TRUE(QTest::qWaitFor([&] { return face->txtCno->text() == "000046"; }, kWindowWaitMs))
        << face->txtCno->text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == "Total Amount On 01-03-2024 100.00"; }, kWindowWaitMs))
        << shown().toStdString();
    EXPECT_EQ(face->MBankauto, acc);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(cheques().size(), 1);
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The accounts of the live database, read apart from the program's
// connections (a restore keeps them closed while its window is open).
QStringList liveAccounts()
{
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "liveProbe");
        db.setDatabaseName(BackupRules::liveMain());
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("SELECT AccBank FROM tblAccount ORDER BY AccBank"))
                while (q.next())
                    out << q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase("liveProbe");
    return out;
}

// A restore brings back a database without the face's account. The face's
// cheque not saved is asked about before anything is restored: Cancel keeps
// it whole and restores nothing. Discard restores, and the face then shows
// no account anywhere (its bank box, the strip's title), as at a first start
// without a choice, nor the entry, and asks for an account at Save; Select
// Bank lists the restored database's accounts only.
TEST_P(FaceTotal, AfterARestoreWithoutItsAccountTheFaceShowsNone)
{
    if (GetParam() != TestSupport::Engine::SQLite)
        GTEST_SKIP() << "a restore replaces the embedded database only";
    const int kept = account("HSB-001");
    QTemporaryDir sets;
    ASSERT_TRUE(sets.isValid());
    ASSERT_FALSE(BackupRules::writeSet(sets.path()));
    const int gone = account("Delta Bank");
    addCheque(gone, 7, 10);
    open();
    face->chooseAccount("Delta Bank");
    ASSERT_EQ(face->MBankauto, gone);
    face->Combo1->setEditText("ALPHA");
    typeInto(face->Text1, "1");
    ASSERT_EQ(shown(), "Total Amount On 01-03-2024 11.00");
    ASSERT_EQ(face->txtCno->text(), "000008");
    ASSERT_EQ(face->accountNames(), QStringList({"Delta Bank", "HSB-001"}));
    ASSERT_EQ(stripTitle(), "  Bank of Delta Bank (AC-Delta Bank)");

    const QString asked = face->lblRestoreEntry->text().arg("ALPHA", "1.00");
    frmBackup* w = restoreFrom(sets.path(), {QMessageBox::Cancel});
    EXPECT_EQ(DialogSeam::messages(), QStringList({asked, w->lblFaceKeeps->text()}));
    EXPECT_EQ(liveAccounts(), QStringList({"Delta Bank", "HSB-001"}));
    EXPECT_EQ(face->Combo1->currentText(), "ALPHA");
    EXPECT_EQ(face->Text1->text(), "1");
    EXPECT_EQ(face->Label6->text(), "Delta Bank");
    EXPECT_EQ(face->MBankauto, gone);

    restoreFrom(sets.path(), {QMessageBox::Discard});
    EXPECT_EQ(DialogSeam::messages(), QStringList({asked, w->lbl2->text()}));
    EXPECT_EQ(liveAccounts(), QStringList{"HSB-001"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return face->Label6->text().isEmpty(); }, kWindowWaitMs))
        << face->Label6->text().toStdString();
    EXPECT_FALSE(stripTitle().contains("Delta")) << stripTitle().toStdString();
    EXPECT_EQ(face->MBankauto, 0);
    EXPECT_EQ(face->txtCno->text(), "");
    EXPECT_EQ(face->Combo1->currentText(), "");
    EXPECT_EQ(face->Text1->text(), "");
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(face->accountNames(), QStringList{"HSB-001"});
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Save asks for an account and stores nothing; the one listed is taken.
    face->Combo1->setEditText("ALPHA");
    typeInto(face->Text1, "5");
    DialogSeam::clear();
    QTest::mouseClick(face->Command5, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Please select a Bank Account"});
    EXPECT_EQ(cheques().size(), 0);
    face->chooseAccount("HSB-001");
    EXPECT_EQ(face->MBankauto, kept);
    EXPECT_EQ(face->txtCno->text(), "000001");
    EXPECT_EQ(stripTitle(), "  Bank of HSB-001 (AC-HSB-001)");
}

// The windows showing the records a restore replaces close before it, each
// as its close box closes it: one the user keeps open (unsaved entries,
// Cancel) keeps everything as it was, with one word of why. Once they are
// closed the face's lists are the restored ones.
TEST_P(FaceTotal, ARestoreClosesTheOtherWindowsAndNoneKeptOpenShowsTheOldRecords)
{
    if (GetParam() != TestSupport::Engine::SQLite)
        GTEST_SKIP() << "a restore replaces the embedded database only";
    QTemporaryDir sets;
    ASSERT_NO_FATAL_FAILURE(setOfOneAccount(sets));
    addCheque(account("Delta Bank"), 7, 10);
    ASSERT_GT(Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", "Made Since"}, {"active", "1"}}),
              0);
    open();
    face->adcmb();
    ASSERT_TRUE(face->payeeNames().contains("Made Since"));
    frmRep::open();
    QPointer<frmRep> rep = Forms::existing<frmRep>();
    frmBPrint::openWindow("frmMain");
    QPointer<frmBPrint> batch = Forms::existing<frmBPrint>();
    QPointer<frmPVCh> pvch = frmPVCh::openWindow({{QStringLiteral("lbldec"), QStringLiteral("100")}});
    ASSERT_TRUE(rep && batch && pvch);
    ASSERT_TRUE(rep->isVisible() && batch->isVisible() && pvch->isVisible());
    pvch->txtBeing->setText("entries not saved");

    gUserType = "Admin";
    const auto admin = qScopeGuard([] { gUserType.clear(); });
    frmBackup* w = Forms::get<frmBackup>();
    w->show();
    DialogSeam::clear();
    DialogSeam::queueText(sets.path() + "/Quillet.db");
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    DialogSeam::queueText("Yes");
    DialogSeam::queueButton(QMessageBox::Cancel);
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QStringList told = DialogSeam::messages();
    ASSERT_EQ(told.size(), 2) << told.join(" | ").toStdString();
    EXPECT_EQ(told[1], w->lblStaysOpen->text().arg(pvch->windowTitle()));
    EXPECT_TRUE(pvch && pvch->isVisible());
    EXPECT_EQ(pvch->txtBeing->text(), "entries not saved");
    EXPECT_EQ(liveAccounts(), QStringList({"Delta Bank", "HSB-001"}));
    EXPECT_EQ(face->accountNames(), QStringList({"Delta Bank", "HSB-001"}));

    DialogSeam::clear();
    DialogSeam::queueText("Yes");
    DialogSeam::queueButton(QMessageBox::Discard);
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(DialogSeam::messages().value(1), w->lbl2->text());
    EXPECT_FALSE(rep);
    EXPECT_FALSE(batch);
    EXPECT_FALSE(pvch);
    EXPECT_FALSE(Forms::existing<frmRep>() || Forms::existing<frmBPrint>() || Forms::existing<frmPVCh>());
    EXPECT_EQ(liveAccounts(), QStringList{"HSB-001"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return face->accountNames() == QStringList{"HSB-001"}; }, kWindowWaitMs));
    EXPECT_FALSE(face->payeeNames().contains("Made Since"));
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Batch Printing with rows generated and neither printed nor stored is
// asked under a restore as its Close asks: Cancel keeps its rows and
// restores nothing, naming the window; Discard closes it and restores.
TEST_P(FaceTotal, ARestoreAsksBatchPrintingAboutItsRowsFirst)
{
    if (GetParam() != TestSupport::Engine::SQLite)
        GTEST_SKIP() << "a restore replaces the embedded database only";
    QTemporaryDir sets;
    ASSERT_NO_FATAL_FAILURE(setOfOneAccount(sets));
    account("Delta Bank");
    open();
    QPointer<frmBPrint> batch = batchWithRows();
    ASSERT_TRUE(batch);
    const Batch::Rows rows = batch->model->rows();
    const QString asked = batch->findChild<QLabel*>("lblUnstored")->text().arg(3);

    frmBackup* w = restoreFrom(sets.path(), {QMessageBox::Cancel});
    EXPECT_EQ(DialogSeam::messages(), QStringList({asked, w->lblStaysOpen->text().arg("Batch Printing")}));
    ASSERT_TRUE(batch && batch->isVisible());
    EXPECT_EQ(batch->model->rows(), rows);
    EXPECT_EQ(liveAccounts(), QStringList({"Delta Bank", "HSB-001"}));

    restoreFrom(sets.path(), {QMessageBox::Discard});
    EXPECT_EQ(DialogSeam::messages(), QStringList({asked, w->lbl2->text()}));
    EXPECT_FALSE(batch);
    EXPECT_FALSE(Forms::existing<frmBPrint>());
    EXPECT_EQ(liveAccounts(), QStringList{"HSB-001"});
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A restore asks every window about its work before any closes, the cheque
// window last: a Cancel there, after every other window's Discard, keeps
// each window open with its work and restores nothing. The face offers no
// Save (it would store into the database the restore replaces), and Enter
// keeps its cheque.
TEST_P(FaceTotal, ARestoreCancelledAtTheLastWindowKeepsEveryWindowsWork)
{
    if (GetParam() != TestSupport::Engine::SQLite)
        GTEST_SKIP() << "a restore replaces the embedded database only";
    QTemporaryDir sets;
    ASSERT_NO_FATAL_FAILURE(setOfOneAccount(sets));
    account("Delta Bank");
    open();
    face->Combo1->setEditText("ALPHA");
    typeInto(face->Text1, "1");
    QPointer<frmBPrint> batch = batchWithRows();
    ASSERT_TRUE(batch);
    const Batch::Rows rows = batch->model->rows();
    frmRep::open();
    QPointer<frmRep> rep = Forms::existing<frmRep>();
    frmAdj::openNew(kToday);
    QPointer<frmAdj> adj = Forms::existing<frmAdj>();
    ASSERT_TRUE(rep && adj && adj->isVisible());
    adj->Text1->setText("42");
    QPointer<frmPVCh> pvch = frmPVCh::openWindow({{QStringLiteral("lbldec"), QStringLiteral("100")}});
    ASSERT_TRUE(pvch);
    pvch->txtBeing->setText("entries not saved");

    const QString faceAsked = face->lblRestoreEntry->text().arg("ALPHA", "1.00");
    const TestSupport::RealBox box = TestSupport::realMessageBox([&] { EXPECT_FALSE(FaceLink::entryMayGo()); });
    EXPECT_EQ(box.text, faceAsked);
    EXPECT_EQ(box.buttons, QMessageBox::Discard | QMessageBox::Cancel);

    frmBackup* w = restoreFrom(sets.path(), {QMessageBox::Discard, QMessageBox::Discard, QMessageBox::Discard,
                                             QMessageBox::Cancel});
    const QStringList told = DialogSeam::messages();
    ASSERT_EQ(told.size(), 5) << told.join(" | ").toStdString();
    EXPECT_TRUE(told.mid(0, 3).contains(batch->findChild<QLabel*>("lblUnstored")->text().arg(3)));
    EXPECT_TRUE(told.mid(0, 3).contains(adj->lblUnsaved->text()));
    // A voucher's Save would store into the database the restore replaces:
    // its question offers none, and says why.
    EXPECT_TRUE(told.mid(0, 3).contains(
        "This voucher holds entries that are not saved, and the restore replaces the database a Save would store "
        "them in. Discard them?"))
        << told.join(" | ").toStdString();
    EXPECT_EQ(told.mid(3), QStringList({faceAsked, w->lblFaceKeeps->text()}));
    ASSERT_TRUE(batch && rep && adj && pvch);
    EXPECT_TRUE(batch->isVisible() && rep->isVisible() && adj->isVisible() && pvch->isVisible());
    EXPECT_EQ(batch->model->rows(), rows);
    EXPECT_EQ(adj->Text1->text(), "42");
    EXPECT_EQ(pvch->txtBeing->text(), "entries not saved");
    EXPECT_EQ(face->Combo1->currentText(), "ALPHA");
    EXPECT_EQ(face->Text1->text(), "1");
    EXPECT_EQ(liveAccounts(), QStringList({"Delta Bank", "HSB-001"}));

    // Discard at the face too: every window goes, then the restore.
    restoreFrom(sets.path(), {QMessageBox::Discard, QMessageBox::Discard, QMessageBox::Discard,
                              QMessageBox::Discard});
    EXPECT_EQ(DialogSeam::messages().value(4), w->lbl2->text()) << DialogSeam::messages().join(" | ").toStdString();
    EXPECT_FALSE(batch || rep || adj || pvch);
    EXPECT_EQ(liveAccounts(), QStringList{"HSB-001"});
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A new account offers its first number, 000001, whatever windows are open:
// the batch windows holding rows to be recorded as they print change
// nothing of it, as the account is designed or chosen.
TEST_P(FaceTotal, ANewAccountOffersItsFirstNumberWhileTheBatchWindowsHoldRows)
{
    addCheque(account("HSB-001"), 45, 100);
    open();
    QPointer<frmBPrint> batch = batchWithRows();
    ASSERT_TRUE(batch && batch->Check1->isChecked());
    frmManual::openWindow();
    frmManual* manual = Forms::existing<frmManual>();
    ASSERT_TRUE(manual);
    manual->Check1->setChecked(true);
    manual->Check1_Click();
    ASSERT_TRUE(gAddToReport);

    const int fresh = FaceFixture::addAccount(1, "New Bank");
    Openers::set("frmAccList.pick", [fresh] { gPickedAcc = QString::number(fresh); });
    face->newbank_Click();
    ASSERT_TRUE(face->designCaption());
    face->newbank_Click();
    ASSERT_FALSE(face->designCaption());
    EXPECT_EQ(face->MBankauto, fresh);
    EXPECT_EQ(face->txtCno->text(), "000001");

    face->chooseAccount("HSB-001");
    EXPECT_EQ(face->txtCno->text(), "000046");
    face->chooseAccount("New Bank");
    EXPECT_EQ(face->txtCno->text(), "000001");
    Forms::unload<frmBPrint>();
    Forms::unload<frmManual>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A design in hand belongs to its account: a restore without that account
// takes the design with it, and a design whose account went meanwhile is
// refused at its Save, so nothing is stored under no account.
TEST_P(FaceTotal, ADesignWhoseAccountWentIsNeverStoredUnderNoAccount)
{
    const int kept = account("HSB-001");
    QTemporaryDir sets;
    ASSERT_TRUE(sets.isValid());
    if (GetParam() == TestSupport::Engine::SQLite)
        ASSERT_FALSE(BackupRules::writeSet(sets.path()));
    const int gone = account("Delta Bank");
    open();
    const auto design = [&](int acc) {
        Openers::set("frmAccList.pick", [acc] { gPickedAcc = QString::number(acc); });
        face->newbank_Click();
        return face->designCaption();
    };
    const auto designs = [] { return Db::scalar(Db::main(), "SELECT count(*) FROM tblBankDetails").toInt(); };

    if (GetParam() == TestSupport::Engine::SQLite) {
        ASSERT_TRUE(design(gone));
        ASSERT_EQ(face->Label6->text(), "Delta Bank");
        frmBackup* w = restoreFrom(sets.path());
        EXPECT_FALSE(face->designCaption());
        EXPECT_FALSE(gDesignMode);
        EXPECT_FALSE(Forms::existing<frmR1>());
        EXPECT_EQ(face->Label6->text(), "");
        EXPECT_EQ(face->MBankauto, 0);
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Another desk removes the account while it is designed here.
    ASSERT_TRUE(design(kept));
    ASSERT_TRUE(Db::exec(Db::main(), "DELETE FROM tblAccount WHERE AccAutokey = ?", {kept}));
    const int before = designs();
    DialogSeam::clear();
    face->newbank_Click();
    EXPECT_EQ(DialogSeam::messages(),
              QStringList{face->lblNotSaved->text() + "\n" + face->lblNoAccount->text().arg("HSB-001")});
    EXPECT_TRUE(face->designCaption());
    EXPECT_EQ(designs(), before);
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT count(*) FROM tblBankDetails WHERE AccAutokey = 0").toInt(), 0);
}

QUILLET_ENGINES(FaceTotal);

}  // namespace
