/*
 * Builds and undoes the shared print state around one print test. The constructor puts the print
 * switches, copy counters, current printer, printer dialog and locale at known values, and
 * installs PrintFace hooks that only count their calls into the rig's fields. The destructor
 * unloads the two preview forms, runs their deferred deletions, removes the hooks and resets the
 * same settings. `use` stores the printer and feed mode where the print code reads them, and
 * `jobs` lists the numbered PDFs written to the rig's temporary folder; `sampleFace` and
 * `redPicture` build inputs.
 */
#include "PrintRig.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

#include "kit/Forms.h"
#include "data/Globals.h"
#include "print/ChequePrinter.h"
#include "print/PrintFace.h"
#include "print/frmPrev.h"
#include "print/frmPrevew.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"

using namespace PrintEngine;

PrintRig::PrintRig()
{
    gBatchPrint = gAddToReport = gReprint = gPVPrint = gSecCheque = false;
    gReprintBank.clear();
    gPrintCount = 1;
    gCopyNo = 0;
    gChqDateFmt = QStringLiteral("dd-MM-yyyy");
    gCompKey = 1;
    gUserKey = 1;
    setCurrentPrinter(QString());
    setPrinterDialog({});
    // The feed tests choose A4 or Letter through the default locale; United Kingdom English here
    // gives A4 unless a test switches it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // Four hooks each bump one counter on the rig; the last entry is left empty. The lambdas
    // capture `this`, so they must be removed (the destructor does so) before the rig goes away.
    PrintFace::install({[this] { ++cleared; }, [this] { ++focused; }, [this] { ++payee2Cleared; },
                        [this](const QPoint&) { ++menus; }, {}});
    DialogSeam::clear();
}

PrintRig::~PrintRig()
{
    Forms::unload<frmPrevew>();
    Forms::unload<frmPrev>();
    // Forms unloaded with deferred deletion are destroyed here, before the hooks they might call
    // are uninstalled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PrintFace::uninstall();
    setPrinterDialog({});
    setCurrentPrinter(QString());
    QLocale::setDefault(QLocale::c());
    gBatchPrint = gAddToReport = gReprint = gPVPrint = false;
    DialogSeam::clear();
}

// The named PDF printer; each job is written beside it as cheque-N.pdf, which is what `jobs`
// collects.
QString PrintRig::printerPath() const { return QDir(out.path()).filePath(QStringLiteral("cheque.pdf")); }

void PrintRig::use(const QString& orient, const QString& printer)
{
    // Only a null printer falls back to the PDF path; an empty but non-null string is stored as it
    // is, which lets a test store a missing printer name.
    modReg::saveSetting(QStringLiteral("Quillet"), QStringLiteral("Settings"), QStringLiteral("Printer"),
                        printer.isNull() ? printerPath() : printer);
    // The setting key must match the spelling the print code reads, "Orintation".
    modReg::saveSetting(QStringLiteral("Quillet"), QStringLiteral("Settings"), QStringLiteral("Orintation"),
                        orient);
}

QStringList PrintRig::jobs() const
{
    QStringList files = QDir(out.path()).entryList({QStringLiteral("cheque-*.pdf")}, QDir::Files);
    // Sorts by the number before ".pdf" rather than by name, so cheque-10.pdf comes after
    // cheque-9.pdf, which plain name order would reverse.
    static const QRegularExpression number(QStringLiteral("(\\d+)\\.pdf$"));
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return number.match(a).captured(1).toInt() < number.match(b).captured(1).toInt();
    });
    for (QString& f : files)
        f = QDir(out.path()).filePath(f);
    return files;
}

namespace {
// Boxes are in twips (1440 per inch); every field gets Arial 12 and a height of 300 unless given.
FaceField field(const char* text, int left, int top, int width, int height = 300)
{
    FaceField f;
    f.text = QString::fromUtf8(text);
    f.rect = QRect(left, top, width, height);
    f.family = QStringLiteral("Arial");
    f.pointSize = 12;
    return f;
}
}  // namespace

FaceSnapshot sampleFace()
{
    FaceSnapshot face;
    // 11520 x 5040 twips is 8 x 3.5 inches at 1440 twips per inch.
    face.chequeSize = QSize(11520, 5040);
    // The date box carries no text of its own; the feed tests still find "15-03-2024" printed in
    // this box.
    face.date = field("", 8800, 400, 1800);
    face.payee = field("ALPHA", 1400, 1200, 7000);
    // Second payee line left empty, so it adds no word to the printed page.
    face.payee2 = field("", 1400, 1560, 7000, 255);
    face.words1 = field("WORDSONE", 1800, 1800, 8000);
    face.words2 = field("WORDSTWO", 600, 2300, 6000);
    face.figures = field("#1,250.00", 8800, 2200, 2200);
    face.reference = field("REF77", 600, 4200, 3000);
    face.payeeCaption = field("Pay Against  ", 400, 1200, 900, 195);
    face.wordsCaption = field("Words  ", 400, 1800, 900, 195);
    face.amountCaption = field("Amount  ", 8000, 2200, 800, 195);
    face.dateCaption = field("Date ", 8000, 400, 800, 195);
    face.accountKey = 7;
    face.accountName = QStringLiteral("HSB-001");
    face.chequeDate = QDate(2024, 3, 15);
    face.amount = 1250.0;
    face.cno = QStringLiteral("000123");
    face.words = QStringLiteral("WORDSONE WORDSTWO");
    return face;
}

QImage redPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}
