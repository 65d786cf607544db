// User rules on both engines: names unique within a company in any letter
// case, hashed passwords, the delete guards and the password change.

#include "CompanyFixture.h"
#include "data/Login.h"
#include "masters/Users.h"

using Users::Result;

// Adds a second company after the base setup so each test can show that names, admins and lookups
// are scoped to one company.
class UserRules : public CompanyDb {
protected:
    void SetUp() override
    {
        CompanyDb::SetUp();
        // When the base setup skipped the engine or failed, the database is not usable and no
        // company is added.
        if (IsSkipped() || HasFatalFailure())
            return;
        other = addCompany(QStringLiteral("Other"));
    }
    // Key of the second company; stays 0 when SetUp returned early.
    int other = 0;
};

TEST_P(UserRules, AddStoresUpperCaseNameAndHash)
{
    int key = 0;
    // Company 1 already holds the seeded user "Admin"; the new user's key is written into `key`.
    ASSERT_EQ(Users::add(db(), 1, QStringLiteral("o'brien straße"), QStringLiteral("pw"), QStringLiteral("User"), &key),
              Result::Saved);
    // A user is loaded by company and key together, as every later load in these tests does.
    const auto u = Users::load(db(), 1, key);
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(u->name, QStringLiteral("O'BRIEN STRAßE")) << "letter by letter: ß stays";
    EXPECT_EQ(u->type, "User");
    // `stored` reads the raw password column: it must be a hash, not "pw", and must verify against
    // "pw"; the login with the lower-case name succeeding shows names are matched in any case.
    EXPECT_TRUE(Password::isHash(stored(key)));
    EXPECT_TRUE(Password::verify("pw", stored(key)));
    EXPECT_TRUE(Login::check(db(), 1, "o'brien straße", "pw").has_value());

    // Each case is added with an empty password. A name differing only in case from a stored one
    // is refused whatever the type, so is "admin" against the seeded "Admin"; an empty name or
    // type is MissingDetails, 256 letters is TooLong, and the same name in the other company is
    // saved.
    const struct {
        int comp;
        QString name, type;
        Result want;
    } cases[] = {
        {1, "O'Brien STRAßE", "Admin", Result::NameTaken},
        {1, "admin", "User", Result::NameTaken},
        {1, "", "User", Result::MissingDetails},
        {1, "NEW", "", Result::MissingDetails},
        {1, QString(256, 'n'), "User", Result::TooLong},
        {other, "o'brien straße", "User", Result::Saved},
        {1, "Clerk", "User", Result::Saved},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Users::add(db(), c.comp, c.name, QString(), c.type), c.want) << c.name.toStdString();
    QStringList names;
    for (const auto& e : Users::list(db(), 1))
        names << e.name;
    // Only company 1's users come back, by key: the seeded Admin (key 1), then the two saved here;
    // refused adds and the other company's user are absent.
    EXPECT_EQ(names, (QStringList{"Admin", "O'BRIEN STRAßE", "CLERK"})) << "key order";
}

TEST_P(UserRules, UpdateKeepsOrReplacesPasswordAndGuardsNames)
{
    const int clerk = addUser(1, QStringLiteral("CLERK"), QStringLiteral("User"), Password::hash("old"));
    const QString before = stored(clerk);
    // "clerk" is the user's own name in another case, so it is not counted as taken; the empty
    // password box leaves the hash untouched.
    ASSERT_EQ(Users::update(db(), 1, clerk, QStringLiteral("clerk"), QString(), QStringLiteral("User")), Result::Saved);
    EXPECT_EQ(stored(clerk), before) << "an empty box keeps the stored password";
    ASSERT_EQ(Users::update(db(), 1, clerk, QStringLiteral("clerk2"), QStringLiteral("new"), QStringLiteral("Admin")),
              Result::Saved);
    EXPECT_TRUE(Password::verify("new", stored(clerk)));
    EXPECT_FALSE(Password::verify("old", stored(clerk)));
    EXPECT_EQ(Users::load(db(), 1, clerk)->name, "CLERK2");
    EXPECT_EQ(Users::load(db(), 1, clerk)->type, "Admin");

    // "ADMIN" clashes with user 1, "Admin", in any letter case.
    EXPECT_EQ(Users::update(db(), 1, clerk, QStringLiteral("ADMIN"), QString(), QStringLiteral("User")),
              Result::NameTaken);
    // The key belongs to company 1, so looked up under the other company it is not found and
    // nothing is written.
    EXPECT_EQ(Users::update(db(), other, clerk, QStringLiteral("X"), QString(), QStringLiteral("User")),
              Result::NotFound) << "only users of the company";
}

TEST_P(UserRules, LastAdminStaysAdmin)
{
    const int clerk = addUser(1, QStringLiteral("CLERK"), QStringLiteral("User"));
    // User 1 is company 1's only Admin, so it cannot be made a User; CLERK is still only a User.
    EXPECT_EQ(Users::update(db(), 1, 1, QStringLiteral("Admin"), QString(), QStringLiteral("User")), Result::LastAdmin);
    EXPECT_EQ(Users::load(db(), 1, 1)->type, "Admin");
    // Another company's "Admin" does not count.
    addUser(other, QStringLiteral("BOSS"), QStringLiteral("Admin"));
    EXPECT_EQ(Users::update(db(), 1, 1, QStringLiteral("Admin"), QString(), QStringLiteral("User")), Result::LastAdmin);
    // Once CLERK is an Admin of company 1, user 1 is no longer the last and may be demoted.
    ASSERT_EQ(Users::update(db(), 1, clerk, QStringLiteral("CLERK"), QString(), QStringLiteral("Admin")), Result::Saved);
    EXPECT_EQ(Users::update(db(), 1, 1, QStringLiteral("Admin"), QString(), QStringLiteral("User")), Result::Saved);
}

TEST_P(UserRules, DeleteGuards)
{
    const int clerk = addUser(1, QStringLiteral("CLERK"), QStringLiteral("User"));
    // Same name, other company, an Admin with a cheque: it must not affect company 1's CLERK.
    const int boss = addUser(other, QStringLiteral("CLERK"), QStringLiteral("Admin"));
    addCheque(other, boss);
    // A namesake in another company who entered cheques does not count.
    EXPECT_FALSE(Users::hasCheques(db(), clerk));
    EXPECT_EQ(Users::deleteBlock(db(), 1, clerk, 1), Users::DeleteBlock::None);
    // The third argument is the user to delete, the fourth the one deleting. Deleting yourself
    // reports Self even though user 1 is also the last Admin, so Self is decided first.
    EXPECT_EQ(Users::deleteBlock(db(), 1, 1, 1), Users::DeleteBlock::Self);
    EXPECT_EQ(Users::deleteBlock(db(), 1, 1, clerk), Users::DeleteBlock::LastAdmin);
    addCheque(1, clerk);
    EXPECT_TRUE(Users::hasCheques(db(), clerk));

    // Wrong company: the call still returns true, but CLERK of company 1 survives.
    EXPECT_TRUE(Users::remove(db(), other, clerk)) << "runs, but only within the company";
    EXPECT_TRUE(Users::load(db(), 1, clerk).has_value());
    EXPECT_TRUE(Users::remove(db(), 1, clerk));
    EXPECT_FALSE(Users::load(db(), 1, clerk).has_value());
    EXPECT_TRUE(Users::load(db(), other, boss).has_value());
}

TEST_P(UserRules, ChangePassword)
{
    using Users::ChangeResult;
    // Stored as the plain text "legacy", the older form of a password, not a hash.
    const int plain = addUser(1, QStringLiteral("OLDTIMER"), QStringLiteral("User"), QStringLiteral("legacy"));
    const int hashed = addUser(1, QStringLiteral("CLERK"), QStringLiteral("User"), Password::hash("pw"));
    // Each case must be refused. Old passwords are compared exactly ("LEGACY" fails against
    // "legacy"), text shaped like SQL is just a wrong password, the confirmation must match in
    // case ("n" against "N"), and an unknown key 999 gives WrongOld rather than a result of its
    // own.
    const struct {
        int key;
        QString old, fresh, confirm;
        ChangeResult want;
    } refused[] = {
        {hashed, "wrong", "n", "n", ChangeResult::WrongOld},
        {hashed, "' or '1'='1", "n", "n", ChangeResult::WrongOld},
        {hashed, "", "n", "n", ChangeResult::WrongOld},
        {hashed, "pw", "n", "N", ChangeResult::Mismatch},
        {plain, "LEGACY", "n", "n", ChangeResult::WrongOld},
        {999, "", "n", "n", ChangeResult::WrongOld},
    };
    // Snapshot of all user rows, to prove the refusals wrote nothing.
    const QStringList before = userRows();
    for (const auto& c : refused)
        EXPECT_EQ(Users::changePassword(db(), c.key, c.old, c.fresh, c.confirm), c.want) << c.old.toStdString();
    EXPECT_EQ(userRows(), before);

    ASSERT_EQ(Users::changePassword(db(), hashed, "pw", "n3w", "n3w"), ChangeResult::Changed);
    EXPECT_TRUE(Password::isHash(stored(hashed)));
    EXPECT_TRUE(Password::verify("n3w", stored(hashed)));
    EXPECT_FALSE(Password::verify("pw", stored(hashed)));

    // The plain old value is accepted, the new value is stored hashed, and an empty new password
    // is allowed.
    ASSERT_EQ(Users::changePassword(db(), plain, "legacy", "", ""), ChangeResult::Changed) << "older plain value";
    EXPECT_TRUE(Password::isHash(stored(plain)));
    EXPECT_TRUE(Password::verify("", stored(plain)));
    EXPECT_EQ(Users::changePassword(db(), plain, "", "x", "x"), ChangeResult::Changed) << "the empty one is the old now";
}

// Runs every test above on each engine the fixture provides.
QUILLET_ENGINES(UserRules);
