#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "MastersFixture.h"
#include "masters/frmAccList.h"
#include "masters/frmAccount.h"
#include "runtime/modReg.h"

class AccountList : public MastersDb {
protected:
    void SetUp() override
    {
        MastersDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        zed = addAccount(QStringLiteral("ZED"), QStringLiteral("1"));
        abc = addAccount(QStringLiteral("ABC"), QStringLiteral("2"), QStringLiteral("0"));
        mid = addAccount(QStringLiteral("MID"), QStringLiteral("3"));
        addAccount(QStringLiteral("OTH"), QStringLiteral("9"), QStringLiteral("1"), addCompany(QStringLiteral("Other")));
        FaceLink::Hooks hooks;
        hooks.refreshAccountMenu = [this] { ++menuRebuilds; };
        FaceLink::install(hooks);
    }

    static QStringList column(frmAccList* w, int c)
    {
        QStringList out;
        for (int r = 0; r < w->FG->rowCount(); ++r)
            out << (w->FG->item(r, c) ? w->FG->item(r, c)->text() : QString());
        return out;
    }
    static QStringList comboNames(frmAccList* w)
    {
        QStringList out;
        for (int i = 0; i < w->Combo1->count(); ++i)
            out << w->Combo1->itemText(i);
        return out;
    }
    static QPoint cellCentre(frmAccList* w, int gridRow)
    {
        return w->FG->visualItemRect(w->FG->item(gridRow - 1, 2)).center();
    }
    static void clickRow(frmAccList* w, int gridRow)
    {
        QTest::mouseClick(w->FG->viewport(), Qt::LeftButton, {}, cellCentre(w, gridRow));
    }
    static void chooseInSearch(frmAccList* w, const QString& name)
    {
        w->Combo1->setFocus();
        QTest::keyClicks(w->Combo1, name);
    }

    // Opens the picker and lets act drive it while it is modal.
    int pickWith(const std::function<void(frmAccList*)>& act)
    {
        QTimer::singleShot(0, [act] {
            frmAccList* w = Forms::existing<frmAccList>();
            ASSERT_NE(w, nullptr);
            // Activation fills the search list.
            EXPECT_TRUE(QTest::qWaitForWindowActive(w, kWindowWaitMs));
            act(w);
            if (Forms::existing<frmAccList>() == w && w->isVisible())
                w->close();  // a failed step must not leave the test waiting
        });
        const int key = frmAccList::openPicker(nullptr);
        flush();
        return key;
    }

    int zed = 0, abc = 0, mid = 0;
    int menuRebuilds = 0;
};

TEST_P(AccountList, ShowAllListsInactiveAccountsAndIsRemembered)
{
    frmAccList::openManager(nullptr);
    frmAccList* w = Forms::existing<frmAccList>();
    ASSERT_NE(w, nullptr);
    w->Form_Activate();
    EXPECT_TRUE(w->chkAll->isChecked()) << "default: show all";
    EXPECT_FALSE(w->Command4->isEnabled());
    EXPECT_EQ(column(w, 2), (QStringList{"ABC", "MID", "ZED"})) << "by bank code";
    EXPECT_EQ(column(w, 1), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column(w, 0), (QStringList{QString::number(abc), QString::number(mid), QString::number(zed)}));
    EXPECT_EQ(column(w, 5), (QStringList{"No", "Yes", "Yes"}));
    EXPECT_EQ(w->FG->horizontalHeaderItem(2)->text(), "Bank Code");
    EXPECT_EQ(w->selectedRow(), 0);

    QTest::mouseClick(w->chkAll, Qt::LeftButton, {}, QPoint(8, w->chkAll->height() / 2));
    EXPECT_FALSE(w->chkAll->isChecked());
    EXPECT_EQ(column(w, 2), (QStringList{"MID", "ZED"}));
    EXPECT_EQ(modReg::getSetting("Quillet", "SecShow", "Key"), "0");

    // The search list keeps every account of the company, once, by name,
    // however often the list is activated.
    w->Form_Activate();
    w->Form_Activate();
    EXPECT_EQ(comboNames(w), (QStringList{"ABC-2", "MID-3", "ZED-1"}));

    QTest::keyClick(w, Qt::Key_Escape);  // "&Close"
    flush();
    EXPECT_EQ(Forms::existing<frmAccList>(), nullptr);
    EXPECT_EQ(menuRebuilds, 1) << "Close rebuilds the cheque window's bank menu";

    frmAccList::openManager(nullptr);
    w = Forms::existing<frmAccList>();
    EXPECT_FALSE(w->chkAll->isChecked()) << "the next opening restores the box";
    EXPECT_EQ(column(w, 2), (QStringList{"MID", "ZED"}));
}

TEST_P(AccountList, PickerHandsBackTheChosenAccountAndCloseHandsBackNone)
{
    // Select on a clicked row.
    int key = pickWith([](frmAccList* w) {
        EXPECT_EQ(w->windowTitle(), "Account List- Select a Bank");
        EXPECT_FALSE(w->Command2->isEnabled());
        EXPECT_FALSE(w->Command3->isEnabled());
        EXPECT_TRUE(w->Command4->isEnabled());
        clickRow(w, 2);
        QTest::mouseClick(w->Command4, Qt::LeftButton);
    });
    EXPECT_EQ(key, mid);
    EXPECT_EQ(gPickedAcc, QString::number(mid));
    EXPECT_EQ(gListRow, 0) << "Select leaves the remembered row";

    // A double-click on a row.
    key = pickWith([](frmAccList* w) {
        clickRow(w, 3);
        QTest::mouseDClick(w->FG->viewport(), Qt::LeftButton, {}, cellCentre(w, 3));
    });
    EXPECT_EQ(key, zed);
    EXPECT_EQ(gListRow, 3);

    // Find picks from the search list, an inactive account included.
    key = pickWith([](frmAccList* w) {
        chooseInSearch(w, QStringLiteral("ABC"));
        EXPECT_EQ(w->Combo1->currentText(), "ABC-2");
        EXPECT_EQ(w->selectedRow(), 1) << "choosing in the search list selects the row";
        QTest::mouseClick(w->Command5, Qt::LeftButton);
    });
    EXPECT_EQ(key, abc);

    // Select with nothing selected asks for a row and keeps the list open;
    // Close then hands back nothing. (Find remembered row 1, which the next
    // opening selects again: forget it.)
    EXPECT_EQ(gListRow, 1);
    gListRow = 0;
    const int rebuildsBefore = menuRebuilds;
    key = pickWith([](frmAccList* w) {
        QTest::mouseClick(w->Command4, Qt::LeftButton);
        EXPECT_EQ(DialogSeam::messages(), QStringList{w->lbl1->text()});
        EXPECT_EQ(Forms::existing<frmAccList>(), w);
        QTest::mouseClick(w->Command1, Qt::LeftButton);
    });
    EXPECT_EQ(key, 0);
    EXPECT_EQ(gPickedAcc, "0");
    EXPECT_EQ(menuRebuilds, rebuildsBefore + 1);
}

// "Design Chq" while the account manager is open, and "Add Bank" while the
// picker is: the list opens in the use asked for, its own action working; the
// list of the other use closes as its "&Close" closes it.
TEST_P(AccountList, EachUseOpensWorkingWhileTheOtherIsOpen)
{
    frmAccList::openManager(nullptr);
    ASSERT_NE(Forms::existing<frmAccList>(), nullptr);
    const int rebuildsBefore = menuRebuilds;
    int key = pickWith([](frmAccList* w) {
        EXPECT_EQ(w->windowTitle(), "Account List- Select a Bank");
        EXPECT_TRUE(w->Command4->isEnabled());
        EXPECT_FALSE(w->Command2->isEnabled());
        clickRow(w, 2);
        QTest::mouseClick(w->Command4, Qt::LeftButton);
    });
    EXPECT_EQ(key, mid);
    EXPECT_EQ(menuRebuilds, rebuildsBefore + 1) << "the manager closed as its Close closes it";
    EXPECT_EQ(Forms::existing<frmAccList>(), nullptr);

    key = pickWith([this](frmAccList*) {
        frmAccList::openManager(nullptr);
        frmAccList* m = Forms::existing<frmAccList>();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->windowTitle(), "Account List");
        EXPECT_FALSE(m->Command4->isEnabled());
        EXPECT_TRUE(m->Command2->isEnabled());
        EXPECT_TRUE(m->Command3->isEnabled());
        m->Form_Activate();
        clickRow(m, 3);
        QTest::mouseClick(m->Command2, Qt::LeftButton);
        frmAccount* e = Forms::existing<frmAccount>();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->lblRef->text(), QString::number(zed));
    });
    EXPECT_EQ(key, 0) << "the closed picker hands back no account";
    EXPECT_EQ(gPickedAcc, "0");
    ASSERT_NE(Forms::existing<frmAccList>(), nullptr);
    EXPECT_TRUE(Forms::existing<frmAccList>()->isVisible());
}

// "Design Chq" over the account manager with its editor open: the editor
// goes with the list, never left behind half filled. Typed entries are asked
// about first: Cancel keeps both and opens no picker, Discard stores nothing,
// Save stores them; an editor as it was loaded goes unasked.
TEST_P(AccountList, ThePickerClosesTheManagersEditorAskingAboutTypedEntries)
{
    const QString question = "This bank account holds entries that are not saved. Save them before closing?";
    const auto editorOn = [](const QString& name, const QString& typedName) {
        frmAccList::openManager(nullptr);
        frmAccList* m = Forms::existing<frmAccList>();
        m->Form_Activate();
        chooseInSearch(m, name);
        QTest::mouseClick(m->Command5, Qt::LeftButton);
        frmAccount* e = Forms::existing<frmAccount>();
        if (e && !typedName.isEmpty()) {
            e->txtBankName->setFocus();
            e->txtBankName->selectAll();
            QTest::keyClicks(e->txtBankName, typedName);
        }
        DialogSeam::clear();
        return e;
    };
    const auto bankName = [](int key) {
        return Db::scalar(db(), "SELECT Bank FROM tblAccount WHERE AccAutokey = ?", {key}).toString();
    };
    const auto pickFirstRow = [](frmAccList* w) {
        EXPECT_EQ(Forms::existing<frmAccount>(), nullptr) << "the editor went with the manager";
        clickRow(w, 1);
        QTest::mouseClick(w->Command4, Qt::LeftButton);
    };

    // Cancel: the manager and its editor stay as they were, no picker opens.
    frmAccount* e = editorOn("MID", "Half Typed");
    ASSERT_NE(e, nullptr);
    DialogSeam::queueButton(QMessageBox::Cancel);
    {
        // A picker opened by mistake would wait for a user: close it.
        QTimer stray;
        stray.setSingleShot(true);
        QObject::connect(&stray, &QTimer::timeout, [] {
            if (frmAccList* w = Forms::existing<frmAccList>(); w && w->Command4->isEnabled())
                w->close();
        });
        stray.start(0);
        EXPECT_EQ(frmAccList::openPicker(nullptr), 0);
    }
    EXPECT_EQ(DialogSeam::messages(), QStringList{question});
    frmAccList* manager = Forms::existing<frmAccList>();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isVisible());
    EXPECT_FALSE(manager->Command4->isEnabled()) << "still the manager";
    ASSERT_EQ(Forms::existing<frmAccount>(), e);
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->txtBankName->text(), "Half Typed");
    EXPECT_EQ(bankName(mid), "MID Bank");

    // Discard: nothing stored, the picker works.
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Discard);
    EXPECT_EQ(pickWith(pickFirstRow), abc);
    EXPECT_EQ(DialogSeam::messages(), QStringList{question});
    EXPECT_EQ(bankName(mid), "MID Bank");

    // Save: the typed entries are stored first.
    editorOn("MID", "Middle Bank");
    DialogSeam::queueButton(QMessageBox::Save);
    const int rebuildsBefore = menuRebuilds;
    EXPECT_EQ(pickWith(pickFirstRow), abc);
    EXPECT_EQ(DialogSeam::messages(), QStringList{question});
    EXPECT_EQ(bankName(mid), "Middle Bank");
    EXPECT_EQ(menuRebuilds, rebuildsBefore + 1) << "the manager closed as its Close closes it";

    // Nothing typed: no question.
    ASSERT_NE(editorOn("ZED", QString()), nullptr);
    EXPECT_EQ(pickWith(pickFirstRow), abc);
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << DialogSeam::messages().join('|').toStdString();
    EXPECT_EQ(bankName(zed), "ZED Bank");
}

TEST_P(AccountList, ManagerOpensTheEditorAndRestoresTheRowOnReturn)
{
    gPickedAcc = QStringLiteral("0");
    frmAccList::openManager(nullptr);
    frmAccList* w = Forms::existing<frmAccList>();
    w->Form_Activate();

    // A double-click does nothing here; Edit without a row neither.
    clickRow(w, 3);
    QTest::mouseDClick(w->FG->viewport(), Qt::LeftButton, {}, cellCentre(w, 3));
    EXPECT_EQ(Forms::existing<frmAccList>(), w);
    EXPECT_EQ(gPickedAcc, "0");
    EXPECT_EQ(Forms::existing<frmAccount>(), nullptr);
    w->FG->clearSelection();
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    EXPECT_EQ(Forms::existing<frmAccount>(), nullptr);

    clickRow(w, 2);
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    frmAccount* e = Forms::existing<frmAccount>();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->lblRef->text(), QString::number(mid));
    EXPECT_EQ(e->txtBcode->text(), "MID");
    EXPECT_EQ(gListRow, 2);

    // Add New while the editor is open brings it forward unchanged.
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    EXPECT_EQ(Forms::existing<frmAccount>(), e);
    EXPECT_EQ(e->txtBcode->text(), "MID");

    // Saving in the editor, then returning to the list: the row is restored.
    e->txtBankName->setText(QStringLiteral("Middle Bank"));
    QTest::mouseClick(e->Command2, Qt::LeftButton);
    flush();
    w->FG->clearSelection();
    w->Form_Activate();
    EXPECT_EQ(w->selectedRow(), 2);
    EXPECT_EQ(column(w, 3).at(1), "Middle Bank");

    // Find opens the chosen account, the list stays open.
    chooseInSearch(w, QStringLiteral("ZED"));
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    e = Forms::existing<frmAccount>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->txtBcode->text(), "ZED");
    EXPECT_EQ(Forms::existing<frmAccList>(), w);
}

TEST_P(AccountList, CompanyWithoutAccountsShowsOnlyTheHeader)
{
    gCompKey = addCompany(QStringLiteral("Empty"));
    const int key = pickWith([](frmAccList* w) {
        EXPECT_EQ(w->FG->rowCount(), 0);
        EXPECT_EQ(w->Combo1->count(), 0);
        QTest::mouseClick(w->Command5, Qt::LeftButton);  // Find with nothing chosen: nothing
        EXPECT_EQ(Forms::existing<frmAccList>(), w);
        QTest::mouseClick(w->Command4, Qt::LeftButton);
        EXPECT_EQ(DialogSeam::messages().size(), 1);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_EQ(key, 0);
}

QUILLET_ENGINES(AccountList);
