/*
 * Checks which cheques each register view lists, in what order, and what its brought-forward row
 * sums. The seeded rows probe letter case, apostrophes, a renamed account, security cheques,
 * another company and a deleted user. Each case reads the grid in pages of 1, 2 and 1000 and then
 * runs the list statement on its own, so paging must not change the result. Separate tests cover
 * the bank divisor lookup, the parsing of a typed cheque number, and the view indexes being
 * recreated on connect.
 */
#include <QMap>

#include "RegisterFixture.h"
#include "data/Lookups.h"
#include "data/MainMod.h"
#include "register/RegisterGrid.h"
#include "register/RegisterViews.h"

using namespace Register;

namespace {
const QDate D(2026, 3, 10);
// Builds a timestamp on day d; the time matters where a row sits at the edge of a day.
QDateTime at(const QDate& d, int h, int m = 0, int s = 0) { return QDateTime(d, QTime(h, m, s)); }
}  // namespace

class RegisterViews : public RegisterDb {
protected:
    void SetUp() override
    {
        RegisterDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Gone's login is deleted after seeding, so k7 points at a user that no longer exists.
        const int clerk = addUser(QStringLiteral("Clerk"));
        const int gone = addUser(QStringLiteral("Gone"));
        abc = addAccount(QStringLiteral("ABC-1"));
        xyz = addAccount(QStringLiteral("XYZ-2"));
        // A second company with its own user owns k6, which no list for this company may show.
        const int other = Db::insert(db(), QStringLiteral("tblCompMain"), {{QStringLiteral("displayname"), QStringLiteral("Other")}});
        const int otherUser = addUser(QStringLiteral("Other"), other);
        const QString A = QStringLiteral("ABC-1"), X = QStringLiteral("XYZ-2");
        // Seeds a cheque and records its key under the label, so results can be reported by label.
        auto add = [&](const char* name, Cheque c) { k[QString::fromLatin1(name)] = addCheque(c); };
        add("k1", {abc, A, QStringLiteral("O'Brien"), at(D, 9), D, 100.0, 0.0, 5, 1, QStringLiteral("Printed")});
        // k2 sits one second before midnight, at the end of day D.
        add("k2", {xyz, X, QStringLiteral("Zed"), at(D, 23, 59, 59), D, 0.0, 50.5, 6, clerk, QStringLiteral("Received")});
        add("k3", {abc, A, QStringLiteral("Zed"), at(D.addDays(-1), 10), D.addDays(-2), 30.0, 0.0, 7, 1, QStringLiteral("Prepared")});
        // A security cheque: never in a brought-forward sum.
        add("k4", {abc, A, QStringLiteral("zed"), at(D.addDays(-1), 11), QDate(2000, 1, 1), 1000.0, 0.0, 8, 1,
                   QStringLiteral("Issued"), QStringLiteral("1")});
        // Stored under the account's earlier name.
        add("k5", {abc, QStringLiteral("ABC-OLD"), QStringLiteral("Zed"), at(D.addDays(-5), 8), D.addDays(-5), 7.0, 0.0, 9});
        add("k6", {0, A, QStringLiteral("Zed"), at(D, 9), D, 1.0, 0.0, 5, otherUser, QStringLiteral("Printed"),
                   QStringLiteral("0"), other});
        add("k7", {abc, A, QStringLiteral("Zed"), at(D, 9), D, 2.0, 0.0, 5, gone});
        // k8 is entered on the interval's last day at 22:00 but dated a week later.
        add("k8", {abc, A, QStringLiteral("O'Brien"), at(D.addDays(3), 22), D.addDays(10), 20.0, 0.0, 5, clerk});
        // k9 is entered the day after D but dated D.
        add("k9", {abc, A, QStringLiteral("Zed"), at(D.addDays(1), 8), D, 1.0, 0.0, 9, 1, QStringLiteral("Cleared")});
        // k10 has no cheque date and no issued amount.
        add("k10", {abc, A, QStringLiteral("Zed"), at(D.addDays(2), 8), QVariant(), QVariant(), 0.0, 5, 1});
        // None of the views lists k7 once its user's login is gone.
        Db::exec(db(), QStringLiteral("DELETE FROM tblLogin WHERE UserAutokey = ?"), {gone});
    }

    // QMap::key finds a label by its value; a key that was not seeded shows as its number, so a
    // stray row still appears in a failure message.
    QStringList names(const QList<int>& keys) const
    {
        QStringList out;
        for (int key : keys)
            out << k.key(key, QString::number(key));
        return out;
    }

    int abc = 0, xyz = 0;
    QMap<QString, int> k;
};

struct ViewCase {
    const char* label;
    View view;
    Filters f;
    QStringList keys;         // in grid order
    QString bfIssued, bfRec;  // grid texts of the brought-forward row
};

// The 37.00 brought forward is k3's 30.00 plus k5's 7.00. k5 counts even though it is stored under
// the old bank name, while k4 (a security cheque) and k6 (another company) stay out. The day view
// matches the cheque date, so k9 is listed; the interval matches the entry date and includes its
// last day, so k8 is listed.
TEST_P(RegisterViews, EveryViewListsTheRightRowsInOrderPagedOrNot)
{
    Filters dayAll;
    dayAll.day = D;
    auto day = [&](QString bank, QString party) {
        Filters f = dayAll;
        f.bank = bank;
        f.party = party;
        return f;
    };
    auto interval = [&](QString bank, QString party, QString status, QString user) {
        Filters f;
        f.from = D;
        f.to = D.addDays(3);
        f.bank = bank;
        f.party = party;
        f.status = status;
        f.user = user;
        return f;
    };
    auto prepared = [&](QDate d, QString bank, QString party, QString status) {
        Filters f;
        f.day = d;
        f.bank = bank;
        f.party = party;
        f.status = status;
        return f;
    };
    auto security = [&](QString bank, QString party) {
        Filters f;
        f.from = f.to = QDate(2000, 1, 1);
        f.bank = bank;
        f.party = party;
        return f;
    };
    Filters secDay = dayAll;
    secDay.day = QDate(2000, 1, 1);
    Filters find5;
    find5.number = 5;
    const QString all = QStringLiteral("All");
    // Bank, party, status and user compare without regard to case, but only the exact text All
    // means no filter, so the bank all matches nothing. In Find, k10's null cheque date sorts
    // first.
    const QList<ViewCase> cases = {
        {"day none", View::DayWise, dayAll, {"k1", "k2", "k9"}, "37.00", "0.00"},
        {"day bank: old name counted in the sums only", View::DayWise, day("abc-1", all), {"k1", "k9"}, "37.00", "0.00"},
        {"day party with apostrophe", View::DayWise, day(all, "o'brien"), {"k1"}, "", ""},
        {"day both", View::DayWise, day("XYZ-2", "Zed"), {"k2"}, "", ""},
        {"day 'all' is a name", View::DayWise, day("all", all), {}, "", ""},
        {"day of the security cheques", View::DayWise, secDay, {"k4"}, "", ""},
        {"interval inclusive at both ends", View::Interval, interval(all, all, all, all), {"k1", "k2", "k9", "k10", "k8"}, "37.00", "0.00"},
        {"interval status filters the list not the sums", View::Interval, interval(all, all, "printed", all), {"k1", "k10", "k8"}, "37.00", "0.00"},
        {"interval user", View::Interval, interval(all, all, all, "CLERK"), {"k2", "k8"}, "37.00", "0.00"},
        {"interval bank and party", View::Interval, interval("ABC-1", "Zed", all, all), {"k9", "k10"}, "37.00", "0.00"},
        {"prepared by day and account key", View::Prepared, prepared(D.addDays(-1), "ABC-1", all, all), {"k4", "k3"}, "", ""},
        {"prepared status", View::Prepared, prepared(D.addDays(-1), "ABC-1", all, "Prepared"), {"k3"}, "", ""},
        {"prepared other account", View::Prepared, prepared(D, "XYZ-2", all, all), {"k2"}, "", ""},
        {"prepared unknown account", View::Prepared, prepared(D, "ABC-OLD", all, all), {}, "", ""},
        {"find: this company, null date first", View::Find, find5, {"k10", "k1", "k8"}, "", ""},
        {"security", View::Security, security(all, all), {"k4"}, "", ""},
        {"security by bank text and party", View::Security, security("ABC-1", "ZED"), {"k4"}, "", ""},
        {"security other bank", View::Security, security("XYZ-2", all), {}, "", ""},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.label);
        const ListQuery q = build(c.view, c.f, gCompKey, GVariables::getAccKey(c.f.bank));
        // Page sizes of one, two and a thousand must give the same keys and sums.
        for (int page : {1, 2, 1000}) {
            SCOPED_TRACE(page);
            RegisterGrid g;
            g.reset(q);
            QString error;
            while (!g.complete())
                ASSERT_TRUE(g.fetchPage(db(), page, &error)) << error.toStdString();
            ASSERT_TRUE(g.loadBroughtForward(db(), &error)) << error.toStdString();
            QList<int> keys;
            // The cheques sit between the header and brought-forward rows above and the total and
            // empty rows below.
            for (int r = 2; r < g.map().rows() - 2; ++r)
                keys << g.key(r);
            EXPECT_EQ(names(keys), c.keys);
            // Column 8 holds the issued sum and column 7 the received sum.
            EXPECT_EQ(g.text(1, 8), c.bfIssued);
            EXPECT_EQ(g.text(1, 7), c.bfRec);
        }
        // The same rows as one statement.
        const Statement s = listStatement(q);
        // The list statement's first column is the cheque key.
        const Db::Snapshot rs = Db::Snapshot::open(db(), s.sql, s.params);
        ASSERT_TRUE(rs.ok()) << rs.error().toStdString();
        QList<int> keys;
        for (int i = 0; i < rs.count(); ++i)
            keys << rs.at(i, 0).toInt();
        EXPECT_EQ(names(keys), c.keys);
    }
}

// Any bank without a non-empty settings value falls back to 100: All, an empty value, a missing
// settings row and an unknown name alike.
TEST_P(RegisterViews, BankDivisorFollowsTheAccountsSettings)
{
    const int thousand = addAccount(QStringLiteral("TH-1"), 1, QStringLiteral("1000"));
    const int empty = addAccount(QStringLiteral("EM-1"), 1, QString());
    EXPECT_EQ(bankDivisor(db(), QStringLiteral("All"), 0), "100");
    EXPECT_EQ(bankDivisor(db(), QStringLiteral("TH-1"), thousand), "1000");
    EXPECT_EQ(bankDivisor(db(), QStringLiteral("EM-1"), empty), "100");
    EXPECT_EQ(bankDivisor(db(), QStringLiteral("ABC-1"), abc), "100");  // no settings row
    EXPECT_EQ(bankDivisor(db(), QStringLiteral("Nobody's"), 0), "100");
}

QUILLET_ENGINES(RegisterViews);

// Input is trimmed and rounded to a whole number, so 12.5 becomes 13. Numbers under six digits are
// zero-padded and longer ones show as typed. Text, empty input and values past the int range are
// refused, while 2147483647 itself is accepted.
TEST(RegisterFind, NumberIsCheckedAndShownInSixDigits)
{
    struct Case {
        const char* typed;
        bool ok;
        const char* box;
        int number;
    };
    const Case cases[] = {
        {"12", true, "000012", 12},           {" 7 ", true, "000007", 7},
        {"1234567", true, "1234567", 1234567}, {"12.5", true, "000013", 13},
        {"abc", false, "", 0},                {"", false, "", 0},
        {"99999999999", false, "", 0},        {"2147483647", true, "2147483647", 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto n = findNumber(QString::fromLatin1(c.typed));
        ASSERT_EQ(n.has_value(), c.ok);
        if (n) {
            EXPECT_EQ(n->boxText, QString::fromLatin1(c.box));
            EXPECT_EQ(n->number, c.number);
        }
    }
}

TEST_P(RegisterViews, IndexesForTheViewsAreMadeInExistingDatabasesToo)
{
    auto indexes = [] {
        // Index names come from each engine's catalogue and are lowered for comparison; PostgreSQL
        // keeps unquoted table names in lower case, hence tblchequedet.
        const bool pg = db().driverName() == QLatin1String("QPSQL");
        const Db::Snapshot rs = Db::Snapshot::open(
            db(), pg ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE tablename = 'tblchequedet'")
                     : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'tblChequeDet'"));
        QStringList names;
        for (int i = 0; i < rs.count(); ++i)
            names << rs.at(i, 0).toString().toLower();
        return names;
    };
    const QStringList wanted{"ix_chequedet_odate", "ix_chequedet_cdate", "ix_chequedet_cno"};
    for (const QString& ix : wanted)
        EXPECT_TRUE(indexes().contains(ix)) << ix.toStdString();
    // After one index is dropped, connecting again through MainMod::connectDb(true) must create it
    // once more.
    ASSERT_TRUE(Db::exec(db(), QStringLiteral("DROP INDEX ix_chequedet_odate")));
    ASSERT_FALSE(indexes().contains(QStringLiteral("ix_chequedet_odate")));
    ASSERT_TRUE(MainMod::connectDb(true));
    EXPECT_TRUE(indexes().contains(QStringLiteral("ix_chequedet_odate")));
}
