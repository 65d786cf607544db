/*
 * Checks the register list against a live database. RegisterGrid turns a built ListQuery into a
 * header, a brought-forward row, cheque rows, a total and a trailing empty row, each with its
 * texts and band colours. RegisterModel shows the same rows one place lower, reads further pages
 * on demand and fills in the sums afterwards. RegisterFill seeds a small account to trace
 * rounding, balances and the failure paths. RegisterJump seeds thousands of rows to check three
 * things: blocks read off the window's thread for a jump match a full forward read, a refresh
 * drops pending block reads, and the export carries every row.
 */
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "RegisterFixture.h"
#include "register/RegisterSums.h"
#include "XlsxProbe.h"
#include "kit/Forms.h"
#include "register/RegisterGrid.h"
#include "register/RegisterModel.h"
#include "register/RegisterViews.h"
#include "register/frmRep.h"

using namespace Register;

namespace {
// Every view here is built around this day, and the seeded cheques sit a few days either side of
// it.
const QDate D(2026, 3, 10);
}

class RegisterFill : public RegisterDb {
protected:
    void SetUp() override
    {
        RegisterDb::SetUp();
        // A skipped engine or a failed base setup leaves no database to seed, so seeding stops
        // there.
        if (IsSkipped() || HasFatalFailure())
            return;
        const int acc = addAccount(QStringLiteral("ABC-1"));
        const QString A = QStringLiteral("ABC-1");
        const QDateTime before(D.addDays(-3), QTime(9, 0));
        // Both early cheques are entered three days before D, outside the interval, so only the
        // brought-forward row carries them: 1000.005 issued shows as 1000.01 and 0.125 received
        // shows as 0.13.
        addCheque({acc, A, QStringLiteral("P"), before, D, 1000.005, 0.0, 1});
        addCheque({acc, A, QStringLiteral("P"), before, D, 0.0, 0.125, 2});
        const QDateTime ten(D, QTime(10, 0));
        // Two rows equal in every sort key: key order.
        r1 = addCheque({acc, A, QStringLiteral("Payee"), ten, D, 0.125, 0.0, 3});
        r2 = addCheque({acc, A, QStringLiteral("Payee"), ten, D, 0.0, 2.5, 4});
        // r3 is dated D + 1 but entered on D at 11:00, so it stays in the interval; its 1234.5675
        // shows as 1234.57.
        r3 = addCheque({acc, A, QStringLiteral("Payee"), QDateTime(D, QTime(11, 0)), D.addDays(1), 1234.5675, 0.0, 5});
        // Nulls show empty and count 0.
        r4 = addCheque({acc, A, QString(), QDateTime(D, QTime(12, 0)), QVariant(), QVariant(), QVariant(), QVariant()});
    }
    // The interval view for D alone, with company key 1 and account key 0; after the
    // brought-forward row it lists r1, r2, r3 and r4 in that order.
    static ListQuery interval()
    {
        Filters f;
        f.from = D;
        f.to = D;
        return build(View::Interval, f, 1, 0);
    }
    // Gathers the text of all kColumns columns of one grid row, so that a whole row compares in
    // one assertion.
    static QStringList row(const RegisterGrid& g, int r)
    {
        QStringList out;
        for (int c = 0; c < kColumns; ++c)
            out << g.text(r, c);
        return out;
    }
    int r1 = 0, r2 = 0, r3 = 0, r4 = 0;
};

TEST_P(RegisterFill, BroughtForwardBalancesAndTotalsFromTheAmountsAsShown)
{
    // Balances run from the rounded texts. Brought forward is 0.13 - 1000.01 = -999.88; r1 issues
    // 0.13 to reach -1,000.01, r2 receives 2.50 to reach -997.51, r3 issues 1234.57 to reach
    // -2,232.08, and r4's nulls leave it there. The total adds the brought-forward amounts to the
    // row amounts: 0.13 + 2.50 = 2.63 received and 1000.01 + 0.13 + 1234.57 = 2,234.71 issued.
    struct Case {
        QStringList divisors;  // gVchDec values, none of which changes the grid
        QStringList bf, c1, c2, c3, c4, total;  // columns 7, 8, 9
    };
    // The account has two decimals: every row, sum and balance at two,
    // whatever divisor another window left behind.
    const Case cases[] = {
        {{"100", "", "1000"},
         {"0.13", "1000.01", "-999.880"},
         {"0.00", "0.13", "-1,000.010"},
         {"2.50", "0.00", "-997.510"},
         {"0.00", "1234.57", "-2,232.080"},
         {"", "", "-2,232.080"},
         {"2.630", "2,234.710", "-2,232.080"}},
    };
    auto money = [](const RegisterGrid& g, int r) { return QStringList{g.text(r, 7), g.text(r, 8), g.text(r, 9)}; };
    for (const Case& c : cases)
        for (const QString& vchDec : c.divisors) {
            SCOPED_TRACE(vchDec.toStdString());
            // The global is set before each grid is built, so every value in the list must give
            // identical texts.
            gVchDec = vchDec;
            RegisterGrid g;
            g.reset(interval());
            QString error;
            ASSERT_TRUE(g.fetchAll(db(), &error)) << error.toStdString();
            // Eight grid rows: the header, brought forward, four cheques, the total and a trailing
            // empty row.
            EXPECT_EQ(g.map().rows(), 8);
            EXPECT_EQ(money(g, 1), c.bf);
            EXPECT_EQ(money(g, 2), c.c1);
            EXPECT_EQ(money(g, 3), c.c2);
            EXPECT_EQ(money(g, 4), c.c3);
            EXPECT_EQ(money(g, 5), c.c4);
            EXPECT_EQ(money(g, 6), c.total);
        }
    RegisterGrid g;
    g.reset(interval());
    ASSERT_TRUE(g.fetchAll(db()));
    EXPECT_EQ(g.text(1, 3), "Brought Forward");
    // Column 1 counts the cheques from 1, dates show as dd-MM-yyyy, and cheque number 3 is padded
    // to six digits.
    EXPECT_EQ(row(g, 2), (QStringList{QString::number(r1), "1", "10-03-2026", "Payee", "10-03-2026", "ABC-1", "000003",
                                      "0.00", "0.13", "-1,000.010", "", "Admin", "Printed"}));
    // r1 and r2 tie on every other sort key, so r2 lands in grid row 3, just below r1.
    EXPECT_EQ(g.key(3), r2);
    // A cheque with null party, date, number and amounts keeps its count, its entry date and the
    // running balance; every other cell is empty.
    EXPECT_EQ(row(g, 5), (QStringList{QString::number(r4), "4", "10-03-2026", "", "", "ABC-1", "", "", "",
                                      "-2,232.080", "", "Admin", "Printed"}));
    EXPECT_EQ(g.text(6, 3), "Total");
    // The trailing row is blank in every column.
    EXPECT_EQ(row(g, 7), QStringList(kColumns, QString()));
    // Only the brought-forward and total rows are banded; every other cell returns an invalid
    // QColor, meaning no background.
    for (int r = 0; r < 8; ++r)
        for (int col = 0; col < kColumns; ++col)
            EXPECT_EQ(g.background(r, col), (r == 1 || r == 6) ? bandColour() : QColor()) << r << "," << col;
}

// The Find view has no sums, so a search that matches nothing still yields a header, brought
// forward, total and empty row, with a zero balance and zero totals.
TEST_P(RegisterFill, AViewWithoutSumsThatFindsNothingHasFourRows)
{
    Filters f;
    f.number = 999;
    RegisterGrid g;
    g.reset(build(View::Find, f, 1, 0));
    ASSERT_TRUE(g.fetchAll(db()));
    const RowMap m = g.map();
    EXPECT_EQ(m.rows(), 4);
    EXPECT_EQ(m.kind(1), RowMap::BroughtForward);
    EXPECT_EQ(m.kind(2), RowMap::Total);
    EXPECT_EQ(m.kind(3), RowMap::Empty);
    QStringList bf(kColumns, QString());
    // Only the balance column of the brought-forward row has text.
    bf[9] = QStringLiteral("0.000");
    EXPECT_EQ(row(g, 1), bf);
    EXPECT_EQ(g.text(2, 3), "Total");
    EXPECT_EQ((QStringList{g.text(2, 7), g.text(2, 8), g.text(2, 9)}), (QStringList{"0.000", "0.000", "0.000"}));
    // Banding reaches the last column of the total row, while the empty row stays uncoloured.
    EXPECT_EQ(g.background(2, 12), bandColour());
    EXPECT_EQ(g.background(3, 0), QColor());
}

// At two rows a page, the model first shows the brought-forward row and two cheques, and its sums
// arrive later. Fetching to the end gives eight grid rows but seven model rows, because the header
// is not a model row. The second pass checks that a refresh replaces the earlier rows rather than
// appending to them.
TEST_P(RegisterFill, ModelShowsRowsFirstSumsNextAndOneTotalAfterTwoRefreshes)
{
    RegisterModel m;
    m.pageSize = 2;
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(m.refresh(interval()));
        // The first page, without the sums yet.
        EXPECT_EQ(m.rowCount(), 3);
        EXPECT_TRUE(m.canFetchMore(QModelIndex()));
        EXPECT_EQ(m.data(m.index(1, 3)).toString(), "Payee");
        EXPECT_EQ(m.data(m.index(0, 8)).toString(), "");
        waitForSums(m);
        EXPECT_EQ(m.data(m.index(0, 8)).toString(), "1000.01");
        EXPECT_EQ(m.data(m.index(1, 9)).toString(), "-1,000.010");
        while (m.canFetchMore(QModelIndex()))
            m.fetchMore(QModelIndex());
        EXPECT_EQ(m.gridRows(), 8);
        EXPECT_EQ(m.rowCount(), 7);
    }
    // A second refresh must not leave the first total behind, so exactly one row may read Total.
    int totals = 0;
    for (int r = 0; r < m.rowCount(); ++r)
        totals += m.data(m.index(r, 3)).toString() == QLatin1String("Total");
    EXPECT_EQ(totals, 1);
    // Model row 5 is grid row 6, the total.
    EXPECT_EQ(m.data(m.index(5, 9)).toString(), "-2,232.080");
    EXPECT_EQ(m.data(m.index(5, 0), Qt::BackgroundRole).value<QColor>(), bandColour());

    // Marks colour only column 1: once every row is marked white, column 2 still has no
    // background.
    m.setAllMarks(Mark::White);
    EXPECT_EQ(m.data(m.index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_FALSE(m.data(m.index(1, 2), Qt::BackgroundRole).isValid());
}

// Three reads fail here, and each emits failed once with the database's message: the list
// statement itself, the sums after the rows have shown, and a later page.
TEST_P(RegisterFill, AFailedStatementLeavesTheHeaderOnlyAndSaysWhy)
{
    RegisterModel m;
    QSignalSpy spy(&m, &RegisterModel::failed);
    ASSERT_TRUE(m.refresh(interval()));
    ListQuery broken = interval();
    broken.where += QStringLiteral(" AND c.nosuchcolumn = 1");
    // The refresh reports the failure and the grid falls back to the header alone.
    EXPECT_FALSE(m.refresh(broken));
    EXPECT_EQ(m.gridRows(), 1);
    EXPECT_EQ(m.rowCount(), 0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toString().contains(QLatin1String("nosuchcolumn"), Qt::CaseInsensitive));

    // The sums fail after the rows have shown: no total over part of them.
    ListQuery badSums = interval();
    // Only the brought-forward statement is broken, so the rows load and this refresh succeeds.
    badSums.broughtForward.sql += QStringLiteral(" AND c.nosuchcolumn = 1");
    ASSERT_TRUE(m.refresh(badSums));
    EXPECT_GT(m.rowCount(), 0);
    waitForSums(m);
    // Once the sums fail, the rows already shown are dropped and nothing more can be fetched.
    EXPECT_EQ(m.gridRows(), 1);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(m.canFetchMore(QModelIndex()));

    // A later page fails while a view scrolls: the header row only.
    QTableView view;
    view.setModel(&m);
    // One row a page, so more rows remain to fetch after the refresh.
    m.pageSize = 1;
    ASSERT_TRUE(m.refresh(interval()));
    ASSERT_TRUE(m.canFetchMore(QModelIndex()));
    // Dropping the table makes the next page's statement fail.
    ASSERT_TRUE(Db::exec(db(), QStringLiteral("DROP TABLE tblChequeDet")));
    view.scrollToBottom();
    m.fetchMore(QModelIndex());
    EXPECT_EQ(m.rowCount(), 0);
    // The attached view sees the emptied model too.
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_FALSE(m.canFetchMore(QModelIndex()));
    EXPECT_EQ(spy.count(), 3);
}

// Instantiates the parameterised RegisterFill tests.
QUILLET_ENGINES(RegisterFill);

// A list of a few thousand rows on a two- and a three-decimal account, half
// of them sharing one entry time, read in blocks of 16: a jump into the
// middle reads its block off the window's thread, and what arrives is what
// a read of the whole list shows.
class RegisterJump : public RegisterDb {
protected:
    void SetUp() override
    {
        RegisterDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const int two = addAccount(QStringLiteral("TW-1"));
        // TH-1 has the settings value 1000, which makes it the three-decimal account; its one
        // earlier cheque of 12.345 falls into the brought-forward sum.
        const int three = addAccount(QStringLiteral("TH-1"), 1, QStringLiteral("1000"));
        addCheque({three, QStringLiteral("TH-1"), QStringLiteral("P"), QDateTime(D.addDays(-2), QTime(9, 0)), D,
                   12.345, 0.0, 1});
        // Timestamp syntax and parameter types differ by engine, so the generated SQL is chosen
        // from the driver name.
        const bool pg = db().driverName() == QLatin1String("QPSQL");
        // Even g share 11:00, so half the rows tie on entry time; odd g get 10:00 plus g
        // microseconds, so they differ and sort by g.
        const QString time =
            pg ? QStringLiteral("CASE WHEN g % 2 = 0 THEN CAST('2026-03-10 11:00:00' AS timestamp) ELSE "
                                "CAST('2026-03-10 10:00:00' AS timestamp) + g * interval '1 microsecond' END")
               : QStringLiteral("CASE WHEN g % 2 = 0 THEN '2026-03-10 11:00:00' ELSE "
                                "'2026-03-10 10:00:00.' || printf('%06d', g) END");
        const QString n = pg ? QStringLiteral("CAST(? AS integer)") : QStringLiteral("?");
        // Generates cheques numbered g = 1 to kRows. Every third goes to TH-1 and the rest to
        // TW-1. Every fifth is a receipt of g * 0.3337 with nothing issued; the rest issue g *
        // 1.0005, so most amounts need rounding.
        const QString sql =
            QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < %1) "
                           "INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref,"
                           " cno, userAutokey, amtRec, status, sec) "
                           "SELECT CASE WHEN g % 3 = 0 THEN %1 ELSE %1 END, 1, 'P', %2, %3,"
                           " CASE WHEN g % 5 = 0 THEN 0 ELSE g * 1.0005 END, 'B', '', g, 1,"
                           " CASE WHEN g % 5 = 0 THEN g * 0.3337 ELSE 0 END, 'Printed', '0' FROM s")
                .arg(n, time, pg ? QStringLiteral("CAST(? AS date)") : QStringLiteral("?"));
        QString error;
        // Parameters bind in placeholder order: the row count, TH-1's key, TW-1's key, then the
        // cheque date D.
        ASSERT_TRUE(Db::exec(db(), sql, {kRows, three, two, D}, &error)) << error.toStdString();
    }
    static ListQuery interval()
    {
        Filters f;
        f.from = f.to = D;
        return build(View::Interval, f, 1, 0);
    }
    static QStringList modelRow(const RegisterModel& m, int row)
    {
        QStringList out;
        for (int c = 0; c < kColumns; ++c)
            out << m.data(m.index(row, c)).toString();
        return out;
    }
    // Polls for up to 60 seconds in 20 ms event slices, then drains the queue once more so that
    // queued block results are delivered.
    static void waitForBlocks(const RegisterModel& m)
    {
        QDeadlineTimer deadline(60000);
        while (m.blocksPending() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
    }
    static constexpr int kRows = 3000;
};

TEST_P(RegisterJump, AMiddleBlockArrivesOffTheWindowsThreadAsAFullReadShowsIt)
{
    // The whole list read forward on the window's thread.
    RegisterGrid full;
    full.reset(interval());
    QString error;
    while (!full.complete())
        ASSERT_TRUE(full.fetchPage(db(), 1000, &error)) << error.toStdString();
    ASSERT_TRUE(full.loadBroughtForward(db(), &error)) << error.toStdString();
    ASSERT_EQ(full.count(), kRows);

    RegisterModel m;
    m.setBlockRows(16);
    m.pageSize = 16;
    ASSERT_TRUE(m.refresh(interval()));
    waitForSums(m);
    // There are kRows + 3 model rows (brought forward, every cheque, the total and the empty row),
    // and this count is known before any middle row is read.
    ASSERT_EQ(m.rowCount(), kRows + 3);

    // Rows far from the first and last blocks show empty and ask for their
    // block; the row count and the kept rows stay.
    for (int middle : {kRows / 2 + 5, kRows / 3, 2 * kRows / 3 + 15}) {
        SCOPED_TRACE(middle);
        const int held = m.grid().rowsHeld();
        const QStringList empty(kColumns, QString());
        EXPECT_EQ(modelRow(m, middle), empty);
        EXPECT_TRUE(m.blocksPending());
        EXPECT_EQ(m.grid().rowsHeld(), held);
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        waitForBlocks(m);
        ASSERT_FALSE(m.blocksPending());
        // A block that arrives is announced through dataChanged.
        EXPECT_GE(changed.count(), 1);
        EXPECT_EQ(m.rowCount(), kRows + 3);
        // Model row r is grid row r + 1; the block and its neighbours, read
        // from it on the window's thread, match the full read, balances too.
        for (int r = middle - 16; r <= middle + 16; ++r) {
            QStringList want;
            for (int c = 0; c < kColumns; ++c)
                want << full.text(r + 1, c);
            EXPECT_EQ(modelRow(m, r), want) << r;
        }
    }
    // The brought-forward balance and the total also match; model row kRows + 1 is grid row kRows
    // + 2.
    EXPECT_EQ(modelRow(m, 0)[9], full.text(1, 9));
    EXPECT_EQ(m.data(m.index(kRows + 1, 9)).toString(), full.text(kRows + 2, 9));

    // A drag through the list: only where it pauses is read.
    RegisterModel d;
    d.setBlockRows(16);
    ASSERT_TRUE(d.refresh(interval()));
    waitForSums(d);
    // The drag touches a row a quarter of the way down, then stops at three fifths.
    const int passed = kRows / 4, stopped = 3 * kRows / 5;
    d.data(d.index(passed, 3));
    QCoreApplication::processEvents();  // the next paint
    d.data(d.index(stopped, 3));
    waitForBlocks(d);
    // needsPositionRead takes a list position, which is the model row minus one. The row only
    // passed over stays unread, while the row where the drag stopped is filled and matches the
    // full read.
    EXPECT_TRUE(d.grid().needsPositionRead(passed - 1));
    EXPECT_FALSE(d.grid().needsPositionRead(stopped - 1));
    EXPECT_EQ(d.data(d.index(stopped, 3)).toString(), full.text(stopped + 1, 3));
    EXPECT_EQ(d.data(d.index(stopped, 9)).toString(), full.text(stopped + 1, 9));
}

// The same race runs twice: a refresh while the block read is still waiting out its pause, and a
// refresh once the pause has run and the read is under way. Either way, nothing from the old read
// may land in the new list.
TEST_P(RegisterJump, ARefreshDropsTheBlockReadsStillPending)
{
    RegisterModel m;
    m.setBlockRows(16);
    m.pauseMs = 0;
    const int middle = kRows / 2;
    for (bool started : {false, true}) {
        SCOPED_TRACE(started);
        ASSERT_TRUE(m.refresh(interval()));
        waitForSums(m);
        m.data(m.index(middle, 3));
        ASSERT_TRUE(m.blocksPending());
        if (started) {
            // The read is on its way once the pause before it has run out.
            const QList<QTimer*> pause = m.findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
            // The pause is the model's only direct QTimer child.
            ASSERT_EQ(pause.size(), 1);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !pause.first()->isActive(); }, 30000));
        }
        ASSERT_TRUE(m.refresh(interval()));
        // The refresh forgets the pending read at once.
        EXPECT_FALSE(m.blocksPending());
        waitForSums(m);
        // The old read has ended, and whatever it handed on has landed.
        Register::blockThread().waitForJobs();
        QCoreApplication::processEvents();
        // Nothing of the old list joined the new one.
        EXPECT_TRUE(m.grid().needsPositionRead(middle - 1));
        // The row is blank again and asks for its block anew; only this new read fills it with the
        // party P.
        EXPECT_EQ(m.data(m.index(middle, 3)).toString(), "");
        waitForBlocks(m);
        EXPECT_EQ(m.data(m.index(middle, 3)).toString(), "P");
    }
}

// The export must match every grid row from brought forward to the total, even when the list was
// read in 16-row blocks.
TEST_P(RegisterJump, TheExportCarriesEveryRowOfALongListReadInSmallBlocks)
{
    // The form takes its day from this hook, fixed to D here so that its list covers the seeded
    // cheques.
    frmRep::today = [] { return D; };
    frmRep::open();
    frmRep* w = Forms::existing<frmRep>();
    ASSERT_TRUE(w);
    w->model->setBlockRows(16);
    w->cmd2_Click();
    waitForSums(*w->model);
    // Grid rows: the header, brought forward, kRows cheques, the total and the trailing empty row.
    ASSERT_EQ(w->Rows(), kRows + 4);
    ExportCatcher saved;
    w->Command9_Click();
    ASSERT_EQ(saved.opened.size(), 1);
    const auto book = XlsxProbe::read(saved.opened.first());
    ASSERT_TRUE(book);
    int differ = 0;
    // Rows 1 to Rows() - 2 skip the header and the trailing empty row; book rows are indexed the
    // same as grid rows.
    for (int r = 1; r < w->Rows() - 1; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const auto day = book->date(r, c);
            // Date cells come back as dates and are compared in the grid's dd-MM-yyyy form.
            const QString got = day ? day->toString(QStringLiteral("dd-MM-yyyy")) : book->text(r, c);
            // All differences are counted, but only the first four are reported.
            if (got != w->TextMatrix(r, c) && ++differ < 5)
                ADD_FAILURE() << r << "," << c << ": " << got.toStdString();
        }
    EXPECT_EQ(differ, 0);
    // Puts the hook back on the real day.
    frmRep::today = [] { return QDate::currentDate(); };
}

// Instantiates the parameterised RegisterJump tests.
QUILLET_ENGINES(RegisterJump);
