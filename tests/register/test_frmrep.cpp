#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "DisplayInput.h"
#include "RegisterFixture.h"
#include "register/frmRecieve.h"
#include "register/frmAdj.h"
#include "kit/WindowSetup.h"
#include "ui/WindowPlace.h"
#include "WindowGeometry.h"
#include "XlsxProbe.h"
#include "kit/FaceLink.h"
#include "app/Openers.h"
#include "app/frmSQL.h"
#include "register/RegisterModel.h"
#include "register/RegisterSums.h"
#include "data/DbFailure.h"
#include "workbook/eXportGrid.h"
#include "register/frmRep.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"

using Register::View;

namespace {
const QDate D(2026, 3, 10);
int tw(int pixels) { return pixels * 15; }
}  // namespace

class RegisterWindow : public RegisterDb {
protected:
    void SetUp() override
    {
        RegisterDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        frmRep::today = [] { return D; };
        clerk = addUser(QStringLiteral("Clerk"));
        const int other = Db::insert(db(), QStringLiteral("tblCompMain"), {{QStringLiteral("displayname"), QStringLiteral("Other")}});
        addUser(QStringLiteral("Outsider"), other);
        Db::insert(db(), QStringLiteral("tblPartyName"),
                   {{QStringLiteral("compAutokey"), 1}, {QStringLiteral("partyname"), QStringLiteral("Payee")},
                    {QStringLiteral("active"), QStringLiteral("1")}});
        ab = addAccount(QStringLiteral("AB-1"), 1, QStringLiteral("1000"));
        zz = addAccount(QStringLiteral("ZZ-9"));
        c1 = addCheque({zz, QStringLiteral("ZZ-9"), QStringLiteral("Payee"), QDateTime(D, QTime(10, 0)), D, 10.0, 0.0, 1, 1,
                        QStringLiteral("Prepared")});
        c2 = addCheque({ab, QStringLiteral("AB-1"), QStringLiteral("Payee"), QDateTime(D.addDays(1), QTime(9, 0)),
                        D.addDays(5), 20.5, 0.0, 12, clerk});
        addCheque({zz, QStringLiteral("ZZ-9"), QStringLiteral("Payee"), QDateTime(D.addDays(-2), QTime(9, 0)), D, 5.0, 0.0, 3});
        DialogSeam::clear();
    }
    void TearDown() override
    {
        FaceLink::uninstall();
        frmRep::today = [] { return QDate::currentDate(); };
        RegisterDb::TearDown();
    }

    static frmRep* openWindow()
    {
        frmRep::open();
        frmRep* w = Forms::existing<frmRep>();
        QCoreApplication::processEvents();
        return w;
    }
    static QList<int> keys(frmRep* w)
    {
        QList<int> out;
        const int rows = w->Rows();
        for (int r = 2; r < rows - 2; ++r)
            out << w->TextMatrix(r, 0).toInt();
        return out;
    }
    static QStringList items(QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    static void clickTab(frmRep* w, int index)
    {
        QTabBar* bar = w->FrameTab1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QCoreApplication::processEvents();
    }

    int clerk = 0, ab = 0, zz = 0, c1 = 0, c2 = 0;
};

TEST_P(RegisterWindow, OpensOnIntervalFromTodayForThirtyDaysAndOnlyOnce)
{
    Openers::registerAll();
    ASSERT_TRUE(Openers::has(QStringLiteral("frmRep")));
    ASSERT_TRUE(Openers::open(QStringLiteral("frmRep")));
    frmRep* w = Forms::existing<frmRep>();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "PDC Details..");
    Openers::open(QStringLiteral("frmRep"));
    EXPECT_EQ(Forms::existing<frmRep>(), w);
    EXPECT_EQ(w->FrameTab1->currentIndex(), 1);
    EXPECT_EQ(w->shownView(), View::Interval);
    EXPECT_EQ(w->dt1->date(), D);
    EXPECT_EQ(w->dt2->date(), D.addDays(30));
    EXPECT_EQ(w->DTS1->date(), QDate(2000, 1, 1));
    EXPECT_EQ(keys(w), (QList<int>{c1, c2}));
    EXPECT_EQ(w->TextMatrix(1, 8), "5.00");  // brought forward
    EXPECT_EQ(w->TextMatrix(4, 3), "Total");
    EXPECT_EQ(w->TextMatrix(4, 9), "-35.500");
    EXPECT_EQ(w->model->headerData(3, Qt::Horizontal).toString(), "Pay Against");
    for (int c : {0, 7, 9, 10})
        EXPECT_TRUE(w->FG->isColumnHidden(c));
}

// A payee another desk adds reaches the register's payee boxes when its
// window comes back, and the issued-cheque dialog opened from it; what the
// boxes show stays.
TEST_P(RegisterWindow, APayeeAddedOnAnotherDeskIsListedWhenTheWindowComesBack)
{
    frmRep* w = openWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, kWindowWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Combo1->count() > 1; }, 10000));
    ASSERT_EQ(w->Combo1->findText("Omega Works"), -1);
    w->Combo1->setEditText("AB");
    QString why;
    ASSERT_TRUE(TestSupport::otherDeskRuns(
        "INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (?, ?, '1')", {1, "Omega Works"}, &why))
        << why.toStdString();
    ASSERT_TRUE(TestSupport::comeBackTo(w));
    for (QComboBox* box : {w->Combo1, w->Combo3, w->PcmbParty, w->cmbSComp})
        EXPECT_TRUE(QTest::qWaitFor([&] { return box->findText("Omega Works") >= 0; }, 10000))
            << box->objectName().toStdString();
    EXPECT_EQ(w->Combo1->currentText(), "AB");
}

TEST_P(RegisterWindow, AClickInFromOrToSelectsTheSectionThatTypingReplaces)
{
    frmRep* w = openWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
    TestSupport::clickInsideSection(w->dt1, 0);
    QTest::keyClicks(QApplication::focusWidget(), "08");
    EXPECT_EQ(w->dt1->date(), QDate(2026, 3, 8));
    TestSupport::clickInsideSection(w->dt2, 1);
    QTest::keyClicks(QApplication::focusWidget(), "03");
    EXPECT_EQ(w->dt2->date(), QDate(2026, 3, 9));
    TestSupport::clickInsideSection(w->dt2, 2);
    QTest::keyClicks(QApplication::focusWidget(), "2025");
    EXPECT_EQ(w->dt2->date(), QDate(2025, 3, 9));
    TestSupport::clickInsideSection(w->dt2, 2);
    QTest::keyClicks(QApplication::focusWidget(), "2026");
    TestSupport::clickInsideSection(w->dt2, 0);
    QTest::keyClicks(QApplication::focusWidget(), "10");
    EXPECT_EQ(w->dt2->date(), D);
    EXPECT_EQ(keys(w).size(), 2) << "the interval the typed dates make is listed";
    EXPECT_FALSE(keys(w).contains(c2));
}

TEST_P(RegisterWindow, AdminChoosesTheUserOthersSeeTheirOwnCheques)
{
    frmRep* w = openWindow();
    EXPECT_EQ(w->cmbUser->currentText(), "All");
    EXPECT_TRUE(w->cmbUser->isEnabled());
    EXPECT_EQ(items(w->cmbUser), (QStringList{"All", "Admin", "Clerk"}));  // this company's users only
    w->cmbUser->setFocus();
    w->cmbUser->lineEdit()->selectAll();
    QTest::keyClicks(w->cmbUser, QStringLiteral("Clerk"));
    EXPECT_EQ(keys(w), QList<int>{c2});
    Forms::unload<frmRep>();

    gUserType = QStringLiteral("User");
    gUserName = QStringLiteral("Clerk");
    w = openWindow();
    EXPECT_EQ(w->cmbUser->currentText(), "Clerk");
    EXPECT_FALSE(w->cmbUser->isEnabled());
    EXPECT_EQ(keys(w), QList<int>{c2});
    w->cmbUser->setEditText(QStringLiteral("All"));  // whatever the disabled box holds
    QTest::mouseClick(w->cmd2, Qt::LeftButton);
    EXPECT_EQ(keys(w), QList<int>{c2});
}

TEST_P(RegisterWindow, BankListsStartWhereTheirSortPutsThem)
{
    frmRep* w = openWindow();
    EXPECT_EQ(items(w->Combo2), (QStringList{"AB-1", "All", "ZZ-9"}));
    EXPECT_EQ(w->Combo2->currentText(), "AB-1");
    EXPECT_EQ(w->Combo4->currentText(), "All");
    EXPECT_EQ(items(w->pcmbBank), (QStringList{"AB-1", "ZZ-9"}));
    EXPECT_EQ(w->pcmbBank->currentText(), "AB-1");
    EXPECT_EQ(items(w->cmbSbank), QStringList{"All"});
    // The load's last bank choice is "All".
    EXPECT_EQ(gVchDec, "100");

    // Choosing AB-1 on "Interval" writes every amount with three decimals.
    w->Combo4->setFocus();
    QTest::keyClick(w->Combo4, Qt::Key_Up);
    EXPECT_EQ(w->Combo4->currentText(), "AB-1");
    EXPECT_EQ(gVchDec, "1000");
    EXPECT_EQ(keys(w), QList<int>{c2});
    EXPECT_EQ(w->TextMatrix(2, 8), "20.500");
}

TEST_P(RegisterWindow, PreparedTakesTheFacesAccountWhenItHasOne)
{
    frmRep* w = openWindow();
    clickTab(w, 2);
    EXPECT_EQ(w->shownView(), View::Prepared);
    EXPECT_EQ(w->pcmbBank->currentText(), "AB-1");
    EXPECT_TRUE(keys(w).isEmpty());

    FaceLink::Hooks hooks;
    hooks.accountName = [] { return QStringLiteral("ZZ-9"); };
    FaceLink::install(hooks);
    clickTab(w, 0);
    EXPECT_EQ(w->shownView(), View::DayWise);
    clickTab(w, 2);
    EXPECT_EQ(w->pcmbBank->currentText(), "ZZ-9");
    EXPECT_EQ(keys(w), QList<int>{c1});
    // Nothing is marked for reprinting.
    EXPECT_EQ(w->model->data(w->model->index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

    // Every key in the party box refreshes, with the completed text.
    w->PcmbParty->setFocus();
    w->PcmbParty->lineEdit()->selectAll();
    QTest::keyClick(w->PcmbParty, Qt::Key_Q);
    QCoreApplication::processEvents();
    EXPECT_TRUE(keys(w).isEmpty());
    w->PcmbParty->lineEdit()->selectAll();
    QTest::keyClicks(w->PcmbParty, QStringLiteral("pa"));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->PcmbParty->currentText(), "Payee");
    EXPECT_EQ(keys(w), QList<int>{c1});
}

TEST_P(RegisterWindow, TwoPagesWithOneCaptionRefreshTheFirstView)
{
    frmRep* w = openWindow();
    w->cap[2]->setText(w->cap[0]->text());
    w->FrameTab1->setTabText(2, w->cap[0]->text());
    clickTab(w, 3);
    EXPECT_EQ(w->shownView(), View::Find);
    clickTab(w, 2);
    EXPECT_EQ(w->shownView(), View::DayWise);
}

TEST_P(RegisterWindow, FindShowsTheNumberInSixDigitsOrEmptiesBoxAndGrid)
{
    frmRep* w = openWindow();
    clickTab(w, 3);
    w->txtCno->setFocus();
    QTest::keyClicks(w->txtCno, QStringLiteral("12"));
    QTest::keyClick(w->txtCno, Qt::Key_Return);
    EXPECT_EQ(w->txtCno->text(), "000012");
    EXPECT_EQ(keys(w), QList<int>{c2});
    w->txtCno->clear();
    QTest::keyClicks(w->txtCno, QStringLiteral("1x"));
    QTest::mouseClick(w->cmbFind, Qt::LeftButton);
    EXPECT_EQ(w->txtCno->text(), "");
    EXPECT_EQ(w->Rows(), 1);
}

TEST_P(RegisterWindow, AFailingRefreshSaysWhyAndLeavesTheHeaderOnly)
{
    frmRep* w = openWindow();
    ASSERT_GT(w->Rows(), 1);
    ASSERT_TRUE(Db::exec(db(), QStringLiteral("DROP TABLE tblChequeDet")));
    QTest::mouseClick(w->cmd2, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_EQ(w->Rows(), 1);
    EXPECT_EQ(w->model->rowCount(), 0);
}

TEST_P(RegisterWindow, LayoutAtTheDesignSize)
{
    frmRep* w = openWindow();
    w->resize(12495 / 15, 7125 / 15);
    QCoreApplication::processEvents();
    const int W = tw(w->width()), H = tw(w->height());
    ASSERT_EQ(W, 12495);
    ASSERT_EQ(H, 7125);
    auto px = [](int twips) { return qRound(twips / 15.0); };
    EXPECT_EQ(w->FrameTab1->width(), px(W - 300));
    EXPECT_EQ(w->FG->width(), px(W - 450));
    EXPECT_EQ(w->FG->height(), px(H - 3500));
    EXPECT_EQ(w->lblRef->y(), px(H - 1700));
    EXPECT_EQ(w->Picture1->geometry(), QRect(0, px(H - 615), px(W), px(615)));
    int left = W - 1400 - 250;
    // Every button of the bar shows at its laid-out place, "Create PV", "Create RV"
    // and "Dep./Rec Chq" included.
    for (QPushButton* b : {w->Command4, w->Command3, w->Command5, w->Command8, w->Command9, w->Command12, w->Command2,
                           w->Command1}) {
        EXPECT_EQ(b->x(), px(left)) << b->objectName().toStdString();
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
        left -= 1400;
    }
    EXPECT_GE(w->FG->columnWidth(12), px(1500));
}

TEST_P(RegisterWindow, ClosingStoresTheWidthsAndTheTabAndEndsAReprint)
{
    frmRep* w = openWindow();
    gReprint = true;
    gReprintBank = QStringLiteral("ZZ-9");
    w->FG->setColumnWidth(3, 200);
    QTest::keyClick(w, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Forms::existing<frmRep>());
    const QString app = QStringLiteral("SaveFlexWidths"), section = QStringLiteral("frmRep");
    EXPECT_EQ(modReg::getSetting(app, section, QStringLiteral("Col3")), "3000");
    EXPECT_EQ(modReg::getSetting(app, section, QStringLiteral("Col8")), "1500");
    EXPECT_EQ(modReg::getSetting(app, section, QStringLiteral("Col0")), "0");
    EXPECT_FALSE(modReg::getSetting(app, section, QStringLiteral("Col12")).isEmpty());
    EXPECT_EQ(modReg::getSetting(QStringLiteral("quillet"), QStringLiteral("tab"), QStringLiteral("no")), "0");
    EXPECT_FALSE(gReprint);
    EXPECT_TRUE(gReprintBank.isEmpty());
}

// The Interval view with a received cheque, read back: the sheet holds all
// 13 columns of the grid, those a twip wide (the row key, Received, Balance,
// Reference) included, each cell as the grid holds it.
TEST_P(RegisterWindow, ToExcelWritesEveryColumnOfTheGridTheTwipWideOnesIncludedForAnyUser)
{
    const int received = addCheque({zz, QStringLiteral("ZZ-9"), QStringLiteral("Payer"), QDateTime(D.addDays(2), QTime(9, 0)),
                                    D.addDays(3), 0.0, 250.0, 77, 1, QStringLiteral("Cleared"), QStringLiteral("0"), 1,
                                    QStringLiteral("Rent March")});
    gUserType = QStringLiteral("User");
    ExportCatcher saved;
    const QStringList& opened = saved.opened;
    frmRep* w = openWindow();
    w->model->pageSize = 1;  // only part of the list fetched when the button is pressed
    w->cmd2_Click();
    QTest::mouseClick(w->Command9, Qt::LeftButton);

    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().endsWith(QStringLiteral("Cheque List.xlsx")));
    const auto book = XlsxProbe::read(opened.first());
    ASSERT_TRUE(book);
    EXPECT_EQ(book->sheets, QStringList{QStringLiteral("Cheque List")});
    ASSERT_EQ(book->colCount(), Register::kColumns);
    QStringList header;
    for (int c = 0; c < Register::kColumns; ++c)
        header << book->text(0, c);
    EXPECT_EQ(header.join(" | "), " | S.No | Entry Date | Pay Against | Cheque Date | Bank | Cheque No | Received | Amount "
                                  "| Balance | Reference | User | Status");
    const auto cellOf = [&](int r, int c) {
        const auto day = book->date(r, c);
        return day ? day->toString(QStringLiteral("dd-MM-yyyy")) : book->text(r, c);
    };
    const int rows = w->Rows();
    ASSERT_GT(rows, 5);
    // Brought forward, every cheque and "Total", each cell as the grid holds
    // it; the balances and totals, three decimals on screen, at the
    // accounts' two (their third decimal is 0).
    for (int r = 1; r < rows - 1; ++r)
        for (int c = 0; c < Register::kColumns; ++c) {
            const bool balanceForm = c == 9 || (r == rows - 2 && (c == 7 || c == 8));
            const QString shown = w->TextMatrix(r, c);
            EXPECT_EQ(cellOf(r, c), balanceForm ? shown.chopped(1) : shown) << r << "," << c;
        }
    // The received cheque's own row: its key, amounts, running balance
    // (5.00 brought forward and 10.00 issued before it by cheque date) and
    // reference.
    int r = 1;
    while (r < rows - 1 && cellOf(r, 0) != QString::number(received))
        ++r;
    ASSERT_LT(r, rows - 1);
    QStringList row;
    for (int c = 0; c < Register::kColumns; ++c)
        row << cellOf(r, c);
    EXPECT_EQ(row.join(" | ").toStdString(),
              QStringLiteral("%1 | 2 | 12-03-2026 | Payer | 13-03-2026 | ZZ-9 | 000077 | 250.00 | 0.00 | 235.00 | "
                             "Rent March | Admin | Cleared")
                  .arg(received)
                  .toStdString());
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
}

// A list of more than 10,000 cheques with a total in the hundreds of
// billions: once the sums are in, the serial of the last row and the totals
// stand whole in their cells, measured as the grid's own cells measure them.
TEST_P(RegisterWindow, TheSerialAndTheTotalsOfALongListAreNotCut)
{
    {
        Db::BatchInsert rows(db(), QStringLiteral("tblChequeDet"),
                             {QStringLiteral("AccAutokey"), QStringLiteral("compAutokey"), QStringLiteral("party"),
                              QStringLiteral("odate"), QStringLiteral("cdate"), QStringLiteral("amt"),
                              QStringLiteral("bank"), QStringLiteral("cno"), QStringLiteral("userAutokey"),
                              QStringLiteral("amtRec"), QStringLiteral("status")});
        for (int i = 0; i < 10001; ++i)
            rows.add({zz, 1, QStringLiteral("Payee"), QDateTime(D.addDays(2), QTime(8, 0)), D,
                      i == 0 ? 777631735912.99 : 1.0, QStringLiteral("ZZ-9"), 100 + i, 1, 0.0,
                      QStringLiteral("Printed")});
        QString why;
        ASSERT_TRUE(rows.commit(&why)) << why.toStdString();
    }
    frmRep* w = openWindow();
    ASSERT_TRUE(w);
    waitForSums(*w->model);
    const int rows = w->Rows();
    ASSERT_GT(rows, 10004);
    QTableView* fg = w->FG;
    const auto whole = [&](int gridRow, int column) {
        const QModelIndex index = w->model->index(gridRow - 1, column);
        QStyleOptionViewItem option;
        option.initFrom(fg->viewport());
        option.font = fg->font();
        option.fontMetrics = QFontMetrics(option.font);
        option.widget = fg;
        // The text and its margins, and the grid line.
        const int needed = fg->itemDelegate()->sizeHint(option, index).width() + 1;
        return testing::AssertionResult(needed <= fg->columnWidth(column))
               << w->TextMatrix(gridRow, column).toStdString() << " needs " << needed << ", column " << column
               << " is " << fg->columnWidth(column);
    };
    const QString serial = w->TextMatrix(rows - 3, 1), total = w->TextMatrix(rows - 2, 8);
    EXPECT_EQ(serial.size(), 5);
    EXPECT_EQ(total, QStringLiteral("777,631,745,948.490"));
    // The designed widths would cut them.
    EXPECT_GT(QFontMetrics(fg->font()).horizontalAdvance(total), WindowSetup::twipsToPixels(1500) - 8);
    EXPECT_TRUE(whole(rows - 3, 1));
    EXPECT_TRUE(whole(rows - 2, 8));
    EXPECT_TRUE(whole(1, 8));
    // The status column still takes what the others leave, at least its width.
    EXPECT_GE(fg->columnWidth(12), WindowSetup::twipsToPixels(1500));
}

// The register opens wide enough for every column, the status column
// whole inside the grid, with no caption cut and no control over another.
TEST_P(RegisterWindow, OpensWithEveryColumnWholeAndItsControlsClearOfOneAnother)
{
    WindowPlace::setScreenForTests(QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 728));
    frmRep* w = openWindow();
    ASSERT_TRUE(w);
    const int status = 12;
    ASSERT_FALSE(w->FG->isColumnHidden(status));
    EXPECT_GE(w->FG->columnWidth(status), WindowSetup::twipsToPixels(1500));
    EXPECT_LE(w->FG->columnViewportPosition(status) + w->FG->columnWidth(status), w->FG->viewport()->width())
        << "window " << w->width() << " wide";
    EXPECT_TRUE(WindowPlace::available(w).contains(w->frameGeometry()));
    QStringList faults = WindowGeometry::cutCaptions(w) + WindowGeometry::overlaps(w);
    // The two cheque dialogs it opens.
    for (QWidget* d : {static_cast<QWidget*>(Forms::get<frmAdj>()), static_cast<QWidget*>(Forms::get<frmRecieve>())}) {
        d->show();
        QCoreApplication::processEvents();
        faults << WindowGeometry::cutCaptions(d) << WindowGeometry::overlaps(d);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    Forms::unloadAll();
    // On a screen narrower than that the window, frame included, takes the
    // screen's width.
    WindowPlace::setScreenForTests(QRect(0, 0, 800, 600), QRect(0, 0, 800, 570));
    w = openWindow();
    // The desktop may frame it a little later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->frameGeometry().left() == 0 && w->frameGeometry().width() == 800; },
                                30000))
        << w->frameGeometry().left() << " " << w->frameGeometry().width();
    WindowPlace::setScreenForTests(QRect(), QRect());
}

// On a tall and on a small screen the register opens whole, frame included,
// and on the small one takes its width. On the display server the window
// manager frames it after it is shown: each time it is placed before any
// frame has been seen, and placed again once its frame is known.
TEST_P(RegisterWindow, RealDisplayOpensWholeWithItsFrameOnATallAndASmallScreen)
{
    QUILLET_DISPLAY_OR_SKIP();
    const struct {
        QRect whole, area;
    } screens[] = {
        {QRect(0, 0, 1280, 1000), QRect(0, 0, 1280, 1000)},
        {QRect(0, 0, 800, 600), QRect(0, 0, 800, 570)},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(s.area.width()).arg(s.area.height()).toStdString());
        WindowPlace::setScreenForTests(s.whole, s.area);
        WindowPlace::setUsualFrame({});
        frmRep* w = openWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        const bool framed =
            !DisplayInput::real() || QTest::qWaitFor([&] { return !w->windowHandle()->frameMargins().isNull(); }, 30000);
        if (DisplayInput::real())
            ASSERT_TRUE(framed) << "the window manager gave no frame";
        const auto shown = [&] {
            const QRect f = w->frameGeometry();
            return QStringLiteral("%1,%2 %3x%4").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height()).toStdString();
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return s.area.contains(w->frameGeometry()); }, 30000)) << shown();
        if (s.area.width() < 1000)
            EXPECT_EQ(w->frameGeometry().width(), s.area.width()) << shown();
        Forms::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    WindowPlace::setScreenForTests({}, {});
}

// Typing "All" in Bank opens its list; the click on Refresh that closes the
// list also refreshes, so the grid shows every bank and not the old result.
TEST_P(RegisterWindow, RealDisplayRefreshAfterTheBankListOpenedRefreshes)
{
    QUILLET_DISPLAY_OR_SKIP();
    frmRep* w = openWindow();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, kWindowWaitMs));
    w->Combo4->setCurrentText(QStringLiteral("AB-1"));
    w->cmd2->click();
    waitForSums(*w->model);
    ASSERT_EQ(keys(w), QList<int>{c2});

    w->Combo4->setFocus(Qt::OtherFocusReason);
    w->Combo4->lineEdit()->selectAll();
    DisplayInput::type(w, QStringLiteral("All"));
    ASSERT_TRUE(DisplayInput::waitFor(
        [&] { return w->Combo4->currentText() == "All" && DisplayInput::listShown(w->Combo4); }))
        << w->Combo4->currentText().toStdString();
    DisplayInput::click(w->cmd2);
    EXPECT_TRUE(DisplayInput::waitFor([&] { return keys(w) == QList<int>{c1, c2}; }))
        << "the grid kept " << keys(w).size() << " rows";
    EXPECT_FALSE(w->Combo4->view()->isVisible());
}

QUILLET_ENGINES(RegisterWindow);

// Runs alone (see tests/CMakeLists.txt): it stops and starts the shared server.
class ServerRestartRegister : public RegisterWindow {};

TEST_P(ServerRestartRegister, AnOutageMetByOpeningSaysSoAndTheNextRefreshWorksWithoutTheConnectionDialog)
{
    QUILLET_NEEDS_PG_CONTROL();
    TestSupport::PgKeptUp up;
    const QList<int> shown = keys(openWindow());
    ASSERT_FALSE(shown.isEmpty());
    Forms::unload<frmRep>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(TestSupport::pgCtl("-w -m fast stop"));
    DialogSeam::clear();
    frmRep* w = openWindow();
    const QList<DialogSeam::Shown> told = DialogSeam::taken();
    ASSERT_FALSE(told.isEmpty());
    for (const DialogSeam::Shown& box : told) {
        EXPECT_TRUE(box.text.endsWith("The database server cannot be reached. Check the network or the server, then try again."))
            << box.text.toStdString();
        EXPECT_TRUE(box.detail.contains("connect")) << "the driver's text, under details: " << box.detail.toStdString();
    }
    EXPECT_EQ(Forms::existing<frmSQL>(), nullptr) << "the connection dialog opened mid-work";

    ASSERT_TRUE(TestSupport::pgCtl("-w start"));
    DialogSeam::clear();
    QTest::mouseClick(w->cmd2, Qt::LeftButton);
    waitForSums(*w->model);
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << DialogSeam::messages().join('|').toStdString();
    EXPECT_EQ(keys(w), shown);
    EXPECT_EQ(Forms::existing<frmSQL>(), nullptr);
}

// Every process of the server stopped (kill -STOP) while the register
// opens: the window shows at once that it waits, and the opening ends past
// its bound with the message for a server out of reach while the server is
// still stopped (the stop of the register's other reads waits on nothing);
// once it runs again, the next refresh lists the rows.
TEST_P(ServerRestartRegister, AnOpeningOnAStoppedServerShowsItWaitsSaysSoWithinItsBoundAndTheNextRefreshWorks)
{
    QUILLET_NEEDS_PG_CONTROL();
    const QList<int> listed = keys(openWindow());
    ASSERT_FALSE(listed.isEmpty());
    Forms::unload<frmRep>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int postmaster = TestSupport::serverPostmaster();
    if (postmaster == 0)
        GTEST_SKIP() << "the test server's processes cannot be signalled";
    frmRep* w = nullptr;
    {
        TestSupport::ServerPaused paused(postmaster);
        ASSERT_TRUE(paused.stop());
        DialogSeam::clear();
        TestSupport::WaitSeen seen;
        w = openWindow();
        ASSERT_NE(w, nullptr);
        const qint64 waited = seen.elapsedMs();
        EXPECT_LT(waited, 45000) << "the bound is about 35 s";
        const QList<DialogSeam::Shown> told = DialogSeam::taken();
        ASSERT_EQ(told.size(), 1) << DialogSeam::messages().join(" | ").toStdString();
        EXPECT_TRUE(told[0].text.endsWith(Db::unreachableText())) << told[0].text.toStdString();
        TestSupport::expectWaitShown(seen, waited);
        EXPECT_EQ(Forms::existing<frmSQL>(), nullptr);
    }
    // The next action comes through the event loop: the work that met the
    // stopped server has ended.
    QCoreApplication::processEvents();
    DialogSeam::clear();
    QTest::mouseClick(w->cmd2, Qt::LeftButton);
    waitForSums(*w->model);
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << DialogSeam::messages().join('|').toStdString();
    EXPECT_EQ(keys(w), listed);
}

// The sums' own connection meets an outage as the window's does: the short
// sentence, the driver's text under details; and the next sums read.
TEST_P(ServerRestartRegister, SumsMetByAnOutageSayTheServerCannotBeReached)
{
    QUILLET_NEEDS_PG_CONTROL();
    TestSupport::PgKeptUp up;
    Register::Filters f;
    f.from = f.to = D;
    const Register::ListQuery q = Register::build(View::Interval, f, 1, 0);
    auto sums = [&] {
        QObject receiver;
        std::optional<std::pair<bool, QString>> got;
        Register::SumsThread::instance().start(q, Register::Decimals(), &receiver,
                                               [&](bool ok, const Register::Sums&, const QString& error) {
                                                   got = std::make_pair(ok, error);
                                               });
        EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 60000));
        return got.value_or(std::make_pair(false, QStringLiteral("no answer")));
    };
    ASSERT_TRUE(sums().first);  // the thread's connection is open
    ASSERT_TRUE(TestSupport::pgCtl("-w -m fast stop"));
    const auto down = sums();
    EXPECT_FALSE(down.first);
    const Db::Told told = Db::splitDetail(down.second);
    EXPECT_EQ(told.text, Db::unreachableText()) << down.second.toStdString();
    EXPECT_FALSE(told.detail.isEmpty());
    ASSERT_TRUE(TestSupport::pgCtl("-w start"));
    EXPECT_TRUE(sums().first);
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerRestartRegister, ::testing::Values(TestSupport::Engine::PostgreSQL),
                         [](const auto& info) { return std::string(TestSupport::engineName(info.param)); });

TEST(RegisterWindowActivation, ArabicGridReadsRightToLeftAndSelectionTakesTheBarsColour)
{
    TestSupport::TempHome home;
    ASSERT_TRUE(TestSupport::openMain(TestSupport::Engine::SQLite));
    gCompKey = 1;
    gUserType = QStringLiteral("Admin");
    const QString language = gLangName;
    for (const char* lang : {"Arabic", "English"}) {
        gLangName = QString::fromLatin1(lang);
        frmRep w;
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&w, &activate);
        EXPECT_EQ(w.FG->layoutDirection(), gLangName == "Arabic" ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(w.FG->palette().color(QPalette::HighlightedText), w.Picture1->palette().color(QPalette::Window));
    }
    gLangName = language;
}
