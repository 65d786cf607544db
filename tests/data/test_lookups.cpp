/*
 * Tests the account, cheque-number, bank-detail and cheque-image lookups, running each fixture
 * test once per engine through QUILLET_ENGINES. The fixture makes company key 1 current through
 * gCompKey and adds a second company, so every lookup is also checked against rows that belong to
 * another company. Lookups that take a `why` argument leave it empty when a row is found or simply
 * missing, and fill it only when the database fails. Calling MainMod::closeAll shows that a
 * failure still returns the same not-found values. The image test uses the separate image database
 * opened under a temporary home.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDate>

#include "TestSupport.h"
#include "data/ChequeImage.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Login.h"
#include "data/Lookups.h"
#include "data/MainMod.h"

namespace {

int addCompany(const QString& name)
{
    return Db::insert(Db::main(), "tblCompMain", {{"displayname", name}, {"active", "1"}});
}

// AccBank is the name that getAccKey and the bank lookups search by; the bank and the number
// default so most tests give only that name.
int addAccount(int comp, const QString& accBank, const QString& bank = "BANK", const QString& accNo = "001")
{
    return Db::insert(Db::main(), "tblAccount",
                      {{"compAutokey", comp}, {"Bank", bank}, {"AccNo", accNo}, {"AccBank", accBank},
                       {"active", "1"}});
}

void addCheque(int acc, int comp, const QVariant& cno, double amt, double amtRec)
{
    // Every cheque gets the same date, so "newest" in the cheque-number test can only follow
    // insertion order; a zero amt with a nonzero amtRec marks a received cheque.
    ASSERT_GT(Db::insert(Db::main(), "tblChequeDet",
                         {{"AccAutokey", acc}, {"compAutokey", comp}, {"party", "P"}, {"cdate", QDate(2024, 1, 2)},
                          {"amt", amt}, {"amtRec", amtRec}, {"cno", cno}, {"status", "Printed"}}),
              0);
}

class Lookups : public TestSupport::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Stops when the engine is unavailable or the base setup failed, so no inserts run without
        // a database.
        if (IsSkipped() || HasFatalFailure())
            return;
        mine = 1;
        other = addCompany("Other Company");
        // gCompKey is the global current company that the GVariables and MainMod lookups filter
        // by.
        gCompKey = mine;
    }
    int mine = 0, other = 0;
};

TEST_P(Lookups, AccountNameAndKeyStayInsideTheCompany)
{
    const int theirs = addAccount(other, "HSBC-001");
    const int ours = addAccount(mine, "HSBC-001");
    const int quoted = addAccount(mine, "O'Brien & Co-7");
    EXPECT_EQ(GVariables::getAccKey("HSBC-001"), ours);
    // Matching ignores letter case, while a quote in the name is matched literally rather than
    // breaking the query.
    EXPECT_EQ(GVariables::getAccKey("hsbc-001"), ours);
    EXPECT_EQ(GVariables::getAccKey("O'Brien & Co-7"), quoted);
    EXPECT_EQ(GVariables::getAccKey("x' OR '1'='1"), 0);
    EXPECT_EQ(GVariables::getAccKey(""), 0);
    EXPECT_EQ(GVariables::getAccBank(ours), "HSBC-001");
    // An account of another company reads as not found, even by its exact key.
    EXPECT_EQ(GVariables::getAccBank(theirs), "");
    EXPECT_EQ(GVariables::getAccBank(999999), "");

    // Switching the current company flips which of the two same-named accounts is found.
    gCompKey = other;
    EXPECT_EQ(GVariables::getAccKey("HSBC-001"), theirs);
    EXPECT_EQ(GVariables::getAccKey("O'Brien & Co-7"), 0);
}

TEST_P(Lookups, LastChequeNumberIsTheNewestIssuedOne)
{
    const int acc = addAccount(mine, "ACC-1");
    QString why;
    EXPECT_EQ(MainMod::getLastCno(acc, &why), 0);  // no cheque at all
    // An empty reason tells "no cheque yet" apart from a failed query.
    EXPECT_TRUE(why.isEmpty());
    addCheque(acc, mine, 99, 0, 50);         // received only
    EXPECT_EQ(MainMod::getLastCno(acc), 0);
    addCheque(acc, mine, 45, 10, 0);
    addCheque(acc, mine, 99, 0, 20);  // a newer received cheque does not count
    // Trace: issued 45, then received 99 → 45; then issued 12 → 12, the newest and not the
    // largest; then issued with no number → 0.
    EXPECT_EQ(MainMod::getLastCno(acc), 45);
    addCheque(acc, mine, 12, 10, 0);  // newest, not largest
    EXPECT_EQ(MainMod::getLastCno(acc), 12);
    addCheque(acc, mine, QVariant(), 10, 0);  // newest issued has no number
    EXPECT_EQ(MainMod::getLastCno(acc), 0);

    const int theirs = addAccount(other, "ACC-1");
    addCheque(theirs, other, 70, 10, 0);
    // Company 1 is still current, so the other company's cheque is not seen.
    EXPECT_EQ(MainMod::getLastCno(theirs), 0);
}

TEST_P(Lookups, BankDetailsOfAnAccount)
{
    const int acc = addAccount(mine, "NBD-55", "National Bank", "55-1");
    const int bare = addAccount(mine, "BARE-1", "", "");
    addAccount(other, "THEIRS-1", "Their Bank", "9");
    // Only NBD-55 gets bank settings; BARE-1 has none and gives an empty answer.
    Db::insert(Db::main(), "tblBankSettings", {{"AccAutokey", acc}, {"ar", "1000"}});

    EXPECT_EQ(MainMod::getBankDec("NBD-55"), "1000");
    EXPECT_EQ(MainMod::getBankDec("BARE-1"), "");
    EXPECT_EQ(MainMod::getBankAcc("NBD-55"), "National Bank (55-1)");
    // The answer takes the form "Bank (AccNo)", so a blank bank and a blank number still yield "
    // ()" rather than "Not Found".
    EXPECT_EQ(MainMod::getBankAcc("BARE-1"), " ()");
    EXPECT_EQ(MainMod::getBankAcc("THEIRS-1"), "Not Found");
    EXPECT_EQ(MainMod::getBankAcc(""), "Not Found");
    EXPECT_EQ(MainMod::getBankName(acc), "National Bank");
    // A blank bank name falls back to the account key as text.
    EXPECT_EQ(MainMod::getBankName(bare), QString::number(bare));
    EXPECT_EQ(MainMod::getBankName(123456), "");
}

TEST_P(Lookups, ClosedConnectionGivesTheNotFoundAnswers)
{
    const int acc = addAccount(mine, "ACC-2");
    // With every connection closed, each lookup below meets a failing database.
    MainMod::closeAll();
    EXPECT_EQ(GVariables::getAccKey("ACC-2"), 0);
    EXPECT_EQ(GVariables::getAccBank(acc), "");
    EXPECT_EQ(MainMod::getLastCno(acc), 0);
    // The failure is told apart from "no cheque", so no number 1 is offered.
    QString why;
    EXPECT_EQ(MainMod::getLastCno(acc, &why), 0);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(MainMod::getBankAcc("ACC-2"), "Not Found");
    EXPECT_TRUE(Module1::getChqImage(acc).isNull());
    // Each lookup a caller must not read as "none" tells the database's reason.
    why.clear();
    EXPECT_EQ(GVariables::getAccBank(acc, &why), "");
    EXPECT_FALSE(why.isEmpty());
    why.clear();
    EXPECT_EQ(MainMod::getBankDec("ACC-2", &why), "");
    EXPECT_FALSE(why.isEmpty());
    why.clear();
    EXPECT_EQ(Login::companyKey(Db::main(), "Default Company", &why), 0);
    EXPECT_FALSE(why.isEmpty());
}

TEST_P(Lookups, AFoundOrMissingRowIsNoFailure)
{
    const int acc = addAccount(mine, "ACC-3");
    // Presetting "stale" proves the lookup clears the reason on success or on a missing row,
    // rather than leaving it untouched.
    QString why = "stale";
    EXPECT_EQ(GVariables::getAccBank(acc, &why), "ACC-3");
    EXPECT_EQ(why, "");
    why = "stale";
    EXPECT_EQ(GVariables::getAccBank(acc + 100, &why), "");
    EXPECT_EQ(why, "");
    why = "stale";
    EXPECT_EQ(MainMod::getBankDec("NOBODY", &why), "");
    EXPECT_EQ(why, "");
    why = "stale";
    EXPECT_EQ(Login::companyKey(Db::main(), "Nobody Ltd", &why), 0);
    EXPECT_EQ(why, "");
}

QUILLET_ENGINES(Lookups);

// Not run per engine; it opens only the image database under a temporary home.
TEST(ChequeImage, StoredPictureIsReadIntoMemory)
{
    TestSupport::TempHome home;
    MainMod::openImgDb();
    QImage leaf(40, 20, QImage::Format_RGB32);
    leaf.fill(Qt::blue);
    QByteArray png;
    {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        leaf.save(&buf, "PNG");
    }
    Db::insert(Db::images(), "tblimg", {{"bankautokey", 70001}, {"img", png}});
    // Bytes that are not a picture must come back as a null image rather than fail some other way.
    Db::insert(Db::images(), "tblimg", {{"bankautokey", 5}, {"img", QByteArray("not a picture")}});

    const QImage got = Module1::getChqImage(70001);
    ASSERT_FALSE(got.isNull());
    EXPECT_EQ(got.size(), QSize(40, 20));
    EXPECT_EQ(got.pixelColor(3, 3), QColor(Qt::blue));
    // A key with no stored row also gives a null image.
    EXPECT_TRUE(Module1::getChqImage(70002).isNull());
    EXPECT_TRUE(Module1::getChqImage(5).isNull());
}

}  // namespace
