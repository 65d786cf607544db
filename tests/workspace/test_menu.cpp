/*
 * Tests the main window's "bank" menu: its items, captions and shortcuts, which items a login type
 * greys or refuses, the window each item opens and with what owner, how the popups from the tray,
 * keys, buttons and presses set "Exit", "Select Bank" and "Settings", the toolbar toggle, and the
 * voucher search. Each test gets the window from the fixture with face() or shownFace(). It then
 * fires an item, handler or input event and reads what the fixture recorded: the windows opened in
 * "opened", the dialogs in DialogSeam, and the menu's state inside onPopup's callback.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>

#include "ShellFixture.h"
#include "masters/frmSettings.h"

using namespace ShellFixture;

namespace {

// What a menu holds, one entry per item: its name and caption, "-" for a
// rule, submenus as "name>" followed by their items.
QStringList itemsOf(const QMenu* menu)
{
    // Lines come out in menu order, so the comparison also checks the order. A submenu adds two
    // spaces of indent per level of nesting, for example "sssss=Select Bank" followed by "
    // bankname(0)=Bank Names".
    QStringList out;
    for (const QAction* a : menu->actions()) {
        // A separator always prints "-", whatever text it carries; hidden items stay listed but
        // are marked, so an invisible item is still checked for its place.
        QString line = a->objectName() + "=" + (a->isSeparator() ? QString("-") : a->text());
        if (!a->isVisible())
            line += " (hidden)";
        out << line;
        // The submenu's own action is listed first, then its items beneath it.
        if (a->menu()) {
            for (const QString& inner : itemsOf(a->menu()))
                out << "  " + inner;
        }
    }
    return out;
}

// Gives the parameterized tests the name "Menu"; the instantiation at the end of the file runs
// them.
class Menu : public ShellTest {};

TEST_P(Menu, HoldsEveryItemInOrderWithItsCaption)
{
    frmMain* f = face();
    // Captions must match exactly, trailing spaces included: "Maximize" has nine trailing spaces
    // and "Exit" is padded with 51. "&&" stays doubled because text() keeps the escape.
    const QStringList expected = {
        "newbank=New Cheque Design", "ren=Clear", "addParty=Add Party", "chpv=Print Cheque+ PV",
        "findV=Find Voucher", "ln1=-", "sssss=Select Bank", "  bankname(0)=Bank Names", "  bankname(2)=ACC-1",
        "ln2=-", "createacc=Create Bank Accounts", "chkAutoformat=Select Cheque Design (hidden)",
        "upData=Upgrade Data", "mnuSettings=Settings", "chDate=Change Date Format",
        "backup=Backup && Restore", "CompDet=Company Details", "ins=Insert", "  apay=Account Payee",
        "  noneg=Non Negotiable", "rpt=Reports", "ln5=-", "mnuUser=Manage User", "  chgpass=Change Password",
        "  lnuser=-", "  addUser=Add User", "bpr=Batch Printing", "  cbatch=Create Batch                 ",
        "  bprint=Batch Print", "  impExcel=Import From Excel", "  mbatch=Manual Batch ", "ln12=-",
        "hideTool=Hide Toolbar", "max=Maximize         ", "min=Minimize", "abt=Contact Us", "ln11=-",
        "ext=Exit" + QString(51, ' ')};
    EXPECT_EQ(itemsOf(f->bank), expected);
    EXPECT_EQ(f->findV->shortcut(), QKeySequence("Ctrl+F"));
    EXPECT_EQ(f->apay->shortcut(), QKeySequence("Ctrl+A"));
    EXPECT_EQ(f->noneg->shortcut(), QKeySequence("Ctrl+N"));
    // The "&&" shows as one "&".
    EXPECT_EQ(f->backup->iconText(), "Backup & Restore");
}

// A "User" login: the functions reserved to "Admin" are greyed, and refuse
// where they act; "admin" in lower case is no administrator.
TEST_P(Menu, UserLoginGreysAndRefusesTheAdministratorsFunctions)
{
    // The login type is set before the face is fetched, so the greying below reflects a "User"
    // login.
    gUserType = "User";
    frmMain* f = face();
    EXPECT_FALSE(f->addUser->isEnabled());
    EXPECT_FALSE(f->upData->isEnabled());
    EXPECT_TRUE(f->newbank->isEnabled());
    EXPECT_TRUE(f->mnuSettings->isEnabled());
    EXPECT_TRUE(f->CompDet->isEnabled());
    EXPECT_TRUE(f->chgpass->isEnabled());

    // When "refusal" is null the handler must open "window" and show no message; otherwise nothing
    // may open and exactly that text must appear, including the two trailing spaces of "Access
    // denied  ".
    const struct {
        const char* type;
        void (frmMain::*handler)();
        const char* window;
        const char* refusal;
    } cases[] = {
        {"User", &frmMain::addUser_Click, "frmUser", "Access denied  "},
        {"User", &frmMain::upData_Click, "frmUpgrade", "Access denied  "},
        {"User", &frmMain::CompDet_Click, "frmCompLst", "Sorry....No permission to access the Company Details"},
        {"admin", &frmMain::CompDet_Click, "frmCompLst", "Sorry....No permission to access the Company Details"},
        {"admin", &frmMain::addUser_Click, "frmUser", "Access denied  "},
        {"Admin", &frmMain::CompDet_Click, "frmCompLst", nullptr},
        {"Admin", &frmMain::addUser_Click, "frmUser", nullptr},
        {"Admin", &frmMain::upData_Click, "frmUpgrade", nullptr},
    };
    for (const auto& c : cases) {
        gUserType = c.type;
        // Both records are cleared for each case, so each check sees only that case's handler.
        opened.clear();
        DialogSeam::clear();
        (f->*c.handler)();
        const std::string what = std::string(c.type) + " " + c.window;
        if (c.refusal) {
            EXPECT_TRUE(opened.isEmpty()) << what;
            EXPECT_EQ(DialogSeam::messages(), QStringList({c.refusal})) << what;
        } else {
            EXPECT_EQ(openedWindows(), QStringList({c.window})) << what;
            EXPECT_TRUE(DialogSeam::messages().isEmpty()) << what;
        }
    }

    // An administrator's popup enables both items again.
    gUserType = "Admin";
    // The second callback is empty: only the enabling done by the popup itself is checked
    // afterwards.
    EXPECT_TRUE(onPopup([&] { f->Cmmand5_Click(); }, [](QMenu*) {}));
    EXPECT_TRUE(f->addUser->isEnabled());
    EXPECT_TRUE(f->upData->isEnabled());
}

TEST_P(Menu, EveryItemHasItsWindowAndAWindowThatArrivesIsOfferedOnTheNextPopup)
{
    Openers::clear();
    // With every opener registered, every listed item should be enabled.
    Openers::registerAll();
    frmMain* f = face();
    for (QAction* a : {f->chpv, f->findV, f->addParty, f->newbank, f->createacc, f->ren, f->mnuSettings, f->chDate,
                       f->rpt, f->backup, f->upData, f->abt, f->hideTool, f->max, f->min, f->ext, f->CompDet,
                       f->chgpass, f->addUser, f->bprint, f->impExcel, f->cbatch, f->mbatch})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

    // Without the voucher window Ctrl+F asks nothing.
    Openers::clear();
    // With no openers registered, Ctrl+F must not even take an input dialog.
    f->Form_KeyDown(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(DialogSeam::taken().isEmpty());

    // A window that arrives is offered from the next popup on.
    Openers::set("frmPChange", [this] { opened.append(Opened{"frmPChange", QVariant()}); });
    bool enabledInside = false;
    EXPECT_TRUE(onPopup([&] { f->popupMenu(frmMain::MenuSource::CtrlM, QPoint(10, 10)); },
                        [&](QMenu*) { enabledInside = f->chgpass->isEnabled(); }));
    EXPECT_TRUE(enabledInside);
}

TEST_P(Menu, ItemsOpenTheirWindowsWithTheOwnerTheyNeed)
{
    frmMain* f = face();
    // Expected back below as the "lbldec" field handed to the voucher window.
    gDecimals = "1000";  // as the face's account sets it
    // The order of these triggers fixes the indices read below: [0] bprint, [1] impExcel, [2]
    // addParty, [3] Command3, [4] chpv. impExcel opens the batch window too, and addParty and
    // Command3 both open the payee list.
    f->bprint->trigger();
    f->impExcel->trigger();
    f->addParty->trigger();
    f->Command3->click();
    f->chpv->trigger();
    f->createacc->trigger();
    f->rpt->trigger();
    f->cbatch->trigger();
    f->backup->trigger();
    f->chgpass->trigger();
    ASSERT_EQ(openedWindows(), QStringList({"frmBPrint", "frmBPrint", "frmPartyLst", "frmPartyLst", "frmPVCh",
                                            "frmAccList", "frmRep", "frmBatch", "frmBackup", "frmPChange"}));
    // The same batch window: owned by the icon bar, or by the cheque window.
    EXPECT_EQ(opened[0].value, QVariant("frmMdi"));
    EXPECT_EQ(opened[1].value, QVariant("frmMain"));
    // The menu's payee list is owned by the cheque window, the button's not.
    EXPECT_EQ(opened[2].value, QVariant("frmMain"));
    // An invalid value means the button opened the payee list with no owner recorded.
    EXPECT_FALSE(opened[3].value.isValid());
    EXPECT_EQ(opened[4].value.toMap().value("lbldec"), QVariant("1000"));
}

TEST_P(Menu, SettingsItemOpensTheDialogOnTheFacesAccount)
{
    frmMain* f = face();
    // The settings dialog should show this same account number in lblRef.
    ASSERT_EQ(f->MBankauto, acc);
    f->mnuSettings->trigger();
    // existing() is expected to return the instance the item created, and null if none was made.
    frmSettings* s = Forms::existing<frmSettings>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->lblRef->text(), QString::number(acc));
}

// The tray's popup greys "Exit"; Ctrl+M leaves it so; the "Menu" button
// enables it again.
TEST_P(Menu, TrayPopupGreysExitUntilAPopupOfTheWindowItself)
{
    frmMain* f = shownFace();
    // Returns nullopt when no menu popped up, otherwise the enabled state of "Exit" read while the
    // menu is open; it also checks that the menu shown is the window's own.
    const auto exitWhenOpen = [&](const std::function<void()>& pop) {
        std::optional<bool> enabled;
        onPopup(pop, [&](QMenu* m) {
            EXPECT_EQ(m, f->bank);
            enabled = f->ext->isEnabled();
        });
        return enabled;
    };
    // Tray_MouseDown with 2 pops the menu with Exit greyed, and the Ctrl+M popup that follows
    // keeps it greyed; with 1 no menu appears.
    EXPECT_EQ(exitWhenOpen([&] { f->Tray_MouseDown(2); }), std::optional<bool>(false));
    EXPECT_EQ(exitWhenOpen([&] { QTest::keyClick(f->Text1, Qt::Key_M, Qt::ControlModifier); }),
              std::optional<bool>(false));
    EXPECT_EQ(exitWhenOpen([&] { f->Tray_MouseDown(1); }), std::nullopt);  // no menu
    EXPECT_EQ(exitWhenOpen([&] { QTest::mouseClick(f->Cmmand5, Qt::LeftButton); }), std::optional<bool>(true));

    // Exit is greyed again before each press, so each press is shown to re-enable it on its own.
    f->ext->setEnabled(false);  // as the tray left it; the bar's right press
    EXPECT_EQ(exitWhenOpen([&] { QTest::mousePress(f->Label17, Qt::RightButton, {}, QPoint(5, 5)); }),
              std::optional<bool>(true));
    f->ext->setEnabled(false);
    EXPECT_EQ(exitWhenOpen([&] { QTest::mousePress(f->Image3, Qt::RightButton, {}, QPoint(1, 1)); }),
              std::optional<bool>(true));
}

// Design mode seen by the menu: the caption of "New Cheque Design".
TEST_P(Menu, EnteringDesignThroughTheMenuButtonGreysSelectBankAndSettingsAfterwards)
{
    frmMain* f = shownFace();
    // Stands in for design mode's own handler (which would ask for an
    // account in a modal picker): it only swaps the caption.
    QObject::disconnect(f->newbank, &QAction::triggered, f, nullptr);
    QObject::connect(f->newbank, &QAction::triggered, f, [f] {
        f->newbank->setText(f->designCaption() ? f->cap->text() : f->cap1->text());
    });
    const auto stateInside = [&](const std::function<void()>& pop, bool chooseDesign) {
        std::pair<bool, bool> state;
        // The state is read before the click, so it shows what the popup set up, not the effect of
        // choosing the item.
        EXPECT_TRUE(onPopup(pop, [&](QMenu* m) {
            state = {f->sssss->menuAction()->isEnabled(), f->mnuSettings->isEnabled()};
            if (chooseDesign)
                clickItem(m, f->newbank);
        }));
        return state;
    };
    const auto menuButton = [&] { QTest::mouseClick(f->Cmmand5, Qt::LeftButton); };

    // First popup: outside design, both enabled, choosing enters design. Second: both greyed,
    // choosing leaves. Third: both enabled again.
    EXPECT_EQ(stateInside(menuButton, true), std::make_pair(true, true));
    ASSERT_TRUE(f->designCaption());
    EXPECT_EQ(stateInside(menuButton, true), std::make_pair(false, false));  // leaves design mode
    ASSERT_FALSE(f->designCaption());
    EXPECT_EQ(stateInside(menuButton, false), std::make_pair(true, true));

    // Entered elsewhere (the icon bar): the first popup still offers both,
    // and greys them for the ones that follow; Ctrl+M changes nothing.
    f->newbank->setText(f->cap1->text());
    EXPECT_EQ(stateInside([&] { f->Form_KeyDown(Qt::Key_M, Qt::ControlModifier); }, false),
              std::make_pair(true, true));
    EXPECT_EQ(stateInside(menuButton, false), std::make_pair(true, true));
    // Only a popup from the menu button after the first one greys the two items.
    EXPECT_EQ(stateInside(menuButton, false), std::make_pair(false, false));
}

TEST_P(Menu, PressesOnTheFaceShowSelectBankAndTheRightOnePopsTheMenuUp)
{
    frmMain* f = shownFace();
    f->sssss->menuAction()->setVisible(false);
    // A point near the right edge, asserted empty, so the press lands on the form itself and not a
    // child control.
    const QPoint empty(f->width() - 20, 60);  // no control there
    ASSERT_EQ(f->childAt(empty), nullptr);

    // A left press reveals "Select Bank" but pops no menu; the release completes the press before
    // the next one.
    EXPECT_FALSE(onPopup([&] { QTest::mousePress(f, Qt::LeftButton, {}, empty); }, [](QMenu*) {}));
    QTest::mouseRelease(f, Qt::LeftButton, {}, empty);
    EXPECT_TRUE(f->sssss->menuAction()->isVisible());

    f->sssss->menuAction()->setVisible(false);
    f->ext->setEnabled(false);
    bool exitInside = false;
    // A right press both pops the menu with Exit enabled and reveals "Select Bank".
    EXPECT_TRUE(onPopup([&] { QTest::mousePress(f, Qt::RightButton, {}, empty); },
                        [&](QMenu*) { exitInside = f->ext->isEnabled(); }));
    EXPECT_TRUE(exitInside);
    EXPECT_TRUE(f->sssss->menuAction()->isVisible());

    // A caption takes its own presses.
    ASSERT_TRUE(f->Label2->isVisible());
    // The press goes to the label, which pops nothing.
    EXPECT_FALSE(onPopup([&] { QTest::mousePress(f->Label2, Qt::RightButton, {}, QPoint(2, 2)); }, [](QMenu*) {}));
}

TEST_P(Menu, HideToolbarAnsweredNoKeepsTheIconBarAndOffersToShowIt)
{
    frmMdi* mdi = Forms::get<frmMdi>();
    mdi->show();
    frmMain* f = face();
    // The answer the next question will receive.
    DialogSeam::queueButton(QMessageBox::No);
    f->hideTool->trigger();
    QCoreApplication::processEvents();  // runs once the menu has closed
    ASSERT_EQ(Forms::existing<frmMdi>(), mdi);
    EXPECT_TRUE(mdi->isVisible());
    // The question shown is the icon bar's lblExit caption.
    EXPECT_EQ(DialogSeam::messages(), QStringList({mdi->lblExit->text()}));
    EXPECT_EQ(f->hideTool->text(), "Show Toolbar");
    // Answering No stores "0" under the "hide" setting and does not end the program.
    EXPECT_EQ(modReg::getSetting("quillet", "mdi", "hide"), "0");
    EXPECT_EQ(ended, 0);

    f->hideTool->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->hideTool->text(), "Hide Toolbar");
    EXPECT_TRUE(mdi->isVisible());
    // DialogSeam was not cleared, so a count still at 1 proves showing the toolbar asked nothing.
    EXPECT_EQ(DialogSeam::messages().size(), 1);  // no second question

    // Yes ends the program from the icon bar, which unloads the face.
    DialogSeam::queueButton(QMessageBox::Yes);
    // The QPointer turns null once the face is destroyed, which is how its unloading is observed.
    QPointer<frmMain> alive(f);
    f->hideTool->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(alive.isNull());
    // Ending the program also closes the main database.
    EXPECT_FALSE(Db::main().isOpen());
}

TEST_P(Menu, FindVoucherOpensTheCompanysVoucherByNumber)
{
    const auto voucher = [](int comp, const QString& no, int cheque) {
        Db::insert(Db::main(), "tblPV", {{"pvno", no}, {"bank", "ACC-1"}, {"chkAutokey", cheque},
                                         {"compAutokey", comp}});
    };
    // The other company also has voucher "00012"; its cheque 777 must never be chosen. Company 1
    // has two "00012" rows, and the first, 501, is the one expected.
    const int other = addCompany("Other");
    voucher(other, "00012", 777);
    voucher(1, "00012", 501);
    voucher(1, "00012", 502);
    voucher(1, "00013", 601);
    frmMain* f = face();

    const struct {
        const char* answer;
        int cheque;           // 0: nothing opens
        const char* message;  // nullptr: none
    } cases[] = {
        {"12", 501, nullptr},  {" 13 ", 601, nullptr}, {"99", 0, "Voucher not Found"},
        {"", 0, nullptr},      {"abc", 0, nullptr},    {"0", 0, nullptr},
        {"12abc", 0, nullptr},
    };
    for (const auto& c : cases) {
        opened.clear();
        DialogSeam::clear();
        DialogSeam::queueText(c.answer);
        f->findV->trigger();
        // Every answer, valid or not, must first have been asked for through an input dialog with
        // this prompt.
        ASSERT_FALSE(DialogSeam::taken().isEmpty()) << c.answer;
        EXPECT_EQ(DialogSeam::taken().first().text, "Enter the voucher Number");
        EXPECT_EQ(DialogSeam::messages(), c.message ? QStringList({c.message}) : QStringList()) << c.answer;
        if (!c.cheque) {
            EXPECT_TRUE(opened.isEmpty()) << c.answer;
            continue;
        }
        ASSERT_EQ(openedWindows(), QStringList({"frmPVCh"})) << c.answer;
        // The voucher window gets the cheque key as both lblRef and lblNew, with Command12 set.
        const QVariantMap v = opened.first().value.toMap();
        EXPECT_EQ(v.value("lblRef").toInt(), c.cheque) << c.answer;
        EXPECT_EQ(v.value("lblNew").toInt(), c.cheque) << c.answer;
        EXPECT_TRUE(v.value("Command12").toBool()) << c.answer;
    }
    // A read that fails is said so, with the database's reason: it is not
    // "Voucher not Found".
    ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblPV RENAME TO tblPVAway"));
    opened.clear();
    DialogSeam::clear();
    DialogSeam::queueText("12");
    f->findV->trigger();
    const QStringList shown = DialogSeam::messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("The vouchers could not be read:\n")) << shown[0].toStdString();
    // Longer than the prefix alone, so the database's reason follows it.
    EXPECT_GT(shown[0].size(), QString("The vouchers could not be read:\n").size());
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblPVAway RENAME TO tblPV"));

    // Ctrl+F in any box of the face asks the same.
    opened.clear();
    DialogSeam::queueText("13");
    // The face is shown so that the key click on Text1 is delivered.
    f->show();
    QTest::keyClick(f->Text1, Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(openedWindows(), QStringList({"frmPVCh"}));
    EXPECT_EQ(opened.first().value.toMap().value("lblRef").toInt(), 601);
}

// The TEST_P cases above run only through this instantiation.
QUILLET_ENGINES(Menu);

}  // namespace
