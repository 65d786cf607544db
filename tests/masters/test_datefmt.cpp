// The cheque date pattern: how a pattern writes a date, and the date format
// dialog storing it program-wide and for the face's account.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "masters/ChequeDate.h"
#include "masters/frmDate.h"
#include "test_settings_fixture.h"

using namespace SettingsTesting;

namespace {

TEST(DateFmtPattern, WritesTheMonthNeverMinutes)
{
    // The day (7) and the month (3) differ, so a pattern that swaps or drops a field gives a
    // visibly different text.
    const QDate d(2024, 3, 7);
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"dd-MM-yyyy", "07-03-2024"},  {"dd-mm-yyyy", "07-03-2024"},  {"MM-dd-yyyy", "03-07-2024"},
        {"dd-MMM-yyyy", "07-Mar-2024"}, {"dd-mmm-yyyy", "07-Mar-2024"}, {"yyyy/MM/dd", "2024/03/07"},
        {"DD-MM-YYYY", "07-03-2024"},  {"d/m/yy", "7/3/24"},          {"dd.MM.yyyy", "07.03.2024"},
        {"dd-MM-yyyy h", "07-03-2024 h"}, {"'dd' MMMM", "'07' March"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChequeDate::format(d, c.pattern), c.text) << c.pattern;
    // The same at a time with minutes that differ from the month.
    EXPECT_EQ(QDateTime(d, QTime(10, 45)).toString(ChequeDate::toQtPattern("dd-mm-yyyy")), "07-03-2024");
}

class DateFmtDialog : public WindowTest {
protected:
    frmDate* open()
    {
        frmDate* w = Forms::get<frmDate>();
        w->show();
        return w;
    }

    // Selecting everything and pressing Backspace empties the editable combo first, so the typed
    // pattern replaces the current one rather than being appended to it.
    static void typePattern(frmDate* w, const QString& text)
    {
        QLineEdit* e = w->Combo1->lineEdit();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }

    // Success is judged by the dialog being destroyed: the click's deferred deletion runs in
    // flushDeletes(), after which the QPointer is null; a refused change leaves the dialog alive
    // and returns false.
    bool change(frmDate* w)
    {
        QPointer<frmDate> p(w);
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        flushDeletes();
        return p.isNull();
    }

    QString orient(int accKey)
    {
        return Db::scalar(Db::main(), "SELECT orient FROM tblBankSettings WHERE AccAutokey = ?", {accKey}).toString();
    }
};
QUILLET_ENGINES(DateFmtDialog);

TEST_P(DateFmtDialog, WithNoAccountOnlyTheProgramPatternChanges)
{
    // Read before the dialog opens, so the row can be shown untouched after the change.
    const QString templateOrient =
        Db::scalar(Db::main(), "SELECT orient FROM tblBankSettings WHERE BSAutokey = 1").toString();
    frmDate* w = open();
    // With no account on the face the dialog still opens after this message and can change the
    // program-wide pattern.
    EXPECT_EQ(DialogSeam::messages(), QStringList{"First Select a bank and try again"});
    EXPECT_EQ(w->Combo1->currentText(), "dd-MM-yyyy");
    QStringList offered;
    for (int i = 0; i < w->Combo1->count(); ++i)
        offered << w->Combo1->itemText(i);
    EXPECT_EQ(offered, QStringList({"MM-dd-yyyy", "dd-MMM-yyyy", "dd-MM-yyyy"}));
    typePattern(w, "dd-MMM-yyyy");
    ASSERT_TRUE(change(w));
    EXPECT_EQ(setting("Settings", "dFormat"), "dd-MMM-yyyy");
    // The template row (account key 0) is not an account's row.
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT orient FROM tblBankSettings WHERE BSAutokey = 1").toString(),
              templateOrient);
    // No account is on the face, so a change gives no face reload.
    EXPECT_EQ(face.reloads, 0);
}

TEST_P(DateFmtDialog, ChangeStoresThePatternInBothPlaces)
{
    const int key = addAccount("HSB-100", fullSettings("$"));  // orient "dd-MMM-yyyy"
    const int other = addAccount("NBD-200", fullSettings("$"));
    onFace(key, "HSB-100");
    const struct {
        const char* typed;
    } cases[] = {{"MM-dd-yyyy"}, {"yyyy/MM/dd"}, {"dd-mm-yyyy"}};
    // Tracks the pattern the previous pass stored; each reopened dialog must show it, starting
    // from the "dd-MMM-yyyy" of fullSettings.
    QString shown = "dd-MMM-yyyy";
    for (const auto& c : cases) {
        frmDate* w = open();
        EXPECT_TRUE(DialogSeam::messages().isEmpty());
        EXPECT_EQ(w->Combo1->currentText(), shown);
        typePattern(w, c.typed);
        ASSERT_TRUE(change(w));
        // Stored exactly as typed.
        EXPECT_EQ(setting("Settings", "dFormat"), c.typed);
        EXPECT_EQ(orient(key), c.typed);
        shown = c.typed;
    }
    // Only the face's account row changes; the second account keeps its pattern.
    EXPECT_EQ(orient(other), "dd-MMM-yyyy");
    // One face reload for each of the three successful changes.
    EXPECT_EQ(face.reloads, 3);
}

TEST_P(DateFmtDialog, EscStoresNothing)
{
    const int key = addAccount("HSB-100", fullSettings("$"));
    onFace(key, "HSB-100");
    frmDate* w = open();
    typePattern(w, "MM-dd-yyyy");
    // Escape deletes the dialog, which this pointer detects once the deferred deletes have run.
    QPointer<frmDate> p(w);
    QTest::keyClick(w, Qt::Key_Escape);
    flushDeletes();
    EXPECT_TRUE(p.isNull());
    EXPECT_EQ(setting("Settings", "dFormat"), "<absent>");
    EXPECT_EQ(orient(key), "dd-MMM-yyyy");
}

TEST_P(DateFmtDialog, AnAccountWithoutSettingsRowKeepsTheDefault)
{
    const int key = addAccount("HSB-100", {});
    onFace(key, "HSB-100");
    frmDate* w = open();
    EXPECT_EQ(w->Combo1->currentText(), "dd-MM-yyyy");
    typePattern(w, "MM-dd-yyyy");
    ASSERT_TRUE(change(w));
    EXPECT_EQ(setting("Settings", "dFormat"), "MM-dd-yyyy");
    // A change does not create a settings row for an account that lacks one; only the program-wide
    // value is written.
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblBankSettings WHERE AccAutokey = ?", {key}).toInt(), 0);
}

TEST_P(DateFmtDialog, AFailureShowsItsMessageAndKeepsTheDialogOpen)
{
    const int key = addAccount("HSB-100", fullSettings("$"));
    onFace(key, "HSB-100");
    frmDate* w = open();

    // A blank pattern would print no date.
    typePattern(w, "  ");
    // The blank pattern is refused and the dialog stays alive, so change() returns false.
    EXPECT_FALSE(change(w));
    EXPECT_EQ(DialogSeam::messages(), QStringList{w->lbl1->text()});
    EXPECT_EQ(setting("Settings", "dFormat"), "<absent>");

    // A pattern longer than the account's column: refused before anything is
    // kept, on both engines alike.
    DialogSeam::clear();
    // The pattern here is 10 + 41 = 51 characters long.
    typePattern(w, "dd-MM-yyyy" + QString(41, ' '));
    EXPECT_FALSE(change(w));
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().at(0).contains("\"orient\" is too long"));
    EXPECT_EQ(setting("Settings", "dFormat"), "<absent>");
    // Both the program-wide value and the account row are unchanged, so the length check runs
    // before either write.
    EXPECT_EQ(orient(key), "dd-MMM-yyyy");

    DialogSeam::clear();
    typePattern(w, "MM-dd-yyyy");
    // Closing the main connection makes the account write fail after the program-wide value has
    // already been written.
    Db::main().close();
    EXPECT_FALSE(change(w));
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    // The message opens with the dialog's own failure text, followed by further detail.
    EXPECT_TRUE(DialogSeam::messages().at(0).startsWith(w->lbl1->text()));
    // What was stored before the failure stays stored.
    EXPECT_EQ(setting("Settings", "dFormat"), "MM-dd-yyyy");
    EXPECT_TRUE(w->isVisible());
}

}  // namespace
