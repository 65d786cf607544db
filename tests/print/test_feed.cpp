// Where each feed mode puts the cheque on A4 and Letter, read back from the
// printed PDF (a point is 20 twips).

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QLocale>
#include <QPrinter>
#include <functional>

#include "PdfWords.h"
#include "PrintRig.h"
#include "TestSupport.h"
#include "data/Globals.h"
#include "print/ChequePrinter.h"
#include "print/PrintHandoff.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"

using namespace PrintEngine;
using PdfWords::Page;

namespace {

// The feed table: where the cheque's top-left corner goes, in twips.
QPointF expectedOffset(const QString& mode, double pw, double ph, double fw, double fh)
{
    // Page and face sizes are in twips. On A4 landscape (16840 x 11900 twips) the face of 11520 x
    // 5040 goes to: Landscape Center x 5320, y (11900 - 5040) / 2 - 100 = 3330; Ex-Landscape
    // Center x 0, y 3430; Landscape x 0, y 6860; Ex-Landscape x 5320, y 0.
    if (mode == QLatin1String("Portrait"))
        return {0, 0};
    if (mode == QLatin1String("Ex-Landscape Center"))
        return {0, (ph - fh) / 2};
    if (mode == QLatin1String("Landscape") || mode == QLatin1String("Vista Landscape"))
        return {0, ph - fh};
    if (mode == QLatin1String("Ex-Landscape"))
        return {pw - fw, 0};
    // Every other mode, including unknown ones, falls through to this line.
    return {pw - fw, (ph - fh) / 2 - 100};  // "Landscape Center"
}

// The face's fields, by the word each prints and its box on the face.
struct Field {
    const char* word;
    std::function<QRect(const FaceSnapshot&)> rect;
};
// The reference is left out because it prints only when the Ref setting is "1".
const Field kFields[] = {
    {"ALPHA", [](const FaceSnapshot& f) { return f.payee.rect; }},
    {"15-03-2024", [](const FaceSnapshot& f) { return f.date.rect; }},
    {"WORDSONE", [](const FaceSnapshot& f) { return f.words1.rect; }},
    {"WORDSTWO", [](const FaceSnapshot& f) { return f.words2.rect; }},
    {"#1,250.00", [](const FaceSnapshot& f) { return f.figures.rect; }},
};

class FeedTest : public ::testing::Test {
protected:
    TestSupport::TempHome home;
    // Declared after `home`, so the rig is built after it and torn down before it.
    PrintRig rig;

    // One batch print through the dispatcher; the job's first page.
    Page printIn(const QString& orient, FaceSnapshot face = sampleFace())
    {
        rig.use(orient);
        gBatchPrint = true;
        const int before = int(rig.jobs().size());
        EXPECT_TRUE(PrintHandoff::print(face, {}, PrintHandoff::Origin::Driver)) << orient.toStdString();
        const QStringList jobs = rig.jobs();
        EXPECT_EQ(jobs.size(), before + 1);
        return jobs.isEmpty() ? Page() : PdfWords::firstPage(jobs.last());
    }
};

struct Paper {
    const char* name;
    QLocale locale;
    double shortSide, longSide;  // points
};

TEST_F(FeedTest, EveryFeedModePlacesEveryFieldOnA4AndLetter)
{
    // Paper sides in points: A4 595 x 842, Letter 612 x 792.
    const Paper papers[] = {
        {"A4", QLocale(QLocale::English, QLocale::UnitedKingdom), 595, 842},
        {"Letter", QLocale(QLocale::English, QLocale::UnitedStates), 612, 792},
    };
    const FaceSnapshot face = sampleFace();
    const double fw = face.chequeSize.width(), fh = face.chequeSize.height();
    for (const Paper& paper : papers) {
        // The locale chooses the paper; the rig's destructor resets it.
        QLocale::setDefault(paper.locale);
        // The portrait print gives each word's height above its box top, which
        // the landscape prints must keep.
        const Page portrait = printIn(QStringLiteral("Portrait"));
        for (const char* mode : {"Portrait", "Landscape Center", "Ex-Landscape Center", "Landscape",
                                 "Ex-Landscape", "Vista Landscape"}) {
            SCOPED_TRACE(std::string(paper.name) + " " + mode);
            const QString m = QString::fromLatin1(mode);
            const Page page = printIn(m);
            const bool landscape = m != QLatin1String("Portrait");
            EXPECT_EQ(page.landscape(), landscape);
            // Within half a point, whichever way round the page is.
            EXPECT_NEAR(qMin(page.width, page.height), paper.shortSide, 0.5);
            EXPECT_NEAR(qMax(page.width, page.height), paper.longSide, 0.5);

            // Page points times 20 give twips, the unit of the face and of expectedOffset.
            const QPointF off = expectedOffset(m, page.width * 20, page.height * 20, fw, fh);
            const PdfWords::Word* payee = page.find(QStringLiteral("ALPHA"));
            const PdfWords::Word* payeeRef = portrait.find(QStringLiteral("ALPHA"));
            ASSERT_TRUE(payee && payeeRef) << page.texts().join(QLatin1Char(' ')).toStdString();
            for (const Field& f : kFields) {
                SCOPED_TRACE(f.word);
                const PdfWords::Word* w = page.find(QString::fromLatin1(f.word));
                ASSERT_TRUE(w);
                const QRect r = f.rect(face);
                // For example ALPHA's box starts at 1400; on A4 Landscape Center the offset is
                // 5320, so it must print at (1400 + 5320) / 20 = 336 points.
                EXPECT_NEAR(w->xMin, (r.left() + off.x()) / 20.0, 0.5);
                // Heights are compared against the payee on the same page, so the font's rise
                // above the box top cancels out.
                EXPECT_NEAR(w->yMin - payee->yMin, (r.top() - face.payee.rect.top()) / 20.0, 0.5);
            }
            // The vertical offset: the payee sits off.y() lower than on the
            // portrait print, where the cheque is at the top of the page.
            EXPECT_NEAR(payee->yMin - payeeRef->yMin, off.y() / 20.0, 0.5);
        }
    }
}

TEST_F(FeedTest, AnUnknownFeedPrintsAsLandscapeCenterAndAnEmptyOneAsPortraitAfterItsMessage)
{
    const Page centre = printIn(QStringLiteral("Landscape Center"));
    // Mode names match only in exact case, so these three all fall back to Landscape Center with
    // no message.
    for (const char* odd : {"landscape", "LANDSCAPE CENTER", "Sideways"}) {
        SCOPED_TRACE(odd);
        const Page page = printIn(QString::fromLatin1(odd));
        EXPECT_TRUE(page.landscape());
        for (const Field& f : kFields) {
            const PdfWords::Word* a = centre.find(QString::fromLatin1(f.word));
            const PdfWords::Word* b = page.find(QString::fromLatin1(f.word));
            ASSERT_TRUE(a && b);
            EXPECT_NEAR(a->xMin, b->xMin, 0.01);
            EXPECT_NEAR(a->yMin, b->yMin, 0.01);
        }
    }
    EXPECT_TRUE(DialogSeam::messages().isEmpty());

    // An empty feed mode shows its message and then prints in portrait.
    const Page page = printIn(QString());
    EXPECT_EQ(DialogSeam::messages(),
              QStringList{QStringLiteral("Select settings and set printer orientation and try again.")});
    EXPECT_FALSE(page.landscape());
    const PdfWords::Word* payee = page.find(QStringLiteral("ALPHA"));
    ASSERT_TRUE(payee);
    // Portrait adds no offset: 1400 / 20 = 70 points.
    EXPECT_NEAR(payee->xMin, sampleFace().payee.rect.left() / 20.0, 0.5);
}

TEST_F(FeedTest, RightAlignedFiguresSitInTheirBoxInPortraitAndAtTheLeftEdgeInLandscape)
{
    FaceSnapshot face = sampleFace();
    face.figures.align = Qt::AlignRight;
    const int left = face.figures.rect.left();

    const Page portrait = printIn(QStringLiteral("Portrait"), face);
    const PdfWords::Word* w = portrait.find(QStringLiteral("#1,250.00"));
    ASSERT_TRUE(w);
    // The right edge lands at (8800 + 1815) / 20 = 530.75 points, within a point.
    EXPECT_NEAR(w->xMax, (left + 1815) / 20.0, 1.0);  // the print form's box is 1815 wide

    const Page land = printIn(QStringLiteral("Ex-Landscape Center"), face);
    w = land.find(QStringLiteral("#1,250.00"));
    ASSERT_TRUE(w);
    // In landscape the alignment is not applied: the text starts at the box's left, 8800 / 20 =
    // 440 points, with Ex-Landscape Center adding no horizontal offset.
    EXPECT_NEAR(w->xMin, left / 20.0, 0.5);
}

TEST_F(FeedTest, TheReferencePrintsOnlyWhenSwitchedOnAndFiguresLoseTheirSpacedPoint)
{
    struct Case {
        const char* ref;
        bool printed;
    };
    // Only "1" switches the reference on; "0" and "2" both leave it off.
    for (const Case c : {Case{"1", true}, Case{"0", false}, Case{"2", false}}) {
        SCOPED_TRACE(c.ref);
        modReg::saveSetting(QStringLiteral("Quillet"), QStringLiteral("Settings"), QStringLiteral("Ref"),
                            QString::fromLatin1(c.ref));
        EXPECT_EQ(printIn(QStringLiteral("Portrait")).find(QStringLiteral("REF77")) != nullptr, c.printed);
    }

    FaceSnapshot face = sampleFace();
    // The spaced point " . " is dropped, leaving two separate words and no "." word.
    face.figures.text = QStringLiteral("#1,250 . 00");
    const Page page = printIn(QStringLiteral("Landscape"), face);
    EXPECT_TRUE(page.find(QStringLiteral("#1,250")));
    EXPECT_TRUE(page.find(QStringLiteral("00")));
    EXPECT_FALSE(page.find(QStringLiteral(".")));

    // A setting that is no number stops the print before anything is printed.
    modReg::saveSetting(QStringLiteral("Quillet"), QStringLiteral("Settings"), QStringLiteral("Ref"),
                        QStringLiteral("yes"));
    DialogSeam::clear();
    gBatchPrint = true;
    const qsizetype jobs = rig.jobs().size();
    // A Ref value that is no number makes the print return false, with no new job and one message
    // naming the setting.
    EXPECT_FALSE(PrintHandoff::print(sampleFace(), {}, PrintHandoff::Origin::Driver));
    EXPECT_EQ(rig.jobs().size(), jobs);
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().first().contains(QLatin1String("Settings\\Ref")));
    // Four cheques printed in this test (three Ref cases and the landscape one); the refused print
    // did not reach the hook.
    EXPECT_EQ(rig.cleared, 4);  // the printed cheques only
}

TEST_F(FeedTest, AMissingPrinterNamePrintsOnTheCurrentPrinterAfterItsMessage)
{
    printIn(QStringLiteral("Landscape"));  // the PDF printer becomes current
    // An empty but non-null name is stored as the printer.
    rig.use(QStringLiteral("Landscape"), QStringLiteral(""));
    gBatchPrint = true;
    EXPECT_TRUE(PrintHandoff::print(sampleFace(), {}, PrintHandoff::Origin::Driver));
    // The message is shown, yet the job still goes to the current PDF printer as the second file.
    EXPECT_EQ(rig.jobs().size(), 2);
    EXPECT_EQ(DialogSeam::messages(),
              QStringList{QStringLiteral("Select settings and set printer and try again.")});

    // A stored name that no printer has is not reported: the current one prints.
    DialogSeam::clear();
    rig.use(QStringLiteral("Landscape"), QStringLiteral("No Such Printer 9000"));
    EXPECT_TRUE(PrintHandoff::print(sampleFace(), {}, PrintHandoff::Origin::Driver));
    EXPECT_EQ(rig.jobs().size(), 3);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
}

TEST_F(FeedTest, AskAlwaysLetsThePrinterDialogChooseAtEveryCopy)
{
    const QString asked = QDir(rig.out.path()).filePath(QStringLiteral("asked.pdf"));
    int shown = 0;
    setPrinterDialog([&](QPrinter& printer) {
        ++shown;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(asked);
        return true;
    });
    // Setting keys as the print code reads them, lower case.
    modReg::saveSetting(QStringLiteral("quillet"), QStringLiteral("sec"), QStringLiteral("ask"), QStringLiteral("1"));
    rig.use(QStringLiteral("Portrait"));
    gBatchPrint = true;
    EXPECT_TRUE(PrintHandoff::print(sampleFace(), {}, PrintHandoff::Origin::Driver));
    EXPECT_TRUE(PrintHandoff::print(sampleFace(), {}, PrintHandoff::Origin::Driver));
    // The dialog is shown once for each print, not once per run.
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(rig.jobs().isEmpty());  // the stored printer is not used
    EXPECT_TRUE(PdfWords::firstPage(asked).find(QStringLiteral("ALPHA")));

    // Cancel keeps the current printer, which prints.
    setPrinterDialog([](QPrinter&) { return false; });
    // The current printer is set to the PDF printer so that the cancelled dialog's fallback writes
    // a job to the rig's folder.
    setCurrentPrinter(rig.printerPath());
    EXPECT_TRUE(PrintHandoff::print(sampleFace(), {}, PrintHandoff::Origin::Driver));
    EXPECT_EQ(rig.jobs().size(), 1);
}

TEST_F(FeedTest, ALandscapePrintLeavesTheClipboardAlone)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("copied by the user"));
    printIn(QStringLiteral("Landscape Center"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copied by the user"));
}

TEST(PdfPrinter, EachJobGoesToANewNumberedFileBesideTheNamedOne)
{
    QTemporaryDir dir;
    const QString name = QDir(dir.path()).filePath(QStringLiteral("run.pdf"));
    // The temporary QFile opens and closes within the statement, leaving an empty run-1.pdf.
    QFile(QDir(dir.path()).filePath(QStringLiteral("run-1.pdf"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(QFileInfo(nextPdfFile(name)).fileName(), QStringLiteral("run-2.pdf"));
    QFile(QDir(dir.path()).filePath(QStringLiteral("run-2.pdf"))).open(QIODevice::WriteOnly);
    // The next file follows the highest number already there.
    EXPECT_EQ(QFileInfo(nextPdfFile(name)).fileName(), QStringLiteral("run-3.pdf"));
    // A name ending in ".PDF" in upper case counts as the PDF printer, while a plain printer name
    // does not.
    EXPECT_TRUE(isPdfPrinter(QStringLiteral("/x/Cheques.PDF")));
    EXPECT_FALSE(isPdfPrinter(QStringLiteral("Office Laser")));
}

}  // namespace
