#include "PayeeFixture.h"
#include "masters/Payees.h"

class PayeeRules : public PayeeDb {
protected:
    void SetUp() override
    {
        PayeeDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        alpha = payee(1, "alpha Trading", "1");
    }
    int alpha = 0;
};

TEST_P(PayeeRules, ListShowsOwnAndSharedByNameWithoutCase)
{
    QStringList names, active;
    QList<int> keys;
    for (const auto& r : Payees::listRows(db(), 1)) {
        names << r.name;
        keys << r.key;
        active << (r.active ? "1" : "0");
    }
    EXPECT_EQ(names, (QStringList{"alpha Trading", "Asleep Ltd", "O'Brien & Sons", "Shared Co", "zeta Works"}));
    EXPECT_EQ(keys, (QList<int>{alpha, asleep, quote, shared, zeta}));
    EXPECT_EQ(active, (QStringList{"1", "0", "1", "1", "1"}));
    // The face offers the active ones only.
    EXPECT_EQ(Payees::list(db(), 1), (QStringList{"alpha Trading", "O'Brien & Sons", "Shared Co", "zeta Works"}));
    EXPECT_EQ(Payees::list(db(), other), (QStringList{"Shared Co", "Theirs Inc"}));
}

TEST_P(PayeeRules, FindLooksOnlyAmongTheListedPayees)
{
    EXPECT_EQ(Payees::find(db(), 1, "o'brien & SONS"), quote);
    EXPECT_EQ(Payees::find(db(), 1, "SHARED CO"), shared);
    EXPECT_EQ(Payees::find(db(), 1, "asleep ltd"), asleep);
    EXPECT_FALSE(Payees::find(db(), 1, "Theirs Inc").has_value()) << "another company's payee";
    EXPECT_FALSE(Payees::find(db(), 1, "alpha").has_value());
    EXPECT_EQ(Payees::find(db(), other, "Theirs Inc"), theirs);
}

TEST_P(PayeeRules, DuplicateTestOnNewPayees)
{
    struct Case {
        const char* name;
        bool allCompanies;
        Payees::SaveResult expected;
    };
    const Case cases[] = {
        {"ZETA WORKS", false, Payees::SaveResult::Duplicate},  // owned, other letter case
        {"zeta works", true, Payees::SaveResult::Duplicate},   // the box does not change the test
        {"asleep ltd", false, Payees::SaveResult::Duplicate},  // inactive counts
        {"Shared Co", true, Payees::SaveResult::Saved},        // a second shared one
        {"Shared Co", false, Payees::SaveResult::Saved},       // shared only
        {"SHARED CO", true, Payees::SaveResult::Duplicate},    // now the company owns it
        {"Theirs Inc", false, Payees::SaveResult::Saved},      // another company only
        {"Brand New", true, Payees::SaveResult::Saved},
    };
    for (const Case& c : cases) {
        const int before = rows();
        int key = 0;
        const auto r = Payees::insert(db(), 1, {c.name, true, c.allCompanies}, &key);
        EXPECT_EQ(r, c.expected) << c.name << " all=" << c.allCompanies;
        EXPECT_EQ(rows(), before + (r == Payees::SaveResult::Saved ? 1 : 0)) << c.name;
        if (r == Payees::SaveResult::Saved)
            EXPECT_EQ(count("SELECT compAutokey FROM tblPartyName WHERE partyAutokey = ?", {key}),
                      c.allCompanies ? 0 : 1);
    }
    // A rename to an existing name has no test.
    EXPECT_EQ(Payees::update(db(), 1, alpha, {"zeta Works", false, false}), Payees::SaveResult::Saved);
    const auto renamed = Payees::load(db(), 1, alpha);
    ASSERT_TRUE(renamed.has_value());
    EXPECT_EQ(renamed->name, "zeta Works");
    EXPECT_FALSE(renamed->active);
    EXPECT_FALSE(renamed->allCompanies);
}

TEST_P(PayeeRules, LoadUpdateAndDeleteLeaveOtherCompaniesAlone)
{
    EXPECT_FALSE(Payees::load(db(), 1, theirs).has_value());
    EXPECT_EQ(Payees::update(db(), 1, theirs, {"Mine Now", true, false}), Payees::SaveResult::NotFound);
    EXPECT_EQ(Payees::remove(db(), 1, theirs), Payees::SaveResult::NotFound);
    EXPECT_EQ(count("SELECT compAutokey FROM tblPartyName WHERE partyname = ?", {"Theirs Inc"}), other);

    // Unticking "all companies" on a shared payee makes it the company's.
    const auto s = Payees::load(db(), 1, shared);
    ASSERT_TRUE(s.has_value());
    EXPECT_TRUE(s->allCompanies);
    EXPECT_EQ(Payees::update(db(), 1, shared, {"Shared Co", true, false}), Payees::SaveResult::Saved);
    EXPECT_EQ(count("SELECT compAutokey FROM tblPartyName WHERE partyAutokey = ?", {shared}), 1);

    // A name with an apostrophe is stored, found and deleted like any other.
    EXPECT_EQ(Payees::update(db(), 1, quote, {"O'Brien's", true, false}), Payees::SaveResult::Saved);
    EXPECT_EQ(Payees::find(db(), 1, "O'Brien's"), quote);
    EXPECT_EQ(Payees::remove(db(), 1, quote), Payees::SaveResult::Saved);
    EXPECT_FALSE(Payees::load(db(), 1, quote).has_value());

    // Too long for the column: refused before anything is written.
    const QString longName(Payees::maxNameLength() + 1, QLatin1Char('x'));
    EXPECT_EQ(Payees::insert(db(), 1, {longName, true, false}), Payees::SaveResult::TooLong);
    EXPECT_EQ(Payees::update(db(), 1, zeta, {longName, true, false}), Payees::SaveResult::TooLong);
    EXPECT_EQ(Payees::load(db(), 1, zeta)->name, "zeta Works");
    // Characters count, not UTF-16 units.
    QString wide;
    for (int i = 0; i < Payees::maxNameLength(); ++i)
        wide += QString::fromUcs4(U"\U0001F600", 1);
    EXPECT_TRUE(Payees::fits(wide));
}

TEST_P(PayeeRules, ImportStoresAllOrNothing)
{
    const int before = rows();
    int failedAt = 0, added = -1, skipped = -1;
    EXPECT_EQ(Payees::importNames(db(), 1, {" One ", "", "  ", "ZETA works ", "one", "Shared co", "Theirs Inc"}, true,
                                  &failedAt, nullptr, &added, &skipped),
              Payees::SaveResult::Saved);
    EXPECT_EQ(failedAt, -1);
    // Empty entries give nothing; a name the company sees already, or one
    // earlier in the list, is left out and counted.
    EXPECT_EQ(added, 2);
    EXPECT_EQ(skipped, 3);
    EXPECT_EQ(rows(), before + 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPartyName WHERE partyname = ? AND compAutokey = 0 AND active = '1'",
                    {"One"}),
              1)
        << "stored trimmed";
    // The same list again adds nothing.
    EXPECT_EQ(Payees::importNames(db(), 1, {"One", "Theirs Inc"}, false, &failedAt, nullptr, &added, &skipped),
              Payees::SaveResult::Saved);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(skipped, 2);
    const int afterFirst = rows();
    EXPECT_EQ(afterFirst, before + 2);

    const QString longName(Payees::maxNameLength() + 1, QLatin1Char('y'));
    EXPECT_EQ(Payees::importNames(db(), 1, {"Two", longName, "Three"}, false, &failedAt),
              Payees::SaveResult::TooLong);
    EXPECT_EQ(failedAt, 1);
    EXPECT_EQ(rows(), afterFirst);

    // A row the database refuses takes the earlier ones back with it.
    if (GetParam() == TestSupport::Engine::SQLite)
        ASSERT_TRUE(Db::exec(db(), "CREATE TRIGGER refuse BEFORE INSERT ON tblPartyName WHEN NEW.partyname = 'Bad' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    else
        ASSERT_TRUE(Db::exec(db(), "ALTER TABLE tblPartyName ADD CONSTRAINT refuse CHECK (partyname <> 'Bad')"));
    QString error;
    EXPECT_EQ(Payees::importNames(db(), 1, {"Two", "Bad", "Three"}, false, &failedAt, &error),
              Payees::SaveResult::Failed);
    EXPECT_EQ(failedAt, 1);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(rows(), afterFirst);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPartyName WHERE partyname = ?", {"Two"}), 0);
}

// A name is stored trimmed and compared trimmed: a stored name that ends in
// a blank (older data) is found by the name without it, and is not offered
// for saving again.
TEST_P(PayeeRules, NamesAreTrimmedWhenSavedAndCompared)
{
    ASSERT_TRUE(Db::exec(db(), "UPDATE tblPartyName SET partyname = ? WHERE partyAutokey = ?", {"zeta Works  ", zeta}));
    EXPECT_EQ(Payees::known(db(), 1, "ZETA WORKS"), true);
    EXPECT_EQ(Payees::known(db(), 1, " zeta works "), true);
    EXPECT_EQ(Payees::find(db(), 1, "zeta works"), zeta);
    EXPECT_EQ(Payees::ownsName(db(), 1, "Zeta Works "), true);
    EXPECT_EQ(Payees::insert(db(), 1, {"zeta works", true, false}), Payees::SaveResult::Duplicate);

    int key = 0;
    ASSERT_EQ(Payees::insert(db(), 1, {"  Fresh Name \t", true, false}, &key), Payees::SaveResult::Saved);
    ASSERT_TRUE(Payees::add(db(), 1, " Added One "));
    ASSERT_EQ(Payees::update(db(), 1, alpha, {" alpha Trading ", true, false}), Payees::SaveResult::Saved);
    EXPECT_EQ(Payees::load(db(), 1, key)->name, "Fresh Name");
    EXPECT_EQ(Payees::load(db(), 1, alpha)->name, "alpha Trading");
    EXPECT_EQ(Payees::find(db(), 1, "Added One"), Payees::find(db(), 1, "added one "));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPartyName WHERE partyname = ?", {"Added One"}), 1);
}

QUILLET_ENGINES(PayeeRules);
