// The library's reads and its two writes, on both engines: a template given
// to an account, an older design stored as a template.

#include "TemplateFixture.h"
#include "templates/TemplateLibrary.h"

using namespace TemplateLibrary;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {
class Library : public TemplateFixture {};
QUILLET_ENGINES(Library);

// Keeps only the names, so a listing can be compared in order against a QStringList.
QStringList names(const QList<Entry>& l)
{
    QStringList n;
    for (const Entry& e : l)
        n << e.name;
    return n;
}
}  // namespace

TEST_P(Library, EachSeriesListsOnlyItsOwnTemplatesAndItsDescription)
{
    // Two series whose templates are added interleaved, plus one left empty, show that a listing
    // never includes another series' templates.
    const int a = addSeries("Series A", "Dot matrix"), b = addSeries("Series B", "Laser");
    addTemplate(a, "ABC BANK", 1);
    addTemplate(b, "XYZ BANK", 2);
    // The apostrophe in this name must survive being bound into the query.
    addTemplate(a, "O'NEIL BANK", 3);
    addSeries("Empty");
    QStringList series;
    ASSERT_TRUE(seriesNames(Db::main(), &series));
    // Series come back with Empty last, in the order they were added rather than sorted.
    EXPECT_EQ(series, QStringList({"Series A", "Series B", "Empty"}));
    QList<Entry> t;
    // Series names match without regard to letter case, here and in the description and key
    // lookups below.
    ASSERT_TRUE(templatesOf(Db::main(), "series a", &t));
    EXPECT_EQ(names(t), QStringList({"ABC BANK", "O'NEIL BANK"}));
    ASSERT_TRUE(templatesOf(Db::main(), "Series B", &t));
    EXPECT_EQ(names(t), QStringList({"XYZ BANK"}));
    ASSERT_TRUE(templatesOf(Db::main(), "Empty", &t));
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(seriesDescription(Db::main(), "SERIES B"), "Laser");
    // An unknown series gives an empty description and key 0 rather than a failure.
    EXPECT_EQ(seriesDescription(Db::main(), "none"), "");
    EXPECT_EQ(seriesKey(Db::main(), "series b"), b);
    EXPECT_EQ(seriesKey(Db::main(), "none"), 0);
}

TEST(LibraryPicture, PathLiesInTheDataFolderAndNoNameLeavesIt)
{
    // The picture lies under data/Files/ChequeImage inside the given folder, named after the
    // template plus .jpg, and an empty folder gives a relative path. A name that is empty, is ..,
    // or holds a slash or backslash gives an empty path, so no name can reach outside that folder.
    const struct {
        const char* dir;
        const char* name;
        const char* path;
    } cases[] = {
        {"/srv/cheques/", "ABC BANK", "/srv/cheques/data/Files/ChequeImage/ABC BANK.jpg"},
        {"", "ABC BANK", "data/Files/ChequeImage/ABC BANK.jpg"},
        {"/d/", "../../etc/passwd", ""},
        {"/d/", "A/B", ""},
        {"/d/", "A\\B", ""},
        {"/d/", "..", ""},
        {"/d/", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(picturePath(c.dir, c.name), QString(c.path)) << c.name;
}

TEST_P(Library, CopyGivesTheAccountTheTemplateAndOverwritingKeepsKeysAndLaterSettings)
{
    const int s = addSeries("S");
    const int t1 = addTemplate(s, "ABC BANK", 1), t2 = addTemplate(s, "XYZ BANK", 2);

    // An inactive account without a design receives both rows.
    ASSERT_EQ(copyToAccount(Db::main(), t1, acc2), CopyResult::Copied);
    // Every design and settings position now holds the value built from base 1.
    expectHolds(acc2, 1);
    auto set = settings(acc2);
    // Settings columns outside the copied range start empty in a newly created row.
    for (const char* c : {"symbol", "curname", "block", "ar1", "ar2"})
        EXPECT_TRUE(set.value(c).toString().isEmpty()) << c;
    EXPECT_EQ(design(acc2).text("bname"), "bname-1");  // the template's bank name

    // Keys of the rows the first copy created; each later copy must overwrite these rows rather
    // than add new ones.
    const QVariant dKey = design(acc2).value(0), sKey = settings(acc2).value(0);
    // Settings the account changed by hand, which later copies must keep.
    ASSERT_TRUE(Db::exec(Db::main(), "UPDATE tblBankSettings SET symbol = 'Rs', ar2 = 'x' WHERE AccAutokey = ?",
                         {acc2}));
    // Copying t1 again and then t2 checks both a repeat and a change of template, and column 1
    // keeps the account key throughout.
    for (int t : {t1, t2}) {
        ASSERT_EQ(copyToAccount(Db::main(), t, acc2), CopyResult::Copied);
        EXPECT_EQ(design(acc2).value(0), dKey);
        EXPECT_EQ(settings(acc2).value(0), sKey);
        EXPECT_EQ(design(acc2).value(1).toInt(), acc2);
        EXPECT_EQ(settings(acc2).value(1).toInt(), acc2);
        EXPECT_EQ(settings(acc2).text("symbol"), "Rs");
        EXPECT_EQ(settings(acc2).text("ar2"), "x");
    }
    expectHolds(acc2, 2);
    // A single design row in the whole table: no copy left a second row behind.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM tblBankDetails").value(0).toInt(), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM tblBankSettings WHERE AccAutokey = ?", {acc2}).value(0).toInt(), 1);
}

TEST_P(Library, ATemplateThatCannotBeReadIsRefusedAndOneWithoutSettingsLeavesThem)
{
    const int s = addSeries("S");
    const int bare = addTemplate(s, "BARE", 3, false);
    // A key with no template row is refused before anything is written.
    EXPECT_EQ(copyToAccount(Db::main(), bare + 100, acc1), CopyResult::NoTemplate);
    EXPECT_EQ(design(acc1).count(), 0);
    EXPECT_EQ(settings(acc1).count(), 0);

    // A design, but the account's settings are not touched.
    ASSERT_EQ(copyToAccount(Db::main(), bare, acc1), CopyResult::Copied);
    EXPECT_EQ(design(acc1).text("bname"), "bname-3");
    // The template has no settings row, so the account still has none.
    EXPECT_EQ(settings(acc1).count(), 0);
}

TEST_P(Library, StoringAnOlderDesignFollowsItsLayout)
{
    // details of n columns (name, oldValue(k) at k, "Yes" at 23, "Old Name" at
    // 40), Settings of m ("s<k>" at k); the name typed in mixed case.
    const struct {
        // n and m are the older tables' column counts. logo, bname and tail are what the template
        // must hold at positions the older table may not supply.
        int n, m;
        QVariantList logo;  // template 38..41
        QVariant bname;     // template 42
        QStringList tail;   // settings 8..12
    } cases[] = {
        {36, 7, {200, 200, 200, 200}, "Abc Bank", {"None", "Left", "E", "", ""}},
        {41, 12, {1036, 1037, 1038, 1039}, "Old Name", {"s7", "s8", "s9", "s10", "s11"}},
        {40, 12, {1036, 1037, 1038, 1039}, QVariant(), {"s7", "s8", "s9", "s10", "s11"}},
    };
    const int s = addSeries("S");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        // Clearing the library each round lets templ find only this round's template and lets each
        // save report Added.
        ASSERT_TRUE(Db::exec(Db::main(), "DELETE FROM tblPBankSettings"));
        ASSERT_TRUE(Db::exec(Db::main(), "DELETE FROM tblPBankDet"));
        // Each layout gets its own older database file.
        const QString path = oldDb(detailsTable(c.n, {"Old Bank"}) + settingsTable(c.m, {"Old Bank"}),
                                   QStringLiteral("old%1.db").arg(c.n));
        const auto old = OldDatabase::open(path);
        ASSERT_TRUE(old);
        QString why;
        // The older design name and the series are given in another letter case than stored, so
        // both lookups must ignore case.
        ASSERT_EQ(saveFromOld(Db::main(), old.get(), "old bank", "s", "Abc Bank", &why), SaveResult::Added)
            << why.toStdString();
        // The typed name Abc Bank is stored in upper case.
        const auto t = templ("ABC BANK");
        ASSERT_EQ(t.count(), 1);
        EXPECT_EQ(t.value(1).toInt(), s);
        // Template column k holds older column k-2, so older column 23, holding Yes, lands at 25.
        for (int k = 3; k <= 37; ++k)
            EXPECT_EQ(t.value(k).toString(), k == 25 ? QString("Yes") : QString::number(oldValue(k - 2))) << k;
        for (int k = 38; k <= 41; ++k)
            EXPECT_EQ(t.value(k).toInt(), c.logo.at(k - 38).toInt()) << k;
        EXPECT_EQ(t.value(42).isNull(), c.bname.isNull());
        EXPECT_EQ(t.value(42).toString(), c.bname.toString());
        const auto set = rows("SELECT * FROM tblPBankSettings WHERE PDAutokey = ?", {t.value(0)});
        ASSERT_EQ(set.count(), 1);
        // Settings column k holds older column k-1.
        for (int k = 2; k <= 7; ++k)
            EXPECT_EQ(set.value(k).toString(), QStringLiteral("s%1").arg(k - 1)) << k;
        for (int k = 8; k <= 12; ++k)
            EXPECT_EQ(set.value(k).toString(), c.tail.at(k - 8)) << k;
    }
}

TEST_P(Library, SavingAddsThenOverwritesAndMovesANameToTheChosenSeries)
{
    const auto old = OldDatabase::open(oldDb(detailsTable(41, {"Old Bank", "Other"}) + settingsTable(12, {"Old Bank"})));
    ASSERT_TRUE(old);
    const int a = addSeries("A"), b = addSeries("B");
    // The first template of an empty library.
    ASSERT_EQ(saveFromOld(Db::main(), old.get(), "Old Bank", "A", "new one", nullptr), SaveResult::Added);
    auto t = templ("NEW ONE");
    ASSERT_EQ(t.count(), 1);
    // The first template of an empty library gets key 1.
    EXPECT_EQ(t.value(0).toInt(), 1);
    const QVariant key = t.value(0);
    // Key of the settings row, which a later overwrite must keep.
    const QVariant setKey = rows("SELECT PBSAutokey FROM tblPBankSettings WHERE PDAutokey = ?", {key}).value(0);
    EXPECT_TRUE(setKey.isValid() && !setKey.isNull());

    // Again, under the other series and in other letter case: overwritten and moved, keys kept.
    ASSERT_EQ(saveFromOld(Db::main(), old.get(), "Other", "b", "New One", nullptr), SaveResult::Updated);
    t = templ("NEW ONE");
    ASSERT_EQ(t.count(), 1);
    EXPECT_EQ(t.value(0), key);
    EXPECT_EQ(t.value(1).toInt(), b);
    // Still a single template: the overwrite found the row by name despite the change of case.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM tblPBankDet").value(0).toInt(), 1);
    const auto set = rows("SELECT PBSAutokey, PDAutokey, font FROM tblPBankSettings");
    ASSERT_EQ(set.count(), 1);
    EXPECT_EQ(set.value(0), setKey);
    EXPECT_EQ(set.value(1), key);
    // "Other" has no settings row: what the older table lacks is not written.
    EXPECT_EQ(set.text(2), "s1");
    (void)a;

    // No such older design: nothing written.
    EXPECT_EQ(saveFromOld(Db::main(), old.get(), "Gone", "A", "NEW ONE", nullptr), SaveResult::NoOldDesign);
    // A null older database is treated like a missing design.
    EXPECT_EQ(saveFromOld(Db::main(), nullptr, "Old Bank", "A", "NEW ONE", nullptr), SaveResult::NoOldDesign);
    // The refused saves left the template in series B.
    EXPECT_EQ(templ("NEW ONE").value(1).toInt(), b);
}

TEST_P(Library, ANewTemplatesSettingsRowTakesTheKeyItsDesignRowWasGiven)
{
    const auto old = OldDatabase::open(oldDb(detailsTable(41, {"Old Bank"}) + settingsTable(12, {"Old Bank"})));
    ASSERT_TRUE(old);
    const int s = addSeries("S");
    addTemplate(s, "ONE", 1);
    addTemplate(s, "TWO", 2);
    const int three = addTemplate(s, "THREE", 3);
    // With the highest key gone, the engine gives the next key anyway.
    ASSERT_TRUE(Db::exec(Db::main(), "DELETE FROM tblPBankSettings WHERE PDAutokey = ?", {three}));
    ASSERT_TRUE(Db::exec(Db::main(), "DELETE FROM tblPBankDet WHERE PDAutokey = ?", {three}));
    ASSERT_EQ(saveFromOld(Db::main(), old.get(), "Old Bank", "S", "FOUR", nullptr), SaveResult::Added);
    const int key = templ("FOUR").value(0).toInt();
    EXPECT_GT(key, three);
    // The settings row must carry the key the design row actually received, and no row may point
    // at the deleted key.
    EXPECT_EQ(rows("SELECT PDAutokey FROM tblPBankSettings WHERE PDAutokey = ?", {key}).count(), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM tblPBankSettings WHERE PDAutokey = ?", {three}).value(0).toInt(), 0);
}

namespace {
// Makes the engine refuse every new row of the table.
void refuseInserts(const QString& table)
{
    // SQLite aborts the insert from the trigger body. Otherwise the PostgreSQL form is used: a
    // PL/pgSQL function that raises an exception, called by a row trigger.
    if (Db::main().driverName() == "QSQLITE") {
        ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 "
                                                        "BEGIN SELECT RAISE(ABORT, 'refused here'); END")
                                             .arg(table)));
        return;
    }
    ASSERT_TRUE(Db::exec(Db::main(), "CREATE OR REPLACE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                                     "RAISE EXCEPTION 'refused here'; END $$ LANGUAGE plpgsql"));
    ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 "
                                                    "FOR EACH ROW EXECUTE FUNCTION refuse()")
                                         .arg(table)));
}
}  // namespace

TEST_P(Library, ARefusedSettingsRowLeavesNoDesignBehind)
{
    const int s = addSeries("S");
    const int t = addTemplate(s, "ABC BANK", 1);
    // The copy's settings insert is refused, so the design row it wrote must not remain.
    refuseInserts("tblBankSettings");
    QString why;
    EXPECT_EQ(copyToAccount(Db::main(), t, acc1, &why), CopyResult::Failed);
    // why carries the engine's error text through to the caller.
    EXPECT_TRUE(why.contains("refused here")) << why.toStdString();
    EXPECT_EQ(design(acc1).count(), 0);

    const auto old = OldDatabase::open(oldDb(detailsTable(41, {"Old Bank"}) + settingsTable(12, {"Old Bank"})));
    ASSERT_TRUE(old);
    // Now the template's settings table refuses new rows too.
    refuseInserts("tblPBankSettings");
    why.clear();
    EXPECT_EQ(saveFromOld(Db::main(), old.get(), "Old Bank", "S", "NEW", &why), SaveResult::Failed);
    EXPECT_TRUE(why.contains("refused here")) << why.toStdString();
    // No design row of the new template survives the refused settings insert.
    EXPECT_EQ(templ("NEW").count(), 0);
}

TEST_P(Library, DesignsBeyondDesignModesLimitsAreNeitherStoredNorCopied)
{
    const int s = addSeries("S");
    // A library template of a 768 x 3 pixel strip, as an older database had it.
    const int strip = addTemplate(s, "STRIP", 1);
    ASSERT_TRUE(Db::exec(Db::main(), "UPDATE tblPBankDet SET chqWidth = ?, chqHeight = ? WHERE PDAutokey = ?",
                         {-5, 40, strip}));
    QString why;
    // A width outside design mode's limits is refused before anything is written, and why names
    // the column and its value.
    EXPECT_EQ(copyToAccount(Db::main(), strip, acc1, &why), CopyResult::OutOfLimits);
    EXPECT_EQ(why, "chqWidth -5");
    EXPECT_EQ(design(acc1).count(), 0);
    EXPECT_EQ(settings(acc1).count(), 0);

    QStringList sql = detailsTable(41, {"Old Bank"});
    // Older column c30 is set to 2, a font size below the limit, which the save reports under the
    // template column fontfigurs.
    sql << "UPDATE details SET c30 = 2" << settingsTable(12, {"Old Bank"});
    const auto old = OldDatabase::open(oldDb(sql));
    ASSERT_TRUE(old);
    why.clear();
    EXPECT_EQ(saveFromOld(Db::main(), old.get(), "Old Bank", "S", "NEW", &why), SaveResult::OutOfLimits);
    EXPECT_EQ(why, "fontfigurs 2");
    // Nothing is written for the refused save.
    EXPECT_EQ(templ("NEW").count(), 0);
}
