#pragma once
// The cheque face with its account, printing into a PDF printer in a
// temporary folder, the print switches off at both ends: for the tests of the
// Print action and of the windows that print through the face.

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "EntryFixture.h"
#include "app/Forms.h"
#include "print/ChequePrinter.h"
#include "print/frmPrev.h"
#include "print/frmPrevew.h"

namespace EntryFixture {

class PrintedFace : public EntryFace {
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
        EntryFace::TearDown();
    }
    static void resetSwitches()
    {
        gBatchPrint = gAddToReport = gReprint = gPVPrint = gSecCheque = false;
        gReprintBank.clear();
    }
    static void usePrinter(const QString& name) { modReg::saveSetting("Quillet", "Settings", "Printer", name); }
    QString printerPath() const { return QDir(out.path()).filePath("cheque.pdf"); }
    // The PDF files printed so far, in the order printed.
    QStringList jobs() const
    {
        QStringList files;
        for (int n = 1; QFile::exists(QDir(out.path()).filePath(QString("cheque-%1.pdf").arg(n))); ++n)
            files << QDir(out.path()).filePath(QString("cheque-%1.pdf").arg(n));
        return files;
    }

    QTemporaryDir out;
};

}  // namespace EntryFixture
