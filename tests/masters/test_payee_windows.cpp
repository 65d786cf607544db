#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "PayeeFixture.h"
#include "XlsxFixture.h"
#include "app/Openers.h"
#include "masters/Payees.h"
#include "masters/frmAddParty.h"
#include "masters/frmImportComp.h"
#include "WindowGeometry.h"
#include "masters/frmPartyLst.h"

class PayeeWindows : public PayeeDb {
protected:
    void SetUp() override
    {
        PayeeDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FaceLink::Hooks hooks;
        hooks.refreshPayees = [this] { ++refreshes; };
        FaceLink::install(hooks);
    }

    static frmPartyLst* openList()
    {
        frmPartyLst::open(nullptr);
        frmPartyLst* w = Forms::existing<frmPartyLst>();
        EXPECT_NE(w, nullptr);
        w->Form_Activate();
        return w;
    }
    static QStringList column(const frmPartyLst* w, int c)
    {
        QStringList out;
        for (int r = 0; r < w->FG->rowCount(); ++r)
            out << (w->FG->item(r, c) ? w->FG->item(r, c)->text() : QString());
        return out;
    }
    static void clickRow(frmPartyLst* w, int gridRow)
    {
        w->FG->scrollToItem(w->FG->item(gridRow - 1, 2));
        QTest::mouseClick(w->FG->viewport(), Qt::LeftButton, {},
                          w->FG->visualItemRect(w->FG->item(gridRow - 1, 2)).center());
    }
    static void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }
    static void find(frmPartyLst* w, const QString& typed)
    {
        w->cmbComp->setFocus();
        w->cmbComp->setEditText(QString());
        QTest::keyClicks(w->cmbComp, typed);
        QTest::keyClick(w->cmbComp, Qt::Key_Return);
    }

    int refreshes = 0;
};

TEST_P(PayeeWindows, ListShowsTheCompanysAndSharedPayeesAndClosingRefreshesTheFace)
{
    frmPartyLst* w = openList();
    EXPECT_EQ(w->windowTitle(), "Party Name List");
    EXPECT_EQ(column(w, 2), (QStringList{"Asleep Ltd", "O'Brien & Sons", "Shared Co", "zeta Works"}));
    EXPECT_EQ(column(w, 1), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(column(w, 0), (QStringList{QString::number(asleep), QString::number(quote), QString::number(shared),
                                         QString::number(zeta)}));
    EXPECT_EQ(column(w, 3), (QStringList{"No", "Yes", "Yes", "Yes"}));
    EXPECT_EQ(w->FG->horizontalHeaderItem(2)->text(), "Party Name");
    EXPECT_TRUE(w->FG->isColumnHidden(0));
    EXPECT_EQ(w->selectedRow(), 0);
    QStringList search;
    for (int i = 0; i < w->cmbComp->count(); ++i)
        search << w->cmbComp->itemText(i);
    EXPECT_EQ(search, column(w, 2));

    // "&Close", Esc and the close box each refresh the face's payee list once.
    click(w->Command1);
    flush();
    EXPECT_EQ(Forms::existing<frmPartyLst>(), nullptr);
    EXPECT_EQ(refreshes, 1);
    QTest::keyClick(openList(), Qt::Key_Escape);
    flush();
    EXPECT_EQ(Forms::existing<frmPartyLst>(), nullptr);
    EXPECT_EQ(refreshes, 2);
    openList()->close();
    flush();
    EXPECT_EQ(Forms::existing<frmPartyLst>(), nullptr);
    EXPECT_EQ(refreshes, 3);

    // The menu, the button and the icon reach it through its opener.
    Openers::registerAll();
    EXPECT_TRUE(Openers::open("frmPartyLst", "frmMain"));
    EXPECT_NE(Forms::existing<frmPartyLst>(), nullptr);
    Openers::clear();
}

TEST_P(PayeeWindows, EditorRefusesANameTheCompanyOwnsAndKeepsWhatWasTyped)
{
    frmPartyLst* w = openList();
    click(w->Command3);
    frmAddParty* e = Forms::existing<frmAddParty>();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(e->CheckActive->isChecked());
    EXPECT_FALSE(e->CheckAll->isChecked());
    EXPECT_EQ(e->lblRef->text(), "");

    QTest::keyClicks(e->txtParty, "ZETA works");
    click(e->CheckAll);
    const int before = rows();
    QTest::keyClick(e->txtParty, Qt::Key_Return);
    EXPECT_EQ(DialogSeam::messages(), QStringList{e->lbl1->text()});
    EXPECT_EQ(rows(), before);
    ASSERT_EQ(Forms::existing<frmAddParty>(), e);
    EXPECT_EQ(e->txtParty->text(), "ZETA works");
    EXPECT_TRUE(e->CheckAll->isChecked());

    // Another company's name is new here; stored for all companies, inactive.
    e->txtParty->setText("Theirs Inc");
    click(e->CheckActive);
    click(e->Command2);
    flush();
    EXPECT_EQ(Forms::existing<frmAddParty>(), nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPartyName WHERE partyname = ? AND compAutokey = 0 AND active = '0'",
                    {"Theirs Inc"}),
              1);
    w->Form_Activate();
    EXPECT_EQ(column(w, 2).size(), 5);

    // The next editor starts empty; a name too long for the list is refused.
    click(w->Command3);
    e = Forms::existing<frmAddParty>();
    EXPECT_EQ(e->txtParty->text(), "");
    EXPECT_FALSE(e->CheckAll->isChecked());
    e->txtParty->setText(QString(Payees::maxNameLength() + 1, QLatin1Char('n')));
    DialogSeam::clear();
    click(e->Command2);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"A party name can hold at most 255 characters."});
    EXPECT_EQ(Forms::existing<frmAddParty>(), e);
    QTest::keyClick(e, Qt::Key_Escape);
    flush();
    EXPECT_EQ(Forms::existing<frmAddParty>(), nullptr);
}

TEST_P(PayeeWindows, FindEditAndDeleteWithinTheCompany)
{
    frmPartyLst* w = openList();
    // Only another company has this name: nothing opens.
    find(w, "Theirs Inc");
    EXPECT_EQ(Forms::existing<frmAddParty>(), nullptr);

    // An apostrophe is a character like any other; letter case is ignored.
    find(w, "o'brien & sons");
    frmAddParty* e = Forms::existing<frmAddParty>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->lblRef->text(), QString::number(quote));
    EXPECT_EQ(e->txtParty->text(), "O'Brien & Sons");
    EXPECT_EQ(gListRow, 0) << "Find leaves the remembered row";
    e->txtParty->setText("O'Brien's");
    click(w->Command3);  // "&Add New" brings the open editor forward unchanged
    EXPECT_EQ(Forms::existing<frmAddParty>(), e);
    EXPECT_EQ(e->txtParty->text(), "O'Brien's");
    EXPECT_EQ(e->lblRef->text(), QString::number(quote));
    click(e->Command2);
    flush();
    EXPECT_EQ(Payees::load(db(), 1, quote)->name, "O'Brien's");

    // A rename onto an existing name is no duplicate.
    w->Form_Activate();
    ASSERT_EQ(column(w, 2), (QStringList{"Asleep Ltd", "O'Brien's", "Shared Co", "zeta Works"}));
    clickRow(w, 1);
    click(w->Command2);
    e = Forms::existing<frmAddParty>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->txtParty->text(), "Asleep Ltd");
    e->txtParty->setText("zeta Works");
    click(e->Command2);
    flush();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPartyName WHERE partyname = ?", {"zeta Works"}), 2);

    // A cheque naming a payee keeps its text when the payee goes.
    ASSERT_GE(Db::insert(db(), "tblChequeDet",
                         {{"AccAutokey", 1}, {"compAutokey", 1}, {"party", "O'Brien's"}, {"amt", 10.0},
                          {"status", "Printed"}}),
              0);
    // Equal names stand by key.
    w->Form_Activate();
    ASSERT_EQ(column(w, 2), (QStringList{"O'Brien's", "Shared Co", "zeta Works", "zeta Works"}));
    ASSERT_EQ(column(w, 0).at(0).toInt(), quote);

    // Without a row, Edit and Delete do nothing.
    w->FG->clearSelection();
    click(w->Command2);
    click(w->Command5);
    EXPECT_EQ(Forms::existing<frmAddParty>(), nullptr);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());

    clickRow(w, 1);
    DialogSeam::queueButton(QMessageBox::No);
    click(w->Command5);
    EXPECT_EQ(DialogSeam::messages(), QStringList{w->lbl2->text()});
    EXPECT_TRUE(Payees::load(db(), 1, quote).has_value());
    clickRow(w, 1);
    DialogSeam::queueButton(QMessageBox::Yes);
    click(w->Command5);
    EXPECT_FALSE(Payees::load(db(), 1, quote).has_value());
    EXPECT_EQ(column(w, 2), (QStringList{"Shared Co", "zeta Works", "zeta Works"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblChequeDet WHERE party = ?", {"O'Brien's"}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPartyName WHERE partyAutokey = ?", {theirs}), 1);
}

TEST_P(PayeeWindows, TheEditedRowIsSelectedAtTheTopOnReturn)
{
    for (int i = 0; i < 40; ++i)
        payee(1, QStringLiteral("Filler %1").arg(i, 2, 10, QLatin1Char('0')), "1");
    frmPartyLst* w = openList();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, kWindowWaitMs));
    clickRow(w, 30);
    click(w->Command2);
    frmAddParty* e = Forms::existing<frmAddParty>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(gListRow, 30);
    EXPECT_EQ(e->parentWidget(), w) << "Edit opens the editor owned by the list";
    QTest::keyClick(e, Qt::Key_Escape);
    flush();
    EXPECT_EQ(Forms::existing<frmAddParty>(), nullptr);
    // Coming back to the list (offscreen, activation between a window and
    // the one it owns is not reported, so the moment is called here).
    w->FG->clearSelection();
    w->FG->scrollToTop();
    w->Form_Activate();
    EXPECT_EQ(w->selectedRow(), 30);
    EXPECT_EQ(w->FG->selectionModel()->selectedIndexes().size(), 5) << "every column of the row";
    EXPECT_EQ(w->FG->rowAt(0), 29) << "the row is the top visible row";
}

class PayeeImport : public PayeeWindows {
protected:
    frmImportComp* openImport()
    {
        frmPartyLst* list = openList();
        click(list->Command4);
        frmImportComp* w = Forms::existing<frmImportComp>();
        EXPECT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), list);
        return w;
    }
    static void choose(frmImportComp* w, const QString& path, int sheet)
    {
        DialogSeam::queueText(path);
        click(w->Command8);
        w->Combo1->setCurrentIndex(sheet);
        click(w->Command7);
    }
    static QStringList entries(const frmImportComp* w)
    {
        QStringList out;
        for (int i = 0; i < w->Lstcomp->count(); ++i)
            out << w->Lstcomp->item(i)->text();
        return out;
    }
    QTemporaryDir dir;
};

TEST_P(PayeeImport, ReadsTheFirstColumnOfEitherKindOfWorkbook)
{
    frmImportComp* w = openImport();
    EXPECT_EQ(w->windowTitle(), "Import Party Names");
    const QString xlsx = dir.filePath("names.xlsx");
    ASSERT_TRUE(XlsxFixture::writeNames(xlsx));

    DialogSeam::queueText(xlsx);
    click(w->Command8);
    const auto shown = DialogSeam::taken();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).text, "Open XLS File");
    EXPECT_EQ(shown.at(0).dir, QDir::homePath());
    // The first filter shows both kinds of workbook.
    EXPECT_TRUE(shown.at(0).filter.section(";;", 0, 0).contains("*.xls ")) << shown.at(0).filter.toStdString();
    EXPECT_TRUE(shown.at(0).filter.section(";;", 0, 0).contains("*.xlsx")) << shown.at(0).filter.toStdString();
    EXPECT_EQ(w->Text1->text(), xlsx);
    ASSERT_EQ(w->Combo1->count(), 2);
    EXPECT_EQ(w->Combo1->itemText(0), "Names");
    EXPECT_EQ(w->Combo1->itemText(1), "Other Sheet");

    // No sheet chosen; then a cancelled dialog keeps what was listed.
    DialogSeam::clear();
    click(w->Command7);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Select the worksheet!"});
    EXPECT_TRUE(w->Combo1->hasFocus() || !w->isActiveWindow());
    DialogSeam::clear();
    DialogSeam::queueCancel();
    click(w->Command8);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Cancel was pressed"});
    EXPECT_EQ(w->Combo1->count(), 2);
    EXPECT_EQ(w->Text1->text(), xlsx);
    EXPECT_TRUE(entries(w).isEmpty());

    // An empty row gives no entry.
    const QStringList names{"Alpha Ltd", "1500", "05-03-2024", "O'Brien & Sons", "1234.5"};
    w->Combo1->setCurrentIndex(0);
    click(w->Command7);
    EXPECT_EQ(entries(w), names);
    // Reading again appends; the ".xls" workbook gives the same.
    choose(w, QStringLiteral(QUILLET_TEST_FILES "/../batch/names.xls"), 0);
    EXPECT_EQ(entries(w), names + names);

    // A text file named ".xlsx": a message naming it; the workbook and
    // sheets listed before stay, nothing is added.
    const QString text = dir.filePath("plain.xlsx");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Alpha Ltd\nBeta\n");
    f.close();
    const QString before = w->Text1->text();
    DialogSeam::clear();
    DialogSeam::queueText(text);
    click(w->Command8);
    EXPECT_EQ(DialogSeam::messages(), QStringList{text + "\n\n1002 - The file is not an Excel workbook."});
    EXPECT_EQ(w->Combo1->count(), 2);
    EXPECT_EQ(w->Text1->text(), before);
    EXPECT_EQ(entries(w).size(), 10);
}

TEST_P(PayeeImport, ImportStoresEveryListedNameOrNone)
{
    const QString path = dir.filePath("import.xlsx");
    const QString longName(Payees::maxNameLength() + 1, QLatin1Char('L'));
    ASSERT_TRUE(XlsxFixture::write(path, {{"Short", {{0, 0, "zeta Works"}, {1, 0, "New One"}, {2, 0, "Extra"}}},
                                          {"Long", {{0, 0, "Fine"}, {1, 0, longName}}},
                                          {"Blank", {}}}));
    frmImportComp* w = openImport();
    choose(w, path, 2);
    EXPECT_EQ(DialogSeam::messages().last(), w->lbl4->text()) << "an empty sheet says so";
    EXPECT_EQ(w->Lstcomp->count(), 0);
    choose(w, path, 0);
    ASSERT_EQ(w->Lstcomp->count(), 3);

    // Del removes the selected entry, and nothing without one.
    w->Lstcomp->setFocus();
    w->Lstcomp->clearSelection();
    QTest::keyClick(w->Lstcomp, Qt::Key_Delete);
    EXPECT_EQ(w->Lstcomp->count(), 3);
    QTest::mouseClick(w->Lstcomp->viewport(), Qt::LeftButton, {}, w->Lstcomp->visualItemRect(w->Lstcomp->item(2)).center());
    QTest::keyClick(w->Lstcomp, Qt::Key_Delete);
    EXPECT_EQ(entries(w), (QStringList{"zeta Works", "New One"}));

    const int before = rows();
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::No);
    click(w->Command2);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Do you want to add the Company names"});
    EXPECT_EQ(rows(), before);

    // For the company: a name it owns already is left out and counted.
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    click(w->Command2);
    EXPECT_EQ(DialogSeam::messages().last(), w->lbl1->text().arg(1).arg(1));
    EXPECT_EQ(rows(), before + 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPartyName WHERE lower(partyname) = ?", {"zeta works"}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPartyName WHERE partyname = ? AND compAutokey = 1 AND active = '1'",
                    {"New One"}),
              1);
    // Again, for all companies: both names are known now, nothing is added.
    click(w->Check1);
    DialogSeam::queueButton(QMessageBox::Yes);
    click(w->Command2);
    EXPECT_EQ(DialogSeam::messages().last(), w->lbl1->text().arg(0).arg(2));
    EXPECT_EQ(rows(), before + 1);

    // An over-long name stores nothing and is named; the list stays.
    choose(w, path, 1);
    ASSERT_EQ(w->Lstcomp->count(), 4);
    DialogSeam::clear();
    DialogSeam::queueButton(QMessageBox::Yes);
    click(w->Command2);
    ASSERT_EQ(DialogSeam::messages().size(), 2);
    EXPECT_EQ(DialogSeam::messages().last(),
              QStringLiteral("Entry 4, \"%1\", could not be stored: it is longer than 255 characters. "
                             "Nothing was imported.")
                  .arg(longName));
    EXPECT_EQ(rows(), before + 1);
    EXPECT_EQ(w->Lstcomp->count(), 4);

    // Closing the import brings the list back, which shows the new names.
    frmPartyLst* list = Forms::existing<frmPartyLst>();
    click(w->Command1);
    flush();
    EXPECT_EQ(Forms::existing<frmImportComp>(), nullptr);
    list->Form_Activate();
    EXPECT_TRUE(column(list, 2).contains("New One"));
}

// The same sheet imported twice, its names in other letter case and with
// blanks around them, gives each payee once; empty rows give none.
TEST_P(PayeeImport, ASheetImportedTwiceAddsNoDuplicates)
{
    const QString path = dir.filePath("twice.xlsx");
    ASSERT_TRUE(XlsxFixture::write(path, {{"Names",
                                           {{0, 0, "Kite Co"}, {2, 0, "ZETA WORKS "}, {3, 0, " kite co"},
                                            {4, 0, "Lamp Ltd"}, {6, 0, "   "}}}}));
    frmImportComp* w = openImport();
    const int before = rows();
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        choose(w, path, 0);  // the list keeps what was read before
        const QStringList once{"Kite Co", "ZETA WORKS", "kite co", "Lamp Ltd"};
        EXPECT_EQ(entries(w), pass == 1 ? once : once + once);
        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::Yes);
        click(w->Command2);
        // The first pass adds two; "zeta Works" is stored already and
        // "kite co" stands earlier in the list. The second adds nothing.
        EXPECT_EQ(DialogSeam::messages().last(),
                  pass == 1 ? w->lbl1->text().arg(2).arg(2) : w->lbl1->text().arg(0).arg(8));
        EXPECT_EQ(rows(), before + 2);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPartyName WHERE lower(partyname) = ?", {"kite co"}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPartyName WHERE partyname = ?", {"Lamp Ltd"}), 1);
}

// The list, the editor and the import as a reader sees them: every caption
// whole, no control over another.
TEST_P(PayeeImport, TheWindowsCaptionsStandWholeAndClearOfOneAnother)
{
    frmImportComp* w = openImport();
    QStringList faults;
    for (QWidget* window : {static_cast<QWidget*>(w), static_cast<QWidget*>(Forms::existing<frmPartyLst>())}) {
        window->show();
        QCoreApplication::processEvents();
        faults << WindowGeometry::cutCaptions(window) << WindowGeometry::overlaps(window);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

QUILLET_ENGINES(PayeeWindows);
QUILLET_ENGINES(PayeeImport);
