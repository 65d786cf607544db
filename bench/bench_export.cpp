// Exporting a register grid of 100,000 cheques (formatted, columns fitted)
// through eXportGrid::exportGrid, against libxlsxwriter alone writing the
// same cells, formats and widths from texts prepared beforehand; both in
// constant-memory mode. Prints the best time of each and their ratio.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchApp.h"
#include "workbook/XlsxLib.h"
#include "workbook/eXportGrid.h"

namespace {

constexpr int kCheques = 100000;
// Row 0 is the header, row 1 is brought forward, row kRows - 2 is "Total", and the last row is
// left empty: 100,004 rows in all.
constexpr int kRows = kCheques + 4;  // header, brought forward, "Total", empty
constexpr int kCols = 13;
// The back colour of the brought-forward and total rows. The bare writer picks its fill by
// comparing each cell's colour against this value.
constexpr quint32 kOrange = 0xC0E0FF;

// The best times start at 1e9 so that the first std::min takes the first run. If a benchmark never
// ran, its 1e9 goes into the printed ratio.
double g_exportSeconds = 1e9;
double g_bareSeconds = 1e9;
// Set by main to a folder that lasts through app.run(). Both benchmarks write into it.
QTemporaryDir* g_out = nullptr;

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The register's layout with its texts held in memory, as a model would
// answer them.
class RegisterGrid : public eXportGrid::Grid {
public:
    // One QString per cell, stored row by row: cell (r, c) sits at r * kCols + c, so (2, 0) is
    // index 26.
    RegisterGrid() : m_texts(size_t(kRows) * kCols)
    {
        const QStringList header {"Key", "S.No", "Entry Date", "Party", "Cheque Date", "Bank", "Cheque No",
                                  "Received", "Issued", "Balance", "Ref", "User", "Status"};
        for (int c = 0; c < kCols; ++c)
            set(0, c, header[c]);
        set(1, 3, QStringLiteral("Brought Forward"));
        set(1, 9, QStringLiteral("0.000"));
        // Cheque i goes on row i + 2. For example, i = 123 is issued (123 % 5 = 3), has amount
        // 4651.23 (100 + 4551, then 23) and date 12-04-2018.
        for (int i = 0; i < kCheques; ++i) {
            const int r = i + 2;
            const bool received = i % 5 == 0;
            const QString amount = QStringLiteral("%1.%2").arg(100 + i * 37 % 250000).arg(i % 100, 2, 10, QChar('0'));
            // Days 1 to 28 and years 2015 to 2024 keep every date valid. The bare writer reads
            // exactly this dd-MM-yyyy text by character position.
            const QString date = QStringLiteral("%1-%2-20%3")
                                     .arg(i % 28 + 1, 2, 10, QChar('0'))
                                     .arg(i % 12 + 1, 2, 10, QChar('0'))
                                     .arg(15 + i % 10);
            const QStringList row {QString::number(100000 + i), QString::number(i + 1), date,
                                   QStringLiteral("Payee number %1 of the office").arg(i % 2000), date,
                                   QStringLiteral("BANK%1-00012345%1").arg(i % 7),
                                   QStringLiteral("%1").arg(i % 1000000, 6, 10, QChar('0')),
                                   received ? amount : QStringLiteral("0.00"),
                                   received ? QStringLiteral("0.00") : amount,
                                   QStringLiteral("-%1,%2.000").arg(i / 1000 + 1).arg(i % 1000, 3, 10, QChar('0')),
                                   i % 3 ? QStringLiteral("REF/%1").arg(i) : QString(), QStringLiteral("Admin"),
                                   received ? QStringLiteral("Received") : QStringLiteral("Printed")};
            for (int c = 0; c < kCols; ++c)
                set(r, c, row[c]);
        }
        set(kRows - 2, 3, QStringLiteral("Total"));
        set(kRows - 2, 9, QStringLiteral("-1,234.000"));
    }

    int rows() const override { return kRows; }
    int cols() const override { return kCols; }
    int fixedRows() const override { return 1; }
    int fixedCols() const override { return 1; }
    int colWidth(int c) const override { return c == 0 || c == 7 || c == 9 || c == 10 ? 1 : 1200; }
    int rowHeight(int) const override { return 300; }
    QString textMatrix(int r, int c) const override { return m_texts[size_t(r) * kCols + c]; }
    quint32 backColor() const override { return 0xFFFFFF; }
    quint32 backColorFixed() const override { return 0x8000000F; }
    quint32 foreColorFixed() const override { return 0x80000012; }
    quint32 cellBackColor(int r, int c) const override
    {
        if (r == 1 || r == kRows - 2)
            return kOrange;
        // Column 1 of the cheque rows is 0xFF0000 on every tenth row and white on the others. The
        // header and every other cell return 0.
        return c == 1 && r > 1 && r < kRows - 2 ? (r % 10 ? 0xFFFFFF : 0xFF0000) : 0;
    }
    quint32 cellForeColor(int, int) const override { return 0; }
    eXportGrid::CellFont cellFont(int r, int) const override
    {
        return {QStringLiteral("MS Sans Serif"), 8.25, r == 0};
    }
    bool mergeRow(int) const override { return false; }
    bool mergeCol(int) const override { return false; }

private:
    void set(int r, int c, const QString& t) { m_texts[size_t(r) * kCols + c] = t; }
    std::vector<QString> m_texts;
};

RegisterGrid& grid()
{
    // Built once, on main's call before the benchmarks, so filling the 1,300,052 texts stays out
    // of both timings.
    static RegisterGrid g;
    return g;
}

void BM_ExportGrid(benchmark::State& state)
{
    const RegisterGrid& g = grid();
    eXportGrid::setDocumentsFolder(g_out->path());
    // The opener set here removes the file at the path it is given, so the exports do not pile up
    // in the folder.
    eXportGrid::setOpener([](const QString& path) { return QFile::remove(path); });
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        eXportGrid::exportGrid(g, QStringLiteral("Cheque List"), true, true);
        // Keeps only the fastest iteration.
        g_exportSeconds = std::min(g_exportSeconds, seconds(start));
    }
    // Any messages the dialog seam collected are reported as the benchmark's error.
    if (!DialogSeam::messages().isEmpty())
        state.SkipWithError(DialogSeam::messages().join(' ').toUtf8().constData());
}

// The same cells with their formats and the widths, every text already in
// UTF-8 and every cell's format chosen: what writing alone costs.
void BM_LibxlsxwriterAlone(benchmark::State& state)
{
    const XlsxLib::Api* x = XlsxLib::api();
    if (!x) {
        state.SkipWithError("libxlsxwriter cannot be loaded");
        return;
    }
    const RegisterGrid& g = grid();
    // Converting to UTF-8 and choosing each cell's kind happen before the loop, so only the
    // writing is timed.
    std::vector<QByteArray> texts(size_t(kRows) * kCols);
    std::vector<int> kinds(size_t(kRows) * kCols);  // 0 plain, 1 fixed, 2 orange, 3 blue, +4 date
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const size_t i = size_t(r) * kCols + c;
            texts[i] = g.textMatrix(r, c).toUtf8();
            const quint32 back = g.cellBackColor(r, c);
            // The header row and the key column come first, then the back colour decides: kOrange
            // gives 2, 0xFF0000 gives 3. For example, (10, 1) is 3, and (10, 2) is 0 plus 4 for a
            // date, so 4.
            kinds[i] = r == 0 || c == 0 ? 1 : back == kOrange ? 2 : back == 0xFF0000 ? 3 : 0;
            if (r > 1 && r < kRows - 2 && (c == 2 || c == 4))
                kinds[i] += 4;
        }
    const QString path = QDir(g_out->path()).filePath(QStringLiteral("bare.xlsx"));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        lxw_workbook_options options {};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* wb = x->workbook_new_opt(QFile::encodeName(path).constData(), &options);
        lxw_worksheet* ws = x->workbook_add_worksheet(wb, "Cheque List");
        lxw_format* formats[8];
        // Eight formats indexed by kind: k % 4 picks the fill (none for 0), and k >= 4 adds the
        // date number format. Kind 6, for example, is fill 2 with dates.
        for (int k = 0; k < 8; ++k) {
            lxw_format* f = x->workbook_add_format(wb);
            x->format_set_font_name(f, "MS Sans Serif");
            x->format_set_font_size(f, 8.25);
            const lxw_color_t fills[] = {0, 0xD4D0C8, 0xFFE0C0, 0x0000FF};
            if (k % 4) {
                x->format_set_pattern(f, LXW_PATTERN_SOLID);
                x->format_set_bg_color(f, fills[k % 4]);
            }
            if (k >= 4)
                x->format_set_num_format(f, "dd-mm-yyyy");
            formats[k] = f;
        }
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                const size_t i = size_t(r) * kCols + c;
                if (kinds[i] >= 4) {
                    const QByteArray& t = texts[i];
                    // Reads the dd-MM-yyyy text by position: characters 6 to 9 are the year, 3 to
                    // 4 the month, 0 to 1 the day. "12-04-2018" gives 2018, 4, 12 at midnight.
                    lxw_datetime dt {(t[6] - '0') * 1000 + (t[7] - '0') * 100 + (t[8] - '0') * 10 + (t[9] - '0'),
                                     (t[3] - '0') * 10 + (t[4] - '0'), (t[0] - '0') * 10 + (t[1] - '0'), 0, 0, 0};
                    x->worksheet_write_datetime(ws, lxw_row_t(r), lxw_col_t(c), &dt, formats[kinds[i]]);
                } else {
                    x->worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), texts[i].constData(), formats[kinds[i]]);
                }
            }
        // Every one of the thirteen columns gets the same 90-pixel width.
        for (int c = 0; c < kCols; ++c)
            x->worksheet_set_column_pixels(ws, lxw_col_t(c), lxw_col_t(c), 90, nullptr);
        // Closing the workbook is timed too, and a failed save marks the benchmark with an error.
        if (x->workbook_close(wb) != LXW_NO_ERROR)
            state.SkipWithError("the workbook was not saved");
        g_bareSeconds = std::min(g_bareSeconds, seconds(start));
    }
}

}  // namespace

// Each runs three times, and main prints only the fastest of each.
BENCHMARK(BM_LibxlsxwriterAlone)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportGrid)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    BenchApp app(argc, argv);
    QTemporaryDir out;
    g_out = &out;
    // Builds the grid before app.run(), outside the timing of both benchmarks.
    grid();
    app.run();
    // A ratio above 1 means exportGrid took longer than libxlsxwriter alone. For example, 3.0 s
    // against 2.0 s prints 1.50.
    std::printf("%d cheques x %d columns (best of 3): exportGrid %.3f s, libxlsxwriter alone %.3f s, ratio %.2f\n",
                kCheques, kCols, g_exportSeconds, g_bareSeconds, g_exportSeconds / g_bareSeconds);
    return 0;
}
