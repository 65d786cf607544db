// How the program's windows look to a reader, with the fonts the setup
// installs: every caption fits its control and no control covers another or
// runs past its holder's edge (each window at its designed size,
// in English under the default theme), disabled buttons look disabled under
// a theme, and the texts on coloured bars read.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>

#include "../workspace/FaceFixture.h"
#include "AppTestSupport.h"
#include "WindowGeometry.h"
#include "kit/Forms.h"
#include "kit/MODThm.h"
#include "app/Openers.h"
#include "app/frmLogin.h"
#include "app/frmMdi.h"
#include "app/frmReg.h"
#include "app/frmSQL.h"
#include "app/frmSplash.h"
#include "masters/frmAccList.h"
#include "masters/frmAccount.h"
#include "masters/frmDate.h"
#include "masters/frmSettings.h"
#include "print/frmPrevew.h"
#include "runtime/modReg.h"
#include "workspace/frmFoil.h"
#include "workspace/frmMain.h"
#include "workspace/frmSize.h"

namespace {

using WindowGeometry::cutCaptions;
using WindowGeometry::shown;

// The preview's grey captions stand above their fields: each must fit the
// box it was given, or it runs into the field's text.
QStringList cutPreviewCaptions(const frmPrevew* preview)
{
    QStringList out;
    for (const char* name : {"Label2", "Label3", "Label4", "Label5"}) {
        const auto* item = PrintEngine::findItem(preview->fields(), QString::fromLatin1(name));
        if (!item || item->field.text.isEmpty())
            continue;
        const QFontMetricsF fm(PrintEngine::twipsFont(item->field));
        const double need = fm.horizontalAdvance(shown(item->field.text));
        if (need > item->field.rect.width())
            out << QStringLiteral("frmPrevew.%1: \"%2\" needs %3 twips, has %4")
                       .arg(QString::fromLatin1(name), item->field.text)
                       .arg(qRound(need))
                       .arg(item->field.rect.width());
    }
    return out;
}

class WindowLooks : public AppTest::StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        if (HasFatalFailure())
            return;
        gCompKey = 1;
        gUserKey = 1;
        gUserType = QStringLiteral("Admin");
        gShowImg = false;
        gPayee2Lines = false;
        gChqDateFmt = QStringLiteral("dd-MM-yyyy");
        gAmtLang = QStringLiteral("English");
        modReg::saveSetting("Quillet", "Settings", "Printer", "cheques.pdf");
        MainMod::openImgDb();
        acc = FaceFixture::addAccount(1, QStringLiteral("ACC-1"));
        // The amount at 12 pt in its designed width.
        FaceFixture::addDesign(acc, {{LayoutCol::fontAmount, 12}, {LayoutCol::amountWidth, 1815}});
        ASSERT_TRUE(frmMain::copyrow(acc));
        Openers::set("frmAccList.pick", [this] { gPickedAcc = QString::number(acc); });
    }
    void TearDown() override
    {
        Openers::clear();
        StartupTest::TearDown();
    }

    void check(QWidget* w, const QStringList& backdrops = {})
    {
        ASSERT_TRUE(w);
        cut << cutCaptions(w);
        // Places are read as the user sees them: shown, laid out.
        const bool wasShown = w->isVisible();
        w->show();
        QCoreApplication::processEvents();
        covered << WindowGeometry::overlaps(w, backdrops);
        if (!wasShown)
            w->hide();
    }

    // The cheque window with the account loaded, and its header strip.
    frmMain* openFace()
    {
        frmMain* face = Forms::get<frmMain>();
        face->show();
        face->chooseAccount(QStringLiteral("ACC-1"));
        QCoreApplication::processEvents();
        return face;
    }

    QStringList cut;
    QStringList covered;
    int acc = 0;
};

TEST_F(WindowLooks, EveryWindowsCaptionsFitTheirControls)
{
    // The login loads the language list; English is the first language.
    frmLogin* login = Forms::get<frmLogin>();
    login->show();
    QCoreApplication::processEvents();
    check(login);
    gLangIndex = 0;
    gLangName = QStringLiteral("English");

    check(Forms::get<frmSplash>());
    // The icon bar's background pane lies behind the icons, and its web pane
    // starts left of the window's edge, as designed.
    check(Forms::get<frmMdi>(), {"Picture2", "ads"});
    check(Forms::get<frmReg>());
    check(Forms::get<frmSQL>());
    check(Forms::get<frmSize>());

    frmMain* face = openFace();
    check(face);
    check(Forms::get<frmFoil>());

    frmSettings* settings = frmSettings::open(nullptr);
    check(settings);
    Forms::unload<frmSettings>();
    check(Forms::get<frmDate>());
    check(Forms::get<frmAccount>());
    check(Forms::get<frmAccList>());
    Forms::unload<frmAccList>();

    // The preview of a filled cheque.
    face->Combo1->setEditText(QStringLiteral("John Smith"));
    face->Text1->setText(QStringLiteral("1234.50"));
    face->fillPreview();
    frmPrevew* preview = Forms::existing<frmPrevew>();
    ASSERT_TRUE(preview);
    check(preview);
    cut << cutPreviewCaptions(preview);
    Forms::unload<frmPrevew>();

    // Design mode shows its placeholders in the designed fonts.
    face->newbank_Click();
    ASSERT_TRUE(face->mDesign);
    check(face);

    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(covered.isEmpty()) << covered.join(QLatin1Char('\n')).toStdString();
}

// The colour a control's text is painted in: of the pixels of its caption's
// area, the one farthest from the control's background.
QColor paintedInk(QWidget* w, const QColor& background)
{
    const QImage img = w->grab().toImage();
    QColor ink = background;
    int best = -1;
    const QRect area = w->rect().adjusted(4, 4, -4, -4);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            const int d = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                          std::abs(c.blue() - background.blue());
            if (d > best) {
                best = d;
                ink = c;
            }
        }
    return ink;
}

// The colour painted at the control's right end, where no text stands.
QColor paintedBackground(QWidget* w)
{
    const QImage img = w->grab().toImage();
    return img.pixelColor(img.width() - 2, img.height() / 2);
}

TEST_F(WindowLooks, DisabledThemedButtonsLookDisabled)
{
    // Designing disables Words, Print, Save and Add Party; Select is
    // disabled in the account manager, Close is not.
    frmMain* face = openFace();
    const QColor enabledInk = paintedInk(face->Command1, MODThm::backgroundOf(face->Command1));
    face->newbank_Click();
    ASSERT_TRUE(face->mDesign);
    frmAccList::openManager(nullptr);
    frmAccList* list = Forms::existing<frmAccList>();
    ASSERT_TRUE(list);
    const QColor listInk = paintedInk(list->Command1, MODThm::backgroundOf(list->Command1));

    struct Case {
        QPushButton* button;
        QColor enabled;
    } cases[] = {{face->Command1, enabledInk}, {face->Command2, enabledInk}, {face->Command3, enabledInk},
                 {face->Command5, enabledInk}, {list->Command4, listInk}};
    for (const Case& c : cases) {
        ASSERT_FALSE(c.button->isEnabled()) << c.button->objectName().toStdString();
        const QColor disabled = paintedInk(c.button, MODThm::backgroundOf(c.button));
        EXPECT_GE(MODThm::contrast(disabled, c.enabled), 1.5)
            << c.button->objectName().toStdString() << ": " << disabled.name().toStdString() << " against "
            << c.enabled.name().toStdString();
    }
}

TEST_F(WindowLooks, TextsOnColouredBarsRead)
{
    // "Show All" stands on the account list's bar in white, as designed.
    frmAccList::openManager(nullptr);
    frmAccList* list = Forms::existing<frmAccList>();
    ASSERT_TRUE(list);
    list->Form_Activate();
    EXPECT_EQ(paintedBackground(list->chkAll), MODThm::backgroundOf(list->Picture1));
    EXPECT_EQ(list->chkAll->palette().color(QPalette::WindowText), QColor(Qt::white));
    Forms::unload<frmAccList>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The header strip's title and the preview's blinking hint, on every theme.
    for (const char* theme : {"Olive", "Blue", "Dark", "System", "Classic", "Brown", "Sky", "other"}) {
        SCOPED_TRACE(theme);
        gTheme = QString::fromLatin1(theme);
        frmMain* face = openFace();
        frmFoil* strip = Forms::existing<frmFoil>();
        ASSERT_TRUE(strip);
        EXPECT_GE(MODThm::contrast(strip->Label3->palette().color(QPalette::WindowText),
                                   paintedBackground(strip->Label1)),
                  MODThm::kReadable);

        face->fillPreview();
        frmPrevew* preview = Forms::existing<frmPrevew>();
        ASSERT_TRUE(preview);
        for (int phase = 0; phase < 2; ++phase) {
            EXPECT_GE(MODThm::contrast(preview->Label11->palette().color(QPalette::WindowText),
                                       paintedBackground(preview->Label11)),
                      MODThm::kReadable)
                << "phase " << phase;
            preview->Timer1_Timer();
        }
        // Unloading the cheque window closes the connections.
        Forms::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainMod::connectDb();
        MainMod::openImgDb();
    }
}

}  // namespace
