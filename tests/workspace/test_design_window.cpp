#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "FaceFixture.h"
#include "kit/FaceLink.h"
#include "kit/Forms.h"
#include "app/Openers.h"
#include "runtime/Twips.h"
#include "ui/Dialogs.h"
#include "workspace/frmMain.h"
#include "workspace/frmRulers.h"
#include "workspace/DesignRules.h"
#include "workspace/frmSize.h"

using namespace FaceFixture;

namespace {

QRect px(double l, double t, double w, double h) { return Twips::toPixels(QRectF(l, t, w, h)); }

QVariant layoutValue(int acc, const char* column)
{
    return Db::scalar(Db::main(), QString("SELECT %1 FROM tblBankDetails WHERE AccAutokey = ?").arg(column), {acc});
}

int rows(const char* table, int acc)
{
    return Db::scalar(Db::main(), QString("SELECT COUNT(*) FROM %1 WHERE AccAutokey = ?").arg(table), {acc})
        .toInt();
}

class Design : public FaceTest {
protected:
    void SetUp() override
    {
        FaceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gShowImg = false;
        gPayee2Lines = false;
        // The account picker hands back the account the test chose.
        Openers::set("frmAccList.pick", [this] { gPickedAcc = QString::number(picked); });
    }
    void TearDown() override
    {
        face.reset();
        Openers::clear();
        FaceTest::TearDown();
    }
    int account(const QString& name, const QMap<int, QVariant>& changes = {})
    {
        const int acc = addAccount(1, name);
        addDesign(acc, changes);
        EXPECT_TRUE(frmMain::copyrow(acc));
        return acc;
    }
    frmMain& open()
    {
        face = std::make_unique<frmMain>();
        face->show();
        return *face;
    }
    // "New Cheque Design" with acc chosen in the picker (0: none).
    void toggle(int acc = 0)
    {
        picked = acc;
        face->newbank_Click();
    }
    // Answers the font-size picker when it opens: "" closes it without "Ok".
    void answerSize(const QString& size, bool* opened = nullptr)
    {
        QTimer::singleShot(0, [size, opened] {
            frmSize* d = Forms::existing<frmSize>();
            if (!d)
                return;
            if (opened)
                *opened = true;
            EXPECT_EQ(d->windowTitle(), "Select Font Size");
            EXPECT_EQ(d->cmbSize->count(), 19);
            EXPECT_EQ(d->cmbSize->currentIndex(), -1);
            if (size.isEmpty()) {
                d->reject();
                return;
            }
            d->cmbSize->setCurrentText(size);
            QTest::mouseClick(d->Command1, Qt::LeftButton);
        });
    }
    // Drags from a point of widget w by delta pixels with the left button.
    static void drag(QWidget* w, QPoint from, QPoint delta)
    {
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, from + delta);
        QTest::mouseRelease(w, Qt::LeftButton, {}, from + delta);
    }

    int picked = 0;
    std::unique_ptr<frmMain> face;
};

TEST_P(Design, ANewAccountGetsItsFirstDesignAndItsSettingsRow)
{
    using namespace LayoutCol;
    const int acc = addAccount(1, "ENBD-1");
    frmMain& f = open();
    EXPECT_EQ(f.banknameCount(), 1);  // no account with a design yet

    // The picker closed without a choice: nothing changes.
    toggle(0);
    EXPECT_FALSE(f.mDesign);
    EXPECT_EQ(f.newbank->text(), "New Cheque Design");
    EXPECT_EQ(Forms::existing<frmR1>(), nullptr);

    toggle(acc);
    EXPECT_TRUE(f.mDesign);
    EXPECT_TRUE(gDesignMode);
    EXPECT_TRUE(FaceLink::inDesignMode());
    EXPECT_EQ(f.newbank->text(), "Save Cheque Design");
    EXPECT_EQ(f.MBankauto, acc);
    EXPECT_EQ(f.Label6->text(), "ENBD-1");
    EXPECT_EQ(f.txtCno->text(), "000000");
    for (QWidget* shown : std::initializer_list<QWidget*>{f.Text4, f.Text5, f.aptxt, f.txtLogo})
        EXPECT_FALSE(shown->isHidden()) << shown->objectName().toStdString();
    for (QWidget* hidden : std::initializer_list<QWidget*>{f.dt, f.Combo1, f.Image3})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_EQ(f.twipsOf(f.Text4), f.twipsOf(f.dt));
    EXPECT_EQ(f.twipsOf(f.Text5), f.twipsOf(f.Combo1));
    EXPECT_EQ(f.aptxt->geometry(), px(360, 240, 1935, 375));
    EXPECT_EQ(f.Text1->text(), "Amount in Digit");
    EXPECT_EQ(f.Text2->text(), "Line1");
    EXPECT_EQ(f.Text6->toPlainText(), "Line2");
    EXPECT_EQ(f.Text3->toPlainText(), "Ref");
    EXPECT_EQ(f.Text4->text(), "Date");
    EXPECT_EQ(f.Text5->text(), "Pay Against");
    ASSERT_NE(Forms::existing<frmR1>(), nullptr);
    ASSERT_NE(Forms::existing<frmR2>(), nullptr);

    // Five digits typed: the message, and design mode goes on.
    DialogSeam::clear();
    f.txtCno->setText("12345");
    toggle();
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Enter the starting cheque no\nThe number should be 6 digits"});
    EXPECT_TRUE(f.mDesign);
    EXPECT_FALSE(f.Text4->isHidden());
    EXPECT_EQ(rows("tblBankDetails", acc), 0);

    f.txtCno->setText("000000");
    const double payHeight = f.twipsOf(f.Combo1).height();
    toggle();
    EXPECT_FALSE(f.mDesign);
    EXPECT_FALSE(gDesignMode);
    EXPECT_EQ(f.newbank->text(), "New Cheque Design");
    EXPECT_EQ(Forms::existing<frmR1>(), nullptr);
    EXPECT_EQ(Forms::existing<frmR2>(), nullptr);
    EXPECT_TRUE(f.Text4->isHidden());
    EXPECT_FALSE(f.dt->isHidden());
    EXPECT_FALSE(f.Combo1->isHidden());
    EXPECT_EQ(f.Text1->text(), "");

    // One layout row with the face as it stands, font sizes 12, no picture
    // flag and no design name.
    ASSERT_EQ(rows("tblBankDetails", acc), 1);
    const struct {
        const char* column;
        double value;
    } expected[] = {{"chqWidth", 10305},  {"chqHeight", 4530},    {"refWidth", 2400},    {"refHeight", 375},
                    {"refLeft", 600},     {"refTop", 3000},       {"dateWidth", 1575},   {"dateHeight", 285},
                    {"dateLeft", 7800},   {"dateTop", 360},       {"payWidth", 6000},    {"payHeight", payHeight},
                    {"payLeft", 1560},    {"payTop", 1080},       {"wordsWidth", 6600},  {"wordsLeft", 1560},
                    {"amountWidth", 1815}, {"amountTop", 2040},   {"words2Width", 7200}, {"words2Top", 1980},
                    {"fontDate", 12},     {"fontPay", 12},        {"fontfigurs", 12},    {"fontAmount", 12},
                    {"fontRef", 12},      {"cno", 0},             {"apl", 360},          {"apt", 240},
                    {"lgl", 8400},        {"lgt", 2520},          {"lgw", 1200},         {"lgh", 600}};
    for (const auto& e : expected)
        EXPECT_DOUBLE_EQ(layoutValue(acc, e.column).toDouble(), e.value) << e.column;
    EXPECT_EQ(layoutValue(acc, "picture").toString(), "");
    EXPECT_FALSE(layoutValue(acc, "picture").isNull());
    EXPECT_EQ(layoutValue(acc, "bname").toString(), "");

    // One settings row copied from the template.
    ASSERT_EQ(rows("tblBankSettings", acc), 1);
    const Db::Snapshot tpl = Db::Snapshot::open(Db::main(), "SELECT * FROM tblBankSettings WHERE BSAutokey = 1");
    const Db::Snapshot row =
        Db::Snapshot::open(Db::main(), "SELECT * FROM tblBankSettings WHERE AccAutokey = ?", {acc});
    for (const char* c : {"font", "style", "printer", "spare", "decname", "logo", "align"})
        EXPECT_EQ(row.text(c), tpl.text(c)) << c;
    EXPECT_EQ(row.text("orient"), "dd-MM-yyyy");
    EXPECT_EQ(row.text("symbol"), "#");

    // The account is now listed under "Select Bank".
    EXPECT_EQ(f.banknameCount(), 2);
    EXPECT_EQ(f.banknameCaption(2), "ENBD-1");
}

TEST_P(Design, WhenTheDesignCannotBeStoredItStaysOpenAndNothingIsHalfWritten)
{
    const int acc = addAccount(1, "ENBD-1");
    frmMain& f = open();
    toggle(acc);
    drag(f.Text2, QPoint(5, 5), QPoint(15, 15));
    const QRectF moved = f.twipsOf(f.Text2);
    // The settings row of a first design cannot be made.
    QSqlQuery(Db::main()).exec("DROP TABLE tblBankSettings");

    DialogSeam::clear();
    f.txtCno->setText("000000");
    toggle();
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().at(0).startsWith(f.lblNotSaved->text() + "\n"));
    EXPECT_TRUE(f.mDesign);
    EXPECT_FALSE(f.Text4->isHidden());
    EXPECT_EQ(f.twipsOf(f.Text2), moved);
    EXPECT_NE(Forms::existing<frmR1>(), nullptr);
    EXPECT_EQ(rows("tblBankDetails", acc), 0);
}

TEST_P(Design, SavingAgainKeepsTheFontSizesAndTheDesignName)
{
    using namespace LayoutCol;
    const int acc = account("NBD-100", {{picture, "Yes"}});
    frmMain& f = open();
    ASSERT_EQ(f.MBankauto, acc);
    toggle(acc);
    ASSERT_TRUE(f.mDesign);
    EXPECT_EQ(f.txtCno->text(), "000123");
    EXPECT_EQ(f.size(), QSize(768, 336));

    // A size picked while designing goes straight into the row.
    answerSize("18");
    QTest::mousePress(f.Text2, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(layoutValue(acc, "fontfigurs").toInt(), 18);

    toggle();
    ASSERT_FALSE(f.mDesign);
    EXPECT_EQ(rows("tblBankDetails", acc), 1);
    EXPECT_EQ(layoutValue(acc, "picture").toString(), "");
    EXPECT_EQ(layoutValue(acc, "bname").toString(), "Test design");
    for (const auto& [column, size] : {std::pair{"fontDate", 12}, {"fontPay", 14}, {"fontfigurs", 18},
                                       {"fontAmount", 13}, {"fontRef", 9}})
        EXPECT_EQ(layoutValue(acc, column).toInt(), size) << column;
    // The payee keeps the combo's own height, not the stored 999.
    EXPECT_DOUBLE_EQ(layoutValue(acc, "payHeight").toDouble(), f.twipsOf(f.Combo1).height());
    EXPECT_NE(layoutValue(acc, "payHeight").toInt(), 999);
    EXPECT_DOUBLE_EQ(layoutValue(acc, "chqWidth").toDouble(), 11520);
    EXPECT_DOUBLE_EQ(layoutValue(acc, "chqHeight").toDouble(), 5040);
    EXPECT_DOUBLE_EQ(layoutValue(acc, "refLeft").toDouble(), 1200);
    EXPECT_DOUBLE_EQ(layoutValue(acc, "dateLeft").toDouble(), 8400);
    EXPECT_EQ(layoutValue(acc, "cno").toInt(), 123);
    EXPECT_EQ(rows("tblBankSettings", acc), 1);
}

// The start number edits as a text box while designing: emptied, it is not
// refilled under the keys; what is typed is stored, a number of the
// register's included (no question: it names no leaf), or the user is told.
TEST_P(Design, AStartNumberTypedWhileDesigningIsStoredAsTyped)
{
    const int acc = account("NBD-100");
    Db::insert(Db::main(), "tblChequeDet",
               {{"AccAutokey", acc}, {"compAutokey", 1}, {"party", "P"}, {"cdate", QDate(2024, 3, 1)},
                {"amt", 10.0}, {"amtRec", 0.0}, {"cno", 100002}, {"status", "Printed"}, {"sec", "0"}});
    frmMain& f = open();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, kWindowWaitMs));
    toggle(acc);
    ASSERT_TRUE(f.mDesign);
    ASSERT_EQ(f.txtCno->text(), "000123");
    DialogSeam::clear();

    f.txtCno->setFocus();
    QTest::keyClick(f.txtCno, Qt::Key_End);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(f.txtCno, Qt::Key_Backspace);
    QTest::keyClicks(f.txtCno, "1000029");
    EXPECT_EQ(f.txtCno->text(), "100002");
    EXPECT_EQ(DialogSeam::messages(), QStringList{"The cheque number takes digits only, at most 6."});
    DialogSeam::clear();
    f.Text1->setFocus();
    EXPECT_EQ(f.txtCno->text(), "100002");
    EXPECT_TRUE(DialogSeam::messages().isEmpty());

    toggle();
    ASSERT_FALSE(f.mDesign);
    EXPECT_EQ(layoutValue(acc, "cno").toInt(), 100002);
    // Back on the face, the box offers the account's next number.
    EXPECT_EQ(f.txtCno->text(), "100003");
}

TEST_P(Design, DraggingMovesAndSizesFieldsInTwips)
{
    const int acc = account("NBD-100");
    frmMain& f = open();
    toggle(acc);
    ASSERT_TRUE(f.mDesign);

    // Words line 1 at 1800, 1950 (whole pixels), dragged by 30 by 15 pixels.
    const QRect before = f.Text2->geometry();
    QTest::mousePress(f.Text2, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(f.mDragState, 1);
    EXPECT_EQ(f.mSelCtl, f.Text2);
    QTest::mouseMove(f.Text2, QPoint(40, 20));
    // Only the outline follows the pointer.
    EXPECT_EQ(f.Text2->geometry(), before);
    EXPECT_EQ(f.rubberBand().topLeft(), f.mapToGlobal(before.topLeft() + QPoint(30, 15)));
    EXPECT_EQ(f.rubberBand().size(), before.size());
    QTest::mouseRelease(f.Text2, Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_EQ(f.mDragState, 0);
    EXPECT_EQ(f.twipsOf(f.Text2), QRectF(1800 + 450, 1950 + 225, 7200, 360));
    for (QWidget* h : f.picHandle)
        EXPECT_FALSE(h->isHidden());
    EXPECT_EQ(f.picHandle.at(0)->geometry().topLeft(), Twips::toPixels(QRectF(2250 + 8 - 37, 2175 + 8 - 37, 75, 75)).topLeft());

    // Arrow Right nudges the selected field 20 twips; the handles stay.
    const QRect handle0 = f.picHandle.at(0)->geometry();
    QTest::keyClick(f.Text2, Qt::Key_Right);
    EXPECT_EQ(f.twipsOf(f.Text2), QRectF(2270, 2175, 7200, 360));
    QTest::keyClick(f.Text2, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(f.twipsOf(f.Text2), QRectF(2270, 2155, 7200, 360));
    EXPECT_EQ(f.picHandle.at(0)->geometry(), handle0);

    // The amount box at 580, 160 (140 x 26 pixels): its top-left handle
    // dragged 30 by 15 pixels past the bottom-right corner.
    drag(f.Text1, QPoint(3, 3), QPoint(0, 0));
    EXPECT_EQ(f.twipsOf(f.Text1), QRectF(8700, 2400, 2100, 390));
    QWidget* h0 = f.picHandle.at(0);
    const QPoint corner(580 + 140 + 30, 160 + 26 + 15);
    QTest::mousePress(h0, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(f.mDragState, 2);
    QTest::mouseMove(h0, corner - h0->pos());
    QTest::mouseRelease(h0, Qt::LeftButton, {}, corner - h0->pos());
    EXPECT_EQ(f.twipsOf(f.Text1), QRectF(10800, 2790, 450, 225));

    // The right edge dragged onto the left one: the field keeps a minimum width.
    QWidget* h3 = f.picHandle.at(3);
    const QPoint left = f.Text1->geometry().topLeft() + QPoint(0, 5);
    drag(h3, QPoint(2, 2), left - h3->pos() - QPoint(2, 2));
    EXPECT_EQ(f.twipsOf(f.Text1), QRectF(10800, 2790, 150, 225));

    // A press on the empty face clears the selection.
    QTest::mousePress(&f, Qt::LeftButton, {}, QPoint(5, 60));
    EXPECT_EQ(f.mSelCtl, nullptr);
    EXPECT_TRUE(h0->isHidden());
    QTest::mouseRelease(&f, Qt::LeftButton, {}, QPoint(5, 60));
}

// Through the platform's input path: the press, the moves and the release
// reach the window as they do from a real pointer, with Qt's implicit grab.
class DesignOnWindow : public Design {
protected:
    // Presses at from (face coordinates), moves in two steps to to, releases.
    void dragOnWindow(QPoint from, QPoint to)
    {
        QWindow* w = face->windowHandle();
        ASSERT_NE(w, nullptr);
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, (from + to) / 2);
        QTest::mouseMove(w, to);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    }
    // After the release nothing follows the pointer: a later move changes
    // neither the field nor the outline.
    void expectNothingStuck(QWidget* field)
    {
        EXPECT_EQ(face->mDragState, 0);
        EXPECT_EQ(face->rubberBand(), QRect());
        const QRect at = field->geometry();
        QTest::mouseMove(face->windowHandle(), QPoint(300, 250));
        EXPECT_EQ(field->geometry(), at);
        EXPECT_EQ(face->mDragState, 0);
    }
};

TEST_P(DesignOnWindow, EveryHandleSizesTheFieldAndAMoveMovesIt)
{
    const int acc = account("NBD-100");
    frmMain& f = open();
    toggle(acc);
    ASSERT_TRUE(f.mDesign);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f, kWindowWaitMs));

    // Moving words line 1 (1800, 1950 twips: 120, 130 pixels) by 30 by 15.
    const QRect words = f.Text2->geometry();
    dragOnWindow(words.topLeft() + QPoint(10, 5), words.topLeft() + QPoint(40, 20));
    EXPECT_EQ(f.twipsOf(f.Text2), QRectF(1800 + 450, 1950 + 225, 7200, 360));
    expectNothingStuck(f.Text2);

    // The amount box (580, 160, 140 x 26 pixels): each handle drags its
    // edges 20 pixels out across and 10 down; the edge goes to the pointer.
    const QRect amount(580, 160, 140, 26);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        f.place(f.Text1, {8700, 2400, 2100, 390});
        ASSERT_EQ(f.Text1->geometry(), amount);
        dragOnWindow(amount.center(), amount.center());  // selects it
        QWidget* h = f.picHandle.at(i);
        ASSERT_FALSE(h->isHidden());
        const QPoint grip = h->geometry().center();
        const Qt::Edges edges = DesignRules::handleEdges(i);
        const QPoint by((edges & Qt::LeftEdge) ? -20 : (edges & Qt::RightEdge) ? 20 : 0,
                        (edges & Qt::TopEdge) ? -10 : (edges & Qt::BottomEdge) ? 10 : 0);
        dragOnWindow(grip, grip + by);
        // Edges as left, top, right, bottom (the last two exclusive).
        int l = amount.x(), t = amount.y(), r = l + amount.width(), b = t + amount.height();
        (edges & Qt::LeftEdge ? l : edges & Qt::RightEdge ? r : l) =
            edges & (Qt::LeftEdge | Qt::RightEdge) ? grip.x() + by.x() : l;
        (edges & Qt::TopEdge ? t : edges & Qt::BottomEdge ? b : t) =
            edges & (Qt::TopEdge | Qt::BottomEdge) ? grip.y() + by.y() : t;
        const QRect want(l, t, r - l, b - t);
        EXPECT_EQ(f.Text1->geometry(), want);
        EXPECT_NE(f.Text1->geometry(), amount);
        // The handles stand around the new box.
        EXPECT_FALSE(h->isHidden());
        EXPECT_TRUE(f.Text1->geometry().adjusted(-3, -3, 3, 3).contains(h->geometry().center()));
        expectNothingStuck(f.Text1);
    }

    // A button design mode disabled ("&Words") moves the same way.
    auto* wordsButton = f.findChild<QPushButton*>("Command1");
    ASSERT_FALSE(wordsButton->isEnabled());
    const QRect button = wordsButton->geometry();
    const QPoint on = wordsButton->geometry().topLeft() + QPoint(5, 5);
    dragOnWindow(on, on + QPoint(-60, -30));
    EXPECT_EQ(f.mSelCtl, wordsButton);
    EXPECT_EQ(wordsButton->pos(), button.topLeft() + QPoint(-60, -30));
    expectNothingStuck(wordsButton);

    // A press on the empty face still clears the selection afterwards.
    QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, QPoint(5, 60));
    EXPECT_EQ(f.mSelCtl, nullptr);
    EXPECT_TRUE(f.picHandle.at(0)->isHidden());
}

QUILLET_ENGINES(DesignOnWindow);

TEST_P(Design, APressOnADisabledButtonMovesItAndTheButtonsComeBack)
{
    const int acc = account("NBD-100");
    frmMain& f = open();
    // The bottom bar's "&Words" button.
    auto* words = f.findChild<QPushButton*>("Command1");
    ASSERT_NE(words, nullptr);
    f.place(words, {6480, 4500, 1000, 345});

    toggle(acc);
    ASSERT_FALSE(words->isEnabled());
    drag(words, QPoint(5, 5), QPoint(-60, -30));
    EXPECT_EQ(f.mSelCtl, words);
    EXPECT_EQ(f.twipsOf(words), QRectF(6480 - 900, 4500 - 450, 1005, 345));

    toggle();
    EXPECT_TRUE(words->isEnabled());
}

TEST_P(Design, RightPressesPickFontSizesOnlyWhereTheyHaveAColumn)
{
    const int withDesign = account("NBD-100");
    const int fresh = addAccount(1, "ENBD-1");
    frmMain& f = open();
    toggle(withDesign);
    const QFont shown = f.Text5->font();

    answerSize("16");
    QTest::mousePress(f.Text5, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(layoutValue(withDesign, "fontPay").toInt(), 16);
    EXPECT_EQ(f.Text5->font(), shown);  // shows at the next load

    // Closed without "Ok": nothing stored.
    answerSize("");
    QTest::mousePress(f.Text4, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(layoutValue(withDesign, "fontDate").toInt(), 12);

    // The second words line has no size of its own: no picker.
    bool opened = false;
    answerSize("20", &opened);
    QTest::mousePress(f.Text6, Qt::RightButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_FALSE(opened);

    // An account without a stored design: the message, nothing stored.
    f.txtCno->setText("000001");
    toggle();
    toggle(fresh);
    ASSERT_EQ(f.MBankauto, fresh);
    DialogSeam::clear();
    answerSize("10");
    QTest::mousePress(f.Text1, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(DialogSeam::messages(), QStringList{f.lblNoLayout->text()});
    EXPECT_EQ(rows("tblBankDetails", fresh), 0);
}

TEST_P(Design, ChoosingAnotherAccountWhileDesigningIsRefused)
{
    const int a = account("ADCB-1");
    const int b = account("NBD-2", {{LayoutCol::chqWidth, 9000}});
    frmMain& f = open();
    ASSERT_EQ(f.MBankauto, a);
    toggle(a);
    drag(f.Text2, QPoint(5, 5), QPoint(15, 0));
    const QRectF moved = f.twipsOf(f.Text2);

    DialogSeam::clear();
    f.bankname_Click(3);  // NBD-2
    FaceLink::selectAccount("NBD-2");
    EXPECT_EQ(DialogSeam::messages(), QStringList({f.lblInDesign->text(), f.lblInDesign->text()}));
    EXPECT_EQ(f.MBankauto, a);
    EXPECT_EQ(f.Label6->text(), "ADCB-1");
    EXPECT_TRUE(f.mDesign);
    EXPECT_TRUE(gDesignMode);
    EXPECT_EQ(f.twipsOf(f.Text2), moved);
    EXPECT_EQ(f.size(), QSize(768, 336));

    // Once the design is saved, the other account loads as ever.
    toggle();
    f.bankname_Click(3);
    EXPECT_EQ(f.MBankauto, b);
    EXPECT_DOUBLE_EQ(layoutValue(a, "wordsLeft").toDouble(), moved.left());
}

TEST_P(Design, RulersMarkThePointerAndTheFrameSizesTheCheque)
{
    const int acc = account("NBD-100");
    frmMain& f = open();
    toggle(acc);
    frmR1* r1 = Forms::existing<frmR1>();
    frmR2* r2 = Forms::existing<frmR2>();
    ASSERT_TRUE(r1 && r2);
    // 400 twips (27 pixels) left of and above the face, as long as it plus 400.
    const QPoint corner = f.pos() - QPoint(27, 27);
    EXPECT_EQ(r1->pos(), corner);
    EXPECT_EQ(r2->pos(), corner);
    EXPECT_EQ(r1->width(), 768 + 27);
    EXPECT_EQ(r2->height(), 336 + 27);
    EXPECT_EQ(r1->HRuler->x(), 28);
    EXPECT_EQ(r2->Vruler->y(), 27);

    QMouseEvent move(QEvent::MouseMove, QPointF(100, 50), f.mapToGlobal(QPointF(100, 50)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&f, &move);
    EXPECT_EQ(r1->HRuler->pointer(), 1500.0);
    EXPECT_EQ(r2->Vruler->pointer(), 750.0);

    // The right edge of the frame dragged 30 pixels out: the cheque widens
    // and the ruler follows.
    const QList<QWidget*> grips = f.frameGrips();
    ASSERT_EQ(grips.size(), 8);
    QWidget* right = grips.at(3);
    ASSERT_FALSE(right->isHidden());
    drag(right, QPoint(1, 20), QPoint(30, 0));
    QApplication::processEvents();
    EXPECT_EQ(f.width(), 798);
    EXPECT_DOUBLE_EQ(f.faceTwips().width(), 11970);
    EXPECT_EQ(r1->width(), 798 + 27);

    toggle();
    EXPECT_DOUBLE_EQ(layoutValue(acc, "chqWidth").toDouble(), 11970);
    // Printing takes the saved size at once.
    EXPECT_EQ(f.mWidth, 11970);
    EXPECT_EQ(f.mHight, 5040);
    EXPECT_TRUE(right->isHidden());
}

TEST_P(Design, ARightPressOnTheFacePopsUpTheMenuAndFollowsDesignMode)
{
    const int acc = account("NBD-100");
    frmMain& f = open();
    toggle(acc);
    // Chooses a menu item (or none) as soon as the popup is open.
    auto choose = [](QAction* item) {
        QTimer::singleShot(0, [item] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            menu->close();
            if (item)
                item->trigger();
        });
    };
    f.sssss->menuAction()->setVisible(false);
    choose(nullptr);
    QTest::mousePress(&f, Qt::RightButton, {}, QPoint(5, 60));
    EXPECT_FALSE(f.sssss->menuAction()->isEnabled());
    EXPECT_TRUE(f.sssss->menuAction()->isVisible());

    // "Save Cheque Design" chosen from the popup: design mode ends, and the
    // bank list is offered again.
    choose(f.newbank);
    QTest::mousePress(&f, Qt::RightButton, {}, QPoint(5, 60));
    EXPECT_FALSE(f.mDesign);
    EXPECT_TRUE(f.sssss->menuAction()->isEnabled());
    EXPECT_EQ(rows("tblBankDetails", acc), 1);
}

QUILLET_ENGINES(Design);

}  // namespace
