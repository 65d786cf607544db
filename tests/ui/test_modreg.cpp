/*
 * Tests how modReg stores and looks up settings, each test in a fresh TempHome so that no values
 * carry over. Names compare without regard to case, absent values come from a built-in default
 * table unless the caller passes its own default, and keys holding slashes or backslashes come
 * back intact. readReg and writeReg keep a store that getSetting does not read.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "runtime/modReg.h"

using TestSupport::TempHome;

TEST(ModReg, NamesCompareWithoutRegardToCase)
{
    TempHome home;
    // Saved with one casing and read with another; both ways must find the same value.
    modReg::saveSetting("Quillet", "Settings", "ref", "1");
    EXPECT_EQ(modReg::getSetting("quillet", "settings", "Ref"), "1");
    modReg::saveSetting("quillet", "settings", "Bar", "Horizontal");
    EXPECT_EQ(modReg::getSetting("Quillet", "Settings", "bar"), "Horizontal");
}

TEST(ModReg, AbsentValuesGiveTheirTableDefault)
{
    TempHome home;
    const struct {
        const char *app, *section, *key, *def;
    } cases[] = {
        {"Quillet", "Settings", "theme", "Olive"},
        {"Quillet", "Settings", "dFormat", "dd-MM-yyyy"},
        {"Quillet", "Settings", "noDays", "3"},
        {"Quillet", "Settings", "Orintation", ""},
        {"Quillet", "Settings", "apy", "A"},
        {"Quillet", "Login", "user", "admin"},
        {"Quillet", "Login", "rem", "1"},
        {"Quillet", "Lng", "index", "1"},
        {"Queue", "Sql", "aut", "SQL Authentication"},
        {"Quillet", "height", "70000", "15"},
        {"Quillet", "line2", "70000", "0"},
        {"Quillet", "Print", "  BANK (123)", "1"},
        {"Quillet", "7", "Logo", "None"},
    };
    // Nothing is saved here, so every value comes from the table, including sections with numeric
    // or odd keys.
    for (const auto& c : cases)
        EXPECT_EQ(modReg::getSetting(c.app, c.section, c.key), QString::fromUtf8(c.def))
            << c.section << "\\" << c.key;
    // The expected default is not ASCII, so it is compared as UTF-8 text.
    EXPECT_EQ(modReg::getSetting("Quillet", "Lang", "Russ"), QString::fromUtf8("руб"));
    modReg::setExeName("quillet");
    // The table default is found under whatever name setExeName gave.
    EXPECT_EQ(modReg::getSetting(modReg::exeName(), "lang", "amtLang"), "English");
    // A caller's own default wins over the table's.
    EXPECT_EQ(modReg::getSetting("Quillet", "Settings", "theme", "Blue"), "Blue");
}

TEST(ModReg, KeysHoldingSeparatorsRoundTrip)
{
    TempHome home;
    // The key has leading spaces, a slash and a backslash, and must survive as one key.
    modReg::saveSetting("Quillet", "Print", "  BANK/ONE (12\\3)", "4");
    EXPECT_EQ(modReg::getSetting("Quillet", "Print", "  bank/one (12\\3)"), "4");
    // The shorter "  BANK" is a different key: it is not cut from the longer one, so it gets the
    // table default.
    EXPECT_EQ(modReg::getSetting("Quillet", "Print", "  BANK"), "1");
}

TEST(ModReg, ShellStoreIsSeparateAndDefaultsOnFailure)
{
    TempHome home;
    // Nothing written yet, so the caller's default comes back.
    EXPECT_EQ(modReg::readReg("Quillet", "Show", "img", "0"), "0");
    modReg::writeReg("Quillet", "Show", "img", "1");
    EXPECT_EQ(modReg::readReg("quillet", "show", "IMG", "0"), "1");
    // Store A does not see store B's value.
    EXPECT_EQ(modReg::getSetting("Quillet", "Show", "img", "x"), "x");
}
