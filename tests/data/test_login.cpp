// The login's lookups on both engines: companies by name, users by name and
// password, and older plain passwords replaced by their hash.

#include "TestSupport.h"
#include "data/Db.h"
#include "data/Login.h"
#include "data/Password.h"

using TestSupport::EngineTest;

namespace {

class LoginData : public EngineTest {
protected:
    int company(const QString& name, const char* active)
    {
        return Db::insert(Db::main(), "tblCompMain", {{"displayname", name}, {"active", QString::fromLatin1(active)}});
    }
    int user(int comp, const QString& name, const QString& stored, const char* type = "User")
    {
        return Db::insert(Db::main(), "tblLogin",
                          {{"compAutokey", comp}, {"username1", name}, {"password1", stored},
                           {"usertype", QString::fromLatin1(type)}, {"active", "No"}});
    }
    QString stored(int key)
    {
        return Db::scalar(Db::main(), "select password1 from tblLogin where UserAutokey = ?", {key}).toString();
    }
};

}  // namespace

TEST_P(LoginData, CompaniesByName)
{
    const int acme = company("Acme & Sons", "1");
    const int old = company("O'Brien Ltd", "0");
    const QStringList listed = Login::activeCompanies(Db::main());
    EXPECT_TRUE(listed.contains("Acme & Sons"));
    EXPECT_FALSE(listed.contains("O'Brien Ltd"));
    EXPECT_EQ(Login::companyKey(Db::main(), "acme & sons"), acme);
    EXPECT_EQ(Login::companyKey(Db::main(), "O'Brien Ltd"), old) << "inactive ones match when typed";
    EXPECT_EQ(Login::companyKey(Db::main(), "Acme"), 0);
    EXPECT_EQ(Login::companyKey(Db::main(), "' or '1'='1"), 0);
}

TEST_P(LoginData, UsersByNameAndPassword)
{
    const int a = company("A", "1"), b = company("B", "1");
    const int clerk = user(a, "CLERK", Password::hash("Pw"), "User");
    user(b, "CLERK", Password::hash("other"), "Admin");

    const auto ok = Login::check(Db::main(), a, "clerk", "Pw");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->key, clerk);
    EXPECT_EQ(ok->name, "CLERK");
    EXPECT_EQ(ok->type, "User");
    EXPECT_TRUE(ok.has_value()) << "the active flag plays no part";

    const struct {
        int comp;
        const char *name, *password;
    } refused[] = {
        {a, "CLERK", "pw"},          // passwords keep their letter case
        {a, "CLERK", "other"},       // another company's password
        {0, "CLERK", "Pw"},          // no company chosen yet
        {a, "' or '1'='1", "' or '1'='1"},
        {a, "CLERK' --", ""},
    };
    for (const auto& r : refused)
        EXPECT_FALSE(Login::check(Db::main(), r.comp, r.name, r.password).has_value())
            << r.name << " / " << r.password;
}

TEST_P(LoginData, APlainPasswordFromOlderDataIsHashedOnFirstLogin)
{
    const int a = company("A", "1");
    const int old = user(a, "OLD", "letmein");
    EXPECT_FALSE(Login::check(Db::main(), a, "OLD", "wrong").has_value());
    EXPECT_EQ(stored(old), "letmein") << "a failed attempt changes nothing";
    ASSERT_TRUE(Login::check(Db::main(), a, "OLD", "letmein").has_value());
    EXPECT_TRUE(Password::isHash(stored(old)));
    EXPECT_TRUE(Login::check(Db::main(), a, "OLD", "letmein").has_value());
}

TEST_P(LoginData, EveryRefusedLoginCostsOneHashCheck)
{
    // The reply time must not tell which names exist: a name that matches no
    // user, or only an older plain password, is still checked against an
    // Argon2id string, as often as a known name is.
    const int a = company("A", "1");
    user(a, "CLERK", Password::hash("Pw"));
    user(a, "OLD", "letmein");
    int hashChecks = 0;
    Password::setVerifyObserver([&](const QString& stored) { hashChecks += Password::isHash(stored) ? 1 : 0; });
    const struct {
        int comp;
        const char *name, *password;
    } refused[] = {
        {a, "CLERK", "wrong"},   // known name
        {a, "NOBODY", "wrong"},  // unknown name
        {a, "", ""},
        {0, "CLERK", "Pw"},      // no company chosen
        {a, "OLD", "wrong"},     // older plain password
    };
    for (const auto& r : refused) {
        hashChecks = 0;
        EXPECT_FALSE(Login::check(Db::main(), r.comp, r.name, r.password).has_value()) << r.name;
        EXPECT_EQ(hashChecks, 1) << r.name;
    }
    Password::setVerifyObserver(nullptr);
    EXPECT_FALSE(Password::verify("anything", Password::dummyHash()));
}

QUILLET_ENGINES(LoginData);
