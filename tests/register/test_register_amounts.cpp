// The register's amounts with a three-decimal and a two-decimal account side
// by side: every row at its own account's decimals in every view and filter,
// brought forward, balances and totals equal to the sums of the stored
// amounts; nothing another window sets changes them. And pages that never
// repeat a row whatever the stored precision of the entry times.

#include <QComboBox>
#include <QDateEdit>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

#include "RegisterFixture.h"
#include "XlsxProbe.h"
#include "app/Openers.h"
#include "data/Lookups.h"
#include "data/MainMod.h"
#include "register/RegisterGrid.h"
#include "register/RegisterModel.h"
#include "register/RegisterViews.h"
#include "workbook/eXportGrid.h"
#include "register/frmRep.h"
#include "runtime/Numbers.h"
#include "ui/Dialogs.h"

using namespace Register;
using Runtime::Currency;

namespace {

// The register's date: rows marked before are dated five days earlier and the rest on it, and the
// window tests pin frmRep::today to it so the opening view lists just those later rows.
const QDate D(2026, 3, 10);

// One cheque to insert: three picks TH-1, whose divisor is "1000", over TW-2 with "100"; amt is
// the issued amount and amtRec the received one. r1 and r2 share cheque number 201, so the Find
// case lists two rows.
struct Stored {
    const char* name;
    bool three;  // on the three-decimal account
    const char* party;
    bool before;  // entered and dated before D
    double amt, amtRec;
    int cno;
};

// Amounts a two-decimal rounding would change, and sums whose float total
// is not the exact one.
const Stored kRows[] = {
    {"b1", true, "Alpha", true, 99999.999, 0.0, 101},
    {"b2", false, "Alpha", true, 1234.56, 0.0, 102},
    {"b3", true, "Beta", true, 0.0, 0.005, 103},
    {"b4", false, "Beta", true, 0.0, 10.1, 104},
    {"r1", true, "Alpha", false, 1234.567, 0.0, 201},
    {"r2", false, "Alpha", false, 500.25, 0.0, 201},
    {"r3", true, "Beta", false, 0.0, 5000.125, 203},
    {"r4", false, "Beta", false, 0.0, 0.01, 204},
    {"r5", true, "Alpha", false, 0.005, 0.0, 205},
    {"r6", false, "Alpha", false, 0.1, 0.0, 206},
    {"r7", false, "Alpha", false, 0.2, 0.0, 207},
};

// The expected figures add these integers rather than doubles, so r6 and r7 (0.1 and 0.2) sum
// exactly, and 99999.999 keeps its third decimal only when three is true.
qint64 raw(double v, bool three) { return Runtime::roundedAmount(v, three ? 3 : 2)->raw(); }
// money is the plain form a cheque row shows; balance is the form the balance column and the
// totals use, and the two are compared apart.
QString money(qint64 r, int decimals) { return Runtime::plainAmount(Currency::fromRaw(r), decimals); }
QString balance(qint64 r) { return balanceText(Currency::fromRaw(r)); }

}  // namespace

class RegisterAmounts : public RegisterDb {
protected:
    void SetUp() override
    {
        RegisterDb::SetUp();
        // A skipped or fatally failed base setup leaves no database to fill, so the inserts are
        // not tried.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The divisor strings are the same values gVchDec takes in the tests, which read TH-1 as
        // three decimals and TW-2 as two.
        th = addAccount(QStringLiteral("TH-1"), 1, QStringLiteral("1000"));
        tw = addAccount(QStringLiteral("TW-2"), 1, QStringLiteral("100"));
        // Each insert takes the next minute, b1 at 09:00 through r7 at 09:10, so entry times are
        // distinct and rise in array order, fixing the order of rows within one day.
        int minute = 0;
        for (const Stored& s : kRows) {
            const QDate day = s.before ? D.addDays(-5) : D;
            // keys lets stored() go back from a grid row's key to the row that made it.
            keys[QString::fromLatin1(s.name)] =
                addCheque({s.three ? th : tw, s.three ? QStringLiteral("TH-1") : QStringLiteral("TW-2"),
                           QString::fromLatin1(s.party), QDateTime(day, QTime(9, minute++)), day, s.amt, s.amtRec,
                           s.cno});
        }
    }
    // Linear search over the eleven rows; the key must be one the setup inserted.
    const Stored& stored(int key) const
    {
        return kRows[std::distance(std::begin(kRows),
                                   std::find_if(std::begin(kRows), std::end(kRows), [&](const Stored& s) {
                                       return keys.value(QString::fromLatin1(s.name)) == key;
                                   }))];
    }
    int th = 0, tw = 0;
    QMap<QString, int> keys;
};

TEST_P(RegisterAmounts, EveryRowAtItsAccountsDecimalsAndEverySumExact)
{
    struct Case {
        const char* label;
        View view;
        const char* bank;
        const char* party;
        bool broughtForward;
    };
    // Only the day and interval views carry a brought-forward figure; "beta" in lower case checks
    // that the party filter ignores case.
    const Case cases[] = {
        {"day all", View::DayWise, "All", "All", true},
        {"day three", View::DayWise, "TH-1", "All", true},
        {"day two", View::DayWise, "TW-2", "All", true},
        {"day party", View::DayWise, "All", "Alpha", true},
        {"day other party", View::DayWise, "All", "beta", true},
        {"interval all", View::Interval, "All", "All", true},
        {"interval three", View::Interval, "TH-1", "All", true},
        {"interval party", View::Interval, "All", "Alpha", true},
        {"prepared all", View::Prepared, "All", "All", false},
        {"prepared two", View::Prepared, "TW-2", "All", false},
        {"prepared party", View::Prepared, "All", "Beta", false},
        {"find", View::Find, "All", "All", false},
    };
    // Each case runs with both divisors left in gVchDec, and the grids must come out identical to
    // the per-account expectations either way.
    for (const char* divisor : {"100", "1000"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + " with gVchDec " + divisor);
            gVchDec = QString::fromLatin1(divisor);  // what another window left: changes nothing
            Filters f;
            f.bank = QString::fromLatin1(c.bank);
            f.party = QString::fromLatin1(c.party);
            // One Filters serves every view, so the day, the range and the cheque number are all
            // set; wanted() applies the number only in Find.
            f.day = D;
            f.from = f.to = D;
            f.number = 201;
            const ListQuery q = build(c.view, f, gCompKey, GVariables::getAccKey(f.bank));
            RegisterGrid g;
            g.reset(q);
            QString error;
            // Pages of two rows force the fill through several fetches and page joins before the
            // brought-forward figure loads.
            while (!g.complete())
                ASSERT_TRUE(g.fetchPage(db(), 2, &error)) << error.toStdString();
            ASSERT_TRUE(g.loadBroughtForward(db(), &error)) << error.toStdString();

            // Mirrors the filters: before chooses the brought-forward rows over the listed ones,
            // the bank matches by account name, the party ignoring case, and Find keeps only
            // cheque 201.
            auto wanted = [&](const Stored& s, bool before) {
                if (s.before != before)
                    return false;
                if (!isAll(f.bank) && (s.three ? QStringLiteral("TH-1") : QStringLiteral("TW-2")) != f.bank)
                    return false;
                if (!isAll(f.party) && QString::fromLatin1(s.party).compare(f.party, Qt::CaseInsensitive) != 0)
                    return false;
                return c.view != View::Find || s.cno == 201;
            };
            // Brought forward: the stored amounts, each at its account's decimals.
            qint64 bfIssued = 0, bfRec = 0;
            // Brought forward shows three decimals if any included row is on TH-1: "day two" takes
            // only b2 and b4, giving issued 1234.56 and received 10.10, both at two.
            bool bfThree = false;
            for (const Stored& s : kRows)
                if (c.broughtForward && wanted(s, true)) {
                    bfIssued += raw(s.amt, s.three);
                    bfRec += raw(s.amtRec, s.three);
                    bfThree |= s.three;
                }
            const int bfDecimals = bfThree ? 3 : 2;
            // Row 1 is brought forward, with received in column 7, issued in 8 and balance in 9;
            // without brought forward the amount cells are empty while the balance still shows
            // balance(0).
            EXPECT_EQ(g.text(1, 8), c.broughtForward ? money(bfIssued, bfDecimals) : QString());
            EXPECT_EQ(g.text(1, 7), c.broughtForward ? money(bfRec, bfDecimals) : QString());
            EXPECT_EQ(g.text(1, 9), balance(bfRec - bfIssued));

            // Totals start from the brought-forward sums: for "day all" issued starts at 99999.999
            // + 1234.56 = 101234.559, received at 0.005 + 10.1 = 10.105, the balance at
            // -101224.454.
            qint64 bal = bfRec - bfIssued, issued = bfIssued, received = bfRec;
            int listed = 0;
            // Listed rows run from 2 up to the total row at rows() - 2; the last row after it is
            // not a cheque.
            for (int r = 2; r < g.map().rows() - 2; ++r, ++listed) {
                const Stored& s = stored(g.key(r));
                EXPECT_TRUE(wanted(s, false)) << s.name;
                const int decimals = s.three ? 3 : 2;
                EXPECT_EQ(g.text(r, 8), money(raw(s.amt, s.three), decimals)) << s.name;
                EXPECT_EQ(g.text(r, 7), money(raw(s.amtRec, s.three), decimals)) << s.name;
                bal += raw(s.amtRec, s.three) - raw(s.amt, s.three);
                issued += raw(s.amt, s.three);
                received += raw(s.amtRec, s.three);
                EXPECT_EQ(g.text(r, 9), balance(bal)) << s.name;
            }
            // Counting the wanted rows against the listed ones shows none is dropped or added.
            int expected = 0;
            for (const Stored& s : kRows)
                expected += wanted(s, false);
            EXPECT_EQ(listed, expected);
            const int total = g.map().rows() - 2;
            EXPECT_EQ(g.text(total, 3), "Total");
            // Totals use the balance form, not the row's plain form.
            EXPECT_EQ(g.text(total, 7), balance(received));
            EXPECT_EQ(g.text(total, 8), balance(issued));
            EXPECT_EQ(g.text(total, 9), balance(bal));
        }
    // The figures the issue named: 99,999.999 and 0.005 keep their third decimal.
    Filters f;
    // Only the four earlier rows fall on this day; with account key 0 both accounts are listed in
    // entry order.
    f.from = f.to = D.addDays(-5);
    RegisterGrid g;
    g.reset(build(View::Interval, f, gCompKey, 0));
    ASSERT_TRUE(g.fetchAll(db()));
    ASSERT_TRUE(g.fetchPage(db(), 100));
    // Row 2 is b1, row 3 b2 and row 4 b3 (09:00, 09:01, 09:02).
    EXPECT_EQ(g.text(2, 8), "99999.999");
    EXPECT_EQ(g.text(4, 7), "0.005");
    EXPECT_EQ(g.text(3, 8), "1234.56");
}

TEST_P(RegisterAmounts, AVoucherWindowBetweenTwoRefreshesChangesNothingAndTheExportCarriesTheGrid)
{
    // Pinned so the opening view lists the seven rows dated D.
    frmRep::today = [] { return D; };
    Openers::registerAll();
    DialogSeam::clear();
    frmRep::open();
    frmRep* w = Forms::existing<frmRep>();
    ASSERT_TRUE(w);
    auto grid = [w] {
        QStringList cells;
        const int rows = w->Rows();
        for (int r = 1; r < rows; ++r)
            for (int c = 0; c < kColumns; ++c)
                cells << w->TextMatrix(r, c);
        return cells;
    };
    const QStringList first = grid();
    // The seven r-rows plus four others: the header, brought forward, the total and the last row.
    ASSERT_EQ(w->Rows(), 4 + 7);
    ASSERT_TRUE(first.contains(QStringLiteral("1234.567")));
    ASSERT_TRUE(first.contains(QStringLiteral("500.25")));

    // A payment voucher of a three-decimal cheque sets the program's divisor.
    ASSERT_TRUE(Openers::open(QStringLiteral("frmPV"), keys.value(QStringLiteral("r1"))));
    // Lets the voucher window open before gVchDec is set the way that window sets it.
    QCoreApplication::processEvents();
    gVchDec = QStringLiteral("1000");
    // A refresh with the divisor at "1000", then a change of Combo4 with it at "100": neither may
    // change a cell.
    w->cmd2_Click();
    waitForSums(*w->model);
    EXPECT_EQ(grid(), first);
    gVchDec = QStringLiteral("100");
    w->Combo4->setCurrentIndex(w->Combo4->findText(QStringLiteral("All")));
    w->Combo4_Click();
    EXPECT_EQ(grid(), first);

    // Exactly one workbook must be opened by the export.
    ExportCatcher saved;
    w->Command9_Click();
    ASSERT_EQ(saved.opened.size(), 1);
    const auto book = XlsxProbe::read(saved.opened.first());
    ASSERT_TRUE(book);
    const int rows = w->Rows();
    // Rows 1 to Rows() - 2 are checked; cells the workbook holds as dates are turned into
    // dd-MM-yyyy text to match the grid.
    for (int r = 1; r < rows - 1; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const auto day = book->date(r, c);
            const QString got = day ? day->toString(QStringLiteral("dd-MM-yyyy")) : book->text(r, c);
            EXPECT_EQ(got, w->TextMatrix(r, c)) << r << "," << c;
        }
    frmRep::today = [] { return QDate::currentDate(); };
}



// To Excel writes money at the account's decimals everywhere: beside rows of
// two decimals the brought-forward balance, the running balances and the
// totals have two, and three on a three-decimal account; the screen keeps
// its balance form.
TEST_P(RegisterAmounts, TheWorkbookWritesBalancesAndTotalsAtTheAccountsDecimals)
{
    frmRep::today = [] { return D; };
    // Restores the clock even when an assertion ends the test early.
    const auto today = qScopeGuard([] { frmRep::today = [] { return QDate::currentDate(); }; });
    Openers::registerAll();
    DialogSeam::clear();
    frmRep::open();
    frmRep* w = Forms::existing<frmRep>();
    ASSERT_TRUE(w);
    struct Case {
        const char* bank;
        const char* row;  // a cheque row's amount, as the row shows it
        const char* bf;   // brought forward: balance
        const char* received;
        const char* issued;
        const char* balance;
    };
    // TW-2: brought forward 10.10 - 1234.56 = -1224.46; received 10.10 + 0.01 = 10.11; issued
    // 1234.56 + 500.25 + 0.1 + 0.2 = 1735.11; balance -1725.00. TH-1: 0.005 - 99999.999 =
    // -99999.994; received 5000.130; issued 101234.571; balance -96234.441.
    const Case cases[] = {
        {"TW-2", "500.25", "-1,224.46", "10.11", "1,735.11", "-1,725.00"},
        {"TH-1", "1234.567", "-99,999.994", "5,000.130", "101,234.571", "-96,234.441"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bank);
        // Setting the combo does not refresh by itself; its click handler does.
        w->Combo2->setCurrentIndex(w->Combo2->findText(QString::fromLatin1(c.bank)));
        w->Combo2_Click();
        ExportCatcher saved;
        w->Command9_Click();
        ASSERT_EQ(saved.opened.size(), 1);
        const auto book = XlsxProbe::read(saved.opened.first());
        ASSERT_TRUE(book);
        const int total = w->Rows() - 2;
        QStringList amounts;
        for (int r = 2; r < total; ++r)
            amounts << book->text(r, 8);
        EXPECT_TRUE(amounts.contains(QString::fromLatin1(c.row))) << amounts.join(' ').toStdString();
        EXPECT_EQ(book->text(1, 3), "Brought Forward");
        EXPECT_EQ(book->text(1, 9), c.bf);
        EXPECT_EQ(book->text(total, 3), "Total");
        EXPECT_EQ(book->text(total, 7), c.received);
        EXPECT_EQ(book->text(total, 8), c.issued);
        EXPECT_EQ(book->text(total, 9), c.balance);
        // The last cheque row sits just above the total, and its running balance must equal the
        // total balance.
        EXPECT_EQ(book->text(total - 1, 9), c.balance);  // the last row's running balance
        // The screen keeps three decimals for balances and totals.
        EXPECT_EQ(w->TextMatrix(total, 9),
                  balanceText(*Currency::fromText(QString::fromLatin1(c.balance).remove(QLatin1Char(',')))));
    }
}

// Entry times written by another tool, to the microsecond: 20,000 apart and
// 20,000 sharing one time. Each row is listed once, the fill ends, and the
// sums equal the stored amounts, reading forward, from the end or by position.
class RegisterPrecision : public RegisterDb {
protected:
    // Two INSERT … SELECT passes of kEach rows each: the first spaces the entry times one
    // microsecond apart from 10:00, the second gives every row 11:00:00.123456.
    void SetUp() override
    {
        RegisterDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        acc = addAccount(QStringLiteral("TH-1"), 1, QStringLiteral("1000"));
        // The server generates the rows with generate_series and adds intervals, while SQLite uses
        // a recursive CTE and builds the time text with printf.
        const bool pg = db().driverName() == QLatin1String("QPSQL");
        const QString columns = QStringLiteral(
            "INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref, cno,"
            " userAutokey, amtRec, status, sec) ");
        // amt: (g % 1000) * 1.001, with a received cheque every seventh row.
        const QString values = QStringLiteral(
            "SELECT %2, 1, 'P', %1, %3, CASE WHEN g % 7 = 0 THEN 0 ELSE (g % 1000) * 1.001 END, 'TH-1', '', g, 1,"
            " CASE WHEN g % 7 = 0 THEN (g % 1000) * 1.001 ELSE 0 END, 'Printed', '0'");
        for (bool shared : {false, true}) {
            QString sql;
            if (pg) {
                const QString time = shared ? QStringLiteral("CAST('2026-03-10 11:00:00.123456' AS timestamp)")
                                            : QStringLiteral("CAST('2026-03-10 10:00:00' AS timestamp) + g * "
                                                             "interval '1 microsecond'");
                // %1 is the entry time, %2 the account and %3 the cheque date; the server's row
                // count placeholder comes last, after those two.
                sql = columns + values.arg(time, QStringLiteral("CAST(? AS integer)"), QStringLiteral("CAST(? AS date)")) +
                      QStringLiteral(" FROM generate_series(1, CAST(? AS integer)) g");
            } else {
                const QString time = shared ? QStringLiteral("'2026-03-10 11:00:00.123456'")
                                            : QStringLiteral("'2026-03-10 10:00:00.' || printf('%06d', g)");
                sql = QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < ?) ") +
                      columns + values.arg(time, QStringLiteral("?"), QStringLiteral("?")) + QStringLiteral(" FROM s");
            }
            // On SQLite the CTE's count placeholder comes before the account and date, so kEach
            // goes first; on the server it goes last.
            QVariantList params{acc, D};
            if (pg)
                params << kEach;
            else
                params.prepend(kEach);
            QString error;
            ASSERT_TRUE(Db::exec(db(), sql, params, &error)) << error.toStdString();
        }
        // Each g is inserted once per pass, so its rounded amount counts twice; every seventh g is
        // received, e.g. g = 7 adds 2 × 7.007 to received.
        for (int g = 1; g <= kEach; ++g) {
            const qint64 a = Runtime::roundedAmount((g % 1000) * 1.001, 3)->raw();
            (g % 7 == 0 ? received : issued) += 2 * a;
        }
    }
    static ListQuery interval()
    {
        Filters f;
        f.from = f.to = D;
        return build(View::Interval, f, 1, 0);
    }
    static constexpr int kEach = 20000;
    int acc = 0;
    qint64 issued = 0, received = 0;
};

TEST_P(RegisterPrecision, EveryRowOnceTheFillEndsAndTheSumsAreTheStoredOnes)
{
    // Forward, a page at a time, as a view scrolls before the count is known.
    RegisterGrid g;
    g.reset(interval());
    QString error;
    int pages = 0;
    // 40,000 rows at 997 a page take 41 fetches; the cap of 200 ends a fill that never completes
    // instead of looping.
    while (!g.complete() && pages < 200) {
        ASSERT_TRUE(g.fetchPage(db(), 997, &error)) << error.toStdString();
        ++pages;
    }
    ASSERT_TRUE(g.complete());
    EXPECT_EQ(g.count(), 2 * kEach);
    ASSERT_TRUE(g.loadBroughtForward(db(), &error)) << error.toStdString();
    QSet<int> seen;
    for (int r = 2; r < g.map().rows() - 2; ++r)
        seen.insert(g.key(r));
    // As many distinct keys as rows: no page join repeats or skips a row, even among 20,000
    // sharing one time.
    EXPECT_EQ(seen.size(), 2 * kEach);
    const int total = g.map().rows() - 2;
    EXPECT_EQ(g.text(total, 8), balanceText(Currency::fromRaw(issued)));
    EXPECT_EQ(g.text(total, 7), balanceText(Currency::fromRaw(received)));
    // The grid drops blocks, holding no more than kMaxBlocks of kBlockRows rows.
    EXPECT_LE(g.rowsHeld(), RegisterGrid::kMaxBlocks * RegisterGrid::kBlockRows);

    // The count first: the last rows straight from the end, a middle block by
    // its position, then the rest from their neighbours; the same rows and
    // balances as the walk from the start.
    RegisterGrid h;
    // No page is fetched first: loading brought forward alone gives the count.
    h.reset(interval());
    ASSERT_TRUE(h.loadBroughtForward(db(), &error)) << error.toStdString();
    ASSERT_EQ(h.count(), 2 * kEach);
    const int last = h.map().rows() - 3;
    EXPECT_EQ(h.text(last, 9), g.text(total, 9));
    EXPECT_EQ(h.key(last), g.key(last));
    // Only the partial last block is held after that.
    EXPECT_EQ(h.rowsHeld(), (2 * kEach) % RegisterGrid::kBlockRows);
    // Past the first pass's rows (plus header and brought forward), inside the rows that share one
    // time.
    const int middle = 2 + kEach + 100;
    EXPECT_EQ(h.text(middle, 9), g.text(middle, 9));
    EXPECT_EQ(h.key(middle), g.key(middle));
    QSet<int> again;
    // Walking back from the end fills each block from its neighbour; balances are checked every
    // thousandth row.
    for (int r = last; r >= 2; --r) {
        again.insert(h.key(r));
        if (r % 1000 == 0)
            EXPECT_EQ(h.text(r, 9), g.text(r, 9)) << r;
    }
    EXPECT_EQ(again, seen);
    EXPECT_LE(h.rowsHeld(), RegisterGrid::kMaxBlocks * RegisterGrid::kBlockRows);
}

QUILLET_ENGINES(RegisterPrecision);

TEST_P(RegisterAmounts, PayeeListsComeSortedOnceTheRowsArePainted)
{
    // Mixed case, plus "all", which must stay a name of its own beside the "All" entry.
    for (const char* name : {"beta", "Alpha", "all", "Zed"})
        Db::insert(db(), QStringLiteral("tblPartyName"),
                   {{QStringLiteral("compAutokey"), 1}, {QStringLiteral("partyname"), QString::fromLatin1(name)},
                    {QStringLiteral("active"), QStringLiteral("1")}});
    frmRep::today = [] { return D; };
    frmRep::open();
    frmRep* w = Forms::existing<frmRep>();
    ASSERT_TRUE(w);
    QDeadlineTimer deadline(15000);
    // The lists fill after the window shows; wait until Combo1 holds more than its one item.
    while (w->Combo1->count() == 1 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    auto items = [](QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    // "All" first, then the names ignoring case, so "all" sits right after it.
    const QStringList sorted{"All", "all", "Alpha", "beta", "Zed"};
    for (QComboBox* c : {w->Combo1, w->Combo3, w->PcmbParty}) {
        EXPECT_EQ(items(c), sorted);
        EXPECT_EQ(c->currentText(), "All");
    }
    EXPECT_EQ(items(w->cmbSComp), (QStringList{"All", "all", "Alpha", "beta", "Zed"}));
    EXPECT_EQ(w->cmbSComp->currentText(), "All");
    // Filling them refreshed nothing: the opening view is still "Interval".
    EXPECT_EQ(w->shownView(), View::Interval);
    frmRep::today = [] { return QDate::currentDate(); };
}

TEST_P(RegisterAmounts, TheSumsIndexesAreMadeInExistingDatabasesToo)
{
    const bool pg = db().driverName() == QLatin1String("QPSQL");
    auto has = [&](const QString& name) {
        return Db::scalar(db(),
                          pg ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = ?")
                             : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?"),
                          {name})
                   .toInt() == 1;
    };
    for (const QString ix : {QStringLiteral("ix_chequedet_odate_sums"), QStringLiteral("ix_chequedet_cdate_sums")}) {
        EXPECT_TRUE(has(ix)) << ix.toStdString();
        // Dropping the index and reconnecting with true must make it again.
        ASSERT_TRUE(Db::exec(db(), QStringLiteral("DROP INDEX ") + ix));
        ASSERT_FALSE(has(ix));
        ASSERT_TRUE(MainMod::connectDb(true));
        EXPECT_TRUE(has(ix)) << ix.toStdString();
    }
}

TEST_P(RegisterAmounts, ARefreshWhileSumsArePendingShowsOnlyItsOwnSums)
{
    RegisterModel m;
    Filters wide;
    wide.from = D.addDays(-10);
    wide.to = D;
    // The second refresh starts while the first one's sums may still be running.
    ASSERT_TRUE(m.refresh(build(View::Interval, wide, gCompKey, 0)));
    Filters one;
    one.number = 204;  // the two-decimal received 0.01
    ASSERT_TRUE(m.refresh(build(View::Find, one, gCompKey, 0)));
    waitForSums(m);
    // Time for the first refresh's sums to come in, had they not been stopped.
    QDeadlineTimer settle(300);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(m.gridRows(), 5);
    // The row keeps two decimals, while brought forward and the totals show three.
    EXPECT_EQ(m.text(2, 7), "0.01");
    EXPECT_EQ(m.text(3, 7), "0.010");
    EXPECT_EQ(m.text(3, 8), "0.000");
    EXPECT_EQ(m.text(3, 9), "0.010");
    EXPECT_EQ(m.text(1, 9), "0.000");
}
// An older embedded database may hold a text in the amount column: one that
// is no number as a whole shows nothing in its row and counts nothing in
// the sums, never its leading digits.
TEST_P(RegisterAmounts, ATextAmountCountsNothingAsItsRowShows)
{
    if (GetParam() == TestSupport::Engine::PostgreSQL)
        GTEST_SKIP() << "the server's amount column holds numbers only";
    // SQLite keeps this text as it is in the amount column.
    ASSERT_TRUE(Db::exec(db(), "UPDATE tblChequeDet SET amt = '12.5abc' WHERE CAutokey = ?", {keys.value("r6")}));
    RegisterModel m;
    Filters one;
    one.number = 206;
    ASSERT_TRUE(m.refresh(build(View::Find, one, gCompKey, 0)));
    waitForSums(m);
    ASSERT_EQ(m.gridRows(), 5);
    // The row shows zero and the sums count nothing, rather than 12.5.
    EXPECT_EQ(m.text(2, 8), "0.00");
    EXPECT_EQ(m.text(3, 8), "0.000");
    EXPECT_EQ(m.text(3, 9), "0.000");
}

QUILLET_ENGINES(RegisterAmounts);
