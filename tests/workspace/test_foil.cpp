/*
 * Tests for the strip shown above the cheque face. They cover its language box, Arabic options and
 * Russian currency list, its place and captions, the copy count read per account title, and the
 * face menu opened from a right press. Each test shows the face through the ShellTest fixture and
 * then reaches the strip that already exists with strip(). Settings are checked at two stores:
 * under the program's executable name through exeSetting, and under "Quillet".
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "ShellFixture.h"
#include "runtime/Twips.h"

using namespace ShellFixture;

namespace {

// Entries of the Russian currency list. kRub is the value read back when nothing has been stored,
// as the loading test expects.
const QString kRub = QString::fromUtf8("руб");
const QString kEur = QString::fromUtf8("евр");
const QString kDol = QString::fromUtf8("дол");

// Chooses an entry from the box's open list with the mouse.
void choose(QComboBox* box, const QString& text)
{
    // findText gives -1 when the entry is absent. The ASSERT then returns only from this helper,
    // so the calling test goes on with a failure recorded.
    const int row = box->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    // The popup must be exposed before visualRect gives a usable rectangle for the row.
    box->showPopup();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window(), kWindowWaitMs));
    const QRect at = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    // The popup closing is what shows that the click chose the entry, so later checks see the
    // box's reaction.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, kWindowWaitMs));
}

// Reads from the store kept under the program's own executable name, not under "Quillet".
QString exeSetting(const char* section, const char* key)
{
    return modReg::getSetting(modReg::exeName(), section, key);
}

class Foil : public ShellTest {
protected:
    // The strip is created when the face is shown, so this only looks it up. A missing strip is
    // reported without stopping the test.
    frmFoil* strip()
    {
        frmFoil* s = Forms::existing<frmFoil>();
        EXPECT_NE(s, nullptr);
        return s;
    }
};

// Choosing from the list is what sets the amount-words language. It also writes it and both Arabic
// options to the settings, and choosing English turns them all off again.
TEST_P(Foil, ChoosingArabicSetsBothArabicOptionsAndTheirValues)
{
    shownFace();
    frmFoil* s = strip();
    ASSERT_EQ(gAmtLang, "English");
    choose(s->cmbALang, "Arabic");
    EXPECT_EQ(gAmtLang, "Arabic");
    EXPECT_EQ(exeSetting("lang", "amtLang"), "Arabic");
    EXPECT_TRUE(s->chkArab->isChecked());
    EXPECT_TRUE(s->chkArab1->isChecked());
    EXPECT_EQ(gArabOpts, 1);
    EXPECT_EQ(gArabOpts1, 1);
    EXPECT_EQ(exeSetting("sec", "Arab"), "1");
    EXPECT_EQ(exeSetting("sec", "Arab1"), "1");
    // Stored under the program's own name, not "Quillet".
    EXPECT_EQ(modReg::getSetting("Quillet", "sec", "Arab", "none"), "none");

    choose(s->cmbALang, "English");
    EXPECT_EQ(gAmtLang, "English");
    EXPECT_FALSE(s->chkArab->isChecked());
    EXPECT_FALSE(s->chkArab1->isChecked());
    EXPECT_EQ(gArabOpts, 0);
    EXPECT_EQ(exeSetting("sec", "Arab"), "0");
    EXPECT_EQ(exeSetting("sec", "Arab1"), "0");
}

// Typing in the editable box reacts to the text: the Arabic options switch on. gAmtLang, however,
// stays English, because only a choice from the list sets it.
TEST_P(Foil, TypingArabicSetsTheOptionsButNotTheWordsLanguage)
{
    shownFace();
    frmFoil* s = strip();
    s->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(s, kWindowWaitMs));
    QLineEdit* edit = s->cmbALang->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "Arabic");
    EXPECT_EQ(s->cmbALang->currentText(), "Arabic");
    EXPECT_TRUE(s->chkArab->isChecked());
    EXPECT_TRUE(s->chkArab1->isChecked());
    EXPECT_EQ(gArabOpts, 1);
    EXPECT_EQ(gAmtLang, "English");
    // Neither leaving the box nor Enter chooses the typed entry.
    QTest::keyClick(edit, Qt::Key_Return);
    s->cmbRuss->setFocus();
    EXPECT_EQ(gAmtLang, "English");
    EXPECT_EQ(exeSetting("lang", "amtLang"), "English");  // the default: never written

    // The strip's next activation puts the words language back in the box.
    s->Form_Activate();
    EXPECT_EQ(s->cmbALang->currentText(), "English");
    EXPECT_FALSE(s->chkArab->isChecked());
}

// The currency is stored before the face is shown, so the strip's load picks it up. The list is
// visible only while Russian is the chosen language.
TEST_P(Foil, RussianShowsTheCurrencyListWithTheStoredCurrency)
{
    modReg::saveSetting("Quillet", "Lang", "Russ", kDol);
    shownFace();
    frmFoil* s = strip();
    EXPECT_FALSE(s->cmbRuss->isVisible());
    choose(s->cmbALang, "Russian");
    EXPECT_TRUE(s->cmbRuss->isVisible());
    EXPECT_EQ(s->cmbRuss->currentText(), kDol);
    choose(s->cmbRuss, kEur);
    EXPECT_EQ(modReg::getSetting("Quillet", "Lang", "Russ"), kEur);
    choose(s->cmbALang, "French");
    EXPECT_FALSE(s->cmbRuss->isVisible());
    EXPECT_EQ(gAmtLang, "French");
}

TEST_P(Foil, LoadingTakesTheStoredLanguageAndActivationTheStoredOptions)
{
    // Read before anything is stored, so this is the default value.
    EXPECT_EQ(modReg::getSetting("Quillet", "Lang", "Russ"), kRub);  // the default currency
    modReg::saveSetting(modReg::exeName(), "lang", "amtLang", "Russian");
    modReg::saveSetting(modReg::exeName(), "sec", "Arab", "1");
    shownFace();
    frmFoil* s = strip();
    EXPECT_EQ(gAmtLang, "Russian");
    EXPECT_EQ(s->cmbALang->currentText(), "Russian");
    EXPECT_EQ(s->cmbRuss->currentText(), kRub);
    EXPECT_TRUE(s->cmbRuss->isVisible());

    // Loading already applied the stored language. The stored Arab option only appears on
    // activation, and Arab1 stays off because only Arab was stored.
    s->Form_Activate();
    EXPECT_TRUE(s->chkArab->isChecked());
    EXPECT_FALSE(s->chkArab1->isChecked());
    EXPECT_EQ(gArabOpts, 1);
    EXPECT_TRUE(s->windowTitle().isEmpty());
}

// The strip takes the rectangle in twips that the face computes for it, 1200 twips high.
TEST_P(Foil, TheStripSitsAboveTheFaceAndNamesItsAccount)
{
    frmMain* f = shownFace();
    frmFoil* s = strip();
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->twips(), f->foilTwips());
    EXPECT_EQ(s->geometry(), Twips::toPixels(f->foilTwips()));
    EXPECT_EQ(s->twips().height(), 1200);
    EXPECT_EQ(s->Label1->text(), "  Bank of ACC-1 (AC-ACC-1)");
    EXPECT_EQ(s->Label3->text(), s->Label1->text());
    // Label3 repeats Label1's caption, drawn 3 pixels right and 1 pixel up over it.
    EXPECT_EQ(s->Label3->geometry().topLeft(), QPoint(3, -1));
    EXPECT_EQ(s->Label1->palette().color(QPalette::Window), f->Label17->palette().color(QPalette::Window));
    EXPECT_EQ(s->Label1->width(), s->width());
    // Image1 sits 2000 twips, converted to pixels, in from the strip's right edge.
    EXPECT_EQ(s->Image1->x(), s->width() - Twips::toPixels(2000));
    EXPECT_FALSE(s->txtNo->isVisible());
    EXPECT_FALSE(s->chkArab->isVisible());
    EXPECT_FALSE(s->chkArab->isEnabled());
}

// Each row gives a stored copies value, the count expected in gPrintCount and the text expected in
// the box. The box keeps the stored text unless the value gives no count, in which case both show
// 1. Halves go to the even neighbour: "2.5" gives 2 and "3.5" gives 4. "40000" gives 1.
TEST_P(Foil, CopiesAreReadFromTheAccountsTitleAndANonNumberGivesOne)
{
    const QString title = "  Bank of ACC-1 (AC-ACC-1)";
    frmMain* f = face();
    const struct {
        const char* stored;  // nullptr: none
        int copies;
        const char* box;
    } cases[] = {
        {nullptr, 1, "1"},  {"3", 3, "3"},    {"abc", 1, "1"}, {"", 1, "1"},
        {"2.5", 2, "2.5"},  {"3.5", 4, "3.5"}, {"40000", 1, "1"}, {" 2 ", 2, " 2 "},
    };
    for (const auto& c : cases) {
        if (c.stored)
            modReg::saveSetting("Quillet", "Print", title, c.stored);
        // Preset to 99 so each case proves that showFoil wrote the count again.
        gPrintCount = 99;
        f->showFoil();
        EXPECT_EQ(gPrintCount, c.copies) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(strip()->txtNo->text(), c.box) << (c.stored ? c.stored : "(none)");
        // A number that is none is stored again as "1".
        EXPECT_EQ(modReg::getSetting("Quillet", "Print", title), c.box) << (c.stored ? c.stored : "(none)");
    }

    // Another account has a value of its own.
    modReg::saveSetting("Quillet", "Print", title, "3");
    // The second account has no stored count of its own, so loading it gives 1. Loading the first
    // again reads its 3 back.
    const int other = addAccount(1, "ACC-2");
    addDesign(other);
    f->loadAccount(other);
    EXPECT_EQ(strip()->Label1->text(), "  Bank of ACC-2 (AC-ACC-2)");
    EXPECT_EQ(gPrintCount, 1);
    f->loadAccount(acc);
    EXPECT_EQ(gPrintCount, 3);
}

TEST_P(Foil, RightPressOnTheStripOpensTheFacesMenuAsItStands)
{
    frmMain* f = shownFace();
    frmFoil* s = strip();
    f->ext->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{s->Label1, s->lblTot, s->Image1, s}) {
        // Captured inside the popup callback, so it records the Exit item's state while the menu
        // is open.
        std::optional<bool> exitInside;
        EXPECT_TRUE(onPopup([&] { QTest::mousePress(w, Qt::RightButton, {}, QPoint(3, 3)); },
                            [&](QMenu* m) {
                                EXPECT_EQ(m, f->bank);
                                exitInside = f->ext->isEnabled();
                            }))
            << w->objectName().toStdString();
        EXPECT_EQ(exitInside, std::optional<bool>(false)) << w->objectName().toStdString();
    }
    // A left press opens no menu. The release that follows leaves no button held for later tests.
    EXPECT_FALSE(onPopup([&] { QTest::mousePress(s->Label1, Qt::LeftButton, {}, QPoint(3, 3)); }, [](QMenu*) {}));
    QTest::mouseRelease(s->Label1, Qt::LeftButton, {}, QPoint(3, 3));
}

QUILLET_ENGINES(Foil);

}  // namespace
