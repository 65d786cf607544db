/*
 * Tests for the cheque face. They cover how loading an account sizes the face and places, sizes
 * and styles its fields from the design and settings rows, the scanned-leaf background, the
 * account menu and the remembered account, the stamp toggles, loading an account without
 * remembering it, the Arabic font switch and the header strip's place and copy count. The Face
 * fixture builds accounts with a design and a settings row, lets a test change that row, and opens
 * a fresh frmMain. Each test sets the store first and then calls open(), because the face reads
 * everything while it is being built.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <memory>

#include "FaceFixture.h"
#include "runtime/Twips.h"
#include "runtime/modReg.h"
#include "workspace/frmMain.h"

using namespace FaceFixture;

namespace {

// Encodes the image into memory in the given format, ready to be inserted as the image column's
// bytes.
QByteArray pictureBytes(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// A scanned leaf at half the face's pixels: red on the left, blue on the right.
QImage twoColourLeaf()
{
    // 384×168 is half of the face's 768×336. The blue half starts at x=192, which lands at x=384
    // once the leaf is stretched to the face.
    QImage leaf(384, 168, QImage::Format_RGB32);
    leaf.fill(Qt::red);
    for (int y = 0; y < leaf.height(); ++y)
        for (int x = leaf.width() / 2; x < leaf.width(); ++x)
            leaf.setPixelColor(x, y, Qt::blue);
    return leaf;
}

// Converts a design rectangle in twips to pixels the same way the face does. At 15 twips per
// pixel, 1500 twips gives 100 pixels.
QRect px(double l, double t, double w, double h) { return Twips::toPixels(QRectF(l, t, w, h)); }

class Face : public FaceTest {
protected:
    void SetUp() override
    {
        FaceTest::SetUp();
        // A skipped or fatally failed base setup leaves nothing to prepare, so the globals are
        // left alone.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Both globals are switched off so every test starts with no image background and a single
        // payee line.
        gShowImg = false;
        gPayee2Lines = false;
    }
    void TearDown() override
    {
        // The face is destroyed before the base fixture tears down, so it goes while what the base
        // set up still exists.
        face.reset();
        FaceTest::TearDown();
    }
    // An account with a design and a settings row copied from the template.
    int account(const QString& name, const QMap<int, QVariant>& changes = {})
    {
        // The account belongs to company 1. copyrow adds its settings row from the template, and
        // the tests change that row through setSettings.
        const int acc = addAccount(1, name);
        addDesign(acc, changes);
        EXPECT_TRUE(frmMain::copyrow(acc));
        return acc;
    }
    void setSettings(int acc, const Db::Row& values)
    {
        // The settings row is found by its account. A failed update ends only this helper, through
        // the ASSERT.
        const QVariant key =
            Db::scalar(Db::main(), "SELECT BSAutokey FROM tblBankSettings WHERE AccAutokey = ?", {acc});
        ASSERT_TRUE(Db::update(Db::main(), "tblBankSettings", key, values));
    }
    frmMain& open()
    {
        // Each call replaces any face opened earlier in the test.
        face = std::make_unique<frmMain>();
        return *face;
    }
    std::unique_ptr<frmMain> face;
};

TEST_P(Face, LoadingAnAccountSizesTheFaceAndPlacesEveryField)
{
    using namespace LayoutCol;
    const int acc = account("NBD-100");
    setSettings(acc, {{"logo", "Yes"}, {"symbol", "AED"}, {"ar", "1000"}, {"orient", "dd-MMM-yyyy"},
                      {"lng", ""}, {"decname", "Fils"}, {"curname", "Dirham"}, {"block", "1"},
                      {"align", "Right"}, {"ar1", "U"}, {"ar2", "S"}});
    QDir(gDataPath).mkpath("Files/Logo");
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::green);
    ASSERT_TRUE(logo.save(QDir(gDataPath).filePath(QString("Files/Logo/%1.jpg").arg(acc))));
    modReg::saveSetting("Quillet", "Settings", "apy", "B");

    frmMain& f = open();  // no remembered account: the first listed one

    EXPECT_EQ(f.MBankauto, acc);
    EXPECT_EQ(f.Label6->text(), "NBD-100");
    // 11520×5040 twips at 15 twips per pixel gives 768×336 pixels.
    EXPECT_EQ(f.size(), QSize(768, 336));
    EXPECT_EQ(f.mWidth, 11520);
    EXPECT_EQ(f.mHight, 5040);
    EXPECT_EQ(f.Text3->geometry(), px(1200, 3300, 2400, 375));
    EXPECT_EQ(f.dt->geometry(), px(8400, 600, 1800, 330));
    EXPECT_EQ(f.Text2->geometry(), px(1800, 1950, 7200, 360));
    EXPECT_EQ(f.Text6->geometry(), px(600, 2430, 6300, 360));
    EXPECT_EQ(f.Text1->geometry(), px(8700, 2400, 2100, 390));
    // The payee box takes its place and width; its height follows its font.
    EXPECT_EQ(f.Combo1->geometry().topLeft(), QPoint(100, 90));
    EXPECT_EQ(f.Combo1->width(), 400);
    EXPECT_EQ(f.Combo1->height(), f.Combo1->sizeHint().height());
    EXPECT_NE(f.Combo1->height(), Twips::toPixels(999));
    // The stamp at its place and natural size, the logo stretched to its box.
    EXPECT_EQ(f.Image3->geometry(), QRect(300, 10, 130, 34));
    EXPECT_EQ(f.Logo->geometry(), px(9000, 3000, 1500, 600));
    EXPECT_FALSE(f.Logo->pixmap().isNull());
    EXPECT_TRUE(f.apay->isChecked());
    EXPECT_EQ(f.txtCno->text(), "000001") << "the account's next number, not the design's start 000123";
    // Font sizes of the fields.
    EXPECT_EQ(f.Text3->font().pointSizeF(), 9);
    EXPECT_EQ(f.dt->font().pointSizeF(), 12);
    EXPECT_EQ(f.Combo1->font().pointSizeF(), 14);
    EXPECT_EQ(f.Text2->font().pointSizeF(), 11);
    EXPECT_EQ(f.Text6->font().pointSizeF(), 11);
    EXPECT_EQ(f.Text1->font().pointSizeF(), 13);
    EXPECT_EQ(f.formFont.pointSizeF(), 11);

    // The print settings that the later actions read.
    EXPECT_EQ(gCurSymbol, "AED");
    EXPECT_EQ(gDecimals, "1000");
    EXPECT_EQ(gChqDateFmt, "dd-MMM-yyyy");
    // An empty lng setting gives "E".
    EXPECT_EQ(gChqLng, "E");
    EXPECT_EQ(gFmtLng, "E");
    EXPECT_EQ(gDecName, "Fils");
    EXPECT_EQ(gUnitName, "U");
    EXPECT_EQ(gSubUnitName, "S");
    EXPECT_EQ(f.dollar, "Dirham");
    EXPECT_EQ(f.block, "1");
    EXPECT_TRUE(gAmtRight);
    EXPECT_FALSE(f.lineSep->isHidden());
    // Shown because align is Right. It sits 800 twips in from the amount field's right edge: 8700
    // + 2100 − 800 = 10000, and it is 40 twips wide at the field's top and height.
    EXPECT_EQ(f.twipsOf(f.lineSep), QRectF(8700 + 2100 - 800, 2400, 40, 390));

    // Chosen from the list, so remembered for the company.
    EXPECT_EQ(modReg::getSetting("Quillet", "Settings", "1"), "NBD-100");
}

TEST_P(Face, CaptionsEndAtTheirFieldsAndTheSecondPayeeLineHangsBelow)
{
    const int acc = account("ACC-1");
    setSettings(acc, {{"style", "bold"}});
    modReg::saveSetting("Quillet", "line2", QString::number(acc), "1");
    modReg::saveSetting("Quillet", "height", QString::number(acc), "15");
    frmMain& f = open();

    const struct {
        QLabel* label;
        QWidget* field;
        double shorter;
    } captions[] = {{f.Label1, f.Text3, 0}, {f.Label2, f.Combo1, 50}, {f.Label3, f.Text2, 0},
                    {f.Label4, f.Text1, 0}, {f.Label5, f.dt, 0}};
    // Each caption ends where its field starts and sits 100 twips lower. Its height matches the
    // field's, except the payee caption, which is 50 twips shorter.
    for (const auto& c : captions) {
        const QRectF label = f.twipsOf(c.label), field = f.twipsOf(c.field);
        EXPECT_EQ(label.right(), field.left()) << c.label->objectName().toStdString();
        EXPECT_EQ(label.top(), field.top() + 100) << c.label->objectName().toStdString();
        EXPECT_EQ(label.height(), field.height() - c.shorter) << c.label->objectName().toStdString();
        EXPECT_GT(label.width(), 0);
    }
    EXPECT_FALSE(f.Label2->isHidden());  // no picture: captions on the plain face

    const QRectF pay = f.twipsOf(f.Combo1);
    EXPECT_FALSE(f.txtPay2->isHidden());
    // The second line sits 400 twips left of the payee box and 15 twips below it, that gap being
    // the stored height setting, at the same size.
    EXPECT_EQ(f.twipsOf(f.txtPay2), QRectF(pay.left() - 400, pay.bottom() + 15, pay.width(), pay.height()));
    EXPECT_EQ(f.txtPay2->font(), f.Combo1->font());

    // "bold" is not "Bold": bold italic on the words, the payee and the date.
    for (QWidget* w : {static_cast<QWidget*>(f.Text2), static_cast<QWidget*>(f.Text6),
                       static_cast<QWidget*>(f.Combo1), static_cast<QWidget*>(f.dt)}) {
        EXPECT_TRUE(w->font().bold()) << w->objectName().toStdString();
        EXPECT_TRUE(w->font().italic()) << w->objectName().toStdString();
    }
    EXPECT_FALSE(f.Text3->font().italic());
    EXPECT_FALSE(gAmtRight);
    EXPECT_TRUE(f.lineSep->isHidden());
}

TEST_P(Face, ScannedLeafIsPaintedBehindTheFieldsAtTheFacesSize)
{
    const int acc = account("ACC-1");
    // The leaf is stored for this account and the Show img setting is turned on, so the face
    // paints the leaf.
    Db::insert(Db::images(), "tblimg", {{"bankautokey", acc}, {"img", pictureBytes(twoColourLeaf(), "PNG")}});
    modReg::writeReg("Quillet", "Show", "img", "1");
    frmMain& f = open();
    ASSERT_EQ(f.MBankauto, acc);

    EXPECT_FALSE(f.background().isNull());
    EXPECT_TRUE(f.Label2->isHidden());
    EXPECT_TRUE(f.Label5->isHidden());
    const QImage shot = f.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(768, 336));
    EXPECT_EQ(shot.pixelColor(5, 100), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(760, 5), QColor(Qt::blue));
    // x=380 and x=388 straddle the stretched boundary at 384, which shows the leaf was scaled 2×
    // to the face.
    EXPECT_EQ(shot.pixelColor(380, 200), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(388, 200), QColor(Qt::blue));

    // Without the setting: a plain white face with its captions.
    modReg::writeReg("Quillet", "Show", "img", "0");
    // Reloads the account listed at index 2, now with the setting off.
    f.bankname_Click(2);
    EXPECT_TRUE(f.background().isNull());
    EXPECT_FALSE(f.Label2->isHidden());
    EXPECT_EQ(f.grab().toImage().pixelColor(760, 5), QColor(Qt::white));
}

TEST_P(Face, AccountMenuListsTheCompanysActiveDesignedAccountsByName)
{
    account("beta-2");
    const int alpha = account("Alpha-1");
    addDesign(addAccount(1, "Aaa-inactive", "0"));
    addAccount(1, "Aab-no-design");
    const int theirs = addAccount(addCompany("Other"), "Aac-theirs");
    // addDesign is run with the other company's key so that account gets a design; the key then
    // goes back to 1 for the face.
    gCompKey = 2;
    addDesign(theirs);
    gCompKey = 1;
    modReg::saveSetting("Quillet", "Settings", "1", "Aaa-inactive");

    frmMain& f = open();
    // Only active, designed accounts of company 1 are listed, so the count is 3 with the header
    // entry. Slot 1 holds no action.
    ASSERT_EQ(f.banknameCount(), 3);
    EXPECT_EQ(f.banknameCaption(0), "Bank Names");
    EXPECT_EQ(f.bankname.at(1), nullptr);
    EXPECT_EQ(f.banknameCaption(2), "Alpha-1");
    EXPECT_EQ(f.banknameCaption(3), "beta-2");
    EXPECT_EQ(f.bankname.at(3)->objectName(), "bankname(3)");
    EXPECT_EQ(f.sssss->actions().size(), 3);
    // The remembered account is not listed: nothing is chosen, nothing forgotten.
    EXPECT_EQ(f.MBankauto, 0);
    EXPECT_EQ(f.Label6->text(), "");
    EXPECT_EQ(modReg::getSetting("Quillet", "Settings", "1"), "Aaa-inactive");

    // Choosing from the menu puts the account on the face.
    f.bankname.at(2)->trigger();
    EXPECT_EQ(f.MBankauto, alpha);
    EXPECT_EQ(f.Label6->text(), "Alpha-1");
    EXPECT_EQ(modReg::getSetting("Quillet", "Settings", "1"), "Alpha-1");

    // "Bank Names" keeps the account and empties the entry.
    f.Text1->setText("12.00");
    f.Text3->setPlainText("ref");
    f.bankname.at(0)->trigger();
    EXPECT_EQ(f.MBankauto, alpha);
    EXPECT_EQ(f.Text1->text(), "");
    EXPECT_EQ(f.Text3->toPlainText(), "");

    // A rebuilt list drops what no longer qualifies.
    Db::exec(Db::main(), "UPDATE tblAccount SET active = ? WHERE AccAutokey = ?", {"0", alpha});
    // admenu rebuilds the list from the database, so the deactivated account drops out.
    f.admenu();
    ASSERT_EQ(f.banknameCount(), 2);
    EXPECT_EQ(f.banknameCaption(2), "beta-2");
}

TEST_P(Face, RememberedAccountIsChosenAtLoad)
{
    account("Alpha-1");
    const int beta = account("beta-2");
    modReg::saveSetting("Quillet", "Settings", "1", "beta-2");
    frmMain& f = open();
    EXPECT_EQ(f.MBankauto, beta);
    EXPECT_EQ(f.Label6->text(), "beta-2");
}

TEST_P(Face, StampTogglesKeepOneStampAndRememberIt)
{
    account("ACC-1");
    frmMain& f = open();
    EXPECT_TRUE(f.Image3->pixmap().isNull());

    // The first stamp is "B" at 130×34. The second, "C" at 130×46, unchecks the first. Triggering
    // the checked one again clears the stamp and stores "A".
    f.apay_Click();
    EXPECT_EQ(f.Image3->pixmap().size(), QSize(130, 34));
    EXPECT_EQ(f.Image3->size(), QSize(130, 34));
    EXPECT_TRUE(f.apay->isChecked());
    EXPECT_EQ(modReg::getSetting("Quillet", "Settings", "apy"), "B");

    f.noneg->trigger();  // through the menu item
    EXPECT_EQ(f.Image3->pixmap().size(), QSize(130, 46));
    EXPECT_TRUE(f.noneg->isChecked());
    EXPECT_FALSE(f.apay->isChecked());
    EXPECT_EQ(modReg::getSetting("Quillet", "Settings", "apy"), "C");

    f.noneg->trigger();
    EXPECT_TRUE(f.Image3->pixmap().isNull());
    EXPECT_FALSE(f.noneg->isChecked());
    EXPECT_EQ(modReg::getSetting("Quillet", "Settings", "apy"), "A");
}

TEST_P(Face, ReprintPreparationLoadsAnotherAccountWithoutRememberingIt)
{
    account("Alpha-1", {{LayoutCol::chqWidth, 9000}});
    const int beta = account("beta-2", {{LayoutCol::chqHeight, 3600}, {LayoutCol::fontPay, QVariant()}});
    frmMain& f = open();
    ASSERT_EQ(f.Label6->text(), "Alpha-1");
    const double payFont = f.Combo1->font().pointSizeF();
    setSettings(beta, {{"symbol", "$"}});

    f.loadAccount(beta);
    EXPECT_EQ(f.MBankauto, beta);
    EXPECT_EQ(f.Label6->text(), "beta-2");
    // The beta design's height of 3600 twips gives 240 pixels at 15 twips per pixel.
    EXPECT_EQ(f.size(), QSize(768, 240));
    EXPECT_EQ(gCurSymbol, "$");
    EXPECT_EQ(f.Combo1->font().pointSizeF(), payFont);  // an empty column changes nothing
    EXPECT_EQ(modReg::getSetting("Quillet", "Settings", "1"), "Alpha-1");
}

TEST_P(Face, ArabicWordsSwitchTheFaceFontAndBackAgain)
{
    const int acc = account("ACC-1");
    setSettings(acc, {{"font", "DejaVu Serif"}, {"style", "Normal"}});
    frmMain& f = open();
    ASSERT_EQ(f.Text2->font().family(), "DejaVu Serif");

    gAmtLang = "Arabic";
    // chFont reads gAmtLang. Arabic switches the fields to "Arabic Transparent" and makes them
    // bold, except Text3, and keeps their sizes.
    f.chFont();
    for (QWidget* w : std::initializer_list<QWidget*>{f.Combo1, f.Text2, f.Text6, f.Text1, f.dt, f.txtPay2}) {
        EXPECT_EQ(w->font().family(), "Arabic Transparent") << w->objectName().toStdString();
        EXPECT_TRUE(w->font().bold()) << w->objectName().toStdString();
    }
    EXPECT_EQ(f.Text3->font().family(), "Arabic Transparent");
    EXPECT_FALSE(f.Text3->font().bold());
    EXPECT_EQ(f.Text2->font().pointSizeF(), 11);  // sizes stay

    gAmtLang = "English";
    // Back to English, the account's own family returns. "Normal" style clears bold on these
    // fields, while Text1 keeps its design weight.
    f.chFont();
    for (QWidget* w : std::initializer_list<QWidget*>{f.Combo1, f.Text2, f.Text6, f.dt}) {
        EXPECT_EQ(w->font().family(), "DejaVu Serif") << w->objectName().toStdString();
        EXPECT_FALSE(w->font().bold()) << w->objectName().toStdString();
    }
    EXPECT_EQ(f.Text1->font().family(), "DejaVu Serif");
    EXPECT_TRUE(f.Text1->font().bold());  // the amount keeps its designed weight
}

TEST_P(Face, HeaderStripTakesTheAccountAndItsCopies)
{
    account("ACC-1");
    modReg::saveSetting("Quillet", "Print", "  Bank of ACC-1 (AC-ACC-1)", "3");
    frmMain& f = open();
    EXPECT_EQ(f.foilCaption(), "  Bank of ACC-1 (AC-ACC-1)");
    EXPECT_EQ(gPrintCount, 3);
    const QRectF strip = f.foilTwips(), window = Twips::fromPixels(f.geometry());
    // The strip sits 1200 twips above the window, the same width less 20 twips.
    EXPECT_EQ(strip, QRectF(window.left(), window.top() - 1200, window.width() - 20, 1200));

    f.Label6->setText("GONE-1");
    // An account name with no match gives the "Not Found" caption and a count of 1.
    f.showFoil();
    EXPECT_EQ(f.foilCaption(), "  Not Found");
    EXPECT_EQ(gPrintCount, 1);
}

QUILLET_ENGINES(Face);

}  // namespace
