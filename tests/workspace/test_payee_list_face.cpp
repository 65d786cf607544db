// The payee list reached from the real cheque face: its menu item owns the
// list, and closing the list refills the face's payee box.

#include <gtest/gtest.h>

#include <QTest>

#include "EntryFixture.h"
#include "kit/Forms.h"
#include "app/Openers.h"
#include "masters/frmPartyLst.h"

using namespace EntryFixture;

namespace {

class PayeeListFace : public EntryFace {};

TEST_P(PayeeListFace, ClosingTheListRefillsTheFacesPayees)
{
    account("ACC-1");
    frmMain& f = open();
    Forms::registry().insert("frmMain", QPointer<QWidget>(&f));  // as the program creates it
    Openers::clear();
    Openers::registerAll();
    f.refreshMenuItems();
    Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 0}, {"partyname", "Later Shared"}, {"active", "1"}});
    EXPECT_EQ(f.Combo1->findText("Later Shared"), -1);

    f.addParty->trigger();
    frmPartyLst* list = Forms::existing<frmPartyLst>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parentWidget(), &f) << "the menu item owns it";
    QTest::keyClick(list, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(f.Combo1->findText("Later Shared"), -1);

    f.Command3->click();
    list = Forms::existing<frmPartyLst>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parentWidget(), nullptr) << "the button opens it without owner";
    Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", "Asleep"}, {"active", "0"}});
    list->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.Combo1->findText("Asleep"), -1) << "inactive payees are not offered";
    Openers::clear();
}

// Another desk adds "Omega Works" while this face shows "Omega Works Ltd":
// the face reads its list again as its window comes back and as the list
// opens, so the name typed whole stays itself on Tab and is paid as such.
TEST_P(PayeeListFace, APayeeAddedOnAnotherDeskCompletesAndIsPaidByItsExactName)
{
    account("ACC-1");
    Db::insert(Db::main(), "tblPartyName", {{"compAutokey", 1}, {"partyname", "Omega Works Ltd"}, {"active", "1"}});
    frmMain& f = open();
    ASSERT_EQ(f.Combo1->findText("Omega Works"), -1);
    const QString addPayee = "INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (?, ?, '1')";
    QString why;
    ASSERT_TRUE(TestSupport::otherDeskRuns(addPayee, {1, "Omega Works"}, &why)) << why.toStdString();

    // The window comes back: the list has it.
    ASSERT_TRUE(TestSupport::comeBackTo(&f));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.Combo1->findText("Omega Works") >= 0; }, 10000));

    // Added while the window is active: the list opening reads it.
    ASSERT_TRUE(TestSupport::otherDeskRuns(addPayee, {0, "Omega Traders"}, &why)) << why.toStdString();
    typeInto(f.Combo1, "Omega T");
    EXPECT_EQ(f.Combo1->currentText(), "Omega Traders");
    f.Combo1->hidePopup();
    f.Combo1->setEditText(QString());

    DialogSeam::clear();
    typeInto(f.Combo1, "Omega Works");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(f.Combo1->currentText(), "Omega Works");
    EXPECT_FALSE(f.Combo1->hasFocus());
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << "a known payee: " << DialogSeam::messages().join('|').toStdString();
    f.Text1->setText("300");
    f.Command5_Click();
    const QList<ChequeRow> rows = cheques();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].party, "Omega Works");
}

}  // namespace

QUILLET_ENGINES(PayeeListFace);
