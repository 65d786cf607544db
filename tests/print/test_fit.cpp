// Texts stay inside the cheque: a one-line text wider than its box is printed
// smaller, the same on the preview and on paper, down to the smallest size;
// beyond that the print is refused. Right-to-left words are laid out the same
// way on both.

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include "PdfWords.h"
#include "PrintRig.h"
#include "TestSupport.h"
#include "kit/Forms.h"
#include "data/Globals.h"
#include "print/ChequePrinter.h"
#include "print/PrintForm.h"
#include "print/PrintHandoff.h"
#include "print/frmPrevew.h"
#include "ui/Dialogs.h"

using namespace PrintEngine;
using PdfWords::Page;
using PrintHandoff::Origin;

namespace {

// A payee of numbered words, so every one can be found on the page again.
QString numberedWords(int count)
{
    QStringList words;
    for (int i = 1; i <= count; ++i)
        words << QStringLiteral("W%1X").arg(i, 3, 10, QLatin1Char('0'));
    return words.join(QLatin1Char(' '));
}

// The closing phrase's first letter, found once in the words below; the
// page gives its letters one by one in their shaped forms.
const QString kPhraseLetter = QStringLiteral("ف");
const QString kArabicWords = QStringLiteral("****مائة درهم فقط لا غير");

class FitTest : public ::testing::Test {
protected:
    TestSupport::TempHome home;
    PrintRig rig;

    // One batch print; its first page.
    Page printIn(const QString& orient, const FaceSnapshot& face)
    {
        rig.use(orient);
        gBatchPrint = true;
        EXPECT_TRUE(PrintHandoff::print(face, {}, Origin::Driver));
        gBatchPrint = false;
        return rig.jobs().isEmpty() ? Page() : PdfWords::firstPage(rig.jobs().last());
    }
    // The preview as the screen paints it, put into a PDF (a pixel is 3/4
    // of a point there, as on a 96 dpi screen).
    Page previewPage(const FaceSnapshot& face)
    {
        DialogSeam::queueButton(QMessageBox::Ok);
        EXPECT_FALSE(PrintHandoff::print(face, {}, Origin::User));
        frmPrevew* preview = Forms::existing<frmPrevew>();
        if (!preview)
            return Page();
        const QString file = QDir(rig.out.path()).filePath(QStringLiteral("screen.pdf"));
        {
            QPdfWriter pdf(file);
            pdf.setResolution(96);
            pdf.setPageSize(QPageSize(QSizeF(preview->width() * 0.75, preview->height() * 0.75), QPageSize::Point));
            pdf.setPageMargins(QMarginsF());
            QPainter painter(&pdf);
            preview->render(&painter);
        }
        Forms::unload<frmPrevew>();
        return PdfWords::firstPage(file);
    }
};

double rightmost(const Page& page)
{
    double x = 0;
    for (const PdfWords::Word& w : page.words)
        x = qMax(x, w.xMax);
    return x;
}

TEST_F(FitTest, ALongPayeeShrinksIntoItsBoxOnPaperAndOnScreenWithEveryWordKept)
{
    FaceSnapshot face = sampleFace();
    face.payee.text = numberedWords(14);  // about twice the box at 12 points
    const QRect box = face.payee.rect;

    // The shared size: smaller than the face's, the same for screen and paper.
    const ChequeItems preview = previewItems(face);
    const auto form = printFormItems(preview, nullptr);
    ASSERT_TRUE(form);
    const double size = findItem(preview, QStringLiteral("label8"))->field.pointSize;
    EXPECT_LT(size, 8.0);
    EXPECT_GE(size, kSmallestPointSize);
    EXPECT_EQ(findItem(*form, QStringLiteral("Label8"))->field.pointSize, size);

    // On paper in every feed: inside the box's width from where it starts,
    // and inside the page; on the screen the same.
    for (const char* orient : {"Portrait", "Landscape Center", "Ex-Landscape"}) {
        SCOPED_TRACE(orient);
        const Page page = printIn(QString::fromLatin1(orient), face);
        const PdfWords::Word* first = page.find(QStringLiteral("W001X"));
        const PdfWords::Word* last = page.find(QStringLiteral("W014X"));
        ASSERT_TRUE(first && last) << page.texts().join(QLatin1Char(' ')).toStdString();
        EXPECT_LE(last->xMax - first->xMin, box.width() / 20.0 + 0.5);
        EXPECT_LE(rightmost(page), page.width);
        for (int i = 1; i <= 14; ++i)
            EXPECT_TRUE(page.find(QStringLiteral("W%1X").arg(i, 3, 10, QLatin1Char('0')))) << i;
    }
    const Page screen = previewPage(face);
    const PdfWords::Word* first = screen.find(QStringLiteral("W001X"));
    const PdfWords::Word* last = screen.find(QStringLiteral("W014X"));
    ASSERT_TRUE(first && last) << screen.texts().join(QLatin1Char(' ')).toStdString();
    EXPECT_NEAR(first->xMin, box.left() / 20.0, 1.0);
    EXPECT_LE(last->xMax, box.right() / 20.0 + 1.0);
}

TEST_F(FitTest, ATextThatFitsKeepsItsSizeAndOneTooWideEvenAtTheSmallestIsRefused)
{
    FaceSnapshot face = sampleFace();
    FaceField& payee = face.payee;
    EXPECT_EQ(fittedPointSize(payee), 12.0);

    struct Case {
        const char* what;
        int words;
        double pointSize;
        bool fits;
    };
    // 14 words want about 7 points; 30 words would need less than 6; a text
    // already under 6 points is never made bigger to fit.
    for (const Case c : {Case{"halved", 14, 12, true}, Case{"below six", 30, 12, false},
                         Case{"small and fitting", 2, 5, true}, Case{"small and too wide", 30, 5, false}}) {
        SCOPED_TRACE(c.what);
        payee.text = numberedWords(c.words);
        payee.pointSize = c.pointSize;
        const std::optional<double> fitted = fittedPointSize(payee);
        EXPECT_EQ(fitted.has_value(), c.fits);
        if (fitted)
            EXPECT_LE(*fitted, c.pointSize);
        EXPECT_EQ(tooWideField(face).isEmpty(), c.fits);
    }
}

TEST_F(FitTest, ATooWideFieldStopsEveryPrintWithAMessageNamingIt)
{
    struct Case {
        const char* field;
        std::function<void(FaceSnapshot&)> widen;
    };
    const QString wide = numberedWords(40);
    const Case cases[] = {
        {"payee", [&](FaceSnapshot& f) { f.payee.text = wide; }},
        {"second line of the amount in words", [&](FaceSnapshot& f) { f.words2.text = wide; }},
        {"amount", [&](FaceSnapshot& f) { f.figures.text = QString(80, QLatin1Char('9')); }},
    };
    rig.use(QStringLiteral("Landscape"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        FaceSnapshot face = sampleFace();
        c.widen(face);
        EXPECT_EQ(tooWideField(face), QString::fromLatin1(c.field));

        // At the face: refused before the preview opens.
        DialogSeam::clear();
        EXPECT_FALSE(PrintHandoff::print(face, {}, Origin::User));
        ASSERT_EQ(DialogSeam::messages().size(), 1);
        EXPECT_TRUE(DialogSeam::messages().first().startsWith(QStringLiteral("The %1 does not fit").arg(c.field)));
        EXPECT_EQ(Forms::existing<frmPrevew>(), nullptr);

        // From a driving window: nothing printed.
        gBatchPrint = true;
        EXPECT_FALSE(PrintHandoff::print(face, {}, Origin::Driver));
        gBatchPrint = false;
        EXPECT_TRUE(rig.jobs().isEmpty());
    }
    // The face's translation of the message is used.
    FaceSnapshot face = sampleFace();
    face.payee.text = wide;
    DialogSeam::clear();
    PrintHandoff::Messages texts;
    texts.tooWide = QStringLiteral("TOO WIDE: %1");
    EXPECT_FALSE(PrintHandoff::print(face, texts, Origin::User));
    EXPECT_EQ(DialogSeam::messages(), QStringList{QStringLiteral("TOO WIDE: payee")});
}

// Where the stars stand against the closing phrase, by their left edges.
bool starsLeftOfPhrase(const Page& page)
{
    const PdfWords::Word* stars = nullptr;
    const PdfWords::Word* phrase = nullptr;
    for (const PdfWords::Word& w : page.words) {
        if (w.text.contains(QLatin1Char('*')))
            stars = &w;
        if (w.text.normalized(QString::NormalizationForm_KC).contains(kPhraseLetter))
            phrase = &w;
    }
    EXPECT_TRUE(stars && phrase) << page.texts().join(QLatin1Char(' ')).toStdString();
    return stars && phrase && stars->xMin < phrase->xMin;
}

TEST_F(FitTest, ArabicWordsKeepTheirStarsOnTheSameSideOnScreenAndOnPaper)
{
    FaceSnapshot face = sampleFace();
    face.words1.text = kArabicWords;
    face.words2.text = kArabicWords;
    const Page screen = previewPage(face);
    EXPECT_TRUE(starsLeftOfPhrase(screen));
    for (const char* orient : {"Portrait", "Landscape"}) {
        SCOPED_TRACE(orient);
        const Page paper = printIn(QString::fromLatin1(orient), face);
        EXPECT_TRUE(starsLeftOfPhrase(paper));
        // A left-aligned line starts at its box's left edge on paper too:
        // the second line's stars stand at its left edge.
        double left = paper.width;
        for (const PdfWords::Word& w : paper.words) {
            if (w.text.contains(QLatin1Char('*')))
                left = qMin(left, w.xMin);
        }
        EXPECT_NEAR(left, face.words2.rect.left() / 20.0, 1.0);
    }
}

TEST_F(FitTest, TheSecondWordsLineStopsShortOfTheAmountCaption)
{
    // As the face lays them out by default: the caption stands at the right
    // end of the second line, left of the figures.
    FaceSnapshot face = sampleFace();
    face.words2.rect = QRect(600, 1980, 7200, 375);
    face.figures.rect = QRect(7800, 2040, 1815, 285);
    face.amountCaption.rect = QRect(7000, 2140, 800, 285);
    face.words2.text = QString(60, QLatin1Char('*')) + QStringLiteral(" مائة درهم فقط لا غير");

    const ChequeItems items = previewItems(face);
    const QRect line = findItem(items, QStringLiteral("Label12"))->field.rect;
    const QRect caption = findItem(items, QStringLiteral("Label4"))->field.rect;
    EXPECT_LT(line.right(), caption.left());
    EXPECT_EQ(line.left(), 600);

    const Page screen = previewPage(face);
    const PdfWords::Word* amount = screen.find(QStringLiteral("Amount"));
    ASSERT_TRUE(amount) << screen.texts().join(QLatin1Char(' ')).toStdString();
    for (const PdfWords::Word& w : screen.words) {
        if (w.yMax > amount->yMin && w.yMin < amount->yMax && &w != amount && w.xMin < amount->xMin)
            EXPECT_LT(w.xMax, amount->xMin) << w.text.toStdString();
    }

    // A caption elsewhere leaves the line alone.
    face.amountCaption.rect = QRect(7000, 3000, 800, 285);
    EXPECT_EQ(findItem(previewItems(face), QStringLiteral("Label12"))->field.rect, face.words2.rect);
}

// The user's home, its Documents folder and the working folder, each in a
// temporary folder, for as long as it lives.
class UserFolders {
public:
    UserFolders()
    {
        m_home = qgetenv("HOME");
        m_config = qgetenv("XDG_CONFIG_HOME");
        m_cwd = QDir::currentPath();
        QDir(m_dir.path()).mkpath(QStringLiteral("home/.config"));
        QDir(m_dir.path()).mkpath(QStringLiteral("work"));
        qputenv("HOME", QDir(m_dir.path()).filePath(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", QDir(m_dir.path()).filePath(QStringLiteral("home/.config")).toLocal8Bit());
        QDir::setCurrent(work());
    }
    ~UserFolders()
    {
        QDir::setCurrent(m_cwd);
        qputenv("HOME", m_home);
        if (m_config.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_config);
    }
    QString documents() const { return QDir(m_dir.path()).filePath(QStringLiteral("home/Documents")); }
    QString work() const { return QDir(m_dir.path()).filePath(QStringLiteral("work")); }

private:
    QTemporaryDir m_dir;
    QByteArray m_home, m_config;
    QString m_cwd;
};

TEST_F(FitTest, APdfPrinterWithoutAFolderWritesIntoDocumentsAndSaysWhichFile)
{
    UserFolders user;
    rig.use(QStringLiteral("Portrait"), QStringLiteral("cheque.pdf"));
    DialogSeam::queueButton(QMessageBox::Ok);  // the hand-off's message
    DialogSeam::queueButton(QMessageBox::No);  // the record question
    EXPECT_FALSE(PrintHandoff::print(sampleFace(), {}, Origin::User));
    frmPrevew* preview = Forms::existing<frmPrevew>();
    ASSERT_TRUE(preview);
    QTest::keyClick(preview, Qt::Key_Return);

    const QString written = QDir(user.documents()).filePath(QStringLiteral("cheque-1.pdf"));
    EXPECT_TRUE(PdfWords::firstPage(written).find(QStringLiteral("ALPHA")));
    EXPECT_TRUE(QDir(user.work()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(DialogSeam::messages().last(), QStringLiteral("The cheque was printed to the file ") + written);
    EXPECT_EQ(pdfPath(QStringLiteral("/x/y.pdf")), QStringLiteral("/x/y.pdf"));
}

TEST_F(FitTest, TwoJobsAtOnceClaimTwoFilesAndAJobThatWroteNothingGivesItsNumberBack)
{
    const QString name = rig.printerPath();
    const auto numbered = [&](int n) { return QDir(rig.out.path()).filePath(QStringLiteral("cheque-%1.pdf").arg(n)); };
    QString error;
    auto first = choosePrinter(name, false, &error);
    auto second = choosePrinter(name, false, &error);
    ASSERT_TRUE(first && second) << error.toStdString();
    EXPECT_EQ(first->outputFileName(), numbered(1));
    EXPECT_EQ(second->outputFileName(), numbered(2));
    EXPECT_TRUE(QFile::exists(numbered(1)) && QFile::exists(numbered(2)));  // both taken at once

    // Another program takes the next number meanwhile: it is left alone.
    QFile other(numbered(3));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("theirs");
    other.close();
    ASSERT_TRUE(printPage(*second, {}, QPointF(), TextPlacement::InBox, &error)) << error.toStdString();
    second.reset();
    first.reset();  // printed nothing
    EXPECT_FALSE(QFile::exists(numbered(1)));
    EXPECT_TRUE(QFile::exists(numbered(2)));

    auto third = choosePrinter(name, false, &error);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->outputFileName(), numbered(1));
    third.reset();
    EXPECT_EQ(nextPdfFile(name), numbered(1));
    EXPECT_EQ(nextPdfFile(name), numbered(4));
    QFile theirs(numbered(3));
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
    EXPECT_EQ(theirs.readAll(), QByteArray("theirs"));

    // A folder that cannot be written is reported, and nothing is claimed.
    EXPECT_TRUE(nextPdfFile(QStringLiteral("/nonexistent/folder/cheque.pdf"), &error).isEmpty());
    EXPECT_TRUE(error.contains(QLatin1String("/nonexistent/folder/cheque-1.pdf")));
}

}  // namespace
