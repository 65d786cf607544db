// Every way an account comes onto the face brings all of its print
// settings with it before anything is shown, worded or saved: a two-decimal
// cheque after a three-decimal account (and back) is totalled, worded and
// stored at its own account's decimals.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "EntryFixture.h"
#include "app/Openers.h"
#include "kit/Forms.h"
#include "masters/frmAccount.h"

using namespace EntryFixture;

namespace {

class FaceSettings : public EntryFace {
protected:
    void TearDown() override
    {
        Forms::unload<frmAccount>();
        Openers::clear();
        EntryFace::TearDown();
    }
    // Payee and amount typed, the running total shown at decimals places,
    // then "&Save"; the row stored.
    ChequeRow saveAt(const QString& path, int decimals)
    {
        face->Combo1->setEditText("Payee");
        face->setChequeNo(QString());  // the account's next number
        face->Text1->setText("250.75");
        const QString total = face->Label8->text();
        EXPECT_EQ(total.size() - total.lastIndexOf('.') - 1, decimals) << path.toStdString() << ": "
                                                                       << total.toStdString();
        DialogSeam::clear();
        face->Command5_Click();
        EXPECT_EQ(DialogSeam::messages(), QStringList{"Record Saved "}) << path.toStdString();
        return cheques().value(cheques().size() - 1);
    }
    void expectTwoDecimals(const QString& path, int accKey)
    {
        EXPECT_EQ(face->MBankauto, accKey) << path.toStdString();
        const ChequeRow row = saveAt(path, 2);
        EXPECT_EQ(row.accKey, accKey) << path.toStdString();
        EXPECT_DOUBLE_EQ(row.amt, 250.75) << path.toStdString();
        EXPECT_TRUE(row.towords.contains("Seventy Five")) << path.toStdString() << ": "
                                                          << row.towords.toStdString();
        EXPECT_FALSE(row.towords.contains("Seven Hundred Fifty")) << path.toStdString();
    }
    void expectThreeDecimals(const QString& path)
    {
        EXPECT_EQ(face->MBankauto, three) << path.toStdString();
        const ChequeRow row = saveAt(path, 3);
        EXPECT_EQ(row.accKey, three) << path.toStdString();
        EXPECT_TRUE(row.towords.contains("Seven Hundred Fifty")) << path.toStdString() << ": "
                                                                 << row.towords.toStdString();
    }
    // Back to the three-decimal account from the list.
    void backToThree(const QString& path)
    {
        face->chooseAccount("A-THREE");
        expectThreeDecimals("back from " + path);
    }
    int three = 0;
};

TEST_P(FaceSettings, EachPathThatPutsAnAccountOnTheFaceSetsItsDecimals)
{
    three = account("A-THREE", {{"ar", "1000"}});
    const int listed = account("B-TWO", {{"ar", "100"}});
    // A design with no settings row: the defaults, not the last account's.
    const int bare = FaceFixture::addAccount(1, "C-BARE");
    FaceFixture::addDesign(bare);
    frmMain& f = open();
    expectThreeDecimals("start");

    // A new account designed and stored with "Save Cheque Design".
    const int designed = FaceFixture::addAccount(1, "D-NEW");
    Openers::set("frmAccList.pick", [designed] { gPickedAcc = QString::number(designed); });
    f.newbank_Click();
    ASSERT_TRUE(f.Text4->isVisible());
    f.newbank_Click();
    ASSERT_FALSE(f.Text4->isVisible());
    EXPECT_EQ(f.Label6->text(), "D-NEW");
    expectTwoDecimals("Save Cheque Design", designed);
    backToThree("Save Cheque Design");

    f.chooseAccount("B-TWO");
    expectTwoDecimals("the account list", listed);
    backToThree("the account list");

    f.chooseAccount("C-BARE");
    expectTwoDecimals("an account without settings", bare);
    backToThree("an account without settings");

    f.loadAccount(listed);  // a register row's reprint
    expectTwoDecimals("a reprint", listed);
    f.loadAccount(three);
    expectThreeDecimals("a reprint of the first");
}

// The account editor saves the face's account under a new name: the face
// follows at once, and Save finds the account and its settings.
TEST_P(FaceSettings, TheAccountEditorsSaveIsFollowedByTheFace)
{
    three = account("A-THREE", {{"ar", "1000"}});
    frmMain& f = open();
    auto* editor = Forms::get<frmAccount>();
    editor->show();
    editor->lblRef->setText(QString::number(three));
    editor->getDetails();
    ASSERT_FALSE(editor->cmbComp->currentText().isEmpty());
    editor->txtAccNo->setText("777");
    DialogSeam::clear();
    editor->Command2_Click();
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << DialogSeam::messages().join('|').toStdString();
    EXPECT_EQ(f.Label6->text(), "B-777");
    expectThreeDecimals("the account editor");
    EXPECT_EQ(cheques().last().bank, "B-777");
}

}  // namespace

QUILLET_ENGINES(FaceSettings);
