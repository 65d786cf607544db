// The company list and editor driven offscreen: creating, editing, what is
// refused, and who may use them.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "CompanyFixture.h"
#include "app/Openers.h"
#include "data/Login.h"
#include "masters/frmCompLst.h"
#include "masters/frmCompany.h"

class CompanyWindows : public CompanyDb {
protected:
    void SetUp() override
    {
        CompanyDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        writeRpt("rptPV1.rpx", "payment layout");
        writeRpt("rptRV1.rpx", "receipt layout");
    }

    // Registers the openers anew and opens the list by name. The result is nullptr when the window
    // refused to open.
    static frmCompLst* openList()
    {
        Openers::clear();
        Openers::registerAll();
        EXPECT_TRUE(Openers::open("frmCompLst"));
        return Forms::existing<frmCompLst>();
    }
    static QStringList column(frmCompLst* w, int c)
    {
        // Reads one column of every row, with a cell that has no item reading as an empty string.
        QStringList out;
        for (int r = 1; r <= w->FG->rowCount(); ++r)
            out << (w->FG->item(r - 1, c) ? w->FG->item(r - 1, c)->text() : QString());
        return out;
    }
    static void clickRow(frmCompLst* w, int row)
    {
        // row is 1-based. The click lands in the middle of that row's column 2 cell, which holds
        // the company name.
        QTest::mouseClick(w->FG->viewport(), Qt::LeftButton, {}, w->FG->visualItemRect(w->FG->item(row - 1, 2)).center());
    }
    // Space on the focused box toggles it, as a keyboard user would.
    static void tick(QCheckBox* box)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
    }
    static frmCompany* editor() { return Forms::existing<frmCompany>(); }
    static void type(QWidget* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    static QString name(int key)
    {
        return Db::scalar(db(), "SELECT displayname FROM tblCompMain WHERE compAutokey = ?", {key}).toString();
    }
};

TEST_P(CompanyWindows, AddNewCreatesCompanyWithFirstUserAndLayouts)
{
    frmCompLst* list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), "Company List");
    QTest::mouseClick(list->Command3, Qt::LeftButton);
    frmCompany* e = editor();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->lblref->text(), "");
    EXPECT_FALSE(e->Check1->isChecked());
    type(e->TxtName, "New Co");
    type(e->txtAddress, "Line 1");
    QTest::keyClick(e->txtAddress, Qt::Key_Return);
    QTest::keyClicks(e->txtAddress, "Line 2");
    type(e->txtemail, "x@y.z");
    tick(e->Check1);
    QTest::mouseClick(e->Command1, Qt::LeftButton);
    flush();
    EXPECT_EQ(editor(), nullptr) << "the editor unloads after a save";
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << DialogSeam::messages().join("|").toStdString();

    const int key = Login::companyKey(db(), "new co");
    ASSERT_GT(key, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblCompMain WHERE compAutokey = ? AND active = '1' AND compCode = 12222 "
                    "AND address = ? AND email = ?",
                    {key, "Line 1\nLine 2", "x@y.z"}),
              1);
    EXPECT_TRUE(Login::check(db(), key, "Admin", "").has_value()) << "its first user logs in";
    EXPECT_EQ(readRpt(QString("rptPV%1.rpx").arg(key)), "payment layout");
    EXPECT_EQ(readRpt(QString("rptRV%1.rpx").arg(key)), "receipt layout");

    // Form_Activate makes the list show the newly created company.
    list->Form_Activate();
    EXPECT_EQ(column(list, 2), (QStringList{"Default Company", "New Co"}));
    EXPECT_EQ(column(list, 5), (QStringList{"Yes", "Yes"}));
}

TEST_P(CompanyWindows, MissingTemplateIsReportedAndCompanyStays)
{
    // Without the payment template, the layout copy fails after the company and its first user are
    // stored.
    QFile::remove(rptFile("rptPV1.rpx"));
    frmCompLst* list = openList();
    QTest::mouseClick(list->Command3, Qt::LeftButton);
    type(editor()->TxtName, "Lonely");
    QTest::mouseClick(editor()->Command1, Qt::LeftButton);
    flush();
    const QStringList shown = DialogSeam::messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.at(0).contains("rptPV1.rpx")) << shown.at(0).toStdString();
    const int key = Login::companyKey(db(), "Lonely");
    ASSERT_GT(key, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogin WHERE compAutokey = ?", {key}), 1);
    EXPECT_FALSE(QFileInfo::exists(rptFile(QString("rptRV%1.rpx").arg(key)))) << "copying stopped";
    // Check1 was never ticked, so the company is inactive.
    EXPECT_FALSE(Login::activeCompanies(db()).contains("Lonely")) << "created unticked: not offered";
}

TEST_P(CompanyWindows, ListShowsEveryCompanyAndEditsOneWithAWideKey)
{
    // A key above 32767 for an inactive company, which the list shows after the default one.
    ASSERT_EQ(Db::insert(db(), "tblCompMain",
                         {{"compAutokey", 40000}, {"displayname", "Wide"}, {"phone", "1"}, {"active", "0"}}),
              40000);
    frmCompLst* list = openList();
    EXPECT_EQ(column(list, 0), (QStringList{"1", "40000"}));
    EXPECT_EQ(column(list, 2), (QStringList{"Default Company", "Wide"}));
    EXPECT_EQ(column(list, 5), (QStringList{"Yes", "No"}));
    // Column 1 is filled but hidden.
    EXPECT_TRUE(list->FG->isColumnHidden(1));

    // Edit with no row chosen does nothing.
    list->FG->clearSelection();
    QTest::mouseClick(list->Command2, Qt::LeftButton);
    EXPECT_EQ(editor(), nullptr);

    // Row 2 is the company with key 40000.
    clickRow(list, 2);
    QTest::mouseClick(list->Command2, Qt::LeftButton);
    frmCompany* e = editor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->lblref->text(), "40000");
    EXPECT_EQ(e->TxtName->text(), "Wide");
    EXPECT_EQ(e->parentWidget(), list);
    EXPECT_FALSE(e->Check1->isChecked());
    // The typed text follows the existing phone "1", so the saved phone is "123".
    type(e->txtPhone, "23");
    tick(e->Check1);
    QTest::mouseClick(e->Command1, Qt::LeftButton);
    flush();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblCompMain WHERE compAutokey = 40000 AND phone = '123' AND active = '1'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLogin"), 1) << "editing creates no user";
}

TEST_P(CompanyWindows, EmptyOrTakenNameKeepsTheEditorOpen)
{
    const int beta = addCompany("Beta");
    frmCompLst* list = openList();
    clickRow(list, 2);
    // Double-clicking the row opens the editor, as Edit does.
    QTest::mouseDClick(list->FG->viewport(), Qt::LeftButton, {},
                       list->FG->visualItemRect(list->FG->item(1, 2)).center());
    frmCompany* e = editor();
    ASSERT_NE(e, nullptr);
    // The box takes at most 255 characters, so the 256-character name refused by Companies cannot
    // be typed here.
    EXPECT_EQ(e->TxtName->maxLength(), 255);
    const struct {
        QString name;
        QString message;
    } cases[] = {{"", e->lblNoName->text()}, {"DEFAULT COMPANY", e->lblTaken->text()}};
    for (const auto& c : cases) {
        DialogSeam::clear();
        e->TxtName->clear();
        type(e->TxtName, c.name);
        QTest::mouseClick(e->Command1, Qt::LeftButton);
        flush();
        // A refused save keeps the same editor open, with the typed name left in place.
        ASSERT_EQ(editor(), e) << c.name.toStdString();
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(e->TxtName->text(), c.name);
        EXPECT_EQ(DialogSeam::messages(), QStringList{c.message});
        EXPECT_EQ(name(beta), "Beta");
    }
    // Esc unloads the editor.
    QTest::keyClick(e, Qt::Key_Escape);
    flush();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblCompMain"), 2);
}

TEST_P(CompanyWindows, UserIsRefusedByTheWindowsThemselves)
{
    const QString refusal = "Sorry....No permission to access the Company Details";
    // A lower-case "admin" is refused, because the user type is compared with its case.
    gUserType = "admin";
    Openers::clear();
    Openers::registerAll();
    EXPECT_TRUE(Openers::open("frmCompLst"));
    EXPECT_EQ(Forms::existing<frmCompLst>(), nullptr);
    EXPECT_EQ(DialogSeam::messages(), QStringList{refusal});

    // Windows opened by an "Admin" check again where they act.
    gUserType = "Admin";
    frmCompLst* list = openList();
    QTest::mouseClick(list->Command3, Qt::LeftButton);
    frmCompany* e = editor();
    ASSERT_NE(e, nullptr);
    type(e->TxtName, "Sneaky");
    // The user is demoted after both windows are open, so save, edit and add new must each refuse.
    gUserType = "User";
    DialogSeam::clear();
    QTest::mouseClick(e->Command1, Qt::LeftButton);
    // Selects the default company so that Edit has a row to act on.
    clickRow(list, 1);
    QTest::mouseClick(list->Command2, Qt::LeftButton);
    QTest::mouseClick(list->Command3, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), (QStringList{refusal, refusal, refusal}));
    EXPECT_EQ(e->TxtName->text(), "Sneaky") << "nothing loaded over it";
    // Only the default company exists, so the refused save stored nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblCompMain"), 1);
}

QUILLET_ENGINES(CompanyWindows);
