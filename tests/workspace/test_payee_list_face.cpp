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

}  // namespace

QUILLET_ENGINES(PayeeListFace);
