/*
 * Checks IconBar's pure layout and text rules: the horizontal icon row and its window, the icon
 * size rounding, the vertical window, where the background picture goes, the search address taken
 * from a text, and the label font picked by language name.
 */
#include <gtest/gtest.h>

#include "app/IconBar.h"

using namespace IconBar;

TEST(IconBarRules, HorizontalRowOnAScreen11520High)
{
    const Row row = horizontal(15360, 11520);
    EXPECT_EQ(row.window.topLeft(), QPointF(0, 0));
    EXPECT_DOUBLE_EQ(row.window.width(), 15360);
    EXPECT_NEAR(row.window.height(), 1645.71, 0.01);
    // The expected sizes fit screen height / 7 − 700, rounded half to even: 11520 / 7 − 700 =
    // 945.71, so 946.
    EXPECT_EQ(row.iconSize, 946);
    // Image9 is 30 larger than the others, yet the step to the next icon stays 946 + 100.
    EXPECT_EQ(row.icons.value("Image9").size(), QSizeF(976, 976));
    // Left to right, each step s + 100, also after the wider Image9.
    double left = 200;
    for (const QString& name : rowOrder()) {
        const QRectF r = row.icons.value(name);
        EXPECT_EQ(r.left(), left) << name.toStdString();
        EXPECT_EQ(r.top(), 100) << name.toStdString();
        if (name != "Image9")
            EXPECT_EQ(r.size(), QSizeF(946, 946)) << name.toStdString();
        left += 946 + 100;
    }
    EXPECT_EQ(rowOrder(), QStringList({"Image1", "Image9", "Image2", "Image3", "Image6", "Image0",
                                       "Image8", "Image4", "Image7", "Image5"}));
}

TEST(IconBarRules, IconSizeRoundsHalvesToEven)
{
    const struct {
        double screenHeight;
        double size;
    } cases[] = {
        {7003.5, 300},  // 300.5
        {7010.5, 302},  // 301.5
        {7007.0, 301},
        {9000.0, 586},  // 585.71
    };
    // 7003.5 / 7 − 700 = 300.5 goes down to the even 300, and 7010.5 gives 301.5, which goes up to
    // 302: a half always goes to the even neighbour.
    for (const auto& c : cases)
        EXPECT_EQ(horizontal(12000, c.screenHeight).iconSize, c.size) << c.screenHeight;
}

TEST(IconBarRules, VerticalWindowStandsAtTheRightScreenEdge)
{
    // The window is 11340 wide at x = 19200 − 11340, and 700 shorter than the screen.
    EXPECT_EQ(verticalWindow(19200, 16200), QRectF(19200 - 11340, 0, 11340, 15500));
}

TEST(IconBarRules, BackgroundPictureCentredWhenItFitsStretchedOtherwise)
{
    EXPECT_EQ(backgroundPicture({10000, 8000}, {6000, 4000}), QRectF(2000, 2000, 6000, 4000));
    EXPECT_EQ(backgroundPicture({6000, 4000}, {6000, 4000}), QRectF(0, 0, 6000, 4000));
    // Too wide or too high: stretched over the pane.
    EXPECT_EQ(backgroundPicture({5000, 8000}, {6000, 4000}), QRectF(0, 0, 5000, 8000));
    EXPECT_EQ(backgroundPicture({9000, 3000}, {6000, 4000}), QRectF(0, 0, 9000, 3000));
}

TEST(IconBarRules, SearchAddressIsTheLastItem)
{
    const struct {
        const char* text;
        const char* address;
    } cases[] = {
        {"a,b", "b"},
        {"a,b\r\n", "b"},
        {"first\nsecond\n", "second"},
        {"\"http://x/?a=1,b=2\"\n", "http://x/?a=1,b=2"},
        {"   padded", "padded"},
        {"a,b\n\n", ""},      // an empty last line is an empty item
        {"a,b\r\n\r\n", ""},
        {"", ""},
    };
    // Only the last item of the last line counts. Quotes keep commas inside an item, leading
    // blanks are dropped, and a trailing blank line makes the item empty.
    for (const auto& c : cases)
        EXPECT_EQ(searchAddress(c.text), c.address) << c.text;
}

TEST(IconBarRules, LabelFontByExactLanguageName)
{
    // The four names match only in this exact case; any other name, the empty one included, gets
    // the other font.
    for (const char* lang : {"Arabic", "Russian", "French", "German"})
        EXPECT_EQ(labelFont(lang), "MS Sans Serif") << lang;
    for (const char* lang : {"English", "arabic", "Spanish", ""})
        EXPECT_EQ(labelFont(lang), "Century Gothic") << lang;
}
