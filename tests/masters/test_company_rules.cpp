// Company rules on both engines: creating a company with its first user and
// layout copies, the list, loading and changing one, and what is refused.

#include "CompanyFixture.h"
#include "data/Login.h"
#include "data/VoucherLayouts.h"
#include "masters/Companies.h"
#include "runtime/modReg.h"

class CompanyRules : public CompanyDb {};

namespace {
// The values go in the order create stores them in columns 2 to 7, followed by the active flag.
// The name holds & and an apostrophe and the address a line break, so quoting and multi-line text
// are both exercised.
Companies::Fields acme(bool active = true)
{
    return {QStringLiteral("Acme & O'Brien"), QStringLiteral("1 Main St\nTown"), QStringLiteral("555-1"),
            QStringLiteral("a@b.c"), QStringLiteral("Ann"), QStringLiteral("555-2"), active};
}
}  // namespace

TEST_P(CompanyRules, CreateStoresCompanyAndFirstUserAndLoginOffersIt)
{
    // This setting becomes the first user's password; verify with "s3cret" must succeed against
    // the stored hash.
    modReg::saveSetting(QStringLiteral("Quillet"), QStringLiteral("Security"), QStringLiteral("firstPassword"),
                        QStringLiteral("s3cret"));
    int key = 0;
    QString error;
    // Passing &error lets a failed create print its reason with the assertion.
    ASSERT_EQ(Companies::create(db(), acme(), &key, &error), Companies::SaveResult::Saved) << error.toStdString();
    // Key 1 is the fixture's default company, so a new company gets a larger key.
    ASSERT_GT(key, 1);

    Db::Snapshot c = Db::Snapshot::open(db(), QStringLiteral("SELECT * FROM tblCompMain WHERE compAutokey = ?"), {key});
    ASSERT_EQ(c.count(), 1);
    EXPECT_EQ(c.value(1).toInt(), 12222);
    // pos runs from 2 to 7 and indexes the list at pos - 2, so pos 2 checks the name and pos 7 the
    // second phone.
    for (int pos = 2; pos <= 7; ++pos)
        EXPECT_EQ(c.text(pos), (QStringList{"Acme & O'Brien", "1 Main St\nTown", "555-1", "a@b.c", "Ann", "555-2"})
                                   .at(pos - 2));
    EXPECT_EQ(c.text(QStringLiteral("active")), "1");

    Db::Snapshot u = Db::Snapshot::open(db(), QStringLiteral("SELECT * FROM tblLogin WHERE compAutokey = ?"), {key});
    ASSERT_EQ(u.count(), 1);
    EXPECT_EQ(u.text(2), "Admin");
    EXPECT_TRUE(Password::isHash(u.text(3)));
    EXPECT_TRUE(Password::verify("s3cret", u.text(3)));
    EXPECT_EQ(u.text(4), "Admin");
    EXPECT_EQ(u.text(5), "Yes");
    EXPECT_EQ(u.value(6).toDate(), QDate::currentDate());

    EXPECT_TRUE(Login::activeCompanies(db()).contains("Acme & O'Brien"));
    // The company lookup by name ignores case, and so does the user name passed to check.
    EXPECT_EQ(Login::companyKey(db(), "acme & o'brien"), key);
    const auto user = Login::check(db(), key, "admin", "s3cret");
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->type, "Admin");
}

TEST_P(CompanyRules, InactiveCompanyIsNotOfferedAtLogin)
{
    int key = 0;
    ASSERT_EQ(Companies::create(db(), acme(false), &key), Companies::SaveResult::Saved);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tblCompMain WHERE compAutokey = ? AND active = '0'"), {key}), 1);
    EXPECT_FALSE(Login::activeCompanies(db()).contains("Acme & O'Brien"));
}

TEST_P(CompanyRules, FailingFirstUserStoresNeither)
{
    // With tblLogin renamed, the first-user insert fails. A single company row afterwards shows
    // the new company was not kept either.
    ASSERT_TRUE(Db::exec(db(), QStringLiteral("ALTER TABLE tblLogin RENAME TO tblLoginAway")));
    QString error;
    EXPECT_EQ(Companies::create(db(), acme(), nullptr, &error), Companies::SaveResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")), 1) << "only the default company";
}

TEST_P(CompanyRules, NamesAreRefusedWhenEmptyOrTakenInAnyCase)
{
    const int other = addCompany(QStringLiteral("Beta Ltd"));
    auto f = acme();
    // Every case is refused: an empty name, and a name already taken in another case, including
    // the default company's. The last is a 256-character name, one more than 255.
    const struct {
        QString name;
        int key;  // 0: create
        Companies::SaveResult want;
    } cases[] = {
        {"", 0, Companies::SaveResult::EmptyName},
        {"DEFAULT company", 0, Companies::SaveResult::NameTaken},
        {"beta ltd", 1, Companies::SaveResult::NameTaken},
        {"", other, Companies::SaveResult::EmptyName},
        {QString(256, 'x'), 0, Companies::SaveResult::TooLong},
    };
    // Keys and names are taken before the cases, so an unchanged list afterwards shows no refused
    // call wrote anything.
    const QStringList before = [] {
        QStringList out;
        for (const auto& r : Companies::listRows(db()))
            out << QString::number(r.key) + r.name;
        return out;
    }();
    for (const auto& c : cases) {
        f.name = c.name;
        const auto got = c.key ? Companies::update(db(), c.key, f) : Companies::create(db(), f);
        EXPECT_EQ(got, c.want) << c.name.toStdString() << " key " << c.key;
    }
    QStringList after;
    for (const auto& r : Companies::listRows(db()))
        after << QString::number(r.key) + r.name;
    EXPECT_EQ(after, before);
    // Only the default company's user remains, so a refused create made no first user.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tblLogin")), 1);

    f.name = QStringLiteral("beta LTD");
    EXPECT_EQ(Companies::update(db(), other, f), Companies::SaveResult::Saved) << "its own name in another case";
}

TEST_P(CompanyRules, ListLoadAndUpdateWithKeyAbove16Bits)
{
    // 40000 is above 32767, the largest signed 16-bit value.
    ASSERT_EQ(Db::insert(db(), QStringLiteral("tblCompMain"),
                         {{QStringLiteral("compAutokey"), 40000},
                          {QStringLiteral("displayname"), QStringLiteral("Big")},
                          {QStringLiteral("active"), QStringLiteral("0")}}),
              40000);
    const auto rows = Companies::listRows(db());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).key, 1);
    EXPECT_TRUE(rows.at(0).active);
    EXPECT_EQ(rows.at(1).key, 40000);
    EXPECT_FALSE(rows.at(1).active);
    EXPECT_EQ(rows.at(1).address, "") << "a column without a value reads empty";

    Companies::Fields f;
    ASSERT_TRUE(Companies::load(db(), 40000, &f));
    EXPECT_EQ(f.name, "Big");
    f.phone = QStringLiteral("123");
    f.active = true;
    ASSERT_EQ(Companies::update(db(), 40000, f), Companies::SaveResult::Saved);
    ASSERT_TRUE(Companies::load(db(), 40000, &f));
    EXPECT_EQ(f.phone, "123");
    EXPECT_TRUE(f.active);
    // No company has key 40001, so update reports NotFound.
    EXPECT_EQ(Companies::update(db(), 40001, f), Companies::SaveResult::NotFound);
}

TEST_P(CompanyRules, LayoutCopies)
{
    using VoucherLayouts::Kind;
    EXPECT_EQ(VoucherLayouts::fileName(Kind::Payment, 12), "rptPV12.rpx");
    EXPECT_EQ(VoucherLayouts::fileName(Kind::Receipt, 40000), "rptRV40000.rpx");

    // pv is built with an explicit length of 11, so it keeps its NUL and the bytes after it. Each
    // copy must match byte for byte.
    const QByteArray pv("PV\0layout\r\n", 11), rv("RV layout");
    writeRpt("rptPV1.rpx", pv);
    writeRpt("rptRV1.rpx", rv);
    QString error;
    ASSERT_TRUE(Companies::copyLayouts(7, &error)) << error.toStdString();
    EXPECT_EQ(readRpt("rptPV7.rpx"), pv);
    EXPECT_EQ(readRpt("rptRV7.rpx"), rv);
    // The copies go into the data folder; the program's folder is never written.
    EXPECT_TRUE(QFileInfo::exists(QDir(home->data()).filePath("Rpt/rptPV7.rpx")));
    EXPECT_TRUE(QFileInfo::exists(QDir(home->data()).filePath("Rpt/rptRV7.rpx")));
    EXPECT_EQ(QDir(rptDir()).entryList(QDir::Files), QStringList({"rptPV1.rpx", "rptRV1.rpx"}));

    // An existing copy stays as it is; only the missing one is made.
    writeRpt("rptPV8.rpx", "own");
    // Returns true even though PV8 already existed.
    ASSERT_TRUE(Companies::copyLayouts(8));
    EXPECT_EQ(readRpt("rptPV8.rpx"), "own");
    EXPECT_EQ(readRpt("rptRV8.rpx"), rv);

    // A missing template stops the copying with the failure's description.
    QFile::remove(rptFile("rptPV1.rpx"));
    // Neither copy for company 9 exists afterwards, although the receipt template is still there.
    EXPECT_FALSE(Companies::copyLayouts(9, &error));
    EXPECT_TRUE(error.contains("rptPV1.rpx")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(rptFile("rptPV9.rpx")));
    EXPECT_FALSE(QFileInfo::exists(rptFile("rptRV9.rpx")));
}

QUILLET_ENGINES(CompanyRules);
