// Printing 1,000 cheques of one design to PDF: through the print dispatcher
// (preview, print form, capture, renderer, one job per cheque) against the
// same texts drawn at the same places with a bare QPainter, one job each.
// Prints the ratio of the two at the end.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "data/Globals.h"
#include "print/ChequeDrawing.h"
#include "print/PrintHandoff.h"
#include "BarePage.h"
#include "BenchApp.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"

using namespace PrintEngine;

namespace {

constexpr int kCheques = 1000;
double g_dispatcherSeconds = 0;
double g_bareSeconds = 0;

// Every field is 300 high, in the same units as the cheque size.
FaceField field(const char* text, int left, int top, int width)
{
    FaceField f;
    f.text = QString::fromLatin1(text);
    f.rect = QRect(left, top, width, 300);
    return f;
}

FaceSnapshot design()
{
    FaceSnapshot face;
    face.chequeSize = QSize(11520, 5040);
    // Its text is left empty; the bare run fills it from chequeDate.
    face.date = field("", 8800, 400, 1800);
    face.payee = field("Northwind Traders Limited", 1400, 1200, 7000);
    face.words1 = field("One Thousand Two Hundred Fifty", 1800, 1800, 8000);
    face.words2 = field("Only", 600, 2300, 6000);
    face.figures = field("#1,250.00#", 8800, 2200, 2200);
    face.reference = field("INV-2024-0042", 600, 4200, 3000);
    face.accountName = QStringLiteral("HSB-001");
    face.chequeDate = QDate(2024, 3, 15);
    face.cno = QStringLiteral("000123");
    return face;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_Dispatcher(benchmark::State& state)
{
    QTemporaryDir dir;
    // The printer setting is a PDF path inside this run's temporary directory, so each dispatched
    // cheque goes to that file.
    modReg::saveSetting(QStringLiteral("Quillet"), QStringLiteral("Settings"), QStringLiteral("Printer"),
                        QDir(dir.path()).filePath(QStringLiteral("cheque.pdf")));
    // The key is used as spelled, so it matches wherever the setting is read under that name.
    modReg::saveSetting(QStringLiteral("Quillet"), QStringLiteral("Settings"), QStringLiteral("Orintation"),
                        QStringLiteral("Landscape Center"));
    gBatchPrint = true;
    gAddToReport = false;
    const FaceSnapshot face = design();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCheques; ++i) {
            // A failing cheque marks the run as errored, but the loop goes on and the time is
            // still recorded.
            if (!PrintHandoff::print(face, {}, PrintHandoff::Origin::Driver))
                state.SkipWithError("a cheque did not print");
            // What the event loop does between two ticks of a batch run.
            QCoreApplication::processEvents();
            // Objects released with deleteLater during a cheque are freed here, since
            // processEvents outside an event loop does not run deferred deletions.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        g_dispatcherSeconds = seconds(start);
    }
}

void BM_BareQPainter(benchmark::State& state)
{
    QTemporaryDir dir;
    const FaceSnapshot face = design();
    // The date is formatted the same way for all 1,000 pages, outside the timed loop.
    const QString date = face.chequeDate.toString(QStringLiteral("dd-MM-yyyy"));
    BenchPage::Texts texts;
    // Five texts are drawn: reference, account name and cheque number are left out, and the empty
    // date field takes the formatted date.
    for (const FaceField* f : {&face.payee, &face.words1, &face.words2, &face.figures, &face.date})
        texts << BenchPage::Text{QRectF(f->rect), f == &face.date ? date : f->text};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCheques; ++i)
            BenchPage::printBare(QDir(dir.path()).filePath(QStringLiteral("bare-%1.pdf").arg(i)), texts);
        g_bareSeconds = seconds(start);
    }
}

}  // namespace

BENCHMARK(BM_Dispatcher)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareQPainter)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    BenchApp app(argc, argv);
    app.run();
    // The ratio is printed only when both runs recorded a time.
    if (g_dispatcherSeconds > 0 && g_bareSeconds > 0)
        std::printf("%d cheques: dispatcher %.3f s, bare QPainter %.3f s, ratio %.2f\n", kCheques,
                    g_dispatcherSeconds, g_bareSeconds, g_dispatcherSeconds / g_bareSeconds);
    return 0;
}
