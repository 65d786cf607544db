// Reprinting from the register through the real cheque face: marked rows
// handed over one a tick and printed to PDF in reprint mode, and the issued
// dialog's "Print Cheque".

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include "../workspace/PdfPrintFixture.h"
#include "kit/Forms.h"
#include "app/Openers.h"
#include "print/ChequePrinter.h"
#include "print/PrintForm.h"
#include "print/frmPrev.h"
#include "print/frmPrevew.h"
#include "register/RegisterModel.h"
#include "register/RowRules.h"
#include "register/frmAdj.h"
#include "register/frmRep.h"

using namespace EntryFixture;
using Register::Mark;

namespace {

const QString kDesign = "The Form is in Design Mode.Cannot Continue";

class RegisterReprint : public PdfPrintFace {
protected:
    void SetUp() override
    {
        PdfPrintFace::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gUserType = gUserName = "Admin";
        modReg::saveSetting("Quillet", "Settings", "Ref", "1");  // the reference is printed
        frmRep::today = [] { return kToday; };
        account("AAA-001");
        hsb = account("HSB-001");
        r1 = row("HSB-001", "ALPHA", QDate(2024, 4, 2), 125, "R1");
        r2 = row("HSB-001", "BETA", QDate(2024, 4, 3), 0, "R2");
        r3 = row("GONE-1", "GAMMA", QDate(2024, 4, 4), 5, "R3");  // an account renamed since
        r4 = row("HSB-001", "DELTA", QDate(2024, 4, 5), 9, "R4");
        open();
        Forms::registry().insert("frmMain", QPointer<QWidget>(face.get()));
        frmRep::open();
        w = Forms::existing<frmRep>();
        QCoreApplication::processEvents();
        w->FrameTab1->setCurrentIndex(2);
        w->pcmbBank->setEditText("HSB-001");
        w->cmd11->click();
        DialogSeam::clear();
    }
    void TearDown() override
    {
        Forms::registry().remove("frmMain");
        Forms::unload<frmAdj>();
        Forms::unload<frmRep>();
        frmRep::today = [] { return QDate::currentDate(); };
        PdfPrintFace::TearDown();
    }
    // A row of the account acc (0: HSB-001's) whose bank text is bank.
    int row(const QString& bank, const QString& party, const QDate& cdate, double amt, const QString& ref,
            int acc = 0)
    {
        return Db::insert(Db::main(), "tblChequeDet",
                          {{"AccAutokey", acc ? acc : hsb}, {"compAutokey", 1}, {"party", party}, {"odate", kToday},
                           {"cdate", cdate}, {"amt", amt}, {"bank", bank}, {"ref", ref}, {"cno", 0},
                           {"userAutokey", 1}, {"amtRec", 0.0}, {"status", "Prepared"}, {"sec", "0"}});
    }
    static QString status(int key)
    {
        return Db::scalar(Db::main(), "SELECT status FROM tblChequeDet WHERE CAutokey = ?", {key}).toString();
    }
    // Marks the grid rows of these register keys.
    void mark(const QList<int>& keys)
    {
        for (int r = 2; r < w->Rows() - 2; ++r)
            if (keys.contains(w->TextMatrix(r, 0).toInt()))
                click(r);
    }
    void click(int gridRow)
    {
        const QPoint at = w->FG->visualRect(w->model->index(gridRow - 1, 3)).center();
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, w->FG->viewport()->mapTo(w, at));
    }
    // "Print Selected" answered Yes, then every tick until the run ends.
    void runToTheEnd()
    {
        DialogSeam::queueButton(QMessageBox::Yes);
        w->Command10->click();
        ASSERT_TRUE(w->reprintRun()->running());
        for (int i = 0; i < 100 && w->reprintRun()->running(); ++i)
            w->Timer2_Timer();
        ASSERT_FALSE(w->reprintRun()->running());
    }

    // The run's closing message.
    static QString ended(int reprinted, int marked, bool stopped = false)
    {
        QString text = QString(stopped ? "The reprint was stopped: %1 of %2 marked cheques reprinted."
                                       : "The reprint has ended: %1 of %2 marked cheques reprinted.")
                           .arg(reprinted)
                           .arg(marked);
        if (reprinted < marked)
            text += " The cheques not reprinted stay marked.";
        return text;
    }
    // The grid row of a register key; 0 when the view does not list it.
    int rowOf(int key)
    {
        for (int r = 2; r < w->Rows() - 2; ++r)
            if (w->TextMatrix(r, 0).toInt() == key)
                return r;
        return 0;
    }

    frmRep* w = nullptr;
    int hsb = 0, r1 = 0, r2 = 0, r3 = 0, r4 = 0;
};

TEST_P(RegisterReprint, MarkedRowsArePrintedOneATickAndOnlyPrintedOnesBecomePrinted)
{
    ASSERT_EQ(w->TextMatrix(2, 0).toInt(), r1);
    ASSERT_NE(face->Label6->text(), "HSB-001");
    for (int r : {2, 3, 4})
        click(r);
    ASSERT_EQ(w->model->grid().mark(5), Mark::White);
    runToTheEnd();

    const QStringList files = jobs();
    ASSERT_EQ(files.size(), 3);
    const PdfWords::Page first = PdfWords::firstPage(files[0]);
    const PdfWords::Page second = PdfWords::firstPage(files[1]);
    EXPECT_TRUE(PdfWords::firstPage(files[2]).find("GAMMA"));  // by its account's key, not its old name
    EXPECT_TRUE(first.find("ALPHA")) << first.texts().join(' ').toStdString();
    EXPECT_TRUE(wordWith(first, "125.00"));
    EXPECT_TRUE(first.find("R1"));
    EXPECT_TRUE(wordWith(first, PrintEngine::chequeDateText(QDate(2024, 4, 2)).section(' ', 0, 0)));
    EXPECT_TRUE(second.find("BETA"));
    EXPECT_FALSE(wordWith(second, "0.00")) << second.texts().join(' ').toStdString();  // no amount
    EXPECT_EQ(face->Label6->text(), "HSB-001");  // the account loaded by the row's key

    EXPECT_EQ(status(r1), "Printed");
    EXPECT_EQ(status(r2), "Printed");
    EXPECT_EQ(status(r3), "Printed");
    EXPECT_EQ(status(r4), "Prepared");  // not marked
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet").toInt(), 4);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{"Do you want to print the selected ", ended(3, 3)}));

    // The end: "Prepared" afresh, without marks, the preview closed, the switches cleared.
    EXPECT_EQ(w->shownView(), Register::View::Prepared);
    EXPECT_EQ(w->Rows(), 5);
    EXPECT_EQ(w->TextMatrix(2, 0).toInt(), r4);
    EXPECT_EQ(w->model->grid().mark(2), Mark::White);
    EXPECT_FALSE(Forms::existing<frmPrevew>());
    EXPECT_FALSE(gReprint);
    EXPECT_TRUE(gReprintBank.isEmpty());
    EXPECT_FALSE(w->Timer2->isActive());
}

// Closing the register during a run ends it, and its preview, which would
// go on saying the run prints by itself, closes with it.
TEST_P(RegisterReprint, ClosingTheRegisterDuringARunClosesItsPreview)
{
    mark({r1, r2});
    DialogSeam::queueButton(QMessageBox::Yes);
    w->Command10->click();
    w->Timer2_Timer();
    ASSERT_TRUE(w->reprintRun()->running());
    ASSERT_TRUE(Forms::existing<frmPrevew>());
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Forms::existing<frmPrevew>());
    EXPECT_FALSE(gReprint);
    EXPECT_EQ(jobs().size(), 1);
}

TEST_P(RegisterReprint, DesignModeRefusesEachMarkedRow)
{
    const int acc = hsb;
    Openers::set("frmAccList.pick", [acc] { gPickedAcc = QString::number(acc); });
    face->newbank_Click();
    click(2);
    click(3);
    DialogSeam::clear();
    runToTheEnd();
    EXPECT_EQ(DialogSeam::messages(),
              (QStringList{"Do you want to print the selected ", kDesign, kDesign, ended(0, 2)}));
    EXPECT_TRUE(jobs().isEmpty());
    EXPECT_EQ(status(r1), "Prepared");
    EXPECT_EQ(status(r2), "Prepared");
    // Nothing was reprinted: both rows stay marked through the refresh.
    EXPECT_EQ(w->model->grid().mark(rowOf(r1)), Mark::Blue);
    EXPECT_EQ(w->model->grid().mark(rowOf(r2)), Mark::Blue);
    EXPECT_EQ(w->model->grid().mark(rowOf(r3)), Mark::White);
}

TEST_P(RegisterReprint, NoToTheQuestionAndPrintSelectedDuringARunChangeNothing)
{
    click(2);
    DialogSeam::queueButton(QMessageBox::No);
    w->Command10->click();
    EXPECT_FALSE(w->reprintRun()->running());
    EXPECT_FALSE(w->Timer2->isActive());

    click(4);
    DialogSeam::queueButton(QMessageBox::Yes);
    w->Command10->click();
    w->Timer2_Timer();  // row 2 printed, the unmarked rows before it passed over
    ASSERT_EQ(jobs().size(), 1);
    ASSERT_TRUE(w->reprintRun()->running());
    DialogSeam::clear();
    w->Command10->click();
    EXPECT_TRUE(DialogSeam::taken().isEmpty());  // not even the question
    EXPECT_EQ(w->reprintRun()->row(), 3);
    for (int i = 0; i < 10 && w->reprintRun()->running(); ++i)
        w->Timer2_Timer();
    EXPECT_EQ(jobs().size(), 2);  // row 2 only once, then row 4
}

// The run ends in the tick of its last marked row, however many rows follow
// it: the preview closes with it and a message counts what was reprinted.
TEST_P(RegisterReprint, TheRunEndsWithItsLastMarkedRowAndSaysWhatItReprinted)
{
    mark({r1, r3});
    DialogSeam::queueButton(QMessageBox::Yes);
    w->Command10->click();
    w->Timer2_Timer();
    ASSERT_EQ(jobs().size(), 1);
    ASSERT_TRUE(w->reprintRun()->running());
    frmPrevew* preview = Forms::existing<frmPrevew>();
    ASSERT_TRUE(preview && preview->isVisible());
    EXPECT_EQ(preview->Label11->text(), "The run prints by itself: 'Esc' stops it");
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Do you want to print the selected "});
    const QPointer<frmPrevew> shown(preview);
    w->Timer2_Timer();
    EXPECT_EQ(jobs().size(), 2);
    EXPECT_FALSE(w->reprintRun()->running());
    EXPECT_FALSE(w->Timer2->isActive());
    EXPECT_FALSE(Forms::existing<frmPrevew>());
    EXPECT_TRUE(!shown || !shown->isVisible());
    EXPECT_EQ(DialogSeam::messages(), (QStringList{"Do you want to print the selected ", ended(2, 2)}));
}

TEST_P(RegisterReprint, PrintChequeHandsTheIssuedDialogsChequeToTheFace)
{
    w->Command5->click();
    frmAdj* d = Forms::existing<frmAdj>();
    ASSERT_TRUE(d);
    d->Command4->click();  // bank, payee and reference empty
    EXPECT_EQ(Forms::existing<frmAdj>(), d);
    EXPECT_TRUE(DialogSeam::taken().isEmpty());

    d->txtRef->setPlainText("R9");  // one of the three is enough
    const int acc = hsb;
    Openers::set("frmAccList.pick", [acc] { gPickedAcc = QString::number(acc); });
    face->newbank_Click();
    DialogSeam::clear();
    d->Command4->click();
    EXPECT_EQ(DialogSeam::messages(), QStringList{kDesign});
    EXPECT_EQ(Forms::existing<frmAdj>(), d);
    face->newbank_Click();  // leaves design mode, saving the design
    DialogSeam::clear();

    d->Combo2->setEditText("HSB-001");
    d->Combo1->setEditText("OMEGA");
    d->Text1->setText("77");
    d->TxtCno->setText("000123");
    d->dts->setDate(QDate(2024, 6, 7));
    d->Command4->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Forms::existing<frmAdj>());
    ASSERT_EQ(jobs().size(), 1) << DialogSeam::messages().join('|').toStdString();
    const PdfWords::Page page = PdfWords::firstPage(jobs().first());
    EXPECT_TRUE(page.find("OMEGA"));
    EXPECT_TRUE(page.find("R9"));
    EXPECT_TRUE(wordWith(page, "77.00"));
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet").toInt(), 4);
    EXPECT_FALSE(gReprint);
    EXPECT_TRUE(gReprintBank.isEmpty());
    EXPECT_FALSE(Forms::existing<frmPrevew>());
}

TEST_P(RegisterReprint, AFailedStatusUpdateIsShownAndTheRunGoesOn)
{
    const QSqlDatabase db = Db::main();
    const QString key = QString::number(r1);
    const bool sqlite = db.driverName() == "QSQLITE";
    const QStringList ddl =
        sqlite ? QStringList{"CREATE TRIGGER refuse BEFORE UPDATE ON tblChequeDet WHEN OLD.CAutokey = " + key +
                             " BEGIN SELECT RAISE(ABORT, 'status refused'); END"}
               : QStringList{"CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF OLD.CAutokey = " + key +
                                 " THEN RAISE EXCEPTION 'status refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql",
                             "CREATE TRIGGER refuse BEFORE UPDATE ON tblChequeDet FOR EACH ROW EXECUTE FUNCTION refuse()"};
    for (const QString& sql : ddl)
        ASSERT_TRUE(Db::exec(db, sql));
    click(2);
    click(3);
    runToTheEnd();
    EXPECT_EQ(jobs().size(), 2);
    const QStringList messages = DialogSeam::messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [](const QString& m) { return m.contains("status refused"); }),
              1);
    EXPECT_EQ(status(r1), "Prepared");
    EXPECT_EQ(status(r2), "Printed");
}

// A three-decimal account's cheques reprinted with the bank filter "All":
// each page carries the figures and words of the cheque's first print,
// taken from the stored amount; a row whose amount cannot be read is
// refused by number and the run goes on.
TEST_P(RegisterReprint, AReprintPrintsTheStoredAmountAtItsAccountsDecimals)
{
    const int tri = account("TRI-001", {{"ar", "1000"}});
    const struct {
        const char* payee;
        double amount;
        const char* typed;    // as the first print was typed
        const char* figures;  // on the page
    } cases[] = {{"ONE", 99999.999, "99999.999", "99,999.999"},
                 {"TWO", 1234.567, "1234.567", "1,234.567"},
                 {"THREE", 0.005, "0.005", "0.005"}};
    QMap<QString, QStringList> firstPrint;
    QList<int> keys;
    for (const auto& c : cases) {
        keys << Db::insert(Db::main(), "tblChequeDet",
                           {{"AccAutokey", tri}, {"compAutokey", 1}, {"party", c.payee}, {"odate", kToday},
                            {"cdate", QDate(2024, 5, 6)}, {"amt", c.amount}, {"bank", "TRI-001"}, {"ref", "T"},
                            {"cno", 70 + keys.size()}, {"userAutokey", 1}, {"amtRec", 0.0},
                            {"status", "Prepared"}, {"sec", "0"}});
        // The first print, as the face prints a typed cheque.
        face->loadAccount(tri);
        gBatchPrint = true;
        ASSERT_TRUE(face->printDriven({c.payee, QDate(2024, 5, 6), c.typed, "T", std::nullopt}));
        gBatchPrint = false;
        const PdfWords::Page page = PdfWords::firstPage(jobs().last());
        ASSERT_TRUE(wordWith(page, c.figures)) << page.texts().join(' ').toStdString();
        firstPrint[c.payee] = page.texts();
    }
    // A stored value that is no amount.
    const int bad = Db::insert(Db::main(), "tblChequeDet",
                               {{"AccAutokey", tri}, {"compAutokey", 1}, {"party", "BAD"}, {"odate", kToday},
                                {"cdate", QDate(2024, 5, 6)}, {"amt", 1.0}, {"bank", "TRI-001"}, {"ref", "T"},
                                {"cno", 77}, {"userAutokey", 1}, {"amtRec", 0.0}, {"status", "Prepared"},
                                {"sec", "0"}});
    const bool sqlite = Db::main().driverName() == "QSQLITE";
    ASSERT_TRUE(Db::exec(Db::main(), QString("UPDATE tblChequeDet SET amt = %1 WHERE CAutokey = %2")
                                         .arg(sqlite ? "'abc'" : "'NaN'::float8")
                                         .arg(bad)));
    const int printedBefore = jobs().size();

    w->pcmbBank->setEditText("All");
    w->cmd11->click();
    DialogSeam::clear();
    for (int r = 2; r < w->Rows() - 2; ++r)
        if (keys.contains(w->TextMatrix(r, 0).toInt()) || w->TextMatrix(r, 0).toInt() == bad)
            click(r);
    runToTheEnd();

    const QStringList files = jobs().mid(printedBefore);
    ASSERT_EQ(files.size(), 3);
    for (const QString& file : files) {
        const PdfWords::Page page = PdfWords::firstPage(file);
        const auto payee = std::find_if(std::begin(cases), std::end(cases),
                                        [&](const auto& c) { return page.find(c.payee); });
        ASSERT_NE(payee, std::end(cases)) << page.texts().join(' ').toStdString();
        EXPECT_EQ(page.texts(), firstPrint[payee->payee]) << payee->payee;
    }
    const QStringList messages = DialogSeam::messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const QString& m) { return m.contains("000077") && m.contains("not printed"); }),
              1)
        << messages.join('|').toStdString();
    EXPECT_EQ(status(bad), "Prepared");
    for (int key : keys)
        EXPECT_EQ(status(key), "Printed");
}

// A row prints on its own account, whatever its bank text finds now: a
// second account of the same name (three decimals, its amount box 1500
// twips lower), and the first account renamed after its rows were written.
// The issued dialog's "Print Cheque" keeps its row's account alike.
TEST_P(RegisterReprint, ARowPrintsOnItsOwnAccountsDesignAndDecimals)
{
    const int twin = account("HSB-001", {{"ar", "1000"}}, {{LayoutCol::amountTop, 3900}});
    ASSERT_GT(twin, hsb);  // the name alone finds the first
    const int t1 = row("HSB-001", "TWIN", QDate(2024, 4, 6), 7.25, "T1", twin);
    const int gone = row("OLD-9", "NOBODY", QDate(2024, 4, 7), 3, "G1", 9999);
    const auto amountTop = [](const QString& file, const QString& figures) {
        const PdfWords::Page page = PdfWords::firstPage(file);
        const PdfWords::Word* word = wordWith(page, figures);
        EXPECT_TRUE(word) << figures.toStdString() << " in " << page.texts().join(' ').toStdString();
        return word ? word->yMin : 0.0;
    };

    // The issued dialog of the twin's row, before any rename.
    frmAdj::openEdit(w, t1);
    frmAdj* d = Forms::existing<frmAdj>();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->Combo2->currentText(), "HSB-001");
    d->Command4->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(jobs().size(), 1) << DialogSeam::messages().join('|').toStdString();
    const double twinTop = amountTop(jobs().last(), "7.250");
    EXPECT_FALSE(gReprintAccKey);

    ASSERT_TRUE(Db::exec(Db::main(), "UPDATE tblAccount SET AccBank = ? WHERE AccAutokey = ?", {"HSB-NEW", hsb}));
    w->pcmbBank->setEditText("All");
    w->cmd11->click();
    DialogSeam::clear();
    mark({r1, t1, gone});
    runToTheEnd();

    const QStringList files = jobs();
    ASSERT_EQ(files.size(), 3) << DialogSeam::messages().join('|').toStdString();
    const double ownTop = amountTop(files[1], "125.00");
    EXPECT_FALSE(wordWith(PdfWords::firstPage(files[1]), "125.000"));
    EXPECT_TRUE(PdfWords::firstPage(files[1]).find("ALPHA"));
    EXPECT_NEAR(amountTop(files[2], "7.250") - ownTop, 75, 1);  // 1500 twips lower
    EXPECT_NEAR(twinTop, amountTop(files[2], "7.250"), 0.5);
    EXPECT_EQ(status(r1), "Printed");
    EXPECT_EQ(status(t1), "Printed");
    EXPECT_EQ(status(gone), "Prepared");
    EXPECT_TRUE(DialogSeam::messages().contains(
        "Cheque 000000 was not printed: its account is no longer in the list of accounts."))
        << DialogSeam::messages().join('|').toStdString();
    EXPECT_FALSE(gReprintAccKey);
}

// Enter (either key) and the space on a reprint run's preview, between rows
// and while a row is in hand: each marked row prints once, nothing is
// recorded and nothing asked. Esc there ends the run after the row in hand.
TEST_P(RegisterReprint, NoKeyOnTheRunsPreviewPrintsOrRecordsAndEscEndsTheRun)
{
    const auto press = [] {
        frmPrevew* preview = Forms::existing<frmPrevew>();
        ASSERT_TRUE(preview && preview->isVisible());
        EXPECT_EQ(preview->Label11->text(), "The run prints by itself: 'Esc' stops it");
        QTest::keyClick(preview, Qt::Key_Return);
        QTest::keyClick(preview, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(preview, Qt::Key_Space);
    };
    const auto payees = [this] {
        QStringList out;
        for (const QString& file : jobs())
            for (const char* payee : {"ALPHA", "BETA", "GAMMA", "DELTA"})
                if (PdfWords::firstPage(file).find(payee))
                    out << payee;
        return out;
    };
    mark({r1, r2, r4});
    bool pressed = false;
    QObject::connect(face->Combo1, &QComboBox::editTextChanged, w, [&](const QString& payee) {
        if (!pressed && payee == "DELTA") {
            pressed = true;
            press();
        }
    });
    DialogSeam::queueButton(QMessageBox::Yes);
    w->Command10->click();
    w->Timer2_Timer();  // ALPHA
    press();
    for (int i = 0; i < 10 && w->reprintRun()->running(); ++i)
        w->Timer2_Timer();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(payees(), (QStringList{"ALPHA", "BETA", "DELTA"}));
    EXPECT_EQ(DialogSeam::messages(), (QStringList{"Do you want to print the selected ", ended(3, 3)}));
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet").toInt(), 4);
    EXPECT_EQ(status(r4), "Printed");

    // Esc on the preview after the first of two rows: the message says the
    // run was stopped and counts it, and the row not reprinted stays marked.
    ASSERT_TRUE(Db::exec(Db::main(), "UPDATE tblChequeDet SET status = 'Prepared' WHERE CAutokey = ?", {r1}));
    w->cmd11->click();
    mark({r1, r3});
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    w->Command10->click();
    for (int i = 0; i < 10 && !Forms::existing<frmPrevew>(); ++i)
        w->Timer2_Timer();
    ASSERT_TRUE(Forms::existing<frmPrevew>());
    QTest::keyClick(Forms::existing<frmPrevew>(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w->reprintRun()->running());
    EXPECT_FALSE(w->Timer2->isActive());
    EXPECT_FALSE(Forms::existing<frmPrevew>());
    EXPECT_FALSE(gReprint);
    w->Timer2_Timer();  // a late tick prints nothing
    EXPECT_EQ(jobs().size(), 4);
    EXPECT_EQ(int(status(r1) == "Printed") + int(status(r3) == "Printed"), 1);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{"Do you want to print the selected ", ended(1, 2, true)}));
    const int left = status(r1) == "Printed" ? r3 : r1;
    ASSERT_GT(rowOf(left), 0);
    EXPECT_EQ(w->model->grid().mark(rowOf(left)), Mark::Blue);
    EXPECT_EQ(rowOf(left == r1 ? r3 : r1), 0);  // reprinted: no longer "Prepared"
}

QUILLET_ENGINES(RegisterReprint);

}  // namespace
