#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "DisplayInput.h"
#include "TestSupport.h"
#include "ui/Autocomplete.h"
#include "ui/comboHeight.h"
#include "ui/moduleClip.h"

// Readable texts in failure messages.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class TypeAhead : public ::testing::Test {
protected:
    void SetUp() override
    {
        box.setEditable(true);
        box.addItems({"Zeta Supplies", "ABC Traders", "ABD Motors"});
        Autocomplete::attach(&box);
        box.show();
        edit = box.lineEdit();
        edit->clear();
    }
    void TearDown() override { box.hidePopup(); }
    void type(const QString& keys)
    {
        for (QChar c : keys)
            QTest::keyClick(&box, c.toLatin1());
    }
    QComboBox box;
    QLineEdit* edit = nullptr;
};

TEST_F(TypeAhead, TypedLettersCompleteToTheFirstMatchingItem)
{
    type("a");
    EXPECT_EQ(edit->text(), "ABC Traders");
    EXPECT_EQ(edit->selectedText(), "BC Traders");
    EXPECT_TRUE(box.view()->isVisible());  // the list is open
    type("b");
    EXPECT_EQ(edit->text(), "ABC Traders");
    EXPECT_EQ(edit->selectionStart(), 2);
    EXPECT_EQ(edit->selectedText(), "C Traders");
    EXPECT_EQ(box.currentIndex(), 1);
    type("d");  // replaces the tail: the next item now matches
    EXPECT_EQ(edit->text(), "ABD Motors");
    EXPECT_EQ(edit->selectedText(), " Motors");
}

TEST_F(TypeAhead, NoMatchKeepsTheTypedTextWithTheCaretAtTheEnd)
{
    type("abx");
    EXPECT_EQ(edit->text(), "ABx");  // the kept part has the item's letters
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_EQ(edit->cursorPosition(), 3);
    // A character goes to the end wherever the caret stands.
    edit->setCursorPosition(1);
    type("y");
    EXPECT_EQ(edit->text(), "ABxy");
}

TEST_F(TypeAhead, BackspaceRemovesTheCompletedTailThenTheLastCharacter)
{
    type("ab");
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "AB");
    EXPECT_FALSE(edit->hasSelectedText());
    edit->setCursorPosition(0);
    QTest::keyClick(&box, Qt::Key_Backspace);  // the end, not before the caret
    EXPECT_EQ(edit->text(), "A");
    EXPECT_EQ(edit->cursorPosition(), 1);
}

TEST_F(TypeAhead, EnterPassesOnAndOtherControlKeysDoNothing)
{
    QGuiApplication::clipboard()->setText("PASTED");
    type("ab");
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "ABC Traders");  // a control key only drops the selection
    EXPECT_FALSE(edit->hasSelectedText());

    QSignalSpy entered(edit, &QLineEdit::returnPressed);
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(edit->text(), "ABC Traders");
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_EQ(edit->cursorPosition(), 11);
    EXPECT_EQ(box.count(), 3);  // nothing was added to the list
}

TEST_F(TypeAhead, KeysReachingTheOpenListStillType)
{
    type("a");
    ASSERT_TRUE(box.view()->isVisible());
    QTest::keyClick(box.view(), 'b');
    EXPECT_EQ(edit->selectedText(), "C Traders");
    QTest::keyClick(box.view(), Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "AB");
    QSignalSpy entered(edit, &QLineEdit::returnPressed);
    QTest::keyClick(box.view(), Qt::Key_Return);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(edit->text(), "AB");  // the list's highlighted item did not replace it
    EXPECT_FALSE(box.view()->isVisible());
}

// A name typed whole is that name, wherever it stands in the list; a
// shorter start still completes to the first item that begins with it.
TEST_F(TypeAhead, ANameTypedWholeIsNeverCompletedToALongerOne)
{
    box.clear();
    box.addItems({"Omega Works Ltd", "Omega Works", "Omega"});
    const struct {
        QString typed, shown, selected;
    } cases[] = {
        {"Omega Works", "Omega Works", ""},
        {"omega works", "Omega Works", ""},
        {"Omega Work", "Omega Works Ltd", "s Ltd"},
        {"omega", "Omega", ""},
        {"Omega Works L", "Omega Works Ltd", "td"},
    };
    for (const auto& c : cases) {
        edit->clear();
        box.setProperty("typeAheadShown", QVariant());
        type(c.typed);
        EXPECT_EQ(edit->text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(edit->selectedText(), c.selected) << c.typed.toStdString();
    }
}

// A list of shared records is read again as it opens and as its window
// comes back; the text in the box stays, and a failed read keeps the list.
TEST(TypeAheadShared, TheListIsReadAgainWhenItOpensAndWhenItsWindowIsActivated)
{
    QWidget window;
    auto* box = new QComboBox(&window);
    box->setEditable(true);
    box->addItems({"Alpha"});
    box->setCurrentIndex(-1);
    std::optional<QStringList> stored = QStringList{"Alpha", "Omega Works", "Omega Works Ltd"};
    int reads = 0;
    Autocomplete::attach(box, [&] {
        ++reads;
        return stored;
    });
    window.show();
    box->setFocus();
    for (QChar c : QString("Omega Works"))
        QTest::keyClick(box, c.toLatin1());
    EXPECT_EQ(box->currentText(), "Omega Works");
    EXPECT_FALSE(box->lineEdit()->hasSelectedText());
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(reads, 1) << "once, as the list opened";
    box->hidePopup();

    stored = QStringList{"Alpha", "Beta", "Omega Works", "Omega Works Ltd"};
    ASSERT_TRUE(TestSupport::comeBackTo(&window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->count() == 4; }, 10000)) << box->count();
    EXPECT_EQ(box->currentText(), "Omega Works");

    stored.reset();  // the read failed: the list stays
    QTest::keyClick(box, Qt::Key_F4);
    EXPECT_EQ(box->count(), 4);
    EXPECT_EQ(box->currentText(), "Omega Works");
    box->hidePopup();
}

// A window with a type-ahead box, a button and a text box, driven as a user
// drives it: on the test run's display server when there is one (its open
// list grabs the pointer), else offscreen.
class TypeAheadRealDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUILLET_DISPLAY_OR_SKIP();
        window.setGeometry(100, 100, 360, 260);
        box = new QComboBox(&window);
        box->setEditable(true);
        box->addItems({"All", "Bank Alpha", "City Traders", "Delta Rent"});
        box->setGeometry(20, 20, 200, 26);
        Autocomplete::attach(box);
        button = new QPushButton("Refresh", &window);
        button->setGeometry(20, 180, 120, 30);
        edit = new QLineEdit(&window);
        edit->setGeometry(200, 180, 140, 26);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kWindowWaitMs));
    }
    void TearDown() override
    {
        if (box)
            box->hidePopup();
    }
    // Types into the emptied box until its list is open on the screen.
    void typeAhead(const char* typed, const char* shown)
    {
        box->setEditText("");
        box->setFocus(Qt::OtherFocusReason);
        DisplayInput::type(&window, typed);
        ASSERT_TRUE(
            DisplayInput::waitFor([&] { return box->currentText() == shown && DisplayInput::listShown(box); }))
            << typed << " shows " << box->currentText().toStdString();
    }
    QWidget window;
    QComboBox* box = nullptr;
    QPushButton* button = nullptr;
    QLineEdit* edit = nullptr;
};

TEST_F(TypeAheadRealDisplay, TheClickThatClosesTheListReachesTheButtonOnce)
{
    QSignalSpy clicked(button, &QPushButton::clicked);
    typeAhead("Ci", "City Traders");
    DisplayInput::click(button);
    ASSERT_TRUE(DisplayInput::waitFor([&] { return clicked.count() == 1; })) << "the click was swallowed";
    EXPECT_FALSE(box->view()->isVisible());
    EXPECT_TRUE(button->hasFocus());
    EXPECT_EQ(box->currentText(), "City Traders");
    EXPECT_FALSE(button->isDown());

    // A slow click: the button comes up after the list has gone.
    typeAhead("Ba", "Bank Alpha");
    DisplayInput::press(button);
    ASSERT_TRUE(DisplayInput::waitFor([&] { return !box->view()->isVisible() && button->isDown(); }));
    EXPECT_EQ(clicked.count(), 1);  // a press alone clicks nothing
    DisplayInput::release(button);
    ASSERT_TRUE(DisplayInput::waitFor([&] { return clicked.count() == 2; })) << "the late release was lost";
    EXPECT_FALSE(button->isDown());

    // A list opened by its arrow closes the same way.
    box->setFocus(Qt::OtherFocusReason);
    DisplayInput::click(box, QPoint(box->width() - 8, box->height() / 2));
    ASSERT_TRUE(DisplayInput::waitFor([&] { return DisplayInput::listShown(box); }));
    DisplayInput::click(button);
    ASSERT_TRUE(DisplayInput::waitFor([&] { return clicked.count() == 3; }));
    EXPECT_FALSE(box->view()->isVisible());
}

// A click into another window of the program: the list closes, the click
// reaches its button and that window comes forward.
TEST_F(TypeAheadRealDisplay, TheClickReachesAButtonOfAnotherWindow)
{
    QWidget other;
    other.setGeometry(520, 100, 200, 120);
    auto* elsewhere = new QPushButton("Elsewhere", &other);
    elsewhere->setGeometry(20, 40, 140, 30);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, kWindowWaitMs));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kWindowWaitMs));
    QSignalSpy clicked(elsewhere, &QPushButton::clicked);
    typeAhead("Ba", "Bank Alpha");
    DisplayInput::click(elsewhere);
    ASSERT_TRUE(DisplayInput::waitFor([&] { return clicked.count() == 1; })) << "the click was swallowed";
    EXPECT_FALSE(box->view()->isVisible());
    EXPECT_TRUE(DisplayInput::waitFor([&] { return other.isActiveWindow(); }));
}

TEST_F(TypeAheadRealDisplay, ClicksOnATextBoxTheListOrTheBoxDoWhatTheySay)
{
    QSignalSpy clicked(button, &QPushButton::clicked);
    // On a text box: the caret goes there and typing follows it.
    typeAhead("de", "Delta Rent");
    DisplayInput::click(edit);
    ASSERT_TRUE(DisplayInput::waitFor([&] { return edit->hasFocus(); }));
    EXPECT_FALSE(box->view()->isVisible());
    DisplayInput::type(&window, "42");
    ASSERT_TRUE(DisplayInput::waitFor([&] { return edit->text() == "42"; })) << edit->text().toStdString();
    EXPECT_EQ(box->currentText(), "Delta Rent");

    // On an item of the list: the item is chosen, as without type-ahead.
    // The list makes the item under the pointer current, which the click
    // chooses; the list may still be placed or sized after it first shows.
    typeAhead("a", "All");
    QAbstractItemView* list = box->view();
    const QModelIndex item = box->model()->index(1, 0);
    ASSERT_TRUE(DisplayInput::clickWhen(
        list->viewport(), [&] { return list->visualRect(item).center(); },
        [&] { return list->currentIndex() == item; }));
    ASSERT_TRUE(DisplayInput::waitFor([&] { return !list->isVisible(); }));
    EXPECT_EQ(box->currentText(), "Bank Alpha");

    // On the box itself: the list closes and the text stays.
    typeAhead("c", "City Traders");
    DisplayInput::click(box, QPoint(20, box->height() / 2));
    ASSERT_TRUE(DisplayInput::waitFor([&] { return !list->isVisible(); }));
    EXPECT_EQ(box->currentText(), "City Traders");
    EXPECT_EQ(clicked.count(), 0);
}

// A list the typing opened moves clear of the controls it would cover:
// right past them, left when the screen ends first, and stays put when
// neither side has room.
TEST(ComboHelpers, AnOpenedListGoesClearOfTheControlsUnderIt)
{
    const QRect screen(0, 0, 1000, 800);
    const QRect list(100, 120, 300, 200);
    const QRect number(100, 130, 120, 20), ref(100, 160, 280, 40), far(700, 130, 100, 20), low(390, 300, 50, 50);
    const struct {
        const char* name;
        QRect list;
        QList<QRect> controls;
        QRect placed;
    } cases[] = {
        {"nothing under it", list, {far}, list},
        {"past one box", list, {number}, list.translated(number.right() + 2 - list.left(), 0)},
        {"past the widest it meets", list, {number, ref}, list.translated(ref.right() + 2 - list.left(), 0)},
        {"on past a box it then meets", list, {ref, low}, list.translated(low.right() + 2 - list.left(), 0)},
        {"left where the screen ends", QRect(650, 120, 300, 200), {QRect(640, 130, 360, 20)},
         QRect(650, 120, 300, 200).translated(638 - 949, 0)},
        {"no room either side", list, {QRect(0, 130, 1000, 20)}, list},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Autocomplete::clearOf(c.list, c.controls, screen), c.placed) << c.name;
}

TEST(ComboHelpers, NoEditPartPassesTheKeyOn)
{
    QComboBox fixed;
    EXPECT_EQ(Autocomplete::completeCombo(&fixed, 'a'), 'a');
    EXPECT_EQ(Autocomplete::completeCombo(nullptr, 13), 13);
}

TEST(ComboHelpers, DropHeightShowsTheGivenItems)
{
    QComboBox box;
    comboHeight::setDropHeight(&box, 5);
    EXPECT_EQ(box.maxVisibleItems(), 5);
    comboHeight::setDropHeight(&box, 8, 3000);
    EXPECT_EQ(box.maxVisibleItems(), 8);
    EXPECT_EQ(box.view()->minimumWidth(), 200);
}

TEST(ComboHelpers, ClipboardFileList)
{
    QTemporaryDir dir;
    QList<QUrl> urls;
    for (const char* n : {"a.chq", "b.chq", "c d.chq"})
        urls << QUrl::fromLocalFile(dir.filePath(QString::fromLatin1(n)));
    auto* data = new QMimeData;
    data->setUrls(urls << QUrl("https://example.org/x.chq"));
    QGuiApplication::clipboard()->setMimeData(data);
    const QStringList files = moduleClip::getClipFiles();
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files.at(0), dir.filePath("a.chq"));
    EXPECT_EQ(files.at(2), dir.filePath("c d.chq"));

    QGuiApplication::clipboard()->setText("just text");
    EXPECT_TRUE(moduleClip::getClipFiles().isEmpty());
}

}  // namespace
