/*
 * Tests how cheque designs and bank settings are stored per account. It covers design rows written
 * and read by column position, and the template settings row copied for a new account under fixed
 * rules. It also checks that another company's account stays out of reach, covers per-account
 * registry values with their defaults, and checks which accounts are listed. Each parameterised
 * test runs on every engine; the face rules at the end need no database.
 */
#include <gtest/gtest.h>

#include "FaceFixture.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"
#include "workspace/FaceRules.h"
#include "workspace/frmMain.h"

using namespace FaceFixture;

namespace {

class Layout : public FaceTest {};

TEST_P(Layout, CopyrowTakesFromTheTemplateOnlyWhatTheRuleSays)
{
    // The template is the settings row with key 1. Every column is given a value, so the copy
    // shows which values pass through and which are replaced.
    ASSERT_TRUE(Db::update(Db::main(), "tblBankSettings", 1,
                           {{"font", "Courier New"}, {"style", "Italic"}, {"printer", "Office Laser"},
                            {"orient", "MM-dd-yyyy"}, {"spare", "kept"}, {"decname", "Fils"}, {"logo", "Yes"},
                            {"align", "Right"}, {"lng", "A"}, {"ar", "1000"}, {"arr", "3"}, {"symbol", "$"},
                            {"curname", "Dinar"}, {"block", "1"}, {"ar1", "x"}, {"ar2", "y"}}));
    const int acc = addAccount(1, "BIG-KEY", "1", 70000);
    ASSERT_EQ(acc, 70000);
    ASSERT_TRUE(frmMain::copyrow(acc));

    const ChequeLayout lay = ChequeLayout::read(Db::main(), acc);
    ASSERT_TRUE(lay.hasSettings());
    using namespace SettingsCol;
    EXPECT_EQ(lay.setting(AccAutokey).toInt(), 70000);
    // Font, style, printer, spare, decname, logo and align are copied. Whatever the template held,
    // orient becomes dd-MM-yyyy, lng becomes E, ar becomes 100 and arr becomes empty.
    const struct {
        int pos;
        const char* value;
    } expected[] = {{font, "Courier New"}, {style, "Italic"}, {printer, "Office Laser"}, {orient, "dd-MM-yyyy"},
                    {spare, "kept"},       {decname, "Fils"}, {logo, "Yes"},            {align, "Right"},
                    {lng, "E"},            {ar, "100"},       {arr, ""}};
    for (const auto& e : expected)
        EXPECT_EQ(lay.setting(e.pos).toString(), e.value) << "position " << e.pos;
    // Columns read by name are reset too: symbol to #, block to 0, and curname, ar1 and ar2 to
    // empty.
    EXPECT_EQ(lay.setting("symbol").toString(), "#");
    EXPECT_EQ(lay.setting("curname").toString(), "");
    EXPECT_EQ(lay.setting("block").toString(), "0");
    EXPECT_EQ(lay.setting("ar1").toString(), "");
    EXPECT_EQ(lay.setting("ar2").toString(), "");
}

TEST_P(Layout, CopyrowWithoutTemplateAddsNothingAndSaysNothing)
{
    ASSERT_TRUE(Db::exec(Db::main(), "DELETE FROM tblBankSettings WHERE BSAutokey = ?", {1}));
    const int acc = addAccount(1, "ACC-1");
    // The error starts non-empty, so the check below shows that copyrow clears it when there is no
    // template.
    QString error = "untouched";
    EXPECT_FALSE(frmMain::copyrow(acc, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblBankSettings").toInt(), 0);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
}

TEST_P(Layout, RowsAreReadAndWrittenByPosition)
{
    const int acc = addAccount(1, "ACC-1");
    const QMap<int, QVariant> design = designOf();
    bool added = false;
    // added reports whether the write inserted a row; the second write below updates that row
    // instead.
    ASSERT_TRUE(ChequeLayout::writeLayout(Db::main(), acc, design, &added));
    EXPECT_TRUE(added);
    ChequeLayout lay = ChequeLayout::read(Db::main(), acc);
    ASSERT_TRUE(lay.hasLayout());
    EXPECT_EQ(lay.accKey(), acc);
    // Only positions from 2 come from the design map.
    for (int pos = 2; pos < LayoutCol::Count; ++pos)
        EXPECT_EQ(lay.layout(pos).toString(), design.value(pos).toString()) << "position " << pos;

    // A second write changes the row in place.
    ASSERT_TRUE(ChequeLayout::writeLayout(Db::main(), acc, {{LayoutCol::chqWidth, 9000}, {LayoutCol::bname, ""}},
                                          &added));
    EXPECT_FALSE(added);
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblBankDetails WHERE AccAutokey = ?", {acc}).toInt(), 1);
    lay = ChequeLayout::read(Db::main(), acc);
    EXPECT_EQ(lay.number(LayoutCol::chqWidth), 9000.0);
    // Columns the second write left out keep their first values.
    EXPECT_EQ(lay.number(LayoutCol::chqHeight), 5040.0);
    EXPECT_EQ(lay.number(LayoutCol::bname), std::nullopt);  // empty is no number

    // Positions 0 and 1 are the row's own.
    QString error;
    // Naming the account key column fails the whole write and fills error.
    EXPECT_FALSE(ChequeLayout::writeLayout(Db::main(), acc, {{LayoutCol::AccAutokey, 5}}, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_P(Layout, AnotherCompanysAccountIsNeitherReadNorWritten)
{
    const int theirs = addAccount(addCompany("Other"), "THEIRS-1");
    // The design is written while company 2 is current; back on company 1, that account can be
    // neither read nor written.
    gCompKey = 2;
    addDesign(theirs);
    gCompKey = 1;
    EXPECT_FALSE(ChequeLayout::read(Db::main(), theirs).hasLayout());
    EXPECT_FALSE(ChequeLayout::writeLayout(Db::main(), theirs, {{LayoutCol::chqWidth, 1}}));
}

TEST_P(Layout, PerAccountValuesDefaultUntilSaved)
{
    const int acc = addAccount(1, "ACC-1", "1", 40000);
    // With no registry values, line2 defaults to 0 and height to 15. The values are then saved
    // under the account key as text.
    EXPECT_EQ(ChequeLayout::read(Db::main(), acc).line2(), 0);
    EXPECT_EQ(ChequeLayout::read(Db::main(), acc).height(), 15);
    modReg::saveSetting("Quillet", "line2", "40000", "1");
    modReg::saveSetting("Quillet", "height", "40000", "120");
    EXPECT_EQ(ChequeLayout::read(Db::main(), acc).line2(), 1);
    EXPECT_EQ(ChequeLayout::read(Db::main(), acc).height(), 120);
}

TEST_P(Layout, ListedAccountsAreTheCompanysActiveOnesWithADesign)
{
    for (const char* name : {"beta-2", "Alpha-1", "CHARLIE-3"})
        addDesign(addAccount(1, name));
    addDesign(addAccount(1, "Gamma-9", "0"));  // inactive
    addAccount(1, "Delta-4");                  // no design
    const int theirs = addAccount(addCompany("Other"), "Aaron-0");
    gCompKey = 2;
    addDesign(theirs);
    gCompKey = 1;
    // Only active accounts with a design are listed, ordered without regard to case; Gamma-9,
    // Delta-4 and the other company's account are left out.
    EXPECT_EQ(ChequeLayout::listedAccounts(Db::main(), 1), QStringList({"Alpha-1", "beta-2", "CHARLIE-3"}));
    EXPECT_EQ(ChequeLayout::listedAccounts(Db::main(), 2), QStringList({"Aaron-0"}));
}

QUILLET_ENGINES(Layout);

TEST(FaceRules, StyleRuleIsAnExactComparison)
{
    const struct {
        const char* style;
        bool bold, italic;
        std::optional<bool> window;
    } cases[] = {{"Normal", false, false, false}, {"Bold", true, false, true},
                 {"Italic", false, true, std::nullopt}, {"BoldItalic", true, true, std::nullopt},
                 {"", true, true, std::nullopt}, {"bold", true, true, std::nullopt}};
    // Only Normal and Bold give a window value. Any other text except exactly Italic, including
    // empty and lower-case bold, reads as bold and italic.
    for (const auto& c : cases) {
        const FaceRules::FieldStyle s = FaceRules::styleRule(c.style);
        EXPECT_EQ(s.bold, c.bold) << c.style;
        EXPECT_EQ(s.italic, c.italic) << c.style;
        EXPECT_EQ(s.windowBold, c.window) << c.style;
    }
}

TEST(FaceRules, PartsOfABoxApplyOneByOne)
{
    const QRectF was(10, 20, 30, 40);
    // The four optional parts are width, height, left and top, so 50 and 70 replace the height and
    // the top.
    EXPECT_EQ(FaceRules::applyBox(was, {std::nullopt, 50.0, std::nullopt, 70.0}), QRectF(10, 70, 30, 50));
    // The negative width is ignored, leaving 30, while the left of 1 applies.
    EXPECT_EQ(FaceRules::applyBox(was, {-5.0, std::nullopt, 1.0, std::nullopt}), QRectF(1, 20, 30, 40));
    // Cheque numbers are padded with zeros to six digits; longer ones stay whole.
    EXPECT_EQ(FaceRules::chequeNumber(123), "000123");
    EXPECT_EQ(FaceRules::chequeNumber(1234567), "1234567");
    EXPECT_EQ(FaceRules::stampFor("b"), FaceRules::Stamp::Unchanged);
}

}  // namespace
