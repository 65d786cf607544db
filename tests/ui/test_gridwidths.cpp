// Column widths of a window's grid kept in the settings store.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <QWindow>
#include <memory>

#include "TestSupport.h"
#include "runtime/modReg.h"
#include "ui/saveWidths.h"

using TestSupport::TempHome;

namespace {

// The application name the widths are stored under: the section is the window's name and the key
// is Col plus the column number.
const QString kApp = QStringLiteral("SaveFlexWidths");

// A window's grid "FG" with its designed widths, in pixels.
std::unique_ptr<QTableWidget> grid(const QList<int>& widths)
{
    // Three rows and one column for each given width.
    auto g = std::make_unique<QTableWidget>(3, int(widths.size()));
    g->setObjectName(QStringLiteral("FG"));
    // Lowered to 1 so that the small widths used below, such as 10 px, stay within the header's
    // allowed range.
    g->horizontalHeader()->setMinimumSectionSize(1);
    for (int c = 0; c < widths.size(); ++c)
        g->setColumnWidth(c, widths.at(c));
    return g;
}

QList<int> widthsOf(const QTableWidget& g)
{
    QList<int> out;
    for (int c = 0; c < g.columnCount(); ++c)
        out << g.columnWidth(c);
    return out;
}

// Drags the right edge of a header section by dx, as the user does.
void dragColumnEdge(QTableWidget& g, int column, int dx)
{
    QWindow* window = g.window()->windowHandle();
    QHeaderView* header = g.horizontalHeader();
    // The last pixel of the section in viewport coordinates, where the header offers its resize
    // handle.
    const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    // Mapped to window coordinates, since the mouse events go to the QWindow and not the header.
    const QPoint from = header->viewport()->mapTo(g.window(), QPoint(edge, header->height() / 2));
    const QPoint to = from + QPoint(dx, 0);
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    // A move halfway along first, so the header is already dragging before it reaches the target.
    QTest::mouseMove(window, from + QPoint(dx / 2, 0));
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
}

}  // namespace

TEST(GridWidths, DraggedWidthsAreStoredPerWindowAndComeBackInAFreshGrid)
{
    TempHome home;
    auto voucher = grid({33, 100, 80, 166});
    voucher->resize(600, 200);
    voucher->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(voucher.get(), kWindowWaitMs));
    dragColumnEdge(*voucher, 1, 40);
    // 100 px plus the 40 px drag.
    ASSERT_EQ(voucher->columnWidth(1), 140);
    saveWidths::saveColWidths(voucher.get(), QStringLiteral("frmPV"));
    // A second window's grid, saved in its own section.
    saveWidths::saveColWidths(grid({10, 10, 10, 10}).get(), QStringLiteral("frmRV"));

    // Stored at 15 twips to the pixel: 33 becomes 495, 140 becomes 2100, 80 becomes 1200 and 166
    // becomes 2490.
    const QStringList twips = {"495", "2100", "1200", "2490"};
    for (int c = 0; c < twips.size(); ++c)
        EXPECT_EQ(modReg::getSetting(kApp, "frmPV", QStringLiteral("Col%1").arg(c)), twips.at(c)) << c;

    auto fresh = grid({50, 50, 50, 50});
    saveWidths::loadColWidths(fresh.get(), QStringLiteral("frmPV"));
    // Loading divides by 15 again, so 2100 comes back as 140.
    EXPECT_EQ(widthsOf(*fresh), QList<int>({33, 140, 80, 166}));
    // Each window reads its own section.
    auto other = grid({50, 50, 50, 50});
    saveWidths::loadColWidths(other.get(), QStringLiteral("frmRV"));
    EXPECT_EQ(widthsOf(*other), QList<int>({10, 10, 10, 10}));
    // A grid with fewer columns reads only its own; the rest stay unread.
    auto narrow = grid({50, 50});
    saveWidths::loadColWidths(narrow.get(), QStringLiteral("frmPV"));
    // Only Col0 and Col1 are read; Col2 and Col3 stay stored and unused.
    EXPECT_EQ(widthsOf(*narrow), QList<int>({33, 140}));
}

TEST(GridWidths, MissingOrUnreadableValuesKeepThePresentWidth)
{
    TempHome home;
    auto fresh = grid({40, 41, 42, 43, 44, 45});
    saveWidths::loadColWidths(fresh.get(), QStringLiteral("frmPV"));
    EXPECT_EQ(widthsOf(*fresh), QList<int>({40, 41, 42, 43, 44, 45}));  // nothing stored: as designed

    // Only " 300 " is accepted, with its spaces, as 300 twips, which is 20 px; every other value
    // leaves the present width.
    const char* stored[] = {"abc", "-15", "12.5", "", "99999999999", " 300 "};
    for (int c = 0; c < 6; ++c)
        modReg::saveSetting(kApp, "frmRV", QStringLiteral("Col%1").arg(c), QString::fromLatin1(stored[c]));
    saveWidths::loadColWidths(fresh.get(), QStringLiteral("frmRV"));
    EXPECT_EQ(widthsOf(*fresh), QList<int>({40, 41, 42, 43, 44, 20}));
}
