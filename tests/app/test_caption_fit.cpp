// Every window of the program at its designed size, in English under the
// default theme: each caption a user reads (labels, buttons, check boxes,
// the design boxes' placeholders and the preview's grey captions) fits the
// control that holds it, with the fonts the setup installs.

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
#include "app/Forms.h"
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
#include "ui/modReg.h"
#include "workspace/frmFoil.h"
#include "workspace/frmMain.h"
#include "workspace/frmSize.h"

namespace {

// What a caption shows: blanks at its end take no visible room, and a single
// "&" marks the access key.
QString shown(const QString& caption)
{
    QString s = caption;
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(QLatin1Char('&'));
    s.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return s;
}

struct Room {
    int need = 0;
    int have = 0;
};

// The width a caption needs and the width its control gives it; need 0 when
// the control carries no caption to check.
Room roomOf(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText || label->wordWrap() ||
            !label->pixmap().isNull())
            return {};
        const QFontMetrics fm(label->font());
        const int indent = label->indent() < 0 ? 0 : label->indent();
        return {fm.horizontalAdvance(shown(label->text())), label->contentsRect().width() - 2 * label->margin() - indent};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (button->text().isEmpty())
            return {};
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        int padding = 0;
        if (qobject_cast<QCheckBox*>(button))
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton*>(button))
            contents = QStyle::SE_RadioButtonContents;
        else
            padding = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, button) / 2;
        const QRect r = button->style()->subElementRect(contents, &opt, button);
        return {QFontMetrics(button->font()).horizontalAdvance(shown(button->text())), r.width() - padding};
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // A box's text is checked as it stands: design mode's placeholders,
        // the cheque number.
        if (edit->text().isEmpty())
            return {};
        const int frame = edit->hasFrame() ? 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        const QMargins m = edit->textMargins();
        return {QFontMetrics(edit->font()).horizontalAdvance(edit->text()),
                edit->width() - frame - m.left() - m.right() - 4};  // the box's own 2-pixel margins
    }
    return {};
}

// "window.control: "text" needs n, has m" for every caption that is cut.
QStringList cutCaptions(QWidget* window)
{
    QStringList out;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        const Room room = roomOf(w);
        if (room.need > room.have) {
            QString text;
            if (auto* l = qobject_cast<QLabel*>(w))
                text = l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                text = b->text();
            else if (auto* e = qobject_cast<QLineEdit*>(w))
                text = e->text();
            out << QStringLiteral("%1.%2: \"%3\" needs %4, has %5")
                       .arg(window->objectName(), w->objectName(), text)
                       .arg(room.need)
                       .arg(room.have);
        }
    }
    return out;
}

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

class CaptionFit : public AppTest::StartupTest {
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
    }
    void TearDown() override
    {
        Openers::clear();
        StartupTest::TearDown();
    }

    void check(QWidget* w)
    {
        ASSERT_TRUE(w);
        cut << cutCaptions(w);
    }

    QStringList cut;
};

TEST_F(CaptionFit, EveryWindowsCaptionsFitTheirControls)
{
    // The login loads the language list; English is the first language.
    frmLogin* login = Forms::get<frmLogin>();
    login->show();
    QCoreApplication::processEvents();
    check(login);
    gLangIndex = 0;
    gLangName = QStringLiteral("English");

    check(Forms::get<frmSplash>());
    check(Forms::get<frmMdi>());
    check(Forms::get<frmReg>());
    check(Forms::get<frmSQL>());
    check(Forms::get<frmSize>());

    const int acc = FaceFixture::addAccount(1, QStringLiteral("ACC-1"));
    FaceFixture::addDesign(acc, {{LayoutCol::fontAmount, 12}, {LayoutCol::amountWidth, 1815}});
    ASSERT_TRUE(frmMain::copyrow(acc));
    frmMain* face = Forms::get<frmMain>();
    face->show();
    face->chooseAccount(QStringLiteral("ACC-1"));
    QCoreApplication::processEvents();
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
    Openers::set("frmAccList.pick", [acc] { gPickedAcc = QString::number(acc); });
    face->newbank_Click();
    ASSERT_TRUE(face->mDesign);
    check(face);

    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
