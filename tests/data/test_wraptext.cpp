#include <gtest/gtest.h>

#include <QFont>

#include "data/WrapText.h"

namespace {

// 100 twips per character, whatever it is.
const MainMod::TextMeasure kStub = [](const QString& s) { return 100.0 * s.size(); };

QStringList wrap(const QString& text, double width) { return MainMod::wrapText(text, kStub, width); }

TEST(WrapText, LinesFollowTheRule)
{
    const struct {
        const char* text;
        double width;
        QStringList lines;
    } cases[] = {
        {"ONE TWO THREE", 700, {"ONE TWO", "THREE"}},
        // Short enough: the text itself, not even trimmed.
        {"  ONE ", 700, {"  ONE "}},
        {"ONE TWO", 700, {"ONE TWO"}},  // exactly as wide as the line
        // A word wider than the line stands alone; a first one leaves line 1 empty.
        {"ABCDEFGHIJ", 500, {"", "ABCDEFGHIJ"}},
        {"AB ABCDEFGHIJ CD", 500, {"AB", "ABCDEFGHIJ", "CD"}},
        // Carriage returns break lines; line feeds are dropped.
        {"ONE\r\nTWO", 700, {"ONE", "TWO"}},
        {"ONE\rTWO", 7000, {"ONE", "TWO"}},
        {"ONE\r", 700, {"ONE", ""}},
        {"ONE\n\nTWO THREE FOUR", 900, {"ONETWO", "THREE", "FOUR"}},
        // A tab is a blank; runs of blanks are kept inside a line.
        {"ONE\tTWO THREE", 700, {"ONE TWO", "THREE"}},
        {"A  B CCCCCCC", 600, {"A  B", "CCCCCCC"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wrap(QString::fromLatin1(c.text), c.width), c.lines) << c.text << " / " << c.width;
}

TEST(WrapText, EmptyAndLongTexts)
{
    EXPECT_EQ(wrap("", 100), QStringList{""});
    QString longText;
    for (int i = 0; i < 20000; ++i)
        longText += QStringLiteral("AB ");
    const QStringList lines = wrap(longText, 900);
    EXPECT_EQ(lines.size(), 6667);  // three words of two letters to a line
    EXPECT_EQ(lines.first(), "AB AB AB");
}

TEST(WrapText, FontMeasureIsInTwips)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(20);
    const MainMod::TextMeasure m = MainMod::twipsMeasure(f);
    EXPECT_GT(m("WWWW"), m("W"));
    EXPECT_NEAR(m("WW"), 2 * m("W"), 1.0);
    EXPECT_EQ(m(""), 0.0);
}

}  // namespace
