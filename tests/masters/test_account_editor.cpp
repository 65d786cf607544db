/*
 * Tests the bank account editor and its rules on each database engine. They cover the account name
 * format, creating and editing accounts through the window, and refusals for missing fields,
 * vanished companies and non-admin saves to other companies. They also check stored times under
 * differing time zones. Window tests open frmAccount through Forms, type into its fields, click
 * Command2 to save, flush deferred deletions, then read tblAccount back as a snapshot or count.
 * Shown messages are checked through DialogSeam, cleared before each attempt, and one test calls
 * the Accounts functions directly with no window.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include "MastersFixture.h"
#include "masters/Accounts.h"
#include "masters/frmAccount.h"
#include "data/MainMod.h"

// The name is the code upper-cased, a hyphen, then the number untouched: abc with ab 12 gives
// ABC-ab 12, ß stays as it is inside the upper-cased code, and an empty number still keeps the
// hyphen.
TEST(AccountName, UpperCaseCodeHyphenNumberAsTyped)
{
    const struct {
        const char *code, *number, *name;
    } cases[] = {
        {"abc", "987", "ABC-987"},
        {"abc", "ab 12", "ABC-ab 12"},
        {"Straße", "x", "STRAßE-x"},
        {"ABC", "", "ABC-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Accounts::accountName(QString::fromUtf8(c.code), QString::fromUtf8(c.number)),
                  QString::fromUtf8(c.name))
            << c.code;
}

class AccountEditor : public MastersDb {
protected:
    void SetUp() override
    {
        MastersDb::SetUp();
        // Editor tests run as Admin unless a test changes gUserType; a later test shows that only
        // this exact spelling lists other companies.
        gUserType = QStringLiteral("Admin");
    }
    // An empty key gives a blank editor for a new account; a key is written to lblRef and
    // getDetails then loads that account into the fields.
    frmAccount* open(const QString& key = QString())
    {
        auto* w = Forms::get<frmAccount>();
        w->show();
        if (!key.isEmpty()) {
            w->lblRef->setText(key);
            w->getDetails();
        }
        return w;
    }
    static void type(QLineEdit* e, const QString& text)
    {
        // Clearing first makes the keystrokes replace loaded text instead of appending to it.
        e->clear();
        QTest::keyClicks(e, text);
    }
    Db::Snapshot accounts()
    {
        return Db::Snapshot::open(db(), QStringLiteral("SELECT * FROM tblAccount ORDER BY AccAutokey"));
    }
};

TEST_P(AccountEditor, NewAccountIsNamedAndStampedThenEditKeepsTheRules)
{
    const int branch = addCompany(QStringLiteral("Branch"), QStringLiteral("0"));
    frmAccount* w = open();
    // Every company is offered, the inactive one included.
    EXPECT_GE(w->cmbComp->findText(QStringLiteral("Branch")), 0);
    // Typing into the combo selects by prefix, so Default lands on Default Company, as the next
    // check requires.
    QTest::keyClicks(w->cmbComp, QStringLiteral("Default"));
    ASSERT_EQ(w->cmbComp->currentText(), QStringLiteral("Default Company"));
    type(w->txtBcode, QStringLiteral("abc"));
    type(w->txtAccNo, QStringLiteral("987"));
    // A new account starts active, which is why the stored active flag below is 1.
    ASSERT_TRUE(w->Check1->isChecked());
    // Widening the window by a second on each side lets a stamp taken during the click pass even
    // at whole-second precision.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    flush();
    EXPECT_EQ(Forms::existing<frmAccount>(), nullptr) << "a stored account closes the editor";

    Db::Snapshot rs = accounts();
    ASSERT_EQ(rs.count(), 1);
    // Columns are read by position: company 1, the code upper-cased, an empty bank name never
    // typed, the number as typed, the joined name, the active flag, the login's user and the
    // stored time.
    EXPECT_EQ(rs.value(1).toInt(), 1);
    EXPECT_EQ(rs.text(2), "ABC");
    EXPECT_EQ(rs.text(3), "");
    EXPECT_EQ(rs.text(4), "987");
    EXPECT_EQ(rs.text(5), "ABC-987");
    EXPECT_EQ(rs.text(6), "1");
    EXPECT_EQ(rs.value(7).toInt(), 1);
    const QDateTime stamp = rs.value(8).toDateTime();
    EXPECT_TRUE(stamp >= before && stamp <= after) << stamp.toString().toStdString();
    const int key = rs.value(0).toInt();

    // Editing: the code typed in lower case again, a number with a space, the
    // company moved, another user.
    gUserKey = 7;
    // The user key is now 7, so the update must stamp user 7 rather than keep the creator.
    w = open(QString::number(key));
    EXPECT_EQ(w->txtBcode->text(), "ABC");
    EXPECT_EQ(w->txtAccNo->text(), "987");
    EXPECT_EQ(w->cmbComp->currentText(), "Default Company");
    type(w->txtBcode, QStringLiteral("abc"));
    type(w->txtAccNo, QStringLiteral("ab 12"));
    // Space toggles Check1 off, so the edited account is stored inactive as 0.
    QTest::keyClick(w->Check1, Qt::Key_Space);
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    flush();
    rs = accounts();
    ASSERT_EQ(rs.count(), 1);
    EXPECT_EQ(rs.text(2), "ABC");
    EXPECT_EQ(rs.text(5), "ABC-ab 12");
    EXPECT_EQ(rs.text(6), "0");
    EXPECT_EQ(rs.value(7).toInt(), 7);
    // After an edit the stored time is today's date at midnight, unlike the full time stamped on
    // creation.
    EXPECT_EQ(rs.value(8).toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));

    // The same code and number again make a second account, here for the
    // inactive company.
    w = open();
    // Branch is inactive but listed for an Admin, so it can be chosen by index.
    w->cmbComp->setCurrentIndex(w->cmbComp->findText(QStringLiteral("Branch")));
    type(w->txtBcode, QStringLiteral("abc"));
    type(w->txtAccNo, QStringLiteral("ab 12"));
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    flush();
    // Neither code nor name is unique: two rows now share ABC-ab 12, exactly one of them under
    // Branch.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tblAccount WHERE AccBank = 'ABC-ab 12'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tblAccount WHERE compAutokey = ?"), {branch}), 1);
}

TEST_P(AccountEditor, MissingFieldsOrAVanishedCompanyStoreNothing)
{
    // Each case leaves one input missing: no company (index -1), an empty code, or an empty
    // number.
    const struct {
        bool company;
        const char *code, *number;
    } cases[] = {{false, "abc", "1"}, {true, "", "1"}, {true, "abc", ""}};
    for (const auto& c : cases) {
        DialogSeam::clear();
        frmAccount* w = open();
        w->cmbComp->setCurrentIndex(c.company ? 0 : -1);
        type(w->txtBcode, QString::fromLatin1(c.code));
        type(w->txtAccNo, QString::fromLatin1(c.number));
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        flush();
        // Each refusal shows lbl2's text once and keeps the editor open; unloading it afterwards
        // makes the next open start from a fresh window.
        EXPECT_EQ(DialogSeam::messages(), QStringList{w->lbl2->text()});
        EXPECT_EQ(Forms::existing<frmAccount>(), w) << "the editor stays open";
        Forms::unload<frmAccount>();
    }

    // A company removed after the editor listed it: refused, not stored under
    // another company.
    const int gone = addCompany(QStringLiteral("Gone Ltd"));
    DialogSeam::clear();
    frmAccount* w = open();
    w->cmbComp->setCurrentIndex(w->cmbComp->findText(QStringLiteral("Gone Ltd")));
    // The company is deleted after the combo selected it, so the save itself must notice it is
    // gone, name it in the single message and store nothing.
    ASSERT_TRUE(Db::exec(db(), QStringLiteral("DELETE FROM tblCompMain WHERE compAutokey = ?"), {gone}));
    type(w->txtBcode, QStringLiteral("abc"));
    type(w->txtAccNo, QStringLiteral("1"));
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    flush();
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().first().contains(QStringLiteral("Gone Ltd")));
    EXPECT_EQ(Forms::existing<frmAccount>(), w);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tblAccount")), 0);
}

TEST_P(AccountEditor, AccountsOfOtherCompaniesAreNotLoadedNorRewritten)
{
    const int other = addCompany(QStringLiteral("Other"));
    const int key = addAccount(QStringLiteral("OTH"), QStringLiteral("9"), QStringLiteral("1"), other);
    frmAccount* w = open(QString::number(key));
    // The account belongs to another company, so loading it fills nothing; the login's company is
    // then chosen and new values typed.
    EXPECT_EQ(w->txtBcode->text(), "") << "not the login's company";
    w->cmbComp->setCurrentIndex(0);
    type(w->txtBcode, QStringLiteral("new"));
    type(w->txtAccNo, QStringLiteral("1"));
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    flush();
    // The other company's row keeps OTH-9 although the editor closes as after a successful save.
    EXPECT_EQ(Db::scalar(db(), QStringLiteral("SELECT AccBank FROM tblAccount WHERE AccAutokey = ?"), {key}).toString(),
              "OTH-9");
    EXPECT_EQ(Forms::existing<frmAccount>(), nullptr);
}

TEST_P(AccountEditor, EscStartsTheImportWhichWantsASavedAccount)
{
    frmAccount* w = open();
    // Escape on an editor with no stored account starts the import, which refuses with one message
    // and leaves the editor open.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"First save a Bank Account and Try again"});
    EXPECT_EQ(Forms::existing<frmAccount>(), w);
}


TEST_P(AccountEditor, OnlyAnAdminKeepsAccountsOfOtherCompanies)
{
    const int other = addCompany(QStringLiteral("Other"));
    const int own = addAccount(QStringLiteral("OWN"), QStringLiteral("1"));

    // Anyone else sees the login's company alone ("admin" is not "Admin").
    for (const char* type : {"User", "admin"}) {
        gUserType = QString::fromLatin1(type);
        frmAccount* w = open();
        EXPECT_EQ(w->cmbComp->count(), 1) << type;
        EXPECT_EQ(w->cmbComp->itemText(0), "Default Company") << type;
        Forms::unload<frmAccount>();
    }

    // The list an "Admin" saw does not outlive the login: the save checks who
    // saves, for a new account and for a move.
    for (const QString& key : {QString(), QString::number(own)}) {
        gUserType = QStringLiteral("Admin");
        DialogSeam::clear();
        frmAccount* w = open(key);
        w->cmbComp->setCurrentIndex(w->cmbComp->findText(QStringLiteral("Other")));
        type(w->txtBcode, QStringLiteral("new"));
        type(w->txtAccNo, QStringLiteral("2"));
        // The user type drops to User after the combo was filled as Admin, so the save must refuse
        // with lbl3's text.
        gUserType = QStringLiteral("User");
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        flush();
        EXPECT_EQ(DialogSeam::messages(), QStringList{w->lbl3->text()});
        EXPECT_EQ(Forms::existing<frmAccount>(), w) << "the editor stays open";
        Forms::unload<frmAccount>();
        flush();
    }
    // Both refusals stored nothing: only the account made by addAccount exists, and none under
    // Other.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tblAccount")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tblAccount WHERE compAutokey = ?"), {other}), 0);

    // The rules themselves, with no window in between.
    const Accounts::Fields toOther{QStringLiteral("Other"), QStringLiteral("x"), QString(), QStringLiteral("3")};
    const Accounts::Fields toOwn{QStringLiteral("default company"), QStringLiteral("x"), QString(), QStringLiteral("3")};
    // The two editors differ only in the last flag, which decides whether another company is
    // accepted.
    const Accounts::Editor user{1, 1, false}, admin{1, 1, true};
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_EQ(Accounts::insertAccount(db(), user, toOther, now), Accounts::SaveResult::OtherCompany);
    EXPECT_EQ(Accounts::updateAccount(db(), user, own, toOther, now.date()), Accounts::SaveResult::OtherCompany);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tblAccount WHERE compAutokey = ?"), {other}), 0);
    EXPECT_EQ(Accounts::updateAccount(db(), user, own, toOwn, now.date()), Accounts::SaveResult::Saved);
    EXPECT_EQ(Accounts::insertAccount(db(), admin, toOther, now), Accounts::SaveResult::Saved);
    EXPECT_EQ(Accounts::updateAccount(db(), admin, own, toOther, now.date()), Accounts::SaveResult::Saved);
    // Two rows now sit under Other: the admin's insert and the admin's move of own.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tblAccount WHERE compAutokey = ?"), {other}), 2);
    // For an admin both companies are listed, in this order.
    EXPECT_EQ(Accounts::companyNames(db(), admin), (QStringList{"Default Company", "Other"}));
}

// An account's stored time is the desk's wall-clock time, whatever zone the
// server login runs in: the desk here keeps New York's time, the login
// Kolkata's (ten and a half hours apart), and the editor's Save and a batch
// of rows both store what the desk's clock read.
TEST_P(AccountEditor, AnAccountStoresTheDesksTimeWhateverTheLoginsZone)
{
    // Records whether TZ was set at all as well as its value, so the guard can restore it or unset
    // it exactly.
    const QByteArray keptZone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // Only PostgreSQL gets a login time zone; on the other engine just the process zone changes.
    const bool server = Schema::engineOf(db()) == Schema::Engine::PostgreSQL;
    const QString login = server ? Db::scalar(db(), QStringLiteral("SELECT current_user")).toString() : QString();
    const QString database = server ? Db::scalar(db(), QStringLiteral("SELECT current_database()")).toString() : QString();
    const auto zone = [&](const QString& set) {
        // The setting applies to this login in this database only, with both names quoted as
        // identifiers.
        ASSERT_TRUE(Db::exec(db(), QStringLiteral("ALTER ROLE %1 IN DATABASE %2 %3")
                                       .arg(Schema::quotedName(login), Schema::quotedName(database), set)));
        // The login's settings are taken when it connects.
        MainMod::closeAll();
        ASSERT_TRUE(MainMod::connectDb(true));
    };
    // The guard runs on every exit, a failed assertion included, putting TZ back, rereading it
    // with tzset and resetting the login's zone with a reconnect.
    const auto back = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", keptZone);
        else
            qunsetenv("TZ");
        tzset();
        if (server)
            zone(QStringLiteral("RESET TimeZone"));
    });
    // New York and Kolkata are far enough apart that any conversion between them would push the
    // stamp well outside the one-second window.
    qputenv("TZ", "America/New_York");
    tzset();
    if (server) {
        ASSERT_NO_FATAL_FAILURE(zone(QStringLiteral("SET TimeZone = 'Asia/Kolkata'")));
        // Confirms the reconnect picked up the login's zone before anything is stored.
        ASSERT_EQ(Db::scalar(db(), QStringLiteral("SELECT current_setting('TimeZone')")).toString(), "Asia/Kolkata");
    }
    const auto storedText = [&](const QString& accBank) {
        // Casting odate to text lets the check see the stored digits rather than a value already
        // converted to a QDateTime.
        return Db::scalar(db(), QStringLiteral("SELECT CAST(odate AS text) FROM tblAccount WHERE AccBank = ?"), {accBank})
            .toString();
    };
    const auto asDesk = [](const QString& text) {
        // Keeps the first 19 characters and turns an ISO T into a space, so 2026-03-01 08:44:47
        // and 2026-03-01T08:44:47 parse alike and any fraction or zone suffix is dropped.
        return QDateTime::fromString(text.left(19).replace(QLatin1Char('T'), QLatin1Char(' ')),
                                     QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };

    frmAccount* w = open();
    QTest::keyClicks(w->cmbComp, QStringLiteral("Default"));
    type(w->txtBcode, QStringLiteral("kol"));
    type(w->txtAccNo, QStringLiteral("1"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    flush();
    const QString saved = storedText(QStringLiteral("KOL-1"));
    const QDateTime stamp = asDesk(saved);
    EXPECT_TRUE(stamp.isValid() && stamp >= before && stamp <= after)
        << saved.toStdString() << " stored, the desk's clock read " << before.toString(Qt::ISODate).toStdString();

    // A time bound among a batch of rows goes the same way.
    const QDateTime at(QDate(2026, 3, 1), QTime(8, 44, 47));
    // The batch binds 08:44:47 and must read back exactly those digits, not a time shifted by the
    // zones' difference.
    Db::BatchInsert rows(db(), QStringLiteral("tblAccount"),
                         {QStringLiteral("compAutokey"), QStringLiteral("AccBank"), QStringLiteral("odate")});
    ASSERT_TRUE(rows.add({1, QStringLiteral("KOL-2"), at})) << rows.error().toStdString();
    ASSERT_TRUE(rows.commit());
    EXPECT_EQ(asDesk(storedText(QStringLiteral("KOL-2"))), at) << storedText(QStringLiteral("KOL-2")).toStdString();
}

QUILLET_ENGINES(AccountEditor);
