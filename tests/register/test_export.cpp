#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include "FakeGrid.h"
#include "XlsxFixture.h"
#include "XlsxProbe.h"
#include "workbook/Worksheet.h"
#include "data/Globals.h"
#include "register/ViewGrid.h"
#include "workbook/eXportGrid.h"
#include "ui/Dialogs.h"

namespace {

constexpr quint32 kOrange = 0xC0E0FF;  // &HBBGGRR
constexpr quint32 kBlue = 0xFF0000;
constexpr quint32 kWhite = 0xFFFFFF;

// The register's grid: header, brought-forward row, two cheques, "Total" and
// the empty last row; the 1-twip columns 0, 7, 9 and 10.
FakeGrid registerGrid()
{
    FakeGrid g(6, 13);
    g.widths = {1, 500, 1200, 2500, 1200, 2500, 1000, 1, 1500, 1, 1, 1500, 1400};
    g.heights[0] = 350;
    g.setRow(0, {"Key", "S.No", "Entry Date", "Party", "Cheque Date", "Bank", "Cheque No", "Received", "Issued",
                 "Balance", "Ref", "User", "Status"});
    g.setRow(1, {"", "", "", "Brought Forward", "", "", "", "0.00", "100.00", "-100.000", "", "", ""});
    g.setRow(2, {"17", "1", "15-01-2025", "=SUM(A1:A2)", "15-01-2025", "HSBC-001", "000123", "0.00", "1500.00",
                 "-1,600.000", "3/4", "Admin", "Printed"});
    g.setRow(3, {"18", "2", "16-01-2025", "May 2025 _x0041_", "31-02-2025", "HSBC-001", "000124", "250.00", "0.00",
                 "-1,350.000", "", "Admin", "Received"});
    g.setRow(4, {"", "", "", "Total", "", "", "", "250.00", "1600.00", "-1,350.000", "", "", ""});
    g.paintRow(1, kOrange);
    g.paintRow(4, kOrange);
    g.backs[FakeGrid::at(2, 1)] = kBlue;   // a marked row
    g.backs[FakeGrid::at(3, 1)] = kWhite;  // the grid's own back colour
    g.fores[FakeGrid::at(4, 3)] = 0x0000FF;  // red
    for (int c = 0; c < 13; ++c)
        g.fonts[FakeGrid::at(0, c)] = {QStringLiteral("Tahoma"), 9, true};
    g.pal.setColor(QPalette::Button, QColor(0xD4, 0xD0, 0xC8));
    return g;
}

class GridExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogSeam::clear();
        eXportGrid::setDocumentsFolder(docs.path());
        eXportGrid::setOpener([this](const QString& path) {
            opened << path;
            return opens;
        });
    }
    void TearDown() override
    {
        eXportGrid::setDocumentsFolder(QString());
        eXportGrid::setOpener(nullptr);
        DialogSeam::clear();
    }

    // Exports and reads back the one workbook it opened.
    XlsxProbe::Book exported(const eXportGrid::Grid& g, const QString& name = QStringLiteral("Cheque List"),
                             bool formatted = true, bool autofit = true)
    {
        opened.clear();
        eXportGrid::exportGrid(g, name, formatted, autofit);
        EXPECT_EQ(opened.size(), 1);
        const auto book = XlsxProbe::read(opened.value(0));
        EXPECT_TRUE(book.has_value()) << opened.value(0).toStdString();
        return book.value_or(XlsxProbe::Book());
    }
    QStringList files() const
    {
        QStringList names = QDir(docs.path()).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }

    QTemporaryDir docs;
    QStringList opened;
    bool opens = true;
};

TEST_F(GridExport, RegisterGridBecomesChequeListWithValuesAndFormats)
{
    gUserType = QStringLiteral("User");
    const FakeGrid g = registerGrid();
    const XlsxProbe::Book b = exported(g);
    EXPECT_EQ(QFileInfo(opened.value(0)).fileName(), "Cheque List.xlsx");
    EXPECT_EQ(files(), QStringList {"Cheque List.xlsx"});
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << DialogSeam::messages().join('|').toStdString();

    EXPECT_EQ(b.sheets, QStringList {"Cheque List"});
    EXPECT_EQ(b.rowCount(), 6);  // the empty last row holds the fixed column's fill
    EXPECT_EQ(b.colCount(), 13);
    EXPECT_EQ(b.text(0, 0), "Key");  // 1-twip columns are shown
    EXPECT_EQ(b.text(2, 0), "17");
    EXPECT_EQ(b.text(2, 9), "-1,600.000");
    EXPECT_EQ(b.text(2, 10), "3/4");
    EXPECT_EQ(b.text(0, 12), "Status");
    // Numbers stay text as shown; only real days in the grid's pattern are dates.
    for (auto [r, c, text] : {std::tuple {2, 6, "000123"}, {2, 8, "1500.00"}, {2, 7, "0.00"}, {2, 3, "=SUM(A1:A2)"},
                              {3, 3, "May 2025 _x005F_x0041_"} /* stored form of a typed "_x0041_" */, {3, 4, "31-02-2025"}, {1, 3, "Brought Forward"}}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(b.isText(r, c));
        EXPECT_EQ(b.text(r, c), text);
    }
    EXPECT_EQ(b.date(2, 2), QDate(2025, 1, 15));
    EXPECT_EQ(b.date(2, 4), QDate(2025, 1, 15));
    EXPECT_EQ(b.date(3, 2), QDate(2025, 1, 16));

    // &HC0E0FF is light orange FFE0C0; a marked cell blue; white (the grid's
    // own colour) and unset cells have no fill; fixed cells the fixed colour.
    EXPECT_EQ(b.style(1, 3).fill, "FFFFE0C0");
    EXPECT_EQ(b.style(4, 12).fill, "FFFFE0C0");
    EXPECT_EQ(b.style(2, 1).fill, "FF0000FF");
    EXPECT_EQ(b.style(3, 1).fill, "");
    EXPECT_EQ(b.style(2, 3).fill, "");
    for (auto [r, c] : {std::pair {0, 5}, {2, 0}, {5, 0}, {1, 0}})
        EXPECT_EQ(b.style(r, c).fill, "FFD4D0C8") << r << "," << c;
    EXPECT_EQ(b.style(4, 3).fontColour, "FFFF0000");
    EXPECT_EQ(b.style(2, 3).fontColour, "");
    EXPECT_TRUE(b.style(0, 3).bold);
    EXPECT_EQ(b.style(0, 3).fontName, "Tahoma");
    EXPECT_EQ(b.style(0, 3).fontSize, 9);
    EXPECT_FALSE(b.style(2, 3).bold);
    EXPECT_EQ(b.style(2, 3).fontName, "Arial");
    EXPECT_EQ(b.style(2, 3).fontSize, 8.25);
    EXPECT_TRUE(b.merges.isEmpty());
}

TEST_F(GridExport, HiddenColumnsAndRowsAreLeftOut)
{
    FakeGrid g = registerGrid();
    g.widths[2] = 0;
    g.heights[3] = 0;
    const XlsxProbe::Book b = exported(g, "Cheque List", false, false);
    EXPECT_EQ(b.colCount(), 12);
    EXPECT_EQ(b.text(0, 2), "Party");
    EXPECT_EQ(b.text(2, 5), "000123");
    EXPECT_EQ(b.text(3, 2), "Total");  // row 4 moved up
    EXPECT_EQ(b.rowCount(), 4);        // unformatted: the empty last row holds nothing
    EXPECT_EQ(b.date(2, 3), QDate(2025, 1, 15));
    EXPECT_TRUE(b.widths.isEmpty());
}

TEST_F(GridExport, SheetNamesAreCleaned)
{
    for (auto [in, out] : {std::pair {"A/B:C", "ABC"}, {"  [Cheque] List?* ", "Cheque List"},
                           {"abcdefghijklmnopqrstuvwxyz0123456789ABCD", "abcdefghijklmnopqrstuvwxyz01234"},
                           {"\\/[]?*:\"", ""}})
        EXPECT_EQ(eXportGrid::cleanSheetName(in), out) << in;

    FakeGrid g(2, 2);
    EXPECT_EQ(exported(g, "A/B:C").sheets, QStringList {"ABC"});
    EXPECT_EQ(exported(g, QString(40, 'x')).sheets, QStringList {QString(31, 'x')});
    // Nothing left of the name: the default sheet name, a workbook of its own.
    EXPECT_EQ(exported(g, "[]:*").sheets, QStringList {"Sheet1"});
    EXPECT_EQ(QFileInfo(opened.value(0)).fileName(), "Book1.xlsx");
}

TEST_F(GridExport, NumbersAndColours)
{
    for (auto [text, number] : {std::pair {"1500.00", true}, {" 1,500 ", true}, {"-1e3", true}, {"000123", true},
                                {"", false}, {"15-01-2025", false}, {"3/4", false}, {"12abc", false}})
        EXPECT_EQ(eXportGrid::isNumber(text), number) << text;

    QPalette pal;
    pal.setColor(QPalette::Button, QColor(0x11, 0x22, 0x33));
    pal.setColor(QPalette::ButtonText, QColor(0x44, 0x55, 0x66));
    EXPECT_EQ(eXportGrid::translateColor(kOrange, pal), kOrange);
    EXPECT_EQ(eXportGrid::translateColor(0x8000000F, pal), 0x332211u);
    EXPECT_EQ(eXportGrid::translateColor(0x80000012, pal), 0x665544u);
    EXPECT_EQ(eXportGrid::translateColor(0x800000FF, pal), 0x800000FFu);  // no such system colour
}

TEST_F(GridExport, AtMost255VisibleColumns)
{
    FakeGrid wide(2, 257);
    wide.widths[3] = 0;  // hidden: 256 shown
    for (int c = 0; c < 257; ++c)
        wide.texts[1][c] = QString::number(c);
    XlsxProbe::Book b = exported(wide, "Cheque List", true, true);
    EXPECT_EQ(DialogSeam::messages(),
              QStringList {"Sheet2Excel: 256 columns specified.\r\nThe maximum number of colums Excel can handle is 255"});
    EXPECT_EQ(b.sheets, QStringList {"Cheque List"});
    EXPECT_TRUE(b.cells.isEmpty());

    DialogSeam::clear();
    wide.widths[4] = 0;  // 255 shown
    b = exported(wide, "Cheque List", false, false);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    EXPECT_EQ(b.colCount(), 255);
    EXPECT_EQ(b.text(1, 254), "256");
}

bool overlap(const XlsxProbe::Range& a, const XlsxProbe::Range& b)
{
    return a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;
}

TEST_F(GridExport, RunsOfEqualNeighboursMergeAsOneRange)
{
    // Two fixed columns, the first hidden: sheet places move one left.
    FakeGrid g(6, 9);
    g.nFixedCols = 2;
    g.widths[0] = 0;
    g.setRow(0, {"k", "", "Amount", "Amount", "Date", "Date", "Date", "Party", "Party"});
    g.widths[7] = 0;  // a hidden neighbour breaks the last run
    g.mergedRows = {0};
    g.mergedCols = {1};
    const QStringList groups {"", "A", "A", "B", "B", "B"};
    for (int r = 1; r < 6; ++r)
        g.texts[r][1] = groups[r];
    g.texts[5][1] = "C";  // the last row is nobody's lower neighbour
    g.texts[4][1] = "C";
    const XlsxProbe::Book b = exported(g);
    QList<std::tuple<int, int, int, int>> ranges;
    for (const auto& m : b.merges)
        ranges << std::tuple {m.r1, m.c1, m.r2, m.c2};
    std::sort(ranges.begin(), ranges.end());
    EXPECT_EQ(ranges, (QList<std::tuple<int, int, int, int>> {{0, 1, 0, 2}, {0, 3, 0, 5}, {1, 0, 2, 0}, {4, 0, 5, 0}}));
    for (qsizetype i = 0; i < b.merges.size(); ++i)
        for (qsizetype j = i + 1; j < b.merges.size(); ++j)
            EXPECT_FALSE(overlap(b.merges[i], b.merges[j]));
    // Each range starts on the cell that holds its text.
    EXPECT_EQ(b.text(0, 1), "Amount");
    EXPECT_EQ(b.text(0, 3), "Date");
    EXPECT_EQ(b.text(0, 6), "Party");
    EXPECT_EQ(b.text(1, 0), "A");
    EXPECT_EQ(b.text(2, 0), "");
    EXPECT_EQ(b.text(4, 0), "C");
    // A column merge is centred vertically; a row merge is not.
    EXPECT_TRUE(b.style(1, 0).vcenter);
    EXPECT_TRUE(b.style(2, 0).vcenter);
    EXPECT_FALSE(b.style(3, 0).vcenter);
    EXPECT_FALSE(b.style(0, 1).vcenter);
    EXPECT_EQ(b.style(0, 4).fill, b.style(0, 3).fill);  // covered cells keep their format
}

// Pixels a text takes in a font at 96 dots per inch.
double textPixels(const eXportGrid::CellFont& f, const QString& text)
{
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    QFont font(f.name);
    font.setPointSizeF(f.size);
    font.setBold(f.bold);
    return QFontMetricsF(font, &device).horizontalAdvance(text);
}

TEST_F(GridExport, FittedColumnsHoldTheirLongestText)
{
    FakeGrid g = registerGrid();
    g.texts[3][5] = "A much longer bank account name";
    g.texts[2][11] = QString::fromUtf8("عبد الله");  // a joined script, measured whole
    const XlsxProbe::Book b = exported(g);
    for (int c = 0; c < g.cols(); ++c) {
        double longest = 0;
        for (int r = 0; r < g.rows(); ++r)
            longest = std::max(longest, textPixels(g.cellFont(r, c), g.texts[r][c]));
        SCOPED_TRACE(c);
        ASSERT_TRUE(b.widths.contains(c));
        // Width in characters of 7 pixels, with 5 pixels of margin.
        const double pixels = b.widths.value(c) * 7;
        EXPECT_GE(pixels, longest + 5);
        EXPECT_LE(pixels, longest + 14);  // the longest text, not the longest count of characters
    }

    // Unformatted: only the fixed columns; without fixed columns none.
    EXPECT_EQ(exported(g, "Cheque List", false, true).widths.keys(), QList<int> {0});
    g.nFixedCols = 0;
    EXPECT_TRUE(exported(g, "Cheque List", false, true).widths.isEmpty());
}

TEST_F(GridExport, EveryExportIsANewFileAndFailuresLeaveNone)
{
    const FakeGrid g = registerGrid();
    exported(g);
    const QByteArray first = [&] {
        QFile f(opened.value(0));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    opens = false;  // nothing on the desktop opens it
    const XlsxProbe::Book second = exported(g);
    EXPECT_EQ(second.text(2, 6), "000123");
    EXPECT_EQ(QFileInfo(opened.value(0)).fileName(), "Cheque List (2).xlsx");
    EXPECT_EQ(DialogSeam::messages(),
              QStringList {"The workbook was saved as " + QDir::toNativeSeparators(opened.value(0)) +
                           ", but no application could open it."});
    EXPECT_EQ(files(), (QStringList {"Cheque List (2).xlsx", "Cheque List.xlsx"}));
    QFile f(QDir(docs.path()).filePath("Cheque List.xlsx"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), first);

    // A documents folder that cannot be written (a file stands where it
    // should be, which holds for any user).
    DialogSeam::clear();
    opened.clear();
    const QString blocked = QDir(docs.path()).filePath("blocked");
    QFile(blocked).open(QIODevice::WriteOnly);
    eXportGrid::setDocumentsFolder(QDir(blocked).filePath("Documents"));
    eXportGrid::exportGrid(g, "Cheque List", true, true);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().value(0).startsWith("Error: 1103 on line: 0\nDescription: "));
    EXPECT_TRUE(DialogSeam::messages().value(0).endsWith("\nFirst open Excel and try again "));
    EXPECT_EQ(files(), (QStringList {"Cheque List (2).xlsx", "Cheque List.xlsx", "blocked"}));
}

TEST_F(GridExport, NothingVisibleGivesTheWriterMessageAndAnEmptySheet)
{
    FakeGrid g(3, 2);
    g.widths = {0, 0};
    const XlsxProbe::Book b = exported(g);
    EXPECT_EQ(DialogSeam::messages(),
              QStringList {"Error: 1102 on line: 0\nDescription: The grid has no visible row or column.\n"
                           "in procedure Sheet2Excel of Form modFlexExcel"});
    EXPECT_EQ(b.sheets, QStringList {"Cheque List"});
    EXPECT_TRUE(b.cells.isEmpty());
}

TEST_F(GridExport, ATableViewExportsThroughItsModel)
{
    QStandardItemModel model(2, 4);
    model.setHorizontalHeaderLabels({"Key", "Party", "Date", "Amount"});
    const QStringList row {"17", "Ahmed", "15-01-2025", "1500.00"};
    for (int c = 0; c < 4; ++c) {
        model.setItem(0, c, new QStandardItem(row[c]));
        model.setItem(1, c, new QStandardItem(QString()));
    }
    model.item(0, 1)->setBackground(QColor(0xFF, 0xE0, 0xC0));
    model.item(0, 1)->setForeground(QColor(0, 0, 0xFF));
    QFont bold(QStringLiteral("Arial"));
    bold.setPointSizeF(10);
    bold.setBold(true);
    model.item(0, 3)->setFont(bold);
    QTableView view;
    view.setModel(&model);
    view.setColumnHidden(0, true);
    QPalette pal = view.palette();
    pal.setColor(QPalette::Button, QColor(0xD4, 0xD0, 0xC8));
    view.setPalette(pal);

    eXportGrid::ViewGrid grid(view);
    XlsxProbe::Book b = exported(grid);
    EXPECT_EQ(b.text(0, 0), "Party");
    EXPECT_EQ(b.style(0, 0).fill, "FFD4D0C8");
    EXPECT_EQ(b.text(1, 0), "Ahmed");
    EXPECT_EQ(b.style(1, 0).fill, "FFFFE0C0");
    EXPECT_EQ(b.style(1, 0).fontColour, "FF0000FF");
    EXPECT_EQ(b.date(1, 1), QDate(2025, 1, 15));
    EXPECT_TRUE(b.style(1, 2).bold);
    EXPECT_EQ(b.style(1, 2).fontSize, 10);

    // A hidden column the model keeps a twip wide is exported.
    grid.setHiddenColWidths([](int c) { return c == 0 ? 1 : 0; });
    b = exported(grid);
    EXPECT_EQ(b.colCount(), 4);
    EXPECT_EQ(b.text(0, 0), "Key");
    EXPECT_EQ(b.text(1, 0), "17");
    EXPECT_EQ(b.style(1, 0).fill, "");
    // The register's column 0 is fixed.
    grid.setFixedCols(1);
    b = exported(grid);
    EXPECT_EQ(b.style(1, 0).fill, "FFD4D0C8");
    EXPECT_EQ(b.style(1, 1).fill, "FFFFE0C0");
    // A hidden column the model gives no width, and a shown one of 0 pixels,
    // stay out.
    view.setColumnHidden(2, true);
    view.setColumnWidth(3, 0);
    b = exported(grid);
    EXPECT_EQ(b.colCount(), 2);
    EXPECT_EQ(b.text(0, 1), "Party");
}

// The workbook reader (QuaZip) and the export (libxlsxwriter) share this
// process: each keeps its own zip functions.
TEST_F(GridExport, ReadsAWorkbookAndWritesOneInTheSameProcess)
{
    const QString names = QDir(docs.path()).filePath("names.xlsx");
    ASSERT_TRUE(XlsxFixture::writeNames(names));
    Worksheet::Error e;
    ASSERT_TRUE(Worksheet::read(names, "Names", &e).has_value()) << e.text().toStdString();

    exported(registerGrid());
    const auto back = Worksheet::read(opened.value(0), "Cheque List", &e);
    ASSERT_TRUE(back.has_value()) << e.text().toStdString();
    EXPECT_EQ(back->rows, 5);  // the last row holds no value
    EXPECT_EQ(Worksheet::cellText(back->at(2, 6)), "000123");
    EXPECT_EQ(back->at(2, 2).toDate(), QDate(2025, 1, 15));
    ASSERT_TRUE(Worksheet::read(names, "Names", &e).has_value()) << e.text().toStdString();
}

}  // namespace
