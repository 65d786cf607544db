// The user window and the password window driven offscreen.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "CompanyFixture.h"
#include "MemoryKeyring.h"
#include "app/Keyring.h"
#include "app/Openers.h"
#include "app/frmLogin.h"
#include "masters/Users.h"
#include "masters/frmPChange.h"
#include "masters/frmUser.h"
#include "runtime/modReg.h"

namespace {
// The window's message text, trailing spaces included; messages are compared exactly.
const QString kEnterAll = QStringLiteral("Enter all Details                ");
const QString kQuestion = QStringLiteral("Do you want to Remove the Selected User");

// Focus first so the key clicks reach the box as typing would, through the window's own handlers.
void type(QWidget* box, const QString& text)
{
    box->setFocus();
    QTest::keyClicks(box, text);
}
// keyClicks appends to what is there, so the box is cleared first.
void retype(QLineEdit* box, const QString& text)
{
    box->clear();
    type(box, text);
}
}  // namespace

class UserWindow : public CompanyDb {
protected:
    // Registration is reset on each open so an earlier test leaves nothing behind; returns the
    // open form, or nullptr when opening made none.
    frmUser* open()
    {
        Openers::clear();
        Openers::registerAll();
        EXPECT_TRUE(Openers::open("frmUser"));
        return Forms::existing<frmUser>();
    }
    // The list's texts in display order.
    static QStringList names(frmUser* w)
    {
        QStringList out;
        for (int i = 0; i < w->lstUser->count(); ++i)
            out << w->lstUser->item(i)->text();
        return out;
    }
    // Exactly one exact match is required; the click on its centre selects it through the mouse,
    // as a user would. A failed ASSERT here leaves only this helper.
    static void select(frmUser* w, const QString& name)
    {
        const auto found = w->lstUser->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        QTest::mouseClick(w->lstUser->viewport(), Qt::LeftButton, {},
                          w->lstUser->visualItemRect(found.first()).center());
    }
    // Moves with the arrow keys toward the target index, Up when past it, else Down; for example
    // from none chosen (-1) to index 1 takes two Down presses. Three presses at most, then the
    // chosen text is asserted.
    static void chooseType(frmUser* w, const QString& t)
    {
        // The arrow keys walk the list; none chosen counts as above the first.
        w->Combo1->setFocus();
        const int target = w->Combo1->findText(t);
        for (int i = 0; i < 3 && w->Combo1->currentIndex() != target; ++i)
            QTest::keyClick(w->Combo1, w->Combo1->currentIndex() > target ? Qt::Key_Up : Qt::Key_Down);
        ASSERT_EQ(w->Combo1->currentText(), t);
    }
    static void press(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
};

TEST_P(UserWindow, AddStoresUpperCaseWithHashAndRefusesNamesTakenInTheCompany)
{
    // CLERK2 belongs to another company, so company 1 may add it later.
    addUser(addCompany("Other"), "CLERK2", "User");
    frmUser* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "User List");
    EXPECT_EQ(w->Command1->text(), "&Add");
    // No type is chosen when the window opens.
    EXPECT_EQ(w->Combo1->currentIndex(), -1);
    EXPECT_EQ(names(w), QStringList{"Admin"});

    type(w->Text1, "o'neil");
    type(w->Text2, "pw");
    chooseType(w, "User");
    press(w->Command1);
    // A saved add shows no message.
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    EXPECT_EQ(names(w), (QStringList{"Admin", "O'NEIL"}));
    EXPECT_EQ(w->Text1->text(), "");
    EXPECT_EQ(w->Text2->text(), "");
    EXPECT_EQ(w->Combo1->currentText(), "User") << "the type stays chosen";
    // `count` returns the query's first value, here the new user's key.
    const int key = count("SELECT UserAutokey FROM tblLogin WHERE username1 = ?", {"O'NEIL"});
    EXPECT_TRUE(Password::isHash(stored(key)));
    EXPECT_TRUE(Password::verify("pw", stored(key)));
    // The value read is the row's company, which must be company 1.
    EXPECT_EQ(count("SELECT compAutokey FROM tblLogin WHERE UserAutokey = ?", {key}), 1);

    // The same name in any case is taken; the name of another company's user is not.
    const struct {
        QString name, type;
        QString message;
    } cases[] = {
        {"O'Neil", "User", w->lbl3->text()},
        {"", "User", kEnterAll},
        {"clerk2", "", kEnterAll},
        {"clerk2", "Admin", QString()},
    };
    for (const auto& c : cases) {
        DialogSeam::clear();
        // The index is set directly because an empty type needs -1, which chooseType cannot assert
        // on.
        retype(w->Text1, c.name);
        w->Combo1->setCurrentIndex(w->Combo1->findText(c.type));
        press(w->Command1);
        EXPECT_EQ(DialogSeam::messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message})
            << c.name.toStdString();
    }
    // Only the saved add joined the list, after the users already there.
    EXPECT_EQ(names(w), (QStringList{"Admin", "O'NEIL", "CLERK2"}));
}

TEST_P(UserWindow, EditAndUpdateWriteTheLoadedUser)
{
    const int clerk = addUser(1, "CLERK", "User", Password::hash("old"));
    const int typist = addUser(1, "TYPIST", "User");
    const QString clerkHash = stored(clerk);
    frmUser* w = open();
    select(w, "CLERK");
    // Command4 loads the selected user into the boxes and switches the Add button to Update;
    // lblRef holds the loaded key.
    press(w->Command4);
    EXPECT_EQ(w->lblRef->text(), QString::number(clerk));
    EXPECT_EQ(w->Text1->text(), "CLERK");
    EXPECT_EQ(w->Text2->text(), "") << "the password is never shown";
    EXPECT_EQ(w->Combo1->currentText(), "User");
    EXPECT_EQ(w->Command1->text(), "&Update");

    // A rename onto another user is refused and the mode stays.
    retype(w->Text1, "typist");
    press(w->Command1);
    EXPECT_EQ(DialogSeam::messages(), QStringList{w->lbl3->text()});
    // After a refusal the window stays in Update mode with the same user loaded.
    EXPECT_EQ(w->Command1->text(), "&Update");

    // The selection moves before Update: the loaded user is written, its
    // password kept.
    retype(w->Text1, "clerk");
    chooseType(w, "Admin");
    // The list now points at TYPIST, but Update writes the user whose key is in lblRef, CLERK.
    select(w, "TYPIST");
    DialogSeam::clear();
    press(w->Command1);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    // A saved Update returns the button to Add.
    EXPECT_EQ(w->Command1->text(), "&Add");
    EXPECT_EQ(Users::load(db(), 1, clerk)->type, "Admin");
    EXPECT_EQ(Users::load(db(), 1, typist)->type, "User");
    EXPECT_EQ(stored(clerk), clerkHash);

    // With a password typed, it replaces the stored one.
    select(w, "CLERK");
    press(w->Command4);
    type(w->Text2, "new");
    press(w->Command1);
    EXPECT_TRUE(Password::verify("new", stored(clerk)));
    EXPECT_FALSE(Password::verify("old", stored(clerk)));

    // The company's last "Admin" stays one.
    select(w, "CLERK");
    press(w->Command4);
    chooseType(w, "User");
    press(w->Command1);
    select(w, "Admin");
    press(w->Command4);
    chooseType(w, "User");
    DialogSeam::clear();
    press(w->Command1);
    // Demoting the last Admin shows lblLastAdmin's text and leaves the type as it was.
    EXPECT_EQ(DialogSeam::messages(), QStringList{w->lblLastAdmin->text()});
    EXPECT_EQ(Users::load(db(), 1, 1)->type, "Admin");
}

TEST_P(UserWindow, DeleteGuards)
{
    // Each setup builds the users and cheques one delete case needs.
    enum class Setup { OnlyUser, Cheques, NamesakeCheques, Self, LastAdmin, AnswerNo, AnswerYes };
    const struct {
        Setup setup;
        const char* target;
        bool asked;
        bool deleted;
        const char* message;  // the label whose text is shown, "" for none
    } cases[] = {
        {Setup::OnlyUser, "Admin", false, false, "lbl2"},
        {Setup::Self, "Admin", false, false, "lblSelf"},
        {Setup::LastAdmin, "Admin", false, false, "lblLastAdmin"},
        {Setup::Cheques, "CLERK", true, false, "lbl1"},
        {Setup::AnswerNo, "CLERK", true, false, ""},
        {Setup::NamesakeCheques, "CLERK", true, true, ""},
        {Setup::AnswerYes, "CLERK", true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target + std::to_string(int(c.setup)));
        // Each case starts from the seeded Admin alone, no cheques, acting as user 1.
        Db::exec(db(), "DELETE FROM tblLogin WHERE UserAutokey <> 1");
        Db::exec(db(), "DELETE FROM tblChequeDet");
        gUserKey = 1;
        if (c.setup != Setup::OnlyUser) {
            const int clerk = addUser(1, "CLERK", "User");
            if (c.setup == Setup::Cheques)
                addCheque(1, clerk);
            if (c.setup == Setup::LastAdmin)
                gUserKey = clerk;
        }
        if (c.setup == Setup::NamesakeCheques)
            addCheque(2, addUser(2, "CLERK", "Admin"));
        const QStringList before = userRows();
        frmUser* w = open();
        select(w, c.target);
        DialogSeam::clear();
        // The queued answer is given to the question when it is asked; only AnswerNo says No.
        DialogSeam::queueButton(c.setup == Setup::AnswerNo ? QMessageBox::No : QMessageBox::Yes);
        press(w->Command3);
        QStringList want;
        if (c.asked)
            want << kQuestion;
        // A non-empty label name means that label's text must follow the question, if any; the
        // label is found by object name on the form.
        if (*c.message)
            want << w->findChild<QLabel*>(c.message)->text();
        EXPECT_EQ(DialogSeam::messages(), want);
        if (c.deleted) {
            EXPECT_EQ(userRows().size(), before.size() - 1);
            EXPECT_FALSE(names(w).contains(c.target));
        } else {
            EXPECT_EQ(userRows(), before);
        }
        // Unloaded so the next case opens a fresh window that reads the reset rows.
        Forms::unload<frmUser>();
    }
}

TEST_P(UserWindow, OnlyAnAdminUsesIt)
{
    gUserType = "User";
    Openers::clear();
    Openers::registerAll();
    // Opening still reports true, but a User gets the message and no window.
    EXPECT_TRUE(Openers::open("frmUser"));
    EXPECT_EQ(Forms::existing<frmUser>(), nullptr);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Access denied  "});

    gUserType = "Admin";
    addUser(1, "CLERK", "User");
    frmUser* w = open();
    // After opening, the type becomes "admin" in lower case; both Add and Delete are then refused,
    // so the type is checked again at each action and in exact case.
    gUserType = "admin";
    DialogSeam::clear();
    type(w->Text1, "INTRUDER");
    chooseType(w, "Admin");
    press(w->Command1);
    select(w, "CLERK");
    press(w->Command3);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{"Access denied  ", "Access denied  "}));
    // Only the seeded Admin and CLERK remain: nothing was added or removed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogin"), 2);
}

QUILLET_ENGINES(UserWindow);

// Logged in as CLERK of company 1 with password "pw", and with an in-memory keyring held in
// `keyring`.
class PasswordWindow : public CompanyDb {
protected:
    void SetUp() override
    {
        CompanyDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The backend is handed the map's address, so the test reads and writes remembered
        // passwords directly.
        Keyring::setBackend(std::make_unique<TestSupport::MemoryKeyring>(&keyring));
        gUserKey = addUser(1, "CLERK", "User", Password::hash("pw"));
        gUserName = "CLERK";
        gUserType = "User";
    }
    void TearDown() override
    {
        // The backend is removed before the base teardown and before the map it points at is
        // destroyed.
        Keyring::setBackend(nullptr);
        CompanyDb::TearDown();
    }
    frmPChange* open()
    {
        Openers::clear();
        Openers::registerAll();
        EXPECT_TRUE(Openers::open("frmPChange"));
        return Forms::existing<frmPChange>();
    }
    static void fill(frmPChange* w, const QString& old, const QString& fresh, const QString& confirm)
    {
        retype(w->Text1, old);
        retype(w->Text2, fresh);
        retype(w->Text3, confirm);
    }
    // Stores what the login window keeps when "remember" is ticked: the flag, the user name and
    // the company.
    static void remember(const QString& user, const QString& company)
    {
        modReg::saveSetting("Quillet", "Login", "rem", "1");
        modReg::saveSetting("Quillet", "Login", "user", user);
        modReg::saveSetting("Quillet", "Settings", "loginBank", company);
    }
    QHash<QString, QString> keyring;
};

TEST_P(PasswordWindow, RefusalsStoreNothing)
{
    frmPChange* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Change Password");
    // Message text as shown, trailing spaces included.
    const QString wrong = "Wrong Old Password                   ";
    const struct {
        QString old, fresh, confirm, message;
    } cases[] = {
        {"nope", "a", "a", wrong},
        {"' or '1'='1", "a", "a", wrong},
        {"pw", "a", "b", w->lbl2->text()},
    };
    // Snapshot to prove no refusal changed a row.
    const QStringList before = userRows();
    for (const auto& c : cases) {
        DialogSeam::clear();
        fill(w, c.old, c.fresh, c.confirm);
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        EXPECT_EQ(DialogSeam::messages(), QStringList{c.message}) << c.old.toStdString();
    }
    EXPECT_EQ(userRows(), before);
}

TEST_P(PasswordWindow, EnterInTheConfirmationChangesAndTheKeyringFollows)
{
    // The remembered name is "clerk" in lower case, yet it still counts as the logged-in CLERK
    // below.
    remember("clerk", "default company");
    keyring.insert(frmLogin::rememberedPasswordKey(), "pw");
    frmPChange* w = open();
    fill(w, "pw", "n3w", "n3w");
    // Return in the confirmation box triggers the change, as Command1 does.
    QTest::keyClick(w->Text3, Qt::Key_Return);
    EXPECT_EQ(DialogSeam::messages(), QStringList{w->lbl1->text()});
    EXPECT_TRUE(Password::isHash(stored(gUserKey)));
    EXPECT_TRUE(Password::verify("n3w", stored(gUserKey)));
    EXPECT_FALSE(Password::verify("pw", stored(gUserKey)));
    // The remembered password follows the change because the remembered user is the logged-in one.
    EXPECT_EQ(keyring.value(frmLogin::rememberedPasswordKey()), "n3w");
    // The window stays open with its boxes filled after a change.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Text3->text(), "n3w") << "the boxes stay filled";

    // Another remembered user keeps their remembered password.
    remember("someone", "default company");
    DialogSeam::clear();
    fill(w, "n3w", "", "");
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{w->lbl1->text()});
    EXPECT_TRUE(Password::verify("", stored(gUserKey))) << "an empty new password is allowed";
    // With another user remembered, the keyring entry keeps "n3w" though the password became
    // empty.
    EXPECT_EQ(keyring.value(frmLogin::rememberedPasswordKey()), "n3w");
}

TEST_P(PasswordWindow, OlderPlainPasswordIsAcceptedAsTheOld)
{
    // The stored value is overwritten with plain text, the older form.
    Db::update(db(), "tblLogin", gUserKey, {{"password1", "legacy"}});
    frmPChange* w = open();
    fill(w, "legacy", "next", "next");
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{w->lbl1->text()});
    EXPECT_TRUE(Password::verify("next", stored(gUserKey)));
    EXPECT_TRUE(Password::isHash(stored(gUserKey)));
}

QUILLET_ENGINES(PasswordWindow);
