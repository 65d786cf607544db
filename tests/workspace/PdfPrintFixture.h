#pragma once
// The cheque face printing into numbered PDF files of a temporary folder,
// the hand-off switches cleared before and after, for the tests of the Print
// action and of the windows that drive it.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "../print/PdfWords.h"
#include "EntryFixture.h"
#include "kit/Forms.h"
#include "app/Openers.h"
#include "print/ChequePrinter.h"
#include "print/frmPrev.h"
#include "print/frmPrevew.h"

namespace EntryFixture {

class PdfPrintFace : public EntryFace {
protected:
    void SetUp() override
    {
        EntryFace::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        resetSwitches();
        gPrintCount = 1;
        PrintEngine::setCurrentPrinter(QString());
        PrintEngine::setPrinterDialog({});
        usePrinter(printerPath());
        modReg::saveSetting("Quillet", "Settings", "Orintation", "Portrait");
    }
    void TearDown() override
    {
        Forms::unload<frmPrevew>();
        Forms::unload<frmPrev>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        resetSwitches();
        Openers::clear();
        EntryFace::TearDown();
    }
    static void resetSwitches()
    {
        gBatchPrint = gAddToReport = gReprint = gPVPrint = gSecCheque = false;
        gReprintBank.clear();
        gReprintAccKey = 0;
    }
    static void usePrinter(const QString& name) { modReg::saveSetting("Quillet", "Settings", "Printer", name); }
    QString printerPath() const { return QDir(out.path()).filePath("cheque.pdf"); }
    // The files printed so far, in order.
    QStringList jobs() const
    {
        QStringList files;
        for (int n = 1; QFile::exists(QDir(out.path()).filePath(QString("cheque-%1.pdf").arg(n))); ++n)
            files << QDir(out.path()).filePath(QString("cheque-%1.pdf").arg(n));
        return files;
    }

    QTemporaryDir out;
};

// The word of the page that holds text; nullptr when none.
inline const PdfWords::Word* wordWith(const PdfWords::Page& page, const QString& text)
{
    for (const PdfWords::Word& w : page.words)
        if (w.text.contains(text))
            return &w;
    return nullptr;
}

}  // namespace EntryFixture
