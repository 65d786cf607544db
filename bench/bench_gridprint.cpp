// Printing a grid of 3,000 rows and 13 columns to PDF, one job per page:
// through modPrint::printGrid (the grid's own drawing recorded per page and
// replayed on the printer) against the same cell texts drawn page by page
// with a bare QPainter on the same printer. Prints the ratio of the two and
// the process's peak memory at the end.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QDir>
#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>

#include "runtime/Twips.h"
#include "BenchApp.h"
#include "ui/PrinterChoice.h"
#include "ui/modPrint.h"

namespace {

constexpr int kRows = 3000;
constexpr int kColumns = 13;
// Orientation code handed to printGrid; the bare run sets QPageLayout::Landscape itself, so both
// jobs print the same page shape.
constexpr int kOrientation = 2;  // landscape, as the register prints
// Most rows on one page, header included, for both paginate and printGrid.
constexpr int kRowLimit = 40;
// Top margin in twips: paginate subtracts it from the page height, and the bare run translates its
// origin down by it.
constexpr int kTop = 1000;
constexpr int kLeft = 200;

// Filled by the benchmarks and read by main after app.run(); with one iteration each holds that
// single run's figure.
double g_gridSeconds = 0;
double g_bareSeconds = 0;
long g_peakBeforeKb = 0;
long g_peakAfterBareKb = 0;
long g_peakAfterGridKb = 0;
// Built once by grid() and shared, so the 39,000 items are made before either timed loop and freed
// at the end of main.
std::unique_ptr<QTableWidget> g_grid;
// Points at main's QTemporaryDir; it must be set before app.run() because usePrinter dereferences
// it.
QTemporaryDir* g_out = nullptr;

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is a high-water mark that never falls, so later readings include every earlier
    // run's peak; main divides it by 1024 for megabytes.
    return usage.ru_maxrss;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A register-like grid: the header row and 3,000 rows of dates, names,
// numbers and amounts, each column 70 px wide.
QTableWidget* grid()
{
    // Later calls reuse the same widget, so only the first caller pays for building it.
    if (g_grid)
        return g_grid.get();
    g_grid = std::make_unique<QTableWidget>(kRows, kColumns);
    QTableWidget* g = g_grid.get();
    g->setObjectName(QStringLiteral("FG"));
    QStringList header;
    for (int c = 0; c < kColumns; ++c)
        header << QStringLiteral("Column %1").arg(c + 1);
    g->setHorizontalHeaderLabels(header);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(20);
    g->horizontalHeader()->setFixedHeight(20);
    for (int c = 0; c < kColumns; ++c)
        g->setColumnWidth(c, 70);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            QString text;
            switch (c % 4) {
            // The day cycles 1 to 28, zero-padded: row 30 gives 30 % 28 + 1 = 3, "03-03-2024".
            case 0: text = QStringLiteral("%1-03-2024").arg(r % 28 + 1, 2, 10, QChar('0')); break;
            case 1: text = QStringLiteral("Payee %1").arg(r); break;
            case 2: text = QStringLiteral("%1").arg(100000 + r, 6, 10, QChar('0')); break;
            // For example, row 2999 gives 110963 % 100000 = 10963, "10963.50".
            default: text = QStringLiteral("%1.50").arg(r * 37 % 100000); break;
            }
            g->setItem(r, c, new QTableWidgetItem(text));
        }
    }
    g->resize(1000, 600);
    g->show();
    return g;
}

void usePrinter(const QString& name)
{
    // The printer name is a PDF path inside the temporary directory, so output goes to that file.
    PrintEngine::setCurrentPrinter(QDir(g_out->path()).filePath(name));
}

void BM_BareQPainter(benchmark::State& state)
{
    QTableWidget* g = grid();
    usePrinter(QStringLiteral("bare.pdf"));
    // Index 0 is the 20 px header, so row r of the grid sits at index r + 1; the page ranges from
    // paginate count the header as row 0.
    QList<int> rowTwips{int(Twips::fromPixels(20))};
    for (int r = 0; r < kRows; ++r)
        rowTwips << int(Twips::fromPixels(g->rowHeight(r)));
    // Taken after the grid is built and before any printing, as the baseline for both runs.
    g_peakBeforeKb = peakKb();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto printer = PrintEngine::choosePrinter(QString(), false, nullptr);
        printer->setPageOrientation(QPageLayout::Landscape);
        // Returns pages as a first row and a count over rowTwips, each page holding at most
        // kRowLimit rows and fitting below kTop.
        const auto pages = modPrint::paginate(rowTwips, 0, kRowLimit, kTop,
                                              PrintEngine::pageTwips(*printer).height());
        for (int i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                // A new printer for every page after the first makes each page its own job, as
                // printGrid prints them.
                printer = PrintEngine::choosePrinter(QString(), false, nullptr);
                printer->setPageOrientation(QPageLayout::Landscape);
            }
            QPainter painter(printer.get());
            // Device dots per twip: with 1440 twips to the inch, a 1200 dpi printer gives 0.833.
            const double perTwip = printer->resolution() / Twips::kPerInch;
            painter.translate(kLeft * perTwip, kTop * perTwip);
            // After this scale the drawing coordinates are screen pixels: pixels to twips, then
            // twips to dots.
            painter.scale(perTwip * Twips::kPerPixel, perTwip * Twips::kPerPixel);
            QFont font = g->font();
            // Pins the font to its on-screen pixel size so the scale above sizes the text as on
            // screen.
            font.setPixelSize(QFontInfo(g->font()).pixelSize());
            painter.setFont(font);
            // y restarts at 0 on each page because the translate already places row 0 at the top
            // margin.
            int y = 0;
            for (int row = pages.at(i).first; row < pages.at(i).first + pages.at(i).count; ++row) {
                for (int c = 0; c < kColumns; ++c) {
                    // Row 0 of a range is the header; any other row reads grid row row - 1.
                    const QString text = row == 0 ? g->horizontalHeaderItem(c)->text() : g->item(row - 1, c)->text();
                    // Each 70 px column keeps 3 px of padding on either side, leaving 64 px for
                    // the text.
                    painter.drawText(QRect(c * 70 + 3, y, 70 - 6, 20), Qt::AlignLeft | Qt::AlignVCenter, text);
                }
                y += 20;
            }
        }
        g_bareSeconds = seconds(start);
    }
    g_peakAfterBareKb = peakKb();
}

void BM_PrintGrid(benchmark::State& state)
{
    QTableWidget* g = grid();
    usePrinter(QStringLiteral("grid.pdf"));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!modPrint::printGrid(g, kOrientation, kRowLimit, kTop, kLeft, 0))
            state.SkipWithError("the grid did not print");
        g_gridSeconds = seconds(start);
    }
    g_peakAfterGridKb = peakKb();
}

}  // namespace

// Registered first, so it runs first and the grid is built during its setup, outside its timing.
BENCHMARK(BM_BareQPainter)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintGrid)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    BenchApp app(argc, argv);
    QTemporaryDir out;
    g_out = &out;
    app.run();
    // A ratio is printed only when both runs recorded a time.
    if (g_gridSeconds > 0 && g_bareSeconds > 0)
        std::printf("%d rows x %d columns: printGrid %.3f s, bare QPainter %.3f s, ratio %.2f\n", kRows, kColumns,
                    g_gridSeconds, g_bareSeconds, g_gridSeconds / g_bareSeconds);
    std::printf("peak memory: %.1f MB with the grid built, %.1f MB after the bare run, %.1f MB after printGrid\n",
                g_peakBeforeKb / 1024.0, g_peakAfterBareKb / 1024.0, g_peakAfterGridKb / 1024.0);
    // The widget is destroyed here, while the application object still exists.
    g_grid.reset();
    return 0;
}
