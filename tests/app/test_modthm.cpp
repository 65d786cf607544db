// Colour themes: the pairs, and which controls take which colour by name.

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "kit/MODThm.h"
#include "kit/WindowSetup.h"
#include "data/Globals.h"

using MODThm::backgroundOf;

namespace {

// Olive's pair, and the pair that any unlisted theme name gets.
const QColor kOliveBase(228, 251, 198), kOliveAccent(18, 149, 56);
const QColor kFallbackBase(244, 185, 159), kFallbackAccent(182, 69, 20);

// Controls named to meet each naming rule: a label inside the frame, a command inside the strip,
// and look-alike names that differ only in case.
struct Window {
    QWidget w;
    QFrame* strip;
    QLabel* label;
    QGroupBox* frame;
    QPushButton *command, *frameCommand, *other;
    QCheckBox *check, *chkAll, *chSec;
    QRadioButton* option;
    QLabel *label17, *Label17, *image1;
    QDateEdit* date;
    QTableWidget* fg;
    QFrame* shape;

    explicit Window(const char* name)
    {
        w.setObjectName(name);
        auto named = [](QWidget* c, const char* n) {
            c->setObjectName(n);
            return c;
        };
        // The strip is also passed to applyTheme as its own argument.
        strip = static_cast<QFrame*>(named(new QFrame(&w), "Picture1"));
        frame = static_cast<QGroupBox*>(named(new QGroupBox("f", &w), "Frame1"));
        label = static_cast<QLabel*>(named(new QLabel("l", frame), "Label1(0)"));
        command = static_cast<QPushButton*>(named(new QPushButton("c", strip), "Command1"));
        frameCommand = static_cast<QPushButton*>(named(new QPushButton("fc", &w), "FrameCommand4"));
        other = static_cast<QPushButton*>(named(new QPushButton("o", &w), "btnOther"));
        check = static_cast<QCheckBox*>(named(new QCheckBox("k", &w), "Check1"));
        chkAll = static_cast<QCheckBox*>(named(new QCheckBox("a", &w), "chkAll"));
        chSec = static_cast<QCheckBox*>(named(new QCheckBox("s", &w), "chSec"));
        option = static_cast<QRadioButton*>(named(new QRadioButton("r", &w), "Option1"));
        label17 = static_cast<QLabel*>(named(new QLabel(&w), "label17"));
        Label17 = static_cast<QLabel*>(named(new QLabel(&w), "Label17"));
        image1 = static_cast<QLabel*>(named(new QLabel(&w), "Image1"));
        // Given a height of 30 so the test can see applyTheme bring it to 0.
        image1->setGeometry(0, 0, 100, 30);
        date = static_cast<QDateEdit*>(named(new QDateEdit(&w), "dt"));
        fg = static_cast<QTableWidget*>(named(new QTableWidget(3, 3, &w), "FG"));
        shape = static_cast<QFrame*>(named(new QFrame(&w), "Shape1"));
    }
};

}  // namespace

TEST(ModThm, ThemeNamesGiveTheirPairsAndAnyOtherNameTheFallback)
{
    const struct {
        const char* name;
        QColor base, accent;
    } cases[] = {
        {"Olive", kOliveBase, kOliveAccent},
        {"Blue", {222, 220, 241}, {111, 104, 193}},
        {"Dark", {224, 224, 224}, {100, 100, 100}},
        {"Classic", Qt::white, Qt::black},
        {"Brown", {208, 192, 176}, {86, 30, 20}},
        {"Sky", {191, 235, 255}, {36, 146, 255}},
        {"olive", kFallbackBase, kFallbackAccent},
        {"", kFallbackBase, kFallbackAccent},
        {"Purple", kFallbackBase, kFallbackAccent},
    };
    // Theme names match only in exact case: olive, the empty name and Purple all get the fallback
    // pair.
    for (const auto& c : cases) {
        const MODThm::Colours got = MODThm::themeColours(c.name);
        EXPECT_EQ(got.base, c.base) << c.name;
        EXPECT_EQ(got.accent, c.accent) << c.name;
    }
    // System's colours are not fixed here; only their validity is checked.
    EXPECT_TRUE(MODThm::themeColours("System").base.isValid());
}

TEST(ModThm, ControlsTakeTheirColoursByName)
{
    // gLangName is global and decides the fonts that applyTheme sets.
    gLangName = QStringLiteral("English");
    Window x("frmSettings");
    MODThm::applyTheme(&x.w, x.strip, QStringLiteral("Olive"));

    EXPECT_EQ(backgroundOf(&x.w), kOliveBase);
    // The strip and the Command button inside it take the accent, and the window itself takes the
    // base.
    EXPECT_EQ(backgroundOf(x.strip), kOliveAccent);
    EXPECT_EQ(backgroundOf(x.command), kOliveAccent);
    EXPECT_EQ(backgroundOf(x.frameCommand), kOliveBase) << "\"Frame\" comes after \"Command\"";
    EXPECT_EQ(backgroundOf(x.frame), kOliveBase);
    EXPECT_EQ(backgroundOf(x.check), kOliveBase);
    EXPECT_EQ(backgroundOf(x.option), kOliveBase);
    EXPECT_EQ(backgroundOf(x.chSec), kOliveAccent);
    EXPECT_EQ(backgroundOf(x.label17), kOliveAccent);
    // The shape takes the accent as its line colour rather than as a background.
    EXPECT_EQ(x.shape->palette().color(QPalette::WindowText), kOliveAccent);
    // Letter case counts in names.
    EXPECT_NE(backgroundOf(x.chkAll), kOliveBase);
    EXPECT_NE(backgroundOf(x.Label17), kOliveAccent);
    // btnOther is a push button too, yet it does not take the accent, so the type alone does not
    // pick the colour.
    EXPECT_NE(backgroundOf(x.other), kOliveAccent);
    EXPECT_EQ(x.image1->height(), 0);
    // Grids: fixed cells in the accent with base text, bold "MS Sans Serif", rows of 320 twips.
    EXPECT_EQ(x.fg->horizontalHeader()->palette().color(QPalette::Button), kOliveAccent);
    EXPECT_EQ(x.fg->horizontalHeader()->palette().color(QPalette::ButtonText), kOliveBase);
    // Selected cells use the accent, with white text.
    EXPECT_EQ(x.fg->palette().color(QPalette::Highlight), kOliveAccent);
    EXPECT_EQ(x.fg->palette().color(QPalette::HighlightedText), QColor(Qt::white));
    EXPECT_EQ(x.fg->font().families().value(0), "MS Sans Serif");
    EXPECT_TRUE(x.fg->font().bold());
    // 320 twips, converted by WindowSetup::twipsToPixels, gives the rows' least height.
    EXPECT_EQ(x.fg->verticalHeader()->minimumSectionSize(), WindowSetup::twipsToPixels(320));
}

TEST(ModThm, UnknownThemeAndLanguageFont)
{
    const struct {
        const char* lang;
        const char* font;
    } fonts[] = {{"English", "Arial"}, {"Russian", "MS Sans Serif"}, {"Arabic", "MS Sans Serif"},
                 {"French", "MS Sans Serif"}, {"German", "MS Sans Serif"}, {"german", "Arial"}};
    // Each language builds a fresh window. Only exact-case Russian, Arabic, French and German give
    // MS Sans Serif, so german falls back to Arial like English.
    for (const auto& f : fonts) {
        gLangName = QString::fromLatin1(f.lang);
        Window x("frmAccount");
        // Lowercase olive is not a known theme, so every window gets the fallback pair.
        MODThm::applyTheme(&x.w, x.strip, QStringLiteral("olive"));
        EXPECT_EQ(backgroundOf(&x.w), kFallbackBase) << f.lang;
        EXPECT_EQ(backgroundOf(x.command), kFallbackAccent);
        EXPECT_EQ(x.label->font().families().value(0), f.font) << f.lang;
        EXPECT_EQ(x.frame->font().families().value(0), f.font) << f.lang;
        EXPECT_EQ(x.date->font().families().value(0), f.font) << f.lang;
    }
    // Resets the global language so later tests see English.
    gLangName = QStringLiteral("English");
}

TEST(ModThm, ThePrintPreviewStaysWhiteAndKeepsItsStrip)
{
    // frmPrevew is used as written; this window name keeps a white background and leaves the strip
    // untouched.
    Window x("frmPrevew");
    auto* label6 = new QLabel(&x.w);
    label6->setObjectName("Label6");
    // Read before the theme is applied, so the strip can be compared with its own earlier colour.
    const QColor stripBefore = backgroundOf(x.strip);
    MODThm::applyTheme(&x.w, x.strip, QStringLiteral("Blue"));
    EXPECT_EQ(backgroundOf(&x.w), QColor(Qt::white));
    EXPECT_EQ(backgroundOf(x.strip), stripBefore);
    // Label6 still takes Blue's accent, though the window stays white.
    EXPECT_EQ(backgroundOf(label6), QColor(111, 104, 193));
}
