// Texts are checked against their columns before a write, the same on both
// engines: SQLite would keep an over-long text, PostgreSQL refuses it with
// an error of its own.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/ColumnFit.h"
#include "data/Db.h"

using TestSupport::EngineTest;

class ColumnFit : public EngineTest {
protected:
    static int payees()
    {
        return Db::scalar(Db::main(), QStringLiteral("SELECT COUNT(*) FROM tblPartyName"), {}, -1).toInt();
    }
};
QUILLET_ENGINES(ColumnFit);

namespace {
// A character outside the basic plane: two UTF-16 units, one character.
const QString kClef = QString::fromUtf8("\xF0\x9D\x84\x9E");
}  // namespace

TEST_P(ColumnFit, TextsAreMeasuredInCharactersAndRefusedBeforeTheDatabaseSeesThem)
{
    const struct {
        const char* what;
        QString text;
        QString refusal;  // "" when it fits
    } cases[] = {
        {"255 letters", QString(255, 'x'), ""},
        {"256 letters", QString(256, 'x'), "The text for \"partyname\" is too long: 256 characters, at most 255 fit."},
        {"255 characters of two units each", kClef.repeated(255), ""},
        {"256 characters of two units each", kClef.repeated(256),
         "The text for \"partyname\" is too long: 256 characters, at most 255 fit."},
        {"a NUL character", QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
         "The text for \"partyname\" holds a NUL character, which cannot be stored."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = payees();
        QString error;
        const int key = Db::insert(Db::main(), QStringLiteral("tblPartyName"),
                                   {{QStringLiteral("compAutokey"), 1}, {QStringLiteral("partyname"), c.text}}, &error);
        if (c.refusal.isEmpty()) {
            ASSERT_GT(key, 0) << error.toStdString();
            EXPECT_EQ(Db::scalar(Db::main(), QStringLiteral("SELECT partyname FROM tblPartyName WHERE partyAutokey = ?"),
                                 {key})
                          .toString(),
                      c.text);
            // The same text rewritten in place fits too.
            EXPECT_TRUE(Db::update(Db::main(), QStringLiteral("tblPartyName"), key,
                                   {{QStringLiteral("partyname"), c.text}}, &error))
                << error.toStdString();
            continue;
        }
        EXPECT_EQ(key, -1);
        EXPECT_EQ(error, c.refusal);
        EXPECT_EQ(payees(), before);

        // An update of a stored row is refused the same way and leaves it.
        const int stored = Db::insert(Db::main(), QStringLiteral("tblPartyName"),
                                      {{QStringLiteral("compAutokey"), 1}, {QStringLiteral("partyname"), "kept"}});
        ASSERT_GT(stored, 0);
        error.clear();
        EXPECT_FALSE(Db::update(Db::main(), QStringLiteral("tblPartyName"), stored,
                                {{QStringLiteral("partyname"), c.text}}, &error));
        EXPECT_EQ(error, c.refusal);
        EXPECT_EQ(Db::scalar(Db::main(), QStringLiteral("SELECT partyname FROM tblPartyName WHERE partyAutokey = ?"),
                             {stored})
                      .toString(),
                  "kept");
    }
}

TEST(ColumnFitRules, OpenTextsNullsAndOtherTypesAreLeftToTheDatabase)
{
    // tblPV.descr is a text without a length; amt a short text; vdate a date.
    const Db::Row fits{{"descr", QString(100000, 'd')}, {"pvno", QVariant(QMetaType(QMetaType::QString))},
                       {"vdate", QDate(2024, 1, 2)}, {"nosuch", QString(999, 'n')}};
    QString error;
    EXPECT_TRUE(Schema::fitsColumns(QStringLiteral("tblPV"), fits, &error)) << error.toStdString();
    // Column names compare without regard to case; a number bound to a text
    // column counts by its text.
    EXPECT_FALSE(Schema::fitsColumns(QStringLiteral("tblpv"), {{"PVNO", QString(51, '1')}}, &error));
    EXPECT_TRUE(error.contains("\"pvno\""));
    EXPECT_EQ(Schema::textLength(kClef + "a" + QChar(0xD800)), 3) << "a lone surrogate is one character";
}
