/*
 * Tests of the cheque window's shell behaviour: the Ctrl shortcuts that toggle the stamp options
 * and the stored "apy" setting, the exit question and the closing of both database connections,
 * what loading and activation reset or apply, the twips layout of the bottom bar, and minimizing
 * and restoring with a tray icon. Each test gets the window from face() or shownFace(), drives it
 * with QTest or by calling its slots, then reads back widgets, globals, stored settings and the
 * texts DialogSeam recorded. Answers for message boxes are queued on DialogSeam before the call
 * that asks, and they are used in queue order. TEST_P tests run only once QUILLET_ENGINES
 * instantiates the suite at the end.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "ShellFixture.h"
#include "runtime/Twips.h"

using namespace ShellFixture;

namespace {

class Shell : public ShellTest {
protected:
    // Looks up the account's tblBankSettings key, then writes the given columns to that row. The
    // ASSERT returns only from this helper, so a caller keeps running after a failed update.
    void setSettings(int account, const Db::Row& values)
    {
        const QVariant key =
            Db::scalar(Db::main(), "SELECT BSAutokey FROM tblBankSettings WHERE AccAutokey = ?", {account});
        ASSERT_TRUE(Db::update(Db::main(), "tblBankSettings", key, values));
    }
};

TEST_P(Shell, CtrlAInThePayeeBoxTogglesTheStampAndSelectsNothing)
{
    // The stored value starts at "A". The test then expects "B" with the stamp on and "C" once
    // noneg is on.
    modReg::saveSetting("Quillet", "Settings", "apy", "A");
    frmMain* f = shownFace();
    // Precondition: the stamp starts off, so the first Ctrl+A must turn it on.
    ASSERT_FALSE(f->apay->isChecked());
    QLineEdit* payee = f->Combo1->lineEdit();
    f->Combo1->setFocus();
    QTest::keyClicks(payee, "ABC Traders");

    // In a plain line edit Ctrl+A would select all. Here the window takes it, so the typed text
    // stays and nothing is selected.
    QTest::keyClick(payee, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(f->apay->isChecked());
    EXPECT_FALSE(f->Image3->pixmap().isNull());
    EXPECT_EQ(modReg::getSetting("Quillet", "Settings", "apy"), "B");
    EXPECT_EQ(payee->text(), "ABC Traders");
    EXPECT_TRUE(payee->selectedText().isEmpty());

    // The second Ctrl+A turns the stamp off and clears Image3's picture again.
    QTest::keyClick(payee, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(f->apay->isChecked());
    EXPECT_TRUE(f->Image3->pixmap().isNull());

    // Sent to Text1 rather than the payee box, this shows the window's shortcut works from another
    // field.
    QTest::keyClick(f->Text1, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(f->noneg->isChecked());
    EXPECT_EQ(modReg::getSetting("Quillet", "Settings", "apy"), "C");

    // Ctrl with Shift is no shortcut of the window: the box has the key.
    QTest::keyClick(payee, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(f->apay->isChecked());
    EXPECT_TRUE(f->noneg->isChecked());
    // Typing after Ctrl+Shift+A appends to the text, which proves that key did not select or
    // replace anything.
    QTest::keyClicks(payee, "X");
    EXPECT_EQ(payee->text(), "ABC TradersX");
}

TEST_P(Shell, ExitAnsweredNoChangesNothingYesClosesBothConnectionsAndEnds)
{
    frmMain* f = shownFace();
    // This answer is used by the exit question. No must leave both connections open and the window
    // shown.
    DialogSeam::queueButton(QMessageBox::No);
    f->ext_Click();
    EXPECT_EQ(DialogSeam::messages(), QStringList({"Do you want to Exit?"}));
    // The test expects ended to be 0 after No and 1 after Yes.
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(Db::main().isOpen());
    EXPECT_TRUE(Db::images().isOpen());
    EXPECT_TRUE(f->isVisible());

    // The icon bar's exit icon runs the same.
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    // This opens the handler by its registered name, the path the icon bar takes. It returns false
    // if no opener has that name.
    ASSERT_TRUE(Openers::open("frmMain.ext_Click"));
    EXPECT_EQ(DialogSeam::messages(), QStringList({"Do you want to Exit?"}));
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(Db::main().isOpen());
    EXPECT_FALSE(Db::images().isOpen());
}

// Exit asks about a cheque typed on the face and not saved, naming it, after
// its own question: Enter there (a real box) keeps the cheque and the
// program; Save stores it, then the program ends.
TEST_P(Shell, ExitAsksAboutTheFacesChequeNotSavedAndEnterKeepsIt)
{
    frmMain* f = shownFace();
    // Words writes the figures with the account's symbol: the question
    // names the amount as the program's other messages do, without it.
    f->Combo1->setEditText("ABC Traders");
    f->Text1->setText("450");
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    // Words rewrote the typed "450" as the symbol plus two decimals: "450" becomes gCurSymbol +
    // "450.00".
    ASSERT_EQ(f->Text1->text(), gCurSymbol + "450.00");
    const QString asked = "The cheque window holds a cheque to \"ABC Traders\" for 450.00 that is not saved. Save it "
                          "before Quillet ends?";
    const TestSupport::RealBox box = TestSupport::realMessageBox([&] { f->ext_Click(); });
    EXPECT_EQ(box.texts, QStringList({"Do you want to Exit?", asked}));
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(Db::main().isOpen());
    EXPECT_EQ(f->Combo1->currentText(), "ABC Traders");
    EXPECT_EQ(f->Text1->text(), gCurSymbol + "450.00");

    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    // Two answers are used in order: Yes for the exit question, then Save for the unsaved cheque.
    DialogSeam::queueButton(QMessageBox::Save);
    f->ext_Click();
    // Only the first two texts are compared, because saving adds "Record Saved " after them.
    EXPECT_EQ(DialogSeam::messages().mid(0, 2), QStringList({"Do you want to Exit?", asked}));
    EXPECT_TRUE(DialogSeam::messages().contains("Record Saved ")) << DialogSeam::messages().join(" | ").toStdString();
    EXPECT_EQ(ended, 1);
}

TEST_P(Shell, LoadingClearsThePrintSwitchesAndTheEntry)
{
    // The flags are set before face() loads the window, so the checks below show that loading
    // clears them.
    gBatchPrint = gAddToReport = true;
    gDesignMode = true;
    frmMain* f = face();
    EXPECT_FALSE(gBatchPrint);
    EXPECT_FALSE(gAddToReport);
    EXPECT_FALSE(gDesignMode);
    // With the fixture's account loaded, newbank shows the same caption as cap.
    EXPECT_EQ(f->newbank->text(), f->cap->text());
    EXPECT_TRUE(f->Text1->text().isEmpty());
    EXPECT_TRUE(f->Text2->text().isEmpty());
    EXPECT_TRUE(f->Image1->isHidden());
    EXPECT_TRUE(f->Image2->isHidden());
    EXPECT_TRUE(f->lblExit->isHidden());
    EXPECT_EQ(f->Label6->text(), "ACC-1");
    // No notification area offscreen: the window works without the icon.
    EXPECT_EQ(f->Tray, nullptr);
}

TEST_P(Shell, ActivationAppliesTheSettingsAndTheAccountsDecimals)
{
    // Divisor 1000 must reach gDecimals, and the "mm/dd/yyyy" order must reach the date box, when
    // the window is shown.
    setSettings(acc, {{"ar", "1000"}, {"orient", "mm/dd/yyyy"}});
    modReg::saveSetting("Quillet", "Settings", "Ref", "1");
    modReg::saveSetting("Quillet", "Settings", "caps", "1");
    modReg::saveSetting("Quillet", "Settings", "balance", "1");
    // These start false so that only the stored "1" values can make them true.
    gWordsCaps = gShowBalance = false;
    modReg::saveSetting(modReg::exeName(), "lang", "amtLang", "Arabic");  // the strip's words language
    frmMain* f = face();
    ASSERT_EQ(gAmtLang, "Arabic");
    // This is set between loading and showing, so the expected "1000" can only come from
    // activation.
    gDecimals = "100";
    shownFace();
    EXPECT_EQ(gDecimals, "1000");
    EXPECT_TRUE(gWordsCaps);
    EXPECT_TRUE(gShowBalance);
    EXPECT_TRUE(f->Text3->isVisible());
    EXPECT_TRUE(f->Label1->isVisible());
    // "mm" is the month.
    EXPECT_EQ(f->dt->displayFormat(), "MM/dd/yyyy");
    EXPECT_EQ(f->Combo1->font().family(), "Arabic Transparent");
    EXPECT_EQ(f->Combo1->maxVisibleItems(), 5);
    // chSec takes the bottom bar's background, and the header strip takes the window's.
    EXPECT_EQ(f->chSec->palette().color(QPalette::Window), f->Label17->palette().color(QPalette::Window));
    ASSERT_NE(Forms::existing<frmFoil>(), nullptr);
    EXPECT_EQ(Forms::existing<frmFoil>()->palette().color(QPalette::Window),
              f->palette().color(QPalette::Window));
}

TEST_P(Shell, ActivationWithoutAnAccountStopsAfterTheDateFormat)
{
    // With no bank details Label6 stays empty. Activation then applies gChqDateFmt and leaves
    // Text3, Label1, gWordsCaps and gDecimals as they were.
    Db::exec(Db::main(), "DELETE FROM tblBankDetails");
    modReg::saveSetting("Quillet", "Settings", "Ref", "0");
    modReg::saveSetting("Quillet", "Settings", "caps", "not a number");
    gWordsCaps = true;
    gChqDateFmt = "dd-MMM-yyyy";
    frmMain* f = face();
    ASSERT_TRUE(f->Label6->text().isEmpty());
    gDecimals = "999";
    shownFace();
    EXPECT_EQ(f->dt->displayFormat(), "dd-MMM-yyyy");
    EXPECT_FALSE(f->Text3->isVisible());
    EXPECT_FALSE(f->Label1->isVisible());
    EXPECT_TRUE(gWordsCaps);  // a stored text that is no number changes nothing
    EXPECT_EQ(gDecimals, "999");
}

TEST_P(Shell, TheBottomBarAndItsButtonsFollowTheFace)
{
    frmMain* f = face();  // an 11520 x 5040 cheque
    // Each control is checked twice: once as a twips rectangle, and once as a widget geometry
    // through Twips::toPixels.
    const struct {
        QWidget* control;
        QRectF twips;
    } cases[] = {
        {f->Label17, {0, 4140, 11520, 855}}, {f->txtCno, {3360, 4490, 855, 315}},
        {f->Command3, {4320, 4490, 1000, 350}}, {f->Command2, {5400, 4490, 1000, 350}},
        {f->Command1, {6480, 4490, 1000, 350}}, {f->Command5, {7560, 4490, 1000, 350}},
        {f->Cmmand5, {60, 60, 615, 350}},      {f->Command4, {9000, 8400, 195, 195}},
        {f->Shape1, {0, 0, 11420, 5040}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f->twipsOf(c.control), c.twips) << c.control->objectName().toStdString();
        EXPECT_EQ(c.control->geometry(), Twips::toPixels(c.twips)) << c.control->objectName().toStdString();
    }
    // Line1 spans the full 11520 width. Image4's top is 1150 above the bottom edge (3890), and
    // lblCap sits at 370.
    EXPECT_EQ(f->twipsOf(f->Line1).width(), 11520);
    EXPECT_EQ(f->twipsOf(f->Image4).top(), 5040 - 1150);
    EXPECT_EQ(f->twipsOf(f->lblCap).top(), 370);
    EXPECT_EQ(f->Command1->text(), "&Words");
    EXPECT_EQ(f->Command2->toolTip(), "Print Cheque");
    EXPECT_EQ(f->Command5->toolTip(), "Save Cheque Entry");

    // A smaller cheque moves them with the bottom edge.
    f->setFaceSize(9000, 3600);
    // The height drops by 1440 (5040 to 3600), so the bar moves from 4140 to 2700 and Command5
    // from 4490 to 3050. Shape1 keeps its 100 short of the width: 8900.
    EXPECT_EQ(f->twipsOf(f->Label17), QRectF(0, 2700, 9000, 855));
    EXPECT_EQ(f->twipsOf(f->Command5), QRectF(7560, 3050, 1000, 350));
    EXPECT_EQ(f->twipsOf(f->Shape1), QRectF(0, 0, 8900, 3600));
}

TEST_P(Shell, MinimizeThenTheTrayBringsTheWindowAndTheStripBack)
{
    frmMain* f = shownFace();
    frmFoil* strip = Forms::existing<frmFoil>();
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(strip->isVisible());
    // As on a desktop with a notification area (the icon itself is not shown).
    ASSERT_EQ(f->Tray, nullptr);
    // The icon is parented to the window. The test deletes it and resets it to null at the end, so
    // the next test again starts without one.
    f->Tray = new QSystemTrayIcon(f);

    // With a tray icon, minimizing hides the window and its strip instead of leaving them in the
    // task bar.
    f->min->trigger();
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(strip->isVisible());

    f->Tray_Click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(strip->isVisible());
    // On return the strip is placed again from foilTwips, converted to pixels.
    EXPECT_EQ(strip->geometry(), Twips::toPixels(f->foilTwips()));

    // The small button below the face minimizes and hides both.
    f->Command4->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(f->isMinimized());
    EXPECT_FALSE(strip->isVisible());
    // max brings the window back to its normal state, not maximized, and shows the strip again.
    f->max->trigger();
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isMinimized());
    EXPECT_FALSE(f->isMaximized());
    EXPECT_TRUE(strip->isVisible());

    // While designing it does nothing.
    f->mDesign = true;
    f->Command4->click();
    EXPECT_TRUE(f->isVisible());
    f->mDesign = false;
    delete f->Tray;
    f->Tray = nullptr;
}

QUILLET_ENGINES(Shell);

}  // namespace
