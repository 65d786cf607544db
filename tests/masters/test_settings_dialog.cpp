// The settings dialog driven as a user drives it: what it shows, what Save
// and the at-once boxes store, and the corrections of typed values.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "masters/frmSettings.h"
#include "test_settings_fixture.h"

using namespace SettingsTesting;

namespace {

// Fixture for the dialog tests. WindowTest's SetUp points the face hooks at the `face` member and
// the printer source at the `printers` member, so each test steers the dialog by setting those two
// before opening it.
class SettingsDialog : public WindowTest {
protected:
    // Opens the dialog as the cheque window's "Settings" does.
    frmSettings* open()
    {
        // Opens without a parent, then handles pending events so that work posted while the dialog
        // opens has run before a test reads its controls.
        frmSettings* w = frmSettings::open(nullptr);
        QCoreApplication::processEvents();
        return w;
    }

    // Presses Save; true when the dialog closed.
    bool save(frmSettings* w)
    {
        // Save is judged by deletion, not visibility. flushDeletes delivers the pending
        // DeferredDelete events, so a dialog that scheduled itself for deletion is gone and the
        // QPointer reads null by the return.
        QPointer<frmSettings> p(w);
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        flushDeletes();
        return p.isNull();
    }

    static void typeInto(QLineEdit* e, const QString& text)
    {
        // Clears the box with select-all and Backspace as key events, so edit handlers fire as
        // they would for a user. With an empty text only the clearing happens, as in the height
        // case "".
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }

    // Item texts in index order; an empty combo gives an empty list.
    static QStringList items(const QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
};
// Instantiates every TEST_P below for this fixture.
QUILLET_ENGINES(SettingsDialog);

// face.key stays 0 from the fixture, so no account is on the face and Save may touch only the
// store.
TEST_P(SettingsDialog, WithNoAccountSaveWritesOnlyTheInstallationValues)
{
    // Both rows are taken before opening, so the end of the test can show that neither changed.
    const QStringList templateRow = rowText("SELECT * FROM tblBankSettings WHERE BSAutokey = 1", 1);
    const int other = addAccount("HSB-100", fullSettings("$"));
    const QStringList otherRow = settingsRow(other);

    frmSettings* w = open();
    EXPECT_EQ(w->accountKey(), 0);
    // The account controls keep their designed contents.
    EXPECT_EQ(w->cmbFont->currentText(), "");
    EXPECT_EQ(w->cmbD->currentText(), "100");
    EXPECT_TRUE(w->Option1->isChecked());
    EXPECT_EQ(w->txtHeight->text(), "15");
    // The store's values, with their defaults.
    EXPECT_EQ(w->cmbOrient->currentText(), "Portrait");
    EXPECT_EQ(w->txtSymb->text(), "#");
    EXPECT_EQ(w->cmbTheme->currentText(), "Olive");
    EXPECT_EQ(w->cmbBar->currentText(), "Vertical");
    EXPECT_TRUE(w->Check3->isChecked());

    // Typed into the editable combo's line edit; Save must store it as Settings/Printer.
    typeInto(w->cmbPrinter->lineEdit(), "Office Laser");
    ASSERT_TRUE(save(w));

    EXPECT_EQ(setting("Settings", "Printer"), "Office Laser");
    EXPECT_EQ(setting("Settings", "Printer1"), "");
    EXPECT_EQ(setting("Settings", "Orintation"), "Portrait");
    EXPECT_EQ(setting("Settings", "blockSymbol"), "#");
    EXPECT_EQ(setting("Settings", "bar"), "Vertical");
    EXPECT_EQ(setting("Settings", "caps"), "0");
    EXPECT_EQ(setting("Settings", "Custom"), "0");
    // Read with "<absent>" as the default, so "0" proves the key was written.
    EXPECT_EQ(modReg::getSetting("quillet", "sec", "ask", "<absent>"), "0");
    // line2 and height are keyed by account key; with no account that key is "0", and 15 is the
    // height box's shown value.
    EXPECT_EQ(setting("line2", "0"), "0");
    EXPECT_EQ(setting("height", "0"), "15");
    // First activation stored the at-once values it showed.
    EXPECT_EQ(setting("settings", "google"), "1");
    EXPECT_EQ(setting("Settings", "theme"), "Olive");
    EXPECT_EQ(setting("settings", "nodays"), "3");
    // No row changed: not the template (whose account key is 0), not another account.
    EXPECT_EQ(rowText("SELECT * FROM tblBankSettings WHERE BSAutokey = 1", 1), templateRow);
    EXPECT_EQ(settingsRow(other), otherRow);
    // reloads counts calls to the face's reloadAccount hook; zero shows Save asked for no reload
    // without an account.
    EXPECT_EQ(face.reloads, 0);
}

TEST_P(SettingsDialog, LoadingAndSavingAnAccountLeavesItsRowUnchanged)
{
    // Store values set before opening, so a Save that writes them back unchanged leaves them as
    // they are.
    modReg::saveSetting("Quillet", "Settings", "Printer", "Office Laser");
    modReg::saveSetting("Quillet", "Settings", "blockSymbol", "#");
    modReg::saveSetting("Quillet", "line2", "0", "1");
    // A full row, and one copied from the template (null columns included).
    const int full = addAccount("HSB-100", fullSettings(QString::fromUtf8("€")), "Yes");
    const int copied = addAccount("NBD-200", {});
    ASSERT_TRUE(Db::exec(Db::main(),
                         "INSERT INTO tblBankSettings (AccAutokey, font, style, printer, orient, spare, decname, logo, "
                         "align, lng, ar, arr, symbol, curname, block, ar1, ar2) SELECT ?, font, style, ?, orient, "
                         "spare, decname, logo, align, lng, ar, arr, symbol, curname, block, ar1, ar2 "
                         "FROM tblBankSettings WHERE BSAutokey = 1",
                         {copied, "Office Laser"}));
    // Per-account store values for the full account; they must still hold after the load and Save
    // at the end.
    modReg::saveSetting("Quillet", "line2", QString::number(full), "1");
    modReg::saveSetting("Quillet", "height", QString::number(full), "240");

    // The second name is lower case while the account was added as "NBD-200", so finding it proves
    // a case-blind lookup.
    for (const auto& [key, name] : {std::pair{full, QString("HSB-100")}, std::pair{copied, QString("nbd-200")}}) {
        SCOPED_TRACE(name.toStdString());
        // The row as column=value text with nulls marked "<null>", so a null turned into an empty
        // string would show as a difference.
        const QStringList before = settingsRow(key);
        ASSERT_FALSE(before.isEmpty());
        const QString picture = Db::scalar(Db::main(), "SELECT picture FROM tblBankDetails WHERE AccAutokey = ?", {key}).toString();
        onFace(key, name);  // the name is found without regard to case
        frmSettings* w = open();
        EXPECT_EQ(w->accountKey(), key);
        // Each Save with an account is expected to call reloadAccount once, giving 2 after both
        // passes.
        ASSERT_TRUE(save(w));
        EXPECT_EQ(settingsRow(key), before);
        EXPECT_EQ(Db::scalar(Db::main(), "SELECT picture FROM tblBankDetails WHERE AccAutokey = ?", {key}).toString(),
                  picture);
    }
    // What the full row showed, and its store values kept.
    EXPECT_EQ(setting("line2", QString::number(full)), "1");
    EXPECT_EQ(setting("height", QString::number(full)), "240");
    EXPECT_EQ(face.reloads, 2);
}

TEST_P(SettingsDialog, ShowsTheAccountRowInItsControls)
{
    const int key = addAccount("HSB-100", fullSettings("$"), "Yes");
    onFace(key, "HSB-100");
    frmSettings* w = open();
    // Each expectation maps one fullSettings column to its control: font, style, decname, logo,
    // align, ar, arr, curname, symbol, block and ar1.
    EXPECT_EQ(w->cmbFont->currentText(), "DejaVu Serif");
    EXPECT_EQ(w->cmbSize->currentText(), "Italic");
    EXPECT_EQ(w->cmbPrinter->currentText(), "");  // the installation's printer, not the row's
    EXPECT_EQ(w->cmbDec->currentText(), "Fils");
    EXPECT_EQ(w->txtLogo->text(), "No");
    EXPECT_EQ(w->cmbAlign->currentText(), "Right");
    // fullSettings has lng "A", which shows as Option2; Option1 is saved as "E" at the end.
    EXPECT_TRUE(w->Option2->isChecked());
    EXPECT_EQ(w->cmbD->currentText(), "1000");
    EXPECT_EQ(w->txtAr2->text(), "Fils text");
    EXPECT_EQ(w->txtCurr->text(), "Dirhams");
    EXPECT_EQ(w->txtSymb->text(), "$");
    EXPECT_TRUE(w->Check1->isChecked());
    EXPECT_EQ(w->txtACurr->currentText(), QString::fromUtf8(" درهم"));
    EXPECT_EQ(w->txtImg->text(), "Yes");
    // The sample for ar 1000 with Right alignment.
    EXPECT_EQ(w->Label13->text(), "    123  000");
    EXPECT_FALSE(w->Line1->isHidden());

    // The alignment sample follows the decimals chosen beside it, by keys.
    const struct {
        QComboBox* box;
        const char* pick;
        const char* sample;
    } picks[] = {{w->cmbD, "100", "    123  00"}, {w->cmbAlign, "Left", "123.00"}, {w->cmbD, "1000", "123.000"}};
    for (const auto& p : picks) {
        p.box->setFocus(Qt::OtherFocusReason);
        const int to = p.box->findText(QString::fromLatin1(p.pick));
        // findText gives -1 for a missing item; stopping here keeps the key loop from pressing
        // blindly.
        ASSERT_GE(to, 0) << p.pick;
        for (int keys = 0; keys < 10 && p.box->currentIndex() != to; ++keys)
            QTest::keyClick(p.box, p.box->currentIndex() < to ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(w->Label13->text(), p.sample) << p.pick;
    }

    // Selecting "Internationa(Million)" and Save: "E".
    QTest::mouseClick(w->Option1, Qt::LeftButton);
    ASSERT_TRUE(save(w));
    EXPECT_EQ(column(key, "lng"), "E");
}

TEST_P(SettingsDialog, AccountsOfAnotherCompanyAreNotFoundByName)
{
    // A second company. Passing it to addAccount files the account under it instead of gCompKey,
    // the company with the lowest key.
    const int otherComp = Db::insert(Db::main(), "tblCompMain", {{"displayname", "Other"}, {"active", "1"}});
    const int foreign = addAccount("HSB-100", fullSettings("$"), "No", otherComp);
    const QStringList before = settingsRow(foreign);
    onFace(foreign, "HSB-100");
    frmSettings* w = open();
    // The face holds the foreign key and name, yet the dialog finds no account, so Save must leave
    // that row alone.
    EXPECT_EQ(w->accountKey(), 0);
    ASSERT_TRUE(save(w));
    EXPECT_EQ(settingsRow(foreign), before);
}

TEST_P(SettingsDialog, BadInputIsCorrected)
{
    const int key = addAccount("HSB-100", fullSettings("$"));
    // ar '10' is neither 100 nor 1000.
    ASSERT_TRUE(Db::exec(Db::main(), "UPDATE tblBankSettings SET ar = '10' WHERE AccAutokey = ?", {key}));
    onFace(key, "HSB-100");
    frmSettings* w = open();

    // A divisor other than 100 and 1000 shows 100.
    EXPECT_EQ(w->cmbD->currentText(), "100");

    // A symbol that reads as a number is erased as it is typed.
    const struct {
        const char* typed;
        const char* kept;
    } symbols[] = {{"5", ""}, {"$", "$"}, {"12.5", ""}, {"US$", "US$"}, {"-", "-"}};
    for (const auto& c : symbols) {
        typeInto(w->txtSymb, QString::fromUtf8(c.typed));
        EXPECT_EQ(w->txtSymb->text(), QString::fromUtf8(c.kept)) << c.typed;
    }

    // A height that is not a number becomes 15 when the box loses the focus.
    const struct {
        const char* typed;
        const char* kept;
    } heights[] = {{"abc", "15"}, {"12.5", "12.5"}, {"", "15"}, {"300", "300"}};
    for (const auto& c : heights) {
        typeInto(w->txtHeight, QString::fromUtf8(c.typed));
        // The focus-out is sent straight to the box, so the correction runs without moving real
        // focus.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w->txtHeight, &out);
        EXPECT_EQ(w->txtHeight->text(), QString::fromUtf8(c.kept)) << c.typed;
    }

    // Save corrects a height that never lost the focus.
    typeInto(w->txtHeight, "x1");
    typeInto(w->txtSymb, "7");
    ASSERT_TRUE(save(w));
    EXPECT_EQ(column(key, "ar"), "100");
    EXPECT_EQ(column(key, "symbol"), "");
    EXPECT_EQ(setting("height", QString::number(key)), "15");
}

TEST_P(SettingsDialog, TwoAccountsKeepTheirOwnSymbols)
{
    const int a = addAccount("HSB-100", fullSettings("$"));
    const int b = addAccount("NBD-200", fullSettings(QString::fromUtf8("€")));
    // An account whose row has an empty symbol, used at the end to show the default.
    const int none = addAccount("RAK-300", fullSettings(""));
    modReg::saveSetting("Quillet", "Settings", "blockSymbol", "#");

    // Two rounds alternating the accounts check that one dialog's symbol never carries into the
    // next account's.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [key, name, symbol] :
             {std::tuple{a, QString("HSB-100"), QString("$")}, std::tuple{b, QString("NBD-200"), QString::fromUtf8("€")}}) {
            onFace(key, name);
            frmSettings* w = open();
            EXPECT_EQ(w->txtSymb->text(), symbol);
            // Activation rereads stored values, but for an account it must keep the row's symbol
            // rather than the store's "#".
            w->Form_Activate();  // coming back to the dialog shows the account's symbol again
            EXPECT_EQ(w->txtSymb->text(), symbol);
            ASSERT_TRUE(save(w));
            EXPECT_EQ(column(key, "symbol"), symbol);
        }
    }
    EXPECT_EQ(column(a, "symbol"), "$");
    EXPECT_EQ(column(b, "symbol"), QString::fromUtf8("€"));
    // The symbol saved last is the default for an account without one.
    EXPECT_EQ(setting("Settings", "blockSymbol"), QString::fromUtf8("€"));
    onFace(none, "RAK-300");
    frmSettings* w = open();
    // An account with an empty symbol shows the store's blockSymbol, and Save writes that into its
    // row.
    EXPECT_EQ(w->txtSymb->text(), QString::fromUtf8("€"));
    ASSERT_TRUE(save(w));
    EXPECT_EQ(column(none, "symbol"), QString::fromUtf8("€"));
    EXPECT_EQ(column(a, "symbol"), "$");
}

TEST_P(SettingsDialog, AtOnceValuesAreStoredOnClickAndSurviveClose)
{
    frmSettings* w = open();
    // Written after opening, so the "0" checked after Close shows that chkCap's click was never
    // stored.
    modReg::saveSetting("Quillet", "Settings", "caps", "0");

    // Each of these writes its store key on the click itself, checked at once, before any Save.
    QTest::mouseClick(w->Check3, Qt::LeftButton);  // "Show Google" off
    EXPECT_EQ(setting("settings", "google"), "0");
    QTest::mouseClick(w->Check2, Qt::LeftButton);
    EXPECT_EQ(setting("Settings", "Ref"), "1");
    QTest::mouseClick(w->chkBalance, Qt::LeftButton);
    EXPECT_EQ(setting("Settings", "balance"), "1");
    QTest::mouseClick(w->Check4, Qt::LeftButton);
    EXPECT_EQ(setting("settings", "days"), "1");
    // One Down press takes the days from the stored 3 to 4. For the theme it takes Olive, set in
    // SetUp, to Blue, which also reaches gTheme.
    QTest::keyClick(w->cmbDays, Qt::Key_Down);
    EXPECT_EQ(setting("settings", "noDays"), "4");
    QTest::keyClick(w->cmbTheme, Qt::Key_Down);
    EXPECT_EQ(setting("Settings", "theme"), "Blue");
    EXPECT_EQ(gTheme, "Blue");
    QTest::mouseClick(w->Check6, Qt::LeftButton);
    // Show Image is kept apart, under Show/img through readReg, and in gShowImg.
    EXPECT_EQ(modReg::readReg("Quillet", "Show", "img", "<absent>"), "1");
    EXPECT_TRUE(gShowImg);
    // Saved values wait for Save.
    QTest::mouseClick(w->chkCap, Qt::LeftButton);
    QTest::mouseClick(w->chkCustom, Qt::LeftButton);

    QPointer<frmSettings> p(w);
    // Escape presses the cancel button, so the dialog closes without Save.
    QTest::keyClick(w, Qt::Key_Escape);  // "Close" is the cancel button
    flushDeletes();
    ASSERT_TRUE(p.isNull());
    EXPECT_EQ(setting("settings", "google"), "0");
    EXPECT_EQ(setting("Settings", "caps"), "0");
    // Custom was never written, so the "<absent>" default returns.
    EXPECT_EQ(setting("Settings", "Custom"), "<absent>");

    // The next opening shows what is stored, "Show Image" included.
    w = open();
    EXPECT_FALSE(w->Check3->isChecked());
    EXPECT_TRUE(w->Check6->isChecked());
    EXPECT_EQ(w->cmbTheme->currentText(), "Blue");
    EXPECT_EQ(w->cmbDays->currentText(), "4");
    // Shows the stored "0"; the click before Close was dropped.
    EXPECT_FALSE(w->chkCap->isChecked());
}

TEST_P(SettingsDialog, ActivationRestoresStoredValuesAndKeepsTheDaysListWhole)
{
    modReg::saveSetting("Quillet", "Settings", "Orintation", "Landscape");
    frmSettings* w = open();
    EXPECT_TRUE(w->meAct());
    typeInto(w->cmbPrinter->lineEdit(), "Unsaved");
    typeInto(w->txtSymb, "@");
    // Repeated activations must leave the days list at 1 to 9, once each, not appended again.
    for (int i = 0; i < 3; ++i)
        w->Form_Activate();
    QStringList days;
    for (int i = 1; i <= 9; ++i)
        days << QString::number(i);
    EXPECT_EQ(items(w->cmbDays), days);
    // Activation drops the unsaved edits. The printer goes back to the stored one, none here, so
    // empty; the symbol goes to blockSymbol "#"; the stored Landscape shows txtLand.
    EXPECT_EQ(w->cmbPrinter->currentText(), "");
    EXPECT_EQ(w->txtSymb->text(), "#");
    EXPECT_EQ(w->cmbOrient->currentText(), "Landscape");
    EXPECT_FALSE(w->txtLand->isHidden());
}

TEST_P(SettingsDialog, ComingBackFromAnotherWindowRereadsTheStore)
{
    frmSettings* w = open();
    // An unrelated top-level window and a child dialog of the settings dialog. Coming back from
    // the child keeps the edit, while coming back from the other window rereads the store.
    QWidget face;  // another window of the program
    face.show();
    QDialog own(w);  // a dialog of the settings dialog itself
    own.show();

    typeInto(w->cmbPrinter->lineEdit(), "Unsaved");
    QApplication::setActiveWindow(w);
    QApplication::setActiveWindow(&own);
    QApplication::setActiveWindow(w);
    EXPECT_EQ(w->cmbPrinter->currentText(), "Unsaved");

    QApplication::setActiveWindow(&face);
    QApplication::setActiveWindow(w);
    EXPECT_EQ(w->cmbPrinter->currentText(), "");
}

TEST_P(SettingsDialog, FeedModeHintsShowTheirTexts)
{
    // The hint boxes show these lines with plain line breaks; hintText itself ends each line in
    // CRLF, as checked below.
    const QStringList land{"HP Deskjet Printers, Canon Inkjet Printer", "HP 1663, 1660, 1000, 1050, 2050, ",
                           "3050, 1460, F335,  F375, F4480,", "D2430"};
    const QStringList center{"All Laser Printers(HP -1005, 1000, ", "1006, ", "1010,1102,1012, 1606,2025, 3052, ",
                             "2420, 3600, 4250, M1213, M2727 )"};
    const QStringList other{"Canon Inkjet Printers"};
    frmSettings* w = open();
    EXPECT_EQ(items(w->cmbOrient),
              QStringList({"Portrait", "Landscape Center", "Ex-Landscape Center", "Landscape", "Ex-Landscape"}));
    const struct {
        const char* mode;
        QPlainTextEdit* box;
        QStringList lines;
    } cases[] = {
        {"Landscape", w->txtLand, land},          {"Portrait", w->Text1, other},
        {"Landscape Center", w->txtCenter, center}, {"Ex-Landscape Center", w->Text1, other},
        {"Ex-Landscape", w->Text1, other},        {"Vista Landscape", w->Text1, other},
        {"landscape", w->Text1, other},
    };
    for (const auto& c : cases) {
        typeInto(w->cmbOrient->lineEdit(), c.mode);
        for (QPlainTextEdit* box : {w->txtLand, w->txtCenter, w->Text1})
            EXPECT_EQ(!box->isHidden(), box == c.box) << c.mode << " " << box->objectName().toStdString();
        QStringList shown = c.box->toPlainText().split('\n');
        // Split gives an empty last item because the text ends in a line break.
        EXPECT_EQ(shown.takeLast(), "");  // every line ends in a line break, the last included
        EXPECT_EQ(shown, c.lines) << c.mode;
    }
    QString crlf;
    for (const QString& l : land)
        crlf += l + "\r\n";
    EXPECT_EQ(SettingsRules::hintText(SettingsRules::Hint::Landscape), crlf);

    // A typed feed mode is stored as typed.
    typeInto(w->cmbOrient->lineEdit(), "Vista Landscape");
    ASSERT_TRUE(save(w));
    EXPECT_EQ(setting("Settings", "Orintation"), "Vista Landscape");
}

TEST_P(SettingsDialog, PrinterListsOfferThePrintersAndAPdfFile)
{
    // Installed printers, in the system's order, then the PDF choice.
    frmSettings* w = open();
    // Items come from the fixture's printers list through setPrinterSource, followed by the PDF
    // entry.
    EXPECT_EQ(items(w->cmbPrinter), QStringList({"Office Laser", "Front Desk Inkjet", "PDF File..."}));
    EXPECT_EQ(items(w->cmbPrinter1), items(w->cmbPrinter));
    w->close();
    flushDeletes();

    // An empty printer source gives the placeholder before the PDF entry.
    printers.clear();
    w = open();
    EXPECT_EQ(items(w->cmbPrinter), QStringList({"(No Printer Installed)", "PDF File..."}));
    EXPECT_EQ(items(w->cmbPrinter1), QStringList({"(No Printer Installed)", "PDF File..."}));

    // Picking the PDF entry asks for the file; ".pdf" is added when missing.
    const QString file = QDir(home->data()).filePath("cheques");
    // Answers the next file chooser; the path has no extension.
    DialogSeam::queueText(file);
    // Arrow keys down to the last entry select "PDF File...", which opens the chooser.
    while (w->cmbPrinter->currentIndex() != w->cmbPrinter->count() - 1)
        QTest::keyClick(w->cmbPrinter, Qt::Key_Down);
    EXPECT_EQ(w->cmbPrinter->currentText(), file + ".pdf");
    // The chooser opens among the user's documents, not in the data folder.
    EXPECT_EQ(DialogSeam::taken().last().dir, FileDialog::documentsDir());
    // A cancelled choice gives back what the box held.
    typeInto(w->cmbPrinter1->lineEdit(), "Old Printer");
    DialogSeam::queueCancel();
    while (w->cmbPrinter1->currentIndex() != w->cmbPrinter1->count() - 1)
        QTest::keyClick(w->cmbPrinter1, Qt::Key_Down);
    EXPECT_EQ(w->cmbPrinter1->currentText(), "Old Printer");
    ASSERT_TRUE(save(w));
    EXPECT_EQ(setting("Settings", "Printer"), file + ".pdf");
    EXPECT_EQ(setting("Settings", "Printer1"), "Old Printer");
    // An upper-case extension is lowered, not doubled.
    EXPECT_EQ(SettingsRules::pdfPrinterName("/tmp/a.PDF"), "/tmp/a.pdf");
}

TEST_P(SettingsDialog, FontPreviewFollowsFontAndStyle)
{
    const int key = addAccount("HSB-100", fullSettings("$"));
    onFace(key, "HSB-100");
    frmSettings* w = open();
    // At loading the font came before the style: bold italic.
    EXPECT_EQ(w->lblTest->text(), "DejaVu Serif");
    EXPECT_TRUE(w->lblTest->font().bold());
    EXPECT_TRUE(w->lblTest->font().italic());
    EXPECT_EQ(w->lblTest->font().pointSize(), 14);
    const struct {
        const char* style;
        bool bold, italic;
    } cases[] = {{"Bold", true, false}, {"Normal", false, false}, {"Italic", false, true}, {"BoldItalic", true, true}};
    for (const auto& c : cases) {
        w->cmbSize->setCurrentIndex(w->cmbSize->findText(c.style));
        EXPECT_EQ(w->lblTest->font().bold(), c.bold) << c.style;
        EXPECT_EQ(w->lblTest->font().italic(), c.italic) << c.style;
    }
    // Command3 shows lblHelp's text as a message, captured by DialogSeam.
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages().value(0), w->lblHelp->text());
}

TEST_P(SettingsDialog, OpensItselfOnlyWhenNoChequePrinterIsSet)
{
    // No Printer is stored yet, so the dialog opens and true is returned; Forms::existing finds it
    // without making one.
    EXPECT_TRUE(frmSettings::openIfNoPrinter(nullptr));
    frmSettings* w = Forms::existing<frmSettings>();
    ASSERT_NE(w, nullptr);
    // Empty because no account is on the face.
    EXPECT_EQ(w->lblRef->text(), "");
    w->close();
    flushDeletes();
    modReg::saveSetting("Quillet", "Settings", "Printer", "Office Laser");
    EXPECT_FALSE(frmSettings::openIfNoPrinter(nullptr));
    EXPECT_EQ(Forms::existing<frmSettings>(), nullptr);

    // "Settings" with an account on the face hands the dialog its key.
    const int key = addAccount("HSB-100", fullSettings("$"));
    onFace(key, "HSB-100");
    w = open();
    // The dialog holds the face's account key in lblRef.
    EXPECT_EQ(w->lblRef->text(), QString::number(key));
}

TEST_P(SettingsDialog, AFailedWriteIsReportedAndTheDialogStaysOpen)
{
    const int key = addAccount("HSB-100", fullSettings("$"));
    onFace(key, "HSB-100");
    frmSettings* w = open();
    typeInto(w->cmbPrinter->lineEdit(), "Office Laser");
    // With the main connection closed, Save's write fails. The dialog stays open and shows one
    // message starting with lblErr's text.
    Db::main().close();
    EXPECT_FALSE(save(w));
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().at(0).startsWith(w->lblErr->text()));
    // The store got no Printer either, and no reload was asked of the face.
    EXPECT_EQ(setting("Settings", "Printer"), "<absent>");
    EXPECT_EQ(face.reloads, 0);
}

}  // namespace
