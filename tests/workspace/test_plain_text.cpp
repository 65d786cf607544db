// Names from the database are shown as they are written: markup in an
// account's name or number is text, never read as markup (an image reference
// in it would otherwise be loaded when the account is shown).

#include <QDir>
#include <QImage>

#include "ShellFixture.h"

using namespace ShellFixture;

namespace {

class PlainText : public ShellTest {};

TEST_P(PlainText, MarkupInAnAccountShowsLiterallyOnTheFaceAndItsStrip)
{
    // A real picture, so that a label reading markup would show it.
    const QString picture = QDir(home->data()).filePath("p.png");
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(picture));
    const QString name = QString("<b>x</b><img src=\"%1\">").arg(picture);
    ASSERT_TRUE(Db::update(Db::main(), "tblAccount", acc,
                           {{"AccBank", name}, {"AccNo", "<i>9</i>"}, {"Bank", "<u>Bank</u>"}}));

    frmMain* f = shownFace();
    EXPECT_EQ(f->MBankauto, acc);
    EXPECT_EQ(f->Label6->text(), name);
    ASSERT_NE(Forms::existing<frmFoil>(), nullptr);
    EXPECT_TRUE(Forms::existing<frmFoil>()->Label1->text().contains("<u>Bank</u> (<i>9</i>)"));
    for (const char* marker : {"<b>", "<i>", "<u>"})
        ASSERT_EQ(TestSupport::labelsReadingMarkup(marker), QStringList()) << marker;

    // An image reference to a device that never ends is only text as well.
    const QString endless = "<img src=\"/dev/zero\">";
    ASSERT_TRUE(Db::update(Db::main(), "tblAccount", acc, {{"AccBank", endless}, {"AccNo", endless}}));
    f->getBankDet(acc);
    f->showFoil();
    EXPECT_EQ(f->Label6->text(), endless);
    EXPECT_EQ(TestSupport::labelsReadingMarkup("<img"), QStringList());
}

QUILLET_ENGINES(PlainText);

}  // namespace
