#include <QSignalSpy>
#include <QTableView>

#include "RegisterFixture.h"
#include "register/RegisterGrid.h"
#include "register/RegisterModel.h"
#include "register/RegisterViews.h"

using namespace Register;

namespace {
const QDate D(2026, 3, 10);
}

class RegisterFill : public RegisterDb {
protected:
    void SetUp() override
    {
        RegisterDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const int acc = addAccount(QStringLiteral("ABC-1"));
        const QString A = QStringLiteral("ABC-1");
        const QDateTime before(D.addDays(-3), QTime(9, 0));
        addCheque({acc, A, QStringLiteral("P"), before, D, 1000.005, 0.0, 1});
        addCheque({acc, A, QStringLiteral("P"), before, D, 0.0, 0.125, 2});
        const QDateTime ten(D, QTime(10, 0));
        // Two rows equal in every sort key: key order.
        r1 = addCheque({acc, A, QStringLiteral("Payee"), ten, D, 0.125, 0.0, 3});
        r2 = addCheque({acc, A, QStringLiteral("Payee"), ten, D, 0.0, 2.5, 4});
        r3 = addCheque({acc, A, QStringLiteral("Payee"), QDateTime(D, QTime(11, 0)), D.addDays(1), 1234.5675, 0.0, 5});
        // Nulls show empty and count 0.
        r4 = addCheque({acc, A, QString(), QDateTime(D, QTime(12, 0)), QVariant(), QVariant(), QVariant(), QVariant()});
    }
    static ListQuery interval()
    {
        Filters f;
        f.from = D;
        f.to = D;
        return build(View::Interval, f, 1, 0);
    }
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
            gVchDec = vchDec;
            RegisterGrid g;
            g.reset(interval());
            QString error;
            ASSERT_TRUE(g.fetchAll(db(), &error)) << error.toStdString();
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
    EXPECT_EQ(row(g, 2), (QStringList{QString::number(r1), "1", "10-03-2026", "Payee", "10-03-2026", "ABC-1", "000003",
                                      "0.00", "0.13", "-1,000.010", "", "Admin", "Printed"}));
    EXPECT_EQ(g.key(3), r2);
    EXPECT_EQ(row(g, 5), (QStringList{QString::number(r4), "4", "10-03-2026", "", "", "ABC-1", "", "", "",
                                      "-2,232.080", "", "Admin", "Printed"}));
    EXPECT_EQ(g.text(6, 3), "Total");
    EXPECT_EQ(row(g, 7), QStringList(kColumns, QString()));
    for (int r = 0; r < 8; ++r)
        for (int col = 0; col < kColumns; ++col)
            EXPECT_EQ(g.background(r, col), (r == 1 || r == 6) ? bandColour() : QColor()) << r << "," << col;
}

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
    bf[9] = QStringLiteral("0.000");
    EXPECT_EQ(row(g, 1), bf);
    EXPECT_EQ(g.text(2, 3), "Total");
    EXPECT_EQ((QStringList{g.text(2, 7), g.text(2, 8), g.text(2, 9)}), (QStringList{"0.000", "0.000", "0.000"}));
    EXPECT_EQ(g.background(2, 12), bandColour());
    EXPECT_EQ(g.background(3, 0), QColor());
}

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
    int totals = 0;
    for (int r = 0; r < m.rowCount(); ++r)
        totals += m.data(m.index(r, 3)).toString() == QLatin1String("Total");
    EXPECT_EQ(totals, 1);
    EXPECT_EQ(m.data(m.index(5, 9)).toString(), "-2,232.080");
    EXPECT_EQ(m.data(m.index(5, 0), Qt::BackgroundRole).value<QColor>(), bandColour());

    m.setAllMarks(Mark::White);
    EXPECT_EQ(m.data(m.index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_FALSE(m.data(m.index(1, 2), Qt::BackgroundRole).isValid());
}

TEST_P(RegisterFill, AFailedStatementLeavesTheHeaderOnlyAndSaysWhy)
{
    RegisterModel m;
    QSignalSpy spy(&m, &RegisterModel::failed);
    ASSERT_TRUE(m.refresh(interval()));
    ListQuery broken = interval();
    broken.where += QStringLiteral(" AND c.nosuchcolumn = 1");
    EXPECT_FALSE(m.refresh(broken));
    EXPECT_EQ(m.gridRows(), 1);
    EXPECT_EQ(m.rowCount(), 0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toString().contains(QLatin1String("nosuchcolumn"), Qt::CaseInsensitive));

    // The sums fail after the rows have shown: no total over part of them.
    ListQuery badSums = interval();
    badSums.broughtForward.sql += QStringLiteral(" AND c.nosuchcolumn = 1");
    ASSERT_TRUE(m.refresh(badSums));
    EXPECT_GT(m.rowCount(), 0);
    waitForSums(m);
    EXPECT_EQ(m.gridRows(), 1);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(m.canFetchMore(QModelIndex()));

    // A later page fails while a view scrolls: the header row only.
    QTableView view;
    view.setModel(&m);
    m.pageSize = 1;
    ASSERT_TRUE(m.refresh(interval()));
    ASSERT_TRUE(m.canFetchMore(QModelIndex()));
    ASSERT_TRUE(Db::exec(db(), QStringLiteral("DROP TABLE tblChequeDet")));
    view.scrollToBottom();
    m.fetchMore(QModelIndex());
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_FALSE(m.canFetchMore(QModelIndex()));
    EXPECT_EQ(spy.count(), 3);
}

QUILLET_ENGINES(RegisterFill);
