// The login window driven with keys and clicks: first-start defaults, the
// company lookup, the login and what it remembers, and the ways out.

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "AppTestSupport.h"
#include "kit/Forms.h"
#include "app/frmLogin.h"
#include "app/frmMdi.h"
#include "app/frmSplash.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Login.h"
#include "data/Password.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"

using AppTest::StartupTest;
using AppTest::waitFor;

namespace {

// kEnglish and kGerman are the contents of two language files. The German one captions the window
// and the login button, so a test can tell which file was applied. lbl1 and lbl2 give the texts
// that the wrong-login and exit messages show.
const QByteArray kEnglish = "[IDENTIFICATION]\nlanguage=English\n[frmLogin]\nlbl1=Wrong login\nlbl2=Leave now?\n";
const QByteArray kGerman = "[IDENTIFICATION]\nlanguage=German\n[frmLogin]\nfrmLogin=Anmelden\n"
                           "Command1=&Anmelden\nlbl1=Falsche Anmeldung\nlbl2=Beenden?\n";

// Reads a value stored under the "Quillet" key, so a test can check what the login window wrote.
// Section and key are taken as Latin-1 literals.
QString setting(const char* section, const char* key)
{
    return modReg::getSetting(QStringLiteral("Quillet"), QString::fromLatin1(section), QString::fromLatin1(key));
}

class LoginWindow : public StartupTest {
protected:
    // Processing events after show lets the window's show-time setup (language, company lookup,
    // focus) finish before the test looks at any widget.
    frmLogin* open()
    {
        frmLogin* f = Forms::get<frmLogin>();
        f->show();
        QCoreApplication::processEvents();
        return f;
    }
    // Focus is set first so that w is the focused widget when the text arrives, as it would be for
    // a user, and keys sent after it (such as Return) reach the same box.
    void typeInto(QWidget* w, const QString& text)
    {
        w->setFocus();
        QTest::keyClicks(w, text);
    }
};

// Runs the steps inside the application's own event loop, each on a turn of
// its own, with the seam off: the message boxes are real, and each is answered
// as a user would, Ok by Enter and any other button by a click on it. Returns
// how many steps ran: all of them unless something ended the program's event
// loop on the way.
int runWithRealBoxes(const QList<std::function<void()>>& steps, QList<QMessageBox::StandardButton> answers,
                     QStringList* shown)
{
    // setActive(true) at the end turns the seam back on, so the tests that follow go back to
    // recorded messages.
    DialogSeam::setActive(false);
    // A real box runs its own nested event loop, and the step that raised it does not return until
    // the box is answered. The timer's timeouts still fire inside that nested loop, so polling
    // every 10 ms finds the box and answers it.
    QTimer answering;
    answering.setInterval(10);
    QObject::connect(&answering, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Answers are used up in order, one per box seen. Once the list is empty, any further box
        // is left alone until the 60-second time-out below ends the loop.
        if (!box || !box->isVisible() || answers.isEmpty())
            return;
        // The box's text is recorded before it is answered, so the caller can compare the whole
        // sequence of messages; four boxes give four entries, e.g. {failed, failed, exit, exit}.
        shown->append(box->text());
        const QMessageBox::StandardButton b = answers.takeFirst();
        if (b == QMessageBox::Ok)
            QTest::keyClick(box, Qt::Key_Return);
        else
            QTest::mouseClick(box->button(b), Qt::LeftButton);
    });
    answering.start();
    // Every queued step and the time-out use turns as their context. If the loop ends while steps
    // remain, destroying turns on return drops those pending calls, so none runs later against
    // references that are gone.
    QObject turns;  // takes the pending turns with it when the loop has ended early
    int ran = 0;
    // next runs one step per event-loop turn and queues itself again with a zero timer. When ran
    // equals steps.size() it ends the loop with 0. With five steps, ran goes from 0 to 5 and the
    // sixth call exits. ran is raised after the step returns, so a step during which the program
    // ends is still counted.
    std::function<void()> next = [&] {
        if (ran == steps.size()) {
            QCoreApplication::exit(0);
            return;
        }
        steps.at(ran)();
        ++ran;
        QTimer::singleShot(0, &turns, next);
    };
    QTimer::singleShot(0, &turns, next);
    // The exit code 1 is not read; a time-out shows up instead as ran falling short of
    // steps.size().
    QTimer::singleShot(60000, &turns, [] { QCoreApplication::exit(1); });  // a box nobody answered
    // The program's own main loop runs the steps, so code that ends the program by leaving this
    // loop stops them here, as it would in use.
    QApplication::exec();
    DialogSeam::setActive(true);
    return ran;
}

}  // namespace

TEST_F(LoginWindow, AFailedLoginAndNoToTheExitQuestionKeepTheWindowForAnotherTry)
{
    // QPointer turns null if the window is deleted, which the ASSERT after the run relies on.
    QPointer<frmLogin> f = open();
    f->Text1->setText("admin");
    // The expected box texts are read from the window's own labels, so the comparison holds
    // whichever language captioned them.
    const QString failed = f->lbl1->text(), exit = f->lbl2->text();
    QStringList shown;
    const QList<std::function<void()>> steps{
        [&] {
            typeInto(f->Text2, "wrong");
            QTest::keyClick(f->Text2, Qt::Key_Return);  // Ok on the message by Enter
        },
        [&] { QTest::mouseClick(f->Command1, Qt::LeftButton); },
        [&] { QTest::keyClick(f->Text2, Qt::Key_Escape); },  // "No" to the exit question
        [&] { QTest::mouseClick(f->Command2, Qt::LeftButton); },
        [&] { EXPECT_TRUE(f->isVisible()); },
    };
    // The four answers pair with the four boxes: Ok for each of the two failed logins, then No for
    // the exit question asked by Escape and again by Command2.
    const int ran = runWithRealBoxes(steps, {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::No, QMessageBox::No},
                                     &shown);
    EXPECT_EQ(ran, steps.size()) << "the program ended after step " << ran;
    EXPECT_EQ(shown, (QStringList{failed, failed, exit, exit}));
    // ended staying 0 shows that neither a failed login nor a No ended the program.
    EXPECT_EQ(ended, 0);
    ASSERT_TRUE(f && f->isVisible());
    EXPECT_EQ(Forms::existing<frmSplash>(), nullptr);

    // The next try with the right password logs in.
    f->Text2->clear();
    // Text1 still holds "admin", and an empty password is the right one for the default admin in
    // this store. gUserName comes back as "Admin", the stored spelling, not the typed one.
    QTest::keyClick(f->Text2, Qt::Key_Return);
    EXPECT_EQ(gUserName, "Admin");
    EXPECT_FALSE(f->isVisible());
}

TEST_F(LoginWindow, FirstStartWithAnEmptyStoreShowsTheDefaults)
{
    useLangFiles({{"a_English_lng.ini", kEnglish}, {"b_German_lng.ini", kGerman}});
    frmLogin* f = open();
    // An empty store gives no message: the first start fills in its defaults silently.
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    // Stored position 1 is the second entry, and choosing it captions the window.
    EXPECT_EQ(f->cboLanguage->currentIndex(), 1);
    EXPECT_EQ(gLangIndex, 1);
    EXPECT_EQ(gLangName, "German");
    // "Anmelden" comes only from the German file, so this shows that the language chosen on
    // opening also recaptions the window and its button.
    EXPECT_EQ(f->windowTitle(), "Anmelden");
    EXPECT_EQ(f->Command1->text(), "&Anmelden");
    EXPECT_TRUE(f->Check1->isChecked());
    EXPECT_EQ(f->Text1->text(), "admin");
    EXPECT_EQ(f->Text2->text(), "");
    EXPECT_EQ(f->cmbLst->currentText(), "Default Company");
    EXPECT_TRUE(f->Text1->isEnabled());
    EXPECT_TRUE(f->Text2->isEnabled());
    // A key above 0 shows that the preselected Default Company was already looked up when the
    // window opened.
    EXPECT_GT(gCompKey, 0);
    EXPECT_EQ(gTheme, "Olive");
}

// The stored position beyond the list (the default 1 with English alone)
// chooses nothing; the list shows the language in use.
TEST_F(LoginWindow, StoredLanguageBeyondTheListShowsTheLanguageInUse)
{
    // With one file, the stored langName "German" has no matching entry, and the stored index is
    // the default 1.
    useLangFiles({{"English_lng.ini", kEnglish}});
    modReg::saveSetting("Quillet", "Lng", "langName", "German");
    frmLogin* f = open();
    // Index 1 is beyond a one-entry list, so the combo stays on entry 0 while gLangName keeps the
    // stored name.
    EXPECT_EQ(f->cboLanguage->currentIndex(), 0);
    EXPECT_EQ(f->cboLanguage->currentText(), "English");
    EXPECT_EQ(gLangIndex, 0);
    EXPECT_EQ(gLangName, "German");
    // The out-of-range index is left as stored; choosing nothing writes nothing back.
    EXPECT_EQ(setting("Lng", "index"), "1");
}

TEST_F(LoginWindow, TypingACompanyEnablesTheBoxesOnlyOnAWholeName)
{
    const int acme = addCompany("Acme");
    const int dormant = addCompany("Dormant Ltd", false);
    frmLogin* f = open();
    // The dropdown lists only active companies, yet a typed inactive name still matches below.
    EXPECT_FALSE(f->cmbLst->findText("Dormant Ltd") >= 0) << "only active companies are listed";
    const int defaultKey = gCompKey;

    f->cmbLst->lineEdit()->clear();
    f->cmbLst->setFocus();
    const QString name = QStringLiteral("Acme");
    for (int i = 0; i < name.size(); ++i) {
        // The letters are sent one by one: "A", "Ac" and "Acm" leave both boxes disabled and
        // gCompKey at the default company's key; only "Acme" enables them and sets gCompKey to
        // acme.
        QTest::keyClick(f->cmbLst->lineEdit(), name.at(i).toLatin1());
        const bool whole = i == name.size() - 1;
        EXPECT_EQ(f->Text1->isEnabled(), whole) << "after " << i + 1 << " letters";
        EXPECT_EQ(f->Text2->isEnabled(), whole);
        EXPECT_EQ(gCompKey, whole ? acme : defaultKey);
    }
    // A whole-name match is also stored under Settings\loginBank.
    EXPECT_EQ(setting("Settings", "loginBank"), "Acme");

    // One letter more matches nothing: disabled again, the last company kept.
    QTest::keyClick(f->cmbLst->lineEdit(), 'x');
    EXPECT_FALSE(f->Text1->isEnabled());
    EXPECT_EQ(gCompKey, acme);
    EXPECT_EQ(setting("Settings", "loginBank"), "Acme");

    // A typed inactive company matches, in any letter case.
    f->cmbLst->setEditText("dormant ltd");
    EXPECT_TRUE(f->Text1->isEnabled());
    EXPECT_EQ(gCompKey, dormant);

    // A lookup that fails is said, with the database's reason, and changes
    // nothing: the boxes stay enabled, the company stays.
    ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblCompMain RENAME TO tblCompAway"));
    DialogSeam::clear();
    f->cmbLst->setEditText("Acme");
    const QStringList shown = DialogSeam::messages();
    ASSERT_FALSE(shown.isEmpty());
    // The message is the fixed sentence, then a newline, then the reason the database gave.
    EXPECT_TRUE(shown.last().startsWith("The companies could not be read:\n")) << shown.last().toStdString();
    EXPECT_TRUE(f->Text1->isEnabled());
    EXPECT_EQ(gCompKey, dormant);
    // loginBank holds "dormant ltd" in lower case, as typed: the stored name is the typed text,
    // not the stored spelling.
    EXPECT_EQ(setting("Settings", "loginBank"), "dormant ltd");
    ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblCompAway RENAME TO tblCompMain"));
}

TEST_F(LoginWindow, RightCredentialsLogInAndOpenTheSplash)
{
    const int acme = addCompany("Acme");
    const int clerk = addUser(acme, "CLERK", "s3cret", "User");
    frmLogin* f = open();
    f->cmbLst->setEditText("Acme");
    f->Text1->clear();
    f->Text2->clear();
    // The user name is typed in lower case while the stored one is "CLERK". Matching ignores
    // letter case, and gUserName below takes the stored spelling.
    typeInto(f->Text1, "clerk");
    QTest::keyClick(f->Text1, Qt::Key_Return);
    // Enter in the user box moves focus to the password box. focusWidget may be null when the
    // window is not active on the test platform.
    EXPECT_TRUE(f->Text2->hasFocus() || QApplication::focusWidget() == nullptr);
    typeInto(f->Text2, "s3cret");
    QTest::keyClick(f->Text2, Qt::Key_Return);

    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    EXPECT_EQ(gCompKey, acme);
    EXPECT_EQ(gUserKey, clerk);
    EXPECT_EQ(gUserName, "CLERK");
    EXPECT_EQ(gUserType, "User");
    EXPECT_FALSE(f->isVisible());
    // The login window is hidden, not deleted, when the splash opens.
    EXPECT_EQ(Forms::existing<frmLogin>(), f) << "the login window stays loaded";
    ASSERT_NE(Forms::existing<frmSplash>(), nullptr);
    EXPECT_TRUE(Forms::existing<frmSplash>()->isVisible());
}

TEST_F(LoginWindow, ARememberedUserNameStartsInThePasswordBox)
{
    addUser(Login::companyKey(Db::main(), "Default Company"), "keeper", "pa55word", "User");
    const struct {
        const char *rem, *user;
        bool inPassword;
    } cases[] = {{"1", "keeper", true}, {"0", "keeper", false}, {"1", "", false}};
    for (const auto& c : cases) {
        modReg::saveSetting("Quillet", "Login", "rem", c.rem);
        modReg::saveSetting("Quillet", "Login", "user", c.user);
        frmLogin* f = open();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f, kWindowWaitMs));
        EXPECT_EQ(QApplication::focusWidget() == f->Text2, c.inPassword) << c.rem << " " << c.user;
        // Unloading between cases makes the next open() load the window anew, so it reads the
        // settings just written.
        Forms::unloadAll();
    }

    // Typing the password and Enter is all a remembered user does.
    modReg::saveSetting("Quillet", "Login", "rem", "1");
    modReg::saveSetting("Quillet", "Login", "user", "keeper");
    frmLogin* f = open();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f, kWindowWaitMs));
    // With a null widget, QTest sends the keys to the focused widget, so the password lands only
    // if focus started in Text2 as checked above.
    QTest::keyClicks(nullptr, "pa55word");
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    EXPECT_EQ(gUserName, "keeper");
    EXPECT_FALSE(f->isVisible());
}

TEST_F(LoginWindow, WrongPasswordShowsTheLanguageMessageAndChangesNothing)
{
    useLangFiles({{"English_lng.ini", kEnglish}});
    // Index "0" selects the one English file, so lbl1 reads "Wrong login".
    modReg::saveSetting("Quillet", "Lng", "index", "0");
    frmLogin* f = open();
    const int compKey = gCompKey;
    f->Text2->setText("not the password");
    QTest::mouseClick(f->Command1, Qt::LeftButton);

    EXPECT_EQ(DialogSeam::messages(), QStringList{"Wrong login"});
    EXPECT_EQ(f->lbl1->text(), "Wrong login");
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(Forms::existing<frmSplash>(), nullptr);
    EXPECT_EQ(gCompKey, compKey);
    // A failed login leaves the user globals empty and gCompKey unchanged.
    EXPECT_EQ(gUserKey, 0);
    EXPECT_EQ(gUserName, "");
    EXPECT_EQ(gUserType, "");
    // What is remembered was written all the same.
    EXPECT_EQ(setting("Login", "user"), "admin");
}

TEST_F(LoginWindow, InjectionInputLogsNobodyIn)
{
    frmLogin* f = open();
    // Each input goes into both boxes and through Command1_Click directly. Every one must give
    // exactly the wrong-login message, leave the window up and set no user.
    for (const char* input : {"' or '1'='1", "admin' --", "admin'/*"}) {
        DialogSeam::clear();
        f->Text1->setText(QString::fromLatin1(input));
        f->Text2->setText(QString::fromLatin1(input));
        f->Command1_Click();
        EXPECT_EQ(DialogSeam::messages(), QStringList{f->lbl1->text()}) << input;
        EXPECT_TRUE(f->isVisible()) << input;
        EXPECT_EQ(gUserName, "") << input;
    }
    // One row, the default admin, remains after all three attempts.
    EXPECT_EQ(Db::scalar(Db::main(), "select count(*) from tblLogin").toInt(), 1) << "the table is untouched";
}

TEST_F(LoginWindow, RememberedPasswordLivesOnlyInTheKeyring)
{
    addUser(Login::companyKey(Db::main(), "Default Company"), "keeper", "pa55word", "User");
    {
        frmLogin* f = open();
        f->Text1->setText("keeper");
        f->Text2->setText("pa55word");
        f->Command1_Click();
        ASSERT_FALSE(f->isVisible());
    }
    // After a remembered login, the password is in the keyring under rememberedPasswordKey and
    // nowhere in the settings.
    EXPECT_EQ(keyring.value(frmLogin::rememberedPasswordKey()), "pa55word");
    EXPECT_EQ(setting("Login", "pass"), "");
    // Every file under the config folder is read, subfolders included, to show that the password
    // text is written to none of them.
    QDirIterator it(home->config(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("pa55word")) << file.fileName().toStdString();
    }

    // The next start fills both boxes.
    Forms::unloadAll();
    frmLogin* again = open();
    EXPECT_EQ(again->Text1->text(), "keeper");
    EXPECT_EQ(again->Text2->text(), "pa55word");

    // Unticked: both are forgotten, even by a failed attempt.
    again->Check1->setChecked(false);
    again->Text2->setText("wrong");
    again->Command1_Click();
    EXPECT_EQ(setting("Login", "user"), "");
    EXPECT_EQ(setting("Login", "rem"), "0");
    EXPECT_FALSE(keyring.contains(frmLogin::rememberedPasswordKey()));
}

TEST_F(LoginWindow, WithoutAKeyringNoPasswordIsRemembered)
{
    // With a backend that keeps nothing, the next start finds the user name but no password, and
    // nothing falls back to the settings.
    Keyring::setBackend(std::make_unique<AppTest::NoKeyring>());
    {
        frmLogin* f = open();
        // The default admin's password is empty, so this login succeeds.
        f->Text2->setText("");
        f->Command1_Click();
        ASSERT_FALSE(f->isVisible());
    }
    Forms::unloadAll();
    frmLogin* again = open();
    EXPECT_EQ(again->Text1->text(), "admin");
    EXPECT_EQ(again->Text2->text(), "");
    EXPECT_EQ(setting("Login", "pass"), "");
}

TEST_F(LoginWindow, TheCloseBoxEndsWithoutAQuestion)
{
    frmLogin* f = open();
    // Closing the window ends the program straight away, with no message, unlike Escape below.
    f->close();
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
}

TEST_F(LoginWindow, EscAsksTheExitQuestion)
{
    frmLogin* f = open();
    // queueButton supplies the answer to the next message, so the exit question gets No without a
    // real box.
    DialogSeam::queueButton(QMessageBox::No);
    QTest::keyClick(f->Text1, Qt::Key_Escape);
    EXPECT_EQ(DialogSeam::messages(), QStringList{f->lbl2->text()});
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(f->isVisible());

    DialogSeam::queueButton(QMessageBox::Yes);
    // Escape in another box (the company edit) asks the same question; Yes ends the program.
    QTest::keyClick(f->cmbLst->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(ended, 1);
}

TEST_F(LoginWindow, LoginGoesThroughTheSplashToTheMainWindows)
{
    frmLogin* f = open();
    f->Text2->clear();
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    ASSERT_EQ(gUserName, "Admin");
    QPointer<frmSplash> splash = Forms::existing<frmSplash>();
    ASSERT_TRUE(splash);
    // waitFor polls until the icon bar exists and is shown, which happens only when the splash's
    // timer hands over.
    ASSERT_TRUE(waitFor([] {
        frmMdi* mdi = Forms::existing<frmMdi>();
        return mdi && mdi->isVisible();
    }));
    // The QPointer turns null once the splash has deleted itself.
    EXPECT_TRUE(waitFor([&] { return splash.isNull(); })) << "the splash closes itself";
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << "a complete database shows nothing";
    EXPECT_EQ(Forms::existing<frmMdi>()->windowTitle(), "Quillet");
    EXPECT_EQ(ended, 0);
}
