// The row actions' rules without a window: marks, the dialogs' boxes, the
// reprint run's stepping, and the register rows the dialogs write (both
// engines).

#include <QTimer>

#include "RegisterFixture.h"
#include "register/ChequeRecords.h"
#include "register/RowRules.h"
#include "data/ProgramLog.h"

#include <QFile>

using namespace Register;

// Tests the register's row rules and record writes without a window: which rows take a mark and
// how a click cycles it, how the number and amount boxes turn typed text into shown text, how a
// ReprintRun steps through grid rows on its timer, and how the cheque record functions add,
// update, delete and mark rows. The ChequeRecordsTest fixture builds on RegisterDb. In SetUp it
// adds an account, a second company and one cheque of that company, so each test can check that
// writes for company 1 never reach it. QUILLET_ENGINES runs every fixture test once per engine.
TEST(RowRules, OnlyIssuedChequeRowsTakeAMarkAndAClickFlipsIt)
{
    // Only received text of zero with two or three decimals marks a cheque row; "0", "0.0" and a
    // leading space all fail, as the loop below checks.
    EXPECT_TRUE(markable(RowMap::Cheque, "0.00"));
    EXPECT_TRUE(markable(RowMap::Cheque, "0.000"));
    for (const QString received : {"0", "", "5.00", "0.0", " 0.00"})
        EXPECT_FALSE(markable(RowMap::Cheque, received)) << received.toStdString();
    for (auto kind : {RowMap::Header, RowMap::BroughtForward, RowMap::Total, RowMap::Empty, RowMap::Outside})
        EXPECT_FALSE(markable(kind, "0.00"));
    EXPECT_EQ(clickedMark(Mark::None), Mark::White);  // never painted: white first
    EXPECT_EQ(clickedMark(Mark::White), Mark::Blue);
    EXPECT_EQ(clickedMark(Mark::Blue), Mark::White);
    // Ref and user are joined by CR LF, and the user label has a space before its colon that the
    // ref label lacks.
    EXPECT_EQ(infoText("R-1", "ADMIN"), "Ref: R-1\r\nUser : ADMIN");
}

TEST(RowRules, NumberAndAmountBoxes)
{
    struct Case {
        const char* typed;
        const char* number;
    };
    // Numbers shorter than six digits are zero-padded to six ("12" gives "000012"), longer ones
    // are kept, and text that is not a number, or empty text, shows "0".
    for (const Case& c : {Case{"12", "000012"}, Case{"1234567", "1234567"}, Case{"abc", "0"}, Case{"", "0"}})
        EXPECT_EQ(chequeNumberText(c.typed), c.number) << c.typed;
    EXPECT_EQ(chequeNumberValue(""), 0);
    EXPECT_EQ(chequeNumberValue("000042"), 42);
    // 99999999999 is beyond the int range, so it gives no value, just as non-numeric text does.
    EXPECT_FALSE(chequeNumberValue("99999999999"));
    EXPECT_FALSE(chequeNumberValue("abc"));

    EXPECT_EQ(issuedAmountText("1234.5", 2), "1234.50");
    EXPECT_EQ(issuedAmountText("1234.5", 3), "1234.500");
    EXPECT_EQ(issuedAmountText("12x", 2), "12x");  // kept as typed, for Save to refuse

    // The whole part is padded to two digits, sign kept: "7" gives "07.00" and "-3" gives
    // "-03.00".
    EXPECT_EQ(receivedAmountText("7", 2).text, "07.00");
    EXPECT_EQ(receivedAmountText("1234.5", 2).text, "1234.50");
    EXPECT_EQ(receivedAmountText("5000.125", 3).text, "5000.125");
    EXPECT_EQ(receivedAmountText("7", 3).text, "07.000");
    EXPECT_EQ(receivedAmountText("-3", 2).text, "-03.00");
    EXPECT_EQ(receivedAmountText("abc", 2).text, "abc");
    EXPECT_FALSE(receivedAmountText("abc", 2).zero);
    // 0.001 at two decimals rounds to zero, so it is flagged zero and the text becomes "1.00"; at
    // three decimals the same input is not zero, while 0.0004 rounds away and also shows "1.000".
    const ReceivedAmount zero = receivedAmountText("0.001", 2);
    EXPECT_TRUE(zero.zero);
    EXPECT_EQ(zero.text, "1.00");
    EXPECT_FALSE(receivedAmountText("0.001", 3).zero);
    EXPECT_EQ(receivedAmountText("0.0004", 3).text, "1.000");

    // Typed text is rounded to the given decimals: 1234.5678 gives 1234.568 at three and 1234.57
    // at two; non-numeric text gives no value.
    EXPECT_EQ(storedAmount("1234.5678", 3), 1234.568);
    EXPECT_EQ(storedAmount("1234.5678", 2), 1234.57);
    EXPECT_FALSE(storedAmount("x", 2));
    EXPECT_EQ(lastAddedText("1234.500", 2), "Last Added : 1234.50");
    EXPECT_EQ(lastAddedText("5000.125", 3), "Last Added : 5000.125");
}

TEST(ReprintRunSteps, VisitsEveryRowOncePerTickWithTheTimerStoppedMeanwhile)
{
    QTimer timer;
    timer.setInterval(1000);
    ReprintRun run(&timer);
    int rows = 4;
    QList<int> visited;
    QList<bool> timerDuringVisit;
    int ends = 0;
    // The row count is read through this callback on each tick, so a grid refilled mid-run is seen
    // at the next tick.
    run.rows = [&] { return rows; };
    run.visit = [&](int r) {
        visited << r;
        timerDuringVisit << timer.isActive();
    };
    run.finished = [&] { ++ends; };

    // Before start, a tick neither visits a row nor ends anything.
    run.tick();  // idle: nothing
    EXPECT_TRUE(visited.isEmpty());
    // Visiting starts at row 1, so after the first tick the next row is 2.
    ASSERT_TRUE(run.start());
    EXPECT_TRUE(timer.isActive());
    run.tick();
    EXPECT_TRUE(timer.isActive());
    EXPECT_FALSE(run.start());  // a second start changes nothing
    EXPECT_EQ(run.row(), 2);
    // With four rows, ticks visit rows 2 and 3; the tick that reaches row 4 ends the run, calls
    // finished once and leaves the timer stopped.
    for (int i = 0; i < 3; ++i)
        run.tick();
    EXPECT_EQ(visited, (QList<int>{1, 2, 3}));
    // The timer is stopped while each visit runs and started again after it.
    EXPECT_EQ(timerDuringVisit, (QList<bool>{false, false, false}));
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(run.running());
    EXPECT_FALSE(timer.isActive());
    // A tick after the end calls finished no more.
    run.tick();
    EXPECT_EQ(ends, 1);

    // A grid refilled shorter during the run ends it at the next tick.
    visited.clear();
    // After one visit the count drops to 1; the next tick's row 2 is past the end, so the run ends
    // without visiting it.
    ASSERT_TRUE(run.start());
    run.tick();
    rows = 1;
    run.tick();
    EXPECT_EQ(visited, QList<int>{1});
    EXPECT_EQ(ends, 2);
}

class ChequeRecordsTest : public RegisterDb {
protected:
    void SetUp() override
    {
        RegisterDb::SetUp();
        // Return at once when the base setup skipped or failed, so no rows are added to a database
        // that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        acc = addAccount("AB-1");
        other = Db::insert(db(), "tblCompMain", {{"displayname", "Other"}});
        // This cheque, number 9, belongs to company other; tests use it to show that calls made
        // for company 1 treat it as absent.
        foreign = addCheque({acc, "AB-1", "P", QDateTime(QDate(2026, 1, 2), QTime()), QDate(2026, 1, 3), 5.0, 0.0, 9,
                             1, "Printed", "0", other});
    }
    // accKey 1 is a placeholder that tests replace with acc before writing.
    static ChequeEntry entry()
    {
        ChequeEntry e;
        e.accKey = 1;
        e.bank = "AB-1";
        e.party = "Payee";
        e.cdate = QDate(2026, 4, 5);
        e.amount = 1234.5;
        e.ref = "R";
        e.cno = 12;
        e.status = "Issued";
        return e;
    }
    int acc = 0, other = 0, foreign = 0;
    // Both writers are in company 1; the clerk stores user key 2, and the third field decides the
    // refusals checked below.
    const Writer admin{1, 1, true};
    const Writer clerk{1, 2, false};
    // addIssued stores this date as odate.
    const QDate today{2026, 5, 6};
};

TEST_P(ChequeRecordsTest, IssuedAddAndUpdateKeepWhatTheyMust)
{
    ChequeEntry e = entry();
    e.accKey = acc;
    e.security = true;
    // A new issued row takes today as odate, the writer's user key, zero received and "1" for the
    // security flag.
    const int key = addIssued(db(), clerk, e, today);
    ASSERT_GT(key, 0);
    EXPECT_EQ(day(key, "odate"), "2026-05-06");
    EXPECT_EQ(day(key, "cdate"), "2026-04-05");
    EXPECT_DOUBLE_EQ(cell(key, "amt").toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(cell(key, "amtRec").toDouble(), 0);
    EXPECT_EQ(cell(key, "userAutokey").toInt(), 2);
    EXPECT_EQ(cell(key, "sec").toString(), "1");
    EXPECT_EQ(cell(key, "cno").toInt(), 12);
    // A match gives the account key; number 9 belongs to the other company, so it does not count.
    EXPECT_EQ(duplicateIssued(db(), 1, acc, 12), acc);
    EXPECT_FALSE(duplicateIssued(db(), 1, acc, 13));
    EXPECT_FALSE(duplicateIssued(db(), 1, acc, 9));  // the other company's number

    // Giving the row a received amount makes the clerk's update refused while the admin's goes
    // through.
    Db::exec(db(), "UPDATE tblChequeDet SET amtRec = 3 WHERE CAutokey = ?", {key});
    e.party = "Changed";
    e.security = false;
    EXPECT_EQ(updateIssued(db(), clerk, key, e), WriteResult::Refused);
    EXPECT_EQ(updateIssued(db(), admin, key, e), WriteResult::Written);
    EXPECT_EQ(cell(key, "party").toString(), "Changed");
    EXPECT_EQ(cell(key, "sec").toString(), "0");
    // The update changes party and security but keeps odate, user, company and received amount.
    EXPECT_EQ(day(key, "odate"), "2026-05-06");
    EXPECT_EQ(cell(key, "userAutokey").toInt(), 2);
    EXPECT_EQ(cell(key, "compAutokey").toInt(), 1);
    EXPECT_DOUBLE_EQ(cell(key, "amtRec").toDouble(), 3);

    // Another company's row is no row at all.
    EXPECT_EQ(updateIssued(db(), admin, foreign, e), WriteResult::NotFound);
    EXPECT_EQ(cell(foreign, "party").toString(), "P");
    EXPECT_FALSE(loadCheque(db(), 1, foreign));
    EXPECT_EQ(deleteCheque(db(), admin, foreign), WriteResult::NotFound);
    EXPECT_EQ(setPrinted(db(), 1, foreign), WriteResult::NotFound);
    EXPECT_EQ(cell(foreign, "CAutokey").toInt(), foreign);
}

// A received cheque of a number received before, entered again in a window
// that did not send it (another window, a restart): the same cheque or one
// of another drawer, amount, date, status or deposit account is asked where
// it could be the register's (the same drawer or amount, within six months),
// naming the register's cheque (number, drawer, amount, date, account), and
// stored only on Yes; whether the register's cheque was stored through a
// Receive (its key) or without a key (an older version, a batch). Another
// company's number, and a cheque without a number, are their own. The log
// says what happened: asked, then kept or stored beside it.
TEST_P(ChequeRecordsTest, AReceivedChequeOfANumberReceivedBeforeIsAsked)
{
    const int second = addAccount("CD-2");
    ChequeEntry first = entry();
    first.accKey = acc;
    first.party = "India Ind";
    first.amount = 300;
    first.status = "Received";
    // Each pass first clears the received number-12 rows, then stores the first cheque one way, so
    // both ways meet the same cases.
    for (const bool keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "stored through a Receive" : "stored without a key");
        ASSERT_TRUE(Db::exec(db(), "DELETE FROM tblChequeDet WHERE cno = 12 AND amtRec > 0"));
        if (keyed)
            ASSERT_GT(addReceived(db(), clerk, first, today), 0);
        else
            ASSERT_GT(addCheque({acc, "AB-1", "India Ind", QDateTime(today, QTime()), first.cdate, 0.0, 300.0, 12, 1,
                                 "Received"}),
                      0);
        const auto rows = [&] {
            return Db::scalar(db(), "SELECT COUNT(*) FROM tblChequeDet WHERE cno = 12 AND amtRec > 0").toInt();
        };
        struct Case {
            const char* what;
            std::function<void(ChequeEntry&)> change;
            Writer by;
            bool own;  // stored as a cheque of its own, unasked
        };
        // Cases with own false are asked about first; own true are stored without a question.
        const QList<Case> cases{
            {"the same cheque", [](ChequeEntry& e) { e.party = " india IND "; }, clerk, false},
            {"another drawer", [](ChequeEntry& e) { e.party = "India Industries"; }, clerk, false},
            {"another amount", [](ChequeEntry& e) { e.amount = 301; }, clerk, false},
            {"another date", [](ChequeEntry& e) { e.cdate = e.cdate.addDays(1); }, clerk, false},
            {"another status", [](ChequeEntry& e) { e.status = "Deposited"; }, clerk, false},
            {"another account", [second](ChequeEntry& e) { e.accKey = second; e.bank = "CD-2"; }, clerk, false},
            {"another drawer six months on", [](ChequeEntry& e) { e.party = "Juliet"; e.cdate = e.cdate.addMonths(6); },
             clerk, false},
            // A cheque that cannot be the register's: another drawer for
            // another amount, or dated beyond the time a cheque stays good.
            {"another drawer and amount", [](ChequeEntry& e) { e.party = "Juliet"; e.amount = 999; }, clerk, true},
            {"the same cheque seven months on", [](ChequeEntry& e) { e.cdate = e.cdate.addMonths(7); }, clerk, true},
            {"another company's", [](ChequeEntry& e) { e.party = "X"; }, Writer{other, 2, false}, true},
            {"no number", [](ChequeEntry& e) { e.cno = 0; }, clerk, true},
        };
        // The first case shows the match ignores case and outer spaces of the drawer.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ChequeEntry e = first;
            c.change(e);
            const int before = rows();
            QStringList asked;
            // Builds a callback that records the named cheque and answers yes or no.
            const auto ask = [&](bool yes) {
                return [&asked, yes](const QString& named) {
                    asked << named;
                    return yes;
                };
            };
            QString error;
            bool declined = false;
            // When the answer is No, an asked case stores nothing and sets declined.
            EXPECT_EQ(addReceived(db(), c.by, e, today, &error, nullptr, ask(false), &declined) > 0, c.own);
            if (c.own) {
                EXPECT_TRUE(asked.isEmpty());
                continue;
            }
            EXPECT_EQ(rows(), before);
            // The register's cheque is named with its six-digit number, drawer, two-decimal
            // amount, date as day-month-year and account.
            EXPECT_EQ(asked, QStringList{"The received cheque 000012 from India Ind for 300.00 dated 05-04-2026 in AB-1"});
            EXPECT_TRUE(declined);
            // Asked again with Yes, the same entry is stored beside the first cheque.
            EXPECT_GT(addReceived(db(), c.by, e, today, &error, nullptr, ask(true)), 0) << error.toStdString();
            EXPECT_EQ(rows(), before + 1);
            // The next case meets the first cheque alone.
            ASSERT_TRUE(Db::exec(db(), "DELETE FROM tblChequeDet WHERE CAutokey = (SELECT MAX(CAutokey) FROM tblChequeDet)"));
        }
    }
    // What the log says of a question: asked, then kept or stored beside.
    QFile::remove(ProgramLog::path());
    ChequeEntry again = first;
    again.party = "India Industries";
    QString error;
    bool declined = false;
    addReceived(db(), clerk, again, today, &error, nullptr, [](const QString&) { return false; }, &declined);
    ASSERT_TRUE(declined);
    ASSERT_GT(addReceived(db(), clerk, again, today, &error, nullptr, [](const QString&) { return true; }), 0);
    QFile log(ProgramLog::path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString said = QString::fromUtf8(log.readAll());
    EXPECT_FALSE(said.contains("refused")) << said.toStdString();
    const QString entered = "The received cheque 000012 from India Industries for 300.00";
    const QString stored = "the received cheque 000012 from India Ind for 300.00 dated 05-04-2026 in AB-1";
    // Both attempts log the question, so it appears twice.
    EXPECT_EQ(said.count(entered + ": the register holds " + stored +
                         " under this number; the user was asked whether to store it beside that one."),
              2)
        << said.toStdString();
    EXPECT_TRUE(said.contains(entered + " was not stored: the user kept the register's cheque.")) << said.toStdString();
    EXPECT_TRUE(said.contains(entered + " was stored beside " + stored + " as another cheque.")) << said.toStdString();
    // Once the register holds no such cheque (deleted), nothing is asked.
    ASSERT_TRUE(Db::exec(db(), "DELETE FROM tblChequeDet WHERE cno = 12 AND amtRec > 0"));
    EXPECT_GT(addReceived(db(), clerk, first, today, &error, nullptr, [](const QString&) { return false; }), 0)
        << error.toStdString();
}

TEST_P(ChequeRecordsTest, ReceivedAddAndUpdateMoveTheEntryDate)
{
    ChequeEntry e = entry();
    e.accKey = acc;
    // Number 0 means no number, so no earlier cheque is matched.
    e.cno = 0;
    e.amount = 1500;
    const int key = addReceived(db(), clerk, e, today);
    ASSERT_GT(key, 0);
    // A received row stores its amount in amtRec, zero in amt, and no security flag.
    EXPECT_DOUBLE_EQ(cell(key, "amt").toDouble(), 0);
    EXPECT_DOUBLE_EQ(cell(key, "amtRec").toDouble(), 1500);
    EXPECT_TRUE(cell(key, "sec").isNull());
    EXPECT_EQ(addReceived(db(), clerk, e, today) > key, true);  // no duplicate test

    // The update moves odate to the date passed, but keeps the clerk's user key even though the
    // admin writes.
    EXPECT_EQ(updateReceived(db(), admin, key, e, today.addDays(1)), WriteResult::Written);
    EXPECT_EQ(day(key, "odate"), "2026-05-07");
    EXPECT_EQ(cell(key, "userAutokey").toInt(), 2);
    const auto stored = loadCheque(db(), 1, key);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->bank, "AB-1");
    EXPECT_EQ(stored->cdate, QDate(2026, 4, 5));
    EXPECT_EQ(stored->cno, 0);
    EXPECT_EQ(stored->amtRec, 1500);
}

TEST_P(ChequeRecordsTest, DeleteAndPrintedStatusWorkOnTheCompanysRowsOnly)
{
    // A Prepared row becomes Printed; deleting it is refused for the clerk and done for the admin,
    // after which both calls find nothing.
    const int key = addCheque({acc, "AB-1", "P", QDateTime(today, QTime()), today, 5.0, 0.0, 1, 1, "Prepared"});
    EXPECT_EQ(setPrinted(db(), 1, key), WriteResult::Written);
    EXPECT_EQ(cell(key, "status").toString(), "Printed");
    EXPECT_EQ(deleteCheque(db(), clerk, key), WriteResult::Refused);
    EXPECT_EQ(deleteCheque(db(), admin, key), WriteResult::Written);
    EXPECT_TRUE(cell(key, "CAutokey").isNull());
    EXPECT_EQ(deleteCheque(db(), admin, key), WriteResult::NotFound);
    EXPECT_EQ(setPrinted(db(), 1, key), WriteResult::NotFound);
}

// Key 40000 is beyond the signed 16-bit range, and it is read and written like any other key.
TEST_P(ChequeRecordsTest, AKeyAbove32767IsReadAndWritten)
{
    // Inserting with an explicit key returns that key.
    const int key = Db::insert(db(), "tblChequeDet",
                               {{"CAutokey", 40000}, {"AccAutokey", acc}, {"compAutokey", 1}, {"party", "P"},
                                {"amt", 1.0}, {"amtRec", 0.0}, {"status", "Prepared"}});
    ASSERT_EQ(key, 40000);
    ASSERT_TRUE(loadCheque(db(), 1, 40000));
    EXPECT_EQ(setPrinted(db(), 1, 40000), WriteResult::Written);
    EXPECT_EQ(cell(40000, "status").toString(), "Printed");
}

TEST_P(ChequeRecordsTest, TooLongATextIsRefusedWithItsReason)
{
    ChequeEntry e = entry();
    e.party = QString(300, 'x');
    QString error;
    // A 300-character party makes the add return -1 and fill the error text.
    EXPECT_EQ(addIssued(db(), admin, e, today, &error), -1);
    EXPECT_FALSE(error.isEmpty());
}

// Runs every ChequeRecordsTest test once for each engine.
QUILLET_ENGINES(ChequeRecordsTest);
