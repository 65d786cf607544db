// A 100,000-row, six-column ".xlsx" (written here, part by part, as a
// spreadsheet program writes it: shared strings, a date style) read by
// Worksheet::read, against the same sheet part only unpacked and streamed
// through QXmlStreamReader counting cells. Prints the ratio of the two
// (target at most 2.5) and, apart, the time to copy the table into the batch
// grid (target at most that of the read).

#include <benchmark/benchmark.h>

#include <QDate>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <chrono>
#include <cstdio>

#include <quazip.h>
#include <quazipfile.h>

#include "BenchApp.h"
#include "batch/BatchImport.h"
#include "batch/BatchModel.h"
#include "workbook/Worksheet.h"

namespace {

// Both benchmarks check this exact shape: 100,000 rows of six cells, which makes 600,000 cells.
constexpr int kRows = 100'000;
// Holds the workbook for the whole run, and the folder with its file goes when this is destroyed
// at exit.
QTemporaryDir g_dir;
// Each benchmark runs one iteration and leaves its time here, and main prints from these after the
// run.
double g_readSeconds = 0, g_streamSeconds = 0, g_copySeconds = 0;

QString bookPath() { return g_dir.filePath(QStringLiteral("cheques.xlsx")); }

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool addPart(QuaZip& zip, const QString& name, const QByteArray& data)
{
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
        return false;
    f.write(data);
    f.close();
    return true;
}

bool writeBook()
{
    // Every relationship type starts with this prefix. The workbook's namespace drops the trailing
    // slash through chopped(1).
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    QByteArray shared = "<?xml version=\"1.0\"?><sst>";
    // Shared strings 0 to 999 are payee names and index 1000 is the bank, so a cell's t="s" value
    // picks one of them by position.
    for (int p = 0; p < 1000; ++p)
        shared += "<si><t>Payee number " + QByteArray::number(p) + "</t></si>";
    shared += "<si><t>Some Bank</t></si></sst>";
    QByteArray sheet = "<?xml version=\"1.0\"?><worksheet><sheetData>";
    // About 260 bytes a row are reserved once, so the 100,000 appends do not keep regrowing the
    // buffer.
    sheet.reserve(kRows * 260);
    const int serial0 = 45000;
    for (int r = 1; r <= kRows; ++r) {
        const QByteArray n = QByteArray::number(r);
        // Column A holds payee r % 1000, and B holds a serial with style 1, which styles.xml maps
        // to built-in date format 14. C is the bank at 1000, D is r, E is an inline string, and F
        // is 100 + (r % 977) * 1.25, so r = 3 gives 103.75.
        sheet += "<row r=\"" + n + "\" spans=\"1:6\"><c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(r % 1000) +
                 "</v></c><c r=\"B" + n + "\" s=\"1\"><v>" + QByteArray::number(serial0 + r % 3000) +
                 "</v></c><c r=\"C" + n + "\" t=\"s\"><v>1000</v></c><c r=\"D" + n + "\"><v>" + n +
                 "</v></c><c r=\"E" + n + "\" t=\"inlineStr\"><is><t>REF-" + n + "</t></is></c><c r=\"F" + n +
                 "\"><v>" + QByteArray::number(100 + (r % 977) * 1.25) + "</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    QuaZip zip(bookPath());
    if (!zip.open(QuaZip::mdCreate))
        return false;
    // The && chain stops at the first part that fails to write, leaving ok false.
    const bool ok =
        addPart(zip, "_rels/.rels",
                "<?xml version=\"1.0\"?><Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                    "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>") &&
        addPart(zip, "xl/workbook.xml",
                "<?xml version=\"1.0\"?><workbook xmlns:r=\"" + rel.chopped(1) +
                    "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>") &&
        addPart(zip, "xl/_rels/workbook.xml.rels",
                "<?xml version=\"1.0\"?><Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                    "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
                    "styles\" Target=\"styles.xml\"/><Relationship Id=\"rId3\" Type=\"" + rel +
                    "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>") &&
        addPart(zip, "xl/styles.xml",
                "<?xml version=\"1.0\"?><styleSheet><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf "
                "numFmtId=\"14\"/></cellXfs></styleSheet>") &&
        addPart(zip, "xl/sharedStrings.xml", shared) && addPart(zip, "xl/worksheets/sheet1.xml", sheet);
    zip.close();
    // The zip error is checked after close, so a failure while finishing the archive also counts.
    return ok && zip.getZipError() == 0;
}

void BM_ReadWorksheet(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto table = Worksheet::read(bookPath(), QStringLiteral("Sheet1"));
        g_readSeconds = seconds(start);
        // Only a table of exactly 100,000 by 6 goes on to the copy, and anything else fails the
        // run with g_copySeconds left at 0.
        if (!table || table->rows != kRows || table->columns != 6)
            state.SkipWithError("the sheet was not read whole");
        else {
            BatchModel model;
            const auto copyStart = std::chrono::steady_clock::now();
            // The copy time covers building the rows and handing them to the model, but not the
            // model's construction.
            auto result = BatchImport::forBatchGrid(*table, QDate(2024, 3, 1), QStringLiteral("BEN-001"), 2);
            model.setRows(std::move(result.rows));
            g_copySeconds = seconds(copyStart);
            benchmark::DoNotOptimize(model.rowCount());
        }
    }
}

void BM_StreamSheetPart(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // This side of the ratio also pays for opening the archive and inflating the part, not
        // only for parsing it.
        QuaZip zip(bookPath());
        zip.open(QuaZip::mdUnzip);
        zip.setCurrentFile(QStringLiteral("xl/worksheets/sheet1.xml"));
        QuaZipFile file(&zip);
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&file);
        qint64 cells = 0;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"c")
                ++cells;
        g_streamSeconds = seconds(start);
        if (cells != qint64(kRows) * 6)
            state.SkipWithError("the part was not streamed whole");
    }
}

// One iteration each, on wall-clock time, because the globals keep only one run's seconds.
BENCHMARK(BM_ReadWorksheet)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamSheetPart)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    BenchApp app(argc, argv);
    // The workbook is written once, before any benchmark, and both benchmarks read that same file.
    if (!writeBook()) {
        std::fprintf(stderr, "the workbook could not be written\n");
        return 1;
    }
    app.run();
    // This prints only when the stream benchmark ran, which also keeps the ratio from dividing by
    // zero.
    if (g_streamSeconds > 0)
        std::printf("%d rows x 6: readWorksheet %.3f s, streamed part %.3f s, ratio %.2f (target at most 2.5)\n"
                    "copy into the batch grid %.3f s (target at most the read, %.3f s)\n",
                    kRows, g_readSeconds, g_streamSeconds, g_readSeconds / g_streamSeconds, g_copySeconds,
                    g_readSeconds);
    return 0;
}
