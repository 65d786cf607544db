// The rules behind readable captions: substitute fonts by letter width, and
// fitting a caption to its control.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "kit/CaptionFit.h"
#include "kit/FontMatch.h"

namespace {

TEST(FontMatch, EachDesignedFontGetsTheInstalledFontClosestInWidth)
{
    // The test main installs the substitutes, as the program's start does.
    const struct {
        const char* designed;
        const char* installed;
    } cases[] = {{"Arial", "Liberation Sans"},
                 {"Tahoma", "DejaVu Sans Condensed"},
                 {"MS Sans Serif", "DejaVu Sans Condensed"},
                 {"Century Gothic", "Liberation Sans"},
                 {"Times New Roman", "Liberation Serif"}};
    for (const auto& c : cases)
        EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(c.designed))).family(), QString::fromLatin1(c.installed))
            << c.designed;

    // Only installed fonts of the same kind count, nearest first.
    const FontMatch::Designed wide{QStringLiteral("Wide"), 0.62, false};
    EXPECT_EQ(FontMatch::byWidth(wide, {"No Such Font", "Liberation Sans", "DejaVu Sans"}, {"Liberation Serif"}),
              (QStringList{"DejaVu Sans", "Liberation Sans"}));
    const FontMatch::Designed serif{QStringLiteral("Serif"), 0.5, true};
    EXPECT_EQ(FontMatch::byWidth(serif, {"Liberation Sans"}, {"Liberation Serif"}), QStringList{"Liberation Serif"});
}

class Fit : public ::testing::Test {
protected:
    Fit()
    {
        window.resize(400, 100);
        label = new QLabel(QStringLiteral("A caption far too long for its box"), &window);
        label->setGeometry(10, 10, 60, 20);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSizeF(9);
        label->setFont(f);
    }
    double size() const { return label->font().pointSizeF(); }

    QWidget window;
    QLabel* label;
};

TEST_F(Fit, ACaptionGrowsIntoFreeRoomAndShrinksWhereItHasNone)
{
    // Free room (a frame behind the label takes none): the label grows, its
    // font stays.
    auto* frame = new QFrame(&window);
    frame->setGeometry(0, 0, 400, 100);
    frame->lower();
    CaptionFit::fit(&window);
    EXPECT_GT(label->width(), 60);
    EXPECT_EQ(size(), 9.0);
    EXPECT_LE(CaptionFit::overflow(label), 0);

    // A box beside it: the designed width, a smaller font, and room to
    // spare before the box.
    auto* box = new QLineEdit(&window);
    box->setGeometry(72, 10, 100, 20);
    CaptionFit::fit(&window);
    EXPECT_EQ(label->width(), 60);
    EXPECT_LT(size(), 9.0);
    EXPECT_GE(size(), CaptionFit::kMinimumPointSize);

    // A short caption in the next pass gets the designed size back.
    label->setText(QStringLiteral("Short"));
    CaptionFit::fit(&window);
    EXPECT_EQ(label->width(), 60);
    EXPECT_EQ(size(), 9.0);
}

TEST_F(Fit, RightAlignedCaptionsAndButtonsShrinkInPlaceAndNeverBelowTheMinimum)
{
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* button = new QPushButton(QStringLiteral("&Caption of a button that cannot fit at all"), &window);
    button->setGeometry(10, 50, 60, 25);
    CaptionFit::fit(&window);
    EXPECT_EQ(label->width(), 60);
    EXPECT_LT(size(), 9.0);
    EXPECT_EQ(button->width(), 60);
    EXPECT_EQ(button->font().pointSizeF(), CaptionFit::kMinimumPointSize);
}

TEST_F(Fit, AWindowsOwnNewWidthIsTheDesignOfTheNextPass)
{
    CaptionFit::fit(&window);
    label->setGeometry(10, 10, 300, 20);  // the window lays the label out anew
    label->setText(QStringLiteral("Short"));
    CaptionFit::fit(&window);
    EXPECT_EQ(label->width(), 300);
}

TEST(FitBoxText, APlaceholderShrinksAndTheBoxGetsItsOwnSizeBack)
{
    QWidget window;
    auto* box = new QLineEdit(QStringLiteral("Amount in Digit"), &window);
    box->setGeometry(0, 0, 80, 24);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSizeF(12);
    f.setBold(true);
    box->setFont(f);
    CaptionFit::fitBoxText(box);
    EXPECT_LT(box->font().pointSizeF(), 12.0);
    EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(box->text()), box->width());
    CaptionFit::restoreFont(box);
    EXPECT_EQ(box->font().pointSizeF(), 12.0);
    EXPECT_TRUE(box->font().bold());
}

}  // namespace
