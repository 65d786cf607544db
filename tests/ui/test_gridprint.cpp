// Printing a grid page by page on a PDF printer, each job's file read back.

#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <map>
#include <optional>

#include "../print/PdfWords.h"
#include "ui/Dialogs.h"
#include "ui/PrinterChoice.h"
#include "ui/modPrint.h"

namespace {

constexpr int kTop = 1000;   // twips
constexpr int kLeft = 200;   // twips
constexpr double kRowPt = 15;  // 20 px = 300 twips

// Page rules on plain numbers: the row heights of a grid, in twips.
QList<int> counts(const QList<modPrint::PageRows>& pages)
{
    QList<int> out;
    for (const auto& p : pages)
        out << p.count;
    return out;
}

TEST(GridPages, RowsAreCutIntoPagesByLimitAndHeight)
{
    const struct {
        const char* what;
        QList<int> rows;
        int header, limit;
        qint64 page;
        QList<int> expected;
    } cases[] = {
        {"limit 40 gives 41 rows", QList<int>(100, 320), 0, 40, 16838, {41, 41, 18}},
        {"a lone last row", QList<int>(83, 320), 0, 40, 16838, {41, 41, 1}},
        {"no limit: height alone", QList<int>(100, 320), 0, -1, 16838, {46, 46, 8}},
        {"header rows count in both", QList<int>(100, 320), 1, 40, 16838, {40, 40, 19}},
        {"rows exactly filling the page", QList<int>(4, 3000), 0, -1, 12000 + 2 * kTop, {4}},
        {"a row taller than the page", {300, 300, 20000, 300}, 0, -1, 16838, {2, 1, 1}},
        {"a first row taller than the page", {20000, 300}, 0, -1, 16838, {1, 1}},
        {"header and row taller than the page", {9000, 9000, 300}, 1, -1, 16838, {1, 1}},
        {"limit 0", QList<int>(3, 300), 0, 0, 16838, {1, 1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(counts(modPrint::paginate(c.rows, c.header, c.limit, kTop, c.page)), c.expected) << c.what;
    // Each page's body follows the last one's; header rows are never body.
    const auto pages = modPrint::paginate(QList<int>(10, 300), 2, 3, kTop, 16838);
    ASSERT_EQ(counts(pages), QList<int>({2, 2, 2, 2}));
    EXPECT_EQ(pages.at(0).first, 2);
    EXPECT_EQ(pages.at(3).first, 8);
}

class GridPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));  // A4 paper
        PrintEngine::setCurrentPrinter(QDir(out.path()).filePath(QStringLiteral("grid.pdf")));
        DialogSeam::clear();
    }
    void TearDown() override
    {
        PrintEngine::setCurrentPrinter(QString());
        QLocale::setDefault(QLocale::c());
        DialogSeam::clear();
    }

    // The header row "H0 H1 H2" and rows "R01C0 R01C1 R01C2" ... each 20 px
    // high, columns 120 px wide.
    void build(int rows)
    {
        FG.setObjectName(QStringLiteral("FG"));
        FG.setColumnCount(3);
        FG.setRowCount(rows);
        FG.setHorizontalHeaderLabels({"H0", "H1", "H2"});
        FG.horizontalHeader()->setFixedHeight(20);
        FG.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        FG.verticalHeader()->hide();
        FG.verticalHeader()->setMinimumSectionSize(1);
        FG.verticalHeader()->setDefaultSectionSize(20);
        for (int c = 0; c < 3; ++c)
            FG.setColumnWidth(c, 120);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 3; ++c)
                FG.setItem(r, c, new QTableWidgetItem(QStringLiteral("R%1C%2").arg(r + 1, 2, 10, QChar('0')).arg(c)));
        FG.resize(400, 300);
        FG.show();
    }

    // The jobs printed, in order, as pages.
    QList<PdfWords::Page> jobs() const
    {
        QStringList files = QDir(out.path()).entryList({"grid-*.pdf"}, QDir::Files);
        const auto number = [](const QString& f) { return f.mid(5, f.size() - 9).toInt(); };
        std::sort(files.begin(), files.end(), [&](auto& a, auto& b) { return number(a) < number(b); });
        QList<PdfWords::Page> pages;
        for (const QString& f : files) {
            const auto read = PdfWords::read(QDir(out.path()).filePath(f));
            EXPECT_EQ(read.size(), 1) << f.toStdString();  // each job is one page
            if (!read.isEmpty())
                pages << read.first();
        }
        return pages;
    }

    QTemporaryDir out;
    QTableWidget FG;
};

// The grid rows on a page (0 the header row), each with its first cell.
std::map<int, const PdfWords::Word*> rowsOn(const PdfWords::Page& page)
{
    static const QRegularExpression cell(QStringLiteral("^R(\\d+)C0$"));
    std::map<int, const PdfWords::Word*> rows;
    for (const auto& w : page.words) {
        if (w.text == QLatin1String("H0"))
            rows[0] = &w;
        else if (const auto m = cell.match(w.text); m.hasMatch())
            rows[m.captured(1).toInt()] = &w;
    }
    return rows;
}


// The checks every complete print of the grid meets: page sizes, each row on
// exactly one page, rows at 15 twips to the pixel, every page's first row
// where page 1's header row is.
void checkPages(const QList<PdfWords::Page>& pages, int gridRows, bool landscape, const QList<int>& perPage)
{
    QList<int> counted;
    std::map<int, int> seen;
    // Where page 1's header row lies, told by page 1's row 1 one row above:
    // cell text against cell text, since the header's padding differs.
    std::optional<QPointF> headerPlace;
    for (int i = 0; i < pages.size(); ++i) {
        const auto& page = pages.at(i);
        EXPECT_EQ(page.landscape(), landscape) << "page " << i + 1;
        const auto rows = rowsOn(page);
        counted << int(rows.size());
        for (const auto& [row, word] : rows)
            ++seen[row];
        if (rows.empty())
            continue;
        const auto* first = rows.begin()->second;
        if (i == 0) {
            ASSERT_EQ(rows.begin()->first, 0) << "page 1 starts with the header row";
            // The margins: 200 twips = 10 pt from the left, 1000 = 50 pt from the top.
            EXPECT_GT(first->xMin, 10);
            EXPECT_LT(first->xMin, 16);
            EXPECT_GT(first->yMin, 50);
            EXPECT_LT(first->yMax, 50 + kRowPt);
            if (rows.count(1))
                headerPlace = QPointF(rows.at(1)->xMin, rows.at(1)->yMin - kRowPt);
        } else if (headerPlace) {
            EXPECT_NEAR(first->xMin, headerPlace->x(), 0.05) << "page " << i + 1;
            EXPECT_NEAR(first->yMin, headerPlace->y(), 0.05) << "page " << i + 1;
        }
        // Rows one under the other, 20 px = 15 pt apart.
        for (auto it = std::next(rows.begin()); it != rows.end(); ++it)
            if (it->first > 1)
                EXPECT_NEAR(it->second->yMin - std::prev(it)->second->yMin, kRowPt, 0.2) << it->first;
    }
    EXPECT_EQ(counted, perPage);
    EXPECT_EQ(int(seen.size()), gridRows);
    for (const auto& [row, times] : seen)
        EXPECT_EQ(times, 1) << "row " << row << " printed " << times << " times";
}

}  // namespace

TEST_F(GridPrint, LandscapeOnAPortraitPrinterFitsTheLandscapePage)
{
    build(99);
    FG.scrollToBottom();
    ASSERT_GT(FG.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(modPrint::printGrid(&FG, 2, 40, kTop, kLeft, 0));
    EXPECT_EQ(FG.verticalScrollBar()->value(), 0);  // scrolled to its first row
    checkPages(jobs(), 100, true, {33, 33, 33, 1});
    EXPECT_TRUE(DialogSeam::taken().isEmpty());
}

TEST_F(GridPrint, PortraitPagesFollowTheRowLimitOrTheHeight)
{
    build(99);
    EXPECT_TRUE(modPrint::printGrid(&FG, 1, 12, kTop, kLeft, 0));
    checkPages(jobs(), 100, false, {13, 13, 13, 13, 13, 13, 13, 9});
    for (const QString& f : QDir(out.path()).entryList({"*.pdf"}))
        QFile::remove(QDir(out.path()).filePath(f));
    EXPECT_TRUE(modPrint::printGrid(&FG, 1, -1, kTop, kLeft, 0));
    checkPages(jobs(), 100, false, {49, 49, 2});
}

TEST_F(GridPrint, ARowTallerThanThePagePrintsAloneAndPrintingGoesOn)
{
    build(6);
    FG.setRowHeight(2, 1200);  // 18,000 twips: more than A4 less the margins
    EXPECT_TRUE(modPrint::printGrid(&FG, 1, -1, kTop, kLeft, 0));
    const auto pages = jobs();
    ASSERT_EQ(pages.size(), 3);
    QList<QList<int>> rows;
    for (const auto& page : pages) {
        rows << QList<int>();
        for (const auto& [row, word] : rowsOn(page))
            rows.last() << row;
    }
    EXPECT_EQ(rows, QList<QList<int>>({{0, 1, 2}, {3}, {4, 5, 6}}));
}

TEST_F(GridPrint, HeaderRowsRepeatAtTheTopOfEveryPage)
{
    build(99);
    EXPECT_TRUE(modPrint::printGrid(&FG, 1, -1, kTop, kLeft, 1));
    const auto pages = jobs();
    ASSERT_EQ(pages.size(), 3);
    std::map<int, int> seen;
    for (int i = 0; i < pages.size(); ++i) {
        const auto rows = rowsOn(pages.at(i));
        ASSERT_FALSE(rows.empty());
        ASSERT_EQ(rows.begin()->first, 0) << "page " << i + 1;
        const auto* header = rows.begin()->second;
        EXPECT_NEAR(header->yMin, rowsOn(pages.at(0)).at(0)->yMin, 0.05) << "page " << i + 1;
        // The body band right under it.
        const auto body = std::next(rows.begin());
        ASSERT_NE(body, rows.end());
        EXPECT_NEAR(body->second->yMin - rowsOn(pages.at(0)).at(1)->yMin, 0, 0.05) << "page " << i + 1;
        for (auto it = body; it != rows.end(); ++it)
            ++seen[it->first];
    }
    EXPECT_EQ(int(seen.size()), 99);
    EXPECT_EQ(seen.rbegin()->first, 99);
    EXPECT_EQ(rowsOn(pages.at(2)).size(), 4u);  // 49 rows a page: the header and 48, 48, 3
}

TEST_F(GridPrint, AnUnwritablePdfFileFailsWithoutAWord)
{
    build(3);
    PrintEngine::setCurrentPrinter(QDir(out.path()).filePath(QStringLiteral("missing/grid.pdf")));
    EXPECT_FALSE(modPrint::printGrid(&FG, 2, 40, kTop, kLeft, 0));
    EXPECT_TRUE(DialogSeam::taken().isEmpty());
    EXPECT_TRUE(QDir(out.path()).entryList({"*.pdf"}, QDir::Files).isEmpty());
}

// Plain text cells are drawn without the delegate, for speed; a delegate of
// its own (here one that changes nothing) makes the grid draw through it.
TEST_F(GridPrint, TextCellsPrintWhereTheDelegateWouldPutThem)
{
    struct OwnDelegate : QStyledItemDelegate {};
    const auto print = [&](bool ownDelegate) {
        QTableWidget g(2, 3);
        g.verticalHeader()->hide();
        for (int c = 0; c < 3; ++c)
            g.setColumnWidth(c, 90);
        g.setHorizontalHeaderLabels({"Date", "Payee", "Amount"});
        const char* cells[2][3] = {{"01-03-2024", "Northwind Traders Limited of the North", "1,250.00"},
                                   {"02-03-2024", "Acme", "7.5"}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                g.setItem(r, c, new QTableWidgetItem(QString::fromLatin1(cells[r][c])));
        g.item(0, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = g.font();
        bold.setBold(true);
        g.item(1, 1)->setFont(bold);
        g.item(1, 2)->setData(Qt::DisplayRole, 7.5);  // a number, as the delegate shows it
        OwnDelegate own;
        if (ownDelegate)
            g.setItemDelegate(&own);
        g.show();
        const QString file = QDir(out.path()).filePath(ownDelegate ? "own.pdf" : "plain.pdf");
        PrintEngine::setCurrentPrinter(file);
        EXPECT_TRUE(modPrint::printGrid(&g, 1, -1, kTop, kLeft, 0));
        return PdfWords::read(file.chopped(4) + "-1.pdf");
    };
    const auto plain = print(false);
    const auto own = print(true);
    ASSERT_EQ(plain.size(), 1);
    ASSERT_EQ(own.size(), 1);
    QStringList texts = plain.at(0).texts(), ownTexts = own.at(0).texts();
    std::sort(texts.begin(), texts.end());
    std::sort(ownTexts.begin(), ownTexts.end());
    EXPECT_EQ(texts, ownTexts);
    EXPECT_TRUE(texts.contains(QStringLiteral("7.5")));
    for (const auto& a : plain.at(0).words) {
        const auto* b = own.at(0).find(a.text);
        ASSERT_NE(b, nullptr) << a.text.toStdString();
        EXPECT_NEAR(a.xMin, b->xMin, 0.1) << a.text.toStdString();
        EXPECT_NEAR(a.yMin, b->yMin, 0.1) << a.text.toStdString();
        EXPECT_NEAR(a.xMax, b->xMax, 0.1) << a.text.toStdString();
    }
}
