// Printing from Enter, from a batch and from a reprint, and what each leaves
// in the register; on both database engines.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <atomic>
#include <thread>

#include <sqlite3.h>
#include <QTest>

#include "PdfWords.h"
#include "PrintRig.h"
#include "TestSupport.h"
#include "kit/Forms.h"
#include "app/frmSQL.h"
#include "data/Db.h"
#include "data/unsure/UnsureWrite.h"
#include "data/DbFailure.h"
#include "data/Globals.h"
#include "data/unsure/UnsureTexts.h"
#include "print/ChequeRecord.h"
#include "print/PrintHandoff.h"
#include "print/frmPrevew.h"
#include "runtime/ErrorDetail.h"
#include "ui/DeskWait.h"
#include "ui/Dialogs.h"

using namespace PrintEngine;
using PrintHandoff::Origin;

namespace {

const QString kQuestion = QStringLiteral("Do you want to Record this Details?      ");

class RecordTest : public TestSupport::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        rig = std::make_unique<PrintRig>();
        rig->use(QStringLiteral("Landscape Center"));
    }
    void TearDown() override
    {
        rig.reset();
        EngineTest::TearDown();
    }

    static Db::Snapshot rows()
    {
        const QSqlDatabase db = Db::main();
        return Db::Snapshot::open(
            db, QStringLiteral("SELECT AccAutokey, compAutokey, party, %1 AS od, %2 AS cd, amt, bank, ref, cno, "
                               "userAutokey, amtRec, status, sec, towords FROM tblChequeDet ORDER BY CAutokey")
                    .arg(Db::dateText(db, QStringLiteral("odate")), Db::dateText(db, QStringLiteral("cdate"))));
    }

    // The user's road: "&Print" at the face, then Enter in the preview.
    void printWithEnter(const FaceSnapshot& face = sampleFace())
    {
        EXPECT_FALSE(PrintHandoff::print(face, {}, Origin::User));
        frmPrevew* preview = Forms::existing<frmPrevew>();
        ASSERT_TRUE(preview);
        QTest::keyClick(preview, Qt::Key_Return);
    }

    std::unique_ptr<PrintRig> rig;
};

TEST_P(RecordTest, ThreeCopiesFromEnterAskOnceAfterTheThirdAndYesStoresOnePrintedRow)
{
    gPrintCount = 3;
    DialogSeam::queueButton(QMessageBox::Ok);   // the hand-off's message
    DialogSeam::queueButton(QMessageBox::Yes);  // the record question
    printWithEnter();

    const QStringList jobs = rig->jobs();
    ASSERT_EQ(jobs.size(), 3);
    for (const QString& job : jobs)
        EXPECT_TRUE(PdfWords::firstPage(job).find(QStringLiteral("ALPHA"))) << job.toStdString();
    // The face was cleared after every copy, the first included.
    EXPECT_EQ(rig->cleared, 3);
    // One question after the third copy, then one word naming the three files.
    const QStringList shown = DialogSeam::messages();
    EXPECT_EQ(shown.count(kQuestion), 1);
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown[shown.size() - 2], kQuestion);
    EXPECT_EQ(shown.last(), QStringLiteral("The cheque was printed to the file %1, %2, %3").arg(jobs[0], jobs[1], jobs[2]));
    EXPECT_EQ(gCopyNo, 3);
    EXPECT_EQ(Forms::existing<frmPrevew>(), nullptr);

    Db::Snapshot r = rows();
    ASSERT_EQ(r.count(), 1);
    EXPECT_EQ(r.value(0).toInt(), 7);
    EXPECT_EQ(r.value(1).toInt(), 1);
    EXPECT_EQ(r.text(2), QStringLiteral("ALPHA"));
    EXPECT_EQ(r.text(3), QDate::currentDate().toString(Qt::ISODate));
    EXPECT_EQ(r.text(4), QStringLiteral("2024-03-15"));
    EXPECT_DOUBLE_EQ(r.value(5).toDouble(), 1250.0);
    EXPECT_EQ(r.text(6), QStringLiteral("HSB-001"));
    EXPECT_EQ(r.text(7), QStringLiteral("REF77"));  // stored though not printed
    EXPECT_EQ(r.value(8).toInt(), 123);
    EXPECT_EQ(r.value(9).toInt(), 1);
    EXPECT_DOUBLE_EQ(r.value(10).toDouble(), 0.0);
    EXPECT_EQ(r.text(11), QStringLiteral("Printed"));
    EXPECT_EQ(r.text(12), QStringLiteral("0"));
    EXPECT_EQ(r.text(13), QStringLiteral("WORDSONE WORDSTWO"));
}

TEST_P(RecordTest, NoStoresNothingButClosesThePreviewAndClearsTheFace)
{
    DialogSeam::queueButton(QMessageBox::Ok);
    DialogSeam::queueButton(QMessageBox::No);
    printWithEnter();
    EXPECT_EQ(rig->jobs().size(), 1);
    EXPECT_EQ(rows().count(), 0);
    EXPECT_EQ(rig->cleared, 1);
    EXPECT_EQ(rig->focused, 1);
    EXPECT_EQ(Forms::existing<frmPrevew>(), nullptr);
}

TEST_P(RecordTest, ABatchRecordsWithoutAQuestionOnlyWhenAskedTo)
{
    gBatchPrint = true;
    gAddToReport = false;
    EXPECT_TRUE(PrintHandoff::print(sampleFace(), {}, Origin::Driver));
    EXPECT_EQ(rows().count(), 0);

    gAddToReport = true;
    EXPECT_TRUE(PrintHandoff::print(sampleFace(), {}, Origin::Driver));
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    EXPECT_EQ(rig->jobs().size(), 2);
    Db::Snapshot r = rows();
    ASSERT_EQ(r.count(), 1);
    EXPECT_EQ(r.text(11), QStringLiteral("Printed"));
    EXPECT_EQ(rig->cleared, 2);
    // The preview stays for the next cheque of the run; the driver closes it.
    EXPECT_TRUE(Forms::existing<frmPrevew>());

    // A print the user starts at the face is interactive all the same.
    EXPECT_FALSE(PrintHandoff::print(sampleFace(), {}, Origin::User));
    EXPECT_EQ(rig->jobs().size(), 2);
}

TEST_P(RecordTest, APayeeTooWideEvenWhenShrunkIsNeitherPrintedNorRecorded)
{
    gBatchPrint = true;
    gAddToReport = true;
    FaceSnapshot face = sampleFace();
    face.payee.text = QString(400, QLatin1Char('8'));
    EXPECT_FALSE(PrintHandoff::print(face, {}, Origin::Driver));
    EXPECT_TRUE(rig->jobs().isEmpty());
    EXPECT_EQ(rows().count(), 0);
    EXPECT_EQ(rig->cleared, 0);  // the entry stays for the user to shorten
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().first().contains(QLatin1String("payee")));
}

TEST_P(RecordTest, AReprintStoresNothingAndRefusesAnotherAccount)
{
    gReprint = true;
    gReprintBank = QStringLiteral("OTHER-9");
    EXPECT_FALSE(PrintHandoff::print(sampleFace(), {}, Origin::Driver));
    EXPECT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(rig->jobs().isEmpty());

    gReprintBank = QStringLiteral("hsb-001");  // letter case counts
    EXPECT_FALSE(PrintHandoff::print(sampleFace(), {}, Origin::Driver));

    DialogSeam::clear();
    gReprintBank = QStringLiteral("HSB-001");
    EXPECT_TRUE(PrintHandoff::print(sampleFace(), {}, Origin::Driver));
    EXPECT_EQ(rig->jobs().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    EXPECT_EQ(rows().count(), 0);
    EXPECT_EQ(rig->cleared, 1);
    EXPECT_EQ(rig->focused, 0);  // the focus stays where it is
}

TEST_P(RecordTest, AFailingPrinterStoresNothingAsksNothingAndTellsTheDriver)
{
    rig->use(QStringLiteral("Landscape"), QStringLiteral("/nonexistent/folder/cheque.pdf"));
    gBatchPrint = gAddToReport = true;
    EXPECT_FALSE(PrintHandoff::print(sampleFace(), {}, Origin::Driver));
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().first().contains(QLatin1String("/nonexistent/folder/cheque-1.pdf")));
    EXPECT_EQ(rows().count(), 0);
    EXPECT_EQ(rig->cleared, 0);

    // From Enter: no question, nothing stored, the preview stays open.
    gBatchPrint = gAddToReport = false;
    DialogSeam::clear();
    rig->use(QStringLiteral("Portrait"), QStringLiteral("/nonexistent/folder/cheque.pdf"));
    printWithEnter();
    EXPECT_EQ(DialogSeam::messages().count(kQuestion), 0);
    EXPECT_EQ(rows().count(), 0);
    EXPECT_EQ(rig->cleared, 0);
    EXPECT_TRUE(Forms::existing<frmPrevew>());
}

TEST_P(RecordTest, TheRowHoldsThePrintedDateTheTrimmedPayeeAndTheSecurityMark)
{
    gBatchPrint = gAddToReport = true;
    // A month-first cheque date is stored as the date itself.
    gChqDateFmt = QStringLiteral("MM-dd-yyyy");
    FaceSnapshot face = sampleFace();
    face.chequeDate = QDate(2024, 3, 4);
    face.payee.text = QStringLiteral("   ALPHA TRADING  ");
    EXPECT_TRUE(PrintHandoff::print(face, {}, Origin::Driver));
    EXPECT_TRUE(PdfWords::firstPage(rig->jobs().last()).find(QStringLiteral("03-04-2024")));

    // A security cheque prints no date and is stored on 2000-01-01.
    face = sampleFace();
    face.chequeDate = securityDate();
    face.security = true;
    EXPECT_TRUE(PrintHandoff::print(face, {}, Origin::Driver));
    EXPECT_TRUE(gSecCheque);

    Db::Snapshot r = rows();
    ASSERT_EQ(r.count(), 2);
    EXPECT_EQ(r.text(2), QStringLiteral("ALPHA TRADING"));
    EXPECT_EQ(r.text(4), QStringLiteral("2024-03-04"));
    r.moveNext();
    EXPECT_EQ(r.text(4), QStringLiteral("2000-01-01"));
    EXPECT_EQ(r.text(12), QStringLiteral("1"));
    EXPECT_FALSE(PdfWords::firstPage(rig->jobs().last()).texts().join(QLatin1Char(' ')).contains(QLatin1String("2000")));
}

TEST_P(RecordTest, FiguresThatAreNoNumberAreReportedAndNothingIsStored)
{
    gBatchPrint = gAddToReport = true;
    FaceSnapshot face = sampleFace();
    face.amount = amountFromFigures(QStringLiteral("#12x5.00#"), QStringLiteral("#"));
    EXPECT_TRUE(PrintHandoff::print(face, {}, Origin::Driver));  // printed all the same
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().first().contains(QLatin1String("not a number")));
    EXPECT_EQ(rows().count(), 0);
    EXPECT_EQ(rig->cleared, 0);  // the entry stays as it was
}

TEST_P(RecordTest, TextsTooLongForTheRegisterAreRefusedBeforeAnythingPrints)
{
    const struct {
        const char* what;
        void (*spoil)(FaceSnapshot&);
        const char* field;
    } cases[] = {
        // The payee's box is made wide enough that only the column refuses it.
        {"payee",
         [](FaceSnapshot& f) {
             f.payee.text = QString(256, QLatin1Char('P'));
             f.payee.rect.setWidth(60000);
         },
         "\"Pay Against\""},
        {"reference", [](FaceSnapshot& f) { f.reference.text = QString(300, QLatin1Char('R')); }, "\"Ref\""},
        {"words", [](FaceSnapshot& f) { f.words = QString(251, QLatin1Char('W')); }, "\"towords\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaceSnapshot face = sampleFace();
        // The fields as the face captions them; the words have no caption here.
        face.fieldNames = {{"party", "Pay Against  "}, {"ref", "Ref "}};
        c.spoil(face);
        // A batch run that records, and Enter with Yes to the question.
        gBatchPrint = gAddToReport = true;
        DialogSeam::clear();
        EXPECT_FALSE(PrintHandoff::print(face, {}, Origin::Driver));
        ASSERT_EQ(DialogSeam::messages().size(), 1);
        EXPECT_TRUE(DialogSeam::messages().first().contains(QLatin1String(c.field)))
            << DialogSeam::messages().first().toStdString();
        gBatchPrint = gAddToReport = false;
        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::Ok);
        DialogSeam::queueButton(QMessageBox::Yes);
        printWithEnter(face);
        EXPECT_EQ(DialogSeam::messages().count(kQuestion), 0);
        EXPECT_TRUE(DialogSeam::messages().last().contains(QLatin1String(c.field)));
        Forms::unload<frmPrevew>();
    }
    EXPECT_TRUE(rig->jobs().isEmpty());
    EXPECT_EQ(rows().count(), 0);
    EXPECT_EQ(rig->cleared, 0);
}

QUILLET_ENGINES(RecordTest);

TEST(Figures, AmountIsTheFiguresWithoutSymbolBlanksAndSeparators)
{
    struct Case {
        const char* figures;
        const char* symbol;
        std::optional<double> amount;
    };
    const Case cases[] = {
        {"#1,250.00", "#", 1250.0},      {"#1,250.00#", "#", 1250.0},  {"Rs 1 250.500", "Rs", 1250.5},
        {"", "#", 0.0},                  {"$12.5", "", std::nullopt},  {"#12x5.00", "#", std::nullopt},
        {"1,234,567.891", "#", 1234567.891},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.figures);
        EXPECT_EQ(amountFromFigures(QString::fromUtf8(c.figures), QString::fromUtf8(c.symbol)), c.amount);
    }
}

// Another desk holds the embedded database's write lock while a printed
// leaf is recorded: within about a second the window shows that it waits
// (the busy pointer, and a note on a window still shown, though the record
// question's box has just closed), and once the other desk is done the leaf
// is recorded.
TEST_P(RecordTest, ARecordWaitingOnAnotherDesksLockShowsTheWaitAndIsStoredOnceItEnds)
{
    if (GetParam() != TestSupport::Engine::SQLite)
        GTEST_SKIP() << "the embedded database's write lock";
    const QByteArray file = Db::main().databaseName().toUtf8();
    std::atomic<bool> holding{false}, sawNote{false};
    std::thread otherDesk([&] {
        sqlite3* h = nullptr;
        if (sqlite3_open(file.constData(), &h) == SQLITE_OK &&
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
            holding = true;
            // Done once the desk shows that it waits; the ceiling ends a hang.
            QDeadlineTimer deadline(30000);
            while (!DeskWait::noteShown() && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            sawNote = DeskWait::noteShown();
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        }
        holding = true;
        sqlite3_close(h);
    });
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    TestSupport::WaitSeen seen;
    // Real boxes, each taken with its default button (the record's is Yes).
    const TestSupport::RealBox box = TestSupport::realMessageBox([&] { printWithEnter(); });
    otherDesk.join();
    EXPECT_TRUE(box.shown);
    EXPECT_TRUE(sawNote) << "the note showed while the record waited";
    EXPECT_GE(seen.noteAfterMs(), seen.pointerAfterMs());
    EXPECT_GE(seen.pointerAfterMs(), 0);
    EXPECT_EQ(rows().count(), 1);
}

// Runs alone (see tests/CMakeLists.txt): it restarts the shared server.
class ServerRestartRecord : public RecordTest {};

TEST_P(ServerRestartRecord, APrintedChequeIsRecordedAfterARestartAndAFailureIsReported)
{
    QUILLET_NEEDS_PG_CONTROL();
    TestSupport::PgKeptUp up;
    QString error;
    PrintEngine::FaceSnapshot face = sampleFace();
    ASSERT_TRUE(recordPrinted(face, &error)) << error.toStdString();
    ASSERT_TRUE(TestSupport::pgCtl("-w -m fast restart"));
    EXPECT_TRUE(recordPrinted(face, &error)) << error.toStdString();

    ASSERT_TRUE(TestSupport::pgCtl("-w -m fast stop"));
    error.clear();
    EXPECT_FALSE(recordPrinted(face, &error));
    const Db::Told told = Db::splitDetail(error);
    EXPECT_EQ(told.text, "The database server cannot be reached. Check the network or the server, then try again.");
    EXPECT_FALSE(told.detail.isEmpty()) << "the driver's text, under details";
    EXPECT_EQ(Forms::existing<frmSQL>(), nullptr) << "no connection dialog mid-work";

    ASSERT_TRUE(TestSupport::pgCtl("-w start"));
    EXPECT_TRUE(recordPrinted(face, &error)) << error.toStdString();
    EXPECT_EQ(rows().count(), 3);
}

// A server whose processes stop (kill -STOP) before the record: the desk
// shows at once that it waits, gives the record up past its bound with the
// one message for a server out of reach (while the server is still
// stopped), and records the next leaf once the server runs again.
TEST_P(ServerRestartRecord, ALeafRecordedOnAStoppedServerIsGivenUpAndRecordedOnceItRuns)
{
    QUILLET_NEEDS_PG_CONTROL();
    const int postmaster = TestSupport::serverPostmaster();
    if (postmaster == 0)
        GTEST_SKIP() << "the test server's processes cannot be signalled";
    {
        TestSupport::ServerPaused paused(postmaster);
        ASSERT_TRUE(paused.stop());
        DialogSeam::queueButton(QMessageBox::Ok);   // the hand-off's message
        DialogSeam::queueButton(QMessageBox::Yes);  // the record question
        TestSupport::WaitSeen seen;
        std::atomic<qint64> askedAt{-1};
        DialogSeam::onMessage([&](const QString& text) {
            if (text == kQuestion)
                askedAt = seen.elapsedMs();
        });
        printWithEnter();
        DialogSeam::onMessage({});
        const qint64 waited = seen.elapsedMs();
        EXPECT_LT(waited - askedAt, 45000) << "the bound is about 35 s";
        int unreachable = 0;
        for (const DialogSeam::Shown& s : DialogSeam::taken())
            unreachable += s.text.contains(Db::unreachableText());
        EXPECT_EQ(unreachable, 1) << DialogSeam::messages().join(" | ").toStdString();
        ASSERT_GE(askedAt, 0);
        TestSupport::expectWaitShown(seen, waited, askedAt);
    }
    // The next action comes through the event loop: the work that met the
    // stopped server has ended.
    QCoreApplication::processEvents();
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Ok);
    DialogSeam::queueButton(QMessageBox::Yes);
    printWithEnter();
    for (const QString& m : DialogSeam::messages())
        EXPECT_FALSE(m.contains(Db::unreachableText())) << m.toStdString();
    EXPECT_EQ(rows().count(), 1);
}

// The server's processes stop while it commits the leaf's record (a
// deferred trigger stops them at the commit, once): the desk gives up
// without knowing whether the row is stored, and the server, resumed, does
// store it. Recording the leaf again finds that row and stores no second.
TEST_P(ServerRestartRecord, ALeafWhoseCommitWentUnansweredIsStoredOnceWhenRecordedAgain)
{
    QUILLET_NEEDS_PG_CONTROL();
    const int postmaster = TestSupport::serverPostmaster();
    if (postmaster == 0)
        GTEST_SKIP() << "the test server's processes cannot be signalled";
    TestSupport::ServerPaused paused(postmaster);
    const QSqlDatabase db = Db::main();
    QString error;
    for (const QString& sql :
         {QStringLiteral("CREATE TABLE quillet_stop_once (n integer)"),
          QStringLiteral("INSERT INTO quillet_stop_once VALUES (1)"),
          QStringLiteral("CREATE FUNCTION quillet_stop_server() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                         "DELETE FROM quillet_stop_once; IF FOUND THEN "
                         "COPY (SELECT 1) TO PROGRAM 'kill -STOP %1; pkill -STOP -P %1'; END IF; "
                         "RETURN NULL; END $$")
              .arg(postmaster),
          QStringLiteral("CREATE CONSTRAINT TRIGGER quillet_stop_at_commit AFTER INSERT ON tblChequeDet "
                         "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION quillet_stop_server()")})
        ASSERT_TRUE(Db::exec(db, sql, {}, &error)) << error.toStdString();
    // Stopped where it no longer looks for its client (as in writing the
    // commit itself), the server makes the commit once resumed; stopped in
    // the trigger, it would find its desk gone and make nothing.
    ASSERT_TRUE(Db::exec(db, "SET client_connection_check_interval = 0", {}, &error)) << error.toStdString();

    FaceSnapshot face = sampleFace();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(recordPrinted(face, &error));
    EXPECT_LT(clock.elapsed(), 45000) << "the bound is about 35 s";
    EXPECT_EQ(Db::splitDetail(error).text, Db::unknownText()) << error.toStdString();
    ASSERT_TRUE(face.recordHold.pending()) << "kept, for the next record to ask about first";
    paused.resume();
    // The next action comes through the event loop: the work that met the
    // stopped server has ended.
    QCoreApplication::processEvents();

    error.clear();
    NumberedCheque::Result recorded;
    EXPECT_TRUE(recordPrinted(face, &error, &recorded)) << error.toStdString();
    EXPECT_EQ(recorded.number, 123);
    const Db::Snapshot r = rows();
    ASSERT_EQ(r.count(), 1) << "stored once";
    EXPECT_EQ(r.value(8).toInt(), 123);
    EXPECT_EQ(Db::scalar(db, "SELECT COUNT(*) FROM quillet_stop_once").toInt(), 0)
        << "the first commit was made: the server was stopped inside it";
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerRestartRecord, ::testing::Values(TestSupport::Engine::PostgreSQL),
                         [](const auto& info) { return std::string(TestSupport::engineName(info.param)); });

}  // namespace
